#include "PurchaseOrderScreenModels.h"
#include "providers/BusyGuard.h"
#include "PurchaseOrderRules.h"
#include "shell/Pages.h"
#include "errors/AppException.h"
#include "format/Amounts.h"
#include "format/Formatters.h"
#include "lists/DisplayRowsModel.h"
#include "lists/DropdownOptionsModel.h"
#include "lists/PurchaseOrderListModel.h"
#include "lists/SupplierListModel.h"
#include "models/ProductRecord.h"
#include "models/SupplierModels.h"
#include "platform/Platform.h"
#include "platform/SaveFolder.h"
#include "providers/AuthProvider.h"
#include "providers/ProductProvider.h"
#include "providers/PurchaseOrderProvider.h"
#include "providers/SupplierProvider.h"
#include "shell/DialogModel.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"

#include <QDebug>
#include <QJsonDocument>
#include <QUrl>

namespace {
QString rupees2(double value) { return QStringLiteral("₹") + Amounts::fixedAmountText(value, 2); }
} // namespace

// --- list ---

PurchaseOrderListScreenModel::PurchaseOrderListScreenModel(QObject *parent) : ScreenModel(parent) {}

void PurchaseOrderListScreenModel::setPurchaseOrders(PurchaseOrderProvider *orders)
{
    if (m_holder == orders)
        return;
    if (m_holder)
        disconnect(m_holder, nullptr, this, nullptr);
    m_holder = orders;
    delete m_list;
    m_list = new PurchaseOrderListModel(orders, this);
    if (orders)
        connect(orders, &PurchaseOrderProvider::changed, this, &PurchaseOrderListScreenModel::stateChanged);
    emit changed();
    emit stateChanged();
}

QVariantList PurchaseOrderListScreenModel::filters() const
{
    QVariantList out;
    for (const QString &key : PurchaseOrderRules::filterKeys())
        out.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), PurchaseOrderRules::filterLabel(key)}});
    return out;
}

bool PurchaseOrderListScreenModel::loading() const { return m_holder && m_holder->isLoading(); }

QString PurchaseOrderListScreenModel::errorMessage() const
{
    return m_holder ? m_holder->errorMessage().value_or(QString()) : QString();
}

void PurchaseOrderListScreenModel::start()
{
    m_filter = QStringLiteral("all");
    emit filterChanged();
    reload();
}

void PurchaseOrderListScreenModel::setFilter(const QString &key)
{
    if (!PurchaseOrderRules::filterKeys().contains(key))
        return;
    if (key != m_filter) {
        m_filter = key;
        emit filterChanged();
    }
    reload();
}

void PurchaseOrderListScreenModel::reload()
{
    if (m_holder)
        m_holder->fetchPurchaseOrders(PurchaseOrderRules::statusForFilter(m_filter));
}

void PurchaseOrderListScreenModel::openOrder(int row)
{
    if (!m_list || !m_navigator || row < 0 || row >= m_list->rowCount())
        return;
    const QString id = m_list->index(row).data(PurchaseOrderListModel::IdRole).toString();
    if (!id.isEmpty())
        m_navigator->push(Page::PurchaseOrderDetail, {{QStringLiteral("orderId"), id}});
}

void PurchaseOrderListScreenModel::newOrder()
{
    if (m_navigator)
        m_navigator->push(Page::CreatePurchaseOrder);
}

QString PurchaseOrderListScreenModel::toneOf(const QString &status) const
{
    return PurchaseOrderRules::statusTone(status);
}

// --- create ---

CreatePurchaseOrderModel::CreatePurchaseOrderModel(QObject *parent)
    : ScreenModel(parent), m_options(new DropdownOptionsModel(this)),
      m_lineRows(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("name"), QStringLiteral("sku"),
                                       QStringLiteral("priceText"), QStringLiteral("qtyText"),
                                       QStringLiteral("totalText"), QStringLiteral("valid")},
                                      QStringLiteral("key"), this))
{
    connect(m_options, &DropdownOptionsModel::chosen, this,
            [this](const QVariant &value) { chooseProduct(value.toString()); });
    connect(m_options, &DropdownOptionsModel::cleared, this, &CreatePurchaseOrderModel::clearProduct);
}

