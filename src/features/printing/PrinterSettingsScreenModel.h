#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include "print/PrinterSettings.h"
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <functional>

class AuthProvider;
class KeyValueStore;
class RawSpooler;

// The till's printer settings: which printer (the system's, a network printer, a device file,
// or on Windows a printer by name taking raw jobs), the paper width, where the printer keeps
// a rupee sign, and the cash drawer. The owner changes them; a cashier sees them. They apply
// from the next time the till opens.
class PrinterSettingsScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool editable READ editable NOTIFY changed)
    Q_PROPERTY(QStringList kindChoices READ kindChoices NOTIFY changed)
    Q_PROPERTY(int kindIndex READ kindIndex WRITE setKindIndex NOTIFY changed)
    Q_PROPERTY(bool direct READ direct NOTIFY changed)
    Q_PROPERTY(QString systemPrinter READ systemPrinter WRITE setSystemPrinter NOTIFY changed)
    Q_PROPERTY(int systemPaperIndex READ systemPaperIndex WRITE setSystemPaperIndex NOTIFY changed)
    Q_PROPERTY(QString target READ target WRITE setTarget NOTIFY changed)
    Q_PROPERTY(QString targetLabel READ targetLabel NOTIFY changed)
    Q_PROPERTY(QString targetHint READ targetHint NOTIFY changed)
    Q_PROPERTY(QString targetError READ targetError NOTIFY changed)
    Q_PROPERTY(QStringList installedPrinters READ installedPrinters NOTIFY changed)
    Q_PROPERTY(QStringList widthChoices READ widthChoices CONSTANT)
    Q_PROPERTY(int widthIndex READ widthIndex WRITE setWidthIndex NOTIFY changed)
    Q_PROPERTY(QString columnsText READ columnsText WRITE setColumnsText NOTIFY changed)
    Q_PROPERTY(QString columnsError READ columnsError NOTIFY changed)
    Q_PROPERTY(bool rupeeInCodePage READ rupeeInCodePage WRITE setRupeeInCodePage NOTIFY changed)
    Q_PROPERTY(QString codePageText READ codePageText WRITE setCodePageText NOTIFY changed)
    Q_PROPERTY(QString rupeeByteText READ rupeeByteText WRITE setRupeeByteText NOTIFY changed)
    Q_PROPERTY(QString codePageError READ codePageError NOTIFY changed)
    Q_PROPERTY(QString rupeeByteError READ rupeeByteError NOTIFY changed)
    Q_PROPERTY(bool cashDrawer READ cashDrawer WRITE setCashDrawer NOTIFY changed)
    Q_PROPERTY(bool testing READ testing NOTIFY changed)
public:
    // Choices of the width list, in order.
    enum WidthChoice { Paper58mm, Paper80mm, OtherWidth };
    Q_ENUM(WidthChoice)

    explicit PrinterSettingsScreenModel(QObject *parent = nullptr);

    // Where the settings live and the system's raw print queue (Windows only; null elsewhere,
    // which leaves that kind out of the choices).
    void setPreferences(KeyValueStore *prefs, RawSpooler *spooler);
    void setAuth(AuthProvider *auth);
    // The printers installed on this computer (the system's list unless set), read when the
    // screen first needs them.
    void setPrinterLister(std::function<QStringList()> lister);

    bool editable() const;
    QStringList kindChoices() const;
    int kindIndex() const;
    void setKindIndex(int index);
    bool direct() const { return m_settings.direct(); }
    QString systemPrinter() const { return m_systemPrinter; }
    void setSystemPrinter(const QString &name);
    int systemPaperIndex() const { return m_a4 ? 1 : 0; } // 80 mm roll, A4
    void setSystemPaperIndex(int index);
    // The address, device or printer name of the chosen kind.
    QString target() const;
    void setTarget(const QString &text);
    QString targetLabel() const;
    QString targetHint() const;
    QString targetError() const { return m_targetError; }
    // Names to pick from where the kind prints by a printer's name (the system printer, the
    // Windows raw queue); none for the other kinds.
    QStringList installedPrinters() const;
    // Takes the installed printer at that place in the list as the printer's name.
    Q_INVOKABLE void chooseInstalled(int index);
    static QStringList widthChoices();
    int widthIndex() const { return m_widthIndex; }
    void setWidthIndex(int index);
    QString columnsText() const { return m_columnsText; }
    void setColumnsText(const QString &text);
    QString columnsError() const { return m_columnsError; }
    bool rupeeInCodePage() const { return m_rupeeInCodePage; }
    void setRupeeInCodePage(bool on);
    QString codePageText() const { return m_codePageText; }
    void setCodePageText(const QString &text);
    QString rupeeByteText() const { return m_rupeeByteText; }
    void setRupeeByteText(const QString &text);
    QString codePageError() const { return m_codePageError; }
    QString rupeeByteError() const { return m_rupeeByteError; }
    bool cashDrawer() const { return m_settings.cashDrawer; }
    void setCashDrawer(bool on);
    bool testing() const { return m_testing; }

    // The settings as entered; none (with the messages shown) when something is wrong.
    std::optional<PrinterSettings> checked();
    // Stores them and goes back; false, storing nothing, when they do not check out.
    Q_INVOKABLE bool save();
    // A test page on the printer as entered (saved or not): width ruler, rupee sign, barcode
    // and QR code, so the owner sees what the printer makes of them.
    Q_INVOKABLE void printTestPage() { printTestPageAsync(); }
    QCoro::Task<void> printTestPageAsync();
    Q_INVOKABLE void cancel();

    static QByteArray testPage(const PrinterSettings &settings);

private:
    QList<PrinterSettings::Kind> kinds() const;
    void load();
    template<typename T> void edit(T &field, const T &value);

    KeyValueStore *m_prefs = nullptr;
    RawSpooler *m_spooler = nullptr;
    std::function<QStringList()> m_lister;
    mutable std::optional<QStringList> m_installed;
    QPointer<AuthProvider> m_auth;
    PrinterSettings m_settings;
    QString m_systemPrinter;
    bool m_a4 = false;
    int m_widthIndex = Paper80mm;
    QString m_columnsText;
    bool m_rupeeInCodePage = false;
    QString m_codePageText;
    QString m_rupeeByteText;
    // Messages follow the typing once a save or test has shown them.
    bool m_checked = false;
    QString m_targetError, m_columnsError, m_codePageError, m_rupeeByteError;
    bool m_testing = false;
};
