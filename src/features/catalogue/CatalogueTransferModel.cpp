#include "CatalogueTransferModel.h"
#include "errors/AppException.h"
#include "lists/DisplayRowsModel.h"
#include "models/ProductRecord.h"
#include "platform/Platform.h"
#include "platform/SaveFolder.h"
#include "providers/AuthProvider.h"
#include "providers/ProductProvider.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QUrl>

CatalogueTransferModel::CatalogueTransferModel(QObject *parent)
    : ScreenModel(parent),
      m_refusals(new DisplayRowsModel({QStringLiteral("line"), QStringLiteral("lineText"), QStringLiteral("name"),
                                       QStringLiteral("reason")},
                                      QStringLiteral("line"), this))
{
}

void CatalogueTransferModel::setProducts(ProductProvider *products) { m_products = products; }
void CatalogueTransferModel::setAuth(AuthProvider *auth) { m_auth = auth; }

void CatalogueTransferModel::setState(bool busy, double progress, const QString &text, bool canCancel)
{
    m_busy = busy;
    m_progress = progress;
    m_progressText = text;
    m_canCancel = canCancel;
    emit stateChanged();
}

void CatalogueTransferModel::setProgress(double progress, const QString &text)
{
    setState(m_busy, progress, text, m_canCancel);
}

void CatalogueTransferModel::cancel()
{
    if (!m_busy || !m_canCancel)
        return;
    m_cancelRequested = true;
    setState(true, m_progress, QStringLiteral("Cancelling…"), false);
}

QString CatalogueTransferModel::userId() const
{
    return m_auth ? m_auth->userId().value_or(QString()) : QString();
}

// Paged here rather than through the catalogue holder: the screen's own list keeps its pages,
// a refresh of it cannot cut this load short, and a failed page is noticed.
QCoro::Task<QList<QJsonObject>> CatalogueTransferModel::loadCatalogue(QString doing)
{
    const QPointer<CatalogueTransferModel> self(this);
    QList<QJsonObject> all;
    QSet<QString> ids;
    qsizetype fullPage = 0;
    for (int page = 1;; ++page) {
        if (m_cancelRequested)
            throw Cancelled{};
        const QString path = QStringLiteral("/products?page=%1&limit=%2").arg(page).arg(m_pageSize);
        const QJsonValue answer = co_await api().get(path);
        if (!self)
            throw Cancelled{};
        if (!answer.isArray())
            throw ApiException(QStringLiteral("Unexpected response from server"));
        const QJsonArray list = answer.toArray();
        for (const QJsonValue &v : list) {
            const QJsonObject p = v.toObject();
            const QString id = ProductRecord::id(p);
            if (!p.isEmpty() && (id.isEmpty() || !ids.contains(id))) {
                ids.insert(id);
                all.append(p);
            }
        }
        setProgress(-1, all.size() == 1 ? QStringLiteral("%1… 1 product").arg(doing)
                                        : QStringLiteral("%1… %2 products").arg(doing).arg(all.size()));
        // A server may serve smaller pages than asked for: only an empty page, or one shorter
        // than a page before it, is the last.
        if (list.isEmpty() || list.size() < fullPage)
            break;
        fullPage = qMax(fullPage, list.size());
    }
    co_return all;
}

QCoro::Task<void> CatalogueTransferModel::exportAsync()
{
    if (m_busy)
        co_return;
    const QPointer<CatalogueTransferModel> self(this);
    m_cancelRequested = false;
    setState(true, -1, QStringLiteral("Loading products…"), true);
    QList<QJsonObject> all;
    QString error;
    bool cancelled = false;
    try {
        const QString doing = QStringLiteral("Loading products");
        all = co_await loadCatalogue(doing);
    } catch (const Cancelled &) {
        cancelled = true;
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!self)
        co_return;
    std::optional<QString> path;
    if (!cancelled && error.isEmpty()) {
        setState(true, 1, QStringLiteral("Saving %1 products…").arg(all.size()), false);
        const QDateTime now = m_clock ? m_clock->now() : QDateTime::currentDateTime();
        path = SaveFolder::save(documentsFolder(), QStringLiteral("Products ") + now.toString(QStringLiteral("yyyy-MM-dd")),
                                QStringLiteral(".csv"), CatalogueCsv::exportBytes(all), &error);
    }
    setState(false, -1, QString(), false);
    if (!m_messages)
        co_return;
    if (cancelled)
        m_messages->show(QStringLiteral("Export cancelled"), MessageBar::Kind::Info);
    else if (path)
        m_messages->show(QStringLiteral("Saved %1 products to %2").arg(all.size()).arg(QDir::toNativeSeparators(*path)),
                         MessageBar::Kind::Success, 6000);
    else
        m_messages->show(QStringLiteral("Error: ") + error, MessageBar::Kind::Error);
}

