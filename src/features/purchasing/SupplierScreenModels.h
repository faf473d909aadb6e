#pragma once
#include "ListScreenModel.h"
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
// failed save leaves the dialog open with what was typed and shows the server's message.
class SupplierEditorModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEdit READ isEdit CONSTANT)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString subheading READ subheading CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString company MEMBER m_company NOTIFY changed)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY changed)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    // An empty record adds; a record with an id edits it.
    SupplierEditorModel(SupplierProvider *suppliers, MessageBar *messages, QJsonObject record,
                        std::optional<QString> userId, QObject *parent = nullptr);
    bool isEdit() const { return !m_id.isEmpty(); }
    QString heading() const { return isEdit() ? QStringLiteral("Edit Supplier") : QStringLiteral("Add New Supplier"); }
    QString subheading() const
    {
        return isEdit() ? QStringLiteral("Update supplier details") : QStringLiteral("Enter supplier details below");
    }
    QString saveLabel() const { return isEdit() ? QStringLiteral("Update") : QStringLiteral("Save Supplier"); }
    bool saving() const { return m_saving; }
    void setFields(const QString &company, const QString &name, const QString &phone, const QString &email);

    Q_INVOKABLE void save() { saveAsync(); }
    QCoro::Task<void> saveAsync();

signals:
    void changed();
    void saved();

private:
    QPointer<SupplierProvider> m_suppliers;
    QPointer<MessageBar> m_messages;
    QString m_id;
    std::optional<QString> m_userId;
    QString m_company, m_name, m_phone, m_email;
    bool m_saving = false;
};