void CreatePurchaseOrderModel::setSuppliers(SupplierProvider *suppliers)
{
    if (m_supplierHolder == suppliers)
        return;
    if (m_supplierHolder)
        disconnect(m_supplierHolder, nullptr, this, nullptr);
    m_supplierHolder = suppliers;
    delete m_supplierList;
    m_supplierList = new SupplierListModel(suppliers, this);
    if (suppliers)
        connect(suppliers, &SupplierProvider::changed, this, [this] {
            emit stateChanged();
            emit formChanged(); // the chosen supplier's row may have moved
        });
    emit changed();
}

void CreatePurchaseOrderModel::setProducts(ProductProvider *products)
{
    if (m_products == products)
        return;
    if (m_products)
        disconnect(m_products, nullptr, this, nullptr);
    m_products = products;
    if (products)
        connect(products, &ProductProvider::changed, this, [this] {
            rebuildOptions();
            emit stateChanged();
        });
    rebuildOptions();
    emit stateChanged();
}

void CreatePurchaseOrderModel::setPurchaseOrders(PurchaseOrderProvider *orders) { m_orders = orders; }
void CreatePurchaseOrderModel::setAuth(AuthProvider *auth) { m_auth = auth; }

bool CreatePurchaseOrderModel::loading() const
{
    return (m_supplierHolder && m_supplierHolder->isLoading()) || (m_products && m_products->isLoading());
}

bool CreatePurchaseOrderModel::catalogueLoading() const
{
    return m_products && (m_products->isLoadingAll() || m_products->isLoadingMore());
}

std::optional<QString> CreatePurchaseOrderModel::userId() const
{
    if (!m_auth)
        return std::nullopt;
    if (const std::optional<QJsonObject> user = m_auth->user()) {
        const QString id = user->value(QStringLiteral("_id")).toString();
        if (!id.isEmpty())
            return id;
    }
    return std::nullopt;
}

void CreatePurchaseOrderModel::start()
{
    if (m_supplierHolder)
        m_supplierHolder->fetchSuppliers(userId());
    // The search covers the whole catalogue, not only the pages the till happened to load.
    if (m_products && (m_products->hasMore() || m_products->products().isEmpty()) && !m_products->isLoadingAll()) {
        [](QPointer<ProductProvider> products) -> QCoro::Task<void> {
            try {
                co_await products->fetchAllPages();
            } catch (const std::exception &) {
                // Already logged by the holder; the pages loaded so far stay searchable.
            }
        }(m_products);
    }
}

void CreatePurchaseOrderModel::rebuildOptions()
{
    static const QList<PackedRecord> none;
    const QList<PackedRecord> &records = m_products ? m_products->products() : none;
    // Pages only ever join at the end: convert the newcomers only.
    qsizetype from = 0;
    QList<DropdownOption> options;
    if (m_optionsBuiltCount >= 0 && records.size() >= m_optionsBuiltCount && m_optionsBuiltCount > 0
        && ProductRecord::id(records[m_optionsBuiltCount - 1])
               == m_options->options().value(m_options->options().size() - 1).value.toString()) {
        from = m_optionsBuiltCount;
        options = m_options->options();
    }
    if (from == records.size() && m_optionsBuiltCount == records.size())
        return;
    int converted = 0;
    for (qsizetype i = from; i < records.size(); ++i) {
        const QJsonObject record = records[i].toObject();
        try {
            const Product p = Product::fromJson(record);
            options.append(DropdownOption{p.name, QStringLiteral("SKU: ") + p.sku,
                                          QStringLiteral("₹") + Amounts::plainNumberText(p.costPrice), p.id, p.sku});
            ++converted;
        } catch (const std::exception &e) {
            qDebug().noquote() << "Error converting product:" << errorText(e);
            qDebug().noquote() << "Product data:"
                               << QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
        }
    }
    if (converted > 0)
        qDebug().noquote() << QStringLiteral("DEBUG: Converted %1 products successfully").arg(options.size());
    m_optionsBuiltCount = records.size();
    m_options->setOptions(std::move(options));
}

