#include "receipts/ReceiptPrinter.h"
#include "format/QrCode.h"
#include "services/KeyValueStore.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <memory>

using SaleReceipt::Receipt;
using SaleReceipt::Row;
using SaleReceipt::RowStyle;

namespace {
struct PaperLayout {
    double marginMm;     // left and right
    double topMarginMm;  // top and bottom
    double maxTextWidthMm;
    double fontPt;
    bool colour;         // thermal printers print black only
};

PaperLayout layoutOf(ReceiptPrinter::Paper paper)
{
    if (paper == ReceiptPrinter::Paper::A4)
        return {15, 15, 120, 10, true};
    // 72 mm is what 80 mm thermal heads print.
    return {4, 5, 72, 8, false};
}

constexpr double kA4HeightMm = 297;
constexpr double kA4WidthMm = 210;
constexpr double kRollWidthMm = 80;
// The due amount's UPI code, as the document's image resource.
const QUrl kUpiQrResource(QStringLiteral("quivo-qr:upi"));
constexpr int kQrQuietModules = 4;

// The code's printed side: about 28 mm on a roll, 35 mm on A4.
double qrSideMm(ReceiptPrinter::Paper paper)
{
    return paper == ReceiptPrinter::Paper::A4 ? 35 : 28;
}
constexpr double kMinRollMm = 60;
constexpr double kMaxRollMm = 2000; // longer receipts continue on further pages
constexpr double kMmPerInch = 25.4;

QPageSize rollPage(double heightMm)
{
    return QPageSize(QSizeF(80, heightMm), QPageSize::Millimeter, QStringLiteral("80 mm roll"), QPageSize::ExactMatch);
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

QString styled(const QString &text, RowStyle::Emphasis emphasis, bool colour)
{
    const QString t = esc(text);
    switch (emphasis) {
    case RowStyle::Bold:
        return QStringLiteral("<b>") + t + QStringLiteral("</b>");
    case RowStyle::Hint:
        return colour ? QStringLiteral("<span style=\"color:#757575\">") + t + QStringLiteral("</span>")
                      : QStringLiteral("<i>") + t + QStringLiteral("</i>");
    case RowStyle::Primary:
        return colour ? QStringLiteral("<span style=\"color:#1565c0\">") + t + QStringLiteral("</span>") : t;
    case RowStyle::Positive:
        return colour ? QStringLiteral("<span style=\"color:#2e7d32\">") + t + QStringLiteral("</span>") : t;
    case RowStyle::Error:
        return colour ? QStringLiteral("<span style=\"color:#c62828\">") + t + QStringLiteral("</span>")
                      : QStringLiteral("<b>") + t + QStringLiteral("</b>");
    case RowStyle::Normal:
        break;
    }
    return t;
}

// A label at the left, an amount that never wraps at the right.
QString amountRow(const QString &labelHtml, const QString &amountHtml)
{
    return QStringLiteral("<tr><td>") + labelHtml + QStringLiteral("</td><td align=\"right\" style=\"white-space:nowrap\">")
        + amountHtml + QStringLiteral("</td></tr>");
}

QString rowsTable(const QList<Row> &rows, bool colour)
{
    QString out = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\">");
    for (const Row &row : rows)
        out += amountRow(styled(row.label, row.emphasis, colour), styled(row.amountText, row.emphasis, colour));
    return out + QStringLiteral("</table>");
}

QString heading(const QString &text)
{
    return QStringLiteral("<p style=\"margin-top:6px; margin-bottom:2px\"><b>") + esc(text) + QStringLiteral("</b></p>");
}

void setPage(QPrinter &printer, const PaperLayout &layout, const QPageSize &page)
{
    printer.setPageLayout(QPageLayout(page, QPageLayout::Portrait,
                                      QMarginsF(layout.marginMm, layout.topMarginMm, layout.marginMm, layout.topMarginMm),
                                      QPageLayout::Millimeter));
}
} // namespace

