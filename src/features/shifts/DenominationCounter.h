#pragma once
#include <QtQml/qqmlregistration.h>
#include "models/CashCount.h"
#include <QObject>

class DisplayRowsModel;
Q_MOC_INCLUDE("lists/DisplayRowsModel.h")

// The drawer counted note by note and coin by coin: one row per denomination with its pieces
// and what they come to, and the total.
class DenominationCounter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its screen model")
    Q_PROPERTY(DisplayRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
public:
    explicit DenominationCounter(QObject *parent = nullptr);

    DisplayRowsModel *rows() const { return m_rows; }
    CashCount count() const { return m_count; }
    void setCount(const CashCount &count);
    qint64 totalPaise() const { return m_count.totalPaise(); }
    QString totalText() const;

    // Digits only; empty is none. Anything else leaves the count as it was (false).
    Q_INVOKABLE bool setPieces(const QString &key, const QString &text);
    Q_INVOKABLE void clear() { setCount({}); }

signals:
    void changed();

private:
    void refresh();
    CashCount m_count;
    DisplayRowsModel *m_rows;
};
