#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Comma-separated files as spreadsheet programs and accountants' tools read them: fields quoted
// when they hold a comma, quote or line break (quotes doubled), lines ended by CRLF, UTF-8 with a
// byte-order mark so that "₹" survives the trip.
namespace Csv {

QByteArray field(const QString &text);
QByteArray line(const QStringList &fields);

class Writer {
public:
    explicit Writer(const QStringList &header);
    void add(const QStringList &fields) { m_bytes += line(fields); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Amounts as plain numbers with two decimals ("1250.00", "-3.50").
QString amount(double value);

} // namespace Csv
