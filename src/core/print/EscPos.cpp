#include "print/EscPos.h"

#include <QHash>
#include <QStringList>
#include <qrencode.h>
#include <algorithm>
#include <memory>

namespace EscPos {

namespace {
using namespace Cmd;

QByteArray command(std::initializer_list<int> bytes)
{
    QByteArray out;
    out.reserve(int(bytes.size()));
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// Characters a receipt commonly holds that single-byte tables lack, as plain ASCII.
const QHash<char16_t, const char *> &plainForms()
{
    static const QHash<char16_t, const char *> forms{
        {u'×', "x"},    {u'·', "-"},  {u'•', "*"},  {u'–', "-"},   {u'—', "-"},  {u'‘', "'"},
        {u'’', "'"},    {u'“', "\""}, {u'”', "\""}, {u'…', "..."}, {u'€', "EUR"}, {u'−', "-"},
        {u'\u00a0', " "}, {u'\u2009', " "}, {u'\u202f', " "},
    };
    return forms;
}

// Wrapped at spaces into lines of at most `width` bytes; a word longer than that is cut.
QList<QByteArray> wrap(const QByteArray &text, int width)
{
    QList<QByteArray> lines;
    width = std::max(1, width);
    QByteArray line;
    for (const QByteArray &word : text.split(' ')) {
        if (word.isEmpty() && !line.isEmpty())
            continue; // runs of spaces collapse at a break
        QByteArray rest = word;
        for (;;) {
            const int need = line.isEmpty() ? int(rest.size()) : int(line.size() + 1 + rest.size());
            if (need <= width) {
                if (!line.isEmpty())
                    line += ' ';
                line += rest;
                break;
            }
            if (!line.isEmpty()) {
                lines << line;
                line.clear();
                continue;
            }
            lines << rest.left(width);
            rest = rest.mid(width);
            if (rest.isEmpty())
                break;
        }
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

QByteArray padded(const QByteArray &text, int width, Align align)
{
    const int gap = std::max(0, width - int(text.size()));
    switch (align) {
    case Align::Right:
        return QByteArray(gap, ' ') + text;
    case Align::Centre:
        return QByteArray(gap / 2, ' ') + text + QByteArray(gap - gap / 2, ' ');
    case Align::Left:
        break;
    }
    return text + QByteArray(gap, ' ');
}

int alignByte(Align align)
{
    return align == Align::Centre ? 1 : align == Align::Right ? 2 : 0;
}

// Code set C pairs are sent as their values; 16 (DLE) could start a real-time command on
// some printers, so a run holding that pair goes in code set B.
bool safeForCodeC(const QString &digits)
{
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2)
        if (digits.mid(i, 2) == QLatin1String("16"))
            return false;
    return true;
}
} // namespace

Format Format::ofColumns(int columns, std::optional<RupeeGlyph> rupee)
{
    Format f;
    f.columns = std::clamp(columns, kMinColumns, kMaxColumns);
    if (rupee && rupee->codePage >= 0 && rupee->codePage <= 255 && rupee->byte >= 0x80 && rupee->byte <= 0xff)
        f.rupee = rupee;
    return f;
}

Document::Document(Format format) : m_format(Format::ofColumns(format.columns, format.rupee))
{
    m_out += command({ESC, '@'});
    if (m_format.rupee)
        m_out += command({ESC, 't', m_format.rupee->codePage});
}

QByteArray Document::encode(const QString &text) const
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\t') {
            out += ' ';
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else if (c == u'₹') {
            if (m_format.rupee)
                out += char(m_format.rupee->byte);
            else
                out += "Rs.";
        } else if (const auto form = plainForms().constFind(c); form != plainForms().cend()) {
            out += *form;
        } else if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
            // Control characters from outside text could start printer commands.
            continue;
        } else if (text.at(i).isHighSurrogate() || text.at(i).isLowSurrogate()) {
            if (text.at(i).isHighSurrogate())
                out += '?';
        } else {
            // Accented letters print as their base letter; anything else the table lacks as "?".
            const QString plain = QString(text.at(i)).normalized(QString::NormalizationForm_KD);
            QByteArray ascii;
            for (QChar p : plain)
                if (p.unicode() >= 0x20 && p.unicode() < 0x7f)
                    ascii += char(p.unicode());
            out += ascii.isEmpty() ? QByteArray("?") : ascii;
        }
    }
    return out;
}

