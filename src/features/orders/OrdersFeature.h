#pragma once
#include "OrdersScreenModel.h"
#include <QtQml/qqml.h>

struct OrdersScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(OrdersScreenModel)
    QML_NAMED_ELEMENT(OrdersScreenModel)
};
