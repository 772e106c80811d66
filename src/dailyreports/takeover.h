#pragma once

#include <QtGlobal>

namespace store {
class Database;
class Prompter;
} // namespace store

namespace dailyreports {

// "Übernahme Mengen aus Rapporten" on the first page: asks "Mengen aus Tages-Rapporten
// übernehmen?" and gives every position of the job that has report lines the sum of their
// quantities (every kind counts). A job without titles matches the lines by position number, a
// titled job by title and position; lines without a position (and, in a titled job, without a
// title) belong to no position. Positions without lines and alternative positions keep their
// quantity. Each written position keeps its totals consistent and the job's sums follow, all in one
// transaction. Returns how many positions were written (-1 when the user said no).
int quantitiesIntoPositions(store::Database& db, store::Prompter& prompter, qint64 job);

} // namespace dailyreports
