#pragma once

// The post-calculation ("Nachkalkulation"): what a job earned (the net of its invoices in the
// register) against what it cost (its daily-report lines at their unit costs, plus the firm's
// overheads), for one job or summed over the jobs finally invoiced in a period. The period run keeps
// one result per job in KALKULA.dbf.

#include "report/pagemodel.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

namespace store {
class Database;
}

namespace evaluations {

// The overhead rates of the master data, in per cent.
struct OverheadRates {
    double material = 0;       // GKO_MA
    double labour = 0;         // GKO_LO
    double administration = 0; // GKO_VERW
};
OverheadRates overheadRates(store::Database& db);

// The direct costs by kind of report line (1 material, 2 personnel, 3 machines, 4 subcontracting).
struct DirectCosts {
    double material = 0, personnel = 0, machines = 0, subcontracting = 0;
    double total() const { return material + personnel + machines + subcontracting; }
};

// The one overhead rule of the job printout, the period run and so of the period printout:
// material × (GKO_MA + GKO_VERW), personnel × (GKO_LO + GKO_VERW), machines and subcontracting ×
// GKO_VERW, each only when that cost is above 0.
double overheads(const DirectCosts& costs, const OverheadRates& rates);

struct PostCalculation {
    double revenue = 0;
    DirectCosts costs;
    double overheads = 0;
    double totalCosts() const { return costs.total() + overheads; }
    double profit() const { return revenue - totalCosts(); }
};

// One job: revenue from all its register entries, costs from all its report lines, the job's
// customer and object lines for the heading. Nothing when there is no such job.
struct JobPostCalculation {
    qint64 job = 0;
    QString customer, object, object2;
    PostCalculation figures;
};
std::optional<JobPostCalculation> jobPostCalculation(store::Database& db, qint64 job);

// The period run: every job whose final invoice (RE_DAT) lies from `from` to `to`, both days
// included, with all its invoices and report lines whatever their dates; a job with revenue above 0
// and direct costs other than 0 is stored in KALKULA.dbf with its full overheads. The table is
// emptied and refilled in one transaction: a run that fails or is stopped leaves the previous
// results as they were. progress gets (jobs done, jobs in the period); false stops the run.
struct PeriodRun {
    int jobsInPeriod = 0;
    int stored = 0;
    bool stopped = false;
};
PeriodRun runPeriod(store::Database& db, const QDate& from, const QDate& to,
                    const std::function<bool(int, int)>& progress = {});

// The period as KALKULA.dbf holds it: the sums of its records, overheads as stored.
PostCalculation storedPeriod(store::Database& db);

// The printout (TForm46): "NACHKALKULATION", the job's or the period's heading, the rows of
// revenue, costs, overheads, total costs and profit with their shares of the revenue.
report::PageModel layoutJobPostCalculation(const JobPostCalculation& job, const QDateTime& printTime);
report::PageModel layoutPeriodPostCalculation(const PostCalculation& period, const QDate& from,
                                              const QDate& to, const QDateTime& printTime);

} // namespace evaluations
