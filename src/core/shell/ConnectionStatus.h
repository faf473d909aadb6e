#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// What the slim banner under the title bar says about the link to the backend. Fed by the
// connectivity watcher, the outcome of every backend request and the notification channel.
class ConnectionStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(ConnectionStatus::State state READ state NOTIFY changed)
    // Amber rather than red: the link works, something only waits.
    Q_PROPERTY(bool mild READ mild NOTIFY changed)
public:
    enum class State { Fine, Offline, ServerDown, LiveLost };
    Q_ENUM(State)
    // What is known of the last request: nothing yet, answered (any status), or unreachable.
    enum class Request { Unknown, Answered, Unreachable };
    // The notification channel: not wanted (signed out), opening, open, or lost after it was open.
    enum class Channel { NotExpected, Opening, Connected, Lost };

    // The rule: the machine's connection first, then the backend, then the live channel.
    static State stateFor(bool networkOnline, Request lastRequest, Channel channel);
    static QString textFor(State state);
    // Sales kept on this machine until the backend takes them.
    struct WaitingSales {
        int unsent = 0;    // not booked yet, whatever their state
        int left = 0;      // still to go in the round being sent
        int attention = 0; // refused or unreadable: the owner decides
        bool sending = false;
        int shiftRows = 0; // of the unsent, cash entries and closes of a shift rather than sales
        bool operator==(const WaitingSales &) const = default;
    };
    // The banner with the waiting sales in it; empty when there is nothing to say.
    static QString textFor(State state, const WaitingSales &sales);

    explicit ConnectionStatus(QObject *parent = nullptr);

    void setNetworkOnline(bool online);
    void recordRequest(bool answered);
    // The channel as the feed reports it; signed out means it is not expected.
    void setChannel(bool signedIn, bool connected);
    void setWaitingSales(const WaitingSales &sales);

    State state() const { return stateFor(m_online, m_request, m_channel); }
    bool visible() const { return !text().isEmpty(); }
    bool mild() const { return state() == State::LiveLost || (state() == State::Fine && visible()); }
    QString text() const { return textFor(state(), m_sales); }

    // While the backend is not answering, it is asked again at this interval (0: never).
    using Probe = std::function<void()>;
    void setProbe(Probe probe, int intervalMs);

signals:
    void changed();

private:
    void update(const std::function<void()> &change);

    bool m_online = true;
    Request m_request = Request::Unknown;
    Channel m_channel = Channel::NotExpected;
    WaitingSales m_sales;
    Probe m_probe;
    QTimer m_probeTimer;
};
