/*
 * Turns the bytes of a CSV file into records. The caller decodes first, picks a separator from the
 * decoded text, then passes both to the parser. The parser is a single pass over the characters
 * that keeps its state in a few locals shared by two closures, one ending a field and one ending a
 * record.
 */
#include "format/CsvReader.h"
#include <QStringDecoder>

namespace Csv {

bool Record::isBlank() const
{
    for (const QString &f : fields)
        if (!f.trimmed().isEmpty())
            return false;
    return true;
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    // Stateless makes a sequence cut off at the end of the input an error instead of being held
    // back for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on this conversion to QString, so hasError() means something only after it.
    QString text = decoder.decode(view);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QChar detectSeparator(QStringView text)
{
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote flips the flag twice, so it leaves the quoted state as it was.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            break;
        else if (c == QLatin1Char(','))
            ++commas;
        else if (c == QLatin1Char(';'))
            ++semicolons;
        else if (c == QLatin1Char('\t'))
            ++tabs;
    }
    // Ties favour comma, then semicolon: 2 commas and 2 semicolons give a comma, 1 comma with 2
    // semicolons and 2 tabs a semicolon.
    if (semicolons > commas && semicolons >= tabs)
        return QLatin1Char(';');
    if (tabs > commas && tabs > semicolons)
        return QLatin1Char('\t');
    return QLatin1Char(',');
}

QList<Record> parse(QStringView text, QChar separator)
{
    QList<Record> records;
    Record current;
    QString field;
    bool quoted = false;      // inside a quoted field
    bool fieldStarted = false; // something of the record has been read
    int line = 1;
    current.line = 1;
    const auto endField = [&] {
        current.fields.append(field);
        field.clear();
    };
    const auto endRecord = [&] {
        endField();
        records.append(std::move(current));
        current = Record();
        fieldStarted = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // A CR followed by LF is not counted here because the LF will be, so CRLF adds one
                // line; both characters stay in the field.
                if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !(i + 1 < n && text[i + 1] == QLatin1Char('\n'))))
                    ++line;
                field += c;
            }
            continue;
        }
        // The line is noted at the first character, since a quoted line break may move the counter
        // before the record ends. An empty line also gets here and yields a record with one empty
        // field.
        if (!fieldStarted) {
            current.line = line;
            fieldStarted = true;
        }
        if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            ++line;
            endRecord();
        } else {
            field += c; // also a stray quote inside an unquoted field, kept as typed
        }
    }
    if (quoted)
        current.unclosedQuote = true;
    // After a final line break nothing has started, so no extra record appears; "a," without one
    // still ends as two fields.
    if (fieldStarted || quoted)
        endRecord();
    return records;
}

} // namespace Csv
