/*
 * Reads a booked invoice back from its copy head, copy lines, copy titles, the job and the
 * register into a Duplicate, then lays it out again as a printed duplicate. readDuplicate gathers
 * everything once. It separates settlement lines from positions, sorts positions by title, and for
 * a final invoice collects deductions and delivered labour from earlier register entries of the
 * job. layoutDuplicate builds the frame with addFrame and feeds rows to the shared position line
 * through needData. It keeps the "carried" sum in step with what is printed, then stacks totals
 * and notes into a SummaryBlock. The kind is the A_Z letter "A", "Z" or "E"; any other letter
 * yields an empty page model. All table access goes through SideHandle objects.
 */
#include "invoicing/duplicate.h"

#include "dbf/error.h"
#include "dbf/table.h"
#include "report/layout.h"
#include "report/render.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "store/registerkind.h"
#include "store/sidehandle.h"
#include "text/format.h"
#include "text/marks.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

namespace invoicing {

using report::Align;
using report::Font;

// The ordinal comes from TOT, so kind "Z" with ordinal 2 gives "2. Zwischen-Rechnung". Any other
// kind gives an empty heading, which layoutDuplicate takes as nothing to print.
QString Duplicate::heading() const {
    if (kind == QLatin1String("E")) return QStringLiteral("End-Rechnung");
    if (kind == QLatin1String("Z")) return QStringLiteral("%1. Zwischen-Rechnung").arg(ordinal);
    if (kind == QLatin1String("A")) return QStringLiteral("%1. Abschlags-Rechnung").arg(ordinal);
    return {};
}

QString Duplicate::windowHeading() const {
    if (kind == QLatin1String("E")) return QStringLiteral("End-Rechnung (Duplikat)");
    if (kind == QLatin1String("Z")) return QStringLiteral("Zwischen-Rechnung (Duplikat)");
    if (kind == QLatin1String("A")) return QStringLiteral("Abschlags-Rechnung (Duplikat)");
    return QStringLiteral("Duplikat-Rechnung");
}

// Alternative positions count as zero. An interim line is worked out again from its quantity and
// stored unit price. All other kinds take the stored G_PREIS, rounded half away from zero.
Money Duplicate::lineTotal(const CopyLine& line) const {
    if (line.mark == QLatin1String("A")) return Money();
    if (kind == QLatin1String("Z")) return text::lineTotal(line.quantity, text::storedPrice(line.unitPrice));
    return Money::fromEuros(line.total, Rounding::HalfAwayFromZero);
}

// Only position lines are summed. Settlement lines of an interim invoice were moved into
// deductions by readDuplicate and are not included here.
Money Duplicate::subtotal() const {
    Money sum;
    for (const CopyLine& l : lines)
        sum += lineTotal(l);
    return sum;
}

// An advance invoice prints its booked amounts, except that reverse charge zeroes the VAT and
// makes gross equal net. Every other kind takes the line subtotal minus all deductions: a subtotal
// of 1000 with one deduction of 400 gives a net of 600. VAT is then worked out again at the booked
// rate.
Totals Duplicate::printedTotals() const {
    if (kind == QLatin1String("A")) {
        if (!reverseCharge) return booked;
        return {booked.net, Money(), booked.net};
    }
    Money net = subtotal();
    for (const Settlement& d : deductions)
        net -= d.amount;
    return totalsOf(net, percent, reverseCharge);
}

Money Duplicate::labourAmount() const {
    // As the invoice printed it: alternatives carry no labour, a titled job counts only positive
    // labour prices, and a final invoice only the labour not delivered on earlier interim invoices.
    double labour = -labourDelivered;
    for (const CopyLine& l : lines) {
        if (l.mark == QLatin1String("A") || (titled && l.labour <= 0)) continue;
        labour += l.labour * l.quantity;
    }
    return Money::fromEuros(labour, Rounding::HalfAwayFromZero);
}

namespace {

// The rate the booking charged; where the amounts show none (a net of 0, amounts changed by hand),
// the paper names the master data's rate beside the booked amounts, as the e-invoice does for 0.
double bookedPercent(const Totals& booked, double masterPercent) {
    // Falls back to the master data's rate whenever bookedVatPercent gives no rate.
    return bookedVatPercent(booked.net, booked.vat, masterPercent).value_or(masterPercent);
}

// An empty TEXT falls back to TEXT_K. The mark is trimmed so that the comparisons with "A" match a
// padded field.
CopyLine lineOf(dbf::Table& t) {
    CopyLine l;
    l.title = int(t.integer(store::invoiceCopyLines::TIT));
    l.position = int(t.integer(store::invoiceCopyLines::POS));
    l.mark = t.text(store::invoiceCopyLines::E_P).trimmed();
    l.text = t.text(store::invoiceCopyLines::TEXT);
    if (l.text.isEmpty()) l.text = t.text(store::invoiceCopyLines::TEXT_K);
    l.unit = t.text(store::invoiceCopyLines::EINH);
    l.quantity = t.number(store::invoiceCopyLines::ME);
    l.unitPrice = t.number(store::invoiceCopyLines::E_PREIS);
    l.total = t.number(store::invoiceCopyLines::G_PREIS);
    l.material = t.number(store::invoiceCopyLines::MAT);
    l.labour = t.number(store::invoiceCopyLines::LOHN);
    l.number = t.text(store::invoiceCopyLines::TEXT_NR);
    return l;
}

} // namespace

// True when at least one copy head carries this invoice number.
bool hasInvoiceCopy(store::Database& db, qint64 number) {
    store::SideHandle heads(db, store::handles::invoiceCopies);
    return !heads.matching(store::invoiceCopies::RNR, number).empty();
}

namespace {

// The labour an interim invoice delivered: its copy lines without the settled advances.
double labourOfCopy(store::Database& db, qint64 number, bool titled) {
    store::SideHandle lines(db, store::handles::invoiceCopyLines);
    double labour = 0;
    for (int r : lines.matching(store::invoiceCopyLines::RNR, number)) {
        lines->goTo(r);
        const CopyLine l = lineOf(*lines);
        // Unlike readDuplicate, lines with title 0 and position 0 are skipped here whatever the
        // head's V_ABSCHLAG flag says.
        if ((l.position == 0 && l.title == 0) || l.mark == QLatin1String("A") || (titled && l.labour <= 0))
            continue;
        labour += l.labour * l.quantity;
    }
    return labour;
}

} // namespace

// Returns nullopt when no copy head exists; if several match, the first found is used. The head's
// J/N fields become flags through text::isYes, and the booked amounts are rounded to cents.
std::optional<Duplicate> readDuplicate(store::Database& db, qint64 number) {
    store::SideHandle heads(db, store::handles::invoiceCopies);
    const std::vector<int> found = heads.matching(store::invoiceCopies::RNR, number);
    if (found.empty()) return std::nullopt;
    dbf::Table& h = *heads;
    h.goTo(found.front());
    Duplicate d;
    d.number = number;
    d.job = h.integer(store::invoiceCopies::AUF_NR);
    d.date = h.date(store::invoiceCopies::DATUM);
    d.kind = h.text(store::invoiceCopies::A_Z).trimmed();
    d.ordinal = int(h.integer(store::invoiceCopies::TOT));
    d.titled = text::isYes(h.text(store::invoiceCopies::TIT).trimmed());
    d.settled = text::isYes(h.text(store::invoiceCopies::V_ABSCHLAG).trimmed());
    d.labour = text::isYes(h.text(store::invoiceCopies::LOHN).trimmed());
    d.reverseCharge = text::isYes(h.text(store::invoiceCopies::PAR_13).trimmed());
    d.retention = text::isYes(h.text(store::invoiceCopies::PRIVAT).trimmed());
    d.recipient.name = h.text(store::invoiceCopies::NAME);
    d.recipient.street = h.text(store::invoiceCopies::STRASSE);
    d.recipient.postcode = h.text(store::invoiceCopies::PLZ);
    d.recipient.town = h.text(store::invoiceCopies::ORT);
    d.serviceTime = h.text(store::invoiceCopies::AUSFUEHR);
    d.booked = {Money::fromEuros(h.number(store::invoiceCopies::NETTO), Rounding::HalfAwayFromZero),
                Money::fromEuros(h.number(store::invoiceCopies::MWST), Rounding::HalfAwayFromZero),
                Money::fromEuros(h.number(store::invoiceCopies::BRUTTO), Rounding::HalfAwayFromZero)};
    d.percent = bookedPercent(d.booked, vatPercent(store::MasterData(db).vatPercent()));

    // The job is only read: its salutation, additional text and payment terms.
    store::SideHandle jobs(db, store::handles::jobs);
    const std::vector<int> job = jobs.matching(store::jobs::NR, d.job);
    // Without a matching job, the salutation, additional text and payment terms stay empty;
    // layoutDuplicate then falls back to the firm's payment terms.
    if (!job.empty()) {
        jobs->goTo(job.front());
        d.recipient.salutation = jobs->text(store::jobs::ANREDE);
        d.additionalText = jobs->text(store::jobs::ZU_TEXT);
        d.paymentTerms = jobs->text(store::jobs::ZA_BED).trimmed();
    }

    // The lines in table order; on an interim invoice that settled advance payments the lines
    // without title and position number are those settlements.
    store::SideHandle lines(db, store::handles::invoiceCopyLines);
    for (int r : lines.matching(store::invoiceCopyLines::RNR, number)) {
        lines->goTo(r);
        const CopyLine l = lineOf(*lines);
        // A settlement line becomes two entries with the same amount: a deduction worded from TEXT
        // and a settlement worded from TEXT_K. It is never a printed position.
        if (d.kind == QLatin1String("Z") && d.settled && l.position == 0 && l.title == 0) {
            const Money amount = Money::fromEuros(l.total, Rounding::HalfAwayFromZero);
            d.deductions.push_back({l.text.trimmed(), amount});
            d.settlements.push_back({lines->text(store::invoiceCopyLines::TEXT_K).trimmed(), amount});
            d.settledSum += amount;
            continue;
        }
        d.lines.push_back(l);
    }
    // Only the title is compared, and the sort is stable, so lines keep their table order within
    // each title.
    std::stable_sort(d.lines.begin(), d.lines.end(),
                     [](const CopyLine& a, const CopyLine& b) { return a.title < b.title; });
    // Computed after the settlement lines were taken out, so total covers the positions only.
    d.total = d.subtotal();
    if (d.titled) {
        store::SideHandle titles(db, store::handles::invoiceCopyTitles);
        // The titles are looked up by matching the AUF_NR field against the invoice number, and
        // only when the head is marked as titled.
        for (int r : titles.matching(store::invoiceCopyTitles::AUF_NR, number)) {
            titles->goTo(r);
            d.titles.push_back({int(titles->integer(store::invoiceCopyTitles::TIT_NR)),
                                titles->text(store::invoiceCopyTitles::TIT_TEXT)});
        }
    }

    // A final invoice deducts the job's advance-payment and interim invoices booked before it, in
    // the register's order; one booked later is not part of what this invoice said.
    if (d.kind == QLatin1String("E")) {
        store::SideHandle reg(db, store::handles::invoiceRegister);
        const std::vector<int> own = reg.matching(store::invoiceRegister::RNR, number);
        int advances = 0, interims = 0;
        for (int r : reg.matching(store::invoiceRegister::AUFTRAG, d.job)) {
            // The loop stops at the first job row at or after this invoice's own register row.
            // Without an own row, entries with a higher invoice number are skipped instead.
            if (own.empty() ? false : r >= own.front()) break;
            reg->goTo(r);
            const store::RegisterKind kind = store::registerKind(*reg);
            const qint64 rnr = reg->integer(store::invoiceRegister::RNR);
            // Other final invoices and the invoice itself are never deducted.
            if (kind == store::RegisterKind::Final || rnr == number || (own.empty() && rnr > number))
                continue;
            const Money net =
                Money::fromEuros(reg->number(store::invoiceRegister::NETTO), Rounding::HalfAwayFromZero);
            const QDate date = reg->date(store::invoiceRegister::DATUM);
            const bool interim = kind == store::RegisterKind::Interim;
            // The interim invoice's labour is added to labourDelivered, so labourAmount charges
            // the final invoice only for the rest.
            if (interim) d.labourDelivered += labourOfCopy(db, rnr, d.titled);
            // Every earlier advance or interim entry is deducted with its full register net,
            // worded for example as "./. Zwischen-Rechnung 1043 (" followed by its date and ")".
            d.deductions.push_back({(interim ? QStringLiteral("./. Zwischen-Rechnung ")
                                             : QStringLiteral("./. á-cto-Anforderung ")) +
                                        QString::number(rnr) + QStringLiteral(" (") + text::date(date) +
                                        QLatin1Char(')'),
                                    net});
            // Only deductible kinds are also listed as settlements, numbered separately for each
            // kind. A net of zero or below is listed as 0 and left out of settledSum.
            if (!store::isDeductible(kind)) continue;
            const int ordinal = interim ? ++interims : ++advances;
            d.settlements.push_back({QStringLiteral("%1. %2 %3 vom %4")
                                         .arg(ordinal)
                                         .arg(interim ? QStringLiteral("Zwischen-Rechnung")
                                                      : QStringLiteral("Abschlags-Rechnung"))
                                         .arg(rnr)
                                         .arg(text::date(date)),
                                     net.isPositive() ? net : Money()});
            if (net.isPositive()) d.settledSum += net;
        }
    }
    return d;
}

namespace {

QString quantityText(double quantity) {
    return text::quantity(quantity);
}

// One printed line of the item list.
struct Row {
    // line is set for Item, deduction for Deducted, and text for TitleHeading. The pointers point
    // into the Duplicate's vectors, so the Duplicate must stay unchanged while the rows are in
    // use.
    enum Kind { TitleHeading, Item, Subtotal, Deducted } kind;
    const CopyLine* line = nullptr;
    const Settlement* deduction = nullptr;
    QString text;
};

// A title heading is inserted whenever the title changes and a text exists for it. Because the
// lines are sorted by title, each title heads its group once: titles 1, 1, 2 give heading 1, item,
// item, heading 2, item. The subtotal row and the deduction rows appear only when there are
// deductions.
std::vector<Row> rowsOf(const Duplicate& d) {
    std::vector<Row> rows;
    std::map<int, QString> titles;
    for (const CopyTitle& t : d.titles)
        titles.emplace(t.number, t.text);
    int headed = -1;
    for (const CopyLine& l : d.lines) {
        if (d.titled && l.title != headed && titles.count(l.title)) {
            headed = l.title;
            rows.push_back({Row::TitleHeading, nullptr, nullptr, titles[l.title]});
        }
        rows.push_back({Row::Item, &l, nullptr, {}});
    }
    if (!d.deductions.empty()) {
        rows.push_back({Row::Subtotal, nullptr, nullptr, {}});
        for (const Settlement& x : d.deductions)
            rows.push_back({Row::Deducted, nullptr, &x, {}});
    }
    return rows;
}

} // namespace

report::PageModel layoutDuplicate(store::Database& db, const Duplicate& d) {
    // An unknown kind letter gives an empty page model, with no frame and no rows.
    if (d.heading().isEmpty()) return {};
    const bool advance = d.kind == QLatin1String("A");
    store::MasterData master(db);
    report::Report rep;
    // The print time is the booked day at midnight, so anything that reads the print time sees the
    // booking day.
    rep.printTime = QDateTime(d.date, QTime(0, 0));
    FrameSpec frame;
    frame.firm = Letterhead::read(db);
    frame.recipient = d.recipient;
    frame.heading = d.heading() + QStringLiteral(" (Duplikat)");
    frame.number = QString::number(d.number);
    frame.job = d.job;
    frame.introduction = advance ? QString() : master.text(store::masterData::RE_ANF1);
    frame.numberFollowsHeading = true;
    // The date at the right is the day the invoice was booked, not the day it is printed again.
    frame.bookedDay = d.date;
    addFrame(rep, frame);
    report::Band& columnsBand = *rep.columnHeader();
    // For an advance invoice the job text is reworded to "zu Auftrag: N". The element exists
    // because frame.job is always set here.
    if (advance)
        columnsBand.text(QStringLiteral("Auftrag")).text = QStringLiteral("zu Auftrag: %1").arg(d.job);

    const Font base = Font::points(10);
    const Font bold = base.withBold();
    const PositionLine line = addPositionLine(rep);
    report::Band& labourLine = *line.labourLine;

    std::vector<Row> rows;
    // An advance invoice prints one row from its first copy line; with no copy lines there are no
    // rows at all, so the null pointer is never used.
    if (advance) {
        // One line: the advance-payment text with the booked net amount.
        rows.push_back({Row::Item, d.lines.empty() ? nullptr : &d.lines.front(), nullptr, {}});
        if (d.lines.empty()) rows.clear();
    } else {
        rows = rowsOf(d);
    }
    const Totals totals = d.printedTotals();
    size_t next = 0;
    bool showLabour = false;
    // next is reset whenever the report starts, so a repeated layout pass begins at the first row
    // again.
    rep.onStart = [&](report::Context&) { next = 0; };
    labourLine.beforePrint = [&](report::Band& b, report::Context&) { b.visible = showLabour; };
    // The handler captures locals by reference, so it is only valid until this function returns;
    // report::layout runs at the end for that reason.
    rep.needData = [&](report::Context& ctx) {
        if (next >= rows.size()) return false;
        const Row& r = rows[next++];
        // The same band elements are reused for every row, so texts, fonts, the subtotal rule and
        // the labour line are reset before each row is filled.
        line.band->clearTexts();
        line.text->font = line.total->font = base;
        line.subtotalRule->visible = false;
        showLabour = false;
        switch (r.kind) {
        case Row::TitleHeading:
            line.text->text = r.text;
            line.text->font = bold;
            break;
        case Row::Item: {
            const CopyLine& l = *r.line;
            // An advance row prints the booked net rather than the copy line's total and adds that
            // net to the carried sum.
            if (advance) {
                line.text->text = l.text;
                line.total->text = money(d.booked.net);
                ctx.add(QStringLiteral("carried"), d.booked.net);
                break;
            }
            if (d.titled) line.title->text = QString::number(l.title);
            line.position->text = QString::number(l.position);
            line.mark->text = l.mark;
            line.text->text = l.text;
            line.quantity->text = quantityText(l.quantity);
            line.unit->text = l.unit.trimmed();
            line.unitPrice->text = formatAmount(l.unitPrice, AmountFormat::Money);
            const Money lineTotal = d.lineTotal(l);
            line.total->text = money(lineTotal);
            // The carried sum grows by exactly what the row prints, so an alternative position
            // adds zero.
            ctx.add(QStringLiteral("carried"), lineTotal);
            // The labour line is shown only when the copy head's LOHN flag is set.
            showLabour = d.labour;
            line.labour->text = QStringLiteral("Lohn: ") + formatAmount(l.labour, AmountFormat::Money);
            break;
        }
        case Row::Subtotal:
            line.subtotalRule->visible = true;
            line.text->text = QStringLiteral("Zwischen-Summe");
            // The subtotal row adds nothing to the carried sum, which already holds the items
            // above it.
            line.total->text = money(d.subtotal());
            line.text->font = line.total->font = bold;
            break;
        case Row::Deducted:
            line.text->text = r.deduction->text;
            line.total->text = money(r.deduction->amount);
            // Deductions are subtracted from the carried sum, so a carry-over after a page break
            // shows the net reached so far.
            ctx.add(QStringLiteral("carried"), -r.deduction->amount);
            break;
        }
        return true;
    };

    SummaryBlock sum(rep, report::SummaryPlacement::BottomOfLastPage);
    sum.rule("LinieNetto");
    // With reverse charge only the net is printed, in bold; otherwise net, VAT at the booked rate,
    // a rule, and the gross.
    if (d.reverseCharge) {
        sum.amountRow(QStringLiteral("Netto"), QStringLiteral("Netto-Rechnungsbetrag"), totals.net, true);
    } else {
        sum.amountRow(QStringLiteral("Netto"), QStringLiteral("Netto-Rechnungsbetrag"), totals.net);
        sum.amountRow(QStringLiteral("MWSt"), vatCaption(d.percent), totals.vat);
        sum.rule("LinieGesamt");
        sum.amountRow(QStringLiteral("Brutto"), QStringLiteral("Brutto-Rechnungsbetrag"), totals.gross, true);
    }
    sum.space(4);
    // Only the final invoice states when the work was carried out.
    if (d.kind == QLatin1String("E"))
        sum.note("Ausfuehrung",
                 QStringLiteral("Zeitpunkt der Auftragsausführung: ") + d.serviceTime.trimmed(), true);
    if (!advance) {
        const QString closing = master.text(store::masterData::RE_END1).trimmed();
        sum.closingText(closing);
        // The labour note takes labourAmount as its net and adds VAT at the booked rate, with no
        // reverse charge.
        if (d.labour) {
            const Totals labour = totalsOf(d.labourAmount(), d.percent, false);
            sum.note("Lohnhinweis",
                     QStringLiteral("Im Netto-Rechnungsbetrag sind Lohnkosten in Höhe von ") +
                         money(labour.net) + QStringLiteral(" zzgl. ") + labourVatCaption(d.percent) +
                         QStringLiteral(" (") + money(labour.vat) + QStringLiteral(") = gesamt ") +
                         money(labour.gross) + QStringLiteral(" enthalten"),
                     true);
        }
    }
    // The job's payment terms come first, then the firm's. Without either, the fixed "Netto Kasse
    // sofort" text is used.
    const QString terms = !d.paymentTerms.isEmpty() ? d.paymentTerms : frame.firm.paymentTerms;
    sum.note("Zahlung",
             terms.isEmpty() ? QStringLiteral("Zahlbar: Netto Kasse sofort")
                             : QStringLiteral("Zahlbar: ") + terms,
             false, Align::Left);
    // The reverse-charge note takes precedence; the retention note appears only on invoices
    // without reverse charge.
    if (d.reverseCharge)
        sum.note(
            "Steuerhinweis",
            QStringLiteral("Die Umsatzsteuer für diese steuerpflichtige Werkleistung schuldet nach §13b UStG "
                           "der Auftraggeber!"),
            true);
    else if (d.retention)
        sum.note(
            "Steuerhinweis",
            QStringLiteral("Die Aufbewahrungspflicht von Handwerksrechnungen beträgt bei Privatpersonen zwei "
                           "Jahre!"),
            true);
    const QString bank = frame.firm.bankLine();
    if (!bank.isEmpty()) sum.note("Bank", bank, true);
    // The layout has to happen here, while rows, next and showLabour, which the callbacks
    // reference, still exist.
    return report::layout(rep);
}

} // namespace invoicing
