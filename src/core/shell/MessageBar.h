#pragma once
#include <QObject>
#include <QString>
#include <QList>
#include <QTimer>

// Transient messages at the bottom of the window. A message still showing is not cut short;
// the next one follows when it has gone (unless both are brief replaceable ones).
class MessageBar : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(MessageBar::Kind type READ type NOTIFY changed)
public:
    enum class Kind { Info, Success, Error };
    Q_ENUM(Kind)
    explicit MessageBar(QObject *parent = nullptr);

    // Queues a message; kind decides its colour (red failures, green successes). A message
    // shown with `replace` takes the place of a showing or waiting one that was also shown so.
    void show(const QString &text, Kind kind = Kind::Info, int durationMs = 4000, bool replace = false);
    Q_INVOKABLE void showInfo(const QString &text) { show(text, Kind::Info); }
    Q_INVOKABLE void showError(const QString &text) { show(text, Kind::Error); }
    Q_INVOKABLE void showSuccess(const QString &text) { show(text, Kind::Success); }
    // The user dismissed the current message.
    Q_INVOKABLE void dismiss();

    bool visible() const { return m_current.has_value(); }
    QString text() const { return m_current ? m_current->text : QString(); }
    QString kind() const;
    Kind type() const { return m_current ? m_current->kind : Kind::Info; }
    int pending() const { return int(m_queue.size()); }

signals:
    void changed();

private:
    struct Message { QString text; Kind kind; int durationMs; bool replaceable = false; };
    void next();
    std::optional<Message> m_current;
    QList<Message> m_queue;
    QTimer m_timer;
};