int CreatePurchaseOrderModel::supplierIndex() const
{
    if (!m_supplierList || m_supplierId.isEmpty())
        return -1;
    for (int i = 0; i < m_supplierList->rowCount(); ++i)
        if (m_supplierList->index(i).data(SupplierListModel::IdRole).toString() == m_supplierId)
            return i;
    return -1;
}

void CreatePurchaseOrderModel::selectSupplier(int row)
{
    if (!m_supplierList || row < 0 || row >= m_supplierList->rowCount())
        return;
    m_supplierId = m_supplierList->index(row).data(SupplierListModel::IdRole).toString();
    emit formChanged();
}

void CreatePurchaseOrderModel::chooseProduct(const QString &productId)
{
    if (!m_products)
        return;
    for (const PackedRecord &record : m_products->products()) {
        if (ProductRecord::id(record) != productId)
            continue;
        try {
            const Product p = Product::fromJson(record.toObject());
            m_product = p.toJson().toObject();
            m_priceText = Amounts::plainNumberText(p.costPrice);
        } catch (const std::exception &) {
            return;
        }
        emit formChanged();
        emit productPicked();
        return;
    }
}

void CreatePurchaseOrderModel::clearProduct()
{
    m_product = {};
    m_priceText.clear();
    m_options->reset();
    emit formChanged();
}

void CreatePurchaseOrderModel::setPriceText(const QString &text)
{
    if (text == m_priceText)
        return;
    m_priceText = text;
    emit formChanged();
}

void CreatePurchaseOrderModel::setQtyText(const QString &text)
{
    if (text == m_qtyText)
        return;
    m_qtyText = text;
    emit formChanged();
}

bool CreatePurchaseOrderModel::addLine()
{
    if (const std::optional<QString> problem =
            PurchaseOrderRules::addLineProblem(productChosen(), m_priceText, m_qtyText)) {
        if (m_messages)
            m_messages->show(*problem, MessageBar::Kind::Error);
        return false;
    }
    POItem item;
    item.productId = m_product.value(QStringLiteral("_id")).toString();
    item.name = m_product.value(QStringLiteral("name")).toString();
    item.sku = m_product.value(QStringLiteral("sku")).toString();
    item.unitPrice = *PurchaseOrderRules::parsePrice(m_priceText);
    item.orderedQty = *PurchaseOrderRules::parseQuantity(m_qtyText);
    m_items.append(item);
    m_lineKeys.append(m_nextLineKey++);
    m_product = {};
    m_priceText.clear();
    m_qtyText = QStringLiteral("1");
    m_options->reset();
    rebuildLines();
    emit formChanged();
    return true;
}

void CreatePurchaseOrderModel::setLinePrice(int row, const QString &text)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_items[row].unitPrice = PurchaseOrderRules::editedPrice(text);
    rebuildLines();
    emit formChanged();
}

void CreatePurchaseOrderModel::setLineQuantity(int row, const QString &text)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_items[row].orderedQty = PurchaseOrderRules::editedQuantity(text);
    rebuildLines();
    emit formChanged();
}

void CreatePurchaseOrderModel::rebuildLines()
{
    QList<QVariantMap> rows;
    rows.reserve(m_items.size());
    for (int i = 0; i < m_items.size(); ++i) {
        const POItem &item = m_items[i];
        rows.append({{QStringLiteral("key"), QString::number(m_lineKeys[i])},
                     {QStringLiteral("name"), item.name},
                     {QStringLiteral("sku"), item.sku},
                     {QStringLiteral("priceText"), Amounts::plainNumberText(item.unitPrice)},
                     {QStringLiteral("qtyText"), QString::number(item.orderedQty)},
                     {QStringLiteral("totalText"), rupees2(item.lineTotal())},
                     {QStringLiteral("valid"), PurchaseOrderRules::lineIsValid(item)}});
    }
    m_lineRows->setRows(std::move(rows));
    emit linesChanged();
}

