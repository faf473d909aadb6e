#include "printing/PrinterSettingsScreenModel.h"
#include "platform/Platform.h"
#include "receipts/ReceiptPrinter.h"
#include "print/EscPos.h"
#include "print/RawPrinter.h"
#include "providers/AuthProvider.h"
#include "services/KeyValueStore.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"

#include <QPrinterInfo>

using Kind = PrinterSettings::Kind;

namespace {
// "0xA5", "165": the byte as printer manuals give it, in hex or decimal.
std::optional<int> number(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 0);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QString kindLabel(Kind kind)
{
    switch (kind) {
    case Kind::Network: return QStringLiteral("Network printer (ESC/POS)");
    case Kind::Device: return QStringLiteral("Printer device (ESC/POS)");
    case Kind::Spooler: return QStringLiteral("Windows printer, raw (ESC/POS)");
    case Kind::System: break;
    }
    return QStringLiteral("System printer");
}
} // namespace

PrinterSettingsScreenModel::PrinterSettingsScreenModel(QObject *parent) : ScreenModel(parent) {}

void PrinterSettingsScreenModel::setPreferences(KeyValueStore *prefs, RawSpooler *spooler)
{
    m_prefs = prefs;
    m_spooler = spooler;
    load();
}

void PrinterSettingsScreenModel::setAuth(AuthProvider *auth)
{
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    if (auth)
        connect(auth, &AuthProvider::changed, this, &ScreenModel::changed);
    emit changed();
}

void PrinterSettingsScreenModel::setPrinterLister(std::function<QStringList()> lister)
{
    m_lister = std::move(lister);
    m_installed.reset();
    emit changed();
}

QStringList PrinterSettingsScreenModel::installedPrinters() const
{
    if (m_settings.kind != Kind::System && m_settings.kind != Kind::Spooler)
        return {};
    // Asking the print system can take a moment (CUPS, the spooler): once per screen.
    if (!m_installed)
        m_installed = m_lister ? m_lister() : QPrinterInfo::availablePrinterNames();
    return *m_installed;
}

void PrinterSettingsScreenModel::chooseInstalled(int index)
{
    const QStringList names = installedPrinters();
    if (index >= 0 && index < names.size())
        setTarget(names.at(index));
}

void PrinterSettingsScreenModel::load()
{
    if (!m_prefs)
        return;
    m_settings = PrinterSettings::load(*m_prefs);
    const ReceiptPrinter::Settings system = ReceiptPrinter::Settings::fromPreferences(*m_prefs);
    m_systemPrinter = system.printer;
    m_a4 = system.paper == ReceiptPrinter::Paper::A4;
    m_widthIndex = m_settings.columns == EscPos::Format::kColumns58mm   ? Paper58mm
                   : m_settings.columns == EscPos::Format::kColumns80mm ? Paper80mm
                                                                        : OtherWidth;
    m_columnsText = QString::number(m_settings.columns);
    m_rupeeInCodePage = m_settings.rupee.has_value();
    m_codePageText = m_settings.rupee ? QString::number(m_settings.rupee->codePage) : QString();
    m_rupeeByteText = m_settings.rupee ? QStringLiteral("0x") + QString::number(m_settings.rupee->byte, 16).toUpper() : QString();
    emit changed();
}

bool PrinterSettingsScreenModel::editable() const
{
    return m_prefs && m_auth && m_auth->isAdmin();
}

template<typename T> void PrinterSettingsScreenModel::edit(T &field, const T &value)
{
    if (!editable() || field == value)
        return;
    field = value;
    if (m_checked)
        checked();
    emit changed();
}

QList<Kind> PrinterSettingsScreenModel::kinds() const
{
    QList<Kind> out{Kind::System, Kind::Network};
    // Device files are Linux's way to a USB or serial printer, printing by name the Windows
    // spooler's; a stored choice stays shown so it is not lost silently.
#ifndef Q_OS_UNIX
    if (m_settings.kind == Kind::Device)
#endif
        out << Kind::Device;
    if (m_spooler || m_settings.kind == Kind::Spooler)
        out << Kind::Spooler;
    return out;
}

