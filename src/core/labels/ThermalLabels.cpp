#include "labels/ThermalLabels.h"
#include "labels/Barcode.h"

#include <QPainter>

namespace ThermalLabels {

namespace {
// Bars as tall as on a small sheet label; wider modules than on paper sheets, since a thermal
// head's dots spread a little.
constexpr int kBarDots = 12 * kDotsPerMm;
constexpr int kMinModuleDots = 2;
constexpr int kMaxModuleDots = 3;
} // namespace

QImage barcodeImage(const QString &code, int dotsWide)
{
    const Barcode::Symbol probe = Barcode::encode(code);
    if (!probe.isValid() || dotsWide <= 0)
        return {};
    const int module = std::min(kMaxModuleDots, int(dotsWide / probe.width));
    if (module < kMinModuleDots)
        return {};
    const Barcode::Symbol symbol = Barcode::encode(code, double(kBarDots) / module);
    QImage image(dotsWide, int(std::ceil(symbol.height * module)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Inter")});
    // No grey edges: the head prints a dot or none.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferNoShaping));
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    const double left = std::floor((dotsWide - symbol.width * module) / 2);
    Barcode::paint(painter, symbol, QPointF(left, 0), module, font);
    painter.end();
    return image;
}

QByteArray raster(const QImage &image)
{
    const int bytesWide = (image.width() + 7) / 8;
    const int rows = image.height();
    QByteArray out;
    out.reserve(8 + bytesWide * rows);
    out.append(EscPos::Cmd::GS).append('v').append('0').append(char(0));
    out.append(char(bytesWide & 0xff)).append(char(bytesWide >> 8));
    out.append(char(rows & 0xff)).append(char(rows >> 8));
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < rows; ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int b = 0; b < bytesWide; ++b) {
            uchar bits = 0;
            for (int k = 0; k < 8; ++k) {
                const int x = b * 8 + k;
                if (x < grey.width() && line[x] < 128)
                    bits |= uchar(0x80 >> k);
            }
            out.append(char(bits));
        }
    }
    return out;
}

QByteArray document(const QList<ShelfLabels::Content> &labels, const EscPos::Format &format)
{
    // Each builder document opens with the printer's initialisation; the pieces after the
    // first go without it, so that nothing resets the printer between a label's parts.
    const qsizetype initLength = EscPos::Document(format).bytes().size();
    const auto withoutInit = [initLength](const EscPos::Document &d) { return d.bytes().mid(initLength); };
    QByteArray out = EscPos::Document(format).bytes();
    for (const ShelfLabels::Content &label : labels) {
        EscPos::Document head(format);
        head.text(label.name, {true, false, EscPos::Align::Centre});
        head.text(label.price, {true, true, EscPos::Align::Centre});
        out += withoutInit(head);
        // Back to plain text: the next piece's builder does not know the printer is still in
        // the price's bold, double size and centring.
        out += QByteArray("\x1b" "E\x00" "\x1d" "!\x00" "\x1b" "a\x00", 9);
        const QImage bars = barcodeImage(label.code, format.dots());
        EscPos::Document tail(format);
        if (!bars.isNull())
            out += raster(bars);
        else if (!label.code.isEmpty())
            tail.text(label.code, {false, false, EscPos::Align::Centre});
        tail.feed(2).cut();
        out += withoutInit(tail);
    }
    return out;
}

} // namespace ThermalLabels
