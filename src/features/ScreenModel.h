#pragma once
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlparserstatus.h>
#include <functional>

class ApiService;
class Clock;
class DialogHost;
class Folders;
class MessageBar;
class Navigator;
class UrlLauncher;

// What every screen takes from the window it is shown in. The application gives it once,
// when the screen is built; tests give their fakes. Any of them may be missing (a screen under
// test without dialogs): the screen then does without.
struct ScreenContext {
    Navigator *navigator = nullptr;
    MessageBar *messages = nullptr;
    DialogHost *dialogs = nullptr;
    Clock *clock = nullptr;
    UrlLauncher *urlLauncher = nullptr;
    Folders *folders = nullptr;
    ApiService *api = nullptr; // the REST client, for screens that talk to the backend themselves
};

// Base of every screen model. A screen declares its model in QML; once the screen is built the
// installed wiring hands the model its context and the holders its feature wires. Tests wire
// models by hand.
class ScreenModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
public:
    using Wiring = std::function<void(ScreenModel *)>;
    explicit ScreenModel(QObject *parent = nullptr) : QObject(parent) {}
    static void setWiring(Wiring wiring);

    void setContext(const ScreenContext &context);
    ScreenContext context() const;

    // The clock's "now"; the system's without one.
    QDateTime now() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();

protected:
    // For what a screen does once it knows its window (lists that depend on the pages there are).
    virtual void contextChanged() {}
    // Where files the user asked for are written; empty when unknown.
    QString documentsFolder() const;
    // The context's REST client; raises when the screen was given none.
    ApiService &api() const;
    // The server's address: the context client's, else the build's default.
    QString serverUrl() const;

    QPointer<Navigator> m_navigator;
    QPointer<MessageBar> m_messages;
    QPointer<DialogHost> m_dialogs;
    Clock *m_clock = nullptr;
    UrlLauncher *m_launcher = nullptr;
    Folders *m_folders = nullptr;
    ApiService *m_api = nullptr;
};
