#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariantMap>

class DisplayRowsModel;
class SaleQueue;
struct QueuedSale;
Q_MOC_INCLUDE("lists/DisplayRowsModel.h")

// The sales kept on this machine that the backend has not booked: when, how much, for whom,
// their state and the server's word on a refused one. A refused sale can be sent again; a
// refused or unreadable one given up, after a question.
class WaitingSalesModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DisplayRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool canSendNow READ canSendNow NOTIFY changed)
public:
    explicit WaitingSalesModel(QObject *parent = nullptr);

    void setQueue(SaleQueue *queue);
    DisplayRowsModel *rows() const { return m_rows; }
    bool empty() const;
    QString summary() const;
    bool canSendNow() const;

    // One row as the list shows it (roles: seq, time, total, customer, invoice, state, message,
    // canSendAgain, canVoid, attention).
    static QVariantMap rowOf(const QueuedSale &sale);
    // A shift row's line in place of the customer: "Cash out ₹500.00 — change for the bank".
    static QString shiftRowText(const QueuedSale &row);

    Q_INVOKABLE void sendNow();
    Q_INVOKABLE void sendAgain(int row);
    Q_INVOKABLE void voidSale(int row) { voidFlow(row); }
    QCoro::Task<void> voidFlow(int row);

private:
    void refresh();
    qint64 seqAt(int row) const;
    QPointer<SaleQueue> m_queue;
    DisplayRowsModel *m_rows;
    bool m_asking = false;
};
