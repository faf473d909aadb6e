#pragma once
#include "labels/Barcode.h"
#include "labels/LabelSheet.h"
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>

class QPagedPaintDevice;
class QPainter;

// Shelf labels: a product's name, price and SKU as a barcode, laid out on one label and drawn
// on sheets page by page (printer, PDF or image).
namespace ShelfLabels {

struct Content {
    QString name;
    QString price; // "₹1,250.00"
    QString code;  // the SKU; empty: no barcode
};
Content contentOf(const QJsonObject &product);

// What became of a label's barcode.
enum class Outcome {
    Barcode,      // drawn
    NoCode,       // the product has no SKU
    NotEncodable, // characters no barcode here can carry: the SKU is printed as text
    NoRoom,       // the bars would be too thin or too short to scan on this label: the SKU as text
};

// Narrowest bar a label may print: about what shop scanners still read from a laser print.
inline constexpr double kMinModuleMm = 0.165;
// Widest bar: EAN-13 at its nominal size; larger labels do not need more.
inline constexpr double kMaxModuleMm = 0.33;

// One label laid out in device pixels, for a device with `dotsPerMm`.
struct Layout {
    QRectF label;
    QFont nameFont;
    QStringList nameLines; // elided to the room
    QRectF nameRect;
    QFont priceFont;
    QRectF priceRect;
    QString price;
    Outcome outcome = Outcome::NoCode;
    Barcode::Symbol symbol;
    double modulePx = 0;
    QPointF symbolAt;
    QFont codeFont; // the SKU as text when there is no barcode
    QRectF codeRect;
    QString codeText;
};
Layout layout(const Content &content, const QRectF &labelPx, double dotsPerMm);
void paint(QPainter &painter, const Layout &layout);

// A print run: labels in order, on a sheet, the first `skip` slots of the first page left empty.
struct Run {
    LabelSheet sheet;
    QList<Content> labels;
    int skip = 0;
    bool outlines = false; // the label edges, for a preview on plain paper
    int pageCount() const { return LabelPlacement::pageCount(sheet, int(labels.size()), skip); }
};
// One page, the painter's device `dotsPerMm` fine, the paper's corner at the painter's origin.
void paintPage(QPainter &painter, const Run &run, int page, double dotsPerMm);
// Every page on a paged device (printer, PDF writer) set to A4 without margins by the caller;
// an empty text when done, else what went wrong.
QString paintRun(QPagedPaintDevice &device, const Run &run);
// The run as a PDF document.
QByteArray pdf(const Run &run, QString *error = nullptr);
// One page as a white image at `dpi`.
QImage pageImage(const Run &run, int page, int dpi);

// How many labels end each way on this sheet (assessed at a printer's 600 dpi).
struct Tally {
    int barcodes = 0;
    int noCode = 0;
    int notEncodable = 0;
    int noRoom = 0;
};
Tally tally(const Run &run);

} // namespace ShelfLabels
