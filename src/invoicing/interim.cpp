/*
 * Creates and books a job's interim invoices ("Zwischen-Rechnung") from the quantities to deliver.
 * InterimEntry is the window's logic: it loads the positions and the register figures, checks and
 * saves LIEFERN, GELIEFERT and REST per row, and print runs collectInterimDocument, then
 * layoutInterimDocument, then the output, and then, after asking, bookPrinted with bookInterim.
 * The LIEFERN field of the positions is the shared state: it is cleared when the entry opens,
 * after booking and when booking is declined. The document keeps record numbers, which bookInterim
 * checks again before it writes.
 */
#include "invoicing/interim.h"

#include "dbf/error.h"
#include "invoicing/issue.h"
#include "report/layout.h"
#include "report/render.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "store/prompter.h"
#include "store/registerkind.h"
#include "store/sidehandle.h"
#include "text/clock.h"
#include "text/format.h"
#include "text/marks.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace invoicing {

using report::Align;
using report::Font;

namespace {

// Thousandths of a quantity, the precision quantities are entered and compared with.
qint64 thousandths(double quantity) {
    // A NaN or infinite quantity counts as 0; others are rounded to three places first, so 2.0004
    // becomes 2000.
    return std::isfinite(quantity) ? std::llround(text::round(quantity, 3) * 1000.0) : 0;
}

const QString overDelivery = QStringLiteral("Die zu liefernde Menge ist höher als Menge lt. Auftrag!");
const QString nothingToDeliver =
    QStringLiteral("Es ist keine zu liefernde Menge eingetragen; es wurde nichts gedruckt.");
const QString negativeQuantity = QStringLiteral("Eine Menge kann nicht kleiner als 0 sein!");

// The job record through a handle of its own; dbf::Error when there is none.
struct JobRecord {
    store::SideHandle handle;
    // When several job records carry the number, the first one found is used.
    explicit JobRecord(store::Database& db, qint64 job) : handle(db, store::handles::jobs) {
        const std::vector<int> found = handle.matching(store::jobs::NR, job);
        if (found.empty()) throw dbf::Error(QStringLiteral("Den Auftrag %1 gibt es nicht.").arg(job));
        handle->goTo(found.front());
    }
    QString text(const char* field) { return handle->text(QString::fromLatin1(field)); }
};

// Sets every LIEFERN of the job that is not 0 back to 0. Runs inside the caller's transaction.
void clearToDeliver(store::Database& db, qint64 job, const std::function<void()>& written = {}) {
    store::SideHandle positions(db, store::handles::positions);
    for (int r : positions.matching(store::positions::AUF_NR, job)) {
        positions->goTo(r);
        // Only positions holding a nonzero LIEFERN are written, so written is called once per
        // changed record.
        if (positions->number(store::positions::LIEFERN) == 0) continue;
        positions->edit();
        positions->setNumber(store::positions::LIEFERN, 0);
        positions->post();
        if (written) written();
    }
}

} // namespace

bool exceedsOrdered(double toDeliver, double delivered, double ordered) {
    // Comparing whole thousandths keeps floating-point noise from tripping the check. Ordered 10,
    // delivered 7.3 and to deliver 2.7 gives 10000 against 10000, which is not over.
    return thousandths(toDeliver) + thousandths(delivered) > thousandths(ordered);
}

double remainingQuantity(double rest, double ordered, double delivered) {
    // A rest of 0 or less falls back to ordered minus delivered. With rest 0, ordered 10 and
    // delivered 4, the result is 6.
    return rest > 0 ? rest : ordered - delivered;
}

// ---------------------------------------------------------------------------------------------
// The document

