#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// Files the application writes for the user (exports, documents) into a folder of theirs.
namespace SaveFolder {

// A file name made from outside text that cannot leave the folder or trouble the file system:
// path separators, reserved characters and control characters become "_", leading dots and
// blanks and trailing dots and blanks go; "file" when nothing is left.
QString safeName(const QString &text);

// `dir`/`baseName``suffix` with the name made safe, or, when that file exists, the first free
// "baseName (2)suffix", "baseName (3)suffix", ... An existing file is never chosen.
QString freePath(const QString &dir, const QString &baseName, const QString &suffix);

// Writes the bytes under a free name (freePath) in one go: the file appears complete or not at
// all. Creates the folder when missing. The path written, or none (with the reason in `error`).
std::optional<QString> save(const QString &dir, const QString &baseName, const QString &suffix,
                            const QByteArray &bytes, QString *error = nullptr);

} // namespace SaveFolder
