/*
 * Runs sign-in and registration for two screens that share one base. An attempt with typed fields
 * checks them first, waits on the auth provider, shows a failure as a message and otherwise ends
 * in the screen's own goHome(); Google sign-in skips the field checks and lives in the base. The
 * coroutines may resume after the screen is gone, so they catch errors into a local text and test
 * a QPointer before using members.
 */
#include "auth/AuthScreenModel.h"
#include "auth/AuthForms.h"
#include "shell/Pages.h"
#include "errors/AppException.h"
#include "platform/Platform.h"
#include "providers/AuthProvider.h"
#include "services/ApiService.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"
#include <QPointer>

AuthScreenModel::AuthScreenModel(QObject *parent) : ScreenModel(parent) {}

void AuthScreenModel::setAuth(AuthProvider *auth)
{
    // Without this a replaced provider would go on triggering this model's changed signal. A null
    // provider is accepted: loading() is then false and the sign-in calls return early.
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    if (auth)
        connect(auth, &AuthProvider::changed, this, &AuthScreenModel::changed);
    emit changed();
}

// A Google flow waiting in the browser does not hold the form: signing in another way abandons it.
bool AuthScreenModel::loading() const { return m_auth && m_auth->isLoading() && !m_auth->isAwaitingBrowser(); }

bool AuthScreenModel::setErrors(const QVariantMap &errors)
{
    // Replaces the whole earlier set, so a corrected field loses its old error. With an empty text
    // for "email" and a problem for "password", only "password" is kept and the result is false.
    QVariantMap kept;
    for (auto it = errors.begin(); it != errors.end(); ++it)
        if (!it.value().toString().isEmpty())
            kept.insert(it.key(), it.value());
    m_errors = kept;
    emit changed();
    return kept.isEmpty();
}

bool AuthScreenModel::showFailure(const QString &prefix, const QString &failure)
{
    if (failure.isEmpty())
        return false;
    if (m_messages)
        m_messages->show(prefix + failure, MessageBar::Kind::Error);
    // True even when there is no message bar, so callers still stop after a failure.
    return true;
}

void AuthScreenModel::openLegal(const QString &path)
{
    // The path follows the server address directly, so it has to bring its own leading slash.
    const QString url = serverUrl() + path;
    const bool opened = m_launcher && m_launcher->launch(QUrl(url));
    if (!opened && m_messages)
        m_messages->show(QStringLiteral("Could not launch %1").arg(url));
}

QCoro::Task<void> AuthScreenModel::googleSignInAsync()
{
    if (!m_auth)
        co_return;
    QPointer<AuthScreenModel> self(this);
    QString failure;
    bool signedIn = false;
    try {
        signedIn = co_await m_auth->googleLogin();
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // The order matters: showFailure() is a member call and must not run on a model that is gone.
    if (!self || showFailure(googleFailurePrefix(), failure))
        co_return;
    // A flow that ends without a session and without an error leaves the screen as it is.
    if (signedIn)
        goHome();
}

bool LoginScreenModel::validate(const QString &email, const QString &password)
{
    QVariantMap errors;
    errors.insert(QStringLiteral("email"), AuthForms::checkEmail(email));
    errors.insert(QStringLiteral("password"), AuthForms::checkPassword(password));
    return setErrors(errors);
}

// The texts are taken by value because signIn() does not wait for the task: references could
// dangle once the login call suspends.
QCoro::Task<void> LoginScreenModel::signInAsync(QString email, QString password)
{
    if (!validate(email, password) || !m_auth)
        co_return;
    QPointer<LoginScreenModel> self(this);
    QString failure;
    try {
        co_await m_auth->login(email, password);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self || showFailure(QString(), failure))
        co_return;
    goHome();
}

void LoginScreenModel::openRegister()
{
    if (m_navigator)
        m_navigator->push(Page::Register);
}

void LoginScreenModel::forgotPassword()
{
    if (m_messages)
        m_messages->show(QStringLiteral("Ask your shop owner or platform administrator to reset your password."));
}

void LoginScreenModel::goHome()
{
    if (m_navigator)
        m_navigator->replace(Page::AppHome);
}

QStringList RegisterScreenModel::shopTypes() const { return AuthForms::shopTypes(); }

void RegisterScreenModel::setShopType(const QString &t)
{
    // Setting the same value again emits nothing, which keeps a two-way binding from looping.
    if (t == m_shopType)
        return;
    m_shopType = t;
    emit changed();
}

bool RegisterScreenModel::validate(const QString &name, const QString &email, const QString &password,
                                   const QString &confirmation)
{
    // All five checks run, so every faulty field is marked at once. The keys are the names to pass
    // to errorFor().
    QVariantMap errors;
    errors.insert(QStringLiteral("name"), AuthForms::checkName(name));
    errors.insert(QStringLiteral("shopType"), AuthForms::checkShopType(m_shopType));
    errors.insert(QStringLiteral("email"), AuthForms::checkEmail(email));
    errors.insert(QStringLiteral("password"), AuthForms::checkNewPassword(password));
    errors.insert(QStringLiteral("confirmation"), AuthForms::checkConfirmation(confirmation, password));
    return setErrors(errors);
}

QCoro::Task<void> RegisterScreenModel::signUpAsync(QString name, QString email, QString password, QString confirmation)
{
    if (!validate(name, email, password, confirmation) || !m_auth)
        co_return;
    if (m_shopType.isEmpty()) {
        if (m_messages)
            m_messages->show(QStringLiteral("Please select a shop type"), MessageBar::Kind::Info, 4000);
        co_return;
    }
    QPointer<RegisterScreenModel> self(this);
    QString failure;
    try {
        co_await m_auth->registerAccount(name, email, password, m_shopType);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self || showFailure(QStringLiteral("Registration Failed: "), failure))
        co_return;
    goHome();
}

void RegisterScreenModel::back()
{
    if (m_navigator)
        m_navigator->pop();
}

void RegisterScreenModel::goHome()
{
    // openRegister() pushes the registration page on top of the login page, so more than the top
    // page has to go here, unlike after a login.
    if (m_navigator)
        m_navigator->replaceAll(Page::AppHome);
}
