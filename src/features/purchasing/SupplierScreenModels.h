#pragma once
#include <QtQml/qqmlregistration.h>
#include "ListScreenModel.h"
#include "RecordEditorModel.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <optional>

class AuthProvider;
class DialogHost;
class MessageBar;
class Navigator;
class SupplierListModel;
class SupplierProvider;
Q_MOC_INCLUDE("lists/SupplierListModel.h")

// The supplier list: load, add, edit and delete suppliers.
class SupplierListScreenModel : public ListScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SupplierListModel *suppliers READ suppliers NOTIFY changed)
public:
    explicit SupplierListScreenModel(QObject *parent = nullptr);

    void setSuppliers(SupplierProvider *suppliers);

    SupplierListModel *suppliers() const { return m_list; }

    // First frame: the signed-in user's suppliers (every supplier when nobody is known).
    Q_INVOKABLE void start();
    Q_INVOKABLE void addSupplier() { editFlow({}); }
    Q_INVOKABLE void editSupplier(int row) { editRow(row); }
    Q_INVOKABLE void deleteSupplier(int row) { deleteRow(row); }

    QCoro::Task<void> editFlow(QJsonObject record) override;
    QCoro::Task<void> deleteFlow(QJsonObject record) override;
    // The question asked before deleting.
    static QString deleteQuestion(const QJsonObject &record);

private:
    QString recordId(const QJsonObject &record) const override;

    QPointer<SupplierProvider> m_holder;
    SupplierListModel *m_list = nullptr;
};

// The "Add New Supplier" / "Edit Supplier" dialog: four fields as typed and saving them. A
// failed save shows the server's message.
class SupplierEditorModel : public RecordEditorModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the supplier list")
    Q_PROPERTY(bool isEdit READ isEdit CONSTANT)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString subheading READ subheading CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString company MEMBER m_company NOTIFY changed)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY changed)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY changed)
public:
    // An empty record adds; a record with an id edits it.
    SupplierEditorModel(SupplierProvider *suppliers, MessageBar *messages, QJsonObject record,
                        std::optional<QString> userId, QObject *parent = nullptr);
    QString heading() const { return isEdit() ? QStringLiteral("Edit Supplier") : QStringLiteral("Add New Supplier"); }
    QString subheading() const
    {
        return isEdit() ? QStringLiteral("Update supplier details") : QStringLiteral("Enter supplier details below");
    }
    QString saveLabel() const { return isEdit() ? QStringLiteral("Update") : QStringLiteral("Save Supplier"); }
    void setFields(const QString &company, const QString &name, const QString &phone, const QString &email);

    QCoro::Task<void> saveAsync() override;

private:
    QPointer<SupplierProvider> m_suppliers;
    QString m_company, m_name, m_phone, m_email;
};
