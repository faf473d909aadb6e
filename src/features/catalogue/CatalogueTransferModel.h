#pragma once
#include <QtQml/qqmlregistration.h>
#include "CatalogueCsv.h"
#include "ScreenModel.h"
#include "services/ApiService.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>

class AuthProvider;
class Clock;
class DialogHost;
class DisplayRowsModel;
class MessageBar;
class ProductProvider;

// The whole catalogue to and from a CSV file: the export loads every page before it writes;
// the import checks every line first, shows the refused ones, and creates the rest one by one.
class CatalogueTransferModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY stateChanged)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY stateChanged)
    // The review the import dialog shows.
    Q_PROPERTY(DisplayRowsModel *refusals READ refusals CONSTANT)
    Q_PROPERTY(QString reviewTitle READ reviewTitle NOTIFY reviewChanged)
    Q_PROPERTY(QString reviewSummary READ reviewSummary NOTIFY reviewChanged)
    Q_PROPERTY(int acceptedCount READ acceptedCount NOTIFY reviewChanged)
    Q_PROPERTY(int refusedCount READ refusedCount NOTIFY reviewChanged)
    Q_PROPERTY(QString importLabel READ importLabel NOTIFY reviewChanged)
public:
    explicit CatalogueTransferModel(QObject *parent = nullptr);

    void setProducts(ProductProvider *products);
    void setAuth(AuthProvider *auth);
    // Products asked for a page at a time while loading the catalogue (the server's largest page).
    void setPageSize(int size) { m_pageSize = qMax(1, size); }

    bool busy() const { return m_busy; }
    double progress() const { return m_progress; }
    QString progressText() const { return m_progressText; }
    bool canCancel() const { return m_canCancel; }
    DisplayRowsModel *refusals() const { return m_refusals; }
    QString reviewTitle() const { return m_reviewTitle; }
    QString reviewSummary() const;
    int acceptedCount() const { return int(m_review.accepted.size()); }
    int refusedCount() const { return int(m_review.refused.size()); }
    QString importLabel() const;

    Q_INVOKABLE void exportCatalogue() { exportAsync(); }
    Q_INVOKABLE void chooseImportFile() { chooseAsync(); }
    Q_INVOKABLE void importFile(const QString &path) { importAsync(path); }
    // Stops after the page or product in flight; what is done stays done.
    Q_INVOKABLE void cancel();

    QCoro::Task<void> exportAsync();
    QCoro::Task<void> chooseAsync();
    QCoro::Task<void> importAsync(QString path);
    // Shows a review in the dialog's model without running an import (for the dialog's tests).
    void showReview(const QString &fileName, const CatalogueCsv::Review &review);

    struct Outcome {
        int created = 0;
        int already = 0;
        int refused = 0;
        int failed = 0;
        int notImported = 0; // left when cancelled or stopped
        bool cancelled = false;
        QString firstFailure; // "line 7: …"
    };
    // The closing message of an import.
    static QString summaryText(const Outcome &outcome);
    // Products created by the import running now (or the last one).
    int createdCount() const { return m_outcome.created; }

signals:
    void stateChanged();
    void reviewChanged();

private:
    struct Cancelled {};
    void setState(bool busy, double progress, const QString &text, bool canCancel);
    void setProgress(double progress, const QString &text);
    QString userId() const;
    // Every product of the shop, page after page; throws Cancelled when cancelled.
    QCoro::Task<QList<QJsonObject>> loadCatalogue(QString doing);
    QCoro::Task<void> createCategory(QString name);
    void finishImport();

    QPointer<ProductProvider> m_products;
    QPointer<AuthProvider> m_auth;
    int m_pageSize = 200;

    bool m_busy = false;
    double m_progress = -1;
    QString m_progressText;
    bool m_canCancel = false;
    bool m_cancelRequested = false;

    DisplayRowsModel *m_refusals = nullptr;
    QString m_reviewTitle;
    CatalogueCsv::Review m_review;
    Outcome m_outcome;
};
