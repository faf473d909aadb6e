#pragma once
#include "ScreenModel.h"
#include "shell/DialogHost.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <functional>
#include <optional>

class AuthProvider;
class ListModelBase;
Q_MOC_INCLUDE("providers/AuthProvider.h")

// What a screen listing one holder's records shares (the customer book, the supplier list):
// the holder with the list model drawn from it, its loading flag, the signed-in user, rows read
// back as records, and editing or deleting a row's record after a question.
class ListScreenModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    explicit ListScreenModel(QObject *parent = nullptr) : ScreenModel(parent) {}
    void setAuth(AuthProvider *auth);
    bool loading() const { return m_loading && m_loading(); }

    virtual QCoro::Task<void> editFlow(QJsonObject record) = 0;
    virtual QCoro::Task<void> deleteFlow(QJsonObject record) = 0;

signals:
    void loadingChanged();

protected:
    // Follows `holder` (which may be null) through `list` from now on; the previous holder is
    // let go and its list deleted.
    template<typename Holder, typename List>
    void follow(Holder *holder, List *list)
    {
        if (m_followed)
            disconnect(m_followed, nullptr, this, nullptr);
        m_followed = holder;
        delete m_list;
        m_list = list;
        m_recordRole = List::RecordRole;
        m_loading = [h = QPointer<Holder>(holder)] { return h && h->isLoading(); };
        if (holder)
            connect(holder, &Holder::changed, this, &ListScreenModel::loadingChanged);
        emit changed();
        emit loadingChanged();
    }
    ListModelBase *list() const { return m_list; }
    // The record of a row; empty for a row that is not there.
    QJsonObject recordAt(int row) const;
    std::optional<QString> userId() const;
    // The record's id as its reader gives it; a record without one is neither edited nor deleted.
    virtual QString recordId(const QJsonObject &record) const = 0;
    void editRow(int row);
    void deleteRow(int row);

    struct Deletion {
        DialogHost::Question question;
        std::function<QCoro::Task<void>()> remove; // raises what the server refused
        QString doneMessage;
        // A refused session is the expiry handler's to tell, not this screen's.
        bool quietWhenSessionRefused = false;
    };
    // Asks the question, then deletes and says how it went (no dialogs or no holder: nothing).
    QCoro::Task<void> confirmAndDelete(Deletion deletion);

private:
    QPointer<QObject> m_followed;
    ListModelBase *m_list = nullptr;
    int m_recordRole = 0;
    std::function<bool()> m_loading;
    QPointer<AuthProvider> m_auth;
};