QCoro::Task<void> CatalogueTransferModel::chooseAsync()
{
    if (m_busy || !m_dialogs)
        co_return;
    const QPointer<CatalogueTransferModel> self(this);
    QVariantMap arguments;
    if (!documentsFolder().isEmpty())
        arguments.insert(QStringLiteral("folder"), QUrl::fromLocalFile(documentsFolder()));
    const QString kind = QStringLiteral("catalogueImportFile");
    const QVariant answer = co_await m_dialogs->open(kind, arguments);
    if (!self || answer.isNull())
        co_return;
    const QUrl url = answer.typeId() == QMetaType::QUrl ? answer.toUrl() : QUrl(answer.toString());
    const QString path = url.isLocalFile() ? url.toLocalFile() : answer.toString();
    if (!path.isEmpty())
        co_await importAsync(path);
}

void CatalogueTransferModel::showReview(const QString &fileName, const CatalogueCsv::Review &review)
{
    m_review = review;
    m_reviewTitle = QStringLiteral("Import %1").arg(fileName);
    QList<QVariantMap> rows;
    rows.reserve(review.refused.size());
    for (const CatalogueCsv::Refused &r : review.refused)
        rows.append({{QStringLiteral("line"), r.line},
                     {QStringLiteral("lineText"), QStringLiteral("Line %1").arg(r.line)},
                     {QStringLiteral("name"), r.name.isEmpty() ? QStringLiteral("—") : r.name},
                     {QStringLiteral("reason"), r.reason}});
    m_refusals->setRows(rows);
    emit reviewChanged();
}

QString CatalogueTransferModel::reviewSummary() const
{
    const auto products = [](qsizetype n) {
        return n == 1 ? QStringLiteral("1 product") : QStringLiteral("%1 products").arg(n);
    };
    QStringList parts;
    if (m_review.accepted.isEmpty())
        parts << QStringLiteral("No product of this file can be imported.");
    else
        parts << QStringLiteral("%1 ready to import.").arg(products(m_review.accepted.size()));
    if (!m_review.already.isEmpty())
        parts << QStringLiteral("%1 already in the catalogue will be skipped.").arg(products(m_review.already.size()));
    if (!m_review.newCategories.isEmpty())
        parts << QStringLiteral("New categories to create: %1.").arg(m_review.newCategories.join(QStringLiteral(", ")));
    if (!m_review.refused.isEmpty())
        parts << (m_review.refused.size() == 1 ? QStringLiteral("1 line is refused:")
                                               : QStringLiteral("%1 lines are refused:").arg(m_review.refused.size()));
    return parts.join(QLatin1Char(' '));
}

QString CatalogueTransferModel::importLabel() const
{
    const qsizetype n = m_review.accepted.size();
    if (n == 0)
        return QStringLiteral("Nothing to import");
    return n == 1 ? QStringLiteral("Import 1 product") : QStringLiteral("Import %1 products").arg(n);
}

QString CatalogueTransferModel::summaryText(const Outcome &o)
{
    const QString head = o.cancelled         ? QStringLiteral("Import cancelled")
                         : o.notImported > 0 ? QStringLiteral("Import stopped")
                                             : QStringLiteral("Import finished");
    QString text = QStringLiteral("%1: %2 created").arg(head).arg(o.created);
    if (o.notImported > 0)
        text += QStringLiteral(", %1 not imported").arg(o.notImported);
    text += QStringLiteral(", %1 already in the catalogue, %2 refused, %3 failed").arg(o.already).arg(o.refused).arg(o.failed);
    if (!o.firstFailure.isEmpty())
        text += QStringLiteral(" (%1)").arg(o.firstFailure);
    return text;
}

QCoro::Task<void> CatalogueTransferModel::createCategory(QString name)
{
    OrderedJson body;
    body.add(QStringLiteral("name"), name).add(QStringLiteral("userId"), userId());
    const QString path = QStringLiteral("/categories");
    const QJsonValue answer = co_await api().post(path, body);
    Category::fromJson(answer.toObject()); // refuses an answer that is not a category
}

void CatalogueTransferModel::finishImport()
{
    setState(false, -1, QString(), false);
    if (!m_messages)
        return;
    const Outcome &o = m_outcome;
    const MessageBar::Kind kind = o.failed > 0 || (o.notImported > 0 && !o.cancelled) ? MessageBar::Kind::Error
                                  : o.cancelled                                      ? MessageBar::Kind::Info
                                                                                     : MessageBar::Kind::Success;
    m_messages->show(summaryText(o), kind, 8000);
}

