#pragma once

#include "report/pagemodel.h"

#include <QDate>
#include <QStringList>

namespace store {
class Database;
}
namespace report {
class Target;
}

namespace measure {

// The measurement printout of window TForm30: the job's measurement sheet position by position,
// each line with its text or formula and result, after each position its signed total. A job
// without titles prints the same way, its lines under title 0. The date cell shows `today`.
// Returns the laid-out pages (empty when the job has no measurement line).
report::PageModel measurementPrintout(store::Database& db, qint64 jobNumber, const QDate& today);

// Sends the printout to a target; false when there was nothing to print or the target failed.
bool printMeasurement(store::Database& db, qint64 jobNumber, const QDate& today, report::Target& target);

} // namespace measure
