#include "labels/Barcode.h"
#include "labels/Ean13.h"

#include <QFontMetricsF>
#include <QPainter>
#include <memory>
#include <zint.h>

namespace Barcode {

namespace {
// zint's vector output counts two units to a module at scale 1.
constexpr double kUnitsPerModule = 2;

struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};
} // namespace

Kind kindFor(const QString &code)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return Kind::None;
    return Ean13::isValid(c) ? Kind::Ean13 : Kind::Code128;
}

Symbol encode(const QString &code, double barHeight)
{
    Symbol out;
    out.data = code.trimmed();
    out.kind = kindFor(out.data);
    if (out.kind == Kind::None)
        return out;
    std::unique_ptr<zint_symbol, SymbolDeleter> s(ZBarcode_Create());
    if (!s) {
        out.error = QStringLiteral("Out of memory");
        return out;
    }
    s->symbology = out.kind == Kind::Ean13 ? BARCODE_EANX_CHK : BARCODE_CODE128;
    s->output_options = BARCODE_QUIET_ZONES;
    s->input_mode = UNICODE_MODE;
    s->show_hrt = 1;
    s->height = float(barHeight);
    const QByteArray data = out.data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(s.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                                     int(data.size()), 0);
    if (rc >= ZINT_ERROR || !s->vector) {
        // zint's text names its error number first ("Error 204: Invalid character…").
        const QString why = QString::fromUtf8(s->errtxt);
        const qsizetype colon = why.indexOf(QLatin1String(": "));
        out.error = colon >= 0 ? why.mid(colon + 2) : why;
        if (out.error.isEmpty())
            out.error = QStringLiteral("The code cannot be drawn as a barcode");
        return out;
    }
    const zint_vector &v = *s->vector;
    out.width = v.width / kUnitsPerModule;
    out.height = v.height / kUnitsPerModule;
    out.barHeight = barHeight;
    for (const zint_vector_rect *r = v.rectangles; r; r = r->next)
        out.bars.append({r->x / kUnitsPerModule, r->y / kUnitsPerModule, r->width / kUnitsPerModule,
                         r->height / kUnitsPerModule});
    for (const zint_vector_string *t = v.strings; t; t = t->next) {
        Text text;
        text.text = QString::fromUtf8(reinterpret_cast<const char *>(t->text), t->length);
        text.x = t->x / kUnitsPerModule;
        text.baseline = t->y / kUnitsPerModule;
        text.size = t->fsize / kUnitsPerModule;
        text.width = t->width / kUnitsPerModule;
        text.align = t->halign == 1 ? Qt::AlignLeft : t->halign == 2 ? Qt::AlignRight : Qt::AlignHCenter;
        out.texts.append(text);
    }
    out.textHeight = std::max(0.0, out.height - barHeight);
    return out;
}

void paint(QPainter &painter, const Symbol &symbol, QPointF topLeft, double modulePx, const QFont &font)
{
    if (!symbol.isValid() || modulePx <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    for (const Bar &b : symbol.bars) {
        // Edges rounded to whole pixels, each on its own, so neighbouring bars never overlap.
        const double left = std::round(topLeft.x() + b.x * modulePx);
        const double right = std::round(topLeft.x() + (b.x + b.width) * modulePx);
        const double top = std::round(topLeft.y() + b.y * modulePx);
        const double bottom = std::round(topLeft.y() + (b.y + b.height) * modulePx);
        painter.fillRect(QRectF(left, top, right - left, bottom - top), Qt::black);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::black);
    for (const Text &t : symbol.texts) {
        QFont f = font;
        f.setPixelSize(std::max(1, int(t.size * modulePx)));
        // Kept inside the room zint gives the text: past it digits would stand under the guards.
        if (t.width > 0) {
            const double room = t.width * modulePx;
            const double wide = QFontMetricsF(f).horizontalAdvance(t.text);
            if (wide > room)
                f.setPixelSize(std::max(1, int(f.pixelSize() * room / wide)));
        }
        painter.setFont(f);
        const double wide = QFontMetricsF(f).horizontalAdvance(t.text);
        double x = topLeft.x() + t.x * modulePx;
        if (t.align == Qt::AlignHCenter)
            x -= wide / 2;
        else if (t.align == Qt::AlignRight)
            x -= wide;
        painter.drawText(QPointF(x, topLeft.y() + t.baseline * modulePx), t.text);
    }
    painter.restore();
}

} // namespace Barcode
