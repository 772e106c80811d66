/*
 * Computes the per-unit calculation of a position in five rows: labour, material, machines,
 * subcontracting and their total. The constructor fills each part from the firm's factors and the
 * position's purchase values. The exit rules recompute one row after its field is left, and each
 * one that recomputes a row then refreshes the total row. takeOver writes the working values back
 * into the position record. A row's gross is (factor + 1) times its net; cover adds an overhead
 * share, prime adds the administration share as well, and diff is gross minus prime.
 */
#include "positions/calculation.h"

#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "text/cents.h"
#include "text/money.h"

namespace positions {

namespace {

// Most cover, prime and diff values pass through this. Values that skip it, such as the labour net
// and gross of the constructor, can carry fractions of a cent into the totals and into takeOver.
double R(double x) {
    return text::roundUpCents(x);
}

// Gross and diff must both be positive: a loss shows 0 % rather than a negative share, and a gross
// of 0 is never divided by. Example: gross 200 and diff 30 give 15.
void percentOf(CalcRow& row) {
    // Worked out again on every change: a share that no longer exists shows 0, not the last one.
    row.percent = row.gross > 0 && row.diff > 0 ? row.diff / row.gross * 100 : 0;
}

} // namespace

// All six percentages go through the same conversion. mk, lk and fk are later used as "factor + 1"
// multipliers, and glo, gma and gve as overhead shares added to 1.
CalcFactors CalcFactors::fromPercent(double mKalk, double lKalk, double fKalk, double gkoLo, double gkoMa,
                                     double gkoVerw, double lohn) {
    CalcFactors f;
    f.mk = text::markupFactor(mKalk);
    f.lk = text::markupFactor(lKalk);
    f.fk = text::markupFactor(fKalk);
    f.glo = text::markupFactor(gkoLo);
    f.gma = text::markupFactor(gkoMa);
    f.gve = text::markupFactor(gkoVerw);
    f.wage = R(lohn);
    return f;
}

// The shown labour and material factors start as the firm's factors. The machine and
// subcontracting factors stay 0 unless a positive share is derived below.
Calculation::Calculation(const CalcFactors& f, const CalcPosition& p) : factors(f) {
    wage = f.wage;
    labour.factor = f.lk;
    material.factor = f.mk;
    // 1. Labour from the minutes and the wage (net and gross not rounded here).
    if (p.aw > 0) {
        minutes = p.aw;
        // Example: wage 40 and aw 30 give net 20. With lk 0.25 the gross is 25; with glo 0.10 and
        // gve 0.05 the cover is 22 and the prime 23, so diff is 2 and percentOf gives 8 %.
        labour.net = wage * minutes / 60;
        labour.gross = (f.lk + 1) * labour.net;
        labour.cover = R((f.glo + 1) * labour.net);
        labour.prime = R((f.glo + 1 + f.gve) * labour.net);
        labour.diff = R(labour.gross - labour.prime);
        percentOf(labour);
    }
    // 2. Material.
    if (p.matEk > 0) {
        material.net = p.matEk;
        materialFromNet();
    }
    // 3. Machines: the position's machine price, no factor; the factor field shows the share.
    if (p.maschEk > 0) {
        machine.net = p.maschEk;
        // Example: net 100, stored price 130 and gve 0.05 give prime 105 and diff 25, so the
        // factor is about 0.19 and the share 19.23 %.
        machine.gross = R(p.maschVk);
        machine.cover = R(machine.net);
        machine.prime = R((f.gve + 1) * machine.net);
        machine.diff = R(machine.gross - machine.prime);
        // Without a positive diff the machine factor stays 0, which later sends machineNetLeft
        // into its gross branch.
        if (machine.gross > 0 && machine.diff > 0) {
            machine.factor = machine.diff / machine.gross;
            machine.percent = machine.diff / machine.gross * 100;
        }
    }
    // 4. Subcontracting with its factor; the factor field shows the share.
    if (p.fremdEk > 0) {
        foreign.net = p.fremdEk;
        foreign.gross = R((f.fk + 1) * foreign.net);
        foreign.cover = R(foreign.net);
        // Subcontracting has no overhead share, so the prime is the unrounded net and diff is
        // measured against it.
        foreign.prime = foreign.net;
        foreign.diff = R(foreign.gross - foreign.net);
        if (foreign.gross > 0 && foreign.diff > 0) {
            foreign.factor = foreign.diff / foreign.gross;
            foreign.percent = foreign.diff / foreign.gross * 100;
        }
    }
    totals();
}

// The five inputs come from whatever record the positions handle currently stands on, so that
// record must be the position to calculate.
Calculation Calculation::open(store::Database& db) {
    store::MasterData m(db);
    const CalcFactors f =
        CalcFactors::fromPercent(m.number(store::masterData::M_KALK), m.number(store::masterData::L_KALK),
                                 m.number(store::masterData::F_KALK), m.number(store::masterData::GKO_LO),
                                 m.number(store::masterData::GKO_MA), m.number(store::masterData::GKO_VERW),
                                 m.number(store::masterData::LOHN));
    dbf::Table& p = db.openTable(store::handles::positions);
    CalcPosition pos;
    pos.aw = p.number(store::positions::AW);
    pos.matEk = p.number(store::positions::MAT_EK);
    pos.maschEk = p.number(store::positions::MASCH_EK);
    pos.maschVk = p.number(store::positions::MASCH_VK);
    pos.fremdEk = p.number(store::positions::FREMD_EK);
    return Calculation(f, pos);
}

// Unlike the constructor, the gross here comes from text::markedUp through Money, and diff is not
// rounded again.
void Calculation::labourFromNet() {
    labour.gross = text::markedUp(labour.net, factors.lk).euros();
    labour.cover = R((factors.glo + 1) * labour.net);
    labour.prime = R((factors.glo + 1 + factors.gve) * labour.net);
    labour.diff = labour.gross - labour.prime;
    percentOf(labour);
}

void Calculation::materialFromNet() {
    material.gross = text::markedUp(material.net, factors.mk).euros();
    material.cover = R((factors.gma + 1) * material.net);
    material.prime = R((factors.gma + 1 + factors.gve) * material.net);
    material.diff = R(material.gross - material.prime);
    percentOf(material);
}

// Uses the row's own factor, which the user may have entered, rather than a firm factor.
void Calculation::machineFromFactor() {
    machine.gross = R((machine.factor + 1) * machine.net);
    machine.cover = R(machine.net);
    machine.prime = R((factors.gve + 1) * machine.net);
    machine.diff = R(machine.gross - machine.prime);
    percentOf(machine);
}

// The total has no factor of its own, so that field is reset to 0 each time.
void Calculation::totals() {
    total.net = material.net + labour.net + machine.net + foreign.net;
    total.cover = material.cover + labour.cover + machine.cover + foreign.cover;
    total.prime = material.prime + labour.prime + machine.prime + foreign.prime;
    total.gross = material.gross + labour.gross + machine.gross + foreign.gross;
    total.diff = material.diff + labour.diff + machine.diff + foreign.diff;
    total.factor = 0;
    total.percent = total.gross > 0 && total.diff > 0 ? total.diff / total.gross * 100 : 0;
}

// A positive value is required. When there is no wage, the labour net keeps its old value and only
// the derived fields are refreshed.
void Calculation::minutesLeft(double value) {
    if (value <= 0) return;
    minutes = value;
    if (wage > 0) labour.net = R(wage * minutes / 60);
    labourFromNet();
    totals();
}

// Ignored until minutes exist. Otherwise the new wage is stored and minutesLeft reruns with the
// current minutes, so a wage of 0 or less leaves the net unchanged.
void Calculation::wageLeft(double value) {
    if (minutes <= 0) return;
    wage = value;
    minutesLeft(minutes);
}

void Calculation::labourNetLeft(double value) {
    if (value <= 0) return;
    labour.net = value;
    labourFromNet();
    totals();
}

// Needs an existing labour net. The value becomes both the working factor and the shown one.
void Calculation::labourFactorLeft(double value) {
    if (labour.net <= 0) return;
    factors.lk = value;
    labour.factor = value;
    labourFromNet();
    totals();
}

void Calculation::materialNetLeft(double value) {
    if (value <= 0) return;
    material.net = value;
    materialFromNet();
    totals();
}

// The factor is kept even without a material net, so a later materialNetLeft applies it.
void Calculation::materialFactorLeft(double value) {
    if (value <= 0) return;
    factors.mk = value;
    material.factor = value;
    if (material.net > 0) {
        materialFromNet();
        totals();
    }
}

// With a machine factor, the gross follows from it. Without a factor but with a gross, the gross
// stays and the factor is derived as diff/gross. With neither, nothing changes and totals are not
// rerun.
void Calculation::machineNetLeft(double value) {
    if (value <= 0) return;
    if (machine.factor > 0) {
        machine.net = value;
        machineFromFactor();
    } else if (machine.gross > 0) {
        machine.net = value;
        machine.gross = R(machine.gross);
        machine.cover = R(machine.net);
        machine.prime = R((factors.gve + 1) * machine.net);
        machine.diff = R(machine.gross - machine.prime);
        percentOf(machine);
        if (machine.gross > 0 && machine.diff > 0) machine.factor = machine.diff / machine.gross;
    } else {
        return;
    }
    totals();
}

// The factor is stored first, even when it cannot be applied yet.
void Calculation::machineFactorLeft(double value) {
    machine.factor = value;
    if (machine.net <= 0 || value <= 0) return;
    machineFromFactor();
    totals();
}

// The factor is stored before the check. Example: net 100 and factor 0.2 give gross 120, diff 20
// and 16.67 %.
void Calculation::foreignLeft(double net, double factor) {
    foreign.factor = factor;
    if (net <= 0 || factor <= 0) return;
    foreign.net = net;
    foreign.gross = R((factor + 1) * net);
    foreign.cover = R(net);
    foreign.prime = foreign.cover; // the prime-cost field shows the rounded net
    foreign.diff = R(foreign.gross - foreign.cover);
    percentOf(foreign);
    totals();
}

// Puts the record into edit state if needed but never posts. The line price uses the quantity
// already in the record.
void Calculation::takeOver(dbf::Table& p) const {
    if (!p.editing()) p.edit();
    p.setNumber(store::positions::AW, minutes);
    p.setNumber(store::positions::MAT_EK, material.net);
    p.setNumber(store::positions::MAT_VK, material.gross);
    p.setNumber(store::positions::LOHN_EK, labour.net);
    p.setNumber(store::positions::LOHN_VK, labour.gross);
    p.setNumber(store::positions::MASCH_EK, machine.net);
    p.setNumber(store::positions::MASCH_VK, machine.gross);
    p.setNumber(store::positions::FREMD_EK, foreign.net);
    p.setNumber(store::positions::FREMD_VK, foreign.gross);
    // The unit price is kept in cents (the labour of step 1 is not rounded before), the line by the
    // rule of a line.
    const text::Money price = text::Money::fromEuros(total.gross, text::Rounding::Up);
    p.setNumber(store::positions::E_PREIS, price.euros());
    p.setNumber(store::positions::G_PREIS, text::lineTotal(p.number(store::positions::MENGE), price).euros());
    p.setNumber(store::positions::G_MARGE, total.diff);
}

} // namespace positions