QStringList PrinterSettingsScreenModel::kindChoices() const
{
    QStringList out;
    for (Kind k : kinds())
        out << kindLabel(k);
    return out;
}

int PrinterSettingsScreenModel::kindIndex() const
{
    return int(kinds().indexOf(m_settings.kind));
}

void PrinterSettingsScreenModel::setKindIndex(int index)
{
    const QList<Kind> k = kinds();
    if (index >= 0 && index < k.size())
        edit(m_settings.kind, k[index]);
}

void PrinterSettingsScreenModel::setSystemPrinter(const QString &name) { edit(m_systemPrinter, name); }
void PrinterSettingsScreenModel::setSystemPaperIndex(int index) { edit(m_a4, index == 1); }

QString PrinterSettingsScreenModel::target() const
{
    switch (m_settings.kind) {
    case Kind::Network: return m_settings.networkAddress;
    case Kind::Device: return m_settings.devicePath;
    case Kind::Spooler: return m_settings.spoolerPrinter;
    case Kind::System: break;
    }
    return m_systemPrinter;
}

void PrinterSettingsScreenModel::setTarget(const QString &text)
{
    switch (m_settings.kind) {
    case Kind::Network: edit(m_settings.networkAddress, text); break;
    case Kind::Device: edit(m_settings.devicePath, text); break;
    case Kind::Spooler: edit(m_settings.spoolerPrinter, text); break;
    case Kind::System: edit(m_systemPrinter, text); break;
    }
}

QString PrinterSettingsScreenModel::targetLabel() const
{
    switch (m_settings.kind) {
    case Kind::Network: return QStringLiteral("Address (host:port)");
    case Kind::Device: return QStringLiteral("Device");
    case Kind::Spooler: return QStringLiteral("Printer name");
    case Kind::System: break;
    }
    return QStringLiteral("Printer name (empty: ask each time)");
}

QString PrinterSettingsScreenModel::targetHint() const
{
    switch (m_settings.kind) {
    case Kind::Network: return QStringLiteral("192.168.1.50:9100");
    case Kind::Device: return QStringLiteral("/dev/usb/lp0");
    case Kind::Spooler: return QStringLiteral("EPSON TM-T82");
    case Kind::System: break;
    }
    return QString();
}

QStringList PrinterSettingsScreenModel::widthChoices()
{
    return {QStringLiteral("58 mm (32 columns)"), QStringLiteral("80 mm (48 columns)"), QStringLiteral("Other width")};
}

void PrinterSettingsScreenModel::setWidthIndex(int index)
{
    if (index < Paper58mm || index > OtherWidth)
        return;
    edit(m_widthIndex, index);
    if (editable() && index != OtherWidth)
        edit(m_columnsText, QString::number(index == Paper58mm ? EscPos::Format::kColumns58mm : EscPos::Format::kColumns80mm));
}

void PrinterSettingsScreenModel::setColumnsText(const QString &text) { edit(m_columnsText, text); }
void PrinterSettingsScreenModel::setRupeeInCodePage(bool on) { edit(m_rupeeInCodePage, on); }
void PrinterSettingsScreenModel::setCodePageText(const QString &text) { edit(m_codePageText, text); }
void PrinterSettingsScreenModel::setRupeeByteText(const QString &text) { edit(m_rupeeByteText, text); }
void PrinterSettingsScreenModel::setCashDrawer(bool on) { edit(m_settings.cashDrawer, on); }

