#include "AddProductScreenModel.h"
#include "providers/BusyGuard.h"
#include "errors/AppException.h"
#include "format/NumberText.h"
#include "models/ProductFields.h"
#include "lists/DropdownOptionsModel.h"
#include "models/ProductRecord.h"
#include "platform/Platform.h"
#include "providers/AuthProvider.h"
#include "providers/ProductProvider.h"
#include "services/ApiService.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include <QDebug>
#include <QJsonArray>
#include <QHash>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <cmath>

namespace {
const QStringList kFields = {QStringLiteral("name"),  QStringLiteral("description"), QStringLiteral("code"),
                             QStringLiteral("price"), QStringLiteral("costPrice"),   QStringLiteral("sku"),
                             QStringLiteral("stock"), QStringLiteral("taxRate"),     QStringLiteral("alert"),
                             QStringLiteral("hsnCode")};

QString numberText(double v)
{
    // As a number is written back into a field: 120 stays "120", 99.5 "99.5".
    return QString::number(v, 'g', 15);
}
} // namespace

AddProductScreenModel::AddProductScreenModel(QObject *parent)
    : ScreenModel(parent), m_categoryOptions(new DropdownOptionsModel(this))
{
    connect(m_categoryOptions, &DropdownOptionsModel::chosen, this,
            [this](const QVariant &value) { chooseCategory(value.toString()); });
    m_texts.insert(QStringLiteral("alert"), QStringLiteral("10"));
}

void AddProductScreenModel::onScanned(const QString &code)
{
    setText(QStringLiteral("sku"), code);
}

void AddProductScreenModel::setProducts(ProductProvider *products)
{
    if (m_products)
        disconnect(m_products, nullptr, this, nullptr);
    m_products = products;
    // The save button follows the catalogue's shared busy flag.
    if (products)
        connect(products, &ProductProvider::changed, this, &ScreenModel::changed);
}

void AddProductScreenModel::setAuth(AuthProvider *auth) { m_auth = auth; }
void AddProductScreenModel::setImagePicker(ImagePicker *picker) { m_picker = picker; }

void AddProductScreenModel::setProduct(const QVariantMap &product)
{
    if (product.isEmpty())
        return;
    const QJsonObject p = QJsonObject::fromVariantMap(product);
    m_product = p;
    const auto numberOr = [&](const char *key, double fallback) {
        const QJsonValue v = p.value(QLatin1String(key));
        return v.isDouble() ? numberText(v.toDouble()) : numberText(fallback);
    };
    m_texts.insert(QStringLiteral("name"), p.value(QLatin1String("name")).toString());
    m_texts.insert(QStringLiteral("description"), p.value(QLatin1String("description")).toString());
    m_texts.insert(QStringLiteral("code"), extractCodeNumber(p.value(QLatin1String("productCode"))));
    m_texts.insert(QStringLiteral("price"), numberOr("price", 0));
    m_texts.insert(QStringLiteral("costPrice"), numberOr("costPrice", 0));
    m_texts.insert(QStringLiteral("sku"), p.value(QLatin1String("sku")).toString());
    m_texts.insert(QStringLiteral("stock"), numberOr("stock", 0));
    const QJsonValue gst = p.value(QLatin1String("gstRate"));
    m_texts.insert(QStringLiteral("taxRate"), gst.isDouble() ? numberText(gst.toDouble()) : numberOr("taxRate", 0));
    m_texts.insert(QStringLiteral("alert"), numberOr("lowStockAlert", 10));
    m_texts.insert(QStringLiteral("hsnCode"), ProductRecord::hsnCode(p));
    m_category = ProductRecord::category(p).value_or(QString());
    m_unitType = p.value(QLatin1String("sale_unit")).toString();
    m_trackStock = ProductRecord::trackStock(p);
    emit changed();
}

void AddProductScreenModel::setInitialSku(const QString &sku)
{
    if (sku.isEmpty())
        return;
    m_texts.insert(QStringLiteral("sku"), sku);
    emit changed();
}