QString CreatePurchaseOrderModel::itemsText() const
{
    return QStringLiteral("%1 Items").arg(m_items.size());
}

QString CreatePurchaseOrderModel::totalText() const
{
    return QStringLiteral("Total: ") + rupees2(PurchaseOrderRules::linesTotal(m_items));
}

bool CreatePurchaseOrderModel::canSubmit() const
{
    return !m_submitting && !PurchaseOrderRules::submitProblem(!m_supplierId.isEmpty(), m_items);
}

QCoro::Task<void> CreatePurchaseOrderModel::removeFlow(int row)
{
    if (row < 0 || row >= m_items.size() || !m_dialogs)
        co_return;
    const QPointer<CreatePurchaseOrderModel> self(this);
    const quint64 key = m_lineKeys[row];
    // Named first: GCC 12 destroys a braced temporary inside a co_await twice.
    const DialogHost::Question question{.title = QStringLiteral("Remove Item"),
        .message = QStringLiteral("Remove %1?").arg(m_items[row].name),
        .confirmLabel = QStringLiteral("Remove"),
        .destructive = true};
    const bool confirmed = co_await m_dialogs->ask(question);
    if (!self || !confirmed)
        co_return;
    // Lines may have been removed meanwhile: find this one again.
    const qsizetype at = m_lineKeys.indexOf(key);
    if (at < 0)
        co_return;
    m_items.removeAt(at);
    m_lineKeys.removeAt(at);
    rebuildLines();
    emit formChanged();
}

QCoro::Task<void> CreatePurchaseOrderModel::submitFlow()
{
    if (m_submitting || !m_orders)
        co_return;
    if (const std::optional<QString> problem = PurchaseOrderRules::submitProblem(!m_supplierId.isEmpty(), m_items)) {
        if (m_messages)
            m_messages->show(*problem, MessageBar::Kind::Error);
        co_return;
    }
    const QPointer<CreatePurchaseOrderModel> self(this);
    const QPointer<MessageBar> messages(m_messages);
    const QPointer<Navigator> navigator(m_navigator);
    QString error;
    try {
        const QString supplier = m_supplierId;
        const QList<POItem> items = m_items;
        co_await whileBusy(this, m_submitting, [this] { emit formChanged(); },
                           [&] { return m_orders->createPurchaseOrder(supplier, items); });
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        if (messages)
            messages->show(QStringLiteral("Failed to create order: ") + error, MessageBar::Kind::Error);
        co_return;
    }
    if (navigator)
        navigator->pop();
    if (messages)
        messages->show(QStringLiteral("Purchase order created successfully!"), MessageBar::Kind::Success);
}

// --- receive dialog ---

ReceiveItemsModel::ReceiveItemsModel(PurchaseOrder order, QObject *parent)
    : QObject(parent), m_order(std::move(order)),
      m_rows(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("name"), QStringLiteral("remainingText"),
                                   QStringLiteral("qtyText"), QStringLiteral("limitText")},
                                  QStringLiteral("key"), this))
{
    for (int i = 0; i < m_order.orderItems.size(); ++i)
        if (m_order.orderItems[i].remainingQty() >= 1)
            m_shownLines.append(i);
    rebuild();
}

void ReceiveItemsModel::setQuantity(int row, const QString &text)
{
    if (row < 0 || row >= m_shownLines.size())
        return;
    const int line = m_shownLines[row];
    const std::optional<qint64> accepted =
        PurchaseOrderRules::acceptedReceiveQty(text, m_order.orderItems[line].remainingQty());
    m_over[line] = !accepted.has_value();
    if (accepted)
        m_perLine[line] = *accepted;
    rebuild();
}

