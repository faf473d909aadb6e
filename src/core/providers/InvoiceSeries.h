#pragma once
#include <QDate>
#include <QString>

class KeyValueStore;

// The till's invoice numbers: one series per till code and financial year ("A/2026-27/00042"),
// numbered in order on this machine and kept in its preferences, so that numbering goes on
// while the backend cannot be reached. Its credit notes run in a series of their own
// ("A-CN/26-27/0007"), kept the same way. A number is taken for a sale before it is sent and
// stays that sale's for every attempt; one that was refused outright comes back if nothing
// was numbered after it.
class InvoiceSeries {
public:
    static constexpr const char *tillCodeKey = "pos/tillCode";
    static constexpr const char *defaultTillCode = "A";

    enum class Document { Invoice, CreditNote };

    explicit InvoiceSeries(KeyValueStore *prefs, Document document = Document::Invoice)
        : m_prefs(prefs), m_document(document)
    {
    }
    Document document() const { return m_document; }

    // The code set for this counter; "A" when none (or an invalid one) is set.
    QString tillCode() const;
    // False, changing nothing, for a code other than one or two letters or digits.
    bool setTillCode(const QString &code);
    // "A/2026-27/" ("A-CN/26-27/"): what every number of the day's series starts with.
    QString prefix(QDate day) const;
    // The last number taken in the day's series (0 for none).
    qint64 last(QDate day) const;
    // The last number taken in the series of `prefix`, whatever the till's code now is.
    qint64 lastIn(const QString &prefix) const;
    // The number the day's series of `tillCode` would take next (empty for a code that is
    // not one): what changing the code would go on with.
    QString nextFor(const QString &tillCode, QDate day) const;
    // The next number, taken and stored at once; empty without preferences.
    QString take(QDate day);
    // Another till or an earlier installation numbered up to `number` in the series of
    // `prefix`: this one goes on after it.
    void continueAfter(const QString &prefix, qint64 number);
    // A number whose sale was refused (nothing booked): given back when it is still the last.
    void giveBack(const QString &number);

private:
    QString counterKey(const QString &prefix) const;
    QString numberOf(QDate day, qint64 sequence) const;
    KeyValueStore *m_prefs;
    Document m_document;
};
