#pragma once
#include "labels/ShelfLabels.h"
#include "print/EscPos.h"
#include <QByteArray>
#include <QImage>

// Shelf labels on the till's roll printer, one after another, each cut off: the name and price
// in the printer's own font, the barcode drawn by libzint as a raster image (the printer's own
// barcode command has no EAN-13 in the builder, and a drawn symbol is the same on every model).
namespace ThermalLabels {

// Thermal heads print 8 dots a millimetre (203 dpi).
inline constexpr int kDotsPerMm = 8;

// The symbol as dots across the paper, centred, black on white; a null image when the code has
// no barcode or is too wide to scan at this width.
QImage barcodeImage(const QString &code, int dotsWide);
// GS v 0: the image's dark pixels as printed dots; rows padded to whole bytes.
QByteArray raster(const QImage &image);
// The whole run, labels in order.
QByteArray document(const QList<ShelfLabels::Content> &labels, const EscPos::Format &format);

} // namespace ThermalLabels
