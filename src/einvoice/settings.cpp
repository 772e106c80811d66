#include "einvoice/settings.h"

#include "einvoice/iban.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "store/sidehandle.h"
#include "text/marks.h"

namespace einvoice {

namespace {

const QString table = QStringLiteral("erechnung");

// The record of the key (the firm: ""), appended when there is none yet; the handle stands on it in
// edit or insert state.
void editRecord(store::SideHandle& h, const QString& key) {
    const std::vector<int> found = h.matching(QStringLiteral("KUNDE"), key);
    if (found.empty()) {
        h->append();
        h->setText(QStringLiteral("KUNDE"), key);
    } else {
        h->goTo(found.front());
        h->edit();
    }
}

bool goToRecord(store::SideHandle& h, const QString& key) {
    const std::vector<int> found = h.matching(QStringLiteral("KUNDE"), key);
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
    return QStringLiteral("P");
}

Delivery deliveryFromLetter(const QString& letter) {
    const QString l = letter.trimmed().toUpper();
    if (l == QLatin1String("Z")) return Delivery::Hybrid;
    if (l == QLatin1String("X")) return Delivery::XRechnung;
    return Delivery::Paper;
}

SellerSettings readSellerSettings(store::Database& db) {
    store::SideHandle h(db, table);
    SellerSettings s;
    if (!goToRecord(h, QString())) return s;
    s.iban = h->text(QStringLiteral("IBAN")).trimmed();
    s.bic = h->text(QStringLiteral("BIC")).trimmed();
    s.address = h->text(QStringLiteral("E_ADRESSE")).trimmed();
    return s;
}

void writeSellerSettings(store::Database& db, const SellerSettings& s) {
    store::SideHandle h(db, table);
    editRecord(h, QString());
    h->setText(QStringLiteral("IBAN"), compactIban(s.iban));
    h->setText(QStringLiteral("BIC"), compactIban(s.bic));
    h->setText(QStringLiteral("E_ADRESSE"), s.address.trimmed());
    h->post();
}

BuyerSettings readBuyerSettings(store::Database& db, const QString& customer) {
    BuyerSettings s;
    const QString key = customer.trimmed();
    if (key.isEmpty()) return s;
    store::SideHandle h(db, table);
    if (!goToRecord(h, key)) return s;
    s.email = h->text(QStringLiteral("E_MAIL")).trimmed();
    s.reference = h->text(QStringLiteral("LEITWEG")).trimmed();
    s.vatId = h->text(QStringLiteral("UST_ID")).trimmed();
    s.publicBuyer = text::isYes(h->text(QStringLiteral("OEFFENTL")));
    s.delivery = deliveryFromLetter(h->text(QStringLiteral("FORM")));
    return s;
}

void writeBuyerSettings(store::Database& db, const QString& customer, const BuyerSettings& s) {
    const QString key = customer.trimmed();
    if (key.isEmpty()) return; // the empty key is the firm's record
    store::SideHandle h(db, table);
    editRecord(h, key);
    h->setText(QStringLiteral("E_MAIL"), s.email.trimmed());
    h->setText(QStringLiteral("LEITWEG"), s.reference.trimmed());
    h->setText(QStringLiteral("UST_ID"), compactIban(s.vatId));
    h->setText(QStringLiteral("OEFFENTL"), text::yesNo(s.publicBuyer));
    h->setText(QStringLiteral("FORM"), deliveryLetter(s.delivery));
    h->post();
}

QString sellerIban(store::Database& db, bool* entered) {
    const SellerSettings s = readSellerSettings(db);
    if (entered) *entered = false;
    if (!s.iban.isEmpty() && ibanValid(s.iban)) {
        if (entered) *entered = true;
        return compactIban(s.iban);
    }
    if (!s.iban.isEmpty()) return {}; // a wrong IBAN is not replaced by a guess
    store::MasterData master(db);
    return germanIban(master.text(QStringLiteral("BLZ")), master.text(QStringLiteral("KONTO")));
}

} // namespace einvoice