InterimDocument collectInterimDocument(store::Database& db, qint64 job, const InterimOptions& options) {
    InterimDocument d;
    d.job = job;
    d.options = options;
    {
        // The block releases the job handle as soon as the job's fields are copied.
        JobRecord j(db, job);
        d.customer = j.text("KUNDE").trimmed();
        d.recipient = {j.text("ANREDE"), j.text("L_NAME"), j.text("L_STRASSE"), j.text("L_PLZ"),
                       j.text("L_ORT")};
        d.titleMark = j.text("TITEL").trimmed();
        d.titled = text::isYes(d.titleMark);
    }
    store::MasterData master(db);
    d.number = master.invoiceNumber();
    d.percent = vatPercent(master.vatPercent());

    // The positions of this job only: LIEFERN is also the scratch field of other windows and may
    // have been left set in another job.
    std::vector<CopyTitle> titles;
    const std::vector<PrintedPosition> order = positionsInPrintOrder(db, job, d.titled, &titles);
    store::SideHandle positions(db, store::handles::positions);
    TotalsBuilder totals;
    double labour = 0;
    std::set<int> delivered;
    for (const PrintedPosition& p : order) {
        positions->goTo(p.record);
        double quantity = 0;
        // Entered quantities are taken as stored, alternatives included; the remaining quantity
        // skips alternatives, whose quantity then stays 0.
        if (options.source == DeliverySource::Entered) {
            quantity = positions->number(store::positions::LIEFERN);
        } else if (positions->text(store::positions::E_POS).trimmed() != QLatin1String("A")) {
            quantity = remainingQuantity(positions->number(store::positions::REST),
                                         positions->number(store::positions::MENGE),
                                         positions->number(store::positions::GELIEFERT));
        }
        // The negated test also drops NaN along with zero and negative quantities.
        if (!(quantity > 0)) continue;
        DeliveredLine dl;
        dl.record = p.record;
        CopyLine& l = dl.line;
        l.title = p.title;
        l.position = p.position;
        l.mark = positions->text(store::positions::E_POS).trimmed();
        l.text = positions->text(store::positions::TEXT);
        l.unit = positions->text(store::positions::EINHEIT);
        l.quantity = quantity;
        const Money price = text::storedPrice(positions->number(store::positions::E_PREIS));
        l.unitPrice = price.euros();
        // addLine returns the rounded line amount it adds, so the printed line total and the
        // subtotal agree.
        l.total = totals.addLine(text::lineTotal(quantity, price)).euros(); // the line as printed
        l.material = positions->number(store::positions::MAT_VK);
        l.labour = positions->number(store::positions::LOHN_VK);
        l.number = positions->text(store::positions::TEXT_NR);
        // The labour is summed in euros as a double and rounded to cents only once, after the
        // loop.
        labour += l.labour * quantity;
        delivered.insert(p.title);
        d.lines.push_back(std::move(dl));
    }
    // Only titles that have at least one delivered line are kept, in the number order
    // positionsInPrintOrder gave them.
    for (const CopyTitle& t : titles)
        if (delivered.count(t.number)) d.titles.push_back(t);
    d.subtotal = totals.lines();
    d.labour = Money::fromEuros(labour, Rounding::HalfAwayFromZero);

    // The ordinal counts the job's interim invoices; the settlement deducts its unsettled advances.
    store::SideHandle reg(db, store::handles::invoiceRegister);
    for (int r : reg.matching(store::invoiceRegister::AUFTRAG, job)) {
        reg->goTo(r);
        const store::RegisterKind kind = store::registerKind(*reg);
        // Every interim entry already in the register for this job raises the ordinal used in the
        // heading.
        if (kind == store::RegisterKind::Interim) ++d.ordinal;
        // Only advances not yet settled are deducted; a SettledAdvance entry is never deducted
        // again.
        if (options.settle && kind == store::RegisterKind::Advance) {
            Deduction x{
                store::registerLetter(kind), reg->integer(store::invoiceRegister::RNR),
                reg->date(store::invoiceRegister::DATUM),
                Money::fromEuros(reg->number(store::invoiceRegister::NETTO), Rounding::HalfAwayFromZero)};
            totals.deduct(x.net);
            d.deductions.push_back(x);
        }
    }
    d.totals = totals.finish(d.percent, options.additions.reverseCharge);
    return d;
}

