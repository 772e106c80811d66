/*
 * Reads a job's positions for a supplementary quote or order confirmation, values the quantities
 * entered for them and lays out the printed document. supplementRows gives the positions in print
 * order, title by title for a titled job. supplementValue and layoutSupplement both key the
 * entered quantities by position record and skip any quantity that is not above zero.
 * layoutSupplement first builds its list of lines, then the totals, frame, detail band and
 * summary. It then hands the report to report::layout, whose callbacks walk that list.
 */
#include "invoicing/supplement.h"

#include "dbf/error.h"
#include "report/layout.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "store/sidehandle.h"
#include "text/format.h"
#include "text/marks.h"

#include <algorithm>

namespace invoicing {

using report::Align;
using report::Font;

namespace {

struct JobHead {
    bool titled = false;
    Recipient recipient;
    QString object;
};

// Throws dbf::Error for an unknown job. With several records of the number, the first one is read.
JobHead readJob(store::Database& db, qint64 job) {
    store::SideHandle jobs(db, store::handles::jobs);
    const std::vector<int> found = jobs.matching(store::jobs::NR, job);
    if (found.empty()) throw dbf::Error(QStringLiteral("Den Auftrag %1 gibt es nicht.").arg(job));
    jobs->goTo(found.front());
    // titled follows the TITEL field through text::isYes. The recipient comes from the job's
    // ANREDE and L_ fields, and the object is trimmed.
    return {text::isYes(jobs->text(store::jobs::TITEL).trimmed()),
            {jobs->text(store::jobs::ANREDE), jobs->text(store::jobs::L_NAME),
             jobs->text(store::jobs::L_STRASSE), jobs->text(store::jobs::L_PLZ),
             jobs->text(store::jobs::L_ORT)},
            jobs->text(store::jobs::OBJEKT).trimmed()};
}

// The job's titles: number → text, one per number.
std::map<int, QString> titlesOf(store::Database& db, qint64 job) {
    std::map<int, QString> out;
    store::SideHandle titles(db, store::handles::titles);
    for (int r : titles.matching(store::titles::AUF_NR, job)) {
        titles->goTo(r);
        // emplace leaves an existing number alone, so with duplicate title numbers the first
        // record's text is kept.
        out.emplace(int(titles->integer(store::titles::TIT_NR)), titles->text(store::titles::TIT_TEXT));
    }
    return out;
}

} // namespace

std::vector<SupplementRow> supplementRows(store::Database& db, qint64 job) {
    const JobHead head = readJob(db, job);
    std::vector<SupplementRow> rows;
    store::SideHandle positions(db, store::handles::positions);
    // Rows come in the order in which matching returns the records, and an untitled job keeps that
    // order.
    for (int r : positions.matching(store::positions::AUF_NR, job)) {
        positions->goTo(r);
        rows.push_back({r, int(positions->integer(store::positions::TIT_NR)),
                        int(positions->integer(store::positions::POSITION)),
                        positions->text(store::positions::TEXT), positions->number(store::positions::MENGE),
                        positions->number(store::positions::E_PREIS)});
    }
    if (head.titled) {
        // Title by title up to the highest title of the job, each in position order.
        const std::map<int, QString> titles = titlesOf(db, job);
        // With no titles at all, highest is 0, so every row whose title number is above 0 is
        // dropped.
        const int highest = titles.empty() ? 0 : titles.rbegin()->first;
        // For example, with titles 1 and 3, a row of title 5 is dropped, while a row of title 2 is
        // kept even though no title 2 text exists.
        std::erase_if(rows, [&](const SupplementRow& r) { return r.title > highest; });
        // stable_sort keeps rows with equal title and position in read order. For example, (2,1),
        // (1,5), (1,2) become (1,2), (1,5), (2,1).
        std::stable_sort(rows.begin(), rows.end(), [](const SupplementRow& a, const SupplementRow& b) {
            return std::tie(a.title, a.position) < std::tie(b.title, b.position);
        });
    }
    return rows;
}

Money supplementValue(const std::vector<SupplementRow>& rows, const SupplementQuantities& quantities) {
    TotalsBuilder t;
    for (const SupplementRow& r : rows) {
        const auto it = quantities.find(r.record);
        // Rows without an entered quantity, or with zero or a negative one, add nothing.
        if (it != quantities.end() && it->second > 0)
            t.addLine(text::lineTotal(it->second, text::storedPrice(r.unitPrice)));
    }
    // No VAT percent is passed here, unlike finish in layoutSupplement.
    return t.lines();
}

report::PageModel layoutSupplement(store::Database& db, qint64 job, const QString& heading,
                                   const SupplementQuantities& quantities, const FinalOptions& add,
                                   const QDateTime& printTime) {
    const JobHead head = readJob(db, job);
    // Only the exact heading "Nachtrags-Angebot" after trimming picks the quote texts; any other
    // heading takes the NT_AUF texts.
    const bool quote = heading.trimmed() == QLatin1String("Nachtrags-Angebot");
    const bool titled = head.titled;
    const std::map<int, QString> titles = titled ? titlesOf(db, job) : std::map<int, QString>{};

    // The printed lines: positions with a supplementary quantity, titled ones under their title.
    struct Line {
        bool heading = false;
        QString titleText;
        int title = 0, position = 0;
        QString mark, text, unit;
        double quantity = 0, unitPrice = 0, labour = 0, material = 0;
    };
    std::vector<Line> lines;
    store::SideHandle positions(db, store::handles::positions);
    for (const SupplementRow& row : supplementRows(db, job)) {
        const auto q = quantities.find(row.record);
        // Same rule as supplementValue: only quantities above zero are printed.
        if (q == quantities.end() || q->second <= 0) continue;
        positions->goTo(row.record);
        // A title heading goes in when the title changes from the last line. Because titled rows
        // are sorted, each title gets one heading, and a title without text gets none. For
        // example, quantities in titles 1, 1 and 2 give heading 1, two lines, heading 2 and one
        // line.
        if (titled && (lines.empty() || lines.back().title != row.title)) {
            const auto t = titles.find(row.title);
            // The heading line carries row.title, so the next row's comparison sees that title.
            if (t != titles.end()) lines.push_back({true, t->second, row.title, 0, {}, {}, {}, 0, 0, 0, 0});
        }
        lines.push_back({false,
                         {},
                         row.title,
                         row.position,
                         positions->text(store::positions::E_POS).trimmed(),
                         row.text,
                         positions->text(store::positions::EINHEIT).trimmed(),
                         q->second,
                         row.unitPrice,
                         positions->number(store::positions::LOHN_VK),
                         positions->number(store::positions::MAT_VK)});
    }

    store::MasterData master(db);
    const double percent = vatPercent(master.vatPercent());
    TotalsBuilder builder;
    for (const Line& l : lines)
        if (!l.heading) builder.addLine(text::lineTotal(l.quantity, text::storedPrice(l.unitPrice)));
    // The totals use the same line totals as the detail lines, so the printed lines and the
    // summary agree.
    const Totals totals = builder.finish(percent, add.reverseCharge);

    report::Report rep;
    rep.printTime = printTime;
    FrameSpec frame;
    frame.firm = Letterhead::read(db);
    frame.recipient = head.recipient;
    frame.heading = heading.trimmed();
    frame.number = QString::number(job);
    frame.introduction = master.text(quote ? store::masterData::NT_ANG_ANF : store::masterData::NT_AUF_ANF);
    // Only a titled job prints the object, the unit in the quantity heading, the number after the
    // heading, carried amounts and money-format footers.
    frame.object = titled ? head.object : QString();
    frame.quantityHeading = titled ? QStringLiteral("Menge / Einh.") : QStringLiteral("Menge");
    frame.numberFollowsHeading = titled;
    frame.carriedFromPage = titled;
    frame.footerFormat = titled ? AmountFormat::Money : AmountFormat::Fixed;
    addFrame(rep, frame);

    const Font base = Font::points(10);
    using namespace invoicing::columns;
    // Every column cell is 5 high and starts 0.5 down in the 5.5-high detail band.
    auto at = [](const Column& c) { return QRectF(c.x, 0.5, c.width, 5); };
    report::Band& detail = rep.addDetail(5.5);
    auto& cTitle = detail.addText("Tit", at(title), {}, base, Align::Right);
    auto& cPos = detail.addText("Pos", at(position), {}, base, Align::Right);
    auto& cMark = detail.addText("E", at(mark), {}, base);
    auto& cText = detail.addMemo("Text", at(text), {}, base);
    auto& cQuantity = detail.addText("Menge", at(quantity), {}, base, Align::Right);
    auto& cUnit = detail.addText("Einheit", at(unit), {}, base);
    auto& cPrice = detail.addText("EPreis", at(unitPrice), {}, base, Align::Right);
    auto& cTotal = detail.addText("Gesamt", at(total), {}, base, Align::Right);
    report::Band& labourLine = detail.addChild(5);
    auto& cLabour = labourLine.addText("Lohn", {text.x, 0, contentWidth - text.x, 5}, {}, base);
    report::Band& air = detail.addChild(1.5);
    // next and position are read by the callbacks below. report::layout calls them before this
    // function returns, so the references to these locals stay valid.
    size_t next = 0;
    bool position = false;
    // Each start of the report begins again at the first line.
    rep.onStart = [&](report::Context&) { next = 0; };
    // The labour line shows only under a position and only when the labour addition is chosen. The
    // air band shows under positions but not under title headings.
    labourLine.beforePrint = [&](report::Band& b, report::Context&) { b.visible = position && add.labour; };
    air.beforePrint = [&](report::Band& b, report::Context&) { b.visible = position; };
    rep.needData = [&](report::Context& ctx) {
        // Returning false ends the detail data.
        if (next >= lines.size()) return false;
        const Line& l = lines[next++];
        // Clearing first keeps a heading from showing the previous line's columns. The font is
        // reset because a heading sets it to bold.
        detail.clearTexts();
        cText.font = base;
        position = !l.heading;
        if (l.heading) {
            cText.text = l.titleText;
            cText.font = base.withBold();
            return true;
        }
        // The title column is filled for every line of a titled job; otherwise it is filled only
        // for a title above 0.
        if (titled || l.title > 0) cTitle.text = QString::number(l.title);
        cPos.text = QString::number(l.position);
        cMark.text = l.mark;
        cText.text = l.text;
        cQuantity.text = text::quantity(l.quantity);
        cUnit.text = l.unit;
        cPrice.text = formatAmount(l.unitPrice, AmountFormat::Money);
        const Money lineTotal = text::lineTotal(l.quantity, text::storedPrice(l.unitPrice));
        cTotal.text = money(lineTotal);
        // Only position lines add to the carried sum, since headings return before this point.
        ctx.add(QStringLiteral("carried"), lineTotal);
        cLabour.text = QStringLiteral("Lohn: ") + formatAmount(l.labour, AmountFormat::Money) +
                       QStringLiteral(" / Material: ") + formatAmount(l.material, AmountFormat::Money);
        return true;
    };

    SummaryBlock sum(rep, report::SummaryPlacement::AfterLastLine);
    sum.rule("LinieNetto");
    // With reverse charge there is no VAT row: a titled job shows only the net total, and an
    // untitled one shows net and then gross.
    if (add.reverseCharge) {
        sum.amountRow(QStringLiteral("Netto"),
                      titled ? QStringLiteral("Netto-Gesamtsumme") : QStringLiteral("Netto-Rechnungsbetrag"),
                      totals.net, titled);
        if (!titled)
            sum.amountRow(QStringLiteral("Brutto"), QStringLiteral("Gesamt-Rechnungsbetrag"), totals.gross,
                          true);
    } else {
        // Without reverse charge: net, VAT at the master data's percent, a rule, then gross.
        sum.amountRow(QStringLiteral("Netto"), QStringLiteral("Netto-Rechnungsbetrag"), totals.net);
        sum.amountRow(QStringLiteral("MWSt"), vatCaption(percent), totals.vat);
        sum.rule("LinieGesamt");
        sum.amountRow(QStringLiteral("Brutto"), QStringLiteral("Gesamt-Rechnungsbetrag"), totals.gross, true);
    }
    sum.space(4);
    const QString closing =
        master.text(quote ? store::masterData::NT_ANG_END : store::masterData::NT_AUF_END).trimmed();
    sum.closingText(closing);
    // paymentLine gets the firm's payment terms and a text that differs for titled jobs.
    sum.note("Zahlung",
             paymentLine(frame.firm.paymentTerms,
                         titled ? QStringLiteral("Netto Kasse sofort nach Auftragsabwicklung")
                                : QStringLiteral("Netto Kasse sofort")),
             false, Align::Left);
    // The tax note is printed only with reverse charge, and the bank note only when the letterhead
    // gives a bank line.
    if (add.reverseCharge) sum.note("Steuerhinweis", reverseChargeNote(), true);
    const QString bank = frame.firm.bankLine();
    if (!bank.isEmpty()) sum.note("Bank", bank, true);
    return report::layout(rep);
}

} // namespace invoicing