QList<ReceiptEntry> ReceiveItemsModel::entries() const
{
    return PurchaseOrderRules::receiptEntries(m_order, m_perLine);
}

void ReceiveItemsModel::rebuild()
{
    QList<QVariantMap> rows;
    for (int line : std::as_const(m_shownLines)) {
        const OrderItem &item = m_order.orderItems[line];
        rows.append({{QStringLiteral("key"), QString::number(line)},
                     {QStringLiteral("name"), item.productName},
                     {QStringLiteral("remainingText"), QStringLiteral("%1 remaining").arg(item.remainingQty())},
                     {QStringLiteral("qtyText"), QString::number(m_perLine.value(line, 0))},
                     {QStringLiteral("limitText"),
                      m_over.value(line) ? QStringLiteral("At most %1; %2 kept")
                                               .arg(item.remainingQty())
                                               .arg(m_perLine.value(line, 0))
                                         : QString()}});
    }
    m_rows->setRows(std::move(rows));
}

// --- detail ---

PurchaseOrderDetailModel::PurchaseOrderDetailModel(QObject *parent)
    : ScreenModel(parent),
      m_lineRows(new DisplayRowsModel({QStringLiteral("key"), QStringLiteral("name"), QStringLiteral("qtyText"),
                                       QStringLiteral("totalText")},
                                      QStringLiteral("key"), this))
{
}

void PurchaseOrderDetailModel::setPurchaseOrders(PurchaseOrderProvider *orders)
{
    if (m_holder == orders)
        return;
    if (m_holder)
        disconnect(m_holder, nullptr, this, nullptr);
    m_holder = orders;
    if (orders)
        connect(orders, &PurchaseOrderProvider::changed, this, &PurchaseOrderDetailModel::refresh);
    refresh();
}

void PurchaseOrderDetailModel::setOrderId(const QString &id)
{
    if (id == m_orderId)
        return;
    m_orderId = id;
    emit changed();
    refresh();
}

bool PurchaseOrderDetailModel::loading() const { return m_holder && m_holder->isLoading(); }

std::optional<PurchaseOrder> PurchaseOrderDetailModel::order() const
{
    if (!m_holder || m_orderId.isEmpty())
        return std::nullopt;
    if (std::optional<PurchaseOrder> listed = m_holder->listedOrder(m_orderId))
        return listed;
    // Opened for an order the list does not hold (another filter, an older one): the order
    // loaded by id.
    const std::optional<PurchaseOrder> &selected = m_holder->selectedOrder();
    if (selected && selected->id == m_orderId)
        return selected;
    return std::nullopt;
}

QString PurchaseOrderDetailModel::titleText() const
{
    const auto o = order();
    return o ? QStringLiteral("Order #") + o->orderNo : QString();
}

QString PurchaseOrderDetailModel::status() const
{
    const auto o = order();
    return o ? o->status.toUpper() : QString();
}

QString PurchaseOrderDetailModel::statusTone() const
{
    const auto o = order();
    return PurchaseOrderRules::statusTone(o ? o->status : QString());
}

QString PurchaseOrderDetailModel::dateText() const
{
    const auto o = order();
    return o ? Formatters::formatDateTime(o->createdAt.toLocalTime(), Formatters::kMonthDayYearShort) : QString();
}

QString PurchaseOrderDetailModel::supplierName() const
{
    const auto o = order();
    return o ? o->supplier.name : QString();
}

QString PurchaseOrderDetailModel::supplierPhone() const
{
    const auto o = order();
    return o && o->supplier.phone && !o->supplier.phone->isEmpty() ? *o->supplier.phone : QStringLiteral("No phone");
}

bool PurchaseOrderDetailModel::canReceive() const
{
    const auto o = order();
    return o && PurchaseOrderRules::canReceive(o->status);
}