Invoice InterimDocument::invoice() const {
    Invoice inv;
    inv.kind = InvoiceKind::Interim;
    inv.job = job;
    inv.customer = customer;
    inv.name = recipient.name;
    inv.street = recipient.street;
    inv.postcode = recipient.postcode;
    inv.town = recipient.town;
    inv.titled = titleMark;
    inv.totals = totals;
    inv.reverseCharge = options.additions.reverseCharge;
    inv.retention = options.additions.retention;
    // The copy's labour mark says whether the labour was shown, so that a duplicate shows it too.
    inv.labour = text::yesNo(options.additions.labour);
    inv.ordinal = ordinal;
    // The mark tells whether the invoice deducted advances; it is "yes" exactly when deductions
    // exist.
    inv.settledAdvances = text::yesNo(!deductions.empty());
    for (const DeliveredLine& l : lines)
        inv.lines.push_back(l.line);
    // Each deduction goes into the copy as a line with only a text and its net, after all the
    // positions.
    for (const Deduction& x : deductions) {
        CopyLine l;
        l.text = deductionText(x);
        l.total = x.net.euros();
        inv.lines.push_back(l);
    }
    inv.titles = titles;
    return inv;
}

// ---------------------------------------------------------------------------------------------
// Layout

namespace {

// A row of the detail band; line and deduction point into the document and are valid only while it
// lives.
struct Row {
    enum Kind { TitleHeading, Position, Subtotal, Deducted } kind;
    const DeliveredLine* line = nullptr;
    const Deduction* deduction = nullptr;
    QString text;
};

// Builds the rows in print order. With titled lines under titles 1, 1 and 2 this gives heading 1,
// position, position, heading 2, position; a subtotal and the deductions follow only when there
// are deductions.
std::vector<Row> rowsOf(const InterimDocument& d) {
    std::vector<Row> rows;
    std::map<int, QString> titles;
    for (const CopyTitle& t : d.titles)
        titles.emplace(t.number, t.text);
    std::set<int> headed;
    for (const DeliveredLine& l : d.lines) {
        if (d.titled && titles.count(l.line.title) && headed.insert(l.line.title).second)
            rows.push_back({Row::TitleHeading, nullptr, nullptr, titles[l.line.title]});
        rows.push_back({Row::Position, &l, nullptr, {}});
    }
    if (!d.deductions.empty()) {
        rows.push_back({Row::Subtotal, nullptr, nullptr, {}});
        for (const Deduction& x : d.deductions)
            rows.push_back({Row::Deducted, nullptr, &x, {}});
    }
    return rows;
}

} // namespace

