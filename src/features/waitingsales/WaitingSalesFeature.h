#pragma once
#include "WaitingSalesModel.h"
#include "store/SaleQueue.h"
#include <QtQml/qqml.h>

struct WaitingSalesModelForeign {
    Q_GADGET
    QML_FOREIGN(WaitingSalesModel)
    QML_NAMED_ELEMENT(WaitingSalesModel)
};
struct SaleQueueForeign {
    Q_GADGET
    QML_FOREIGN(SaleQueue)
    QML_NAMED_ELEMENT(SaleQueue)
    QML_UNCREATABLE("One for the whole run")
};
