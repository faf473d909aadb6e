#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include "models/ZReport.h"
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariantMap>
#include <memory>

class AuthProvider;
class DisplayRowsModel;
class KeyValueStore;
class RawPrinter;
class ZReportPrinter;
Q_MOC_INCLUDE("lists/DisplayRowsModel.h")

// One shift's report on screen, printed on the receipt printer or saved as a PDF.
class ShiftReportModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap shift READ shift WRITE setShift NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QStringList header READ header NOTIFY changed)
    Q_PROPERTY(DisplayRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool printing READ printing NOTIFY changed)
    // The shift is open and the user may close it (the owner any, a cashier their own).
    Q_PROPERTY(bool canClose READ canClose NOTIFY changed)
public:
    explicit ShiftReportModel(QObject *parent = nullptr);
    void setAuth(AuthProvider *auth);
    void setPreferences(KeyValueStore *prefs) { m_prefs = prefs; }
    // The till's thermal printer when it has one: the report goes there as ESC/POS.
    void setDirectPrinter(std::shared_ptr<RawPrinter> printer) { m_direct = std::move(printer); }

    // The shift in the backend's form, as the screen was opened with it.
    QVariantMap shift() const { return m_shift; }
    void setShift(const QVariantMap &shift);
    const ZReport &report() const { return m_report; }
    QString title() const { return m_report.title; }
    QStringList header() const { return m_report.header; }
    DisplayRowsModel *rows() const { return m_rows; }
    bool printing() const { return m_printing; }
    bool canClose() const;
    // To the drawer count for this shift, then its Z report.
    Q_INVOKABLE void closeShift();

    // On the thermal printer, else the system printer (or the print dialog).
    Q_INVOKABLE void print();
    QCoro::Task<void> printDirect();
    // Into the documents folder, never over an existing file; the path written, or empty.
    Q_INVOKABLE QString savePdf();

private:
    void rebuild();
    void printed(const QString &error);
    QString shopName() const;
    QPointer<AuthProvider> m_auth;
    KeyValueStore *m_prefs = nullptr;
    QVariantMap m_shift;
    ZReport m_report;
    DisplayRowsModel *m_rows;
    QPointer<ZReportPrinter> m_printer;
    std::shared_ptr<RawPrinter> m_direct;
    bool m_printing = false;
};
