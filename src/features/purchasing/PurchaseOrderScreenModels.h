#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include "models/PurchaseOrderModels.h"
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QVariantList>
#include <optional>

class AuthProvider;
class DialogHost;
class DisplayRowsModel;
class DropdownOptionsModel;
class MessageBar;
class Navigator;
class ProductProvider;
class PurchaseOrderListModel;
class PurchaseOrderProvider;
class SupplierListModel;
class SupplierProvider;
class UrlLauncher;
Q_MOC_INCLUDE("lists/DisplayRowsModel.h")
Q_MOC_INCLUDE("lists/DropdownOptionsModel.h")
Q_MOC_INCLUDE("lists/PurchaseOrderListModel.h")
Q_MOC_INCLUDE("lists/SupplierListModel.h")

// The ten newest purchase orders with the status chips.
class PurchaseOrderListScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PurchaseOrderListModel *orders READ orders NOTIFY changed)
    Q_PROPERTY(QString filter READ filter NOTIFY filterChanged)
    Q_PROPERTY(QVariantList filters READ filters CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
public:
    explicit PurchaseOrderListScreenModel(QObject *parent = nullptr);
    void setPurchaseOrders(PurchaseOrderProvider *orders);

    PurchaseOrderListModel *orders() const { return m_list; }
    QString filter() const { return m_filter; }
    // [{key, label}] for the chips.
    QVariantList filters() const;
    bool loading() const;
    QString errorMessage() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void setFilter(const QString &key);
    // Retry, pull-down and coming back from the detail or create screen: the chosen filter.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void openOrder(int row);
    Q_INVOKABLE void newOrder();
    Q_INVOKABLE QString toneOf(const QString &status) const;

signals:
    void filterChanged();
    void stateChanged();

private:
    QPointer<PurchaseOrderProvider> m_holder;
    PurchaseOrderListModel *m_list = nullptr;
    QString m_filter = QStringLiteral("all");
};

// "New Purchase Order": supplier, the entry row with the product search, the lines and submit.
class CreatePurchaseOrderModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool catalogueLoading READ catalogueLoading NOTIFY stateChanged)
    Q_PROPERTY(SupplierListModel *suppliers READ suppliers NOTIFY changed)
    Q_PROPERTY(int supplierIndex READ supplierIndex NOTIFY formChanged)
    Q_PROPERTY(DropdownOptionsModel *productOptions READ productOptions CONSTANT)
    Q_PROPERTY(bool productChosen READ productChosen NOTIFY formChanged)
    Q_PROPERTY(QString priceText READ priceText WRITE setPriceText NOTIFY formChanged)
    Q_PROPERTY(QString qtyText READ qtyText WRITE setQtyText NOTIFY formChanged)
    Q_PROPERTY(DisplayRowsModel *lines READ lines CONSTANT)
    Q_PROPERTY(QString itemsText READ itemsText NOTIFY linesChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY linesChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY formChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY formChanged)
public:
    explicit CreatePurchaseOrderModel(QObject *parent = nullptr);
    void setSuppliers(SupplierProvider *suppliers);
    void setProducts(ProductProvider *products);
    void setPurchaseOrders(PurchaseOrderProvider *orders);
    void setAuth(AuthProvider *auth);

    bool loading() const;
    bool catalogueLoading() const;
    SupplierListModel *suppliers() const { return m_supplierList; }
    int supplierIndex() const;
    QString supplierId() const { return m_supplierId; }
    DropdownOptionsModel *productOptions() const { return m_options; }
    bool productChosen() const { return !m_product.isEmpty(); }
    QString priceText() const { return m_priceText; }
    void setPriceText(const QString &text);
    QString qtyText() const { return m_qtyText; }
    void setQtyText(const QString &text);
    DisplayRowsModel *lines() const { return m_lineRows; }
    const QList<POItem> &items() const { return m_items; }
    QString itemsText() const;
    QString totalText() const;
    bool submitting() const { return m_submitting; }
    bool canSubmit() const;
    // One row or two, by the panel's width.
    Q_INVOKABLE bool wideFor(double width) const { return width >= 600; }

    // Suppliers of the signed-in user and the whole catalogue (further pages join the search).
    Q_INVOKABLE void start();
    Q_INVOKABLE void selectSupplier(int row);
    // The product search chose one: its cost price goes into "Price".
    void chooseProduct(const QString &productId);
    // The search's clear button: no product, search and price empty.
    void clearProduct();
    // Adds the entry as a line; true when added (the screen moves the focus to the search).
    Q_INVOKABLE bool addLine();
    Q_INVOKABLE void setLinePrice(int row, const QString &text);
    Q_INVOKABLE void setLineQuantity(int row, const QString &text);
    Q_INVOKABLE void removeLine(int row) { removeFlow(row); }
    Q_INVOKABLE void submit() { submitFlow(); }

    QCoro::Task<void> removeFlow(int row);
    QCoro::Task<void> submitFlow();

