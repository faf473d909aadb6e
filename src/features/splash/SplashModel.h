#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include <QTimer>

class AuthProvider;
class Navigator;

// Waits two seconds after the first frame, then routes to the home router or sign-in.
class SplashModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool storedAuthenticated READ storedAuthenticated WRITE setStoredAuthenticated NOTIFY changed)
public:
    explicit SplashModel(QObject *parent = nullptr);
    void setAuth(AuthProvider *auth) { m_auth = auth; }
    void setDelay(int ms) { m_timer.setInterval(ms); }
    int delay() const { return m_timer.interval(); }
    bool isWaiting() const { return m_timer.isActive(); }

    bool storedAuthenticated() const { return m_storedAuthenticated; }
    void setStoredAuthenticated(bool v);

    // Called after the splash's first frame (restarts the wait).
    Q_INVOKABLE void firstFrameShown();
    // Called when the splash leaves the screen.
    Q_INVOKABLE void leave() { m_timer.stop(); }
    // The routing decision, run when the wait is over.
    void route();
    static QString destination(bool authenticated, bool storedAuthenticated);

private:
    AuthProvider *m_auth = nullptr;
    bool m_storedAuthenticated = false;
    QTimer m_timer;
};
