/*
 * Makes ServerUrlSetupModel available to QML under its own name.
 */
#pragma once
#include "ServerUrlSetupModel.h"
#include <QtQml/qqml.h>

struct ServerUrlSetupModelForeign {
    Q_GADGET
    QML_FOREIGN(ServerUrlSetupModel)
    QML_NAMED_ELEMENT(ServerUrlSetupModel)
};
