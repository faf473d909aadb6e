#include "ProfileScreenModel.h"
#include "TillSettingsModel.h"
#include "models/TaxInvoice.h"
#include "providers/InvoiceSeries.h"
#include "providers/OrderProvider.h"
#include "shell/DialogModel.h"
#include "providers/BusyGuard.h"
#include "errors/AppException.h"
#include "shell/Pages.h"
#include "models/Gst.h"
#include "models/JsonRead.h"
#include "providers/AuthProvider.h"
#include "providers/ThemeProvider.h"
#include "shell/SignOut.h"
#include "store/SaleQueue.h"
#include "shell/DialogHost.h"
#include "shell/MessageBar.h"
#include "shell/Navigator.h"

#include <QDebug>
#include <QRegularExpression>

namespace AccountText {
QString badgeLetter(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("U") : name.left(1).toUpper();
}

QString rolePill(const QString &role)
{
    return role.isEmpty() ? QStringLiteral("ADMIN") : role.toUpper();
}

QString initials(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList parts = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("U");
    if (parts.size() == 1)
        return parts.first().left(1).toUpper();
    return (parts.first().left(1) + parts.last().left(1)).toUpper();
}

QString themeLabel(const QString &modeName)
{
    if (modeName == QLatin1String("light"))
        return QStringLiteral("Light");
    if (modeName == QLatin1String("dark"))
        return QStringLiteral("Dark");
    return QStringLiteral("System");
}
} // namespace AccountText

namespace {
QString fieldOf(const AuthProvider *auth, const char *key)
{
    if (!auth || !auth->user())
        return QString();
    const QJsonValue v = auth->user()->value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QString() : JsonRead::textForm(v);
}

// A failure as the account screens show it: the text without the plain-error prefix.
QString shownError(const std::exception &e)
{
    QString text = errorText(e);
    const int at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, 11);
    return text;
}
} // namespace

// --- profile ---

ProfileScreenModel::ProfileScreenModel(QObject *parent) : ScreenModel(parent) {}

void ProfileScreenModel::setAuth(AuthProvider *auth)
{
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    if (auth)
        connect(auth, &AuthProvider::changed, this, &ScreenModel::changed);
    emit changed();
}

void ProfileScreenModel::setTheme(ThemeProvider *theme)
{
    if (m_theme)
        disconnect(m_theme, nullptr, this, nullptr);
    m_theme = theme;
    if (theme)
        connect(theme, &ThemeProvider::changed, this, &ScreenModel::changed);
    emit changed();
}

void ProfileScreenModel::setTill(KeyValueStore *prefs, OrderProvider *orders)
{
    m_prefs = prefs;
    m_orders = orders;
    emit changed();
}

QString ProfileScreenModel::tillSubtitle() const
{
    return QStringLiteral("Till code ") + InvoiceSeries(m_prefs).tillCode();
}

bool ProfileScreenModel::tillShown() const
{
    return m_auth && !m_auth->isSuperAdmin();
}

QCoro::Task<void> ProfileScreenModel::tillSettingsAsync()
{
    if (!m_dialogs || !tillShown())
        co_return;
    const QPointer<ProfileScreenModel> self(this);
    const std::optional<QJsonObject> user = m_auth ? m_auth->user() : std::nullopt;
    const bool registered = user && TaxInvoice::Seller::fromUser(*user).registered();
    DialogModel<TillSettingsModel> model(new TillSettingsModel(m_prefs, m_orders, m_messages, m_auth && m_auth->isAdmin(),
                                                               registered, now().date(), this));
    co_await m_dialogs->open(QStringLiteral("tillSettings"), model.properties());
    if (self)
        emit changed();
}

QString ProfileScreenModel::userText(const char *key) const { return fieldOf(m_auth, key); }

QString ProfileScreenModel::name() const
{
    const QString n = userText("name");
    return n.isEmpty() ? QStringLiteral("User Name") : n;
}

QString ProfileScreenModel::email() const
{
    const QString e = userText("email");
    return e.isEmpty() ? QString::fromLatin1(AccountText::kPlaceholderEmail) : e;
}

QString ProfileScreenModel::badgeLetter() const { return AccountText::badgeLetter(userText("name")); }
QString ProfileScreenModel::rolePill() const { return AccountText::rolePill(userText("role")); }
QString ProfileScreenModel::themeMode() const { return m_theme ? m_theme->themeModeName() : QStringLiteral("system"); }
bool ProfileScreenModel::autoUpdateEnabled() const { return m_auth && m_auth->autoUpdateEnabled(); }

void ProfileScreenModel::editProfile()
{
    if (m_navigator)
        m_navigator->push(Page::EditProfile);
}

void ProfileScreenModel::openSettings()
{
    if (m_navigator)
        m_navigator->push(Page::PrinterSettings);
}

