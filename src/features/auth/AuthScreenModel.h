#pragma once
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include "ScreenModel.h"
#include <QStringList>
#include <QVariantMap>

class AuthProvider;
class Navigator;
class MessageBar;
class UrlLauncher;

// Behaviour shared by the sign-in and registration screens: Google sign-in and the legal links.
class AuthScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the sign-in and registration models")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY changed)
public:
    explicit AuthScreenModel(QObject *parent = nullptr);
    void setAuth(AuthProvider *auth);

    bool loading() const;
    // Field name → error text of the last validation (only fields that failed).
    QVariantMap errors() const { return m_errors; }
    // The error text of one field ("" when it passed).
    Q_INVOKABLE QString errorFor(const QString &field) const { return m_errors.value(field).toString(); }

    Q_INVOKABLE void googleSignIn() { googleSignInAsync(); }
    QCoro::Task<void> googleSignInAsync();
    Q_INVOKABLE void openPrivacyPolicy() { openLegal(QStringLiteral("/privacy-policy")); }
    Q_INVOKABLE void openTerms() { openLegal(QStringLiteral("/terms-and-conditions")); }

protected:
    // How this screen reaches home after a session was established, and its Google failure prefix.
    virtual void goHome() = 0;
    virtual QString googleFailurePrefix() const = 0;
    bool setErrors(const QVariantMap &errors); // true when there are none
    // Shows a failed account step's text after `prefix` as an error; false when it did not fail.
    bool showFailure(const QString &prefix, const QString &failure);
    void openLegal(const QString &path);

    AuthProvider *m_auth = nullptr;
    QVariantMap m_errors;
};

class LoginScreenModel : public AuthScreenModel {
    Q_OBJECT
    QML_ELEMENT
public:
    using AuthScreenModel::AuthScreenModel;
    Q_INVOKABLE bool validate(const QString &email, const QString &password);
    Q_INVOKABLE void signIn(const QString &email, const QString &password) { signInAsync(email, password); }
    QCoro::Task<void> signInAsync(QString email, QString password);
    Q_INVOKABLE void openRegister();
    // The backend offers no password reset: say who can help instead of doing nothing.
    Q_INVOKABLE void forgotPassword();
protected:
    void goHome() override;
    QString googleFailurePrefix() const override { return QStringLiteral("Google Login Failed: "); }
};

class RegisterScreenModel : public AuthScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList shopTypes READ shopTypes CONSTANT)
    Q_PROPERTY(QString shopType READ shopType WRITE setShopType NOTIFY changed)
public:
    using AuthScreenModel::AuthScreenModel;
    QStringList shopTypes() const;
    QString shopType() const { return m_shopType; }
    void setShopType(const QString &t);

    Q_INVOKABLE bool validate(const QString &name, const QString &email, const QString &password,
                              const QString &confirmation);
    Q_INVOKABLE void signUp(const QString &name, const QString &email, const QString &password,
                            const QString &confirmation)
    {
        signUpAsync(name, email, password, confirmation);
    }
    QCoro::Task<void> signUpAsync(QString name, QString email, QString password, QString confirmation);
    Q_INVOKABLE void back();
protected:
    void goHome() override;
    QString googleFailurePrefix() const override { return QStringLiteral("Google Sign-Up Failed: "); }
private:
    QString m_shopType;
};
