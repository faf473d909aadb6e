/*
 * Builds CSV output as bytes: a Writer starts with the byte-order mark and header row, then
 * appends lines whose fields are guarded first and quoted second.
 */
#include "format/Csv.h"
#include "format/Amounts.h"
#include <QRegularExpression>

namespace Csv {

namespace {
bool isPlainNumber(const QString &text)
{
    // The anchors make one trailing character enough to refuse a match: "-3.50" and "+.5" pass,
    // "-3+A1" does not and gets guarded.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return number.match(text).hasMatch();
}

bool needsGuard(const QString &text)
{
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case '\'':
        return true;
    case '=': case '+': case '-': case '@': case '\t': case '\r':
        return !isPlainNumber(text);
    default:
        return false;
    }
}
} // namespace

QString unguarded(const QString &cell)
{
    return cell.startsWith(QLatin1Char('\'')) ? cell.mid(1) : cell;
}

QByteArray field(const QString &text)
{
    // The guard goes on before the quoting test, so it lands inside the quotes: =A1,B1 becomes
    // "'=A1,B1".
    QByteArray bytes = needsGuard(text) ? "'" + text.toUtf8() : text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') && !bytes.contains('\r'))
        return bytes;
    bytes.replace('"', "\"\"");
    return '"' + bytes + '"';
}

QByteArray line(const QStringList &fields)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            bytes += ',';
        bytes += field(fields[i]);
    }
    return bytes + "\r\n";
}

Writer::Writer(const QStringList &header) : m_bytes("\xEF\xBB\xBF")
{
    add(header);
}

QString amount(double value)
{
    return Amounts::fixedAmountText(value, 2);
}

} // namespace Csv
