#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// ESC/POS for roll printers (58 and 80 mm thermal printers and the many that copy them): a
// small document builder. Every element ends on a line of its own; texts are laid out in the
// printer's font A columns here, so what is measured is what prints.
//
//     EscPos::Document doc(EscPos::Format::ofColumns(32));
//     doc.heading("Tax Invoice").row("Rice 5kg x2", "₹1,300").rule()
//        .barcode("A/2026-27/00042").qr("upi://pay?…").feed().cut();
//     co_await printer.send(doc.bytes(), "Receipt");   // RawPrinter
namespace EscPos {

// Where the printer's character table has a rupee sign: the table's number (ESC t n) and the
// sign's byte in it. Printers without one print "Rs." instead.
struct RupeeGlyph {
    int codePage = 0; // 0–255
    int byte = 0;     // 0x80–0xFF
    friend bool operator==(const RupeeGlyph &, const RupeeGlyph &) = default;
};

struct Format {
    static constexpr int kColumns58mm = 32;
    static constexpr int kColumns80mm = 48;
    static constexpr int kMinColumns = 16;
    static constexpr int kMaxColumns = 96;

    int columns = kColumns80mm;       // font A characters per line
    std::optional<RupeeGlyph> rupee;  // none: "Rs."

    static Format ofColumns(int columns, std::optional<RupeeGlyph> rupee = std::nullopt);
    // Dots across the printable width (font A is 12 dots wide): 384 for 32 columns.
    int dots() const { return columns * 12; }
};

enum class Align { Left, Centre, Right };

enum class Symbology {
    Code128, // any printable ASCII
    Ean13,   // 13 digits with a right check digit (or 12, the check digit worked out)
};

struct Style {
    bool bold = false;
    bool large = false; // double width and height: half as many columns
    Align align = Align::Left;
};

// One cell of a `columns` row. Width 0 takes what the others leave; a text longer than its
// cell wraps inside it.
struct Cell {
    QString text;
    int width = 0;
    Align align = Align::Left;
};

class Document {
public:
    // Starts with the printer's initialisation (and the rupee's character table).
    explicit Document(Format format = {});

    const Format &format() const { return m_format; }
    int columns() const { return m_format.columns; }

    // Text wrapped at word boundaries; a line break in it starts a new line. Empty: a blank line.
    Document &text(const QString &text, Style style = {});
    // Centred, bold and double size.
    Document &heading(const QString &text);
    // A label and an amount flush right; the label wraps beside the amount (or above it when
    // the amount leaves too little room).
    Document &row(const QString &label, const QString &amount, Style style = {});
    // Cells side by side with one space between them, fitted to the width.
    Document &columns(const QList<Cell> &cells, Style style = {});
    // A line of `fill` across the width.
    Document &rule(QChar fill = u'-');
    // A QR code drawn by the printer (GS ( k, model 2, correction M), centred and sized to about
    // half the width. Nothing when the payload is empty or too long for a QR code.
    Document &qr(const QString &payload);
    // A barcode with its text below, centred. Nothing when the data is empty, cannot be
    // carried by the symbology or does not fit the paper.
    Document &barcode(const QString &data, Symbology symbology = Symbology::Code128);
    // Feeds `lines` blank lines.
    Document &feed(int lines = 3);
    // Feeds to the cutter and cuts (partially: the receipt hangs until torn off).
    Document &cut();
    // The pulse that opens a cash drawer wired to the printer (pin 2).
    Document &openDrawer();

    QByteArray bytes() const { return m_out; }

    // A text as it prints: the printer's bytes, one per column.
    QByteArray encode(const QString &text) const;
    // Columns a text takes in normal size.
    int width(const QString &text) const { return int(encode(text).size()); }
    // Whether `data` prints as such a barcode on this paper.
    bool barcodeFits(const QString &data, Symbology symbology = Symbology::Code128) const;

private:
    void put(const QByteArray &line, const Style &style);
    void setStyle(const Style &style);

    Format m_format;
    QByteArray m_out;
    Style m_style;
};

// The command bytes, for readers and tests.
namespace Cmd {
inline constexpr char ESC = 0x1b;
inline constexpr char GS = 0x1d;
inline constexpr char LF = 0x0a;
} // namespace Cmd

// CODE128 as the printer takes it (GS k 73): code set switches "{B"/"{C" inside the data,
// code set C for runs of digits. Empty when a character is outside printable ASCII.
QByteArray code128Data(const QString &data);
// Modules of the symbol for such data (quiet zones not counted).
int code128Modules(const QByteArray &data);
// The 13 digits of an EAN-13 from 12 (check digit added) or 13 (check digit verified); empty
// for anything else.
QString ean13(const QString &digits);

} // namespace EscPos
