#pragma once
#include "CashierScreenModel.h"
#include <QtQml/qqml.h>

struct CashierManagementScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(CashierManagementScreenModel)
    QML_NAMED_ELEMENT(CashierManagementScreenModel)
};
struct CashierFormModelForeign {
    Q_GADGET
    QML_FOREIGN(CashierFormModel)
    QML_NAMED_ELEMENT(CashierFormModel)
    QML_UNCREATABLE("Made by the cashier screen")
};
struct CashierPasswordModelForeign {
    Q_GADGET
    QML_FOREIGN(CashierPasswordModel)
    QML_NAMED_ELEMENT(CashierPasswordModel)
    QML_UNCREATABLE("Made by the cashier screen")
};
