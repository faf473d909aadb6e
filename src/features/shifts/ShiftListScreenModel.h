#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include "models/ShiftRecord.h"
#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>

class DisplayRowsModel;
class ShiftProvider;
Q_MOC_INCLUDE("lists/DisplayRowsModel.h")

// Past shifts by the day they opened: every shift of the shop with its difference for the
// owner, a cashier's own otherwise.
class ShiftListScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DisplayRowsModel *shifts READ shifts CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY changed)
    Q_PROPERTY(QString startIso READ startIso NOTIFY changed)
    Q_PROPERTY(QString endIso READ endIso NOTIFY changed)
    Q_PROPERTY(QString lastSelectableIso READ lastSelectableIso NOTIFY changed)
    Q_PROPERTY(QString totalDifferenceText READ totalDifferenceText NOTIFY changed)
public:
    explicit ShiftListScreenModel(QObject *parent = nullptr);
    void setShifts(ShiftProvider *shifts);

    DisplayRowsModel *shifts() const { return m_rows; }
    bool loading() const { return m_loading; }
    QDate startDay() const { return m_start; }
    QDate endDay() const { return m_end; }
    QString startIso() const { return m_start.toString(Qt::ISODate); }
    QString endIso() const { return m_end.toString(Qt::ISODate); }
    QString lastSelectableIso() const { return now().date().toString(Qt::ISODate); }
    QString rangeText() const;
    // The closed shifts' differences added up: what the drawers lost or gained over the range.
    QString totalDifferenceText() const;
    const QList<ShiftRecord> &records() const { return m_records; }

    // The last 7 days at first.
    // A card holds its title, amounts and close button in one row from 600 pixels.
    Q_INVOKABLE static bool isWideCard(double width) { return width >= 600; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void setLastDays(int days);
    Q_INVOKABLE void setRangeIso(const QString &startDay, const QString &endDay);
    Q_INVOKABLE void reload() { reloadAsync(); }
    Q_INVOKABLE void openShift(int row);
    // An open shift the user may close (the owner any of the shop's, a cashier their own):
    // to the drawer count for it, then its Z report.
    Q_INVOKABLE void closeShift(int row);
    bool canClose(int row) const;

    QCoro::Task<void> reloadAsync();

private:
    void setRange(QDate start, QDate end);
    QPointer<ShiftProvider> m_holder;
    DisplayRowsModel *m_rows;
    QList<ShiftRecord> m_records;
    QDate m_start;
    QDate m_end;
    bool m_loading = false;
    quint64 m_generation = 0;
};
