/*
 * Collects and lays out a job's quote, order confirmation or final invoice. collectJobDocument
 * starts from the job's final-invoice data and adds the salutation and object from the jobs table.
 * For a final invoice it adds the master data's invoice number and the labour still to invoice;
 * for the other kinds it drops the deductions and recomputes the totals. layoutJobDocument
 * flattens the document into Rows and feeds them one per needData call into a single reused detail
 * band. It then builds the summary block below the list. defaultAdditions derives the starting
 * options from the job's MWST flag.
 */
#include "invoicing/jobdocument.h"

#include "dbf/error.h"
#include "report/layout.h"
#include "report/render.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "store/sidehandle.h"
#include "text/format.h"

#include <set>

namespace invoicing {

using report::Align;
using report::Font;

// The comparison is exact and case-sensitive after trimming, so "angebot" or a typed heading gives
// Other.
DocumentKind documentKind(const QString& heading) {
    const QString k = heading.trimmed();
    if (k == QLatin1String("Angebot")) return DocumentKind::Quote;
    if (k == QStringLiteral("Auftragsbestätigung")) return DocumentKind::OrderConfirmation;
    if (k == QLatin1String("End-Rechnung")) return DocumentKind::FinalInvoice;
    return DocumentKind::Other;
}

// Quote and Other both map to "Angebot", so a typed heading does not come back from its kind.
QString headingOf(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::OrderConfirmation:
        return QStringLiteral("Auftragsbestätigung");
    case DocumentKind::FinalInvoice:
        return QStringLiteral("End-Rechnung");
    default:
        return QStringLiteral("Angebot");
    }
}

JobDocument collectJobDocument(store::Database& db, qint64 job, const DocumentOptions& options) {
    JobDocument d;
    d.heading = options.heading.trimmed();
    d.kind = documentKind(d.heading);
    d.additions = options.additions;
    d.job = job;
    d.invoice = collectFinalInvoice(db, job, options.additions);
    const Invoice& inv = d.invoice.invoice;
    // The document is titled only when the flag is present and is exactly "J".
    d.titled = inv.titled && *inv.titled == QLatin1String("J");
    d.recipient = {{}, inv.name, inv.street, inv.postcode, inv.town};
    d.serviceTime = inv.serviceTime.value_or(QString());

    store::SideHandle jobs(db, store::handles::jobs);
    // The first job record with that number supplies the salutation and object.
    jobs->goTo(jobs.matching(store::jobs::NR, job).front());
    d.recipient.salutation = jobs->text(store::jobs::ANREDE);
    d.object = jobs->text(store::jobs::OBJEKT).trimmed();

    if (d.kind == DocumentKind::FinalInvoice) {
        d.number = store::MasterData(db).invoiceNumber();
        // Any deduction whose letter is not "Z" sets advanceDeducted, which switches the labour
        // note to its "incl. á-cto" wording.
        for (const Deduction& x : d.invoice.deductions)
            if (x.letter != QLatin1String("Z")) d.advanceDeducted = true;
        // The labour still to invoice: what the positions contain less what was delivered on
        // earlier interim invoices. Alternatives are not in the amount, so not in its labour.
        double labour = 0;
        store::SideHandle positions(db, store::handles::positions);
        for (int r : positions.matching(store::positions::AUF_NR, job)) {
            positions->goTo(r);
            if (positions->text(store::positions::E_POS).trimmed() == QLatin1String("A")) continue;
            const double perUnit = positions->number(store::positions::LOHN_VK);
            // In the titled layout, positions without a positive labour price are skipped.
            // Example: LOHN_VK 12.50, MENGE 10, GELIEFERT 4 adds 12.50 × 6 = 75.00.
            if (d.titled && perUnit <= 0) continue;
            labour += perUnit * (positions->number(store::positions::MENGE) -
                                 positions->number(store::positions::GELIEFERT));
        }
        // The sum is kept in doubles and rounded to whole cents once, at the end.
        d.labour = Money::fromEuros(labour, Rounding::HalfAwayFromZero);
    } else {
        // Quotes and order confirmations deduct nothing.
        d.number = job;
        d.invoice.deductions.clear();
        // Without deductions, the net equals the subtotal; VAT is then recomputed on it.
        d.invoice.invoice.totals =
            totalsOf(d.invoice.subtotal, d.invoice.percent, options.additions.reverseCharge);
    }
    return d;
}