QString AddProductScreenModel::title() const
{
    return editMode() ? QStringLiteral("Edit Product") : QStringLiteral("Add New Product");
}

QString AddProductScreenModel::saveLabel() const
{
    return editMode() ? QStringLiteral("Update Product") : QStringLiteral("Save Product");
}

QString AddProductScreenModel::codeHelper() const
{
    return editMode() ? QStringLiteral("Only enter the number. P- is added automatically.")
                      : QStringLiteral("Recommended automatically. Only enter the number. P- is added automatically.");
}

QVariantMap AddProductScreenModel::texts() const
{
    QVariantMap out;
    for (const QString &f : kFields)
        out.insert(f, m_texts.value(f));
    return out;
}

QVariantMap AddProductScreenModel::errors() const
{
    QVariantMap out;
    for (const QString &f : kFields) {
        if (!m_touched.contains(f))
            continue;
        const QString e = fieldError(f, m_texts.value(f), m_trackStock, editMode());
        if (!e.isEmpty())
            out.insert(f, e);
    }
    if (m_touched.contains(QStringLiteral("unit")) && m_unitType.isEmpty())
        out.insert(QStringLiteral("unit"), QStringLiteral("Unit type is required"));
    return out;
}

QString AddProductScreenModel::fieldError(const QString &field, const QString &raw, bool trackStock, bool editMode)
{
    using ProductFields::Field;
    static const QHash<QString, Field> shared{
        {QStringLiteral("name"), Field::Name},       {QStringLiteral("price"), Field::Price},
        {QStringLiteral("costPrice"), Field::CostPrice}, {QStringLiteral("taxRate"), Field::TaxRate},
        {QStringLiteral("sku"), Field::Sku},         {QStringLiteral("stock"), Field::Stock},
        {QStringLiteral("alert"), Field::LowStockAlert}, {QStringLiteral("hsnCode"), Field::HsnCode}};
    if (const auto it = shared.constFind(field); it != shared.cend())
        return ProductFields::problem(*it, raw, trackStock);
    if (field == QLatin1String("code"))
        return raw.trimmed().isEmpty() && editMode ? QStringLiteral("Product code number is required") : QString();
    return {};
}

QString AddProductScreenModel::extractCodeNumber(const QJsonValue &code)
{
    if (code.isNull() || code.isUndefined())
        return {};
    QString t = (code.isDouble() ? numberText(code.toDouble()) : code.toString()).trimmed();
    if (t.toUpper().startsWith(QLatin1String("P-")))
        t = t.mid(2);
    return t;
}

QString AddProductScreenModel::shownCategory() const
{
    if (m_categoryNames.contains(m_category))
        return m_category;
    return m_category.isEmpty() || m_categoryNames.isEmpty() ? QString() : m_categoryNames.first();
}

bool AddProductScreenModel::saving() const
{
    return m_saving || (m_products && m_products->isLoading());
}

void AddProductScreenModel::setUnitType(const QString &unit)
{
    m_touched.insert(QStringLiteral("unit"));
    if (unit == m_unitType)
        return;
    m_unitType = unit;
    emit changed();
}

QStringList AddProductScreenModel::units()
{
    return {QStringLiteral("Piece (pc)"), QStringLiteral("Kilogram (kg)")};
}

void AddProductScreenModel::setTrackStock(bool on)
{
    if (on == m_trackStock)
        return;
    m_trackStock = on;
    emit changed();
}

QString AddProductScreenModel::imageSource() const
{
    if (!m_picked.isEmpty())
        return QUrl::fromLocalFile(m_picked).toString();
    if (m_product) {
        const std::optional<QString> image = ProductRecord::image(*m_product);
        if (image && !image->isEmpty())
            return ProductRecord::pictureAddress(serverUrl(), *image);
    }
    return {};
}

double AddProductScreenModel::sideMargin(double width)
{
    return isWide(width) ? std::max(0.0, (width - 1100) / 2) : 16;
}

