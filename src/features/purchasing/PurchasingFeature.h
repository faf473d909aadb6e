/*
 * Makes the purchasing models usable from QML by name, through one gadget per model that points at
 * the real class with QML_FOREIGN; the gadgets themselves hold no data or logic.
 */
#pragma once
#include "PurchaseOrderScreenModels.h"
#include "SupplierScreenModels.h"
#include <QtQml/qqml.h>

struct SupplierListScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(SupplierListScreenModel)
    QML_NAMED_ELEMENT(SupplierListScreenModel)
};
struct SupplierEditorModelForeign {
    Q_GADGET
    QML_FOREIGN(SupplierEditorModel)
    QML_NAMED_ELEMENT(SupplierEditorModel)
    QML_UNCREATABLE("Made by the supplier list")
};
struct PurchaseOrderListScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(PurchaseOrderListScreenModel)
    QML_NAMED_ELEMENT(PurchaseOrderListScreenModel)
};
struct CreatePurchaseOrderModelForeign {
    Q_GADGET
    QML_FOREIGN(CreatePurchaseOrderModel)
    QML_NAMED_ELEMENT(CreatePurchaseOrderModel)
};
struct PurchaseOrderDetailModelForeign {
    Q_GADGET
    QML_FOREIGN(PurchaseOrderDetailModel)
    QML_NAMED_ELEMENT(PurchaseOrderDetailModel)
};
/* QML can read this type's properties but not create one: the constructor needs a PurchaseOrder,
   which a QML element has no way to pass. */
struct ReceiveItemsModelForeign {
    Q_GADGET
    QML_FOREIGN(ReceiveItemsModel)
    QML_NAMED_ELEMENT(ReceiveItemsModel)
    QML_UNCREATABLE("Made by the order detail")
};