void Document::setStyle(const Style &style)
{
    if (style.bold != m_style.bold)
        m_out += command({ESC, 'E', style.bold ? 1 : 0});
    if (style.large != m_style.large)
        m_out += command({GS, '!', style.large ? 0x11 : 0x00});
    if (style.align != m_style.align)
        m_out += command({ESC, 'a', alignByte(style.align)});
    m_style = style;
}

void Document::put(const QByteArray &line, const Style &style)
{
    setStyle(style);
    m_out += line;
    m_out += LF;
}

Document &Document::text(const QString &text, Style style)
{
    const int width = style.large ? columns() / 2 : columns();
    for (const QString &part : text.split(u'\n'))
        for (const QByteArray &line : wrap(encode(part), width))
            put(line, style);
    return *this;
}

Document &Document::heading(const QString &text)
{
    return this->text(text, Style{true, true, Align::Centre});
}

Document &Document::row(const QString &label, const QString &amount, Style style)
{
    style.align = Align::Left;
    const int width = style.large ? columns() / 2 : columns();
    const QByteArray right = encode(amount);
    const int room = width - int(right.size()) - 1;
    if (right.isEmpty())
        return text(label, style);
    if (room < width / 3) {
        // An amount too wide to share its line: the label above it.
        for (const QByteArray &line : wrap(encode(label), width))
            put(line, style);
        for (const QByteArray &line : wrap(right, width))
            put(padded(line, width, Align::Right), style);
        return *this;
    }
    const QList<QByteArray> lines = wrap(encode(label), room);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        put(lines[i], style);
    put(padded(lines.last(), room, Align::Left) + ' ' + right, style);
    return *this;
}

Document &Document::columns(const QList<Cell> &cells, Style style)
{
    if (cells.isEmpty())
        return *this;
    style.align = Align::Left;
    const int width = style.large ? columns() / 2 : columns();
    const int gaps = int(cells.size()) - 1;
    // The first cell without a width takes the rest; without one, the last cell does.
    qsizetype flexible = cells.size() - 1;
    for (qsizetype i = 0; i < cells.size(); ++i)
        if (cells[i].width <= 0) {
            flexible = i;
            break;
        }
    QList<int> widths;
    int fixed = 0;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        widths << (i == flexible ? 0 : std::max(1, cells[i].width));
        fixed += widths.last();
    }
    // Cells asking for more than the paper has give way, widest first.
    const int available = width - gaps;
    while (fixed > available - 1) {
        auto widest = std::max_element(widths.begin(), widths.end());
        if (*widest <= 1)
            break;
        --*widest;
        --fixed;
    }
    widths[flexible] = std::max(1, available - fixed);

    QList<QList<QByteArray>> wrapped;
    qsizetype height = 0;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        wrapped << wrap(encode(cells[i].text), widths[i]);
        height = std::max(height, wrapped.last().size());
    }
    for (qsizetype line = 0; line < height; ++line) {
        QByteArray out;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                out += ' ';
            const QByteArray part = line < wrapped[i].size() ? wrapped[i][line] : QByteArray();
            out += padded(part, widths[i], cells[i].align);
        }
        // Trailing blanks carry nothing.
        while (out.endsWith(' '))
            out.chop(1);
        put(out, style);
    }
    return *this;
}

Document &Document::rule(QChar fill)
{
    QByteArray one = encode(QString(fill));
    if (one.size() != 1)
        one = "-";
    put(QByteArray(columns(), one.at(0)), Style{});
    return *this;
}

Document &Document::qr(const QString &payload)
{
    QByteArray data = payload.toUtf8();
    data.removeIf([](char c) { return uchar(c) < 0x20 || uchar(c) == 0x7f; });
    if (data.isEmpty())
        return *this;
    // The symbol's size as the printer will make it in byte mode, to choose its module size.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> symbol(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!symbol)
        return *this;
    const int module = std::clamp(m_format.dots() / 2 / (symbol->width + 8), 2, 8);
    setStyle(Style{false, false, Align::Centre});
    const int stored = int(data.size()) + 3;
    m_out += command({GS, '(', 'k', 4, 0, 49, 65, 50, 0}); // model 2
    m_out += command({GS, '(', 'k', 3, 0, 49, 67, module});
    m_out += command({GS, '(', 'k', 3, 0, 49, 69, 49}); // correction M
    m_out += command({GS, '(', 'k', stored & 0xff, stored >> 8, 49, 80, 48});
    m_out += data;
    m_out += command({GS, '(', 'k', 3, 0, 49, 81, 48}); // print
    m_out += LF;
    return *this;
}

