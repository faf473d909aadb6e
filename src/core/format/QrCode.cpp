#include "format/QrCode.h"
#include <QPainter>
#include <qrencode.h>
#include <cmath>
#include <memory>

namespace QrCode {

QrMatrix encode(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty())
        return {};
    // 8-bit mode for every byte: the text is taken exactly as given, whatever it holds.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return {};
    QrMatrix m;
    m.size = code->width;
    m.modules.resize(qsizetype(m.size) * m.size);
    for (qsizetype i = 0; i < m.modules.size(); ++i)
        m.modules[i] = code->data[i] & 1;
    return m;
}

void paint(QPainter &painter, const QRectF &area, const QrMatrix &matrix, const QColor &dark, const QColor &light,
           int quietModules)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(area, light);
    if (matrix.isEmpty() || area.isEmpty()) {
        painter.restore();
        return;
    }
    const int span = matrix.size + 2 * std::max(0, quietModules);
    // Whole device pixels a module (when there are enough of them), so no module is a pixel
    // wider than its neighbour and no edge is blurred.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double side = std::min(area.width(), area.height()) * ratio;
    const double deviceModule = side >= span ? std::floor(side / span) : side / span;
    const double module = deviceModule / ratio;
    const double origin = (span - matrix.size) / 2.0 * module;
    const QPointF topLeft(std::round((area.center().x() - span * module / 2 + origin) * ratio) / ratio,
                          std::round((area.center().y() - span * module / 2 + origin) * ratio) / ratio);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark);
    // One rectangle per run of dark modules in a row.
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size;) {
            if (!matrix.dark(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < matrix.size && matrix.dark(end, y))
                ++end;
            painter.drawRect(QRectF(topLeft.x() + x * module, topLeft.y() + y * module, (end - x) * module, module));
            x = end;
        }
    }
    painter.restore();
}

QImage image(const QrMatrix &matrix, int pixelsPerModule, int quietModules)
{
    const int side = (matrix.size + 2 * std::max(0, quietModules)) * std::max(1, pixelsPerModule);
    QImage out(side, side, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    paint(painter, QRectF(0, 0, side, side), matrix, Qt::black, Qt::white, quietModules);
    return out;
}

} // namespace QrCode
