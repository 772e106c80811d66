#include "orders/jobdisplay.h"

#include "orders/jobtotals.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "store/registerkind.h"
#include "store/sidehandle.h"
#include "text/format.h"
#include "text/marks.h"

#include <algorithm>
#include <limits>

namespace orders {

namespace {

using store::SideHandle;

// What the display needs of one position of the job, read once.
struct PositionRecord {
    int record = 0;
    qint64 title = 0;
    qint64 number = 0;
    PositionFigures figures;
};

void cancelPending(dbf::Table& t) {
    if (t.editing()) t.cancel();
}

} // namespace

DisplayRules displayRules(JobEntry entry) {
    using U = DisplayRules::Untitled;
    using T = DisplayRules::Titled;
    switch (entry) {
    case JobEntry::ByNumber:
        return {true, 2, 3, 3, U::HighestPlusOne, T::HighestPlusOne};
    case JobEntry::CustomerPage:
        return {true, 2, 3, 3, U::RowsOrZero, T::Highest};
    case JobEntry::NextJob:
        return {false, 3, 3, 3, U::RowsOrOne, T::HighestPlusOne};
    case JobEntry::PreviousJob:
        return {false, 2, 2, 3, U::RowsPlusOne, T::Unchanged};
    case JobEntry::Search:
        return {true, 2, 2, 3, U::RowsPlusOne, T::HighestPlusOne};
    }
    return {true, 2, 3, 3, U::HighestPlusOne, T::HighestPlusOne};
}

QStringList InvoiceLine::cells(bool withSettled) const {
    QStringList c{QString::number(number), text::date(date), text::money(net)};
    if (withSettled) c << settled;
    return c;
}

QStringList customerLinesOf(const QString& name, const QString& street, const QString& postcode,
                            const QString& town) {
    return {name.trimmed(), street.trimmed(),
            (postcode.trimmed() + QLatin1Char(' ') + town.trimmed()).trimmed()};
}

JobDisplay displayJob(store::Database& db, store::Prompter& prompter, JobState& state, qint64 number,
                      JobEntry entry) {
    JobDisplay r;
    for (const QString& h :
         {store::handles::customers, store::handles::jobs, store::handles::materials,
          store::handles::positions, store::handles::masterData, store::handles::serviceTexts,
          store::handles::openItems, store::handles::titles, store::handles::measureLines,
          store::handles::measureTexts, store::handles::invoiceRegister})
        db.openTable(h);
    dbf::Table& jobs = db.auftrag();
    dbf::Table& pos = db.position();
    cancelPending(pos);
    state.titleNumber = 1;
    r.jobNumber = number;
    // The position filter goes off unless the job is shown, which filters to it again at once (switching
    // it off in between would only walk the whole table in the title order for nothing).
    if (number <= 0) {
        pos.setFiltered(false);
        return r;
    }

    if (!jobs.locate(store::jobs::NR, number)) {
        pos.setFiltered(false);
        // The shown job stays the current one: positions entered next still belong to it.
        prompter.inform(QStringLiteral("Unter dieser Nummer konnte kein Auftrag gefunden werden. Bitte eine "
                                       "existierende Auftrags-Nr. eingeben oder die Such-Funktion nutzen."),
                        store::Icon::Error, store::Button::Ja);
        r.outcome = JobDisplay::Outcome::NotFound;
        r.jobNumber = 0;
        r.focus = Focus::JobNumberField;
        return r;
    }
    const DisplayRules rules = displayRules(entry);
    state.jobNumber = number;
    r.outcome = JobDisplay::Outcome::Shown;
    r.customerKey = jobs.text(store::jobs::KUNDE);
    r.object = jobs.text(store::jobs::OBJEKT);
    r.measured = jobs.integer(store::jobs::AUFMASS) == 1;
    r.noVat = text::isYes(jobs.text(store::jobs::MWST));
    const QString titleMark = jobs.text(store::jobs::TITEL);
    r.titled = text::isYes(titleMark);
    r.week = jobs.integer(store::jobs::KW);
    r.quoteDate = jobs.date(store::jobs::ANG_DAT);
    r.orderDate = jobs.date(store::jobs::AUF_DAT);
    r.invoiceDate = jobs.date(store::jobs::RE_DAT);

    // Invoices of the job, only while it has no final invoice, in register order.
    if (jobs.text(store::jobs::RE_DAT).isEmpty()) {
        SideHandle reg(db, store::handles::invoiceRegister);
        for (int rec : reg.matching(store::invoiceRegister::AUFTRAG, number)) {
            reg->goTo(rec);
            InvoiceLine line;
            line.number = reg->integer(store::invoiceRegister::RNR);
            line.date = reg->date(store::invoiceRegister::DATUM);
            line.net = reg->number(store::invoiceRegister::NETTO);
            const store::RegisterKind kind = store::registerKind(*reg);
            if (kind == store::RegisterKind::Interim) {
                ++r.interimCount;
                r.interimSum += line.net;
                if (int(r.interim.size()) < invoiceRowLimit) r.interim.push_back(line);
            } else {
                if (kind == store::RegisterKind::Unmarked || kind == store::RegisterKind::Advance)
                    line.settled = text::yesNo(false);
                else if (kind == store::RegisterKind::SettledAdvance)
                    line.settled = text::yesNo(true);
                ++r.advanceCount;
                r.advanceSum += line.net;
                if (int(r.advance.size()) < invoiceRowLimit) r.advance.push_back(line);
            }
        }
    }

    // The positions of the job, in the order of the title order within the job.
    state.titleMode = titleMark;
    pos.setFilter(dbf::Filter::equals(store::positions::AUF_NR, number));
    pos.setFiltered(true);
    pos.selectOrder(QStringLiteral("POSTIT"));
    pos.first();
    std::vector<PositionRecord> all;
    for (; !pos.eof(); pos.next()) {
        if (pos.isDeleted()) continue;
        PositionRecord p;
        p.record = pos.recNo();
        p.title = pos.integer(store::positions::TIT_NR);
        p.number = pos.integer(store::positions::POSITION);
        p.figures = positionFigures(pos);
        all.push_back(p);
    }

    std::vector<const PositionRecord*> listed;
    const int quantityDecimals = r.titled ? 3 : rules.quantityDecimals;
    const int deliveredDecimals = r.titled ? rules.deliveredTitled : rules.deliveredDecimals;
    qint64 lowestTitle = 99, highestTitle = 0, lastTitleLowest = 99, highestOfHighest = 0;
    qint64 lowestPosition = 99, highestPosition = 0;
    if (!r.titled) {
        for (const auto& p : all) {
            lowestPosition = std::min(lowestPosition, p.number);
            highestPosition = std::max(highestPosition, p.number);
            listed.push_back(&p);
        }
        // By position number, as the documents print them, so that an inserted position stands
        // at its number; equal numbers keep the table's order.
        std::stable_sort(listed.begin(), listed.end(), [](const PositionRecord* a, const PositionRecord* b) {
            return a->title != b->title ? a->title < b->title : a->number < b->number;
        });
    } else {
        for (const auto& p : all) {
            lowestTitle = std::min(lowestTitle, p.title);
            highestTitle = std::max(highestTitle, p.title);
        }
        if (highestTitle >= 1) {
            for (const auto& p : all)
                listed.push_back(&p);
            // Title by title, within a title by position number; equal numbers keep the table's order.
            std::stable_sort(listed.begin(), listed.end(),
                             [](const PositionRecord* a, const PositionRecord* b) {
                                 return a->title != b->title ? a->title < b->title : a->number < b->number;
                             });
            for (const auto& p : all)
                if (p.title == highestTitle) {
                    lastTitleLowest = std::min(lastTitleLowest, p.number);
                    highestOfHighest = std::max(highestOfHighest, p.number);
                }
        }
    }

    // Rows and sums. The grid shows the first rows up to its limit; the sums and the next position
    // number cover every position of the job, so a long job never gets a partial total written back.
    JobTotalsCounter totals(rules.countOnlyPriced ? TotalsVariant::Display
                                                  : TotalsVariant::DisplayEveryQuantity);
    for (const PositionRecord* p : listed) {
        totals.add(p->figures);
        if (int(r.positionRows.size()) < positionRowLimit) {
            pos.goTo(p->record);
            r.positionRows.push_back(
                {QString::number(p->title), pos.text(store::positions::POSITION),
                 pos.text(store::positions::E_POS), pos.text(store::positions::EINHEIT),
                 pos.text(store::positions::TEXT),
                 text::fixed(pos.number(store::positions::MENGE), quantityDecimals),
                 text::money(pos.number(store::positions::E_PREIS)), QString::number(p->record),
                 text::fixed(pos.number(store::positions::GELIEFERT), deliveredDecimals)});
        }
    }
    r.positionCount = int(listed.size());
    r.positionRowCount = int(r.positionRows.size()) + 1;
    const int rows = r.positionCount;
    if (!r.titled) {
        state.titleNumber = 0;
        switch (rules.untitled) {
        case DisplayRules::Untitled::HighestPlusOne:
            state.nextPosition = int(highestPosition) + 1;
            break;
        case DisplayRules::Untitled::RowsOrZero:
            state.nextPosition = rows;
            break;
        case DisplayRules::Untitled::RowsOrOne:
            state.nextPosition = rows > 0 ? rows : 1;
            break;
        case DisplayRules::Untitled::RowsPlusOne:
            state.nextPosition = rows + 1;
            break;
        }
    } else if (highestTitle < 1) {
        state.titleNumber = 1;
        state.nextPosition = 1;
    } else {
        state.titleNumber = int(highestTitle);
        switch (rules.titled) {
        case DisplayRules::Titled::HighestPlusOne:
            state.nextPosition = int(highestOfHighest) + 1;
            break;
        case DisplayRules::Titled::Highest:
            state.nextPosition = int(highestOfHighest);
            break;
        case DisplayRules::Titled::Unchanged:
            break;
        }
    }

    // The sums go back into the job when there is a sale sum.
    pos.first();
    jobs.locate(store::jobs::NR, number);
    const JobTotals sums = totals.totals();
    r.saleSum = sums.sum.euros();
    r.costSum = sums.cost.euros();
    if (totals.shouldWrite()) {
        r.margin = sums.yield.euros();
        r.sumsWritten = writeJobTotals(db, number, sums);
    }
    // A folder opened read-only keeps its stored sums; the page shows the rule's all the same.
    r.sum = totals.shouldWrite() && !r.sumsWritten ? sums.sum.euros() : jobs.number(store::jobs::G_BETRAG);

    // The customer lines: the last customer with the job's key.
    {
        SideHandle cust(db, store::handles::customers);
        const std::vector<int> matches = cust.matching(store::customers::KUNDE, r.customerKey.trimmed());
        if (!matches.empty()) {
            cust->goTo(matches.back());
            r.customerLines =
                customerLinesOf(cust->text(store::customers::NAME1), cust->text(store::customers::STRASSE),
                                cust->text(store::customers::PLZ), cust->text(store::customers::ORT));
        }
    }

    // The position table stands on the job's first position.
    if (!all.empty()) {
        const PositionRecord* target = nullptr;
        if (!r.titled) {
            qint64 lowest = std::numeric_limits<qint64>::max();
            for (const auto& p : all)
                lowest = std::min(lowest, p.number);
            for (const auto& p : all)
                if (p.number == lowest) {
                    target = &p;
                    break;
                }
        } else if (highestTitle >= 1) {
            for (const auto& p : all)
                if (p.title == lowestTitle && p.number == lastTitleLowest) {
                    target = &p;
                    break;
                }
        }
        if (target) {
            pos.goTo(target->record);
        } else if (r.titled && highestTitle >= 1) {
            pos.last();
            pos.next();
        }
    }
    return r;
}

qint64 neighbourJob(store::Database& db, bool forward) {
    dbf::Table& jobs = db.openTable(store::handles::jobs);
    if (jobs.recNo() == 0 || (jobs.eof() && jobs.bof())) return 0;
    if (jobs.editing()) jobs.post();
    const qint64 nr = jobs.integer(store::jobs::NR);
    const QString key = jobs.text(store::jobs::KUNDE).trimmed();
    const int start = jobs.recNo();
    if (!jobs.filtered() && jobs.orderName().isEmpty()) {
        // Record order: the customer's jobs and the jobs with this number come from the look-up.
        SideHandle side(db, store::handles::jobs);
        const std::vector<int> same = side.matching(store::jobs::KUNDE, key);
        int target = 0;
        if (forward) {
            auto it = std::upper_bound(same.begin(), same.end(), start);
            if (it != same.end()) target = *it;
        } else {
            auto it = std::lower_bound(same.begin(), same.end(), start);
            if (it != same.begin()) target = *std::prev(it);
        }
        if (target == 0) {
            // At the end (beginning) of the table: back to the nearest job with the remembered number.
            const std::vector<int> numbered = side.matching(store::jobs::NR, nr);
            target = start;
            for (int rec : numbered)
                if (forward ? rec >= start : rec <= start) {
                    target = rec;
                    if (!forward) break;
                }
        }
        jobs.goTo(target);
        return jobs.integer(store::jobs::NR);
    }
    // Another order or a filter: walk the handle as it stands.
    for (forward ? jobs.next() : jobs.prior(); !(forward ? jobs.eof() : jobs.bof());
         forward ? jobs.next() : jobs.prior())
        if (jobs.text(store::jobs::KUNDE).trimmed() == key) return jobs.integer(store::jobs::NR);
    for (forward ? jobs.prior() : jobs.next(); !(forward ? jobs.bof() : jobs.eof());
         forward ? jobs.prior() : jobs.next())
        if (jobs.integer(store::jobs::NR) == nr) break;
    return jobs.integer(store::jobs::NR);
}

} // namespace orders