void AddProductScreenModel::setText(const QString &field, const QString &text)
{
    m_touched.insert(field);
    if (m_texts.value(field) == text)
        return;
    m_texts.insert(field, text);
    emit changed();
}

void AddProductScreenModel::chooseCategory(const QString &name)
{
    m_category = name;
    m_categoryError.clear();
    // The field starts again from the current value.
    m_categoryOptions->selectValue(shownCategory());
    emit changed();
}

void AddProductScreenModel::setCategoryNames(QStringList names)
{
    m_categoryNames = std::move(names);
    QList<DropdownOption> options;
    for (const QString &n : std::as_const(m_categoryNames))
        options.append({n, {}, {}, n, {}});
    m_categoryOptions->setOptions(std::move(options));
    const QString shown = shownCategory();
    if (!shown.isEmpty())
        m_categoryOptions->selectValue(shown);
}

QString AddProductScreenModel::categoryNameError(const QString &name) const
{
    const QString t = name.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Category name is required");
    for (const QString &c : m_categoryNames)
        if (c.trimmed().compare(t, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Category already exists");
    return {};
}

OrderedJson AddProductScreenModel::fields() const
{
    const auto text = [&](const char *f) { return m_texts.value(QLatin1String(f)).trimmed(); };
    OrderedJson out;
    out.add(QStringLiteral("name"), text("name"));
    out.add(QStringLiteral("description"), text("description"));
    out.add(QStringLiteral("productCode"), text("code"));
    out.add(QStringLiteral("price"), NumberText::decimal(text("price")).value_or(0));
    out.add(QStringLiteral("costPrice"), NumberText::decimal(text("costPrice")).value_or(0));
    out.add(QStringLiteral("sku"), text("sku"));
    out.add(QStringLiteral("stock"), double(NumberText::integer(text("stock")).value_or(0)));
    out.add(QStringLiteral("category"), m_category);
    out.add(QStringLiteral("sale_unit"), m_unitType);
    out.add(QStringLiteral("gstRate"), NumberText::decimal(text("taxRate")).value_or(0));
    out.add(QStringLiteral("lowStockAlert"), double(NumberText::integer(text("alert")).value_or(10)));
    out.add(QStringLiteral("trackStock"), m_trackStock);
    // Only when there is a code to keep or one to clear: a backend without codes gets the
    // fields it always got.
    const QString hsn = text("hsnCode");
    if (!hsn.isEmpty() || (m_product && !ProductRecord::hsnCode(*m_product).isEmpty()))
        out.add(QStringLiteral("hsnCode"), hsn);
    return out;
}

void AddProductScreenModel::showError(const QString &text)
{
    if (m_messages)
        m_messages->showError(text);
}

QCoro::Task<void> AddProductScreenModel::startAsync()
{
    if (m_started)
        co_return;
    m_started = true;
    QPointer<AddProductScreenModel> self(this);
    if (!editMode())
        loadCode();
    co_await loadCategories();
    Q_UNUSED(self);
}

QCoro::Task<void> AddProductScreenModel::loadCategories()
{
    QPointer<AddProductScreenModel> self(this);
    QString failure;
    bool failed = false;
    QStringList names;
    try {
        const std::optional<QString> uid = m_auth ? m_auth->userId() : std::nullopt;
        if (!uid)
            throw PlainError(QStringLiteral("User ID not found"));
        ApiService &api = this->api();
        const QString path = QStringLiteral("/categories?userId=") + QString::fromLatin1(QUrl::toPercentEncoding(*uid));
        const QJsonValue answer = co_await api.get(path);
        if (!answer.isArray())
            throw PlainError(QStringLiteral("Unexpected categories answer"));
        for (const QJsonValue &v : answer.toArray())
            names.append(Category::fromJson(v.toObject()).name);
    } catch (const std::exception &e) {
        failure = errorText(e);
        failed = true;
    }
    if (!self)
        co_return;
    m_loadingCategories = false;
    if (!failed)
        setCategoryNames(names);
    else
        showError(QStringLiteral("Error loading categories: ") + failure);
    emit changed();
}

QCoro::Task<void> AddProductScreenModel::loadCode()
{
    if (!m_products)
        co_return;
    QPointer<AddProductScreenModel> self(this);
    QPointer<ProductProvider> products = m_products;
    m_loadingCode = true;
    emit changed();
    std::optional<QString> code;
    try {
        code = co_await products->fetchNextProductCode();
    } catch (...) {
        // The field keeps its text; the catalogue logged why.
    }
    if (!self)
        co_return;
    // What the user typed meanwhile is theirs.
    if (code && m_texts.value(QStringLiteral("code")).isEmpty())
        m_texts.insert(QStringLiteral("code"), *code);
    m_loadingCode = false;
    emit changed();
}

QCoro::Task<void> AddProductScreenModel::pickAsync()
{
    if (!m_picker)
        co_return;
    QPointer<AddProductScreenModel> self(this);
    const QString path = co_await m_picker->pickImage();
    if (!self || path.isEmpty())
        co_return;
    m_picked = path;
    emit changed();
}

QCoro::Task<void> AddProductScreenModel::addCategoryFlow()
{
    if (!m_dialogs)
        co_return;
    QPointer<AddProductScreenModel> self(this);
    QPointer<DialogHost> dialogs = m_dialogs;
    const QVariantMap args{{QStringLiteral("editor"), QVariant::fromValue<QObject *>(this)}};
    const QVariant answer = co_await dialogs->open(QStringLiteral("categoryDialog"), args);
    if (!self)
        co_return;
    const QString name = answer.toString().trimmed();
    if (name.isEmpty())
        co_return;
    bool ok = false;
    try {
        const std::optional<QString> uid = m_auth ? m_auth->userId() : std::nullopt;
        if (!uid)
            throw PlainError(QStringLiteral("User ID not found"));
        ApiService &api = this->api();
        OrderedJson body;
        body.add(QStringLiteral("name"), name).add(QStringLiteral("userId"), *uid);
        const QString path = QStringLiteral("/categories");
        const QJsonValue created = co_await api.post(path, body);
        const Category category = Category::fromJson(created.toObject());
        if (self) {
            setCategoryNames(QStringList(m_categoryNames) << category.name);
            chooseCategory(category.name);
        }
        ok = true;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error creating category: ") + errorText(e);
    }
    if (!self || !m_messages)
        co_return;
    if (ok)
        m_messages->showSuccess(QStringLiteral("Category \"%1\" created successfully!").arg(name));
    else
        m_messages->showError(QStringLiteral("Failed to create category"));
}

QCoro::Task<bool> AddProductScreenModel::saveFlow()
{
    if (m_saving)
        co_return false;
    const bool missingCategory = m_category.trimmed().isEmpty();
    m_categoryError = missingCategory ? QStringLiteral("Category is required") : QString();
    for (const QString &f : kFields)
        m_touched.insert(f);
    m_touched.insert(QStringLiteral("unit"));
    emit changed();
    if (!errors().isEmpty() || missingCategory || !m_products)
        co_return false;

    QPointer<AddProductScreenModel> self(this);
    QPointer<ProductProvider> products = m_products;
    const OrderedJson body = fields();
    const std::optional<QString> picture = m_picked.isEmpty() ? std::nullopt : std::optional<QString>(m_picked);
    QString failure;
    bool failed = false;
    try {
        co_await whileBusy(this, m_saving, [this] { emit changed(); }, [&]() -> QCoro::Task<void> {
            if (m_product) {
                const QString id = ProductRecord::id(*m_product);
                co_await products->updateProduct(id, body, picture);
            } else {
                co_await products->addProduct(body, picture);
            }
        });
    } catch (const std::exception &e) {
        failure = errorText(e);
        failed = true;
    }
    if (!self)
        co_return !failed;
    if (failed) {
        showError(QStringLiteral("Error: ") + failure);
        co_return false;
    }
    emit saved();
    if (m_navigator)
        m_navigator->pop();
    co_return true;
}
