#include "print/PrinterSettings.h"
#include "services/KeyValueStore.h"

#include <QDir>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace {
QString key(const char *k)
{
    return QString::fromLatin1(k);
}

std::optional<int> intValue(const KeyValueStore &prefs, const char *k)
{
    if (!prefs.contains(key(k)))
        return std::nullopt;
    bool ok = false;
    const int v = prefs.value(key(k)).toString().trimmed().toInt(&ok, 0);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// A host name as DNS writes them: letters, digits, hyphens and dots.
bool isHostName(const QString &host)
{
    static const QRegularExpression name(
        QStringLiteral("^(?=.{1,253}$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    return name.match(host).hasMatch();
}
} // namespace

QString PrinterSettings::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Network: return QStringLiteral("network");
    case Kind::Device: return QStringLiteral("device");
    case Kind::Spooler: return QStringLiteral("spooler");
    case Kind::System: break;
    }
    return QStringLiteral("system");
}

std::optional<PrinterSettings::Kind> PrinterSettings::kindFromName(const QString &name)
{
    for (Kind k : {Kind::System, Kind::Network, Kind::Device, Kind::Spooler})
        if (name.trimmed().compare(kindName(k), Qt::CaseInsensitive) == 0)
            return k;
    return std::nullopt;
}

PrinterSettings PrinterSettings::load(const KeyValueStore &prefs)
{
    PrinterSettings s;
    s.kind = kindFromName(prefs.string(key(kindKey))).value_or(Kind::System);
    s.networkAddress = prefs.string(key(networkKey)).trimmed();
    s.devicePath = prefs.string(key(deviceKey)).trimmed();
    s.spoolerPrinter = prefs.string(key(spoolerKey)).trimmed();
    if (const auto columns = intValue(prefs, columnsKey);
        columns && *columns >= EscPos::Format::kMinColumns && *columns <= EscPos::Format::kMaxColumns)
        s.columns = *columns;
    const auto page = intValue(prefs, rupeePageKey);
    const auto byte = intValue(prefs, rupeeByteKey);
    if (page && byte && *page >= 0 && *page <= 255 && *byte >= 0x80 && *byte <= 0xff)
        s.rupee = EscPos::RupeeGlyph{*page, *byte};
    s.cashDrawer = prefs.boolean(key(drawerKey), false);
    return s;
}

void PrinterSettings::save(KeyValueStore &prefs) const
{
    prefs.setValue(key(kindKey), kindName(kind));
    prefs.setValue(key(networkKey), networkAddress.trimmed());
    prefs.setValue(key(deviceKey), devicePath.trimmed());
    prefs.setValue(key(spoolerKey), spoolerPrinter.trimmed());
    prefs.setValue(key(columnsKey), columns);
    if (rupee) {
        prefs.setValue(key(rupeePageKey), rupee->codePage);
        prefs.setValue(key(rupeeByteKey), rupee->byte);
    } else {
        prefs.remove(key(rupeePageKey));
        prefs.remove(key(rupeeByteKey));
    }
    prefs.setValue(key(drawerKey), cashDrawer);
}

QString PrinterSettings::target() const
{
    switch (kind) {
    case Kind::Network:
        if (const auto address = NetworkAddress::parse(networkAddress))
            return address->text();
        return networkAddress;
    case Kind::Device: return devicePath;
    case Kind::Spooler: return spoolerPrinter;
    case Kind::System: break;
    }
    return {};
}

QString PrinterSettings::problem() const
{
    switch (kind) {
    case Kind::Network:
        if (networkAddress.isEmpty())
            return QStringLiteral("Enter the printer's address, such as 192.168.1.50:9100");
        if (!NetworkAddress::parse(networkAddress))
            return QStringLiteral("Enter the address as host:port, such as 192.168.1.50:9100");
        break;
    case Kind::Device:
#ifndef Q_OS_UNIX
        return QStringLiteral("Device files are for Linux: on Windows choose the printer by its name");
#endif
        if (devicePath.isEmpty())
            return QStringLiteral("Enter the printer's device, such as /dev/usb/lp0");
        if (!isDevicePath(devicePath))
            return QStringLiteral("Enter the device's full path, such as /dev/usb/lp0");
        break;
    case Kind::Spooler:
        if (spoolerPrinter.isEmpty())
            return QStringLiteral("Enter the printer's name as Windows shows it");
        break;
    case Kind::System:
        break;
    }
    return {};
}

std::optional<NetworkAddress> NetworkAddress::parse(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.contains(QLatin1Char('/')) || t.contains(QLatin1Char(' ')) || t.contains(QLatin1Char('@')))
        return std::nullopt;
    NetworkAddress a;
    QString portText;
    bool hasPort = false;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        a.host = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return std::nullopt;
            portText = rest.mid(1);
            hasPort = true;
        }
        if (QHostAddress(a.host).protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
    } else {
        if (t.count(QLatin1Char(':')) > 1)
            return std::nullopt; // an IPv6 address needs its brackets to carry a port
        const qsizetype colon = t.indexOf(QLatin1Char(':'));
        a.host = colon < 0 ? t : t.left(colon);
        if (colon >= 0) {
            portText = t.mid(colon + 1);
            hasPort = true;
        }
        if (!isHostName(a.host))
            return std::nullopt;
    }
    if (hasPort) {
        bool ok = false;
        const int port = portText.toInt(&ok, 10);
        if (!ok || port < 1 || port > 65535 || portText.isEmpty() || !portText.at(0).isDigit())
            return std::nullopt;
        a.port = quint16(port);
    }
    return a;
}

QString NetworkAddress::text() const
{
    const QString h = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return h + QLatin1Char(':') + QString::number(port);
}

bool isDevicePath(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) && path.size() > 1 && QDir::cleanPath(path) == path;
}
