#pragma once
// Helpers shared by the update check, the installer download and the app information screen.
#include <QJsonValue>
#include <QString>
#include <optional>

namespace UpdateFormat {

// Dotted version texts compared part by part; a part that is not an integer counts as 0 and a
// missing part as 0 (so 1.2 equals 1.2.0, and 1.10 is greater than 1.9). Returns 1, 0 or -1.
int compareVersions(const QString &a, const QString &b);

// A build number given as text or as a JSON number; 0 when it is not an integer.
qint64 buildNumberValue(const QString &text);
qint64 buildNumberValue(const QJsonValue &value);

// The text of a build record member (text, number or bool); none when missing or null.
std::optional<QString> memberText(const QJsonValue &value);

// An installer address made absolute: one not starting with "http" is taken relative to the
// server address (without "/api").
QString absoluteAddress(const QString &address, const QString &serverUrl);

// The installer type of an address: the first of .apk, .exe, .msi, .pkg, .dmg, .deb, .rpm that
// its path ends with (case-insensitive), else ".exe".
QString fileTypeOf(const QString &address, const QString &serverUrl);

// 500 -> "500 B", 1536 -> "1.5 KB"; up to GB.
QString formatBytes(qint64 bytes);

// A backend-supplied value used inside a file name: the fallback when it is empty, could
// leave the folder ("..", separators) or holds a character that a file name may not contain.
QString safeFileNamePart(const QString &text, const QString &fallback);

// "quivo-{version}+{buildNumber}{type}", always a single file name.
QString installerFileName(const std::optional<QString> &version, const std::optional<QString> &buildNumber,
                          const QString &type);

} // namespace UpdateFormat

// How far an installer download has come.
struct DownloadProgress {
    qint64 receivedBytes = 0;
    std::optional<qint64> totalBytes; // none: the answer stated no length

    // received / total within 0..1; 0 without a positive total.
    double progressRatio() const;
    // Without a known total the bar runs indeterminate.
    bool indeterminate() const { return !totalBytes; }
    int percent() const;
    // "Downloaded 1.5 KB" or "40% (400 B / 1000 B)".
    QString text() const;
};
