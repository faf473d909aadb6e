#pragma once
// The application started in an offscreen window, and the few things a keyboard-driven UI test
// needs from it: items by name, the focused item's name, keys and typing, the QML warnings.
#include <QTemporaryDir>
#include "AppState.h"
#include "TestSupport.h"
#include "input/ScanDetector.h"
#include "platform/QuietPlatform.h"
#include "shell/Navigator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QtTest>
#include <memory>

namespace UiHarness {

// Warnings and criticals logged while a test runs (Qt's own QML warnings among them).
struct WarningLog {
    inline static QStringList lines;
    inline static QtMessageHandler previous = nullptr;
    static void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg)
            lines << message;
        previous(type, context, message);
    }
    static void start()
    {
        lines.clear();
        previous = qInstallMessageHandler(capture);
    }
    static void stop() { qInstallMessageHandler(previous); }
    static QString text() { return lines.join(QLatin1Char('\n')); }
};

// Preferences of a session that was signed in before the application started.
inline QHash<QString, QVariant> signedInPrefs(const QString &serverUrl, const QString &role,
                                              const QString &name = QStringLiteral("Asha"))
{
    const QJsonObject user{{"_id", "u1"}, {"name", name}, {"email", "asha@shop.in"}, {"role", role}};
    return {{"api_server_base_url", serverUrl}, {"isAuthenticated", true}, {"userId", "u1"},
            {"user", QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact))}};
}

// A session signed in against the application's own fake server, with the token "tok".
struct Session {
    QString role = QStringLiteral("admin");
    QString name = QStringLiteral("Asha");
    QJsonObject more; // further fields of the user record
};

struct RunningApp {
    FakeHttpServer server;
    QuietNativeServices services;
    QQuickView view;
    // Each run's own shop databases: a sale one test kept never reaches another.
    QTemporaryDir data;
    std::unique_ptr<AppRuntime> runtime;

    explicit RunningApp(QHash<QString, QVariant> prefs, const QString &token = {}, QSize size = {1280, 800})
    {
        start(std::move(prefs), token, size);
    }
    // Preferences written in place ({{"api_server_base_url", url}}, or {} for none).
    RunningApp(std::initializer_list<std::pair<QString, QVariant>> prefs, const QString &token = {},
               QSize size = {1280, 800})
        : RunningApp(QHash<QString, QVariant>(prefs), token, size)
    {
    }
    explicit RunningApp(const Session &session, QSize size = {1280, 800})
    {
        QHash<QString, QVariant> prefs = signedInPrefs(server.url(), session.role, session.name);
        if (!session.more.isEmpty()) {
            QJsonObject user = QJsonDocument::fromJson(prefs.value("user").toString().toUtf8()).object();
            for (auto it = session.more.begin(); it != session.more.end(); ++it)
                user.insert(it.key(), it.value());
            prefs.insert("user", QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact)));
        }
        start(std::move(prefs), QStringLiteral("tok"), size);
    }
    void start(QHash<QString, QVariant> prefs, const QString &token, QSize size)
    {
        auto store = std::make_unique<MemoryStore>();
        store->m_values = prefs;
        auto credentials = std::make_unique<MemoryCredentialStore>();
        if (!token.isEmpty())
            credentials->m_values.insert("token", token);
        view.resize(size);
        AppStartOptions options;
        options.window = &view;
        options.services = &services.registry;
        options.prefs = std::move(store);
        options.credentials = std::move(credentials);
        options.dataFolder = data.path();
        runtime = startApplication(std::move(options));
        view.installEventFilter(&stamps);
        view.show();
    }
    ~RunningApp()
    {
        runtime.reset();
    }
    AppState &state() { return *runtime->state; }
    // Found among the objects, else among the items on screen (a Repeater's rows have no
    // object parent).
    QQuickItem *item(const QString &name) const
    {
        if (QQuickItem *found = view.rootObject() ? view.rootObject()->findChild<QQuickItem *>(name) : nullptr)
            return found;
        return drawnItem(view.contentItem(), name);
    }
    static QQuickItem *drawnItem(QQuickItem *from, const QString &name)
    {
        if (!from)
            return nullptr;
        if (from->objectName() == name)
            return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = drawnItem(child, name))
                return found;
        return nullptr;
    }
    QObject *object(const QString &name) const
    {
        return view.rootObject() ? view.rootObject()->findChild<QObject *>(name) : nullptr;
    }
    // The name of the item holding the keyboard focus, or of its nearest named parent.
    QString focused() const
    {
        for (QQuickItem *i = view.activeFocusItem(); i; i = i->parentItem())
            if (!i->objectName().isEmpty())
                return i->objectName();
        return QString();
    }
    // The object name of the page on top of the stack.
    QString currentPage() const
    {
        QQuickItem *stack = item(QStringLiteral("pageStack"));
        auto *page = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        return page ? page->objectName() : QString();
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&view, Qt::Key(k), m); }
    // A person typing: the keys, then a pause longer than a scanner's gap, so that the next key
    // (an Enter) is not taken for the end of a scan.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(&view, c.toLatin1());
        QTest::qWait(ScanSettings{}.maxGapMs + 30);
    }
    // A barcode scanner: the code as one burst 5 ms a key, then Enter. Stamped like the window
    // system stamps a real scanner's keys, so a busy test machine drawing a frame between two
    // keys does not pull the burst apart.
    void scan(const QString &code)
    {
        ulong at = stamps.next();
        for (const QChar c : code)
            at = stampedKey(QString(c), at) + 4;
        at = stampedKey(QStringLiteral("\r"), at, Qt::Key_Return);
        stamps.seen(at);
    }
    // One key pressed at `at` and released a millisecond later, as the window system stamps
    // them; the time after it.
    ulong stampedKey(const QString &text, ulong at, int key = 0, bool autoRepeat = false)
    {
        if (!key)
            key = QKeySequence(text)[0].key();
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
            event.setTimestamp(at++);
            QCoreApplication::sendEvent(&view, &event);
        }
        return at;
    }
    // The time of the keys QTest sends (the window system's event clock), carried on past the
    // last one seen, so that stamped keys and QTest's fall on one time line.
    struct Stamps : QObject {
        ulong last = 0;
        QElapsedTimer since;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
                && static_cast<QKeyEvent *>(e)->timestamp())
                seen(static_cast<QKeyEvent *>(e)->timestamp());
            return false;
        }
        void seen(ulong t)
        {
            if (t <= last && since.isValid())
                return; // a held key replayed later keeps its old time
            last = t;
            since.start();
        }
        ulong next() const { return last + (since.isValid() ? ulong(since.elapsed()) : 0) + 1; }
    } stamps;
};

} // namespace UiHarness
