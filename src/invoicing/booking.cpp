/*
 * Maps invoice kinds to their register kind and copy letter, works out the amount due, books an
 * invoice, and sums what is still unpaid. bookInvoice takes the invoice number from master data
 * and then writes in a fixed order. First comes the open item, then the register entry, the copy
 * head, the copy's titles and lines, and the customers' turnover. The counter is advanced last.
 * afterEachWrite is called after each post. unpaidTotal adds up ROFFEN over all open items.
 */
#include "invoicing/booking.h"

#include "dbf/table.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "store/registerkind.h"
#include "store/sidehandle.h"
#include "text/marks.h"
#include "text/shorttext.h"

#include <memory>

namespace invoicing {

// Final, and any value the switch does not list, gives the final register kind.
store::RegisterKind registerKind(InvoiceKind kind) {
    switch (kind) {
    case InvoiceKind::Advance:
        return store::RegisterKind::Advance;
    case InvoiceKind::Interim:
        return store::RegisterKind::Interim;
    case InvoiceKind::Final:
        break;
    }
    return store::RegisterKind::Final;
}

// The copy letter goes into the copy head's A_Z field; Final and any other value give "E".
QString copyLetter(InvoiceKind kind) {
    switch (kind) {
    case InvoiceKind::Advance:
        return QStringLiteral("A");
    case InvoiceKind::Interim:
        return QStringLiteral("Z");
    case InvoiceKind::Final:
        break;
    }
    return QStringLiteral("E");
}

// The gross total, except an interim invoice with zero gross, which is due at its net: an interim
// with net 500 and gross 0 is due at 500.
Money amountDue(InvoiceKind kind, const Totals& t) {
    return kind == InvoiceKind::Interim && t.gross.isZero() ? t.net : t.gross;
}

Booked bookInvoice(store::Database& db, const Invoice& inv, const QDate& today,
                   const std::function<void()>& afterEachWrite) {
    auto written = [&] {
        if (afterEachWrite) afterEachWrite();
    };
    store::MasterData master(db);
    Booked booked;
    // The number is read before any write, and master data is advanced only after every write has
    // gone through.
    booked.number = master.invoiceNumber();
    const qint64 n = booked.number;
    const Totals& t = inv.totals;

    // The open item. A final invoice settled before in full (gross 0) is nothing to pay.
    const Money open = amountDue(inv.kind, t);
    // A final invoice with zero gross gets no open item, and booked.openAdded keeps its default.
    if (!(inv.kind == InvoiceKind::Final && t.gross.isZero())) {
        store::SideHandle op(db, store::handles::openItems);
        op->append();
        op->setInteger(store::openItems::RNR, n);
        op->setDate(store::openItems::RDAT, today);
        op->setText(store::openItems::KUNDE, inv.customer);
        // The full amount due is both the invoice amount and the open rest, with nothing paid yet.
        op->setNumber(store::openItems::RBETRAG, open.euros());
        op->setNumber(store::openItems::RZAHL, 0);
        op->setNumber(store::openItems::ROFFEN, open.euros());
        op->post();
        written();
        booked.openAdded = open;
    }

    store::SideHandle reg(db, store::handles::invoiceRegister);
    reg->append();
    reg->setInteger(store::invoiceRegister::RNR, n);
    reg->setDate(store::invoiceRegister::DATUM, today);
    reg->setText(store::invoiceRegister::KUNDE, inv.customer);
    reg->setInteger(store::invoiceRegister::AUFTRAG, inv.job);
    reg->setNumber(store::invoiceRegister::NETTO, t.netEuros());
    reg->setNumber(store::invoiceRegister::MWST, t.vatEuros());
    // A final invoice without VAT keeps gross 0 in the register, as the register list expects.
    reg->setNumber(store::invoiceRegister::BRUTTO,
                   inv.kind == InvoiceKind::Final && t.vat.isZero() ? 0.0 : t.grossEuros());
    // Optional values are written only when set; otherwise the fields stay as append left them.
    if (inv.profit) reg->setNumber(store::invoiceRegister::ERTRAG, *inv.profit);
    store::setRegisterKind(*reg, registerKind(inv.kind));
    reg->post();
    written();

    store::SideHandle head(db, store::handles::invoiceCopies);
    head->append();
    head->setInteger(store::invoiceCopies::RNR, n);
    head->setDate(store::invoiceCopies::DATUM, today);
    head->setInteger(store::invoiceCopies::AUF_NR, inv.job);
    head->setText(store::invoiceCopies::KUNDE, inv.customer);
    head->setText(store::invoiceCopies::NAME, inv.name.trimmed());
    head->setText(store::invoiceCopies::STRASSE, inv.street.trimmed());
    head->setText(store::invoiceCopies::PLZ, inv.postcode.trimmed());
    head->setText(store::invoiceCopies::ORT, inv.town.trimmed());
    if (inv.titled) head->setText(store::invoiceCopies::TIT, inv.titled->trimmed());
    if (inv.serviceTime) head->setText(store::invoiceCopies::AUSFUEHR, inv.serviceTime->trimmed());
    head->setNumber(store::invoiceCopies::NETTO, t.netEuros());
    head->setNumber(store::invoiceCopies::MWST, t.vatEuros());
    head->setNumber(store::invoiceCopies::BRUTTO, t.grossEuros());
    head->setText(store::invoiceCopies::PAR_13, text::yesNo(inv.reverseCharge));
    head->setText(store::invoiceCopies::PRIVAT, text::yesNo(inv.retention));
    if (inv.labour) head->setText(store::invoiceCopies::LOHN, *inv.labour);
    head->setText(store::invoiceCopies::A_Z, copyLetter(inv.kind));
    // The ordinal (the n of an advance's "n. Abschlags-Rechnung") is stored in TOT.
    if (inv.ordinal) head->setInteger(store::invoiceCopies::TOT, *inv.ordinal);
    if (inv.settledAdvances) head->setText(store::invoiceCopies::V_ABSCHLAG, *inv.settledAdvances);
    head->post();
    written();

    if (!inv.titles.empty()) {
        store::SideHandle titles(db, store::handles::invoiceCopyTitles);
        for (const CopyTitle& ct : inv.titles) {
            titles->append();
            titles->setInteger(store::invoiceCopyTitles::AUF_NR,
                               n); // the copy's titles are keyed by invoice number
            titles->setInteger(store::invoiceCopyTitles::TIT_NR, ct.number);
            titles->setText(store::invoiceCopyTitles::TIT_TEXT, ct.text);
            titles->post();
            written();
        }
    }
    store::SideHandle lines(db, store::handles::invoiceCopyLines);
    for (const CopyLine& l : inv.lines) {
        lines->append();
        lines->setInteger(store::invoiceCopyLines::RNR, n);
        lines->setInteger(store::invoiceCopyLines::TIT, l.title);
        lines->setInteger(store::invoiceCopyLines::POS, l.position);
        lines->setText(store::invoiceCopyLines::E_P, l.mark);
        lines->setText(store::invoiceCopyLines::TEXT, l.text);
        // TEXT_K receives the short form of the line text made by text::shortText.
        lines->setText(store::invoiceCopyLines::TEXT_K, text::shortText(l.text));
        lines->setText(store::invoiceCopyLines::EINH, l.unit);
        lines->setNumber(store::invoiceCopyLines::ME, l.quantity);
        lines->setNumber(store::invoiceCopyLines::E_PREIS, l.unitPrice);
        lines->setNumber(store::invoiceCopyLines::G_PREIS, l.total);
        lines->setNumber(store::invoiceCopyLines::MAT, l.material);
        lines->setNumber(store::invoiceCopyLines::LOHN, l.labour);
        lines->setText(store::invoiceCopyLines::TEXT_NR, l.number);
        lines->post();
        written();
    }

    // The turnover of the job's own customer, whichever customer the customer page shows. Every kind
    // adds its net: interim and final invoices book their net less the advances they deduct, so the
    // advances count at their own booking.
    {
        store::SideHandle customers(db, store::handles::customers);
        // Every customer record with this KUNDE gets the net added, so duplicate records each
        // count it; with no match, no turnover is written.
        const std::vector<int> records = customers.matching(store::customers::KUNDE, inv.customer);
        for (int r : records) {
            customers->goTo(r);
            customers->edit();
            customers->setNumber(store::customers::UMSATZ_DM,
                                 customers->number(store::customers::UMSATZ_DM) + t.netEuros());
            customers->setDate(store::customers::LETZTER_UM, today);
            customers->post();
            written();
        }
    }

    // Advanced last, so the next booking gets a new number only once this one is fully written.
    master.advanceInvoiceNumber();
    written();
    return booked;
}

double unpaidTotal(store::Database& db) {
    store::SideHandle op(db, store::handles::openItems);
    Money sum;
    // Each ROFFEN is rounded to cents half away from zero and added as Money, so the sum adds
    // whole cents rather than doubles.
    for (op->first(); !op->eof(); op->next())
        sum += Money::fromEuros(op->number(store::openItems::ROFFEN), Rounding::HalfAwayFromZero);
    return sum.euros();
}

} // namespace invoicing
