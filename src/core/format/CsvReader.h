#pragma once
#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Reading comma-separated files as spreadsheet programs write them: quoted fields with doubled
// quotes, line breaks and separators inside quotes, CRLF, LF or CR line ends, and the separator
// of the locale that wrote the file (a semicolon in much of the world).
namespace Csv {

struct Record {
    int line = 0;            // line of the file where the record starts, from 1
    QStringList fields;
    bool unclosedQuote = false; // the file ended inside a quoted field (it took the rest)
    bool isBlank() const;    // an empty line, or only empty fields
};

// UTF-8 text with the byte-order mark removed; none when the bytes are not valid UTF-8 (a file
// saved in a Windows code page would otherwise come out garbled).
std::optional<QString> decodeUtf8(const QByteArray &bytes);

// The separator used on the first line: the most frequent of comma, semicolon and tab outside
// quotes; a comma when there is none.
QChar detectSeparator(QStringView text);

QList<Record> parse(QStringView text, QChar separator);

} // namespace Csv