std::optional<PrinterSettings> PrinterSettingsScreenModel::checked()
{
    m_checked = true;
    PrinterSettings s = m_settings;
    s.networkAddress = s.networkAddress.trimmed();
    s.devicePath = s.devicePath.trimmed();
    s.spoolerPrinter = s.spoolerPrinter.trimmed();
    m_targetError = s.problem();
    m_columnsError.clear();
    m_codePageError.clear();
    m_rupeeByteError.clear();
    if (s.direct()) {
        const auto columns = number(m_columnsText);
        if (!columns || *columns < EscPos::Format::kMinColumns || *columns > EscPos::Format::kMaxColumns)
            m_columnsError = QStringLiteral("Enter a width of %1 to %2 columns")
                                 .arg(EscPos::Format::kMinColumns)
                                 .arg(EscPos::Format::kMaxColumns);
        else
            s.columns = *columns;
        s.rupee.reset();
        if (m_rupeeInCodePage) {
            const auto page = number(m_codePageText);
            const auto byte = number(m_rupeeByteText);
            if (!page || *page < 0 || *page > 255)
                m_codePageError = QStringLiteral("Enter the code page's number, 0 to 255");
            if (!byte || *byte < 0x80 || *byte > 0xff)
                m_rupeeByteError = QStringLiteral("Enter the sign's byte, 0x80 to 0xFF");
            if (m_codePageError.isEmpty() && m_rupeeByteError.isEmpty())
                s.rupee = EscPos::RupeeGlyph{*page, *byte};
        }
    }
    emit changed();
    if (!m_targetError.isEmpty() || !m_columnsError.isEmpty() || !m_codePageError.isEmpty() || !m_rupeeByteError.isEmpty())
        return std::nullopt;
    return s;
}

bool PrinterSettingsScreenModel::save()
{
    if (!editable())
        return false;
    const std::optional<PrinterSettings> s = checked();
    if (!s)
        return false;
    s->save(*m_prefs);
    m_prefs->setValue(ReceiptPrinter::Settings::kPrinterKey, m_systemPrinter.trimmed());
    m_prefs->setValue(ReceiptPrinter::Settings::kPaperKey, m_a4 ? QStringLiteral("A4") : QStringLiteral("80mm"));
    if (m_messages)
        m_messages->show(QStringLiteral("Printer settings saved: they apply the next time the till opens"),
                         MessageBar::Kind::Success);
    if (m_navigator)
        m_navigator->pop();
    return true;
}

QByteArray PrinterSettingsScreenModel::testPage(const PrinterSettings &settings)
{
    EscPos::Document doc(settings.format());
    QString ruler;
    for (int i = 1; i <= doc.columns(); ++i)
        ruler += QChar(u'0' + i % 10);
    doc.heading(QStringLiteral("Test Print"))
        .text(QStringLiteral("Quivo"), EscPos::Style{true, false, EscPos::Align::Centre})
        .rule()
        .text(QStringLiteral("Printer: ") + settings.target())
        .text(QStringLiteral("Width: %1 columns").arg(doc.columns()))
        .text(ruler)
        .row(QStringLiteral("Rupee sign"), QStringLiteral("₹1,234.50"))
        .row(QStringLiteral("Bold"), QStringLiteral("₹99.00"), EscPos::Style{true, false, EscPos::Align::Left})
        .rule()
        .barcode(QStringLiteral("TEST-0001"))
        .qr(QStringLiteral("Quivo test print"))
        .feed(4)
        .cut();
    return doc.bytes();
}

QCoro::Task<void> PrinterSettingsScreenModel::printTestPageAsync()
{
    if (m_testing)
        co_return;
    const std::optional<PrinterSettings> s = checked();
    if (!s)
        co_return;
    if (!s->direct()) {
        if (m_messages)
            m_messages->show(QStringLiteral("The test page is for thermal printers: print a receipt to try the system "
                                            "printer"), MessageBar::Kind::Info);
        co_return;
    }
    const QPointer<PrinterSettingsScreenModel> self(this);
    const QPointer<MessageBar> messages = m_messages;
    m_testing = true;
    emit changed();
    RawPrinter printer(*s, m_spooler);
    QString problem;
    try {
        co_await printer.send(testPage(*s), QStringLiteral("Test print"));
    } catch (const std::exception &e) {
        problem = errorText(e);
    }
    if (messages)
        messages->show(problem.isEmpty() ? QStringLiteral("Test page sent to the printer") : problem,
                       problem.isEmpty() ? MessageBar::Kind::Success : MessageBar::Kind::Error);
    if (!self)
        co_return;
    m_testing = false;
    emit changed();
}

void PrinterSettingsScreenModel::cancel()
{
    if (m_navigator)
        m_navigator->pop();
}
