#pragma once
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <utility>

// Raises a busy flag and notifies listeners now; lowers it and notifies again on every way
// out of the scope (success, failure, or a coroutine destroyed while suspended).
//   BusyGuard busy(m_isLoading, [this] { emit changed(); });
// With an owner, nothing is touched at the end when the owner is gone by then (the
// application closed while a request was out).
template<typename Notify>
class BusyGuard {
public:
    BusyGuard(bool &flag, Notify notify) : m_flag(flag), m_notify(std::move(notify))
    {
        m_flag = true;
        m_notify();
    }
    BusyGuard(QObject *owner, bool &flag, Notify notify) : BusyGuard(flag, std::move(notify))
    {
        m_owner = owner;
        m_owned = true;
    }
    ~BusyGuard()
    {
        if (m_owned && !m_owner)
            return;
        m_flag = false;
        m_notify();
    }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    bool &m_flag;
    Notify m_notify;
    QPointer<QObject> m_owner;
    bool m_owned = false;
};

// Runs the task `start` begins while `flag` is up: raised and notified before `start` is
// called, lowered and notified when the task ends, on success and failure alike; the task's
// result is handed on and its failure propagates after the flag is down. With the owner gone
// by then, nothing is touched.
//   co_await whileBusy(this, m_saving, [this] { emit changed(); }, [&] { return m_holder->save(body); });
template<typename Start, typename Notify>
auto whileBusy(QObject *owner, bool &flag, Notify notify, Start start) -> decltype(start())
{
    BusyGuard busy(owner, flag, std::move(notify));
    co_return co_await start();
}
