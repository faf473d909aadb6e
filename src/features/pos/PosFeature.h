#pragma once
#include "PosScreenModel.h"
#include "PosDialogs.h"
#include "pos/TillRowsModel.h"
#include "pos/SaleReceipt.h"
#include <QtQml/qqml.h>

struct PosScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(PosScreenModel)
    QML_NAMED_ELEMENT(PosScreenModel)
};

// The till's dialog models and values are made by the flows that open the dialogs.
struct PosCheckoutModelForeign {
    Q_GADGET
    QML_FOREIGN(PosCheckoutModel)
    QML_NAMED_ELEMENT(PosCheckoutModel)
    QML_UNCREATABLE("Made by the till")
};
struct PosCustomerSearchModelForeign {
    Q_GADGET
    QML_FOREIGN(PosCustomerSearchModel)
    QML_NAMED_ELEMENT(PosCustomerSearchModel)
    QML_UNCREATABLE("Made by the till")
};
struct PosAddCustomerModelForeign {
    Q_GADGET
    QML_FOREIGN(PosAddCustomerModel)
    QML_NAMED_ELEMENT(PosAddCustomerModel)
    QML_UNCREATABLE("Made by the till")
};
struct PosHoldModelForeign {
    Q_GADGET
    QML_FOREIGN(PosHoldModel)
    QML_NAMED_ELEMENT(PosHoldModel)
    QML_UNCREATABLE("Made by the till")
};
struct PosHeldOrdersModelForeign {
    Q_GADGET
    QML_FOREIGN(PosHeldOrdersModel)
    QML_NAMED_ELEMENT(PosHeldOrdersModel)
    QML_UNCREATABLE("Made by the till")
};
struct PosPhonePromptModelForeign {
    Q_GADGET
    QML_FOREIGN(PosPhonePromptModel)
    QML_NAMED_ELEMENT(PosPhonePromptModel)
    QML_UNCREATABLE("Made by the till")
};
struct PosReceiptModelForeign {
    Q_GADGET
    QML_FOREIGN(PosReceiptModel)
    QML_NAMED_ELEMENT(PosReceiptModel)
    QML_UNCREATABLE("Made by the till")
};
struct TillRowsModelForeign {
    Q_GADGET
    QML_FOREIGN(TillRowsModel)
    QML_NAMED_ELEMENT(TillRowsModel)
    QML_UNCREATABLE("Made by the till")
};
struct ReceiptForeign {
    Q_GADGET
    QML_FOREIGN(SaleReceipt::Receipt)
    QML_VALUE_TYPE(receipt)
};
namespace ReceiptRowStyleForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(SaleReceipt::RowStyle)
QML_NAMED_ELEMENT(ReceiptRow)
}
