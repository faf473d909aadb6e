#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Comma-separated files as spreadsheet programs and accountants' tools read them: fields quoted
// when they hold a comma, quote or line break (quotes doubled), lines ended by CRLF, UTF-8 with a
// byte-order mark so that "₹" survives the trip.
namespace Csv {

// A text a spreadsheet program would run as a formula (it starts with =, +, -, @, a tab or a
// carriage return) gets a leading single quote, and so does one that already starts with a
// quote, so that reading undoes it exactly. Plain numbers ("-3.50") are values, left as they are.
QByteArray field(const QString &text);
// A cell as written before field() guarded it: one leading single quote removed.
QString unguarded(const QString &cell);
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