void PurchaseOrderDetailModel::refresh()
{
    QList<QVariantMap> rows;
    if (const auto o = order()) {
        for (int i = 0; i < o->orderItems.size(); ++i) {
            const OrderItem &item = o->orderItems[i];
            rows.append({{QStringLiteral("key"), QString::number(i)},
                         {QStringLiteral("name"), item.productName},
                         {QStringLiteral("qtyText"),
                          QStringLiteral("%1 ordered • %2 received").arg(item.orderedQty).arg(item.receivedQty)},
                         {QStringLiteral("totalText"), rupees2(item.totalPrice)}});
        }
    }
    m_lineRows->setRows(std::move(rows));
    emit orderChanged();
}

void PurchaseOrderDetailModel::start()
{
    if (m_holder && !m_orderId.isEmpty())
        m_holder->fetchPurchaseOrderById(m_orderId);
}

QCoro::Task<void> PurchaseOrderDetailModel::receiveFlow()
{
    const std::optional<PurchaseOrder> current = order();
    if (!current || !m_dialogs || !m_holder || !PurchaseOrderRules::canReceive(current->status))
        co_return;
    const QPointer<PurchaseOrderDetailModel> self(this);
    auto *dialogModel = new ReceiveItemsModel(*current, this);
    DialogModel<> owner(dialogModel);
    const bool confirmed = (co_await m_dialogs->open(QStringLiteral("receiveItems"), owner.properties())).toBool();
    if (!self || !confirmed || !m_holder)
        co_return;
    const QList<ReceiptEntry> entries = dialogModel->entries();
    if (entries.isEmpty()) {
        if (m_messages)
            m_messages->show(QStringLiteral("No items to receive"), MessageBar::Kind::Error);
        co_return;
    }
    QString error;
    try {
        const QString id = current->id;
        co_await m_holder->receivePurchaseOrder(id, entries);
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        if (m_messages)
            m_messages->show(QStringLiteral("Failed to receive items: ") + error, MessageBar::Kind::Error);
        co_return;
    }
    if (m_messages)
        m_messages->show(QStringLiteral("Items received successfully!"), MessageBar::Kind::Success);
    if (m_navigator)
        m_navigator->pop();
}

QCoro::Task<std::optional<QString>> PurchaseOrderDetailModel::printFlow()
{
    const std::optional<PurchaseOrder> current = order();
    if (!current || !m_holder || m_downloading)
        co_return std::nullopt;
    const QPointer<PurchaseOrderDetailModel> self(this);
    if (m_messages)
        m_messages->show(QStringLiteral("Drawing PDF..."), MessageBar::Kind::Info);
    QString error;
    QString base64;
    try {
        const QString id = current->id;
        base64 = co_await whileBusy(this, m_downloading, [this] { emit orderChanged(); },
                                    [&] { return m_holder->downloadPurchaseOrderPDF(id); });
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!self)
        co_return std::nullopt;
    std::optional<QString> path;
    if (error.isEmpty()) {
        const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || !decoded.decoded.startsWith("%PDF"))
            error = QStringLiteral("The server did not send a PDF");
        else if (documentsFolder().isEmpty())
            error = QStringLiteral("No documents folder to save into");
        else
            path = SaveFolder::save(documentsFolder(), PurchaseOrderRules::pdfBaseName(*current), QStringLiteral(".pdf"),
                                    decoded.decoded, &error);
    }
    if (!path) {
        if (m_messages)
            m_messages->show(QStringLiteral("Error: ") + error, MessageBar::Kind::Error);
        co_return std::nullopt;
    }
    const bool opened = m_launcher && m_launcher->launch(QUrl::fromLocalFile(*path));
    if (m_messages)
        m_messages->show(opened ? QStringLiteral("PDF saved to %1").arg(*path)
                                : QStringLiteral("PDF saved to %1 (no PDF viewer could open it)").arg(*path),
                         MessageBar::Kind::Success);
    co_return path;
}
