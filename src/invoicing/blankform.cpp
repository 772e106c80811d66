/*
 * Reads a job's positions for the blank-form window, keeps the positions chosen for the job's next
 * blank form, and lays out the blank-form letter. blankFormRows builds the list the window shows.
 * blankFormChoice keeps one set of chosen record numbers per data folder and job in a map that
 * lasts while the program runs. layoutBlankForm reads the job's site address and its positions
 * again, keeps only the chosen ones when the letter has a choice, and feeds them row by row to a
 * report whose price and total columns print dotted lines. Both readers throw dbf::Error when no
 * job has the number.
 */
#include "invoicing/blankform.h"

#include "dbf/error.h"
#include "report/layout.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "store/sidehandle.h"
#include "text/format.h"
#include "text/marks.h"

#include <algorithm>
#include <map>

namespace invoicing {

using report::Align;
using report::Font;

namespace {

// Caps only jobs without titles; a titled job is limited by its title range instead.
constexpr size_t untitledRowLimit = 500;

} // namespace

std::vector<BlankFormRow> blankFormRows(store::Database& db, qint64 job) {
    store::SideHandle jobs(db, store::handles::jobs);
    // When several records share the number, only the first found is used.
    const std::vector<int> found = jobs.matching(store::jobs::NR, job);
    if (found.empty()) throw dbf::Error(QStringLiteral("Den Auftrag %1 gibt es nicht.").arg(job));
    jobs->goTo(found.front());
    const bool titled = text::isYes(jobs->text(store::jobs::TITEL).trimmed());

    std::vector<BlankFormRow> rows;
    store::SideHandle positions(db, store::handles::positions);
    for (int r : positions.matching(store::positions::AUF_NR, job)) {
        positions->goTo(r);
        rows.push_back({r, int(positions->integer(store::positions::TIT_NR)),
                        int(positions->integer(store::positions::POSITION)),
                        positions->text(store::positions::TEXT_NR), positions->text(store::positions::TEXT),
                        positions->number(store::positions::MENGE)});
    }
    // A job without titles keeps the table order, cut to the first 500 rows.
    if (!titled) {
        if (rows.size() > untitledRowLimit) rows.resize(untitledRowLimit);
        return rows;
    }
    std::set<int> titleNumbers;
    store::SideHandle titles(db, store::handles::titles);
    for (int r : titles.matching(store::titles::AUF_NR, job)) {
        titles->goTo(r);
        titleNumbers.insert(int(titles->integer(store::titles::TIT_NR)));
    }
    // With no title records, lowest 0 and highest -1 make an empty range, so every row is erased.
    // With titles {2, 5}, rows of titles 2 to 5 stay (3 and 4 too, even without title records) and
    // rows of titles 1 and 6 go.
    const int lowest = titleNumbers.empty() ? 0 : *titleNumbers.begin();
    const int highest = titleNumbers.empty() ? -1 : *titleNumbers.rbegin();
    std::erase_if(rows, [&](const BlankFormRow& r) { return r.title < lowest || r.title > highest; });
    // stable_sort keeps the table order among rows with the same title and position.
    std::stable_sort(rows.begin(), rows.end(), [](const BlankFormRow& a, const BlankFormRow& b) {
        return std::tie(a.title, a.position) < std::tie(b.title, b.position);
    });
    return rows;
}

// operator[] creates an empty set on the first call for a folder and job. Entries in a std::map
// stay where they are, so the returned reference stays valid for the window that keeps it.
std::set<int>& blankFormChoice(const QString& dataFolder, qint64 job) {
    static std::map<std::pair<QString, qint64>, std::set<int>> choices;
    return choices[{dataFolder, job}];
}

report::PageModel layoutBlankForm(store::Database& db, qint64 job, const BlankFormLetter& letter,
                                  const QDateTime& printTime) {
    store::SideHandle jobs(db, store::handles::jobs);
    const std::vector<int> found = jobs.matching(store::jobs::NR, job);
    if (found.empty()) throw dbf::Error(QStringLiteral("Den Auftrag %1 gibt es nicht.").arg(job));
    jobs->goTo(found.front());
    // The job's L_ fields give the address printed under "Empfänger:" in the header; the first
    // member is left empty.
    const Recipient site{{},
                         jobs->text(store::jobs::L_NAME),
                         jobs->text(store::jobs::L_STRASSE),
                         jobs->text(store::jobs::L_PLZ),
                         jobs->text(store::jobs::L_ORT)};

    // The positions to print in the order of the table; with a choice only the chosen ones.
    struct Line {
        int title, position;
        QString mark, text, unit;
        double quantity;
    };
    std::vector<Line> lines;
    store::SideHandle positions(db, store::handles::positions);
    for (int r : positions.matching(store::positions::AUF_NR, job)) {
        // The test runs before goTo, because r and the chosen numbers are both record numbers of
        // the positions table.
        if (!letter.only.empty() && !letter.only.count(r)) continue;
        positions->goTo(r);
        lines.push_back({int(positions->integer(store::positions::TIT_NR)),
                         int(positions->integer(store::positions::POSITION)),
                         positions->text(store::positions::E_POS).trimmed(),
                         positions->text(store::positions::TEXT),
                         positions->text(store::positions::EINHEIT).trimmed(),
                         positions->number(store::positions::MENGE)});
    }

    report::Report rep;
    rep.printTime = printTime;
    FrameSpec frame;
    frame.firm = Letterhead::read(db);
    frame.recipient = letter.to;
    frame.heading = QStringLiteral("Blankett");
    // The letter is about this job: its number, not the counter of the next one.
    frame.number = QString::number(job);
    frame.introduction = letter.opening;
    frame.quantityHeading = QStringLiteral("Menge");
    frame.unitPriceHeading = QStringLiteral("E-Preis €");
    frame.totalHeading = QStringLiteral("Gesamt €");
    frame.headerCaption = QStringLiteral("Empfänger:");
    frame.headerRecipient = site;
    frame.dottedAmounts = true;
    addFrame(rep, frame);

    const Font base = Font::points(10);
    using namespace invoicing::columns;
    // Places a field in a column's x and width, 0.5 down the band and 5 high.
    auto at = [](const Column& c) { return QRectF(c.x, 0.5, c.width, 5); };
    report::Band& detail = rep.addDetail(5.5);
    auto& cTitle = detail.addText("Tit", at(title), {}, base, Align::Right);
    auto& cPos = detail.addText("Pos", at(position), {}, base, Align::Right);
    auto& cMark = detail.addText("E", at(mark), {}, base);
    auto& cText = detail.addMemo("Text", at(text), {}, base);
    auto& cQuantity = detail.addText("Menge", at(quantity), {}, base, Align::Right);
    auto& cUnit = detail.addText("Einheit", at(unit), {}, base);
    // The unit price is always a dotted line for the recipient to fill in; nothing of the job's
    // prices is printed.
    detail.addText("EPreis", at(unitPrice), QStringLiteral(".................."), base, Align::Right);
    detail.addText("Gesamt", at(total), dottedAmount, base, Align::Right);
    detail.addChild(1.5);
    size_t next = 0;
    // The callbacks hold lines and next by reference, which works because report::layout runs them
    // before this function returns; onStart resets next so each run starts at the first line.
    rep.onStart = [&](report::Context&) { next = 0; };
    rep.needData = [&](report::Context&) {
        // Returning false ends the detail rows once every line has been given out.
        if (next >= lines.size()) return false;
        const Line& l = lines[next++];
        cTitle.text = QString::number(l.title);
        cPos.text = QString::number(l.position);
        cMark.text = l.mark;
        cText.text = l.text;
        // The letter prints quantities with two decimals, while the window lists them with three.
        cQuantity.text = text::fixed(l.quantity, 2);
        cUnit.text = l.unit;
        return true;
    };

    // Net, VAT and total are printed as dotted lines; only the VAT caption uses a number, the
    // percent from master data.
    report::Band& sum = rep.addSummary(30);
    const Font bold = base.withBold();
    const double captionX = 90;
    sum.addRule("Linie", captionX, 1, contentWidth - captionX);
    sum.addText("NettoText", {captionX, 2, total.x - captionX - 2, 5}, QStringLiteral("Netto"), base);
    sum.addText("Netto", at(total).translated(0, 1.5), dottedAmount, base, Align::Right);
    sum.addText("MWStText", {captionX, 7, total.x - captionX - 2, 5},
                vatCaption(vatPercent(store::MasterData(db).vatPercent())), base);
    sum.addText("MWSt", at(total).translated(0, 6.5), dottedAmount, base, Align::Right);
    sum.addText("BruttoText", {captionX, 12, total.x - captionX - 2, 5}, QStringLiteral("Gesamt-Betrag"),
                bold);
    sum.addText("Brutto", at(total).translated(0, 11.5), dottedAmount, bold, Align::Right);
    sum.addMemo("Schlusstext", {0, 20, contentWidth, 5}, letter.closing, base);
    return report::layout(rep);
}

} // namespace invoicing
