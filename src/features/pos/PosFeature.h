#pragma once
#include "PosScreenModel.h"
#include "PosDialogs.h"
#include "pos/CartLinesModel.h"
#include "pos/CartProvider.h"
#include "pos/CategoryStripModel.h"
#include "pos/TillCardsModel.h"
#include "pos/TillCatalogueView.h"
#include "pos/TillDrawnRowsModel.h"
#include "receipts/SaleReceipt.h"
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
struct TillDrawnRowsModelForeign {
    Q_GADGET
    QML_FOREIGN(TillDrawnRowsModel)
    QML_NAMED_ELEMENT(TillDrawnRowsModel)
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
struct CartLinesModelForeign {
    Q_GADGET
    QML_FOREIGN(CartLinesModel)
    QML_NAMED_ELEMENT(CartLinesModel)
    QML_UNCREATABLE("Reached through a screen model")
};
struct CategoryStripModelForeign {
    Q_GADGET
    QML_FOREIGN(CategoryStripModel)
    QML_NAMED_ELEMENT(CategoryStripModel)
    QML_UNCREATABLE("Reached through a screen model")
};
struct TillCardsModelForeign {
    Q_GADGET
    QML_FOREIGN(TillCardsModel)
    QML_NAMED_ELEMENT(TillCardsModel)
    QML_UNCREATABLE("Reached through a screen model")
};
struct CartProviderForeign {
    Q_GADGET
    QML_FOREIGN(CartProvider)
    QML_NAMED_ELEMENT(CartProvider)
    QML_UNCREATABLE("Reached through a screen model")
};
struct TillCatalogueViewForeign {
    Q_GADGET
    QML_FOREIGN(TillCatalogueView)
    QML_NAMED_ELEMENT(TillCatalogueView)
    QML_UNCREATABLE("Reached through a screen model")
};