report::PageModel layoutInterimDocument(store::Database& db, const InterimDocument& d,
                                        const QDateTime& printTime) {
    // An empty document gives an empty page model, which print treats as nothing to output.
    if (d.empty()) return {};
    // The rows and the cursor variables below are locals captured by reference in the report
    // callbacks, which is why report::layout has to run before this function returns.
    const std::vector<Row> rows = rowsOf(d);
    store::MasterData master(db);
    const bool titled = d.titled;
    const FinalOptions& add = d.options.additions;

    report::Report rep;
    rep.printTime = printTime;
    FrameSpec frame;
    frame.firm = Letterhead::read(db);
    frame.recipient = d.recipient;
    frame.heading = QStringLiteral("%1. Zwischen-Rechnung").arg(d.ordinal);
    frame.number = QString::number(d.number);
    frame.job = d.job;
    frame.jobCaption = titled ? QStringLiteral("Auftrag:") : QStringLiteral("zu Auftrag Nr.:");
    // The untitled invoice repeats its introduction on every page, the titled one opens with it.
    frame.introduction = master.text(titled ? store::masterData::TEIL1 : store::masterData::RE_ANF1);
    frame.introductionOnEveryPage = !titled;
    frame.markColumn = false;
    if (titled) frame.quantityHeading = QStringLiteral("Menge / ME");
    frame.footerFormat = titled ? AmountFormat::Money : AmountFormat::Fixed;
    addFrame(rep, frame);

    const Font base = Font::points(10);
    const Font bold = base.withBold();
    using namespace invoicing::columns;
    // Places a column's cell in the 5-high detail band, offset 0.5 from its top.
    auto at = [](const Column& c) { return QRectF(c.x, 0.5, c.width, 5); };
    report::Band& detail = rep.addDetail(5.5);
    auto& cTitle = detail.addText("Tit", at(title), {}, base, Align::Right);
    auto& cPos = detail.addText("Pos", at(position), {}, base, Align::Right);
    auto& cText = detail.addMemo("Text", at(text), {}, base);
    auto& cQuantity = detail.addText("Menge", at(quantity), {}, base, Align::Right);
    auto& cUnit = detail.addText("Einheit", at(unit), {}, base);
    auto& cPrice = detail.addText("EPreis", at(unitPrice), {}, base, Align::Right);
    auto& cTotal = detail.addText("Gesamt", at(total), {}, base, Align::Right);
    auto& cRule = detail.addRule("ZwischenLinie", 90, 0.2, contentWidth - 90);
    // The two child bands follow each detail row: the labour line and a small gap, each switched
    // on per row by its beforePrint.
    report::Band& labourLine = detail.addChild(5);
    auto& cLabour = labourLine.addText("Lohn", {text.x, 0, text.width, 5}, {}, base);
    report::Band& air = detail.addChild(1.5);

    // The untitled invoice shows what is delivered to the thousandth, the titled one to the
    // hundredth.
    size_t next = 0;
    bool showLabour = false, airAfter = false;
    // The cursor and the flags are reset at the start, so a report started again begins with the
    // first row.
    rep.onStart = [&](report::Context&) {
        next = 0;
        showLabour = airAfter = false;
    };
    labourLine.beforePrint = [&](report::Band& b, report::Context&) { b.visible = showLabour; };
    air.beforePrint = [&](report::Band& b, report::Context&) { b.visible = airAfter; };
    rep.needData = [&](report::Context& ctx) {
        // Returning false ends the detail rows once every row has been handed out.
        if (next >= rows.size()) return false;
        const Row& r = rows[next++];
        // Texts, fonts and the rule are reset for each row, so nothing from the previous row
        // carries over into a heading, subtotal or deduction.
        detail.clearTexts();
        cText.font = cTotal.font = base;
        cRule.visible = false;
        showLabour = false;
        // The gap follows positions only, not headings, the subtotal or deductions.
        airAfter = r.kind == Row::Position;
        switch (r.kind) {
        case Row::TitleHeading:
            cText.text = r.text;
            cText.font = bold;
            break;
        case Row::Position: {
            const CopyLine& l = r.line->line;
            cTitle.text = QString::number(l.title);
            cPos.text = QString::number(l.position);
            cText.text = l.text;
            cQuantity.text = text::quantity(l.quantity);
            cUnit.text = l.unit.trimmed();
            cPrice.text = formatAmount(l.unitPrice, AmountFormat::Money);
            cTotal.text = formatAmount(l.total, AmountFormat::Money);
            // The running amount "carried" adds each position's total in cents; each deduction
            // subtracts its net below.
            ctx.add(QStringLiteral("carried"), text::storedPrice(l.total)); // a line total in cents
            showLabour = add.labour;
            cLabour.text = QStringLiteral("Lohn: ") + formatAmount(l.labour, AmountFormat::Money);
            break;
        }
        case Row::Subtotal:
            cRule.visible = true;
            cText.text = QStringLiteral("Zwischen-Summe");
            cTotal.text = money(d.subtotal);
            cText.font = cTotal.font = bold;
            break;
        case Row::Deducted:
            cText.text = deductionText(*r.deduction);
            cTotal.text = money(r.deduction->net);
            ctx.add(QStringLiteral("carried"), -r.deduction->net);
            break;
        }
        return true;
    };

    const Totals& t = d.totals;
    // The titled invoice puts the summary at the bottom of the last page, the untitled one right
    // after the last line.
    SummaryBlock sum(rep, titled ? report::SummaryPlacement::BottomOfLastPage
                                 : report::SummaryPlacement::AfterLastLine);
    // A titled invoice under reverse charge shows only the net row, bold, with no rules, VAT or
    // gross.
    if (titled && add.reverseCharge) {
        sum.amountRow(QStringLiteral("Netto"), QStringLiteral("Netto-Rechnungsbetrag"), t.net, true);
    } else {
        sum.rule("LinieNetto");
        sum.amountRow(QStringLiteral("Netto"), QStringLiteral("Netto-Rechnungsbetrag"), t.net);
        // Under reverse charge the untitled invoice leaves the VAT line blank; its gross is the net.
        if (!add.reverseCharge) sum.amountRow(QStringLiteral("MWSt"), vatCaption(d.percent), t.vat);
        sum.rule("LinieGesamt");
        sum.amountRow(QStringLiteral("Brutto"),
                      titled ? QStringLiteral("Brutto-Rechnungsbetrag")
                             : QStringLiteral("Gesamt-Rechnungsbetrag"),
                      t.gross, true);
    }
    sum.space(4);

    const QString closing =
        master.text(titled ? store::masterData::TEIL2 : store::masterData::RE_END1).trimmed();
    sum.closingText(closing);
    if (add.labour) {
        // The labour of what is delivered now, its VAT at the rate charged.
        const Totals labour = totalsOf(d.labour, d.percent, false);
        const QString vat = labourVatCaption(d.percent);
        if (titled) {
            // When advances were deducted, the wording says so, because the invoice amount then
            // already includes them.
            const QString intro =
                d.deductions.empty()
                    ? QStringLiteral("Im Rechnungsbetrag sind Lohnkosten in Höhe von ")
                    : QStringLiteral(
                          "Im Rechnungsbetrag incl. verrechneter á-cto-Anforderungen sind Lohnkosten in "
                          "Höhe von ");
            if (add.reverseCharge) {
                sum.note("Lohnhinweis", intro + money(labour.net) + QStringLiteral(" enthalten."), true);
            } else {
                sum.note("Lohnhinweis", intro + money(labour.net) + QLatin1Char(','), true);
                sum.note("LohnhinweisGesamt",
                         QStringLiteral("zzgl. ") + vat + QStringLiteral(" (= ") + money(labour.vat) +
                             QStringLiteral(" = gesamt ") + money(labour.gross) +
                             QStringLiteral(" enthalten."),
                         true);
            }
        } else {
            sum.note("Lohnhinweis", QStringLiteral("Im Rechnungsbetrag sind Lohnkosten in Höhe von:"), true);
            sum.note("LohnhinweisGesamt",
                     add.reverseCharge
                         ? money(labour.net) + QStringLiteral(" enthalten")
                         : money(labour.net) + QStringLiteral(" zzgl. ") + vat + QStringLiteral(" (") +
                               money(labour.vat) + QStringLiteral(") = gesamt ") + money(labour.gross) +
                               QStringLiteral(" enthalten"),
                     true);
        }
    }
    // The titled invoice takes its payment text from TEILZAH, the untitled one from the
    // letterhead's payment terms.
    const QString terms =
        titled ? master.text(store::masterData::TEILZAH).trimmed() : frame.firm.paymentTerms;
    sum.note("Zahlung", paymentLine(terms, QStringLiteral("Netto Kasse sofort")), false, Align::Left);
    // At most one tax note is printed: reverse charge takes precedence over the retention note.
    if (add.reverseCharge)
        sum.note("Steuerhinweis", reverseChargeNote(), true);
    else if (add.retention)
        sum.note("Steuerhinweis", retentionNote(), true);
    const QString bank = frame.firm.bankLine();
    // The bank line is left out when the letterhead yields none.
    if (!bank.isEmpty()) sum.note("Bank", bank, true);

    return report::layout(rep);
}

