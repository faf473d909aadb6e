#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include "labels/ShelfLabels.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class AuthProvider;
class RawPrinter;
class KeyValueStore;
class ProductProvider;

// Shelf labels for the products chosen in the list: the dialog's choices (sheet, labels per
// product, slots already used on the first sheet, in-store codes for products without a SKU),
// then the new codes saved to their products, then the sheets printed or saved as a PDF.
class LabelPrintModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the product list's label flow")
    Q_PROPERTY(QStringList sheetNames READ sheetNames CONSTANT)
    Q_PROPERTY(int sheetIndex READ sheetIndex WRITE setSheetIndex NOTIFY changed)
    Q_PROPERTY(int copies READ copies WRITE setCopies NOTIFY changed)
    Q_PROPERTY(int skip READ skip WRITE setSkip NOTIFY changed)
    Q_PROPERTY(int maxSkip READ maxSkip NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    Q_PROPERTY(int rows READ rows NOTIFY changed)
    Q_PROPERTY(bool assignCodes READ assignCodes WRITE setAssignCodes NOTIFY changed)
    Q_PROPERTY(int productCount READ productCount NOTIFY changed)
    Q_PROPERTY(int missingCount READ missingCount NOTIFY changed)
    Q_PROPERTY(int labelCount READ labelCount NOTIFY changed)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString missingText READ missingText NOTIFY changed)
    Q_PROPERTY(QString warning READ warning NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The till's printer takes ESC/POS: labels can go on its roll.
    Q_PROPERTY(bool thermalAvailable READ thermalAvailable NOTIFY changed)
public:
    // How the dialog closes (dismissed: nothing happens).
    enum Action { Print = 1, SavePdf = 2, PrintThermal = 3 };
    Q_ENUM(Action)

    static inline const QString kSheetKey = QStringLiteral("labels/sheet");
    static constexpr int kMaxCopies = 99;

    explicit LabelPrintModel(QObject *parent = nullptr);

    void setProducts(ProductProvider *products);
    void setAuth(AuthProvider *auth);
    // Remembers the sheet last used.
    void setPreferences(KeyValueStore *prefs);
    // The products to label, in the order their labels go on the sheet.
    void setRecords(QList<QJsonObject> records);

    // Prints a run; none when the user cancelled, else an empty text or what went wrong.
    using SheetPrinter = std::function<QCoro::Task<std::optional<QString>>(ShelfLabels::Run)>;
    // The system's print dialog unless replaced (tests).
    void setSheetPrinter(SheetPrinter printer) { m_printer = std::move(printer); }
    // The till's direct printer, when it has one.
    void setThermalPrinter(std::shared_ptr<RawPrinter> printer);
    bool thermalAvailable() const { return bool(m_thermal); }

    QStringList sheetNames() const;
    int sheetIndex() const { return m_sheetIndex; }
    void setSheetIndex(int index);
    int copies() const { return m_copies; }
    void setCopies(int copies);
    int skip() const { return m_skip; }
    void setSkip(int skip);
    int maxSkip() const { return sheet().perPage() - 1; }
    int columns() const { return sheet().columns; }
    int rows() const { return sheet().rows; }
    bool assignCodes() const { return m_assignCodes; }
    void setAssignCodes(bool on);
    int productCount() const { return int(m_records.size()); }
    int missingCount() const;
    int labelCount() const { return productCount() * m_copies; }
    int pageCount() const;
    QString summary() const;
    QString missingText() const;
    QString warning() const;
    bool busy() const { return m_busy; }

    LabelSheet sheet() const;
    // The labels as they would print now.
    ShelfLabels::Run run() const;
    const QList<QJsonObject> &records() const { return m_records; }

    // The whole flow: dialog, codes, output. Resolves when done or dismissed.
    QCoro::Task<void> start();
    // After the dialog: saves the in-store codes (when chosen), then prints or writes the PDF.
    QCoro::Task<void> act(Action action);

private:
    // Gives each product without a SKU a new in-store EAN-13 and saves it; a product whose save
    // fails keeps no code (its label prints without a barcode). The number that failed.
    QCoro::Task<int> saveNewCodes(QString *firstError);
    static QCoro::Task<std::optional<QString>> systemPrint(ShelfLabels::Run run);
    void remember();

    QPointer<ProductProvider> m_products;
    QPointer<AuthProvider> m_auth;
    KeyValueStore *m_prefs = nullptr;
    SheetPrinter m_printer;
    std::shared_ptr<RawPrinter> m_thermal;
    QList<QJsonObject> m_records;
    int m_sheetIndex = 0;
    int m_copies = 1;
    int m_skip = 0;
    bool m_assignCodes = true;
    bool m_busy = false;
    // How the products' codes come out on each sheet: a pass over every product, so kept.
    mutable QHash<int, ShelfLabels::Tally> m_tallies;
};
