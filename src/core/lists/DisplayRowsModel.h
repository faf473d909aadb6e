#pragma once
#include "lists/ListModelBase.h"
#include <QStringList>
#include <QVariantMap>

// A list of rows worked out in C++ once per change, each a map of role name to value (texts,
// colours, flags), for lists whose delegates only show what they are given. Rows are matched by
// the value of one role, so a refresh that keeps most rows keeps their delegates.
class DisplayRowsModel : public ListModelBase {
    Q_OBJECT
public:
    DisplayRowsModel(QStringList roles, QString keyRole, QObject *parent = nullptr);

    void setRows(QList<QVariantMap> rows);
    const QVariantMap &rowAt(int row) const { return m_rows.at(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QStringList m_roles;
    QString m_keyRole;
    QList<QVariantMap> m_rows;
};
