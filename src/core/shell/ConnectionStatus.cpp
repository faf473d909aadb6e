#include "shell/ConnectionStatus.h"

#include <algorithm>

ConnectionStatus::State ConnectionStatus::stateFor(bool networkOnline, Request lastRequest, Channel channel)
{
    if (!networkOnline)
        return State::Offline;
    // An open channel proves the server answers, whatever an older request found.
    if (lastRequest == Request::Unreachable && channel != Channel::Connected)
        return State::ServerDown;
    if (channel == Channel::Lost)
        return State::LiveLost;
    return State::Fine;
}

QString ConnectionStatus::textFor(State state)
{
    switch (state) {
    case State::Offline:
        return QStringLiteral("You are offline. Sales and changes cannot reach the server until the connection is back.");
    case State::ServerDown:
        return QStringLiteral("The server is not answering. Trying again…");
    case State::LiveLost:
        return QStringLiteral("Live updates paused. Reconnecting…");
    case State::Fine:
        break;
    }
    return QString();
}

QString ConnectionStatus::textFor(State state, const WaitingSales &sales)
{
    const auto count = [](int n) { return n == 1 ? QStringLiteral("1 sale") : QStringLiteral("%1 sales").arg(n); };
    // What waits, in words: the sales, and the shift's cash entries and close beside them.
    const auto waiting = [&count](const WaitingSales &w) {
        const int shift = std::clamp(w.shiftRows, 0, w.unsent);
        const QString entries = shift == 1 ? QStringLiteral("1 shift entry") : QStringLiteral("%1 shift entries").arg(shift);
        if (shift == 0)
            return count(w.unsent);
        if (shift == w.unsent)
            return entries;
        return count(w.unsent - shift) + QStringLiteral(" and ") + entries;
    };
    if (sales.sending && sales.left > 0)
        return QStringLiteral("Sending waiting sales — %1 left").arg(sales.left);
    if (sales.unsent > 0 && (state == State::Offline || state == State::ServerDown))
        return QStringLiteral("Offline — %1 waiting").arg(waiting(sales));
    if (sales.attention > 0 && sales.attention == sales.unsent)
        return QStringLiteral("%1 need%2 attention — see Waiting sales")
            .arg(count(sales.attention), sales.attention == 1 ? QStringLiteral("s") : QString());
    if (sales.unsent > 0 && state != State::LiveLost)
        return QStringLiteral("%1 waiting to be sent").arg(waiting(sales));
    return textFor(state);
}

ConnectionStatus::ConnectionStatus(QObject *parent) : QObject(parent)
{
    connect(&m_probeTimer, &QTimer::timeout, this, [this] {
        if (m_probe)
            m_probe();
    });
}

void ConnectionStatus::setProbe(Probe probe, int intervalMs)
{
    m_probe = std::move(probe);
    m_probeTimer.setInterval(intervalMs);
}

void ConnectionStatus::update(const std::function<void()> &change)
{
    const State before = state();
    const QString textBefore = text();
    change();
    const State after = state();
    // The backend is asked again only while it is the reason for the banner.
    if (after == State::ServerDown && m_probe && m_probeTimer.interval() > 0) {
        if (!m_probeTimer.isActive())
            m_probeTimer.start();
    } else {
        m_probeTimer.stop();
    }
    if (before != after || textBefore != text())
        emit changed();
}

void ConnectionStatus::setNetworkOnline(bool online)
{
    update([&] { m_online = online; });
}

void ConnectionStatus::setWaitingSales(const WaitingSales &sales)
{
    update([&] { m_sales = sales; });
}

void ConnectionStatus::recordRequest(bool answered)
{
    update([&] { m_request = answered ? Request::Answered : Request::Unreachable; });
}

void ConnectionStatus::setChannel(bool signedIn, bool connected)
{
    update([&] {
        if (!signedIn)
            m_channel = Channel::NotExpected;
        else if (connected)
            m_channel = Channel::Connected;
        else if (m_channel == Channel::Connected || m_channel == Channel::Lost)
            m_channel = Channel::Lost;
        else
            m_channel = Channel::Opening;
        // A channel that opens means the server is back.
        if (connected && m_request == Request::Unreachable)
            m_request = Request::Answered;
    });
}
