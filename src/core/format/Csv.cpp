#include "format/Csv.h"
#include "format/Amounts.h"

namespace Csv {

QByteArray field(const QString &text)
{
    QByteArray bytes = text.toUtf8();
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
