#include "NotificationScreenModel.h"
#include "AppState.h"
#include "shell/Pages.h"
#include "core/providers/NotificationProvider.h"

QUIVO_FEATURE(notifications)
{
    features.page(Page::Notification, QStringLiteral("notifications/NotificationScreen.qml"));
    features.model<NotificationScreenModel>([](NotificationScreenModel &m, AppState &app) {
        m.setNotifications(app.notifications());
    });
}
