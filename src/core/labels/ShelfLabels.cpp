#include "labels/ShelfLabels.h"
#include "format/Amounts.h"
#include "models/ProductRecord.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <cmath>

namespace ShelfLabels {

namespace {
constexpr double kMmPerInch = 25.4;
// Bars shorter than this are hard to hit with a hand scanner.
constexpr double kMinBarMm = 4;
constexpr double kAssessDpi = 600;

QFont labelFont(double sizePx, QFont::Weight weight)
{
    QFont f;
    f.setFamilies({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    // Plain glyphs keep the PDF's text searchable (ligatures have no character of their own).
    f.setStyleStrategy(QFont::PreferNoShaping);
    f.setPixelSize(std::max(1, int(std::lround(sizePx))));
    f.setWeight(weight);
    return f;
}

// Greedy word wrap into at most `maxLines`, the last line elided when the text goes on.
QStringList wrapped(const QString &text, const QFont &font, double width, int maxLines)
{
    const QFontMetricsF fm(font);
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lines;
    QString line;
    qsizetype i = 0;
    for (; i < words.size(); ++i) {
        const QString candidate = line.isEmpty() ? words[i] : line + QLatin1Char(' ') + words[i];
        if (line.isEmpty() || fm.horizontalAdvance(candidate) <= width) {
            line = candidate;
            continue;
        }
        if (lines.size() + 1 == maxLines)
            break;
        lines.append(line);
        line = words[i];
    }
    if (!line.isEmpty()) {
        // Whatever did not fit goes onto the last line, cut short with an ellipsis.
        for (qsizetype j = i; j < words.size(); ++j)
            line += QLatin1Char(' ') + words[j];
        lines.append(fm.elidedText(line, Qt::ElideRight, width));
    }
    return lines;
}
} // namespace

Content contentOf(const QJsonObject &product)
{
    return {ProductRecord::name(product, QString()).simplified(),
            QStringLiteral("₹") + Amounts::fixedAmountText(ProductRecord::price(product), 2),
            ProductRecord::sku(product).trimmed()};
}

Layout layout(const Content &content, const QRectF &labelPx, double dotsPerMm)
{
    Layout out;
    out.label = labelPx;
    const double mm = dotsPerMm;
    const double heightMm = labelPx.height() / mm;
    const double padMm = std::clamp(std::min(labelPx.width(), labelPx.height()) / mm * 0.07, 1.2, 3.0);
    const QRectF inner = labelPx.adjusted(padMm * mm, padMm * mm, -padMm * mm, -padMm * mm);

    out.nameFont = labelFont(std::clamp(heightMm * 0.095, 2.1, 3.6) * mm, QFont::DemiBold);
    const QFontMetricsF nameMetrics(out.nameFont);
    out.nameLines = wrapped(content.name, out.nameFont, inner.width(), heightMm >= 30 ? 2 : 1);
    out.nameRect = QRectF(inner.left(), inner.top(), inner.width(), out.nameLines.size() * nameMetrics.lineSpacing());

    out.price = content.price;
    out.priceFont = labelFont(std::clamp(heightMm * 0.14, 2.8, 5.5) * mm, QFont::Bold);
    const QFontMetricsF priceMetrics(out.priceFont);
    const double priceTop = out.nameRect.bottom() + (out.nameLines.isEmpty() ? 0 : 0.3 * mm);
    out.priceRect = QRectF(inner.left(), priceTop, inner.width(), priceMetrics.height());

    const QRectF area(inner.left(), out.priceRect.bottom() + 0.6 * mm, inner.width(),
                      inner.bottom() - out.priceRect.bottom() - 0.6 * mm);
    const auto asText = [&](Outcome outcome) {
        out.outcome = outcome;
        out.symbol = {};
        out.codeText = content.code;
        out.codeFont = labelFont(std::clamp(heightMm * 0.09, 2.0, 3.0) * mm, QFont::Normal);
        const double h = QFontMetricsF(out.codeFont).height();
        out.codeRect = QRectF(inner.left(), inner.bottom() - h, inner.width(), h);
    };
    if (content.code.isEmpty()) {
        out.outcome = Outcome::NoCode;
        return out;
    }
    Barcode::Symbol symbol = Barcode::encode(content.code);
    if (!symbol.isValid()) {
        asText(Outcome::NotEncodable);
        return out;
    }
    // Every module a whole number of dots, so all bars come out alike; where whole dots would
    // make the bars too thin (a coarse device, a long code) they are drawn as they fall, so
    // that whether a label gets bars does not depend on the device.
    double modulePx = std::min(area.width() / symbol.width, kMaxModuleMm * mm);
    const bool snap = std::floor(modulePx) >= std::max(1.0, kMinModuleMm * mm - 1e-9);
    if (snap)
        modulePx = std::floor(modulePx);
    const double barModules = modulePx > 0 ? area.height() / modulePx - symbol.textHeight : 0;
    if (modulePx < kMinModuleMm * mm - 1e-9 || barModules * modulePx < kMinBarMm * mm) {
        asText(Outcome::NoRoom);
        return out;
    }
    out.symbol = Barcode::encode(content.code, barModules);
    out.modulePx = modulePx;
    double x = area.center().x() - out.symbol.width * modulePx / 2;
    double y = area.top();
    if (snap) {
        x = std::round(x);
        y = std::round(y);
    }
    out.symbolAt = QPointF(x, y);
    out.outcome = Outcome::Barcode;
    return out;
}

void paint(QPainter &painter, const Layout &l)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::black);
    painter.setFont(l.nameFont);
    const QFontMetricsF nameMetrics(l.nameFont);
    double y = l.nameRect.top() + nameMetrics.ascent();
    for (const QString &line : l.nameLines) {
        painter.drawText(QPointF(l.nameRect.left(), y), line);
        y += nameMetrics.lineSpacing();
    }
    painter.setFont(l.priceFont);
    painter.drawText(QPointF(l.priceRect.left(), l.priceRect.top() + QFontMetricsF(l.priceFont).ascent()), l.price);
    if (l.outcome == Outcome::Barcode) {
        Barcode::paint(painter, l.symbol, l.symbolAt, l.modulePx, labelFont(10, QFont::Normal));
    } else if (!l.codeText.isEmpty()) {
        painter.setFont(l.codeFont);
        const QFontMetricsF fm(l.codeFont);
        painter.drawText(QPointF(l.codeRect.left(), l.codeRect.top() + fm.ascent()),
                         fm.elidedText(l.codeText, Qt::ElideMiddle, l.codeRect.width()));
    }
    painter.restore();
}

void paintPage(QPainter &painter, const Run &run, int page, double dotsPerMm)
{
    const QList<LabelPlacement::Place> places = LabelPlacement::places(run.sheet, int(run.labels.size()), run.skip);
    if (run.outlines) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), std::max(1.0, 0.15 * dotsPerMm)));
        painter.setBrush(Qt::NoBrush);
        for (int slot = 0; slot < run.sheet.perPage(); ++slot) {
            const QRectF r = run.sheet.slotRect(slot);
            painter.drawRoundedRect(QRectF(r.topLeft() * dotsPerMm, r.size() * dotsPerMm), 1.5 * dotsPerMm,
                                    1.5 * dotsPerMm);
        }
        painter.restore();
    }
    for (int i = 0; i < places.size(); ++i) {
        if (places[i].page != page)
            continue;
        const QRectF r = places[i].rect;
        paint(painter, layout(run.labels[i], QRectF(r.topLeft() * dotsPerMm, r.size() * dotsPerMm), dotsPerMm));
    }
}

