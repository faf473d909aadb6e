#pragma once
#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QDebug>
#include <QObject>
#include <QStringList>
#include <utility>

// Reading list models the way a view does: by role name.

// What a model told its views, in order: "insert 3-4", "remove 0-1", "move 5-5>0",
// "change 2-2", "reset", "layout".
class ChangeLog : public QObject {
public:
    explicit ChangeLog(QAbstractItemModel *model)
    {
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int a, int b) { m_events << QStringLiteral("insert %1-%2").arg(a).arg(b); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int a, int b) { m_events << QStringLiteral("remove %1-%2").arg(a).arg(b); });
        connect(model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex &, int a, int b, const QModelIndex &, int to) {
                    m_events << QStringLiteral("move %1-%2>%3").arg(a).arg(b).arg(to);
                });
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &a, const QModelIndex &b) {
            m_events << QStringLiteral("change %1-%2").arg(a.row()).arg(b.row());
        });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { m_events << QStringLiteral("reset"); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { m_events << QStringLiteral("layout"); });
    }
    QStringList take() { return std::exchange(m_events, {}); }

private:
    QStringList m_events;
};

// Checks every signal the model sends against Qt's model rules, failing the running test.
inline void attachTester(QAbstractItemModel *model)
{
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

inline int roleOf(const QAbstractItemModel &model, const QByteArray &name)
{
    const int role = model.roleNames().key(name, -1);
    if (role < 0)
        qWarning() << "no role named" << name;
    return role;
}

inline QVariant value(const QAbstractItemModel &model, int row, const QByteArray &role)
{
    return model.data(model.index(row, 0), roleOf(model, role));
}

// One role of every row, as text.
inline QStringList column(const QAbstractItemModel &model, const QByteArray &role)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << value(model, row, role).toString();
    return out;
}
inline QStringList column(const QAbstractItemModel *model, const QByteArray &role) { return column(*model, role); }
