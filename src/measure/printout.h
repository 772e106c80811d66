#pragma once

#include "report/pagemodel.h"

#include <QDate>
#include <QStringList>
#include <QTextStream>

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

// The measurement printout of a job as a PDF file, without a window (the sub-command "print ...
// aufmass"). Tells the result on out and a failure on err; returns 0 on success, 1 when the work
// failed (no such folder or job, no measurement lines, file not written).
int printMeasurementPdf(const QString& folder, qint64 job, const QString& pdf, QTextStream& out,
                        QTextStream& err);

} // namespace measure
