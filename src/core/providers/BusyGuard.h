#pragma once
#include <utility>

// Raises a busy flag and notifies listeners now; lowers it and notifies again on every way
// out of the scope (success, failure, or a coroutine destroyed while suspended).
//   BusyGuard busy(m_isLoading, [this] { emit changed(); });
template<typename Notify>
class BusyGuard {
public:
    BusyGuard(bool &flag, Notify notify) : m_flag(flag), m_notify(std::move(notify))
    {
        m_flag = true;
        m_notify();
    }
    ~BusyGuard()
    {
        m_flag = false;
        m_notify();
    }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    bool &m_flag;
    Notify m_notify;
};
