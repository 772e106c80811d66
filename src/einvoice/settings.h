#pragma once

// What e-invoices need that the firm's and the customers' tables do not hold, kept in E_RECH.DBF
// (handle "erechnung"): the firm's record has an empty KUNDE, every other record belongs to the
// customer of its KUNDE.

#include <QString>
#include <optional>

namespace store {
class Database;
}

namespace einvoice {

// How a customer wants the invoices (FORM): on paper, as PDF with the e-invoice inside, or as an
// XRechnung file.
enum class Delivery { Paper, Hybrid, XRechnung };
QString deliveryLetter(Delivery d);                 // "P", "Z", "X"
Delivery deliveryFromLetter(const QString& letter); // anything else is paper

struct SellerSettings {
    QString iban; // as entered; empty: derived from BLZ and KONTO of the master data
    QString bic;
    QString address; // the firm's electronic address; empty: the MAIL of the master data
};

struct BuyerSettings {
    QString email;
    QString reference; // buyer reference, for public buyers the Leitweg-ID
    QString vatId;     // the customer's USt-IdNr. (reverse charge needs it)
    bool publicBuyer = false;
    Delivery delivery = Delivery::Paper;
};

SellerSettings readSellerSettings(store::Database& db);
void writeSellerSettings(store::Database& db, const SellerSettings& s);
// A customer without a record of their own gets the defaults (paper, nothing entered).
BuyerSettings readBuyerSettings(store::Database& db, const QString& customer);
void writeBuyerSettings(store::Database& db, const QString& customer, const BuyerSettings& s);

// The IBAN payments go to: the one entered when it is valid, else the one of the master data's bank
// account (accountIban); empty when neither gives one. `entered` says which it was.
QString sellerIban(store::Database& db, bool* entered = nullptr);
// The IBAN of the firm's bank account in the master data: an IBAN written into "Konto", or the one a
// German bank code and account number give; empty when neither does.
QString accountIban(store::Database& db);

} // namespace einvoice
