#include "ZReportPrinter.h"
#include "services/KeyValueStore.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <memory>

namespace {
constexpr double kMmPerInch = 25.4;

QPageSize rollPage(double heightMm)
{
    return QPageSize(QSizeF(80, heightMm), QPageSize::Millimeter, QStringLiteral("80 mm roll"), QPageSize::ExactMatch);
}

void setPage(QPrinter &printer, ZReportPrinter::Paper paper, const QPageSize &page)
{
    const double side = paper == ZReportPrinter::Paper::A4 ? 15 : 4;
    const double top = paper == ZReportPrinter::Paper::A4 ? 15 : 5;
    printer.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF(side, top, side, top), QPageLayout::Millimeter));
}
} // namespace

ZReportPrinter::Settings ZReportPrinter::Settings::fromPreferences(const KeyValueStore *prefs)
{
    Settings s;
    if (!prefs)
        return s;
    s.printer = prefs->string(QStringLiteral("pos/printer")).trimmed();
    if (prefs->string(QStringLiteral("pos/paper")).trimmed().compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
        s.paper = Paper::A4;
    return s;
}

ZReportPrinter::ZReportPrinter(Settings settings, QObject *parent) : QObject(parent), m_settings(std::move(settings)) {}

QString ZReportPrinter::html(const ZReport &report, Paper paper)
{
    Q_UNUSED(paper)
    const auto esc = [](const QString &t) { return t.toHtmlEscaped(); };
    QString out = QStringLiteral("<html><body><p align=\"center\" style=\"font-size:large; margin-bottom:4px\"><b>") + esc(report.title)
        + QStringLiteral("</b></p>");
    for (const QString &h : report.header)
        out += QStringLiteral("<p align=\"center\" style=\"margin:0\">") + esc(h) + QStringLiteral("</p>");
    for (const ZReport::Section &s : report.sections) {
        out += QStringLiteral("<p style=\"margin-top:8px; margin-bottom:2px\"><b>") + esc(s.title)
            + QStringLiteral("</b></p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\">");
        for (const ZReport::Row &r : s.rows) {
            const QString open = r.strong ? QStringLiteral("<b>") : QString();
            const QString close = r.strong ? QStringLiteral("</b>") : QString();
            out += QStringLiteral("<tr><td>") + open + esc(r.label) + close
                + QStringLiteral("</td><td align=\"right\" style=\"white-space:nowrap\">") + open + esc(r.value) + close
                + QStringLiteral("</td></tr>");
        }
        out += QStringLiteral("</table>");
    }
    return out + QStringLiteral("</body></html>");
}

QString ZReportPrinter::render(const ZReport &report, Paper paper, QPrinter &printer)
{
    printer.setDocName(report.title);
    setPage(printer, paper, paper == Paper::A4 ? QPageSize(QPageSize::A4) : rollPage(297));
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&printer);
    doc.setDocumentMargin(0);
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    // Ligatures would leave PDF text without its characters.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setPointSizeF(paper == Paper::A4 ? 10 : 8);
    doc.setDefaultFont(font);
    doc.setHtml(html(report, paper));
    const double dotsPerMm = printer.resolution() / kMmPerInch;
    const double textWidth = std::min<double>(printer.pageRect(QPrinter::DevicePixel).width(), (paper == Paper::A4 ? 120 : 72) * dotsPerMm);
    doc.setTextWidth(textWidth);
    if (paper == Paper::Roll80mm) // the roll is cut to the report's length
        setPage(printer, paper, rollPage(std::clamp(doc.size().height() / dotsPerMm + 13, 60.0, 2000.0)));
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    doc.setPageSize(QSizeF(textWidth, page.height()));
    QPainter painter;
    if (!painter.begin(&printer))
        return printer.outputFileName().isEmpty() ? QStringLiteral("Could not print on %1").arg(printer.printerName())
                                                  : QStringLiteral("Could not write %1").arg(printer.outputFileName());
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0 && !printer.newPage())
            return QStringLiteral("Printing stopped after page %1").arg(i);
        painter.save();
        painter.translate((page.width() - textWidth) / 2, -i * page.height());
        doc.drawContents(&painter, QRectF(0, i * page.height(), textWidth, page.height()));
        painter.restore();
    }
    painter.end();
    return {};
}

QString ZReportPrinter::printToPdf(const ZReport &report, Paper paper, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return render(report, paper, printer);
}

QString ZReportPrinter::print(const ZReport &report, Paper paper, const QString &printerName)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (printerName.isEmpty() || info.isNull())
        return QStringLiteral("Printer %1 is not available").arg(printerName);
    QPrinter printer(info, QPrinter::HighResolution);
    return printer.isValid() ? render(report, paper, printer) : QStringLiteral("Printer %1 is not available").arg(printerName);
}

void ZReportPrinter::printReport(const ZReport &report)
{
    if (!m_settings.printer.isEmpty()) {
        emit finished(print(report, m_settings.paper, m_settings.printer));
        return;
    }
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto *dialog = new QPrintDialog(printer.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Print Z Report"));
    connect(dialog, &QObject::destroyed, [printer] {}); // the printer lives as long as the dialog
    const Paper paper = m_settings.paper;
    connect(dialog, qOverload<QPrinter *>(&QPrintDialog::accepted), this,
            [this, report, paper](QPrinter *chosen) { emit finished(render(report, paper, *chosen)); });
    connect(dialog, &QDialog::rejected, this, &ZReportPrinter::cancelled);
    dialog->open();
}
