#pragma once
// QML names for the types the core owns. The core stays free of QML macros; these shims give
// the QML compiler and qmllint the types behind App's and the screen models' properties.
#include "core/providers/AnalyticsProvider.h"
#include "core/providers/AuthProvider.h"
#include "core/providers/CashierProvider.h"
#include "core/providers/CustomerProvider.h"
#include "core/providers/NotificationProvider.h"
#include "core/providers/OrderProvider.h"
#include "core/providers/ProductProvider.h"
#include "core/providers/ShiftProvider.h"
#include "core/providers/PurchaseOrderProvider.h"
#include "core/providers/SuperAdminProvider.h"
#include "core/providers/SupplierProvider.h"
#include "core/providers/ThemeProvider.h"
#include "core/shell/DialogHost.h"
#include "core/shell/MessageBar.h"
#include "core/shell/Navigator.h"
#include "core/lists/CustomerListModel.h"
#include "core/lists/DropdownOptionsModel.h"
#include "core/lists/ListModelBase.h"
#include "core/lists/NotificationListModel.h"
#include "core/lists/OrderListModel.h"
#include "core/lists/PurchaseOrderListModel.h"
#include "core/lists/SupplierListModel.h"
#include "core/lists/DisplayRowsModel.h"
#include "core/lists/SectionRowsModel.h"
#include "core/receipts/SaleReceipt.h"
#include "core/services/AppUpdateService.h"
#include "core/shell/ConnectionStatus.h"
#include "core/shell/UpdateDialogHost.h"
#include "core/store/SaleQueue.h"
#include <QtQml/qqml.h>

struct AuthProviderForeign {
    Q_GADGET
    QML_FOREIGN(AuthProvider)
    QML_NAMED_ELEMENT(AuthProvider)
    QML_UNCREATABLE("Reached through App")
};
struct ThemeProviderForeign {
    Q_GADGET
    QML_FOREIGN(ThemeProvider)
    QML_NAMED_ELEMENT(ThemeProvider)
    QML_UNCREATABLE("Reached through App")
};
struct ProductProviderForeign {
    Q_GADGET
    QML_FOREIGN(ProductProvider)
    QML_NAMED_ELEMENT(ProductProvider)
    QML_UNCREATABLE("Reached through App")
};
struct CustomerProviderForeign {
    Q_GADGET
    QML_FOREIGN(CustomerProvider)
    QML_NAMED_ELEMENT(CustomerProvider)
    QML_UNCREATABLE("Reached through App")
};
struct SupplierProviderForeign {
    Q_GADGET
    QML_FOREIGN(SupplierProvider)
    QML_NAMED_ELEMENT(SupplierProvider)
    QML_UNCREATABLE("Reached through App")
};
struct PurchaseOrderProviderForeign {
    Q_GADGET
    QML_FOREIGN(PurchaseOrderProvider)
    QML_NAMED_ELEMENT(PurchaseOrderProvider)
    QML_UNCREATABLE("Reached through App")
};
struct AnalyticsProviderForeign {
    Q_GADGET
    QML_FOREIGN(AnalyticsProvider)
    QML_NAMED_ELEMENT(AnalyticsProvider)
    QML_UNCREATABLE("Reached through App")
};
struct OrderProviderForeign {
    Q_GADGET
    QML_FOREIGN(OrderProvider)
    QML_NAMED_ELEMENT(OrderProvider)
    QML_UNCREATABLE("Reached through App")
};
struct ShiftProviderForeign {
    Q_GADGET
    QML_FOREIGN(ShiftProvider)
    QML_NAMED_ELEMENT(ShiftProvider)
    QML_UNCREATABLE("Reached through App")
};
struct CashierProviderForeign {
    Q_GADGET
    QML_FOREIGN(CashierProvider)
    QML_NAMED_ELEMENT(CashierProvider)
    QML_UNCREATABLE("Reached through App")
};
struct SuperAdminProviderForeign {
    Q_GADGET
    QML_FOREIGN(SuperAdminProvider)
    QML_NAMED_ELEMENT(SuperAdminProvider)
    QML_UNCREATABLE("Reached through App")
};
struct NotificationProviderForeign {
    Q_GADGET
    QML_FOREIGN(NotificationProvider)
    QML_NAMED_ELEMENT(NotificationProvider)
    QML_UNCREATABLE("Reached through App")
};
struct NavigatorForeign {
    Q_GADGET
    QML_FOREIGN(Navigator)
    QML_NAMED_ELEMENT(Navigator)
    QML_UNCREATABLE("Reached through App")
};
struct MessageBarForeign {
    Q_GADGET
    QML_FOREIGN(MessageBar)
    QML_NAMED_ELEMENT(MessageBar)
    QML_UNCREATABLE("Reached through App")
};
struct DialogHostForeign {
    Q_GADGET
    QML_FOREIGN(DialogHost)
    QML_NAMED_ELEMENT(DialogHost)
    QML_UNCREATABLE("Reached through App")
};
struct ListModelBaseForeign {
    Q_GADGET
    QML_FOREIGN(ListModelBase)
    QML_NAMED_ELEMENT(ListModelBase)
    QML_UNCREATABLE("Reached through a screen model")
};
struct CustomerListModelForeign {
    Q_GADGET
    QML_FOREIGN(CustomerListModel)
    QML_NAMED_ELEMENT(CustomerListModel)
    QML_UNCREATABLE("Reached through a screen model")
};
struct SupplierListModelForeign {
    Q_GADGET
    QML_FOREIGN(SupplierListModel)
    QML_NAMED_ELEMENT(SupplierListModel)
    QML_UNCREATABLE("Reached through a screen model")
};
struct PurchaseOrderListModelForeign {
    Q_GADGET
    QML_FOREIGN(PurchaseOrderListModel)
    QML_NAMED_ELEMENT(PurchaseOrderListModel)
    QML_UNCREATABLE("Reached through a screen model")
};
struct OrderListModelForeign {
    Q_GADGET
    QML_FOREIGN(OrderListModel)
    QML_NAMED_ELEMENT(OrderListModel)
    QML_UNCREATABLE("Reached through a screen model")
};
struct NotificationListModelForeign {
    Q_GADGET
    QML_FOREIGN(NotificationListModel)
    QML_NAMED_ELEMENT(NotificationListModel)
    QML_UNCREATABLE("Reached through a screen model")
};
struct DropdownOptionsModelForeign {
    Q_GADGET
    QML_FOREIGN(DropdownOptionsModel)
    QML_NAMED_ELEMENT(DropdownOptionsModel)
};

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

struct DisplayRowsModelForeign {
    Q_GADGET
    QML_FOREIGN(DisplayRowsModel)
    QML_NAMED_ELEMENT(DisplayRowsModel)
    QML_UNCREATABLE("Made by a screen model")
};

struct SectionRowsModelForeign {
    Q_GADGET
    QML_FOREIGN(SectionRowsModel)
    QML_NAMED_ELEMENT(SectionRowsModel)
    QML_UNCREATABLE("Made by a screen model")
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

struct SaleQueueForeign {
    Q_GADGET
    QML_FOREIGN(SaleQueue)
    QML_NAMED_ELEMENT(SaleQueue)
    QML_UNCREATABLE("One for the whole run")
};
