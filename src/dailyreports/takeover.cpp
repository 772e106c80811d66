#include "dailyreports/takeover.h"

#include "orders/jobtotals.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "store/sidehandle.h"

#include <map>
#include <vector>

namespace dailyreports {

namespace {

// What a material line counts for: its position's quantity, as long as the unit agrees.
struct Taken {
    double quantity = 0;
    QString unit; // the article's unit; empty for a line without an article
};

QString unitKey(const QString& unit) {
    return unit.trimmed().toLower();
}

} // namespace

int quantitiesIntoPositions(store::Database& db, store::Prompter& prompter, qint64 job) {
    if (!prompter.askToDelete(QStringLiteral("Mengen aus Tages-Rapporten übernehmen?"))) return -1;
    store::SideHandle jobs(db, store::handles::jobs);
    const std::vector<int> found = jobs.matching(store::jobs::NR, job);
    if (found.empty()) return 0;
    jobs->goTo(found.front());
    const bool titled = jobs->text(store::jobs::TITEL).trimmed() == QLatin1String("J");

    // The material lines per title and position (title 0 throughout in a job without titles).
    std::map<std::pair<int, int>, std::vector<Taken>> taken;
    store::SideHandle lines(db, store::handles::dailyReports);
    store::SideHandle materials(db, store::handles::materials);
    lines->setFilter(dbf::Filter::equals(store::dailyReports::AUF_NR, job));
    lines->setFiltered(true);
    for (lines->first(); !lines->eof(); lines->next()) {
        if (lines->integer(store::dailyReports::ART) != 1) continue; // hours are no quantities
        const int position = int(lines->integer(store::dailyReports::POSIT));
        const int title = titled ? int(lines->integer(store::dailyReports::TITEL)) : 0;
        if (position <= 0 || (titled && title <= 0)) continue;
        Taken t{lines->number(store::dailyReports::MENGE), {}};
        const QString article = lines->text(store::dailyReports::MA_NR).trimmed();
        if (!article.isEmpty()) {
            const std::vector<int> found = materials.matching(store::materials::MAT_NR, article);
            if (found.empty()) continue; // an article of unknown unit counts for nothing
            materials->goTo(found.front());
            t.unit = unitKey(materials->text(store::materials::ME));
        }
        taken[{title, position}].push_back(t);
    }
    if (taken.empty()) return 0;

    store::SideHandle positions(db, store::handles::positions);
    std::vector<int> records = positions.matching(store::positions::AUF_NR, job);
    int written = 0;
    store::Transaction tx(db);
    for (int record : records) {
        positions->goTo(record);
        // An alternative position is offered, not carried out: it keeps its quantity.
        if (positions->text(store::positions::E_POS) == QLatin1String("A")) continue;
        const int title = titled ? int(positions->integer(store::positions::TIT_NR)) : 0;
        const auto it = taken.find({title, int(positions->integer(store::positions::POSITION))});
        if (it == taken.end()) continue;
        const QString unit = unitKey(positions->text(store::positions::EINHEIT));
        bool counted = false;
        double sum = 0;
        for (const Taken& t : it->second)
            if (t.unit.isEmpty() || t.unit == unit) {
                sum += t.quantity;
                counted = true;
            }
        if (!counted) continue;
        positions->edit();
        positions->setNumber(store::positions::MENGE, sum);
        orders::restatePosition(*positions);
        positions->post();
        ++written;
    }
    if (written > 0) orders::jobTotals(db, job, orders::TotalsVariant::Save);
    tx.commit();
    return written;
}

} // namespace dailyreports
