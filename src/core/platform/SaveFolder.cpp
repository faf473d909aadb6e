/*
 * Turns outside text into a usable file name and writes bytes under it. save() creates the folder,
 * gets a path from freePath(), which cleans the name through safeName(), and writes through
 * QSaveFile.
 */
#include "platform/SaveFolder.h"
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace SaveFolder {

// Replacement comes before trimming: " ../x" becomes " .._x" and then "_x".
QString safeName(const QString &text)
{
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        const bool reserved = c.unicode() < 0x20 || c.unicode() == 0x7f
            || QStringLiteral("/\\:*?\"<>|").contains(c);
        name += reserved ? QLatin1Char('_') : c;
    }
    // "..", ".hidden" and Windows' ignored trailing dots and blanks.
    while (!name.isEmpty() && (name.front() == QLatin1Char('.') || name.front().isSpace()))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back().isSpace()))
        name.chop(1);
    // The limit covers the base name alone; the suffix and a number such as " (2)" are added
    // later.
    if (name.size() > 120)
        name.truncate(120);
    return name.isEmpty() ? QStringLiteral("file") : name;
}

QString freePath(const QString &dir, const QString &baseName, const QString &suffix)
{
    const QString base = safeName(baseName);
    const QDir folder(dir);
    QString path = folder.filePath(base + suffix);
    // Numbering starts at 2 because the unnumbered file counts as the first.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
    return path;
}

std::optional<QString> save(const QString &dir, const QString &baseName, const QString &suffix,
                            const QByteArray &bytes, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<QString> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (dir.isEmpty())
        return fail(QStringLiteral("No folder to save into"));
    if (!QDir().mkpath(dir))
        return fail(QStringLiteral("Could not create %1").arg(QDir::toNativeSeparators(dir)));
    const QString path = freePath(dir, baseName, suffix);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file that commit() renames to the final path. Returning
    // before that discards it, so a short write leaves nothing there.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return path;
}

} // namespace SaveFolder
