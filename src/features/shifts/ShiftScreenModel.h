#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include "models/ShiftRecord.h"
#include <QCoro/QCoroTask>
#include <QPointer>

class DenominationCounter;
class DisplayRowsModel;
class KeyValueStore;
class SaleQueue;
class ShiftProvider;
Q_MOC_INCLUDE("shifts/DenominationCounter.h")
Q_MOC_INCLUDE("lists/DisplayRowsModel.h")

// The signed-in user's shift: opening it with the float counted, cash in and out while it
// runs, and the close with the drawer counted against what it should hold.
class ShiftScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Mode mode READ mode NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool keptOnThisMachine READ keptOnThisMachine NOTIFY changed)
    Q_PROPERTY(DenominationCounter *counter READ counter CONSTANT)
    Q_PROPERTY(QString till READ till WRITE setTill NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(DisplayRowsModel *figures READ figures CONSTANT)
    Q_PROPERTY(DisplayRowsModel *entries READ entries CONSTANT)
    Q_PROPERTY(bool cashOut READ cashOut WRITE setCashOut NOTIFY changed)
    Q_PROPERTY(QString entryAmount READ entryAmount WRITE setEntryAmount NOTIFY changed)
    Q_PROPERTY(QString entryReason READ entryReason WRITE setEntryReason NOTIFY changed)
    Q_PROPERTY(QString entryError READ entryError NOTIFY changed)
    Q_PROPERTY(QString expectedText READ expectedText NOTIFY changed)
    Q_PROPERTY(QString differenceText READ differenceText NOTIFY changed)
    Q_PROPERTY(QString differenceTone READ differenceTone NOTIFY changed)
    // A shift to close other than the user's own (the owner closing a cashier's, from the list
    // or its report), in the backend's form; empty for the user's own shift.
    Q_PROPERTY(QVariantMap closing READ closing WRITE setClosing NOTIFY changed)
public:
    enum class Mode { Loading, Opening, Running, Closing };
    Q_ENUM(Mode)

    explicit ShiftScreenModel(QObject *parent = nullptr);
    void setShifts(ShiftProvider *shifts);
    void setPreferences(KeyValueStore *prefs) { m_prefs = prefs; }
    // Sales made offline wait here; the close sends them first, since the backend's report
    // counts only the sales it has booked by then.
    void setSaleQueue(SaleQueue *queue);

    Mode mode() const { return m_mode; }
    QVariantMap closing() const { return m_other ? m_other->toJson().toVariantMap() : QVariantMap(); }
    void setClosing(const QVariantMap &shift);
    bool busy() const { return m_busy; }
    bool keptOnThisMachine() const;
    DenominationCounter *counter() const { return m_counter; }
    QString till() const { return m_till; }
    void setTill(const QString &till);
    QString title() const;
    QString subtitle() const;
    DisplayRowsModel *figures() const { return m_figures; }
    DisplayRowsModel *entries() const { return m_entries; }
    bool cashOut() const { return m_cashOut; }
    void setCashOut(bool out);
    QString entryAmount() const { return m_entryAmount; }
    void setEntryAmount(const QString &text);
    QString entryReason() const { return m_entryReason; }
    void setEntryReason(const QString &text);
    QString entryError() const { return m_entryError; }
    // While closing: what the drawer should hold, and the count against it.
    QString expectedText() const;
    qint64 differencePaise() const;
    QString differenceText() const;
    QString differenceTone() const; // "green" even, "red" short, "orange" over

    // Counting screens put the count and its sum side by side from 900 pixels.
    Q_INVOKABLE static bool isWide(double width) { return width >= 900; }

    Q_INVOKABLE void start() { refreshAsync(); }
    Q_INVOKABLE void openShift() { openAsync(); }
    Q_INVOKABLE void submitEntry() { entryAsync(); }
    Q_INVOKABLE void startClose();
    Q_INVOKABLE void cancelClose();
    Q_INVOKABLE void confirmClose() { closeAsync(); }
    // The running figures as a report (an X report), and the past shifts.
    Q_INVOKABLE void showReport();
    Q_INVOKABLE void showPastShifts();
    // A barcode scanned here: money is counted and typed on this screen, never scanned, so the
    // code goes into no field.
    Q_INVOKABLE void onScanned(const QString &code);
    static inline const QString kScanIgnored = QStringLiteral("Scan ignored: amounts and counts are typed here");

    QCoro::Task<void> refreshAsync();
    QCoro::Task<void> openAsync();
    QCoro::Task<void> entryAsync();
    // Sends the till's waiting sales first (asks when some cannot go), asks when the drawer is
    // short or over; true when the shift was closed.
    QCoro::Task<bool> closeAsync();

private:
    // The shift the screen is about: the one being closed for another, else the user's own.
    std::optional<ShiftRecord> shown() const;
    void follow();
    void setMode(Mode mode);
    void fail(const std::exception &e);

    QPointer<ShiftProvider> m_shifts;
    QPointer<SaleQueue> m_queue;
    std::optional<ShiftRecord> m_other;
    KeyValueStore *m_prefs = nullptr;
    Mode m_mode = Mode::Loading;
    bool m_busy = false;
    DenominationCounter *m_counter;
    DisplayRowsModel *m_figures;
    DisplayRowsModel *m_entries;
    QString m_till;
    bool m_cashOut = false;
    QString m_entryAmount;
    QString m_entryReason;
    QString m_entryError;
};
