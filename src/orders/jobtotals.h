#pragma once

#include "text/money.h"

#include <QtGlobal>

namespace dbf {
class Table;
}
namespace store {
class Database;
}

namespace orders {

// The job's sum, cost and yield ("Summe", G_EK, "Ertrag") worked out from its positions, and the
// position's own totals they rest on. Every handler that changes positions or shows a job goes
// through here, so that the job record and its positions never disagree.

// Every amount is counted by the rule of a line (`text::lineTotal`): a position's line is q times its
// unit price taken to the cent, rounded once; the sum is the sum of those lines, so the job's
// G_BETRAG is what its documents print and book. A cost line is q times the unit cost to the cent.
//
// The ways the totals are worked out, side by side:
//   Display  q = MENGE if G_PREIS > 0 else 0, c = MAT_EK + LOHN_EK, written when sum != 0
//   DisplayEveryQuantity (the job display's entries that count unpriced positions too)
//            q = MENGE, c = MAT_EK + LOHN_EK, written when sum != 0
//   Save     q = MENGE if G_PREIS > 0 else 0, c = MAT_EK + LOHN_EK, written when sum > 0
//            (also the repricing, after it set the new prices)
//   DeleteUntitled  q = MENGE, c = MAT_EK + LOHN_EK, written when sum != 0
//   DeleteTitled    q = MENGE, c = E_EINK,          written when sum != 0
//   Profit   the final invoice's profit (ERTRAG of the register): q = MENGE, alternatives ("A")
//            left out, c = E_EINK of every sign; never written into the job
// sum = sum of the lines q x E_PREIS; cost = sum of the lines q x c over q > 0 and c > 0 (Profit:
// every line); yield = sum - cost.
enum class TotalsVariant { Display, DisplayEveryQuantity, Save, DeleteUntitled, DeleteTitled, Profit };

// What the totals read of one position.
struct PositionFigures {
    double quantity = 0;      // MENGE
    double unitPrice = 0;     // E_PREIS
    double totalPrice = 0;    // G_PREIS
    double materialCost = 0;  // MAT_EK
    double labourCost = 0;    // LOHN_EK
    double unitCost = 0;      // E_EINK
    bool alternative = false; // E_POS "A": offered, never summed into a document
};
PositionFigures positionFigures(dbf::Table& position);

struct JobTotals {
    text::Money sum;
    text::Money cost;
    text::Money yield;
    bool written = false; // G_BETRAG, G_EK, MARGE, P_MARGE were written into the job record
    double percent() const { return sum.isZero() ? 0 : double(yield.cents()) / double(sum.cents()) * 100; }
};

// Adds the positions up under one variant.
class JobTotalsCounter {
public:
    explicit JobTotalsCounter(TotalsVariant variant) : variant_(variant) {}
    void add(const PositionFigures& p);
    JobTotals totals() const;
    // The variant's condition for writing the totals into the job record.
    bool shouldWrite() const;

private:
    TotalsVariant variant_;
    text::Money sum_, cost_;
};

// The totals over the job's positions that are not deleted (read through a side handle), written
// into the job record when the variant's condition holds.
JobTotals jobTotals(store::Database& db, qint64 jobNumber, TotalsVariant variant);
// Writes the totals into the job record with this number (G_BETRAG, G_EK, MARGE, P_MARGE); false
// when there is no such job.
bool writeJobTotals(store::Database& db, qint64 jobNumber, const JobTotals& totals);

// A position's own totals after its quantity or unit values changed: G_PREIS = MENGE x E_PREIS and
// G_EINK = MENGE x E_EINK, each by the rule of a line (to the cent), REST = MENGE - GELIEFERT. An alternative
// position ("A") counts nothing and is left as it is. The handle must be in edit state.
void restatePosition(dbf::Table& position);

// The repricing of a unit price by a factor (a markup or discount in per cent as 1 + p / 100): to
// the cent with halves up, as the firm's repricing always rounded (13,574 -> 13,57; 1,005 -> 1,01).
text::Money repricedUnitPrice(double storedPrice, double factor);

} // namespace orders
