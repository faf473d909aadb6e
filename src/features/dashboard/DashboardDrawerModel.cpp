#include "DashboardDrawerModel.h"
#include "DashboardRules.h"
#include "errors/AppException.h"
#include "lists/DisplayRowsModel.h"
#include "providers/AuthProvider.h"
#include "providers/NotificationProvider.h"
#include "services/ApiService.h"
#include "shell/SignOut.h"
#include "store/SaleQueue.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"

#include <QDebug>
#include <QJsonObject>

namespace {
QString userText(const AuthProvider *auth, const char *key)
{
    const auto user = auth ? auth->user() : std::nullopt;
    const QJsonValue v = user ? user->value(QLatin1String(key)) : QJsonValue();
    return v.isString() ? v.toString().trimmed() : QString();
}
}

DashboardDrawerModel::DashboardDrawerModel(QObject *parent)
    : ScreenModel(parent),
      m_entries(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("title"), QStringLiteral("glyph"),
                                      QStringLiteral("divider")},
                                     QStringLiteral("key"), this))
{
}

void DashboardDrawerModel::setAuth(AuthProvider *auth)
{
    m_auth = auth;
    if (auth)
        connect(auth, &AuthProvider::changed, this, &DashboardDrawerModel::refresh);
    refresh();
}

void DashboardDrawerModel::setNotifications(NotificationProvider *notifications)
{
    m_notifications = notifications;
    if (notifications)
        connect(notifications, &NotificationProvider::changed, this, &DashboardDrawerModel::refresh);
    refresh();
}

void DashboardDrawerModel::contextChanged()
{
    refresh();
}

QString DashboardDrawerModel::name() const
{
    const QString n = userText(m_auth, "name");
    return n.isEmpty() ? QStringLiteral("User") : n;
}

QString DashboardDrawerModel::email() const
{
    const QString e = userText(m_auth, "email");
    return e.isEmpty() ? placeholderEmail() : e;
}

QString DashboardDrawerModel::initial() const { return DashboardRules::initial(userText(m_auth, "name")); }

void DashboardDrawerModel::refresh()
{
    QList<QVariantMap> rows;
    if (m_auth && m_navigator) {
        Navigator *navigator = m_navigator;
        const int unread = m_notifications ? m_notifications->unreadCount() : 0;
        const auto shown = DashboardRules::visible(DashboardRules::drawerEntries(), m_auth->role(),
                                                   [navigator](const QString &page) { return navigator->hasPage(page); });
        for (const auto &e : shown) {
            const QString title = e.key == QLatin1String("NotificationScreen") ? DashboardRules::notificationsTitle(unread) : e.title;
            rows << QVariantMap{{QStringLiteral("key"), e.key}, {QStringLiteral("title"), title},
                                {QStringLiteral("glyph"), e.icon}, {QStringLiteral("divider"), e.key == QLatin1String("divider")}};
        }
    }
    m_entries->setRows(rows);
    emit changed();
}

void DashboardDrawerModel::activate(const QString &key)
{
    if (key == QLatin1String("privacy"))
        return openLink(QStringLiteral("/privacy-policy"), QStringLiteral("Could not open Privacy Policy"));
    if (key == QLatin1String("terms"))
        return openLink(QStringLiteral("/terms-and-conditions"), QStringLiteral("Could not open Terms and Conditions"));
    if (key == QLatin1String("close") || key == QLatin1String("divider") || !m_navigator)
        return;
    // Only entries this role sees: a cashier cannot reach an owner's page through a stale row.
    for (int row = 0; row < m_entries->rowCount(); ++row) {
        if (m_entries->rowAt(row).value(QStringLiteral("key")).toString() == key) {
            m_navigator->push(key);
            return;
        }
    }
}

void DashboardDrawerModel::openLink(const QString &path, const QString &failure)
{
    const bool opened = m_launcher && m_launcher->launch(QUrl(serverUrl() + path));
    if (!opened && m_messages)
        m_messages->show(failure, MessageBar::Kind::Error);
}

QCoro::Task<void> DashboardDrawerModel::logoutAsync()
{
    if (m_loggingOut || !m_auth)
        co_return;
    m_loggingOut = true;
    const QPointer<DashboardDrawerModel> self(this);
    if (const std::optional<DialogHost::Question> question = waitingSalesQuestion(m_queue); question && m_dialogs) {
        const DialogHost::Question asked = *question;
        const bool leave = co_await m_dialogs->ask(asked);
        if (!self)
            co_return;
        if (!leave) {
            m_loggingOut = false;
            co_return;
        }
    }
    co_await signOut(m_auth, m_navigator);
    if (self)
        m_loggingOut = false;
}

void DashboardDrawerModel::setSaleQueue(SaleQueue *queue)
{
    m_queue = queue;
}
