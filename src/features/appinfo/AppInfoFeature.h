/*
 * Makes the app information model and the update types known to QML through foreign gadgets, which
 * keeps the QML macros out of the classes themselves.
 */
#pragma once
#include "AppInfoScreenModel.h"
#include "services/AppUpdateService.h"
#include "shell/ConnectionStatus.h"
#include "shell/UpdateDialogHost.h"
#include <QtQml/qqml.h>

struct AppInfoScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(AppInfoScreenModel)
    QML_NAMED_ELEMENT(AppInfoScreenModel)
};
/* Uncreatable: QML can name the type and use an instance handed to it, but cannot construct one. */
struct AppUpdateServiceForeign {
    Q_GADGET
    QML_FOREIGN(AppUpdateService)
    QML_NAMED_ELEMENT(AppUpdateService)
    QML_UNCREATABLE("One for the whole run")
};
struct UpdateProgressForeign {
    Q_GADGET
    QML_FOREIGN(UpdateProgress)
    QML_NAMED_ELEMENT(UpdateProgress)
    QML_UNCREATABLE("Made by the update flow")
};
struct ConnectionStatusForeign {
    Q_GADGET
    QML_FOREIGN(ConnectionStatus)
    QML_NAMED_ELEMENT(ConnectionStatus)
    QML_UNCREATABLE("One for the whole run")
};
