#pragma once
#include <QtQml/qqmlregistration.h>
#include "ScreenModel.h"
#include "models/ShopDetails.h"
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>

class AuthProvider;
class SaleQueue;
class DialogHost;
class MessageBar;
class Navigator;
class ThemeProvider;
class KeyValueStore;
class OrderProvider;

// What the account screens show of the signed-in user. Shared by the profile and the editor.
namespace AccountText {
// The placeholder shown when the account has no e-mail address (not a real mailbox).
inline constexpr const char *kPlaceholderEmail = "owner@example.com";
// First character of the name upper-cased; "U" without a name.
QString badgeLetter(const QString &name);
// The role pill: the role upper-cased ("ADMIN" when the account names none).
QString rolePill(const QString &role);
// Initials of a name: first letters of its first and last words, "U" when it has none.
QString initials(const QString &name);
// "System", "Light" or "Dark" for a theme mode name.
QString themeLabel(const QString &modeName);
}

// The profile screen: who is signed in, the theme, update alerts and sign-out.
class ProfileScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString badgeLetter READ badgeLetter NOTIFY changed)
    Q_PROPERTY(QString rolePill READ rolePill NOTIFY changed)
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(QString themeLabel READ themeLabel NOTIFY changed)
    Q_PROPERTY(bool autoUpdateEnabled READ autoUpdateEnabled NOTIFY changed)
    Q_PROPERTY(bool savingPreference READ savingPreference NOTIFY changed)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY changed)
    Q_PROPERTY(QString tillSubtitle READ tillSubtitle NOTIFY changed)
    Q_PROPERTY(bool tillShown READ tillShown NOTIFY changed)
public:
    explicit ProfileScreenModel(QObject *parent = nullptr);

    void setAuth(AuthProvider *auth);
    // Signing out asks first while sales wait here.
    void setSaleQueue(SaleQueue *queue);
    void setTheme(ThemeProvider *theme);

    QString name() const;
    QString email() const;
    QString badgeLetter() const;
    QString rolePill() const;
    QString themeMode() const;
    QString themeLabel() const { return AccountText::themeLabel(themeMode()); }
    bool autoUpdateEnabled() const;
    bool savingPreference() const { return m_savingPreference; }
    bool signingOut() const { return m_signingOut; }

    Q_INVOKABLE void editProfile();
    // The till's settings (its printer and cash drawer).
    Q_INVOKABLE void openSettings();
    // The theme sheet; the chosen mode is applied and kept.
    Q_INVOKABLE void chooseTheme() { chooseThemeAsync(); }
    QCoro::Task<void> chooseThemeAsync();
    // The update-alerts switch; a failure is shown and the switch keeps the holder's value.
    Q_INVOKABLE void setAutoUpdate(bool enabled) { setAutoUpdateAsync(enabled); }
    QCoro::Task<void> setAutoUpdateAsync(bool enabled);
    // Asks, signs out and leaves for the sign-in screen.
    Q_INVOKABLE void logout() { logoutAsync(); }
    QCoro::Task<void> logoutAsync();

    // This machine's preferences (its till code) and the orders holder that knows the shop's
    // last numbers of a series.
    void setTill(KeyValueStore *prefs, OrderProvider *orders);
    // "Till code A": the till row's second line.
    QString tillSubtitle() const;
    // A shop's account has a till; the platform operator's has none.
    bool tillShown() const;
    // The till's settings; the owner may change its code there.
    Q_INVOKABLE void openTillSettings() { tillSettingsAsync(); }
    QCoro::Task<void> tillSettingsAsync();

private:
    QString userText(const char *key) const;

    QPointer<AuthProvider> m_auth;
    QPointer<SaleQueue> m_queue;
    QPointer<ThemeProvider> m_theme;
    bool m_savingPreference = false;
    bool m_signingOut = false;
    KeyValueStore *m_prefs = nullptr;
    QPointer<OrderProvider> m_orders;
};