// ---------------------------------------------------------------------------------------------
// Booking

Booked bookInterim(store::Database& db, const InterimDocument& d, const QDate& today,
                   const std::function<void()>& afterEachWrite) {
    auto written = [&] {
        if (afterEachWrite) afterEachWrite();
    };
    // The invoice booking, the settling of advances and the position writes share one transaction,
    // committed only at the end.
    store::Transaction tx(db);
    const Booked booked = bookInvoice(db, d.invoice(), today, afterEachWrite);

    // The advances the invoice deducted are settled.
    if (!d.deductions.empty()) {
        // The numbers of the deducted advances; only register entries with these numbers are
        // settled.
        std::set<qint64> settled;
        for (const Deduction& x : d.deductions)
            settled.insert(x.number);
        store::SideHandle reg(db, store::handles::invoiceRegister);
        for (int r : reg.matching(store::invoiceRegister::AUFTRAG, d.job)) {
            reg->goTo(r);
            // Only entries of the kind Advance whose RNR was deducted are switched to
            // SettledAdvance; all others are skipped.
            if (store::registerKind(*reg) != store::RegisterKind::Advance ||
                !settled.count(reg->integer(store::invoiceRegister::RNR)))
                continue;
            reg->edit();
            store::setRegisterKind(*reg, store::RegisterKind::SettledAdvance);
            reg->post();
            written();
        }
    }

    // What was printed is delivered.
    store::SideHandle positions(db, store::handles::positions);
    for (const DeliveredLine& l : d.lines) {
        // Each printed line's record is checked again: it must still exist, must not be deleted
        // and must still belong to this job, otherwise the booking throws before anything is
        // committed.
        if (!positions->goTo(l.record) || positions->isDeleted() ||
            positions->integer(store::positions::AUF_NR) != d.job)
            throw dbf::Error(QStringLiteral("Eine gedruckte Position des Auftrags %1 gibt es nicht mehr; die "
                                            "Rechnung wurde nicht verbucht.")
                                 .arg(d.job));
        // With MENGE 10, GELIEFERT 4 and 3 printed, GELIEFERT becomes 7, REST 3 and LIEFERN 0.
        const double delivered = positions->number(store::positions::GELIEFERT) + l.line.quantity;
        positions->edit();
        positions->setNumber(store::positions::GELIEFERT, delivered);
        positions->setNumber(store::positions::REST, positions->number(store::positions::MENGE) - delivered);
        positions->setNumber(store::positions::LIEFERN, 0);
        positions->post();
        written();
    }
    // Clears LIEFERN on every other position of the job that still holds a value, such as entries
    // not printed in the remaining-quantity mode.
    clearToDeliver(db, d.job, written);
    tx.commit();
    return booked;
}

