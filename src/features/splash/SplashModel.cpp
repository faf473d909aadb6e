#include "splash/SplashModel.h"
#include "providers/AuthProvider.h"
#include "shell/Pages.h"
#include "shell/Navigator.h"

SplashModel::SplashModel(QObject *parent) : ScreenModel(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(2000);
    connect(&m_timer, &QTimer::timeout, this, &SplashModel::route);
}

void SplashModel::setStoredAuthenticated(bool v)
{
    if (v == m_storedAuthenticated)
        return;
    m_storedAuthenticated = v;
    emit changed();
}

void SplashModel::firstFrameShown() { m_timer.start(); }

QString SplashModel::destination(bool authenticated, bool storedAuthenticated)
{
    return authenticated || storedAuthenticated ? Page::AppHome : Page::Login;
}

void SplashModel::route()
{
    m_timer.stop();
    const bool signedIn = m_auth && m_auth->isAuthenticated();
    // The stored flag only stands in while the session is still being restored: once the
    // restore has found no token, the stored flag would open a home screen without a session.
    const bool restoreDone = m_auth && m_auth->sessionRestoreFinished();
    if (m_navigator)
        m_navigator->replaceAll(destination(signedIn, m_storedAuthenticated && !restoreDone));
}
