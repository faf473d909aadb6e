/*
 * Turns the provider's supplier records into card rows. refresh pairs each record with its id,
 * lets replaceRows update the shown rows and then passes on the loading state; it runs at
 * construction and again as the model follows its holder. data reads the fields from the stored
 * JSON on request, through the SupplierRecord readers.
 */
#include "lists/SupplierListModel.h"
#include "models/SupplierModels.h"
#include "providers/SupplierProvider.h"

SupplierListModel::SupplierListModel(SupplierProvider *holder, QObject *parent)
    : ListModelBase(parent), m_holder(holder)
{
    follow(holder, &SupplierListModel::refresh);
    refresh();
}

int SupplierListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SupplierListModel::data(const QModelIndex &index, int role) const
{
    // Keeps the lookup below within bounds: an invalid or out-of-range index yields an empty
    // variant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RecordRow &row = m_rows[index.row()];
    const QJsonObject &s = row.record;
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return SupplierRecord::title(s);
    case IdRole:
        return row.id;
    case AvatarLetterRole:
        return SupplierRecord::avatarLetter(s);
    case ContactNameRole:
        return SupplierRecord::contactName(s);
    case PhoneRole:
        return SupplierRecord::phone(s);
    case OptionLabelRole:
        return SupplierRecord::optionLabel(s);
    case RecordRole:
        return s.toVariantMap();
    }
    return {};
}

QHash<int, QByteArray> SupplierListModel::roleNames() const
{
    return {
        {IdRole, "supplierId"},       {TitleRole, "title"}, {AvatarLetterRole, "avatarLetter"},
        {ContactNameRole, "contactName"}, {PhoneRole, "phone"}, {OptionLabelRole, "optionLabel"},
        {RecordRole, "record"},
    };
}

void SupplierListModel::refresh()
{
    // Entries that are not objects get no row, so there can be fewer rows than entries in the
    // provider's list.
    QList<RecordRow> next;
    if (m_holder)
        next = recordRows(m_holder->suppliers(), SupplierRecord::id);
    replaceRows(m_rows, std::move(next), RecordRow::keyOf, RecordRow::sameAs);
    setLoading(m_holder && m_holder->isLoading());
}
