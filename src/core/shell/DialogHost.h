#pragma once
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

// One waiting flow: its own signal wakes exactly that flow.
class DialogRequest : public QObject {
    Q_OBJECT
signals:
    void done(const QVariant &result);
};

// Dialogs in the middle of C++ flows: a flow awaits open(); the QML side loads the dialog file
// registered for `kind` (its arguments become the dialog's properties) and calls finish() when
// it closes. One dialog at a time; others wait.
class DialogHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QVariantMap arguments READ arguments NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(QUrl source READ source NOTIFY changed)
public:
    explicit DialogHost(QObject *parent = nullptr);

    // Where the QML file of a dialog kind lives; features register their own.
    void registerDialog(const QString &kind, const QUrl &url) { m_sources.insert(kind, url); }
    QUrl source() const { return m_sources.value(kind()); }

    virtual QCoro::Task<QVariant> open(QString kind, QVariantMap arguments);
    // A yes/no question; empty labels keep the dialog's own ("OK", "Cancel"); a destructive
    // question's button is red.
    struct Question {
        QString title;
        QString message;
        QString confirmLabel;
        QString cancelLabel;
        bool destructive = false;
    };
    // True when the confirming button was pressed.
    QCoro::Task<bool> ask(Question question);
    QCoro::Task<bool> confirm(QString title, QString message, QString confirmLabel, QString cancelLabel);

    QString kind() const { return m_queue.isEmpty() ? QString() : m_queue.first().kind; }
    QVariantMap arguments() const { return m_queue.isEmpty() ? QVariantMap() : m_queue.first().arguments; }
    bool active() const { return !m_queue.isEmpty(); }

    // Closes the current dialog with its result (null when dismissed).
    Q_INVOKABLE void finish(const QVariant &result = {});
    // Closes the showing dialog and drops the waiting ones whose arguments hold `owner`; their
    // flows go on as if dismissed. Runs by itself when such an object is destroyed, so that a
    // dialog never opens bound to an object that is gone.
    void withdraw(QObject *owner);

signals:
    void changed();

private:
    struct Request { QPointer<DialogRequest> pending; QString kind; QVariantMap arguments; };
    static bool holds(const Request &request, const QObject *owner);
    void drop(QObject *owner, bool resumeNow);
    QList<Request> m_queue;
    QHash<QString, QUrl> m_sources;
};
