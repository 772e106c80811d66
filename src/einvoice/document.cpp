/*
 * Builds the e-invoice Document for one booked invoice from the stored invoice copy. The header
 * record gives kind, date, flags and booked totals. The seller comes from master data and
 * settings, and the buyer from the customer record, its settings and the copy's own address. Copy
 * lines become Lines, notes or deductions, and a final invoice adds lines deducting the earlier
 * deductible invoices of its job. The line sum and the VAT are then checked against the booked
 * totals. A dbf::Error is thrown when the copy is missing, has no lines, or disagrees with its
 * booking.
 */
#include "einvoice/document.h"

#include "dbf/error.h"
#include "einvoice/settings.h"
#include "einvoice/units.h"
#include "invoicing/documentframe.h"
#include "invoicing/duplicate.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "store/registerkind.h"
#include "store/sidehandle.h"
#include "text/format.h"
#include "text/marks.h"

#include <QRegularExpression>
#include <cmath>

namespace einvoice {

using invoicing::InvoiceKind;
using invoicing::Totals;
using invoicing::totalsOf;

namespace {

// "12345 Musterstadt" of the master data into postcode and town.
void splitTown(const QString& line, Party& p) {
    // Accepts an optional "D-" prefix, four or five digits, whitespace and the rest as town. For
    // example, "D-12345 Musterstadt" gives postcode "12345" and town "Musterstadt". A line without
    // digits becomes the town alone.
    static const QRegularExpression re(QStringLiteral("^\\s*(?:D-\\s*)?(\\d{4,5})\\s+(.+?)\\s*$"));
    const QRegularExpressionMatch m = re.match(line);
    if (m.hasMatch()) {
        p.postcode = m.captured(1);
        p.town = m.captured(2);
    } else {
        p.town = line.trimmed();
    }
}

// Trims the whole text first, so leading blank lines do not yield an empty name. Empty text gives
// an empty string.
QString firstLine(const QString& text) {
    const QString t = text.trimmed();
    const qsizetype nl = t.indexOf(QLatin1Char('\n'));
    return (nl < 0 ? t : t.left(nl)).trimmed();
}

// The copy line of an interim invoice for a settled advance names it: "./. á-cto-Anforderung 12
// (02.03.2026)".
invoicing::Deduction settledAdvance(const QString& text, Money net) {
    // Takes the invoice number and date from text such as "12 (dd.mm.yyyy)". Without a match the
    // deduction gets number 0 and an invalid QDate, since an empty string cannot be parsed.
    static const QRegularExpression named(QStringLiteral("(\\d+)\\s*\\((\\d\\d\\.\\d\\d\\.\\d{4})\\)"));
    const QRegularExpressionMatch m = named.match(text);
    return {QStringLiteral("J"), m.hasMatch() ? m.captured(1).toLongLong() : 0,
            QDate::fromString(m.captured(2), QStringLiteral("dd.MM.yyyy")), net};
}

Line deductionLine(const QString& text, Money net) {
    Line l;
    l.name = text;
    l.notes << QStringLiteral("Abzug einer bereits gestellten Rechnung");
    l.unitCode = QStringLiteral("C62");
    l.quantity = -1;
    l.price = net.euros();
    l.amount = -net;
    return l;
}

} // namespace

// Ordinal numbering applies only to advance and interim invoices. Final falls through to the fixed
// heading.
QString Document::heading() const {
    switch (kind) {
    case InvoiceKind::Advance:
        return QStringLiteral("%1. Abschlags-Rechnung").arg(ordinal);
    case InvoiceKind::Interim:
        return QStringLiteral("%1. Zwischen-Rechnung").arg(ordinal);
    case InvoiceKind::Final:
        break;
    }
    return QStringLiteral("End-Rechnung");
}

// Collects the register entries of the job whose invoice number is lower than this one's and whose
// kind is deductible. Their net is rounded to cents half away from zero. A lower number is what
// counts as earlier here, not the date.
std::vector<invoicing::Deduction> earlierInvoices(store::Database& db, qint64 job, qint64 number) {
    std::vector<invoicing::Deduction> out;
    store::SideHandle reg(db, store::handles::invoiceRegister);
    for (int r : reg.matching(store::invoiceRegister::AUFTRAG, job)) {
        reg->goTo(r);
        const store::RegisterKind kind = store::registerKind(*reg);
        const qint64 other = reg->integer(store::invoiceRegister::RNR);
        if (other >= number) continue;
        if (!store::isDeductible(kind)) continue;
        out.push_back({store::registerLetter(kind), other, reg->date(store::invoiceRegister::DATUM),
                       text::Money::fromEuros(reg->number(store::invoiceRegister::NETTO),
                                              text::Rounding::HalfAwayFromZero)});
    }
    return out;
}

// Spaces are removed from the VAT identifier. The electronic address falls back to the firm's
// e-mail when the settings give none.
Party readSeller(store::Database& db) {
    store::MasterData m(db);
    Party p;
    p.name = m.text(store::masterData::FIRMA).trimmed();
    p.street = m.text(store::masterData::STRASSE).trimmed();
    splitTown(m.text(store::masterData::ORT), p);
    p.phone = m.text(store::masterData::TEL).trimmed();
    p.email = m.text(store::masterData::MAIL).trimmed();
    p.vatId = m.text(store::masterData::STEUER_ID).trimmed();
    p.vatId.remove(QLatin1Char(' '));
    p.taxNumber = m.text(store::masterData::STEUER_NR).trimmed();
    const SellerSettings s = readSellerSettings(db);
    p.address = s.address.isEmpty() ? p.email : s.address;
    return p;
}

// Only the first customer record matching the trimmed number is used. Without one, the name and
// address stay empty, but e-mail and VAT identifier still come from the buyer settings.
Party readBuyer(store::Database& db, const QString& customer) {
    Party p;
    p.id = customer.trimmed();
    store::SideHandle k(db, store::handles::customers);
    const std::vector<int> found = k.matching(store::customers::KUNDE, p.id);
    if (!found.empty()) {
        k->goTo(found.front());
        p.name = k->text(store::customers::NAME1).trimmed();
        const QString second = k->text(store::customers::NAME2).trimmed();
        if (!second.isEmpty()) p.name += QLatin1Char(' ') + second;
        p.street = k->text(store::customers::STRASSE).trimmed();
        p.postcode = k->text(store::customers::PLZ).trimmed();
        p.town = k->text(store::customers::ORT).trimmed();
        p.phone = k->text(store::customers::TELEFON).trimmed();
    }
    const BuyerSettings s = readBuyerSettings(db, p.id);
    p.email = s.email;
    p.address = s.email;
    p.vatId = s.vatId;
    return p;
}

Document readBooked(store::Database& db, qint64 number) {
    Document d;
    d.number = number;
    store::SideHandle head(db, store::handles::invoiceCopies);
    const std::vector<int> heads = head.matching(store::invoiceCopies::RNR, number);
    // Without a header record in the invoice copies nothing can be built, so the call fails here.
    if (heads.empty())
        throw dbf::Error(
            QStringLiteral("Zur Rechnungs-Nr. %1 gibt es keine gebuchte Rechnungskopie.").arg(number));
    head->goTo(heads.front());
    d.date = head->date(store::invoiceCopies::DATUM);
    d.job = head->integer(store::invoiceCopies::AUF_NR);
    const QString kind = head->text(store::invoiceCopies::A_Z).trimmed();
    // "A" means advance and "Z" means interim. Any other value, empty included, is treated as a
    // final invoice.
    d.kind = kind == QLatin1String("A")   ? InvoiceKind::Advance
             : kind == QLatin1String("Z") ? InvoiceKind::Interim
                                          : InvoiceKind::Final;
    d.ordinal = int(head->integer(store::invoiceCopies::TOT));
    // A missing or zero count would print "0. Abschlags-Rechnung", so it is raised to 1.
    if (d.ordinal < 1) d.ordinal = 1;
    // A final invoice is a commercial invoice; advance and interim invoices are partial invoices of
    // construction work, which the German rules accept as such.
    d.typeCode = d.kind == InvoiceKind::Final ? QStringLiteral("380") : QStringLiteral("875");
    d.reverseCharge = text::isYes(head->text(store::invoiceCopies::PAR_13));
    const bool retention = text::isYes(head->text(store::invoiceCopies::PRIVAT));
    const bool labour = text::isYes(head->text(store::invoiceCopies::LOHN));
    const bool settling = text::isYes(head->text(store::invoiceCopies::V_ABSCHLAG));
    const QString customer = head->text(store::invoiceCopies::KUNDE).trimmed();
    // The booked totals are rounded to cents once. All later checks compare the lines against
    // these exact cent values.
    const Totals booked{
        text::Money::fromEuros(head->number(store::invoiceCopies::NETTO), text::Rounding::HalfAwayFromZero),
        text::Money::fromEuros(head->number(store::invoiceCopies::MWST), text::Rounding::HalfAwayFromZero),
        text::Money::fromEuros(head->number(store::invoiceCopies::BRUTTO), text::Rounding::HalfAwayFromZero)};

    d.seller = readSeller(db);
    d.buyer = readBuyer(db, customer);
    // The recipient the paper was addressed to is the buyer's address on the e-invoice too, when the
    // job gave a whole address; a job with only a name leaves the customer's address (the one the
    // check before booking looked at) rather than an e-invoice without a town.
    const QString name = head->text(store::invoiceCopies::NAME).trimmed();
    const QString postcode = head->text(store::invoiceCopies::PLZ).trimmed();
    const QString town = head->text(store::invoiceCopies::ORT).trimmed();
    // The copy's address replaces the customer's only when name, postcode and town are all
    // present. The street is then taken from the copy even if it is empty.
    if (!name.isEmpty() && !postcode.isEmpty() && !town.isEmpty()) {
        d.buyer.name = name;
        d.buyer.street = head->text(store::invoiceCopies::STRASSE).trimmed();
        d.buyer.postcode = postcode;
        d.buyer.town = town;
    }
    const BuyerSettings buyer = readBuyerSettings(db, customer);
    d.publicBuyer = buyer.publicBuyer;
    // Without a reference of the buyer's own the job number is the one both sides know.
    d.buyerReference = buyer.reference.isEmpty() ? QStringLiteral("Auftrag %1").arg(d.job) : buyer.reference;
    // Tells later code whether BuyerReference came from the buyer or is the job-number fallback.
    d.ownReference = !buyer.reference.isEmpty();

    store::MasterData master(db);
    d.iban = sellerIban(db);
    d.bic = readSellerSettings(db).bic;
    d.bankName = master.text(store::masterData::BANK).trimmed();
    // The text passed alongside the firm's terms depends on whether the copy's TIT field is "J".
    const QString terms = master.zahlung().trimmed();
    d.paymentTerms =
        invoicing::paymentLine(terms, head->text(store::invoiceCopies::TIT).trimmed() == QLatin1String("J")
                                          ? QStringLiteral("Netto Kasse sofort nach Auftragsabwicklung")
                                          : QStringLiteral("Netto Kasse sofort"));

    // Titles of the copy, for the line notes.
    std::map<int, QString> titles;
    {
        store::SideHandle t(db, store::handles::invoiceCopyTitles);
        // Titles are keyed by number. emplace keeps the first text when a number appears twice.
        for (int r : t.matching(store::invoiceCopyTitles::AUF_NR, number)) {
            t->goTo(r);
            titles.emplace(int(t->integer(store::invoiceCopyTitles::TIT_NR)),
                           t->text(store::invoiceCopyTitles::TIT_TEXT).trimmed());
        }
    }

    store::SideHandle copy(db, store::handles::invoiceCopyLines);
    for (int r : copy.matching(store::invoiceCopyLines::RNR, number)) {
        copy->goTo(r);
        const int title = int(copy->integer(store::invoiceCopyLines::TIT));
        const int position = int(copy->integer(store::invoiceCopyLines::POS));
        const QString text = copy->text(store::invoiceCopyLines::TEXT);
        const Money total = text::Money::fromEuros(copy->number(store::invoiceCopyLines::G_PREIS),
                                                   text::Rounding::HalfAwayFromZero);
        // The lines an interim invoice writes for the advances it settles: their amount is deducted.
        if (d.kind == InvoiceKind::Interim && settling && position == 0) {
            d.deductions.push_back(settledAdvance(text, total));
            d.lines.push_back(deductionLine(text.trimmed(), total));
            continue;
        }
        const QString unit = copy->text(store::invoiceCopyLines::EINH).trimmed();
        const double unitPrice = copy->number(store::invoiceCopyLines::E_PREIS);
        // Alternatives go into the notes only, so their prices never enter lineTotal and cannot
        // upset the net check.
        if (copy->text(store::invoiceCopyLines::E_P).trimmed() == QLatin1String("A")) {
            // An alternative is offered, not charged: the paper prints it without a total.
            d.notes << QStringLiteral("Alternativ: Pos. %1 %2, Einheitspreis %3 je %4")
                           .arg(position)
                           .arg(firstLine(text),
                                text::money(
                                    text::Money::fromEuros(unitPrice, text::Rounding::HalfAwayFromZero)),
                                unit);
            continue;
        }
        Line l;
        l.name = firstLine(text);
        // A line without text is named after the invoice heading on an advance invoice, and after
        // its position number otherwise.
        if (l.name.isEmpty())
            l.name =
                d.kind == InvoiceKind::Advance ? d.heading() : QStringLiteral("Position %1").arg(position);
        // The description is set only when the text holds more than its first line.
        if (text.trimmed() != l.name) l.description = text.trimmed();
        if (titles.count(title))
            l.notes << QStringLiteral("Titel %1 %2, Pos. %3").arg(title).arg(titles[title]).arg(position);
        else if (d.kind != InvoiceKind::Advance)
            l.notes << QStringLiteral("Pos. %1").arg(position);
        const UnitCode code = unitCode(unit);
        l.unitCode = code.code;
        // When the unit has no known code, the original unit text is kept as a note, so the reader
        // still sees it.
        if (!code.known && !unit.isEmpty()) l.notes << QStringLiteral("Einheit: %1").arg(unit);
        l.quantity = copy->number(store::invoiceCopyLines::ME);
        l.price = unitPrice;
        // For example, price -20 with quantity 3 becomes price 20 with quantity -3. The stored
        // total is kept as the amount.
        if (l.price < 0) { // a credit position: the price of an item is never negative
            l.price = -l.price;
            l.quantity = -l.quantity;
        }
        l.amount = total;
        l.itemNumber = copy->text(store::invoiceCopyLines::TEXT_NR).trimmed();
        d.lines.push_back(std::move(l));
    }
    // The labour note states what the paper states, computed where the duplicate computes it.
    const std::optional<invoicing::Duplicate> copyRead = invoicing::readDuplicate(db, number);
    // When no duplicate can be read, the labour amount is zero and the labour note is later left
    // out.
    const Money labourCents = copyRead ? copyRead->labourAmount() : Money();
    if (d.lines.empty())
        throw dbf::Error(QStringLiteral("Die Rechnungskopie %1 hat keine Zeilen.").arg(number));

    // A final invoice deducts the advance and interim invoices booked for the job before it, with the
    // text the paper prints for them.
    if (d.kind == InvoiceKind::Final) {
        d.deductions = earlierInvoices(db, d.job, number);
        for (const invoicing::Deduction& x : d.deductions)
            d.lines.push_back(deductionLine(invoicing::deductionText(x), x.net));
    }

    for (const Line& l : d.lines)
        d.lineTotal += l.amount;
    // The comparison is exact in cents. Any difference between the copy lines and the booked net
    // stops the export.
    if (d.lineTotal != booked.net)
        throw dbf::Error(QStringLiteral("Die Zeilen der Rechnungskopie %1 ergeben netto %2, gebucht sind %3; "
                                        "eine E-Rechnung würde etwas anderes sagen als die Rechnung.")
                             .arg(number)
                             .arg(text::money(d.lineTotal), text::money(booked.net)));
    // Reverse charge forces a rate of 0 and requires the booking to carry no VAT, with gross equal
    // to net.
    if (d.reverseCharge) {
        d.percent = 0;
        if (!booked.vat.isZero() || booked.gross != booked.net)
            throw dbf::Error(
                QStringLiteral(
                    "Die Rechnung %1 ist als Steuerschuldnerschaft des Leistungsempfängers gebucht, "
                    "trägt aber Mehrwertsteuer.")
                    .arg(number));
    } else {
        // The rate is derived from the booked net and VAT, with the master rate as reference. A
        // zero net cannot yield a rate, so it falls back to the master rate instead of failing.
        // Gross must equal net plus VAT to the cent.
        const double masterPercent = invoicing::vatPercent(master.vatPercent());
        const std::optional<double> percent =
            invoicing::bookedVatPercent(booked.net, booked.vat, masterPercent);
        const bool noRate = !booked.net.isZero() && !percent;
        d.percent = percent.value_or(masterPercent);
        if (noRate || booked.gross != booked.net + booked.vat)
            throw dbf::Error(
                QStringLiteral("Die gebuchte Mehrwertsteuer der Rechnung %1 passt zu keinem Steuersatz.")
                    .arg(number));
    }
    d.totals = booked;

    // What the paper says below the totals.
    const QString service = head->text(store::invoiceCopies::AUSFUEHR).trimmed();
    // The execution note is put first among the notes, and only on final invoices.
    if (d.kind == InvoiceKind::Final && !service.isEmpty())
        d.notes.prepend(QStringLiteral("Zeitpunkt der Auftragsausführung: ") + service);
    if (d.reverseCharge) d.notes << invoicing::reverseChargeNote();
    if (retention) d.notes << invoicing::retentionNote();
    if (labour && !labourCents.isZero()) {
        if (d.reverseCharge) {
            d.notes << QStringLiteral("Im Rechnungsbetrag sind Lohnkosten in Höhe von %1 enthalten.")
                           .arg(text::money(labourCents));
        } else {
            // The labour amount is treated as net and split with the invoice's rate, giving net,
            // VAT and gross for the note. Under reverse charge only the net amount is stated.
            const Totals l = totalsOf(labourCents, d.percent, false);
            d.notes
                << QStringLiteral(
                       "Im Rechnungsbetrag sind Lohnkosten in Höhe von %1 + %2 (%3) = gesamt %4 enthalten.")
                       .arg(text::money(l.net), invoicing::labourVatCaption(d.percent), text::money(l.vat),
                            text::money(l.gross));
        }
    }
    return d;
}

} // namespace einvoice
