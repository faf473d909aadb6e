#include "shell/SignOut.h"
#include "errors/AppException.h"
#include "shell/Pages.h"
#include "providers/AuthProvider.h"
#include "shell/Navigator.h"
#include "store/SaleQueue.h"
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

std::optional<DialogHost::Question> waitingSalesQuestion(const SaleQueue *queue)
{
    const int unsent = queue ? queue->unsentCount() : 0;
    if (unsent == 0)
        return std::nullopt;
    const QString count = unsent == 1 ? QStringLiteral("1 sale has") : QStringLiteral("%1 sales have").arg(unsent);
    return DialogHost::Question{QStringLiteral("Sign out with sales waiting?"),
                                QStringLiteral("%1 not reached the server yet. They stay on this computer and are sent "
                                               "when this shop signs in here again.").arg(count),
                                QStringLiteral("Sign out"), QStringLiteral("Stay signed in"), false};
}
