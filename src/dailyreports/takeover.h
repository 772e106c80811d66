#pragma once

#include <QtGlobal>

namespace store {
class Database;
class Prompter;
} // namespace store

namespace dailyreports {

// "Übernahme Mengen aus Rapporten" on the first page: asks "Mengen aus Tages-Rapporten
// übernehmen?" with "Nein" as the default button (the quantities it overwrites cannot be had back)
// and gives every position of the job that has material lines (kind 1) naming it the sum of their
// quantities. Hours of employees and machines are never a position's quantity, and neither is an
// article of another unit (50 m of cable used for the sockets are no sockets): a material line
// counts when it names no article (the lines of the target sheet) or an article whose unit is the
// position's. A job without titles matches the lines by position number, a titled job by title and
// position; lines without a position (and, in a titled job, without a title) belong to no position.
// Positions without such lines and alternative positions keep their quantity. Each written position
// keeps its totals consistent and the job's sums follow, all in one transaction. Returns how many
// positions were written (-1 when the user said no).
int quantitiesIntoPositions(store::Database& db, store::Prompter& prompter, qint64 job);

} // namespace dailyreports
