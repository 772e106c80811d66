/*
 * Prepares, lays out and books advance-payment invoices for a job. readAdvanceRequest reports the
 * job's customer, order sum and the advances not yet settled. collectAdvanceInvoice fixes the
 * recipient, ordinal, number, text and totals from the job and the master data, numbering from the
 * unsettled advances: with two of them, the new invoice is the third. layoutAdvanceInvoice turns
 * that into a one-line page, and bookAdvance books it in a transaction. Each step opens its own
 * handles on the job and register tables.
 */
#include "invoicing/advance.h"

#include "dbf/error.h"
#include "report/layout.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "store/registerkind.h"
#include "store/sidehandle.h"

namespace invoicing {

using report::Align;
using report::Font;

namespace {

// The job record through a handle of its own.
void goToJob(store::SideHandle& jobs, qint64 job) {
    // If several records share the number, the first is used; if there is none, dbf::Error is
    // thrown.
    const std::vector<int> found = jobs.matching(store::jobs::NR, job);
    if (found.empty()) throw dbf::Error(QStringLiteral("Den Auftrag %1 gibt es nicht.").arg(job));
    jobs->goTo(found.front());
}

// The job's advance-payment invoices not settled yet, in register order.
std::vector<AdvanceEntry> unsettledAdvances(store::Database& db, qint64 job) {
    std::vector<AdvanceEntry> out;
    store::SideHandle reg(db, store::handles::invoiceRegister);
    for (int r : reg.matching(store::invoiceRegister::AUFTRAG, job)) {
        reg->goTo(r);
        // Rows of any other register kind for this job are skipped.
        if (store::registerKind(*reg) != store::RegisterKind::Advance) continue;
        out.push_back(
            {reg->integer(store::invoiceRegister::RNR), reg->date(store::invoiceRegister::DATUM),
             Money::fromEuros(reg->number(store::invoiceRegister::NETTO), Rounding::HalfAwayFromZero)});
    }
    return out;
}

} // namespace

AdvanceRequest readAdvanceRequest(store::Database& db, qint64 job) {
    AdvanceRequest r;
    r.job = job;
    store::SideHandle jobs(db, store::handles::jobs);
    goToJob(jobs, job);
    r.customer = jobs->text(store::jobs::KUNDE).trimmed();
    r.orderSum = jobs->number(store::jobs::G_BETRAG);
    // A valid final-invoice date means the advances are no longer collected, so earlier stays
    // empty and earlierSum stays at its initial value.
    r.finalInvoiceExists = jobs->date(store::jobs::RE_DAT).isValid();
    if (!r.finalInvoiceExists) {
        r.earlier = unsettledAdvances(db, job);
        for (const AdvanceEntry& e : r.earlier)
            r.earlierSum += e.net;
    }
    return r;
}

AdvanceInvoice collectAdvanceInvoice(store::Database& db, qint64 job, Money amount,
                                     const FinalOptions& additions) {
    AdvanceInvoice a;
    a.job = job;
    store::SideHandle jobs(db, store::handles::jobs);
    goToJob(jobs, job);
    a.customer = jobs->text(store::jobs::KUNDE).trimmed();
    a.recipient = {jobs->text(store::jobs::ANREDE), jobs->text(store::jobs::L_NAME),
                   jobs->text(store::jobs::L_STRASSE), jobs->text(store::jobs::L_PLZ),
                   jobs->text(store::jobs::L_ORT)};
    // Settled advances ("V") are done with; the count starts again after an interim invoice.
    a.ordinal = 1 + int(unsettledAdvances(db, job).size());
    store::MasterData master(db);
    // The number is read when the invoice is collected, not when it is booked.
    a.number = master.invoiceNumber();
    a.text = master.text(store::masterData::ABSCH_T1);
    a.additions = additions;
    a.percent = vatPercent(master.vatPercent());
    a.totals = totalsOf(amount, a.percent, additions.reverseCharge);
    return a;
}

// Builds the record that bookInvoice writes: a single line with quantity 1 and the net amount as
// both unit price and total.
Invoice AdvanceInvoice::invoice() const {
    Invoice inv;
    inv.kind = InvoiceKind::Advance;
    inv.job = job;
    inv.customer = customer;
    inv.name = recipient.name;
    inv.street = recipient.street;
    inv.postcode = recipient.postcode;
    inv.town = recipient.town;
    inv.totals = totals;
    inv.reverseCharge = additions.reverseCharge;
    inv.retention = additions.retention;
    inv.ordinal = ordinal;
    CopyLine line;
    line.text = text;
    line.quantity = 1;
    line.unitPrice = totals.netEuros();
    line.total = totals.netEuros();
    inv.lines.push_back(line);
    return inv;
}

report::PageModel layoutAdvanceInvoice(store::Database& db, const AdvanceInvoice& a,
                                       const QDateTime& printTime) {
    store::MasterData master(db);
    report::Report rep;
    rep.printTime = printTime;
    FrameSpec frame;
    frame.firm = Letterhead::read(db);
    frame.recipient = a.recipient;
    // For ordinal 2 this gives "2. Abschlags-Rechnung".
    frame.heading = QStringLiteral("%1. Abschlags-Rechnung").arg(a.ordinal);
    frame.number = QString::number(a.number);
    frame.job = a.job;
    frame.jobCaption = QStringLiteral("zu Auftrag Nr.:");
    frame.numberFollowsHeading = true;
    frame.positionColumns = false;
    frame.bookedDay = a.bookedDay;
    addFrame(rep, frame);

    const Font base = Font::points(10);
    report::Band& detail = rep.addDetail(6);
    detail.addMemo("Text", {0, 1, columns::total.x - 4, 5}, a.text, base);
    detail.addText("Betrag", {columns::total.x, 1, columns::total.width, 5}, money(a.totals.net), base,
                   Align::Right);
    bool supplied = false;
    // Supplies exactly one detail record: needData answers true once, then false. onStart clears
    // the flag, so a report run again prints that record again.
    rep.onStart = [&](report::Context&) { supplied = false; };
    rep.needData = [&](report::Context&) { return !std::exchange(supplied, true); };

    SummaryBlock sum(rep, report::SummaryPlacement::BottomOfLastPage);
    sum.rule("LinieNetto");
    // With reverse charge, only the net row is shown, without VAT or gross rows.
    if (a.additions.reverseCharge) {
        sum.amountRow(QStringLiteral("Netto"), QStringLiteral("Netto-Rechnungsbetrag"), a.totals.net, true);
    } else {
        sum.amountRow(QStringLiteral("Netto"), QStringLiteral("Netto-Rechnungsbetrag"), a.totals.net);
        sum.amountRow(QStringLiteral("MWSt"), vatCaption(a.percent), a.totals.vat);
        sum.rule("LinieBrutto");
        sum.amountRow(QStringLiteral("Brutto"), QStringLiteral("Brutto-Rechnungsbetrag"), a.totals.gross,
                      true);
    }
    sum.space(4);
    sum.note("Zahlung",
             paymentLine(master.text(store::masterData::TEILZAH), QStringLiteral("Netto Kasse sofort")),
             false, Align::Left);
    // The bank note appears only when the letterhead yields a bank line.
    const QString bank = frame.firm.bankLine();
    if (!bank.isEmpty()) sum.note("Bank", bank, true);
    // If both reverse charge and retention are set, only the reverse-charge note is printed.
    if (a.additions.reverseCharge)
        sum.note("Steuerhinweis", reverseChargeNote(), true);
    else if (a.additions.retention)
        sum.note("Steuerhinweis", retentionNote(), true);
    return report::layout(rep);
}

Booked bookAdvance(store::Database& db, const AdvanceInvoice& a, const QDate& today,
                   const std::function<void()>& afterEachWrite) {
    store::Transaction tx(db);
    const Booked booked = bookInvoice(db, a.invoice(), today, afterEachWrite);
    // Commit is reached only when bookInvoice returns; an exception from it skips the commit.
    tx.commit();
    return booked;
}

} // namespace invoicing
