/*
 * Registers the console model with QML through a separate foreign-type gadget.
 */
#pragma once
#include "SuperAdminConsoleModel.h"
#include <QtQml/qqml.h>

struct SuperAdminConsoleModelForeign {
    Q_GADGET
    QML_FOREIGN(SuperAdminConsoleModel)
    QML_NAMED_ELEMENT(SuperAdminConsoleModel)
};
