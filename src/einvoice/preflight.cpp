/*
 * Collects German messages for what an e-invoice still lacks. preflight checks a filled Document's
 * seller, buyer, IBAN and tax case, and it keeps going after each hit, so the user sees every gap
 * at once. checkBookedFields looks at values read from the booked copy: dates and line numbers.
 * preflightBooking builds a Document from the settings tables alone and passes it to preflight, so
 * it never checks lines or dates.
 */
#include "einvoice/preflight.h"

#include "einvoice/iban.h"
#include "einvoice/settings.h"
#include "store/database.h"

#include <cmath>

namespace einvoice {

QStringList preflight(const Document& d) {
    QStringList m;
    const Party& s = d.seller;
    const QString firm = QStringLiteral("Stammdaten, Firma");
    if (s.name.isEmpty()) m << QStringLiteral("Der Firmenname fehlt (%1: „Firma“).").arg(firm);
    if (s.street.isEmpty()) m << QStringLiteral("Die Straße der Firma fehlt (%1: „Strasse“).").arg(firm);
    if (s.postcode.isEmpty() || s.town.isEmpty())
        m << QStringLiteral("Postleitzahl und Ort der Firma fehlen (%1: „PLZ/Ort“, z. B. „12345 Musterstadt“).")
                 .arg(firm);
    // Either tax identifier is enough; only when both are empty is a message added.
    if (s.vatId.isEmpty() && s.taxNumber.isEmpty())
        m << QStringLiteral("Die Umsatzsteuer-Identifikationsnummer oder die Steuernummer der Firma fehlt "
                            "(%1: „USt-Id.Nummer“ oder „Steuernummer“).")
                 .arg(firm);
    if (s.phone.isEmpty()) m << QStringLiteral("Die Telefonnummer der Firma fehlt (%1: „Telefon“).").arg(firm);
    if (s.email.isEmpty()) m << QStringLiteral("Die E-Mail-Adresse der Firma fehlt (%1: „E-Mail“).").arg(firm);
    if (s.address.isEmpty())
        m << QStringLiteral("Die elektronische Adresse der Firma fehlt (Stammdaten, E-Rechnung: "
                            "„Elektronische Adresse“, oder „E-Mail“).");
    // An empty IBAN gets the combined "missing or invalid" message. sellerIban returns empty both
    // when no usable IBAN exists and when the entered one fails its check. So, coming from
    // preflightBooking, a wrong entry ends up here and not in the branch below.
    if (d.iban.isEmpty())
        m << QStringLiteral("Die IBAN der Firma fehlt oder ist ungültig (Stammdaten, E-Rechnung: „IBAN“, "
                            "oder „BLZ“ und „Konto“ eines deutschen Kontos).");
    else if (!ibanValid(d.iban))
        m << QStringLiteral("Die IBAN der Firma „%1“ ist ungültig (Stammdaten, E-Rechnung: „IBAN“).")
                 .arg(readableIban(d.iban));

    const Party& b = d.buyer;
    const QString customer = QStringLiteral("Kunde %1").arg(b.id);
    if (b.name.isEmpty()) m << QStringLiteral("Der Name des Kunden fehlt (%1: „Name“).").arg(customer);
    if (b.postcode.isEmpty() || b.town.isEmpty())
        m << QStringLiteral("Postleitzahl und Ort des Rechnungsempfängers fehlen (%1: „PLZ“ und „Ort“).").arg(customer);
    if (b.address.isEmpty())
        m << QStringLiteral("Die E-Mail-Adresse des Kunden für E-Rechnungen fehlt (%1, E-Rechnung: „E-Mail“).")
                 .arg(customer);
    // The test uses ownReference, not buyerReference; preflightBooking sets ownReference from
    // whether the customer's trimmed reference is non-empty, so a reference of only blanks counts
    // as missing.
    if (d.publicBuyer && !d.ownReference)
        m << QStringLiteral("Der Kunde ist ein öffentlicher Auftraggeber; seine Leitweg-ID fehlt (%1, E-Rechnung: "
                            "„Leitweg-ID / Käuferreferenz“).")
                 .arg(customer);
    // Only reverse-charge invoices need the buyer's VAT id; otherwise an empty one passes.
    if (d.reverseCharge && b.vatId.isEmpty())
        m << QStringLiteral("Bei Steuerschuldnerschaft des Leistungsempfängers (§13b UStG) braucht die E-Rechnung "
                            "die USt-IdNr. des Kunden (%1, E-Rechnung: „USt-IdNr.“).")
                 .arg(customer);
    return m;
}

QStringList checkBookedFields(const Document& d) {
    QStringList m;
    // What the booked copy holds: an e-invoice without its date or with a line that is no number
    // would be refused by its receiver, or worse, read wrongly.
    if (!d.date.isValid())
        m << QStringLiteral("Das Rechnungsdatum der Rechnung %1 fehlt in ihrer Rechnungskopie (RECH01.dbf, Feld DATUM).")
                 .arg(d.number);
    // Each deducted invoice with an invalid date gives its own message, so two such deductions
    // give two lines.
    for (const invoicing::Deduction& x : d.deductions)
        if (!x.date.isValid())
            m << QStringLiteral("Das Datum der verrechneten Rechnung %1 fehlt im Rechnungsausgang (RECHNUNG.DBF, Feld RDAT).")
                     .arg(x.number);
    // A NaN or infinite quantity or price is reported under the line's name; zero and negative
    // values pass.
    for (const Line& l : d.lines)
        if (!std::isfinite(l.quantity) || !std::isfinite(l.price))
            m << QStringLiteral("Die Zeile „%1“ der Rechnungskopie (RECH02.dbf) hat keine gültige Menge oder keinen "
                                "gültigen Preis.")
                     .arg(l.name);
    return m;
}

QStringList preflightBooking(store::Database& db, const QString& customer, bool reverseCharge) {
    Document d;
    d.seller = readSeller(db);
    d.buyer = readBuyer(db, customer);
    const BuyerSettings buyer = readBuyerSettings(db, customer);
    d.publicBuyer = buyer.publicBuyer;
    d.buyerReference = buyer.reference;
    d.ownReference = !buyer.reference.isEmpty();
    d.reverseCharge = reverseCharge;
    // sellerIban may return empty for an entered but invalid IBAN; preflight then reports it
    // through its "missing or invalid" branch.
    d.iban = sellerIban(db);
    return preflight(d);
}

} // namespace einvoice
