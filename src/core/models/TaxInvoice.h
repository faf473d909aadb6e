#pragma once
#include "models/Gst.h"
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// A sale's bill as a GST tax invoice: the seller's details, the invoice number, the place of
// supply, each line with its HSN code and rate as sold, the tax by rate and the total in words.
// Made only for a registered shop (its owner's account carries a GSTIN). A return's credit note
// is the same document with its own number, the invoice it credits and the returned lines.
struct TaxInvoice {
    enum class Kind { Invoice, CreditNote };
    struct Seller {
        QString legalName;
        QString address;
        QString state;  // GST state code
        QString gstin;
        // The owner's account as the backend answers it (a cashier's carries the owner's).
        static Seller fromUser(const QJsonObject &user);
        bool registered() const { return !gstin.isEmpty(); }
    };
    struct Line {
        QString name;
        QString hsnCode;   // empty: none on record
        qint64 qty = 0;
        qint64 ratePaise = 0;    // unit price before tax
        qint64 taxablePaise = 0; // qty × unit price
        double gstRate = 0;
        bool rateKnown = true;   // false: the backend kept no rate with the line
    };

    // A registered buyer (B2B): the place of supply is its GSTIN's state.
    struct Buyer {
        QString gstin;
        QString address;
    };

    Kind kind = Kind::Invoice;
    Seller seller;
    Buyer buyer;               // empty for a sale to a consumer
    QString invoiceNo;         // the document's own number (a credit note's: its credit note number)
    QString originalInvoiceNo; // a credit note's: the invoice it credits
    QDate originalInvoiceDate;
    QString placeOfSupply;     // "29 Karnataka"
    Gst::Supply supply = Gst::Supply::IntraState;
    bool unionTerritory = false; // the state half is UTGST
    QList<Line> lines;
    QList<Gst::RateTotal> rates;
    qint64 taxPaise = 0;
    qint64 discountPaise = 0;
    qint64 totalPaise = 0;
    QString totalInWords;

    // What the till sold a product at, for a line whose record does not say (a backend that
    // keeps no rate or code with its lines).
    struct SoldAs {
        double gstRate = 0;
        QString hsnCode;
    };
    // None for an unregistered shop. A buyer's GSTIN makes it a B2B invoice whose place of
    // supply is the buyer's state.
    static std::optional<TaxInvoice> of(const QJsonObject &order, const Seller &seller, const Buyer &buyer = {},
                                        const QHash<QString, SoldAs> &soldAs = {});
    // Whether returning this order issues a credit note: the shop is registered and the sale
    // was numbered as a tax invoice (a sale made before registration, or through a backend
    // that keeps no numbers, has no invoice to credit).
    static bool creditsInvoice(const QJsonObject &order, const Seller &seller);
    // The credit note of a return; its number is the order's `creditNoteNo` (empty before the
    // return is sent). `returnedQty`: how many of each line come back, in line order; empty
    // for the whole sale. The whole sale's credit note repeats the invoice's figures exactly
    // (the tax it booked, the discount, the total); a part has each rate's tax rounded once
    // and the bill's discount in proportion. None when creditsInvoice() does not hold.
    static std::optional<TaxInvoice> creditNote(const QJsonObject &order, const Seller &seller, const Buyer &buyer = {},
                                                const QList<qint64> &returnedQty = {},
                                                const QHash<QString, SoldAs> &soldAs = {});
    bool isCreditNote() const { return kind == Kind::CreditNote; }
    // "Tax Invoice" or "Credit Note".
    QString title() const;
    // What the document's own number is called: "Invoice No" or "Credit Note No".
    QString numberLabel() const;
    // "CGST 9%" / "SGST 9%" / "UTGST 9%" / "IGST 18%" labels for a rate's parts.
    QString centralLabel(double rate) const;
    QString stateLabel(double rate) const;
    QString integratedLabel(double rate) const;
};
