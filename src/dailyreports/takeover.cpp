#include "dailyreports/takeover.h"

#include "orders/jobtotals.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "store/sidehandle.h"

#include <map>

namespace dailyreports {

int quantitiesIntoPositions(store::Database& db, store::Prompter& prompter, qint64 job) {
    if (!prompter.ask(QStringLiteral("Mengen aus Tages-Rapporten übernehmen?"))) return -1;
    store::SideHandle jobs(db, store::handles::jobs);
    const std::vector<int> found = jobs.matching(store::jobs::NR, job);
    if (found.empty()) return 0;
    jobs->goTo(found.front());
    const bool titled = jobs->text(store::jobs::TITEL).trimmed() == QLatin1String("J");

    // The sums per title and position (title 0 throughout in a job without titles).
    std::map<std::pair<int, int>, double> sums;
    store::SideHandle lines(db, store::handles::dailyReports);
    lines->setFilter(dbf::Filter::equals(store::dailyReports::AUF_NR, job));
    lines->setFiltered(true);
    for (lines->first(); !lines->eof(); lines->next()) {
        const int position = int(lines->integer(store::dailyReports::POSIT));
        const int title = titled ? int(lines->integer(store::dailyReports::TITEL)) : 0;
        if (position <= 0 || (titled && title <= 0)) continue;
        sums[{title, position}] += lines->number(store::dailyReports::MENGE);
    }
    if (sums.empty()) return 0;

    store::SideHandle positions(db, store::handles::positions);
    std::vector<int> records = positions.matching(store::positions::AUF_NR, job);
    int written = 0;
    store::Transaction tx(db);
    for (int record : records) {
        positions->goTo(record);
        // An alternative position is offered, not carried out: it keeps its quantity.
        if (positions->text(store::positions::E_POS) == QLatin1String("A")) continue;
        const int title = titled ? int(positions->integer(store::positions::TIT_NR)) : 0;
        const auto it = sums.find({title, int(positions->integer(store::positions::POSITION))});
        if (it == sums.end()) continue;
        positions->edit();
        positions->setNumber(store::positions::MENGE, it->second);
        orders::restatePosition(*positions);
        positions->post();
        ++written;
    }
    if (written > 0) orders::jobTotals(db, job, orders::TotalsVariant::Save);
    tx.commit();
    return written;
}

} // namespace dailyreports