QString paintRun(QPagedPaintDevice &device, const Run &run)
{
    const int pages = run.pageCount();
    if (pages == 0)
        return QStringLiteral("No labels to print");
    QPainter painter;
    if (!painter.begin(&device))
        return QStringLiteral("Could not start printing");
    const double dotsPerMm = device.logicalDpiX() / kMmPerInch;
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !device.newPage()) {
            painter.end();
            return QStringLiteral("Printing stopped after page %1").arg(page);
        }
        paintPage(painter, run, page, dotsPerMm);
    }
    painter.end();
    return {};
}

QByteArray pdf(const Run &run, QString *error)
{
    QByteArray bytes;
    QString why;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Shelf labels"));
        writer.setCreator(QStringLiteral("Quivo"));
        writer.setResolution(int(kAssessDpi));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
        why = paintRun(writer, run);
    }
    if (error)
        *error = why;
    return why.isEmpty() ? bytes : QByteArray();
}

QImage pageImage(const Run &run, int page, int dpi)
{
    const double dotsPerMm = dpi / kMmPerInch;
    QImage image(int(std::lround(LabelSheet::kPaperWidth * dotsPerMm)),
                 int(std::lround(LabelSheet::kPaperHeight * dotsPerMm)), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(dotsPerMm * 1000)));
    image.setDotsPerMeterY(int(std::lround(dotsPerMm * 1000)));
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, run, page, dotsPerMm);
    painter.end();
    return image;
}

Tally tally(const Run &run)
{
    Tally t;
    const double dotsPerMm = kAssessDpi / kMmPerInch;
    const QRectF label(0, 0, run.sheet.labelWidth * dotsPerMm, run.sheet.labelHeight * dotsPerMm);
    for (const Content &c : run.labels) {
        switch (layout(c, label, dotsPerMm).outcome) {
        case Outcome::Barcode:
            ++t.barcodes;
            break;
        case Outcome::NoCode:
            ++t.noCode;
            break;
        case Outcome::NotEncodable:
            ++t.notEncodable;
            break;
        case Outcome::NoRoom:
            ++t.noRoom;
            break;
        }
    }
    return t;
}

} // namespace ShelfLabels
