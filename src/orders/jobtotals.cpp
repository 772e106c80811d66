/*
 * Reads the figures of each position of a job, adds them up in Money by a totals variant and, when
 * the variant allows, writes sum, cost, yield and percent back to the job record. jobTotals posts
 * a pending position edit first, then walks the job's positions through a SideHandle into a
 * JobTotalsCounter; writeJobTotals stores the result on the main job handle. restatePosition and
 * repricedUnitPrice recompute single position figures with the same price rounding.
 */
#include "orders/jobtotals.h"

#include "dbf/table.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/sidehandle.h"

namespace orders {

PositionFigures positionFigures(dbf::Table& p) {
    PositionFigures f;
    f.quantity = p.number(store::positions::MENGE);
    f.unitPrice = p.number(store::positions::E_PREIS);
    f.totalPrice = p.number(store::positions::G_PREIS);
    f.materialCost = p.number(store::positions::MAT_EK);
    f.labourCost = p.number(store::positions::LOHN_EK);
    f.unitCost = p.number(store::positions::E_EINK);
    // A position counts as alternative when E_POS, trimmed, is exactly "A".
    f.alternative = p.text(store::positions::E_POS).trimmed() == QLatin1String("A");
    return f;
}

// Profit skips alternatives and prices quantity by unit price and unit cost. The other variants
// count alternatives too; Display and Save count a quantity only when G_PREIS > 0, so a line of
// quantity 3 with G_PREIS 0 adds nothing. DeleteTitled takes E_EINK as cost, the others MAT_EK
// plus LOHN_EK, e.g. 1.20 + 0.80 gives a unit cost of 2.00 for lineTotal(3, 2.00). Cost is added
// only when quantity and cost are both above 0.
void JobTotalsCounter::add(const PositionFigures& p) {
    if (variant_ == TotalsVariant::Profit) {
        if (p.alternative) return;
        sum_ += text::lineTotal(p.quantity, text::storedPrice(p.unitPrice));
        cost_ += text::lineTotal(p.quantity, text::storedPrice(p.unitCost));
        return;
    }
    const bool pricedOnly = variant_ == TotalsVariant::Display || variant_ == TotalsVariant::Save;
    const double q = !pricedOnly || p.totalPrice > 0 ? p.quantity : 0;
    const bool ownCost = variant_ == TotalsVariant::DeleteTitled;
    const double c = ownCost ? p.unitCost : p.materialCost + p.labourCost;
    sum_ += text::lineTotal(q, text::storedPrice(p.unitPrice));
    // Material and labour cost are each kept in cents; their sum is the unit cost of the line.
    const text::Money unitCost =
        ownCost ? text::storedPrice(c) : text::storedPrice(p.materialCost) + text::storedPrice(p.labourCost);
    if (q > 0 && c > 0) cost_ += text::lineTotal(q, unitCost);
}

JobTotals JobTotalsCounter::totals() const {
    JobTotals t;
    t.sum = sum_;
    t.cost = cost_;
    t.yield = sum_ - cost_;
    return t;
}

// Profit never writes; Save writes only a positive sum, the other variants any sum but zero.
bool JobTotalsCounter::shouldWrite() const {
    if (variant_ == TotalsVariant::Profit) return false;
    return variant_ == TotalsVariant::Save ? sum_.isPositive() : !sum_.isZero();
}

JobTotals jobTotals(store::Database& db, qint64 jobNumber, TotalsVariant variant) {
    dbf::Table& main = db.openTable(store::handles::positions);
    // The pending edit is posted so the position being edited is read with its current values.
    if (main.editing()) main.post();
    store::SideHandle p(db, store::handles::positions);
    JobTotalsCounter counter(variant);
    for (int record : p.matching(store::positions::AUF_NR, jobNumber)) {
        p->goTo(record);
        counter.add(positionFigures(*p));
    }
    JobTotals t = counter.totals();
    if (counter.shouldWrite()) t.written = writeJobTotals(db, jobNumber, t);
    return t;
}

bool writeJobTotals(store::Database& db, qint64 jobNumber, const JobTotals& t) {
    if (db.readOnly()) return false; // shown as computed, stored by the next program that may write
    dbf::Table& jobs = db.openTable(store::handles::jobs);
    if (jobs.editing()) jobs.post();
    // recNo 0 or eof means the handle stands on no record; locate runs only when it is not already
    // on the job, and an unknown job returns false with nothing written.
    if (jobs.recNo() == 0 || jobs.eof() || jobs.integer(store::jobs::NR) != jobNumber)
        if (!jobs.locate(store::jobs::NR, jobNumber)) return false;
    jobs.edit();
    jobs.setNumber(store::jobs::G_BETRAG, t.sum.euros());
    jobs.setNumber(store::jobs::G_EK, t.cost.euros());
    jobs.setNumber(store::jobs::MARGE, t.yield.euros());
    jobs.setNumber(store::jobs::P_MARGE, t.percent());
    jobs.post();
    return true;
}

// Exact "A" positions are left unchanged. Otherwise G_PREIS and G_EINK are MENGE times the rounded
// unit price and cost, and REST is MENGE minus GELIEFERT: MENGE 10 and GELIEFERT 4 give REST 6.
void restatePosition(dbf::Table& p) {
    if (p.text(store::positions::E_POS) == QLatin1String("A")) return;
    const double menge = p.number(store::positions::MENGE);
    p.setNumber(store::positions::G_PREIS,
                text::lineTotal(menge, text::storedPrice(p.number(store::positions::E_PREIS))).euros());
    p.setNumber(store::positions::G_EINK,
                text::lineTotal(menge, text::storedPrice(p.number(store::positions::E_EINK))).euros());
    p.setNumber(store::positions::REST, menge - p.number(store::positions::GELIEFERT));
}

text::Money repricedUnitPrice(double storedPrice, double factor) {
    return text::Money::fromEuros(storedPrice * factor, text::Rounding::HalfUp);
}

} // namespace orders
