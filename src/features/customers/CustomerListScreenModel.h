#pragma once
#include <QtQml/qqmlregistration.h>
#include "ListScreenModel.h"
#include "RecordEditorModel.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <optional>

class AuthProvider;
class CustomerListModel;
class CustomerProvider;
class DialogHost;
class MessageBar;
class Navigator;
Q_MOC_INCLUDE("lists/CustomerListModel.h")

// The customer book: search as the user types, add, edit and delete, open one customer.
// Searches overlap freely; the holder keeps only the answer of the one started last.
class CustomerListScreenModel : public ListScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CustomerListModel *customers READ customers NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
public:
    explicit CustomerListScreenModel(QObject *parent = nullptr);

    void setCustomers(CustomerProvider *customers);

    CustomerListModel *customers() const { return m_list; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

    // What a search text asks the server: every customer when empty, the text from three
    // characters on, nothing for one or two.
    static std::optional<QString> keywordFor(const QString &text);
    // Two columns of cards only when the list is wider than 600.
    Q_INVOKABLE int columnsFor(double width) const { return width > 600 ? 2 : 1; }

    // First frame: every customer.
    Q_INVOKABLE void start();
    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }
    Q_INVOKABLE void addCustomer() { editFlow({}); }
    Q_INVOKABLE void editCustomer(int row) { editRow(row); }
    Q_INVOKABLE void deleteCustomer(int row) { deleteRow(row); }
    // Opens the detail of the row's customer; a record without an id does not open.
    Q_INVOKABLE void openCustomer(int row);

    QCoro::Task<void> editFlow(QJsonObject record) override;
    QCoro::Task<void> deleteFlow(QJsonObject record) override;

signals:
    void searchTextChanged();

private:
    QString recordId(const QJsonObject &record) const override;
    void search(const QString &keyword);

    QPointer<CustomerProvider> m_holder;
    CustomerListModel *m_list = nullptr;
    QString m_searchText;
};

// The "Add Customer" / "Edit Customer" dialog: its fields as typed, and saving them. A GSTIN
// (a registered buyer) is optional and checked before anything is sent.
class CustomerEditorModel : public RecordEditorModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the customer list")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QString mobile MEMBER m_mobile NOTIFY changed)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY changed)
    Q_PROPERTY(QString address MEMBER m_address NOTIFY changed)
    Q_PROPERTY(QString gstin READ gstin WRITE setGstin NOTIFY changed)
    Q_PROPERTY(QString gstinError READ gstinError NOTIFY changed)
public:
    // An empty record adds; a record with an id edits it.
    CustomerEditorModel(CustomerProvider *customers, MessageBar *messages, QJsonObject record,
                        std::optional<QString> userId, QObject *parent = nullptr);
    QString title() const { return isEdit() ? QStringLiteral("Edit Customer") : QStringLiteral("Add Customer"); }
    QString saveLabel() const { return isEdit() ? QStringLiteral("Update") : QStringLiteral("Create"); }
    void setFields(const QString &name, const QString &mobile, const QString &email, const QString &address);
    QString gstin() const { return m_gstin; }
    void setGstin(const QString &gstin);
    QString gstinError() const { return m_gstinError; }

    QCoro::Task<void> saveAsync() override;

private:
    QPointer<CustomerProvider> m_customers;
    QString m_name, m_mobile, m_email, m_address;
    // An address kept as an object (addressLine, city) goes back unchanged unless it was edited.
    QJsonValue m_storedAddress;
    QString m_prefilledAddress;
    QString m_gstin, m_storedGstin, m_gstinError;
};