ReceiptPrinter::Settings ReceiptPrinter::Settings::fromPreferences(const KeyValueStore &prefs)
{
    Settings s;
    s.printer = prefs.string(kPrinterKey).trimmed();
    if (prefs.string(kPaperKey).trimmed().compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
        s.paper = Paper::A4;
    return s;
}

ReceiptPrinter::ReceiptPrinter(QObject *parent) : ReceiptPrinter(Settings{}, parent) {}

ReceiptPrinter::ReceiptPrinter(Settings settings, QObject *parent) : QObject(parent), m_settings(std::move(settings)) {}

QString ReceiptPrinter::html(const Receipt &r, Paper paper)
{
    return html(r, paper, qrSideMm(paper) / kMmPerInch * 96);
}

QString ReceiptPrinter::html(const Receipt &r, Paper paper, double qrSideCssPx)
{
    const bool colour = layoutOf(paper).colour;
    const QString hr = QStringLiteral("<hr/>");
    QString out = QStringLiteral("<html><body>");
    out += QStringLiteral("<p align=\"center\" style=\"font-size:large; margin-bottom:4px\"><b>") + esc(r.title())
        + QStringLiteral("</b></p>");
    for (const QString &line : r.sellerLines)
        out += QStringLiteral("<p align=\"center\" style=\"margin:0\">") + esc(line) + QStringLiteral("</p>");

    out += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\">");
    const auto info = [&](const QString &label, const QString &valueHtml) {
        out += QStringLiteral("<tr><td width=\"30%\" style=\"color:#616161\">") + esc(label) + QStringLiteral("</td><td>")
            + valueHtml + QStringLiteral("</td></tr>");
    };
    info(QStringLiteral("Order ID"), esc(r.orderId));
    info(QStringLiteral("Date"), esc(r.dateText));
    info(QStringLiteral("Customer"), QStringLiteral("<b>") + esc(r.customerName) + QStringLiteral("</b>"));
    if (!r.phone.isEmpty())
        info(QStringLiteral("Phone"), esc(r.phone));
    if (!r.paymentMethod.isEmpty())
        info(QStringLiteral("Payment"), esc(r.paymentMethod));
    if (!r.invoiceNo.isEmpty())
        info(r.numberLabel, QStringLiteral("<b>") + esc(r.invoiceNo) + QStringLiteral("</b>"));
    if (!r.originalInvoice.isEmpty())
        info(QStringLiteral("Against Invoice"), esc(r.originalInvoice));
    if (!r.buyerGstin.isEmpty())
        info(QStringLiteral("Buyer GSTIN"), esc(r.buyerGstin));
    if (!r.buyerAddress.isEmpty())
        info(QStringLiteral("Buyer Address"), esc(r.buyerAddress));
    if (r.isTaxInvoice())
        info(QStringLiteral("Place of Supply"), esc(r.placeOfSupply));
    out += QStringLiteral("</table>");

    out += heading(SaleReceipt::kItemsTitle);
    out += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\">");
    for (const SaleReceipt::Item &item : r.items)
        out += amountRow(esc(item.text), esc(item.amountText));
    out += QStringLiteral("</table>");

    if (r.isTaxInvoice()) {
        out += heading(QStringLiteral("GST Details")) + rowsTable(r.gstLines, colour);
        out += heading(QStringLiteral("Tax Summary")) + rowsTable(r.taxRows, colour);
    }
    out += hr + heading(r.breakdownTitle) + rowsTable(r.breakdown, colour);
    if (!r.payment.isEmpty())
        out += heading(SaleReceipt::kPaymentTitle) + rowsTable(r.payment, colour);
    out += hr + rowsTable({r.settledLine}, colour);
    if (r.isTaxInvoice())
        out += QStringLiteral("<p><i>") + esc(r.amountInWords) + QStringLiteral("</i></p>");
    if (!r.upiLink.isEmpty()) {
        // In CSS pixels (1/96 inch), as the layout reads them.
        out += QStringLiteral("<p align=\"center\" style=\"margin-top:8px; margin-bottom:0\"><img src=\"")
            + kUpiQrResource.toString() + QStringLiteral("\" width=\"%1\" height=\"%1\"/></p>").arg(qrSideCssPx, 0, 'f', 3)
            + QStringLiteral("<p align=\"center\" style=\"margin-top:2px\">") + esc(r.upiCaption) + QStringLiteral("</p>");
    }
    return out + QStringLiteral("</body></html>");
}

