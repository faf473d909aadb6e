#pragma once
#include "models/ZReport.h"
#include <QObject>
#include <QString>

class KeyValueStore;
class QPrinter;

// Prints a shift's report on the till's receipt printer settings: 80 mm roll paper or A4, to the
// configured printer, through the print dialog, or into a PDF file.
class ZReportPrinter : public QObject {
    Q_OBJECT
public:
    enum class Paper { Roll80mm, A4 };
    struct Settings {
        QString printer; // empty: the print dialog asks
        Paper paper = Paper::Roll80mm;
        // The receipt's own keys ("pos/printer", "pos/paper"): a Z report prints where receipts do.
        static Settings fromPreferences(const KeyValueStore *prefs);
    };

    explicit ZReportPrinter(Settings settings, QObject *parent = nullptr);

    static QString html(const ZReport &report, Paper paper);
    // Each returns an empty text on success, otherwise what went wrong.
    static QString printToPdf(const ZReport &report, Paper paper, const QString &path);
    static QString print(const ZReport &report, Paper paper, const QString &printerName);
    // The configured printer, else the print dialog (without blocking); `finished` follows.
    void printReport(const ZReport &report);

    Settings settings() const { return m_settings; }

signals:
    void finished(const QString &error); // empty: printed
    void cancelled();

private:
    static QString render(const ZReport &report, Paper paper, QPrinter &printer);
    Settings m_settings;
};
