#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <functional>

class AuthProvider;
class DisplayRowsModel;
class MessageBar;
class Navigator;
class NotificationProvider;
class SuperAdminProvider;
Q_MOC_INCLUDE("lists/DisplayRowsModel.h")

// The platform operator's console: who is signed in, the platform figures and the monthly
// registrations chart, the paged directory of shop owners with their details, and the
// sections that show the notification, profile and app information screens inside the console.
class SuperAdminConsoleModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString unreadBadge READ unreadBadge NOTIFY changed)
    Q_PROPERTY(bool hasNotificationScreen READ hasNotificationScreen NOTIFY changed)
    Q_PROPERTY(int section READ section NOTIFY changed)
    Q_PROPERTY(bool sectionEmbedded READ sectionEmbedded NOTIFY changed)
    Q_PROPERTY(DisplayRowsModel *sections READ sections CONSTANT)
    Q_PROPERTY(bool statsLoading READ statsLoading NOTIFY changed)
    Q_PROPERTY(QString totalShops READ totalShops NOTIFY changed)
    Q_PROPERTY(QString totalCashiers READ totalCashiers NOTIFY changed)
    Q_PROPERTY(QVariantList registrationCounts READ registrationCounts NOTIFY changed)
    Q_PROPERTY(QStringList registrationLabels READ registrationLabels NOTIFY changed)
    Q_PROPERTY(double registrationTop READ registrationTop NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(DisplayRowsModel *owners READ owners CONSTANT)
    Q_PROPERTY(bool directoryLoading READ directoryLoading NOTIFY changed)
    Q_PROPERTY(bool hasMoreOwners READ hasMoreOwners NOTIFY changed)
    Q_PROPERTY(bool pageFailed READ pageFailed NOTIFY changed)
public:
    using UpdateCheck = std::function<QCoro::Task<void>(bool forcePrompt)>;
    enum Section { Overview, Directory, Notifications, Profile, AppInfo };
    Q_ENUM(Section)

    explicit SuperAdminConsoleModel(QObject *parent = nullptr);

    void setSuperAdmin(SuperAdminProvider *holder);
    void setAuth(AuthProvider *auth);
    void setNotifications(NotificationProvider *notifications);
    void setUpdateCheck(UpdateCheck check) { m_updateCheck = std::move(check); }

    QString name() const;
    QString email() const;
    QString initial() const;
    // "{name} • SUPER ADMIN"
    QString subtitle() const;
    QString unreadBadge() const;
    bool hasNotificationScreen() const;
    int section() const { return m_section; }
    // The selected section shows another feature's screen (its own keys then apply).
    bool sectionEmbedded() const { return !pageOf(m_section).isEmpty(); }
    // The file of the screen a section shows inside the console; empty for the console's own.
    Q_INVOKABLE QUrl sectionSource(int section) const;
    DisplayRowsModel *sections() const { return m_sections; }

    bool statsLoading() const;
    QString totalShops() const;
    QString totalCashiers() const;
    QVariantList registrationCounts() const;
    QStringList registrationLabels() const;
    double registrationTop() const { return registrationTop(registrationStats()); }
    bool refreshing() const { return m_refreshing; }

    DisplayRowsModel *owners() const { return m_owners; }
    // The first page with nothing listed yet.
    bool directoryLoading() const;
    bool hasMoreOwners() const;
    bool pageFailed() const { return m_pageFailed; }

    // The registrations chart's ceiling: 10 without months, else the best month; 5 or more is
    // given a fifth more room, below that the axis runs to 5.
    static double registrationTop(const QJsonArray &stats);
    // A figure of the statistics as text: "0" when missing.
    static QString figureText(const QJsonValue &value);
    // The details sheet of one owner: {initial, name, email, rows: [{glyph, label, value}]}.
    static QVariantMap ownerDetails(const QJsonObject &owner);
    // The sidebar stays at the left from 960 pixels; narrower, it slides in.
    Q_INVOKABLE bool sidebarPinned(double width) const { return width >= 960; }
    Q_INVOKABLE QVariantMap details(int row) const;

    // First frame: the three loads together, the update check once.
    Q_INVOKABLE void start();
    Q_INVOKABLE void refresh() { loadAll(true); }
    // A section of the sidebar; one whose screen is not built is not listed and not selected.
    Q_INVOKABLE void select(int section);
    Q_INVOKABLE void openNotifications() { select(Notifications); }
    // The directory's trailing row came into view: the next page. After a failure it waits
    // for the user to ask again, so a server that keeps refusing is not asked in a loop.
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void retryPage();
    Q_INVOKABLE void logout() { logoutAsync(); }

    QCoro::Task<void> loadAll(bool showRefresh = false);
    QCoro::Task<void> loadMoreAsync();
    QCoro::Task<void> logoutAsync();

private:
    QJsonArray registrationStats() const;
    void rebuild();
    QString pageOf(int section) const;

    QPointer<SuperAdminProvider> m_holder;
    QPointer<AuthProvider> m_auth;
    QPointer<NotificationProvider> m_notifications;
    UpdateCheck m_updateCheck;
    DisplayRowsModel *m_sections;
    DisplayRowsModel *m_owners;
    int m_section = Overview;
    bool m_started = false;
    bool m_updateCheckStarted = false;
    bool m_refreshing = false;
    bool m_pageFailed = false;
    bool m_loggingOut = false;
    bool m_loadedOnce = false;

protected:
    void contextChanged() override;
};