void ReceiptPrinter::setUp(QTextDocument &doc, const Receipt &receipt, Paper paper)
{
    doc.setDocumentMargin(0);
    // Without optional shaping: ligatures ("ff") and Inter's contextual punctuation use glyphs
    // without a character of their own, which garbles the PDF's text. Scripts that need
    // shaping still get it.
    QFont font;
    font.setFamilies({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setPointSizeF(layoutOf(paper).fontPt);
    doc.setDefaultFont(font);
    if (receipt.upiLink.isEmpty()) {
        doc.setHtml(html(receipt, paper));
        return;
    }
    // Drawn at the device's own resolution, a whole number of dots a module, and placed at
    // exactly that size: nothing is scaled, so no module comes out a dot wider than another.
    const QPaintDevice *device = doc.documentLayout()->paintDevice();
    const int dpi = device ? device->logicalDpiX() : 96;
    const QrMatrix matrix = QrCode::encode(receipt.upiLink);
    const int span = matrix.size + 2 * kQrQuietModules;
    const int dotsPerModule = std::max(1, int(qrSideMm(paper) / kMmPerInch * dpi / std::max(1, span)));
    doc.addResource(QTextDocument::ImageResource, kUpiQrResource, QrCode::image(matrix, dotsPerModule, kQrQuietModules));
    doc.setHtml(html(receipt, paper, double(dotsPerModule * span) * 96 / dpi));
}

QImage ReceiptPrinter::toImage(const Receipt &receipt, Paper paper, int dpi)
{
    const PaperLayout layout = layoutOf(paper);
    const double dotsPerMm = dpi / kMmPerInch;
    QImage page(1, 1, QImage::Format_RGB32);
    page.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    page.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&page);
    setUp(doc, receipt, paper);
    const double pageWidth = (paper == Paper::A4 ? kA4WidthMm : kRollWidthMm) * dotsPerMm;
    const double textWidth = std::min(pageWidth - 2 * layout.marginMm * dotsPerMm, layout.maxTextWidthMm * dotsPerMm);
    doc.setTextWidth(textWidth);
    const double margin = layout.topMarginMm * dotsPerMm;
    QImage out(qRound(pageWidth), qRound(doc.size().height() + 2 * margin), QImage::Format_RGB32);
    out.setDotsPerMeterX(page.dotsPerMeterX());
    out.setDotsPerMeterY(page.dotsPerMeterY());
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.translate((pageWidth - textWidth) / 2, margin);
    doc.drawContents(&painter);
    return out;
}

QString ReceiptPrinter::render(const Receipt &receipt, Paper paper, QPrinter &printer)
{
    const PaperLayout layout = layoutOf(paper);
    printer.setDocName(QStringLiteral("Receipt ") + receipt.orderId);
    printer.setFullPage(false);
    // A roll starts A4-long to measure the content, then is cut to fit.
    setPage(printer, layout, paper == Paper::A4 ? QPageSize(QPageSize::A4) : rollPage(kA4HeightMm));

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&printer); // lay out in the printer's own units
    setUp(doc, receipt, paper);

    const double dotsPerMm = printer.resolution() / kMmPerInch;
    const double pageWidth = printer.pageRect(QPrinter::DevicePixel).width();
    const double textWidth = std::min(pageWidth, layout.maxTextWidthMm * dotsPerMm);
    doc.setTextWidth(textWidth);

    if (paper == Paper::Roll80mm) {
        // Fit the roll to the content; a little slack so pagination cannot push the last line over.
        const double contentMm = doc.size().height() / dotsPerMm + 3;
        const double heightMm = std::clamp(contentMm + 2 * layout.topMarginMm, kMinRollMm, kMaxRollMm);
        setPage(printer, layout, rollPage(heightMm));
    }

    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    doc.setPageSize(QSizeF(textWidth, page.height()));
    const double left = (page.width() - textWidth) / 2;

    QPainter painter;
    if (!painter.begin(&printer)) {
        return printer.outputFileName().isEmpty()
            ? QStringLiteral("Could not print on %1").arg(printer.printerName())
            : QStringLiteral("Could not write %1").arg(printer.outputFileName());
    }
    const int pages = doc.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return QStringLiteral("Printing stopped after page %1").arg(i);
        }
        painter.save();
        painter.translate(left, -i * page.height());
        doc.drawContents(&painter, QRectF(0, i * page.height(), textWidth, page.height()));
        painter.restore();
    }
    painter.end();
    return {};
}

QString ReceiptPrinter::printToPdf(const Receipt &receipt, Paper paper, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return render(receipt, paper, printer);
}

QString ReceiptPrinter::print(const Receipt &receipt, Paper paper, const QString &printerName)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (printerName.isEmpty() || info.isNull())
        return QStringLiteral("Printer %1 is not available").arg(printerName);
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid())
        return QStringLiteral("Printer %1 is not available").arg(printerName);
    return render(receipt, paper, printer);
}

void ReceiptPrinter::printWithDialog(const Receipt &receipt, Paper paper, QWidget *parent)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto *dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Print Receipt"));
    // The printer lives as long as the dialog, whatever happens to this object.
    connect(dialog, &QObject::destroyed, [printer] {});
    connect(dialog, qOverload<QPrinter *>(&QPrintDialog::accepted), this,
            [this, receipt, paper](QPrinter *chosen) { emit finished(render(receipt, paper, *chosen)); });
    connect(dialog, &QDialog::rejected, this, &ReceiptPrinter::cancelled);
    dialog->open();
}

void ReceiptPrinter::printReceipt(const Receipt &receipt)
{
    if (m_settings.printer.isEmpty())
        printWithDialog(receipt, m_settings.paper);
    else
        emit finished(print(receipt, m_settings.paper, m_settings.printer));
}