// ---------------------------------------------------------------------------------------------
// The window's logic

InterimEntry::InterimEntry(store::Database& db, store::Prompter& prompter, qint64 job)
    : db_(db), prompter_(prompter), job_(job) {
    {
        JobRecord j(db, job);
        customer_ = j.text("KUNDE").trimmed();
        // G_BETRAG is kept as the stored order sum, as a double.
        orderSum_ = j.handle->number(store::jobs::G_BETRAG);
        titled_ = text::isYes(j.text("TITEL"));
    }
    // Quantities left from an earlier run of this window or of another window that uses the field
    // are no part of this invoice.
    reset();

    store::SideHandle reg(db, store::handles::invoiceRegister);
    for (int r : reg.matching(store::invoiceRegister::AUFTRAG, job)) {
        reg->goTo(r);
        const store::RegisterKind kind = store::registerKind(*reg);
        const Money net =
            Money::fromEuros(reg->number(store::invoiceRegister::NETTO), Rounding::HalfAwayFromZero);
        // Unsettled advances are kept with net and gross; advancesBooked_ adds the net of settled
        // and unsettled advances alike.
        if (kind == store::RegisterKind::Advance) {
            unsettled_.push_back(
                {reg->integer(store::invoiceRegister::RNR), reg->date(store::invoiceRegister::DATUM), net,
                 Money::fromEuros(reg->number(store::invoiceRegister::BRUTTO), Rounding::HalfAwayFromZero)});
            advancesBooked_ += net;
        } else if (kind == store::RegisterKind::SettledAdvance) {
            advancesBooked_ += net;
        } else if (kind == store::RegisterKind::Interim) {
            interimBooked_ += net;
        }
    }

    store::SideHandle positions(db, store::handles::positions);
    // No titles are requested here; the rows follow the print order only.
    for (const PrintedPosition& p : positionsInPrintOrder(db, job, titled_)) {
        positions->goTo(p.record);
        InterimPosition row;
        row.record = p.record;
        row.title = p.title;
        row.position = p.position;
        row.text = positions->text(store::positions::TEXT);
        row.quantity = positions->number(store::positions::MENGE);
        row.unitPrice = positions->number(store::positions::E_PREIS);
        row.delivered = positions->number(store::positions::GELIEFERT);
        row.rest = positions->number(store::positions::REST);
        row.toDeliver = positions->number(store::positions::LIEFERN);
        positions_.push_back(std::move(row));
    }
}

