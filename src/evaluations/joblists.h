#pragma once

// The lists of open quotes ("Liste offener Angebote", TForm63) and of orders ("Liste vorhandene
// Aufträge", TForm62) for a range of dates or calendar weeks, with what each job was sold for, what
// has been invoiced, what remains and its margin; and the order list printout ("Auftrags-Liste",
// TForm64). The lists read the job file and the register through handles of their own: the job the
// main window shows, its order and its filter are never touched.

#include "report/pagemodel.h"
#include "text/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace store {
class Database;
}

namespace evaluations {

// Quotes: ART "1" dated by ANG_DAT. Orders: ART "2" dated by AUF_DAT. AllJobs: every stage, dated by
// AUF_DAT (the order list printout without a window, as the print command makes it).
enum class JobListKind { Quotes, Orders, AllJobs };
enum class RangeMode { Date, Week };

struct JobRange {
    RangeMode mode = RangeMode::Week;
    QDate from, to;               // date mode, days without time
    int fromWeek = 0, toWeek = 0; // week mode
};

// The range a box offers when its mode is chosen: in date mode from the earliest date (never later
// than today) to the latest (never earlier than 1,000 days before today) of the jobs considered; in
// week mode from the lowest to the highest KW above 0. The quote box considers quotes only, the order
// box every job. Nothing when no job is considered.
std::optional<JobRange> offeredRange(store::Database& db, JobListKind kind, RangeMode mode,
                                     const QDate& today);

struct JobListRow {
    QDate date; // the list's date field, in week mode too
    qint64 number = 0;
    QString name;
    text::Money amount;   // G_BETRAG
    text::Money invoiced; // NETTO of every register entry of the job, of whatever kind
    text::Money margin;   // MARGE
    int week = 0;         // KW
    int record = 0;       // the job's record number
    text::Money remaining() const { return amount - invoiced; }
};

struct JobList {
    JobListKind kind = JobListKind::Orders;
    JobRange range;
    std::vector<JobListRow> rows;
    text::Money amount, invoiced, remaining, margin;
    int count() const { return int(rows.size()); }
};

// Date mode: the jobs dated on a day from `from` to `to` (only `from` when it lies after `to`), by
// date and within a date in record order; a job without a date is never listed. Week mode: the jobs
// with fromWeek <= KW <= toWeek in KW order (nothing when fromWeek > toWeek). One pass over the job
// file and one over the register.
JobList buildJobList(store::Database& db, JobListKind kind, const JobRange& range);

// The headings of the list windows.
QString listHeading(JobListKind kind);

// The printout: title, mode and range, print date and "Seite:" and the column headings on every
// page; one line per listed job (the amounts left empty for a job without G_BETRAG, KW for one
// without a week); "Gesamt-Summen" with the sums so far at the foot of every page.
report::PageModel layoutJobList(const JobList& list, const QDateTime& printTime);

} // namespace evaluations
