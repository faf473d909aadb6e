#include "shell/SignOut.h"
#include "errors/AppException.h"
#include "shell/Pages.h"
#include "providers/AuthProvider.h"
#include "shell/Navigator.h"
#include <QDebug>

QCoro::Task<void> signOut(QPointer<AuthProvider> auth, QPointer<Navigator> navigator)
{
    if (auth) {
        try {
            co_await auth->logout();
        } catch (const std::exception &e) {
            qDebug().noquote() << QStringLiteral("Logout Error: ") + errorText(e);
        }
    }
    if (navigator)
        navigator->replaceAll(Page::Login);
}