QCoro::Task<void> CatalogueTransferModel::importAsync(QString path)
{
    if (m_busy || !m_products)
        co_return;
    const QPointer<CatalogueTransferModel> self(this);
    m_cancelRequested = false;
    m_outcome = Outcome();
    const QString fileName = QFileInfo(path).fileName();
    const auto fail = [this](const QString &text) {
        setState(false, -1, QString(), false);
        if (m_messages)
            m_messages->show(text, MessageBar::Kind::Error);
    };
    setState(true, -1, QStringLiteral("Reading %1…").arg(fileName), false);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Could not open %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        co_return;
    }
    const CatalogueCsv::Table table = CatalogueCsv::read(file.readAll());
    file.close();
    if (!table.error.isEmpty()) {
        fail(QStringLiteral("%1: %2").arg(fileName, table.error));
        co_return;
    }
    const QString uid = userId();
    if (uid.isEmpty()) {
        fail(QStringLiteral("Error: User ID not found"));
        co_return;
    }

    // Every line is checked against the whole catalogue before anything is created.
    setState(true, -1, QStringLiteral("Checking %1…").arg(fileName), true);
    QList<QJsonObject> catalogue;
    QString error;
    bool cancelled = false;
    try {
        const QString doing = QStringLiteral("Checking %1 against the catalogue").arg(fileName);
        catalogue = co_await loadCatalogue(doing);
        if (self && m_products)
            co_await m_products->fetchCategories(uid);
    } catch (const Cancelled &) {
        cancelled = true;
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!self)
        co_return;
    if (cancelled || !m_products) {
        setState(false, -1, QString(), false);
        if (m_messages)
            m_messages->show(QStringLiteral("Import cancelled: nothing was imported"), MessageBar::Kind::Info);
        co_return;
    }
    if (!error.isEmpty()) {
        fail(QStringLiteral("Error: ") + error);
        co_return;
    }
    showReview(fileName, CatalogueCsv::review(table, catalogue, m_products->categories()));
    m_outcome.already = int(m_review.already.size());
    m_outcome.refused = int(m_review.refused.size());

    if (!m_review.refused.isEmpty() || !m_review.accepted.isEmpty()) {
        setState(true, -1, QStringLiteral("Waiting for your answer…"), false);
        QVariant answer;
        if (m_dialogs) {
            const QString kind = QStringLiteral("catalogueImport");
            QVariantMap arguments{{QStringLiteral("model"), QVariant::fromValue<QObject *>(this)}};
            answer = co_await m_dialogs->open(kind, arguments);
        }
        if (!self)
            co_return;
        if (!m_review.accepted.isEmpty() && !answer.toBool()) {
            setState(false, -1, QString(), false);
            if (m_messages)
                m_messages->show(QStringLiteral("Import cancelled: nothing was imported"), MessageBar::Kind::Info);
            co_return;
        }
    }
    const QList<CatalogueCsv::Accepted> rows = m_review.accepted;
    const QStringList newCategories = m_review.newCategories;
    const int total = int(rows.size());
    if (total == 0) {
        finishImport();
        co_return;
    }
    setState(true, 0, QStringLiteral("Importing…"), true);

    // Categories first: the products name theirs.
    for (const QString &name : newCategories) {
        if (m_cancelRequested) {
            m_outcome.cancelled = true;
            m_outcome.notImported = total;
            finishImport();
            co_return;
        }
        setProgress(0, QStringLiteral("Creating the category \"%1\"…").arg(name));
        std::exception_ptr failure;
        try {
            co_await createCategory(name);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (!failure)
            continue;
        // Made meanwhile (from the editor, say): then it is there and that is enough.
        bool exists = false;
        try {
            if (m_products)
                co_await m_products->fetchCategories(uid);
        } catch (...) {
        }
        if (!self)
            co_return;
        if (m_products)
            for (const QJsonObject &c : m_products->categories())
                exists = exists || c.value(QLatin1String("name")).toString().trimmed().compare(name, Qt::CaseInsensitive) == 0;
        if (!exists) {
            m_outcome.notImported = total;
            m_outcome.firstFailure = QStringLiteral("category \"%1\": %2").arg(name, errorText(failure));
            finishImport();
            co_return;
        }
    }

    for (int i = 0; i < total; ++i) {
        if (m_cancelRequested) {
            m_outcome.cancelled = true;
            m_outcome.notImported = total - i;
            break;
        }
        if (!m_products) {
            m_outcome.notImported = total - i;
            break;
        }
        const CatalogueCsv::Accepted &row = rows[i];
        setProgress(double(i) / total, QStringLiteral("Importing %1 of %2: %3").arg(i + 1).arg(total).arg(row.name));
        const OrderedJson fields = row.fields;
        const std::optional<QString> noPicture;
        std::exception_ptr failure;
        try {
            co_await m_products->addProduct(fields, noPicture);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (!failure) {
            ++m_outcome.created;
            setProgress(double(i + 1) / total, m_progressText);
            continue;
        }
        ++m_outcome.failed;
        if (m_outcome.firstFailure.isEmpty())
            m_outcome.firstFailure = QStringLiteral("line %1: %2").arg(row.line).arg(errorText(failure));
        // The server refused this product: the next may still go. Unreachable or signed out:
        // every next one would fail the same way.
        bool stop = false;
        try {
            std::rethrow_exception(failure);
        } catch (const NetworkException &) {
            stop = true;
        } catch (const UnauthorizedException &) {
            stop = true;
        } catch (...) {
        }
        if (stop) {
            m_outcome.notImported = total - i - 1;
            break;
        }
    }
    if (!newCategories.isEmpty() && m_products) {
        try {
            co_await m_products->fetchCategories(uid);
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    finishImport();
}