QCoro::Task<void> ProfileScreenModel::chooseThemeAsync()
{
    if (!m_dialogs)
        co_return;
    QPointer<ProfileScreenModel> self(this);
    QVariantMap args;
    args.insert(QStringLiteral("current"), themeMode());
    const QVariant chosen = co_await m_dialogs->open(QStringLiteral("themeSheet"), args);
    if (!self || !m_theme || chosen.toString().isEmpty())
        co_return;
    m_theme->setThemeModeName(chosen.toString());
}

QCoro::Task<void> ProfileScreenModel::setAutoUpdateAsync(bool enabled)
{
    if (!m_auth || m_savingPreference)
        co_return;
    QPointer<ProfileScreenModel> self(this);
    QString failure;
    try {
        // Lowering the flag sends the switch back to what the holder reports.
        co_await whileBusy(this, m_savingPreference, [this] { emit changed(); },
                           [&] { return m_auth->updateAutoUpdatePreference(enabled); });
    } catch (const std::exception &e) {
        // A refused session is the expiry handler's to tell.
        if (!isSessionRejection(e))
            failure = errorText(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty() && m_messages)
        m_messages->show(failure, MessageBar::Kind::Error);
}

QCoro::Task<void> ProfileScreenModel::logoutAsync()
{
    if (!m_auth || !m_dialogs || m_signingOut)
        co_return;
    QPointer<ProfileScreenModel> self(this);
    // Named first: GCC 12 destroys a braced temporary inside a co_await twice.
    const DialogHost::Question question = waitingSalesQuestion(m_queue).value_or(DialogHost::Question{
        QStringLiteral("Logout"), QStringLiteral("Are you sure you want to logout?"), QStringLiteral("Logout"),
        QStringLiteral("Cancel"), true});
    const bool answer = co_await m_dialogs->ask(question);
    if (!self || !answer || !m_auth)
        co_return;
    m_signingOut = true;
    emit changed();
    co_await signOut(m_auth, m_navigator);
    if (!self)
        co_return;
    m_signingOut = false;
    emit changed();
}

// --- editor ---

EditProfileScreenModel::EditProfileScreenModel(QObject *parent) : ScreenModel(parent) {}

QStringList EditProfileScreenModel::standardShopTypes()
{
    return {QStringLiteral("Grocery"),    QStringLiteral("Electronics"), QStringLiteral("Fashion"),
            QStringLiteral("Restaurant"), QStringLiteral("Pharmacy"),    QStringLiteral("Hardware"),
            QStringLiteral("Beauty"),     QStringLiteral("Sports"),      QStringLiteral("Automotive"),
            QStringLiteral("General Store")};
}

void EditProfileScreenModel::setAuth(AuthProvider *auth)
{
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    // Only the busy flag follows the holder; the fields are the user's once filled.
    if (auth)
        connect(auth, &AuthProvider::changed, this, &ScreenModel::changed);
    fill();
}

void EditProfileScreenModel::fill()
{
    if (m_filled || !m_auth)
        return;
    m_filled = true;
    m_name = fieldOf(m_auth, "name");
    m_email = fieldOf(m_auth, "email");
    m_phone = fieldOf(m_auth, "phone");
    m_shopType = fieldOf(m_auth, "shopType");
    m_storedRole = fieldOf(m_auth, "role");
    if (!m_shopType.isEmpty() && !standardShopTypes().contains(m_shopType))
        m_extraShopType = m_shopType;
    m_shopEditable = m_auth->isAdmin();
    m_shop = m_auth->shopDetails();
    emit changed();
}

void EditProfileScreenModel::setShopText(QString ShopDetails::*member, const QString &v)
{
    if (!m_shopEditable || m_shop.*member == v)
        return;
    m_shop.*member = v;
    if (m_shopChecked)
        checkShop();
    emit changed();
}

void EditProfileScreenModel::setShopLegalName(const QString &v) { setShopText(&ShopDetails::legalName, v); }
void EditProfileScreenModel::setShopAddress(const QString &v) { setShopText(&ShopDetails::address, v); }
void EditProfileScreenModel::setShopState(const QString &code) { setShopText(&ShopDetails::state, code); }
void EditProfileScreenModel::setGstin(const QString &v) { setShopText(&ShopDetails::gstin, v); }
void EditProfileScreenModel::setUpiId(const QString &v) { setShopText(&ShopDetails::upiId, v); }
void EditProfileScreenModel::setUpiPayeeName(const QString &v) { setShopText(&ShopDetails::upiPayeeName, v); }

QStringList EditProfileScreenModel::stateChoices()
{
    QStringList choices{QStringLiteral("Not set")};
    for (const Gst::State &state : Gst::states())
        choices << state.name;
    return choices;
}

int EditProfileScreenModel::shopStateIndex() const
{
    if (m_shop.state.isEmpty())
        return 0;
    const QList<Gst::State> &states = Gst::states();
    for (qsizetype i = 0; i < states.size(); ++i)
        if (states[i].code == m_shop.state)
            return int(i) + 1;
    return -1;
}

void EditProfileScreenModel::setShopStateIndex(int index)
{
    const QList<Gst::State> &states = Gst::states();
    if (index < 0 || index > states.size())
        return;
    setShopState(index == 0 ? QString() : states[index - 1].code);
}

void EditProfileScreenModel::checkShop()
{
    const ShopDetails shop = shopToSend();
    m_gstinError = shop.gstin.isEmpty() ? QString() : Gst::gstinMessage(Gst::checkGstin(shop.gstin, shop.state));
    m_upiIdError = shop.upiId.isEmpty() || isUpiId(shop.upiId)
                       ? QString()
                       : QStringLiteral("Enter a UPI ID such as shopname@bank");
}

ShopDetails EditProfileScreenModel::shopToSend() const
{
    return {.legalName = m_shop.legalName.trimmed(),
            .address = m_shop.address.trimmed(),
            .state = m_shop.state,
            .gstin = Gst::normalGstin(m_shop.gstin),
            .upiId = m_shop.upiId.trimmed(),
            .upiPayeeName = m_shop.upiPayeeName.trimmed()};
}

QStringList EditProfileScreenModel::shopTypes() const
{
    QStringList types = standardShopTypes();
    if (!m_extraShopType.isEmpty())
        types << m_extraShopType;
    return types;
}

void EditProfileScreenModel::setName(const QString &v)
{
    if (m_name == v)
        return;
    m_name = v;
    emit changed();
}

void EditProfileScreenModel::setEmail(const QString &v)
{
    if (m_email == v)
        return;
    m_email = v;
    emit changed();
}

void EditProfileScreenModel::setPhone(const QString &v)
{
    if (m_phone == v)
        return;
    m_phone = v;
    emit changed();
}

void EditProfileScreenModel::setShopType(const QString &v)
{
    if (m_shopType == v)
        return;
    m_shopType = v;
    if (!v.isEmpty())
        m_shopTypeError.clear();
    emit changed();
}

QString EditProfileScreenModel::displayName() const
{
    const QString n = m_name.trimmed();
    return n.isEmpty() ? QStringLiteral("Your Name") : n;
}

QString EditProfileScreenModel::displayEmail() const
{
    const QString e = m_email.trimmed();
    return e.isEmpty() ? QString::fromLatin1(AccountText::kPlaceholderEmail) : e;
}

QString EditProfileScreenModel::rolePill() const { return AccountText::rolePill(m_storedRole); }
bool EditProfileScreenModel::saving() const { return m_auth && m_auth->isUpdatingProfile(); }

bool EditProfileScreenModel::validate()
{
    m_nameError = m_name.trimmed().isEmpty() ? QStringLiteral("Please enter your name") : QString();
    const QString email = m_email.trimmed();
    if (email.isEmpty())
        m_emailError = QStringLiteral("Please enter your email");
    else if (!email.contains(QLatin1Char('@')) || !email.contains(QLatin1Char('.')))
        m_emailError = QStringLiteral("Please enter a valid email");
    else
        m_emailError.clear();
    m_shopTypeError = m_shopType.isEmpty() ? QStringLiteral("Please select a shop type") : QString();
    // A cashier's form holds the owner's details, which are not theirs to check or send.
    if (m_shopEditable) {
        m_shopChecked = true;
        checkShop();
    }
    emit changed();
    return m_nameError.isEmpty() && m_emailError.isEmpty() && m_shopTypeError.isEmpty() && m_gstinError.isEmpty()
           && m_upiIdError.isEmpty();
}

QCoro::Task<void> EditProfileScreenModel::submitAsync()
{
    if (!m_auth || saving() || !validate())
        co_return;
    QPointer<EditProfileScreenModel> self(this);
    QString failure;
    bool rejected = false;
    // Named first: GCC 12 destroys some temporaries inside a co_await twice.
    std::optional<ShopDetails> shop;
    if (m_shopEditable)
        shop = shopToSend();
    try {
        co_await m_auth->updateProfile(m_name.trimmed(), m_email.trimmed(), m_phone.trimmed(), m_shopType, shop);
    } catch (const std::exception &e) {
        failure = shownError(e);
        rejected = isSessionRejection(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        // The form keeps what was typed; a refused session is the expiry handler's to tell.
        if (m_messages && !rejected)
            m_messages->show(failure, MessageBar::Kind::Error);
        emit changed();
        co_return;
    }
    if (m_messages)
        m_messages->show(QStringLiteral("Profile updated successfully"), MessageBar::Kind::Success);
    emit saved();
    if (m_navigator)
        m_navigator->pop();
}

void EditProfileScreenModel::cancel()
{
    if (m_navigator)
        m_navigator->pop();
}

void ProfileScreenModel::setSaleQueue(SaleQueue *queue)
{
    m_queue = queue;
}
