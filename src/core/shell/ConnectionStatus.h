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

    explicit ConnectionStatus(QObject *parent = nullptr);

    void setNetworkOnline(bool online);
    void recordRequest(bool answered);
    // The channel as the feed reports it; signed out means it is not expected.
    void setChannel(bool signedIn, bool connected);

    State state() const { return stateFor(m_online, m_request, m_channel); }
    bool visible() const { return state() != State::Fine; }
    QString text() const { return textFor(state()); }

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
    Probe m_probe;
    QTimer m_probeTimer;
};