bool Document::barcodeFits(const QString &data, Symbology symbology) const
{
    if (symbology == Symbology::Ean13)
        return !ean13(data).isEmpty() && 95 * 2 <= m_format.dots();
    const QByteArray encoded = code128Data(data);
    // Two dots per module at least; the paper's margins beside the printable width are the
    // quiet zones.
    return !encoded.isEmpty() && encoded.size() <= 255 && code128Modules(encoded) * 2 <= m_format.dots();
}

Document &Document::barcode(const QString &data, Symbology symbology)
{
    if (!barcodeFits(data, symbology))
        return *this;
    const bool ean = symbology == Symbology::Ean13;
    // Twelve digits: every printer works out the check digit itself.
    const QByteArray encoded = ean ? ean13(data).left(12).toLatin1() : code128Data(data);
    const int modules = ean ? 95 : code128Modules(encoded);
    const int moduleWidth = std::min(3, m_format.dots() / modules);
    setStyle(Style{false, false, Align::Centre});
    m_out += command({GS, 'h', 80});          // 10 mm tall
    m_out += command({GS, 'w', moduleWidth});
    m_out += command({GS, 'H', 2});           // its text below
    m_out += command({GS, 'f', 0});
    m_out += command({GS, 'k', ean ? 67 : 73, int(encoded.size())});
    m_out += encoded;
    m_out += LF;
    return *this;
}

Document &Document::feed(int lines)
{
    setStyle(Style{});
    m_out += command({ESC, 'd', std::clamp(lines, 0, 255)});
    return *this;
}

Document &Document::cut()
{
    setStyle(Style{});
    m_out += command({GS, 'V', 66, 0});
    return *this;
}

Document &Document::openDrawer()
{
    // Pin 2, 50 ms on, 500 ms off.
    m_out += command({ESC, 'p', 0, 25, 250});
    return *this;
}

QByteArray code128Data(const QString &data)
{
    if (data.isEmpty())
        return {};
    for (QChar c : data)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return {};
    QByteArray out;
    char set = 0;
    qsizetype i = 0;
    while (i < data.size()) {
        qsizetype run = 0;
        while (i + run < data.size() && data.at(i + run).isDigit())
            ++run;
        // A run of digits is worth code set C from four (six in the middle: two switches).
        const qsizetype pairs = run - run % 2;
        const bool edge = i == 0 || i + run == data.size();
        if (pairs >= 4 && (edge || pairs >= 6) && safeForCodeC(data.mid(i + run % 2, pairs))) {
            if (run % 2 == 1) {
                // The odd digit goes first in code set B.
                if (set != 'B') {
                    out += "{B";
                    set = 'B';
                }
                out += char(data.at(i).unicode());
                ++i;
            }
            if (set != 'C') {
                out += "{C";
                set = 'C';
            }
            for (qsizetype k = 0; k < pairs; k += 2, i += 2)
                out += char(data.mid(i, 2).toInt());
            continue;
        }
        if (set != 'B') {
            out += "{B";
            set = 'B';
        }
        const char c = char(data.at(i).unicode());
        out += c;
        if (c == '{')
            out += '{';
        ++i;
    }
    return out;
}

QString ean13(const QString &digits)
{
    const QString d = digits.trimmed();
    if ((d.size() != 12 && d.size() != 13) || !std::all_of(d.cbegin(), d.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return {};
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (d.at(i).unicode() - u'0') * (i % 2 ? 3 : 1);
    const QChar check = QChar(u'0' + (10 - sum % 10) % 10);
    if (d.size() == 13 && d.at(12) != check)
        return {};
    return d.left(12) + check;
}

int code128Modules(const QByteArray &data)
{
    int symbols = 2; // start and check
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data.at(i) == '{') {
            ++i; // "{B"/"{C" is one symbol (a start or a switch), "{{" one character
            if (i == 1)
                continue; // the start symbol, already counted
        }
        ++symbols;
    }
    return symbols * 11 + 2; // the stop symbol is 13 modules
}

} // namespace EscPos
