#pragma once
#include "receipts/SaleReceipt.h"
#include <QImage>
#include <QObject>
#include <QString>

class KeyValueStore;
class QPrinter;
class QTextDocument;
class QWidget;

// Prints a sale's receipt through Qt Print Support, on 80 mm roll paper or A4.
class ReceiptPrinter : public QObject {
    Q_OBJECT
public:
    enum class Paper { Roll80mm, A4 };
    Q_ENUM(Paper)

    // The till's printing preferences.
    struct Settings {
        static inline const QString kPrinterKey = QStringLiteral("pos/printer"); // printer name
        static inline const QString kPaperKey = QStringLiteral("pos/paper");     // "80mm" or "A4"

        QString printer; // empty: the print dialog asks
        Paper paper = Paper::Roll80mm;

        // Anything but "A4" (any case) is roll paper.
        static Settings fromPreferences(const KeyValueStore &prefs);
    };

    explicit ReceiptPrinter(QObject *parent = nullptr);
    explicit ReceiptPrinter(Settings settings, QObject *parent = nullptr);

    // Each returns an empty text on success, otherwise what went wrong.
    static QString printToPdf(const SaleReceipt::Receipt &receipt, Paper paper, const QString &path);
    // Straight to the named printer, without a dialog.
    static QString print(const SaleReceipt::Receipt &receipt, Paper paper, const QString &printerName);

    // Opens the print dialog without blocking; `finished` or `cancelled` follows.
    void printWithDialog(const SaleReceipt::Receipt &receipt, Paper paper, QWidget *parent = nullptr);
    // As the settings say: the configured printer, or the dialog when none is set.
    Q_INVOKABLE void printReceipt(const SaleReceipt::Receipt &receipt);

    // The receipt as rich text, every outside text escaped. A bill with money due ends with
    // the UPI code for it (an image the printing adds to the document).
    static QString html(const SaleReceipt::Receipt &receipt, Paper paper);
    // The printed receipt as an image at `dpi`, the paper's width wide (a preview, and what
    // tests read back).
    static QImage toImage(const SaleReceipt::Receipt &receipt, Paper paper, int dpi);

    Settings settings() const { return m_settings; }

signals:
    void finished(const QString &error); // empty: printed
    void cancelled();

private:
    static QString render(const SaleReceipt::Receipt &receipt, Paper paper, QPrinter &printer);
    static void setUp(QTextDocument &doc, const SaleReceipt::Receipt &receipt, Paper paper);
    static QString html(const SaleReceipt::Receipt &receipt, Paper paper, double qrSideCssPx);

    Settings m_settings;
};
