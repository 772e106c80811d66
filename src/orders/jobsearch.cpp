/*
 * Answers the queries of the job search and customer picker windows with rows of display strings
 * read from the customer, job, position and title tables. Job, position and title reads go through
 * SideHandles by matching records, while jobsOf and customersFrom first locate on the customer
 * table opened from the database. Each list stops at its limit constant after ordering, so the
 * rows kept are the first ones in display order.
 */
#include "orders/jobsearch.h"

#include "customers/customerfile.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/sidehandle.h"
#include "text/format.h"
#include "text/marks.h"

#include <algorithm>

namespace orders {

using store::SideHandle;

JobSearch::JobSearch(store::Database& db) : db_(db) {}

std::vector<QStringList> JobSearch::jobsOf(const QString& text) {
    std::vector<QStringList> out;
    dbf::Table& k = db_.openTable(store::handles::customers);
    db_.openTable(store::handles::jobs);
    // An empty customer file gives no rows before any locate.
    if (k.recordCount() == 0) return out;
    const QString key = text.trimmed();
    if (!k.locate(store::customers::KUNDE, key, {false, true})) return out;
    SideHandle jobs(db_, store::handles::jobs);
    const std::vector<int> records = jobs.matching(store::jobs::KUNDE, key);
    // Walks the matching records from the last, so the newest come first; with 250 matching jobs
    // only the last 200 are listed.
    for (auto it = records.rbegin(); it != records.rend() && int(out.size()) < jobLimit; ++it) {
        jobs->goTo(*it);
        out.push_back({jobs->text(store::jobs::NR), text::money(jobs->number(store::jobs::G_BETRAG)),
                       text::date(jobs->date(store::jobs::ANG_DAT)),
                       text::date(jobs->date(store::jobs::AUF_DAT)),
                       text::date(jobs->date(store::jobs::RE_DAT))});
    }
    return out;
}

// Finds the job by NR (first match) to read its TITEL mark; an unknown job gives no rows.
std::vector<QStringList> JobSearch::positionsOf(qint64 jobNumber) {
    std::vector<QStringList> out;
    db_.openTable(store::handles::positions);
    db_.openTable(store::handles::titles);
    SideHandle jobs(db_, store::handles::jobs);
    const std::vector<int> found = jobs.matching(store::jobs::NR, jobNumber);
    if (found.empty()) return out;
    jobs->goTo(found.front());
    const bool titled = text::isYes(jobs->text(store::jobs::TITEL));

    struct Pos {
        int record;
        qint64 title, number;
    };
    SideHandle positions(db_, store::handles::positions);
    std::vector<Pos> list;
    for (int rec : positions.matching(store::positions::AUF_NR, jobNumber)) {
        positions->goTo(rec);
        list.push_back({rec, positions->integer(store::positions::TIT_NR),
                        positions->integer(store::positions::POSITION)});
    }
    // Position order (the POSNR order: position number, then record number).
    std::stable_sort(list.begin(), list.end(),
                     [](const Pos& a, const Pos& b) { return a.number < b.number; });
    // With titles: the highest TIT_NR of the job in the title table bounds the titles kept.
    // Example: positions (title 2, pos 1), (title 1, pos 2), (title 0, pos 3) with highest title 2
    // list as title 1 pos 2, then title 2 pos 1; title 0 is dropped. The stable sort by title
    // keeps the position order inside each title.
    if (titled) {
        qint64 highest = 0;
        SideHandle titles(db_, store::handles::titles);
        for (int rec : titles.matching(store::titles::AUF_NR, jobNumber)) {
            titles->goTo(rec);
            highest = std::max(highest, titles->integer(store::titles::TIT_NR));
        }
        std::erase_if(list, [&](const Pos& p) { return p.title < 1 || p.title > highest; });
        std::stable_sort(list.begin(), list.end(),
                         [](const Pos& a, const Pos& b) { return a.title < b.title; });
    }
    for (const Pos& p : list) {
        // The cap comes after sorting, so the first 500 rows in display order are kept.
        if (int(out.size()) >= positionLimit) break;
        positions->goTo(p.record);
        out.push_back({QString::number(p.title), positions->text(store::positions::POSITION),
                       positions->text(store::positions::E_POS), positions->text(store::positions::TEXT),
                       text::money(positions->number(store::positions::E_PREIS))});
    }
    return out;
}

// Locates the first key beginning with the trimmed text, then lists up to customerLimit customers
// from that record on; no such key gives no rows.
std::vector<QStringList> JobSearch::customersFrom(const QString& text, bool withStreet) {
    std::vector<QStringList> out;
    dbf::Table& k = db_.openTable(store::handles::customers);
    if (!k.locate(store::customers::KUNDE, text.trimmed(), {true, false})) return out;
    for (const auto& row : customers::listCustomersFromCurrent(db_, customerLimit)) {
        QStringList cells{row.name, row.postcode, row.town};
        if (withStreet) cells << row.street;
        out.push_back(cells);
    }
    return out;
}

// Keeps the highest key among the customers whose NAME1 equals the trimmed name, and among equal
// keys the highest record number; bestRecord 0 stands for no match yet. Example: keys "M1" at
// record 5 and "M2" at record 3 give "M2".
QString JobSearch::keyOfName(const QString& name) {
    db_.openTable(store::handles::customers);
    SideHandle side(db_, store::handles::customers);
    QString best;
    int bestRecord = 0;
    for (int rec : side.matching(store::customers::NAME1, name.trimmed())) {
        side->goTo(rec);
        const QString key = side->text(store::customers::KUNDE);
        if (bestRecord == 0 || key > best || (key == best && rec > bestRecord)) {
            best = key;
            bestRecord = rec;
        }
    }
    return best;
}

} // namespace orders
