#pragma once
#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// A QR code's modules: size × size, row by row, true for dark. Empty when nothing was encoded.
struct QrMatrix {
    int size = 0;
    QList<bool> modules;

    bool isEmpty() const { return size == 0; }
    bool dark(int x, int y) const { return modules.at(qsizetype(y) * size + x); }
    bool operator==(const QrMatrix &) const = default;
};

// QR codes through libqrencode, and drawing them so that every module is a whole number of
// device pixels (sharp on screen and on paper at any size).
namespace QrCode {

// The text's UTF-8 bytes at error correction level M (what payment apps scan well from a
// screen or a thermal print); empty for an empty text or one too long for any QR version.
QrMatrix encode(const QString &text);

// The matrix centred in `area` with a quiet zone of `quietModules` on every side, on `light`.
void paint(QPainter &painter, const QRectF &area, const QrMatrix &matrix, const QColor &dark = Qt::black,
           const QColor &light = Qt::white, int quietModules = 4);

// The matrix as an image, `pixelsPerModule` pixels a module, quiet zone included.
QImage image(const QrMatrix &matrix, int pixelsPerModule, int quietModules = 4);

} // namespace QrCode
