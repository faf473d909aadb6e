/*
 * Compares versions and build numbers, locates an installer, names its file and words the download
 * progress. Version and build texts share one integer reader that turns unreadable input into 0.
 * Addresses are made absolute before their type is taken from the path, and the file name is
 * assembled from parts that are checked one by one. DownloadProgress derives its ratio, percentage
 * and text from the two byte counts on request.
 */
#include "format/UpdateFormat.h"
#include "models/JsonRead.h"

#include <QStringList>
#include <QUrl>
#include <cmath>

namespace UpdateFormat {

namespace {
// Text such as "2b", an empty part or a number beyond 64 bits yields 0, so callers cannot tell
// these from a real zero.
qint64 integerPart(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}
} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    // Running to the longer length lets missing parts compare as 0. For 1.10 and 1.9 the first
    // parts are equal, then 10 against 9 decides.
    const qsizetype length = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 x = i < left.size() ? integerPart(left[i]) : 0;
        const qint64 y = i < right.size() ? integerPart(right[i]) : 0;
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

qint64 buildNumberValue(const QString &text) { return integerPart(text); }

qint64 buildNumberValue(const QJsonValue &value)
{
    // Only whole numbers are build numbers; 11.5 is not.
    if (value.isDouble())
        return JsonRead::integer(value, JsonRead::Fraction::Refuse).value_or(0);
    if (value.isString())
        return integerPart(value.toString());
    return 0;
}

std::optional<QString> memberText(const QJsonValue &value)
{
    if (value.isString() || value.isDouble() || value.isBool())
        return JsonRead::textForm(value);
    return std::nullopt;
}

QString absoluteAddress(const QString &address, const QString &serverUrl)
{
    if (address.startsWith(QLatin1String("http")))
        return address;
    // "files/x.exe" and "/files/x.exe" both sit below the server address.
    if (!address.isEmpty() && !address.startsWith(QLatin1Char('/')))
        return serverUrl + QLatin1Char('/') + address;
    // An empty address ends up here too and gives the server address itself.
    return serverUrl + address;
}

QString fileTypeOf(const QString &address, const QString &serverUrl)
{
    static const char *const types[] = {".apk", ".exe", ".msi", ".pkg", ".dmg", ".deb", ".rpm"};
    // Taking the path leaves out a query, so "/files/x.MSI?v=2" still ends in .msi once lowered.
    const QString path = QUrl(absoluteAddress(address, serverUrl)).path().toLower();
    for (const char *type : types)
        if (path.endsWith(QLatin1String(type)))
            return QString::fromLatin1(type);
    return QStringLiteral(".exe");
}

QString formatBytes(qint64 bytes)
{
    static const char *const units[] = {"B", "KB", "MB", "GB"};
    double value = double(bytes);
    int unit = 0;
    // Stops at GB, the last entry of units, so larger sizes just grow: 2048 GB stays "2048.0 GB".
    // A negative count never enters the loop and is printed in bytes.
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    const QString number = unit == 0 ? QString::number(bytes) : QString::number(value, 'f', 1);
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

// Replaces the whole text rather than cleaning it, so a rejected value leaves no trace in the
// name. The limit is 64 UTF-16 units.
QString safeFileNamePart(const QString &text, const QString &fallback)
{
    if (text.isEmpty() || text.size() > 64 || text.contains(QLatin1String("..")))
        return fallback;
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c))
            return fallback;
    }
    // Windows drops trailing dots and blanks, which would change the name on disk.
    if (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(' ')) || text.startsWith(QLatin1Char(' ')))
        return fallback;
    return text;
}

QString installerFileName(const std::optional<QString> &version, const std::optional<QString> &buildNumber,
                          const QString &type)
{
    static const QStringList types = {QStringLiteral(".apk"), QStringLiteral(".exe"), QStringLiteral(".msi"),
                                      QStringLiteral(".pkg"), QStringLiteral(".dmg"), QStringLiteral(".deb"),
                                      QStringLiteral(".rpm")};
    // The type is matched exactly, including case; fileTypeOf() already returns it in lower case.
    const QString safeType = types.contains(type) ? type : QStringLiteral(".exe");
    return QStringLiteral("quivo-%1+%2%3")
        .arg(safeFileNamePart(version.value_or(QString()), QStringLiteral("unknown")),
             safeFileNamePart(buildNumber.value_or(QString()), QStringLiteral("0")), safeType);
}

} // namespace UpdateFormat

double DownloadProgress::progressRatio() const
{
    if (!totalBytes || *totalBytes <= 0)
        return 0.0;
    // The clamp keeps the bar full when more bytes arrive than were announced.
    return std::clamp(double(receivedBytes) / double(*totalBytes), 0.0, 1.0);
}

int DownloadProgress::percent() const { return int(std::lround(progressRatio() * 100.0)); }

QString DownloadProgress::text() const
{
    // A stated total of 0 is still a total: it takes the second form and shows 0%.
    if (!totalBytes)
        return QStringLiteral("Downloaded %1").arg(UpdateFormat::formatBytes(receivedBytes));
    return QStringLiteral("%1% (%2 / %3)")
        .arg(percent())
        .arg(UpdateFormat::formatBytes(receivedBytes), UpdateFormat::formatBytes(*totalBytes));
}
