#pragma once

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

// The ways the totals are worked out:
//   Display  q = MENGE if G_PREIS > 0 else 0, c = MAT_EK + LOHN_EK, written when sum != 0
//   DisplayEveryQuantity (the job display's entries that count unpriced positions too)
//            q = MENGE, c = MAT_EK + LOHN_EK, written when sum != 0
//   Save     q = MENGE if G_PREIS > 0 else 0, c = MAT_EK + LOHN_EK, written when sum > 0
//   DeleteUntitled  q = MENGE, c = MAT_EK + LOHN_EK, written when sum != 0
//   DeleteTitled    q = MENGE, c = E_EINK,          written when sum != 0
// sum = sum of q x E_PREIS; cost = sum of q x c over q > 0 and c > 0; yield = sum - cost.
enum class TotalsVariant { Display, DisplayEveryQuantity, Save, DeleteUntitled, DeleteTitled };

// What the totals read of one position.
struct PositionFigures {
    double quantity = 0;     // MENGE
    double unitPrice = 0;    // E_PREIS
    double totalPrice = 0;   // G_PREIS
    double materialCost = 0; // MAT_EK
    double labourCost = 0;   // LOHN_EK
    double unitCost = 0;     // E_EINK
};
PositionFigures positionFigures(dbf::Table& position);

struct JobTotals {
    double sum = 0;
    double cost = 0;
    double yield = 0;
    bool written = false; // G_BETRAG, G_EK, MARGE, P_MARGE were written into the job record
    double percent() const { return sum != 0 ? yield / sum * 100 : 0; }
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
    double sum_ = 0, cost_ = 0;
};

// The totals over the job's positions that are not deleted (read through a side handle), written
// into the job record when the variant's condition holds.
JobTotals jobTotals(store::Database& db, qint64 jobNumber, TotalsVariant variant);
// Writes the totals into the job record with this number (G_BETRAG, G_EK, MARGE, P_MARGE); false
// when there is no such job.
bool writeJobTotals(store::Database& db, qint64 jobNumber, const JobTotals& totals);

// A position's own totals after its quantity or unit values changed: G_PREIS = E_PREIS x MENGE,
// G_EINK = E_EINK x MENGE, REST = MENGE - GELIEFERT. An alternative position ("A") counts nothing
// and is left as it is. The handle must be in edit state.
void restatePosition(dbf::Table& position);

} // namespace orders
