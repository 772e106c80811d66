#include "orders/jobtotals.h"

#include "store/sidehandle.h"
#include "dbf/table.h"
#include "store/database.h"

namespace orders {

PositionFigures positionFigures(dbf::Table& p) {
    PositionFigures f;
    f.quantity = p.number(QStringLiteral("MENGE"));
    f.unitPrice = p.number(QStringLiteral("E_PREIS"));
    f.totalPrice = p.number(QStringLiteral("G_PREIS"));
    f.materialCost = p.number(QStringLiteral("MAT_EK"));
    f.labourCost = p.number(QStringLiteral("LOHN_EK"));
    f.unitCost = p.number(QStringLiteral("E_EINK"));
    return f;
}

void JobTotalsCounter::add(const PositionFigures& p) {
    const bool pricedOnly = variant_ == TotalsVariant::Display || variant_ == TotalsVariant::Save;
    const double q = !pricedOnly || p.totalPrice > 0 ? p.quantity : 0;
    const double c = variant_ == TotalsVariant::DeleteTitled ? p.unitCost : p.materialCost + p.labourCost;
    sum_ += q * p.unitPrice;
    if (q > 0 && c > 0) cost_ += q * c;
}

JobTotals JobTotalsCounter::totals() const {
    JobTotals t;
    t.sum = sum_;
    t.cost = cost_;
    t.yield = sum_ - cost_;
    return t;
}

bool JobTotalsCounter::shouldWrite() const {
    return variant_ == TotalsVariant::Save ? sum_ > 0 : sum_ != 0;
}

JobTotals jobTotals(store::Database& db, qint64 jobNumber, TotalsVariant variant) {
    dbf::Table& main = db.openTable(QStringLiteral("Dbf4"));
    if (main.editing()) main.post();
    store::SideHandle p(db, QStringLiteral("Dbf4"));
    JobTotalsCounter counter(variant);
    for (int record : p.matching(QStringLiteral("AUF_NR"), jobNumber)) {
        p->goTo(record);
        counter.add(positionFigures(*p));
    }
    JobTotals t = counter.totals();
    if (counter.shouldWrite()) t.written = writeJobTotals(db, jobNumber, t);
    return t;
}

bool writeJobTotals(store::Database& db, qint64 jobNumber, const JobTotals& t) {
    dbf::Table& jobs = db.openTable(QStringLiteral("Dbf2"));
    if (jobs.editing()) jobs.post();
    if (jobs.recNo() == 0 || jobs.eof() || jobs.integer(QStringLiteral("NR")) != jobNumber)
        if (!jobs.locate(QStringLiteral("NR"), jobNumber)) return false;
    jobs.edit();
    jobs.setNumber(QStringLiteral("G_BETRAG"), t.sum);
    jobs.setNumber(QStringLiteral("G_EK"), t.cost);
    jobs.setNumber(QStringLiteral("MARGE"), t.yield);
    jobs.setNumber(QStringLiteral("P_MARGE"), t.percent());
    jobs.post();
    return true;
}

void restatePosition(dbf::Table& p) {
    if (p.text(QStringLiteral("E_POS")) == QLatin1String("A")) return;
    const double menge = p.number(QStringLiteral("MENGE"));
    p.setNumber(QStringLiteral("G_PREIS"), p.number(QStringLiteral("E_PREIS")) * menge);
    p.setNumber(QStringLiteral("G_EINK"), p.number(QStringLiteral("E_EINK")) * menge);
    p.setNumber(QStringLiteral("REST"), menge - p.number(QStringLiteral("GELIEFERT")));
}

} // namespace orders
