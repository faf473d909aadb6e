#pragma once
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>

class QPainter;

// Linear barcodes drawn by libzint: the bars and the human-readable text as zint lays them out
// (quiet zones included), in modules, for QPainter to draw at any size.
namespace Barcode {

enum class Kind { None, Ean13, Code128 };

// EAN-13 for a valid EAN-13 (check digit right), Code 128 for any other code, None for an
// empty one. Blanks around the code are not part of it.
Kind kindFor(const QString &code);

struct Bar {
    double x = 0, y = 0, width = 0, height = 0;
};
struct Text {
    QString text;
    double x = 0;        // the anchor named by `align`
    double baseline = 0;
    double size = 0;     // font size
    double width = 0;    // the room zint gives it; 0 when it names none
    Qt::Alignment align = Qt::AlignHCenter;
};

// One symbol, measured in modules (the narrowest bar is 1 wide).
struct Symbol {
    Kind kind = Kind::None;
    QString data;    // what a scanner reads back
    QString error;   // why the code has no symbol (characters Code 128 cannot carry)
    double width = 0;     // quiet zones included
    double height = 0;    // bars and text
    double barHeight = 0; // of the ordinary bars (EAN guard bars reach lower)
    double textHeight = 0;
    QList<Bar> bars;
    QList<Text> texts;
    bool isValid() const { return kind != Kind::None && error.isEmpty(); }
};

// The symbol for a code with bars `barHeight` modules tall.
Symbol encode(const QString &code, double barHeight = 20);

// Draws the symbol with its top left at `topLeft`, one module `modulePx` device pixels wide.
// A whole number of pixels keeps every bar edge on the device's grid (crisp, no grey seams);
// the text uses `font`'s family at zint's sizes.
void paint(QPainter &painter, const Symbol &symbol, QPointF topLeft, double modulePx, const QFont &font);

} // namespace Barcode