// True only when the unsettled nets add up to more than zero; nets of 100 and −100 give false.
bool InterimEntry::canSettle() const {
    Money sum;
    for (const UnsettledAdvance& a : unsettled_)
        sum += a.net;
    return sum.isPositive();
}

bool InterimEntry::check(size_t row, double toDeliver, double delivered) {
    // A row outside the table is refused without a message.
    if (row >= positions_.size()) return false;
    return checkQuantities(positions_[row].quantity, delivered, toDeliver);
}

bool InterimEntry::checkQuantities(double ordered, double delivered, double toDeliver) {
    // The sign is checked before the ordered quantity, so a negative value always gets the
    // negative-quantity message.
    if (toDeliver < 0 || delivered < 0) {
        prompter_.information(negativeQuantity);
        return false;
    }
    if (exceedsOrdered(toDeliver, delivered, ordered)) {
        prompter_.information(overDelivery);
        return false;
    }
    return true;
}

bool InterimEntry::save(size_t row, double toDeliver, double delivered, double rest) {
    if (row >= positions_.size()) return false;
    InterimPosition& p = positions_[row];
    if (!checkQuantities(p.quantity, delivered, toDeliver)) return false;
    // The rest is checked only after the quantities pass, and with the same message as a negative
    // quantity.
    if (rest < 0) {
        prompter_.information(negativeQuantity);
        return false;
    }
    store::Transaction tx(db_);
    store::SideHandle positions(db_, store::handles::positions);
    // The record is checked again inside the transaction; a missing, deleted or foreign record
    // throws instead of writing.
    if (!positions->goTo(p.record) || positions->isDeleted() ||
        positions->integer(store::positions::AUF_NR) != job_)
        throw dbf::Error(
            QStringLiteral("Die Position %1 des Auftrags %2 gibt es nicht mehr.").arg(p.position).arg(job_));
    positions->edit();
    positions->setNumber(store::positions::LIEFERN, toDeliver);
    positions->setNumber(store::positions::GELIEFERT, delivered);
    positions->setNumber(store::positions::REST, rest);
    positions->post();
    // The in-memory row is changed only after the commit, so it still shows the old values when
    // the write throws.
    tx.commit();
    p.toDeliver = toDeliver;
    p.delivered = delivered;
    p.rest = rest;
    return true;
}