namespace {

// One printed line of the position list, in the order the lines are fetched.
struct Row {
    // The kind decides which member is read. TitleHeading uses text, AlternativeMark and Position
    // use line, Deducted uses deduction, and Subtotal uses none. The pointers point into the
    // JobDocument's vectors, so rows are valid only while that document is alive and unchanged.
    enum Kind { TitleHeading, AlternativeMark, Position, Subtotal, Deducted } kind;
    const CopyLine* line = nullptr;
    const Deduction* deduction = nullptr;
    QString text;
};

std::vector<Row> rowsOf(const JobDocument& d) {
    std::vector<Row> rows;
    std::map<int, QString> titles;
    for (const CopyTitle& t : d.invoice.invoice.titles)
        titles.emplace(t.number, t.text);
    std::set<int> headed;
    for (const CopyLine& l : d.invoice.invoice.lines) {
        // The heading goes before the first line of each known title; insert(...).second is false
        // for every later line of that title, even if its lines are not adjacent.
        if (d.titled && titles.count(l.title) && headed.insert(l.title).second)
            rows.push_back({Row::TitleHeading, nullptr, nullptr, titles[l.title]});
        // An alternative line gets an extra "Alternativ:" row directly before its position row.
        if (l.mark == QLatin1String("A")) rows.push_back({Row::AlternativeMark, &l, nullptr, {}});
        rows.push_back({Row::Position, &l, nullptr, {}});
    }
    // Quotes and confirmations had their deductions cleared on collection, so only final invoices
    // reach the subtotal and deduction rows.
    if (!d.invoice.deductions.empty()) {
        rows.push_back({Row::Subtotal, nullptr, nullptr, {}});
        for (const Deduction& x : d.invoice.deductions)
            rows.push_back({Row::Deducted, nullptr, &x, {}});
    }
    return rows;
}

// Other and Quote both use the quote's introduction; closingField follows the same mapping for the
// closing text.
QString introductionField(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::OrderConfirmation:
        return store::masterData::AUF_ANF1;
    case DocumentKind::FinalInvoice:
        return store::masterData::RE_ANF1;
    default:
        return store::masterData::ANG_ANF1;
    }
}

QString closingField(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::OrderConfirmation:
        return store::masterData::AUF_END1;
    case DocumentKind::FinalInvoice:
        return store::masterData::RE_END1;
    default:
        return store::masterData::ANG_END1;
    }
}

QString quantityText(double quantity) {
    return text::quantity(quantity);
}

} // namespace

