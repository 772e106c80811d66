/*
 * Reads and writes the e-invoice settings table through a SideHandle: one record with an empty
 * KUNDE for the firm, and one per customer key. The read functions return defaults when no record
 * exists. The write functions position the handle with editRecord, set every field and post, so
 * the first write creates the record. sellerIban and accountIban combine the firm's record with
 * the master data's bank fields into the IBAN that payments go to.
 */
#include "einvoice/settings.h"

#include "einvoice/iban.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "store/sidehandle.h"
#include "text/marks.h"

namespace einvoice {

namespace {

// The record of the key (the firm: ""), appended when there is none yet; the handle stands on it in
// edit or insert state.
void editRecord(store::SideHandle& h, const QString& key) {
    // When several records carry one key, the first found is used, both here and in goToRecord.
    const std::vector<int> found = h.matching(store::einvoiceSettings::KUNDE, key);
    if (found.empty()) {
        h->append();
        // A new record gets its key before the other fields, so after post it is found under that
        // key.
        h->setText(store::einvoiceSettings::KUNDE, key);
    } else {
        h->goTo(found.front());
        h->edit();
    }
}

bool goToRecord(store::SideHandle& h, const QString& key) {
    const std::vector<int> found = h.matching(store::einvoiceSettings::KUNDE, key);
    if (found.empty()) return false;
    h->goTo(found.front());
    return true;
}

} // namespace

QString deliveryLetter(Delivery d) {
    switch (d) {
    case Delivery::Hybrid:
        return QStringLiteral("Z");
    case Delivery::XRechnung:
        return QStringLiteral("X");
    case Delivery::Paper:
        break;
    }
    // Paper and any value outside the three enumerators both end here as "P".
    return QStringLiteral("P");
}

Delivery deliveryFromLetter(const QString& letter) {
    // Blanks and case are ignored, so " z" reads as Hybrid; an empty or unknown letter reads as
    // Paper.
    const QString l = letter.trimmed().toUpper();
    if (l == QLatin1String("Z")) return Delivery::Hybrid;
    if (l == QLatin1String("X")) return Delivery::XRechnung;
    return Delivery::Paper;
}

SellerSettings readSellerSettings(store::Database& db) {
    store::SideHandle h(db, store::handles::einvoiceSettings);
    SellerSettings s;
    if (!goToRecord(h, QString())) return s;
    s.iban = h->text(store::einvoiceSettings::IBAN).trimmed();
    s.bic = h->text(store::einvoiceSettings::BIC).trimmed();
    s.address = h->text(store::einvoiceSettings::E_ADRESSE).trimmed();
    return s;
}

void writeSellerSettings(store::Database& db, const SellerSettings& s) {
    store::SideHandle h(db, store::handles::einvoiceSettings);
    editRecord(h, QString());
    h->setText(store::einvoiceSettings::IBAN, compactIban(s.iban));
    // The BIC also goes through compactIban, so it is stored without blanks and in capitals, like
    // the IBAN.
    h->setText(store::einvoiceSettings::BIC, compactIban(s.bic));
    h->setText(store::einvoiceSettings::E_ADRESSE, s.address.trimmed());
    h->post();
}

BuyerSettings readBuyerSettings(store::Database& db, const QString& customer) {
    BuyerSettings s;
    const QString key = customer.trimmed();
    // An empty key would match the firm's record, so the defaults are returned instead.
    if (key.isEmpty()) return s;
    store::SideHandle h(db, store::handles::einvoiceSettings);
    if (!goToRecord(h, key)) return s;
    s.email = h->text(store::einvoiceSettings::E_MAIL).trimmed();
    s.reference = h->text(store::einvoiceSettings::LEITWEG).trimmed();
    s.vatId = h->text(store::einvoiceSettings::UST_ID).trimmed();
    s.publicBuyer = text::isYes(h->text(store::einvoiceSettings::OEFFENTL));
    s.delivery = deliveryFromLetter(h->text(store::einvoiceSettings::FORM));
    return s;
}

void writeBuyerSettings(store::Database& db, const QString& customer, const BuyerSettings& s) {
    const QString key = customer.trimmed();
    if (key.isEmpty()) return; // the empty key is the firm's record
    store::SideHandle h(db, store::handles::einvoiceSettings);
    editRecord(h, key);
    h->setText(store::einvoiceSettings::E_MAIL, s.email.trimmed());
    h->setText(store::einvoiceSettings::LEITWEG, s.reference.trimmed());
    // The VAT id is stored compacted: "de 123 456 789" becomes "DE123456789".
    h->setText(store::einvoiceSettings::UST_ID, compactIban(s.vatId));
    h->setText(store::einvoiceSettings::OEFFENTL, text::yesNo(s.publicBuyer));
    h->setText(store::einvoiceSettings::FORM, deliveryLetter(s.delivery));
    h->post();
}

QString sellerIban(store::Database& db, bool* entered) {
    const SellerSettings s = readSellerSettings(db);
    // There are three outcomes: a valid entered IBAN (entered true), an entered but invalid one
    // (empty, entered false), or no entry, which falls back to the master data.
    if (entered) *entered = false;
    if (!s.iban.isEmpty() && ibanValid(s.iban)) {
        if (entered) *entered = true;
        return compactIban(s.iban);
    }
    if (!s.iban.isEmpty()) return {}; // a wrong IBAN is not replaced by a guess
    return accountIban(db);
}

QString accountIban(store::Database& db) {
    store::MasterData master(db);
    // Many firms write their IBAN into the account field ("IBAN DE51 5209 …"): a valid one counts
    // as it stands; otherwise a German bank code and account number give the IBAN.
    QString written = compactIban(master.text(store::masterData::KONTO));
    // "IBAN DE51 5209 …" compacts to "IBANDE515209…", and cutting the prefix leaves the IBAN
    // itself.
    if (written.startsWith(QLatin1String("IBAN"))) written = written.mid(4);
    if (ibanValid(written)) return written;
    // germanIban strips blanks itself and returns empty when KONTO holds letters, so an invalid
    // IBAN written there gives an empty result.
    return germanIban(master.text(store::masterData::BLZ), master.text(store::masterData::KONTO));
}

} // namespace einvoice