signals:
    void stateChanged();
    void formChanged();
    void linesChanged();
    // The chosen product's price is in: the screen moves the focus to "Price".
    void productPicked();

private:
    void rebuildOptions();
    void rebuildLines();
    std::optional<QString> userId() const;

    QPointer<SupplierProvider> m_supplierHolder;
    QPointer<ProductProvider> m_products;
    QPointer<PurchaseOrderProvider> m_orders;
    QPointer<AuthProvider> m_auth;
    SupplierListModel *m_supplierList = nullptr;
    DropdownOptionsModel *m_options;
    DisplayRowsModel *m_lineRows;
    QString m_supplierId;
    QJsonObject m_product;
    QString m_priceText;
    QString m_qtyText = QStringLiteral("1");
    QList<POItem> m_items;
    quint64 m_nextLineKey = 1;
    QList<quint64> m_lineKeys;
    bool m_submitting = false;
    const void *m_optionsBuiltFrom = nullptr;
    qsizetype m_optionsBuiltCount = -1;
};

// The "Receive Items" dialog: one row per line with something left, the quantity entered for
// each, never above what remains.
class ReceiveItemsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the order detail")
    Q_PROPERTY(DisplayRowsModel *rows READ rows CONSTANT)
public:
    explicit ReceiveItemsModel(PurchaseOrder order, QObject *parent = nullptr);
    DisplayRowsModel *rows() const { return m_rows; }
    // A field changed: the quantity it holds when not above what remains, else the last one
    // accepted stays (the row says so).
    Q_INVOKABLE void setQuantity(int row, const QString &text);
    QList<ReceiptEntry> entries() const;
    bool anyEntered() const { return !m_perLine.isEmpty(); }

private:
    void rebuild();
    PurchaseOrder m_order;
    QList<int> m_shownLines; // order line index of each row
    QHash<int, qint64> m_perLine;
    QHash<int, bool> m_over;
    DisplayRowsModel *m_rows;
};

// "Order Details": one order, receiving a delivery and its PDF.
class PurchaseOrderDetailModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY orderChanged)
    Q_PROPERTY(bool found READ found NOTIFY orderChanged)
    Q_PROPERTY(QString titleText READ titleText NOTIFY orderChanged)
    Q_PROPERTY(QString status READ status NOTIFY orderChanged)
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY orderChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY orderChanged)
    Q_PROPERTY(QString supplierName READ supplierName NOTIFY orderChanged)
    Q_PROPERTY(QString supplierPhone READ supplierPhone NOTIFY orderChanged)
    Q_PROPERTY(bool canReceive READ canReceive NOTIFY orderChanged)
    Q_PROPERTY(DisplayRowsModel *lines READ lines CONSTANT)
    Q_PROPERTY(bool downloading READ downloading NOTIFY orderChanged)
public:
    explicit PurchaseOrderDetailModel(QObject *parent = nullptr);
    void setPurchaseOrders(PurchaseOrderProvider *orders);

    QString orderId() const { return m_orderId; }
    void setOrderId(const QString &id);
    bool loading() const;
    std::optional<PurchaseOrder> order() const;
    bool found() const { return order().has_value(); }
    QString titleText() const;
    QString status() const;
    QString statusTone() const;
    QString dateText() const;
    QString supplierName() const;
    QString supplierPhone() const;
    bool canReceive() const;
    DisplayRowsModel *lines() const { return m_lineRows; }
    bool downloading() const { return m_downloading; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void receiveItems() { receiveFlow(); }
    Q_INVOKABLE void printPdf() { printFlow(); }
    QCoro::Task<void> receiveFlow();
    // Saves the PDF as PO-{order_no}.pdf in the documents folder and opens it. The path, or none.
    QCoro::Task<std::optional<QString>> printFlow();

signals:
    void orderChanged();

private:
    void refresh();

    QPointer<PurchaseOrderProvider> m_holder;
    QString m_orderId;
    DisplayRowsModel *m_lineRows;
    bool m_downloading = false;
};
