#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include "services/OrderedJson.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <optional>

class AuthProvider;
class DropdownOptionsModel;
class DialogHost;
class ImagePicker;
class MessageBar;
class Navigator;
class ProductProvider;
Q_MOC_INCLUDE("lists/DropdownOptionsModel.h")

// The product editor, add and edit: the inputs as typed, their checks, the categories (loaded
// and created here), the suggested code, the picture and the save. The page stays open with
// everything typed until a save succeeds.
class AddProductScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap product WRITE setProduct READ product NOTIFY changed)
    Q_PROPERTY(QString initialSku WRITE setInitialSku READ initialSku NOTIFY changed)
    Q_PROPERTY(bool editMode READ editMode NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    Q_PROPERTY(QString codeHelper READ codeHelper NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY changed)
    Q_PROPERTY(QString category READ category NOTIFY changed)
    Q_PROPERTY(QString categoryError READ categoryError NOTIFY changed)
    Q_PROPERTY(QStringList categoryNames READ categoryNames NOTIFY changed)
    Q_PROPERTY(QString shownCategory READ shownCategory NOTIFY changed)
    Q_PROPERTY(DropdownOptionsModel *categoryOptions READ categoryOptions CONSTANT)
    Q_PROPERTY(bool loadingCategories READ loadingCategories NOTIFY changed)
    Q_PROPERTY(bool loadingCode READ loadingCode NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString unitType READ unitType WRITE setUnitType NOTIFY changed)
    Q_PROPERTY(QStringList units READ units CONSTANT)
    Q_PROPERTY(bool trackStock READ trackStock WRITE setTrackStock NOTIFY changed)
    Q_PROPERTY(QString imageSource READ imageSource NOTIFY changed)
public:
    explicit AddProductScreenModel(QObject *parent = nullptr);

    void setProducts(ProductProvider *products);
    void setAuth(AuthProvider *auth);
    void setImagePicker(ImagePicker *picker);

    QVariantMap product() const { return m_product ? m_product->toVariantMap() : QVariantMap(); }
    // Edit mode with the record's values; an empty map keeps add mode.
    void setProduct(const QVariantMap &product);
    QString initialSku() const { return m_texts.value(QStringLiteral("sku")); }
    // Add mode from a scan: the SKU is already known.
    void setInitialSku(const QString &sku);

    bool editMode() const { return m_product.has_value(); }
    QString title() const;
    QString saveLabel() const;
    QString codeHelper() const;
    QVariantMap texts() const;
    QVariantMap errors() const;
    QString category() const { return m_category; }
    QString categoryError() const { return m_categoryError; }
    QStringList categoryNames() const { return m_categoryNames; }
    // What the category field starts from: the current category, or the first one when the
    // current one is not among them (the current one itself is kept).
    QString shownCategory() const;
    // The category field's options; choosing one makes it the current category.
    DropdownOptionsModel *categoryOptions() const { return m_categoryOptions; }
    bool loadingCategories() const { return m_loadingCategories; }
    bool loadingCode() const { return m_loadingCode; }
    bool saving() const;
    QString unitType() const { return m_unitType; }
    void setUnitType(const QString &unit);
    static QStringList units();
    bool trackStock() const { return m_trackStock; }
    void setTrackStock(bool on);
    QString imageSource() const;
    // A barcode scan fills "SKU / Barcode", whichever field has the focus.
    Q_INVOKABLE void onScanned(const QString &code);

    // The check of one input ("name", "code", "price", "costPrice", "taxRate", "hsnCode", "sku",
    // "stock", "alert"); empty when it passes.
    static QString fieldError(const QString &field, const QString &text, bool trackStock, bool editMode);
    // The code field's form of a stored code: "P-" dropped, nothing parsed.
    static QString extractCodeNumber(const QJsonValue &code);
    // The fields sent, in the server's order; `hsnCode` last, only when there is one or the
    // record's is being cleared.
    OrderedJson fields() const;

    Q_INVOKABLE void start() { startAsync(); }
    Q_INVOKABLE void setText(const QString &field, const QString &text);
    Q_INVOKABLE void chooseCategory(const QString &name);
    Q_INVOKABLE void pickImage() { pickAsync(); }
    Q_INVOKABLE void addCategory() { addCategoryFlow(); }
    // The category dialog's check: empty when the name may be created.
    Q_INVOKABLE QString categoryNameError(const QString &name) const;
    Q_INVOKABLE void save() { saveFlow(); }
    // Layout: two columns above 900, stacked pairs below 600.
    Q_INVOKABLE static bool isWide(double width) { return width > 900; }
    Q_INVOKABLE static bool isCompact(double width) { return width < 600; }
    Q_INVOKABLE static double sideMargin(double width);

    QCoro::Task<void> startAsync();
    QCoro::Task<void> pickAsync();
    QCoro::Task<void> addCategoryFlow();
    QCoro::Task<bool> saveFlow();

signals:
    void saved();

private:
    QCoro::Task<void> loadCategories();
    QCoro::Task<void> loadCode();
    void showError(const QString &text);
    void setCategoryNames(QStringList names);

    QPointer<ProductProvider> m_products;
    QPointer<AuthProvider> m_auth;
    ImagePicker *m_picker = nullptr;
    DropdownOptionsModel *m_categoryOptions;
    std::optional<QJsonObject> m_product;
    QHash<QString, QString> m_texts;
    QSet<QString> m_touched;
    QString m_category;
    QString m_categoryError;
    QStringList m_categoryNames;
    QString m_unitType;
    bool m_trackStock = true;
    QString m_picked;
    bool m_loadingCategories = true;
    bool m_loadingCode = false;
    bool m_saving = false;
    bool m_started = false;
};
