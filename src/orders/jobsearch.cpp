#include "orders/jobsearch.h"

#include "customers/customerfile.h"
#include "store/sidehandle.h"
#include "store/database.h"
#include "text/format.h"
#include "text/marks.h"

#include <algorithm>

namespace orders {

using store::SideHandle;

JobSearch::JobSearch(store::Database& db) : db_(db) {}

std::vector<QStringList> JobSearch::jobsOf(const QString& text) {
    std::vector<QStringList> out;
    dbf::Table& k = db_.openTable(QStringLiteral("Dbf1"));
    db_.openTable(QStringLiteral("Dbf2"));
    if (k.recordCount() == 0) return out;
    const QString key = text.trimmed();
    if (!k.locate(QStringLiteral("KUNDE"), key, {false, true})) return out;
    SideHandle jobs(db_, QStringLiteral("Dbf2"));
    const std::vector<int> records = jobs.matching(QStringLiteral("KUNDE"), key);
    for (auto it = records.rbegin(); it != records.rend() && int(out.size()) < jobLimit; ++it) {
        jobs->goTo(*it);
        out.push_back({jobs->text(QStringLiteral("NR")),
                       text::money(jobs->number(QStringLiteral("G_BETRAG"))),
                       text::date(jobs->date(QStringLiteral("ANG_DAT"))),
                       text::date(jobs->date(QStringLiteral("AUF_DAT"))),
                       text::date(jobs->date(QStringLiteral("RE_DAT")))});
    }
    return out;
}

std::vector<QStringList> JobSearch::positionsOf(qint64 jobNumber) {
    std::vector<QStringList> out;
    db_.openTable(QStringLiteral("Dbf4"));
    db_.openTable(QStringLiteral("Dbf8"));
    SideHandle jobs(db_, QStringLiteral("Dbf2"));
    const std::vector<int> found = jobs.matching(QStringLiteral("NR"), jobNumber);
    if (found.empty()) return out;
    jobs->goTo(found.front());
    const bool titled = text::isYes(jobs->text(QStringLiteral("TITEL")));

    struct Pos {
        int record;
        qint64 title, number;
    };
    SideHandle positions(db_, QStringLiteral("Dbf4"));
    std::vector<Pos> list;
    for (int rec : positions.matching(QStringLiteral("AUF_NR"), jobNumber)) {
        positions->goTo(rec);
        list.push_back({rec, positions->integer(QStringLiteral("TIT_NR")),
                        positions->integer(QStringLiteral("POSITION"))});
    }
    // Position order (the POSNR order: position number, then record number).
    std::stable_sort(list.begin(), list.end(),
                     [](const Pos& a, const Pos& b) { return a.number < b.number; });
    if (titled) {
        qint64 highest = 0;
        SideHandle titles(db_, QStringLiteral("Dbf8"));
        for (int rec : titles.matching(QStringLiteral("AUF_NR"), jobNumber)) {
            titles->goTo(rec);
            highest = std::max(highest, titles->integer(QStringLiteral("TIT_NR")));
        }
        std::erase_if(list, [&](const Pos& p) { return p.title < 1 || p.title > highest; });
        std::stable_sort(list.begin(), list.end(),
                         [](const Pos& a, const Pos& b) { return a.title < b.title; });
    }
    for (const Pos& p : list) {
        if (int(out.size()) >= positionLimit) break;
        positions->goTo(p.record);
        out.push_back({positions->text(QStringLiteral("TIT_NR")), positions->text(QStringLiteral("POSITION")),
                       positions->text(QStringLiteral("E_POS")), positions->text(QStringLiteral("TEXT")),
                       text::money(positions->number(QStringLiteral("E_PREIS")))});
    }
    return out;
}

std::vector<QStringList> JobSearch::customersFrom(const QString& text, bool withStreet) {
    std::vector<QStringList> out;
    dbf::Table& k = db_.openTable(QStringLiteral("Dbf1"));
    if (!k.locate(QStringLiteral("KUNDE"), text.trimmed(), {true, false})) return out;
    for (const auto& row : customers::listCustomersFromCurrent(db_, customerLimit)) {
        QStringList cells{row.name, row.postcode, row.town};
        if (withStreet) cells << row.street;
        out.push_back(cells);
    }
    return out;
}

QString JobSearch::keyOfName(const QString& name) {
    db_.openTable(QStringLiteral("Dbf1"));
    SideHandle side(db_, QStringLiteral("Dbf1"));
    QString best;
    int bestRecord = 0;
    for (int rec : side.matching(QStringLiteral("NAME1"), name.trimmed())) {
        side->goTo(rec);
        const QString key = side->text(QStringLiteral("KUNDE"));
        if (bestRecord == 0 || key > best || (key == best && rec > bestRecord)) {
            best = key;
            bestRecord = rec;
        }
    }
    return best;
}

} // namespace orders
