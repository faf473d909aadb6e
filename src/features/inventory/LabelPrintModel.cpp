#include "LabelPrintModel.h"
#include "errors/AppException.h"
#include "labels/Ean13.h"
#include "labels/ThermalLabels.h"
#include "print/RawPrinter.h"
#include "models/ProductRecord.h"
#include "platform/Platform.h"
#include "platform/SaveFolder.h"
#include "providers/AuthProvider.h"
#include "providers/ProductProvider.h"
#include "services/KeyValueStore.h"
#include "services/OrderedJson.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"

#include <QCoro/QCoroSignal>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QSet>
#include <QUrl>
#include <memory>

namespace {
QString plural(int n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

bool hasSku(const QJsonObject &record)
{
    return !ProductRecord::sku(record).trimmed().isEmpty();
}
} // namespace

LabelPrintModel::LabelPrintModel(QObject *parent) : ScreenModel(parent), m_printer(&LabelPrintModel::systemPrint) {}

void LabelPrintModel::setProducts(ProductProvider *products) { m_products = products; }

void LabelPrintModel::setAuth(AuthProvider *auth) { m_auth = auth; }

void LabelPrintModel::setThermalPrinter(std::shared_ptr<RawPrinter> printer)
{
    m_thermal = std::move(printer);
    emit changed();
}

void LabelPrintModel::setPreferences(KeyValueStore *prefs)
{
    m_prefs = prefs;
    if (!prefs)
        return;
    const QString id = prefs->string(kSheetKey);
    const QList<LabelSheet> &sheets = LabelSheet::all();
    for (int i = 0; i < sheets.size(); ++i)
        if (sheets[i].id == id)
            m_sheetIndex = i;
    emit changed();
}

void LabelPrintModel::setRecords(QList<QJsonObject> records)
{
    m_records = std::move(records);
    m_tallies.clear();
    emit changed();
}

QStringList LabelPrintModel::sheetNames() const
{
    QStringList names;
    for (const LabelSheet &s : LabelSheet::all())
        names.append(s.name);
    return names;
}

LabelSheet LabelPrintModel::sheet() const
{
    return LabelSheet::all().value(m_sheetIndex, LabelSheet::all().first());
}

void LabelPrintModel::setSheetIndex(int index)
{
    index = std::clamp(index, 0, int(LabelSheet::all().size()) - 1);
    if (index == m_sheetIndex)
        return;
    m_sheetIndex = index;
    m_skip = std::min(m_skip, maxSkip());
    emit changed();
}

void LabelPrintModel::setCopies(int copies)
{
    copies = std::clamp(copies, 1, kMaxCopies);
    if (copies == m_copies)
        return;
    m_copies = copies;
    emit changed();
}

void LabelPrintModel::setSkip(int skip)
{
    skip = std::clamp(skip, 0, maxSkip());
    if (skip == m_skip)
        return;
    m_skip = skip;
    emit changed();
}

void LabelPrintModel::setAssignCodes(bool on)
{
    if (on == m_assignCodes)
        return;
    m_assignCodes = on;
    emit changed();
}

int LabelPrintModel::missingCount() const
{
    return int(std::count_if(m_records.begin(), m_records.end(), [](const QJsonObject &r) { return !hasSku(r); }));
}

int LabelPrintModel::pageCount() const
{
    return LabelPlacement::pageCount(sheet(), labelCount(), m_skip);
}

QString LabelPrintModel::summary() const
{
    return QStringLiteral("%1 on %2").arg(plural(labelCount(), "label", "labels"), plural(pageCount(), "sheet", "sheets"));
}

QString LabelPrintModel::missingText() const
{
    const int n = missingCount();
    if (n == 0)
        return {};
    return n == 1 ? QStringLiteral("1 product has no SKU.") : QStringLiteral("%1 products have no SKU.").arg(n);
}

QString LabelPrintModel::warning() const
{
    auto cached = m_tallies.constFind(m_sheetIndex);
    if (cached == m_tallies.cend()) {
        // Labels of one product are alike: one each is enough to judge them.
        ShelfLabels::Run r;
        r.sheet = sheet();
        for (const QJsonObject &record : m_records)
            r.labels.append(ShelfLabels::contentOf(record));
        cached = m_tallies.insert(m_sheetIndex, ShelfLabels::tally(r));
    }
    const ShelfLabels::Tally t = *cached;
    QStringList parts;
    if (t.noRoom > 0)
        parts.append(QStringLiteral("%1 too long to scan at this label size: printed as text. A larger label fits more.")
                         .arg(t.noRoom == 1 ? QStringLiteral("1 SKU is") : QStringLiteral("%1 SKUs are").arg(t.noRoom)));
    if (t.notEncodable > 0)
        parts.append(QStringLiteral("%1 characters a barcode cannot carry: printed as text.")
                         .arg(t.notEncodable == 1 ? QStringLiteral("1 SKU has")
                                                  : QStringLiteral("%1 SKUs have").arg(t.notEncodable)));
    if (t.noCode > 0 && !m_assignCodes)
        parts.append(QStringLiteral("Products without a SKU get labels without a barcode."));
    return parts.join(QLatin1Char(' '));
}

ShelfLabels::Run LabelPrintModel::run() const
{
    ShelfLabels::Run r;
    r.sheet = sheet();
    r.skip = m_skip;
    r.labels.reserve(labelCount());
    for (const QJsonObject &record : m_records) {
        const ShelfLabels::Content c = ShelfLabels::contentOf(record);
        for (int i = 0; i < m_copies; ++i)
            r.labels.append(c);
    }
    return r;
}

void LabelPrintModel::remember()
{
    if (m_prefs)
        m_prefs->setValue(kSheetKey, sheet().id);
}

QCoro::Task<void> LabelPrintModel::start()
{
    if (m_records.isEmpty() || !m_dialogs)
        co_return;
    const QPointer<LabelPrintModel> self(this);
    const QPointer<DialogHost> dialogs = m_dialogs;
    const QString kind = QStringLiteral("labelPrint");
    const QVariantMap arguments{{QStringLiteral("model"), QVariant::fromValue<QObject *>(this)}};
    const QVariant answer = co_await dialogs->open(kind, arguments);
    if (!self || answer.isNull() || !answer.isValid())
        co_return;
    const int action = answer.toInt();
    if (action != Print && action != SavePdf && action != PrintThermal)
        co_return;
    co_await act(Action(action));
}

QCoro::Task<int> LabelPrintModel::saveNewCodes(QString *firstError)
{
    const QPointer<LabelPrintModel> self(this);
    const QPointer<ProductProvider> products = m_products;
    if (!products)
        co_return missingCount();
    // Unique across the shop, not only across the pages seen so far.
    if (products->hasMore()) {
        try {
            const std::optional<QString> uid = m_auth ? m_auth->userId() : std::nullopt;
            co_await products->fetchAllPages(uid);
        } catch (const std::exception &e) {
            if (firstError)
                *firstError = QStringLiteral("the catalogue could not be loaded (%1)").arg(errorText(e));
        }
        if (!self)
            co_return 0;
        if (!products || products->hasMore())
            co_return missingCount();
    }
    // The catalogue as it is now: a product may have got a SKU since it was chosen.
    QHash<QString, PackedRecord> current;
    QSet<QString> taken;
    for (const PackedRecord &p : products->products()) {
        current.insert(ProductRecord::id(p), p);
        if (const QString sku = ProductRecord::sku(p).trimmed(); !sku.isEmpty())
            taken.insert(sku);
    }
    for (QJsonObject &r : m_records)
        if (const auto it = current.constFind(ProductRecord::id(r)); it != current.cend())
            r = it->toObject();
    QList<int> missing;
    for (int i = 0; i < m_records.size(); ++i)
        if (!hasSku(m_records[i]))
            missing.append(i);
    const QStringList codes = Ean13::newInStoreCodes(taken, int(missing.size()));
    int failed = 0;
    for (int k = 0; k < missing.size(); ++k) {
        const int i = missing[k];
        const QString id = ProductRecord::id(m_records[i]);
        if (k >= codes.size() || id.isEmpty()) {
            ++failed;
            continue;
        }
        try {
            // Only the SKU: the rest of the product (its stock above all) may have moved meanwhile.
            co_await products->updateProduct(id, OrderedJson().add(QStringLiteral("sku"), codes[k]));
            if (!self)
                co_return 0;
            m_records[i].insert(QStringLiteral("sku"), codes[k]);
        } catch (const std::exception &e) {
            if (!self)
                co_return 0;
            if (failed == 0 && firstError && firstError->isEmpty())
                *firstError = errorText(e);
            ++failed;
        }
        if (!products)
            break;
    }
    m_tallies.clear();
    emit changed();
    co_return failed;
}

QCoro::Task<void> LabelPrintModel::act(Action action)
{
    if (m_busy || m_records.isEmpty())
        co_return;
    const QPointer<LabelPrintModel> self(this);
    remember();
    m_busy = true;
    emit changed();
    int failed = 0;
    QString why;
    if (m_assignCodes && missingCount() > 0)
        failed = co_await saveNewCodes(&why);
    if (!self)
        co_return;
    const ShelfLabels::Run labels = run();
    QString note;
    if (failed > 0)
        note = QStringLiteral(" · %1 without a barcode: %2")
                   .arg(failed == 1 ? QStringLiteral("1 new code was not saved, its label is")
                                    : QStringLiteral("%1 new codes were not saved, their labels are").arg(failed),
                        why);

    std::optional<QString> outcome;
    QString done;
    if (action == SavePdf) {
        QString error;
        const QByteArray bytes = ShelfLabels::pdf(labels, &error);
        std::optional<QString> path;
        if (error.isEmpty() && documentsFolder().isEmpty())
            error = QStringLiteral("No documents folder to save into");
        if (error.isEmpty())
            path = SaveFolder::save(documentsFolder(), QStringLiteral("Shelf labels ") + now().toString(QStringLiteral("yyyy-MM-dd")),
                                    QStringLiteral(".pdf"), bytes, &error);
        outcome = error;
        if (path) {
            const bool opened = m_launcher && m_launcher->launch(QUrl::fromLocalFile(*path));
            done = opened ? QStringLiteral("Labels saved to %1").arg(*path)
                          : QStringLiteral("Labels saved to %1 (no PDF viewer could open it)").arg(*path);
        }
    } else if (action == PrintThermal) {
        const std::shared_ptr<RawPrinter> printer = m_thermal;
        outcome = QString();
        if (!printer) {
            outcome = QStringLiteral("No thermal printer is set up for this till");
        } else {
            try {
                co_await printer->send(ThermalLabels::document(labels.labels, printer->settings().format()),
                                       QStringLiteral("Shelf labels"));
            } catch (const std::exception &e) {
                outcome = errorText(e);
            }
        }
        if (!self)
            co_return;
        done = QStringLiteral("%1 sent to the thermal printer").arg(plural(int(labels.labels.size()), "label", "labels"));
    } else {
        const SheetPrinter printer = m_printer;
        outcome = co_await printer(labels);
        if (!self)
            co_return;
        done = QStringLiteral("%1 sent to the printer").arg(plural(int(labels.labels.size()), "label", "labels"));
    }
    m_busy = false;
    emit changed();
    if (!m_messages)
        co_return;
    if (!outcome) {
        if (failed == 0)
            m_messages->show(QStringLiteral("Printing cancelled"), MessageBar::Kind::Info);
        else
            m_messages->show(QStringLiteral("Printing cancelled") + note, MessageBar::Kind::Error);
    } else if (!outcome->isEmpty()) {
        m_messages->show(QStringLiteral("Error: ") + *outcome + note, MessageBar::Kind::Error);
    } else {
        m_messages->show(done + note, failed ? MessageBar::Kind::Error : MessageBar::Kind::Success);
    }
}

QCoro::Task<std::optional<QString>> LabelPrintModel::systemPrint(ShelfLabels::Run run)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QStringLiteral("Shelf labels"));
    printer->setFullPage(true); // the sheet's own margins place the labels
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                       QPageLayout::Millimeter));
    // Owned here, not deleted on close: the wait resumes after the dialog has closed, and a
    // dialog already deleted by then would never resume it.
    const std::unique_ptr<QPrintDialog, void (*)(QPrintDialog *)> dialog(new QPrintDialog(printer.get()),
                                                                        [](QPrintDialog *d) { d->deleteLater(); });
    dialog->setWindowTitle(QStringLiteral("Print Labels"));
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    // Whatever paper the dialog chose, the labels are laid out for A4 from its corner.
    printer->setFullPage(true);
    co_return ShelfLabels::paintRun(*printer, run);
}
