#pragma once
#include <QJsonObject>
#include <QString>

// The shop's details that a tax invoice and a UPI payment need. The backend keeps them on the
// owner's account and answers them in every user record; a cashier's record carries the
// owner's. A backend that knows none of them leaves them all empty.
struct ShopDetails {
    QString legalName;
    QString address;
    QString state; // GST state code as text ("29"), empty when not chosen
    QString gstin; // empty for an unregistered shop
    QString upiId;
    QString upiPayeeName;

    // From an account record: each member as text, empty when missing or null.
    static ShopDetails of(const QJsonObject &user);
    bool operator==(const ShopDetails &) const = default;
};

namespace ShopDetailsKey {
inline constexpr const char *kLegalName = "shopLegalName";
inline constexpr const char *kAddress = "shopAddress";
inline constexpr const char *kState = "shopState";
inline constexpr const char *kGstin = "gstin";
inline constexpr const char *kUpiId = "upiId";
inline constexpr const char *kUpiPayeeName = "upiPayeeName";
}

// A UPI address as a payer's app reads it: one "@" between two non-empty parts, no blanks.
bool isUpiId(const QString &upiId);