report::PageModel layoutJobDocument(store::Database& db, const JobDocument& d, const QDateTime& printTime) {
    const std::vector<Row> rows = rowsOf(d);
    store::MasterData master(db);
    const bool invoice = d.kind == DocumentKind::FinalInvoice;
    const bool titled = d.titled;
    const FinalOptions& add = d.additions;

    report::Report rep;
    rep.printTime = printTime;
    FrameSpec frame;
    frame.firm = Letterhead::read(db);
    frame.recipient = d.recipient;
    frame.heading = d.heading;
    frame.number = QString::number(d.number);
    // Only invoices print the job number separately, since for the other kinds the job is already
    // the document number.
    if (invoice) frame.job = d.job;
    frame.introduction = master.text(introductionField(d.kind));
    frame.object = d.object;
    frame.numberFollowsHeading = titled;
    frame.footerFormat = titled ? AmountFormat::Money : AmountFormat::Fixed;
    frame.bookedDay = d.bookedDay;
    addFrame(rep, frame);

    const Font base = Font::points(10);
    const Font bold = base.withBold();
    const PositionLine line = addPositionLine(rep);
    report::Band& detail = *line.band;
    auto& cTitle = *line.title;
    auto& cPos = *line.position;
    auto& cMark = *line.mark;
    auto& cText = *line.text;
    auto& cQuantity = *line.quantity;
    auto& cUnit = *line.unit;
    auto& cPrice = *line.unitPrice;
    auto& cTotal = *line.total;
    auto& cRule = *line.subtotalRule;
    report::Band& labourLine = *line.labourLine;
    auto& cLabour = *line.labour;
    // The air band sits inside the detail band and is shown only after a position row.
    report::Band& air = detail.addChild(1.5); // between two positions, not inside one

    // Untitled documents leave zero amounts empty; titled ones print them.
    auto amount = [titled](double euros) {
        // Example: 0.00 prints empty in the untitled layout and as a formatted amount in the
        // titled one.
        return !titled && euros == 0 ? QString() : formatAmount(euros, AmountFormat::Money);
    };
    size_t next = 0;
    bool showLabour = false;
    Money deductedSoFar;
    // The callbacks below capture these locals by reference; they stay valid because
    // report::layout runs before this function returns. onStart resets them so that each run
    // starts again from the first row.
    rep.onStart = [&](report::Context&) {
        next = 0;
        showLabour = false;
        deductedSoFar = Money();
    };
    labourLine.beforePrint = [&](report::Band& b, report::Context&) { b.visible = showLabour; };
    bool airAfter = false;
    air.beforePrint = [&](report::Band& b, report::Context&) { b.visible = airAfter; };
    rep.needData = [&](report::Context& ctx) {
        // Returning false ends the detail data.
        if (next >= rows.size()) return false;
        const Row& r = rows[next++];
        // The same text elements serve every row, so texts, fonts, the rule and the labour line
        // are reset first; otherwise a subtotal's bold font or a previous row's quantity would
        // carry over.
        detail.clearTexts();
        for (report::TextElement* e : {&cTitle, &cPos, &cMark, &cQuantity, &cUnit, &cPrice, &cTotal})
            e->font = base;
        cText.font = base;
        cRule.visible = false;
        showLabour = false;
        airAfter = r.kind == Row::Position;
        switch (r.kind) {
        case Row::TitleHeading:
            cText.text = r.text;
            cText.font = bold;
            break;
        case Row::AlternativeMark:
            cText.text = QStringLiteral("Alternativ:");
            cText.font = base.withUnderline();
            break;
        case Row::Position: {
            const CopyLine& l = *r.line;
            const bool alternative = l.mark == QLatin1String("A");
            if (titled) cTitle.text = QString::number(l.title);
            cPos.text = QString::number(l.position);
            cMark.text = l.mark;
            cText.text = l.text;
            cUnit.text = l.unit.trimmed();
            cPrice.text = amount(l.unitPrice);
            // Alternatives print no quantity or total and add nothing to "carried".
            if (!alternative) {
                cQuantity.text = quantityText(l.quantity);
                cTotal.text = amount(l.total);
                ctx.add(QStringLiteral("carried"), text::storedPrice(l.total)); // a line total in cents
            }
            // The labour line needs the labour option; for alternatives it is shown only in the
            // titled layout.
            showLabour = add.labour && (!alternative || titled);
            cLabour.text = QStringLiteral("Lohn: ") + formatAmount(l.labour, AmountFormat::Money);
            break;
        }
        case Row::Subtotal:
            cRule.visible = true;
            cText.text = QStringLiteral("Zwischen-Summe");
            cTotal.text = money(d.invoice.subtotal);
            cText.font = cTotal.font = bold;
            break;
        case Row::Deducted: {
            const Deduction& x = *r.deduction;
            cText.text = deductionText(x);
            cTotal.text = money(x.net);
            deductedSoFar += x.net;
            // This address comparison works because r.deduction points into that same vector.
            // Example with deductions of 500 and 300: untitled, "carried" falls by 500, then by
            // 300; titled, it is unchanged after the first and falls by 800 with the last.
            const bool last = &x == &d.invoice.deductions.back();
            // Untitled: the carried amount falls with every deduction; titled: once, with the last.
            if (!titled)
                ctx.add(QStringLiteral("carried"), -x.net);
            else if (last)
                ctx.add(QStringLiteral("carried"), -deductedSoFar);
            break;
        }
        }
        return true;
    };

    // The blocks below the position list.
    const Totals& t = d.totals();
    // The titled layout pins the summary to the bottom of the last page; the untitled one follows
    // the last line.
    SummaryBlock sum(rep, titled ? report::SummaryPlacement::BottomOfLastPage
                                 : report::SummaryPlacement::AfterLastLine);
    const bool quoteLike = !invoice;
    // Under reverse charge only a net row is printed, preceded by a rule in the titled layout;
    // otherwise net, VAT and gross follow each other with rules.
    if (add.reverseCharge) {
        if (titled) sum.rule("LinieNetto");
        sum.amountRow(QStringLiteral("Netto"),
                      titled && invoice ? QStringLiteral("Netto-Rechnungssumme")
                                        : QStringLiteral("Netto-Gesamtsumme"),
                      t.net, true);
    } else {
        sum.rule("LinieNetto");
        sum.amountRow(QStringLiteral("Netto"),
                      quoteLike ? QStringLiteral("Netto-Betrag") : QStringLiteral("Netto-Rechnungsbetrag"),
                      t.net);
        sum.amountRow(QStringLiteral("MWSt"), vatCaption(d.invoice.percent), t.vat);
        sum.rule("LinieGesamt");
        sum.amountRow(QStringLiteral("Brutto"),
                      quoteLike ? QStringLiteral("Gesamt-Betrag") : QStringLiteral("Gesamt-Rechnungsbetrag"),
                      t.gross, true);
    }
    sum.space(4);

    auto labourNote = [&] {
        // The note appears only on final invoices with the labour option.
        if (!invoice || !add.labour) return;
        const QString intro =
            d.advanceDeducted ? QStringLiteral("Im Rechnungsbetrag incl. á-cto sind Lohnkosten in Höhe von ")
                              : QStringLiteral("Im Rechnungsbetrag sind Lohnkosten in Höhe von ");
        if (add.reverseCharge) {
            // The customer owes the VAT: the labour is stated without it.
            sum.note("Lohnhinweis", intro + money(d.labour) + QStringLiteral(" enthalten."), true);
            return;
        }
        // d.labour is taken as a net amount; its VAT is computed without reverse charge. Example
        // at 19 %: labour 100.00 prints "100.00 + 19 % MWSt (19.00)", then "= gesamt 119.00".
        const Totals labour = totalsOf(d.labour, d.invoice.percent, false);
        sum.note("Lohnhinweis",
                 intro + money(labour.net) + QStringLiteral(" + ") + labourVatCaption(d.invoice.percent) +
                     QStringLiteral(" (") + money(labour.vat) + QLatin1Char(')'),
                 true);
        sum.note("LohnhinweisGesamt",
                 QStringLiteral(" = gesamt ") + money(labour.gross) + QStringLiteral(" enthalten."), true);
    };
    auto serviceAndClosing = [&] {
        if (invoice)
            sum.note("Ausfuehrung",
                     QStringLiteral("Zeitpunkt der Auftragsausführung: ") + d.serviceTime.trimmed(), true);
        const QString closing = master.text(closingField(d.kind)).trimmed();
        sum.closingText(closing);
    };
    // The titled layout puts the service time and closing text before the labour note; the
    // untitled layout reverses the order.
    if (titled) {
        serviceAndClosing();
        labourNote();
    } else {
        labourNote();
        serviceAndClosing();
    }
    sum.note("Zahlung",
             paymentLine(frame.firm.paymentTerms,
                         titled ? QStringLiteral("Netto Kasse sofort nach Auftragsabwicklung")
                                : QStringLiteral("Netto Kasse sofort")),
             false, Align::Left);
    // The reverse-charge note takes precedence for any kind; the retention note appears only on
    // invoices without reverse charge.
    if (add.reverseCharge)
        sum.note("Steuerhinweis", reverseChargeNote(), true);
    else if (invoice && add.retention)
        sum.note("Steuerhinweis", retentionNote(), true);
    const QString bank = frame.firm.bankLine();
    // The bank note is left out when the firm has no bank line.
    if (!bank.isEmpty()) sum.note("Bank", bank, true);

    return report::layout(rep);
}

FinalOptions defaultAdditions(store::Database& db, qint64 job) {
    store::SideHandle jobs(db, store::handles::jobs);
    const std::vector<int> found = jobs.matching(store::jobs::NR, job);
    FinalOptions o;
    // With no such job, reverseCharge stays false, so retention is on.
    if (!found.empty()) {
        jobs->goTo(found.front());
        o.reverseCharge = jobs->text(store::jobs::MWST).trimmed() == QLatin1String("J");
    }
    o.retention = !o.reverseCharge;
    return o;
}

} // namespace invoicing
