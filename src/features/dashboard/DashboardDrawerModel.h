#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include "platform/Platform.h"
#include <QCoro/QCoroTask>
#include <QPointer>

class AuthProvider;
class SaleQueue;
class DisplayRowsModel;
class MessageBar;
class Navigator;
class NotificationProvider;
Q_MOC_INCLUDE("lists/DisplayRowsModel.h")

// The dashboard's side menu: who is signed in, the screens the role may open (only those that
// exist), the backend's privacy and terms pages, and sign-out.
class DashboardDrawerModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(DisplayRowsModel *entries READ entries CONSTANT)
public:
    explicit DashboardDrawerModel(QObject *parent = nullptr);

    void setAuth(AuthProvider *auth);
    // Signing out asks first while sales wait here.
    void setSaleQueue(SaleQueue *queue);
    void setNotifications(NotificationProvider *notifications);

    QString name() const;
    QString email() const;
    QString initial() const;
    DisplayRowsModel *entries() const { return m_entries; }
    // The fixed example address shown when the account has none.
    static QString placeholderEmail() { return QStringLiteral("user@example.com"); }

    // Runs an entry the user may see (the drawer has closed itself): a page, a link, or
    // nothing for "Dashboard".
    Q_INVOKABLE void activate(const QString &key);
    Q_INVOKABLE void logout() { logoutAsync(); }
    QCoro::Task<void> logoutAsync();

private:
    void refresh();
    void openLink(const QString &path, const QString &failure);

    QPointer<AuthProvider> m_auth;
    QPointer<SaleQueue> m_queue;
    QPointer<NotificationProvider> m_notifications;
    DisplayRowsModel *m_entries;
    bool m_loggingOut = false;

protected:
    void contextChanged() override;
};
