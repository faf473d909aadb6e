#pragma once
#include "NotificationScreenModel.h"
#include <QtQml/qqml.h>

struct NotificationScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(NotificationScreenModel)
    QML_NAMED_ELEMENT(NotificationScreenModel)
};
