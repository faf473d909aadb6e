#pragma once
#include <QtQml/qqmlregistration.h>
#include "receipts/ReceiptPrinter.h"
#include "receipts/SaleReceipt.h"
#include <QObject>
#include <QPointer>

class MessageBar;

// A return's credit note as the orders register shows it: the document, printing it as the
// till prints its receipts, and saving it as a PDF in the user's documents.
class CreditNoteModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the orders register")
    Q_PROPERTY(SaleReceipt::Receipt receipt READ receipt CONSTANT)
public:
    CreditNoteModel(SaleReceipt::Receipt receipt, MessageBar *messages, ReceiptPrinter::Settings printing,
                    QString documentsFolder, QObject *parent = nullptr);
    SaleReceipt::Receipt receipt() const { return m_receipt; }
    // On the till's printer when one is set, otherwise through the print dialog.
    Q_INVOKABLE void print();
    // "Credit Note A-CN_26-27_0007.pdf" in the documents folder, on the till's paper (80 mm
    // roll or A4); a name already there is never overwritten. The path written, or empty.
    Q_INVOKABLE QString savePdf();
    QString savePdf(ReceiptPrinter::Paper paper);

private:
    SaleReceipt::Receipt m_receipt;
    QPointer<MessageBar> m_messages;
    ReceiptPrinter::Settings m_printing;
    QString m_folder;
};