// The profile editor: name, e-mail, phone and shop type, and the shop's details for its tax
// invoices and UPI payments (the owner's to edit), filled once when it opens.
class EditProfileScreenModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showsShop READ showsShop NOTIFY changed)
    Q_PROPERTY(bool shopEditable READ shopEditable NOTIFY changed)
    Q_PROPERTY(QString shopLegalName READ shopLegalName WRITE setShopLegalName NOTIFY changed)
    Q_PROPERTY(QString shopAddress READ shopAddress WRITE setShopAddress NOTIFY changed)
    Q_PROPERTY(QStringList stateChoices READ stateChoices CONSTANT)
    Q_PROPERTY(int shopStateIndex READ shopStateIndex WRITE setShopStateIndex NOTIFY changed)
    Q_PROPERTY(QString gstin READ gstin WRITE setGstin NOTIFY changed)
    Q_PROPERTY(QString upiId READ upiId WRITE setUpiId NOTIFY changed)
    Q_PROPERTY(QString upiPayeeName READ upiPayeeName WRITE setUpiPayeeName NOTIFY changed)
    Q_PROPERTY(QString gstinError READ gstinError NOTIFY changed)
    Q_PROPERTY(QString upiIdError READ upiIdError NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
    Q_PROPERTY(QString shopType READ shopType WRITE setShopType NOTIFY changed)
    Q_PROPERTY(QStringList shopTypes READ shopTypes NOTIFY changed)
    Q_PROPERTY(int shopTypeIndex READ shopTypeIndex NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString displayEmail READ displayEmail NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(QString rolePill READ rolePill NOTIFY changed)
    Q_PROPERTY(QString shopTypePill READ shopTypePill NOTIFY changed)
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    Q_PROPERTY(QString shopTypeError READ shopTypeError NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
public:
    explicit EditProfileScreenModel(QObject *parent = nullptr);

    static QStringList standardShopTypes();

    void setAuth(AuthProvider *auth);

    QString name() const { return m_name; }
    QString email() const { return m_email; }
    QString phone() const { return m_phone; }
    QString shopType() const { return m_shopType; }
    void setName(const QString &v);
    void setEmail(const QString &v);
    void setPhone(const QString &v);
    void setShopType(const QString &v);
    QStringList shopTypes() const;
    int shopTypeIndex() const { return shopTypes().indexOf(m_shopType); }

    QString displayName() const;
    QString displayEmail() const;
    QString initials() const { return AccountText::initials(displayName()); }
    QString rolePill() const;
    QString shopTypePill() const { return m_shopType.isEmpty() ? QStringLiteral("No Shop Type") : m_shopType; }
    QString nameError() const { return m_nameError; }
    QString emailError() const { return m_emailError; }
    QString shopTypeError() const { return m_shopTypeError; }

    // Only the owner changes the shop's details; a cashier sees the owner's.
    bool shopEditable() const { return m_shopEditable; }
    // The platform operator's account belongs to no shop.
    bool showsShop() const { return m_storedRole != QLatin1String("super_admin"); }
    QString shopLegalName() const { return m_shop.legalName; }
    QString shopAddress() const { return m_shop.address; }
    QString shopState() const { return m_shop.state; }
    QString gstin() const { return m_shop.gstin; }
    QString upiId() const { return m_shop.upiId; }
    QString upiPayeeName() const { return m_shop.upiPayeeName; }
    void setShopLegalName(const QString &v);
    void setShopAddress(const QString &v);
    void setShopState(const QString &code);
    void setGstin(const QString &v);
    void setUpiId(const QString &v);
    void setUpiPayeeName(const QString &v);
    // "Not set" followed by the states by name, in code order; index 0 is no state.
    static QStringList stateChoices();
    // -1 for a stored code that names no state.
    int shopStateIndex() const;
    void setShopStateIndex(int index);
    QString gstinError() const { return m_gstinError; }
    QString upiIdError() const { return m_upiIdError; }

    bool saving() const;
    QString saveLabel() const { return saving() ? QStringLiteral("Saving Changes...") : QStringLiteral("Save Changes"); }

    // Checks the fields (messages under them) and sends the change; true when it was sent.
    Q_INVOKABLE bool validate();
    Q_INVOKABLE void submit() { submitAsync(); }
    QCoro::Task<void> submitAsync();
    Q_INVOKABLE void cancel();

signals:
    void saved();

private:
    void fill();
    void setShopText(QString ShopDetails::*member, const QString &v);
    // The messages of the shop's details; both empty when they may be saved.
    void checkShop();
    // What goes to the backend: trimmed, the GSTIN in upper case.
    ShopDetails shopToSend() const;

    QPointer<AuthProvider> m_auth;
    bool m_shopEditable = false;
    ShopDetails m_shop;
    // The shop's messages follow the typing once a save has shown them.
    bool m_shopChecked = false;
    QString m_gstinError, m_upiIdError;
    bool m_filled = false;
    QString m_name, m_email, m_phone, m_shopType, m_storedRole;
    // A shop type the account had that is not one of the standard ones: kept as a choice.
    QString m_extraShopType;
    QString m_nameError, m_emailError, m_shopTypeError;
};
