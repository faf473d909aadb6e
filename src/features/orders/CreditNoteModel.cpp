#include "CreditNoteModel.h"
#include "platform/SaveFolder.h"
#include "shell/MessageBar.h"
#include <QDir>

CreditNoteModel::CreditNoteModel(SaleReceipt::Receipt receipt, MessageBar *messages, ReceiptPrinter::Settings printing,
                                 QString documentsFolder, QObject *parent)
    : QObject(parent), m_receipt(std::move(receipt)), m_messages(messages), m_printing(std::move(printing)),
      m_folder(std::move(documentsFolder))
{
}

void CreditNoteModel::print()
{
    auto *printer = new ReceiptPrinter(m_printing, this);
    const QPointer<MessageBar> messages = m_messages;
    connect(printer, &ReceiptPrinter::finished, this, [printer, messages](const QString &error) {
        if (messages)
            messages->show(error.isEmpty() ? QStringLiteral("Credit note sent to the printer") : error,
                           error.isEmpty() ? MessageBar::Kind::Success : MessageBar::Kind::Error);
        printer->deleteLater();
    });
    connect(printer, &ReceiptPrinter::cancelled, printer, &QObject::deleteLater);
    printer->printReceipt(m_receipt);
}

QString CreditNoteModel::savePdf()
{
    return savePdf(m_printing.paper);
}

QString CreditNoteModel::savePdf(ReceiptPrinter::Paper paper)
{
    QString error;
    QString path;
    if (m_folder.isEmpty()) {
        error = QStringLiteral("No documents folder to save in");
    } else if (!QDir().mkpath(m_folder)) {
        error = QStringLiteral("Could not create %1").arg(QDir::toNativeSeparators(m_folder));
    } else {
        // The number's "/" would be a folder: SaveFolder makes the name safe.
        path = SaveFolder::freePath(m_folder, m_receipt.title() + QLatin1Char(' ') + m_receipt.invoiceNo, QStringLiteral(".pdf"));
        error = ReceiptPrinter::printToPdf(m_receipt, paper, path);
    }
    if (!error.isEmpty())
        path.clear();
    if (m_messages)
        m_messages->show(error.isEmpty() ? QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(path)) : QStringLiteral("Error: ") + error,
                         error.isEmpty() ? MessageBar::Kind::Success : MessageBar::Kind::Error, error.isEmpty() ? 6000 : 4000);
    return path;
}
