/*
 * A list model whose roles are named at construction: each name's position fixes its role number,
 * and the same name is the key looked up in a row's map.
 */
#include "lists/DisplayRowsModel.h"

DisplayRowsModel::DisplayRowsModel(QStringList roles, QString keyRole, QObject *parent)
    : ListModelBase(parent), m_roles(std::move(roles)), m_keyRole(std::move(keyRole))
{
}

void DisplayRowsModel::setRows(QList<QVariantMap> rows)
{
    // The key role's text identifies a row across updates, while comparing whole maps shows
    // whether its content differs.
    const QString &keyRole = m_keyRole;
    replaceRows(
        m_rows, std::move(rows), [&keyRole](const QVariantMap &row) { return row.value(keyRole).toString(); },
        [](const QVariantMap &a, const QVariantMap &b) { return a == b; });
}

int DisplayRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DisplayRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Undoes the numbering in roleNames(): Qt::UserRole + 1 is column 0, and built-in roles such
    // as Qt::DisplayRole come out negative and get nothing.
    const int column = role - Qt::UserRole - 1;
    if (column < 0 || column >= m_roles.size())
        return {};
    return m_rows[index.row()].value(m_roles[column]);
}

QHash<int, QByteArray> DisplayRowsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles[i].toUtf8());
    return names;
}