bool InterimEntry::hasDeliveries() const {
    // Looks only at the in-memory values, so an unsaved entry in a control does not count.
    return std::any_of(positions_.begin(), positions_.end(),
                       [](const InterimPosition& p) { return p.toDeliver > 0; });
}

Money InterimEntry::sum() const {
    TotalsBuilder b;
    for (const InterimPosition& p : positions_)
        if (p.toDeliver > 0) b.addLine(text::lineTotal(p.toDeliver, text::storedPrice(p.unitPrice)));
    return b.lines();
}

void InterimEntry::reset() {
    // The in-memory quantities are zeroed whether or not anything has to be written to the table.
    for (InterimPosition& p : positions_)
        p.toDeliver = 0;
    // Most openings find nothing to clear: no transaction (and no journal on disk) for them.
    store::SideHandle positions(db_, store::handles::positions);
    bool any = false;
    for (int r : positions.matching(store::positions::AUF_NR, job_)) {
        positions->goTo(r);
        if (positions->number(store::positions::LIEFERN) != 0) {
            any = true;
            break;
        }
    }
    // The transaction is opened only when at least one position of the job holds a nonzero
    // LIEFERN.
    if (!any) return;
    store::Transaction tx(db_);
    clearToDeliver(db_, job_);
    tx.commit();
}

InterimPrintResult InterimEntry::print(bool settle, const FinalOptions& additions,
                                       const InterimOutput& output, const QDate& today,
                                       const QDateTime& printTime) {
    InterimPrintResult result;
    // With nothing to deliver, the user is told and the default result comes back: nothing printed
    // or booked.
    if (!hasDeliveries()) {
        prompter_.information(nothingToDeliver);
        return result;
    }
    // The user is asked only when the caller did not already ask to settle and there is a positive
    // amount to settle.
    if (canSettle() && !settle)
        settle = prompter_.ask(QStringLiteral("Bisherige Abschlags-Rechnungen verrechnen ?"));
    result.settled = settle;
    InterimOptions options;
    options.additions = additions;
    options.settle = settle;
    InterimDocument document = collectInterimDocument(db_, job_, options);
    report::PageModel model = layoutInterimDocument(db_, document, printTime);
    // The output is called only when the layout produced pages and an output is set; otherwise the
    // default outcome is not printed.
    const report::PrintOutcome out =
        !model.empty() && output ? output(model, document) : report::PrintOutcome{};
    result.printed = report::printed(out);
    // When nothing was printed, the function returns before the in-memory quantities are zeroed,
    // so the user's entries stay for another try.
    if (!result.printed) return result;
    const Printout printout{
        model, QStringLiteral("%1. Zwischen-Rechnung %2").arg(document.ordinal).arg(document.number), out};
    if (prompter_.ask(QStringLiteral("Rechnung verbuchen ?"))) {
        QString where;
        // bookPrinted receives the printout and the booking as a callable; the text it puts into
        // where is shown to the user.
        result.booked = bookPrinted(
            db_, document.number, printout, [&] { return bookInterim(db_, document, today); }, &where);
        if (!where.isEmpty()) prompter_.information(where);
    } else {
        // When booking is declined, the draft message is shown if there is one, and reset clears
        // LIEFERN so the quantities belong to no later invoice.
        if (const QString draft = notBookedMessage(printout); !draft.isEmpty()) prompter_.information(draft);
        reset();
    }
    // Printed, the in-memory quantities are zeroed on both paths, matching LIEFERN already cleared
    // by the booking or by reset.
    for (InterimPosition& p : positions_)
        p.toDeliver = 0;
    result.document = std::move(document);
    return result;
}

// ---------------------------------------------------------------------------------------------

} // namespace invoicing
