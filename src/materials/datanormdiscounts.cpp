/*
 * Reads the R records of a discount-group file into DiscountGroup values and appends them to the
 * discount-group table. It also turns each group's discount into purchase prices for the materials
 * that carry that group. The import calls readDiscountGroup and appendDiscountGroup line by line.
 * applyDiscounts runs separately over the whole group table inside one transaction, which is
 * committed only when the progress callback never answers false.
 */
#include "materials/datanormdiscounts.h"

#include "dbf/table.h"
#include "materials/datanormformat.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "text/format.h"

#include <algorithm>
#include <cmath>

namespace materials::datanorm {

// After the "R" and its separator, fields are numbered from 2: field 3 is the group, 4 the kind, 5
// the value and 6 the name. An empty value reads as 0 and is not an error.
GroupRecord readDiscountGroup(QByteArrayView line, DiscountGroup& out) {
    if (line.isEmpty() || line[0] != 'R') return GroupRecord::None;
    const Fields f(line.sliced(std::min<qsizetype>(2, line.size())), 2);
    if (!f.has(5)) return GroupRecord::TooShort;
    const QByteArrayView kindField = f.raw(4).trimmed();
    // A kind other than 1 or 2 yields None, so the caller passes over the line without counting it
    // as bad.
    if (kindField != "1" && kindField != "2") return GroupRecord::None;
    bool ok = false;
    const QString valueText = trimmedText(f.raw(5));
    const double value = valueText.isEmpty() ? 0 : text::parse(valueText, &ok);
    // A value at or above largestNumber in magnitude is refused like one that does not parse.
    if (!valueText.isEmpty() && (!ok || std::fabs(value) >= largestNumber)) return GroupRecord::BadNumber;
    out.group = f.text(3);
    out.name = f.text(6);
    // Kind 1 with value 2500 gives 2500 * 0.01 = 25 percent. Kind 2 with value 750 gives (1 -
    // 0.75) * 100 = 25 percent.
    out.discount = kindField == "1" ? value * 0.01 : (1 - value * 0.001) * 100;
    return GroupRecord::Taken;
}

void appendDiscountGroup(dbf::Table& groups, const DiscountGroup& g) {
    groups.append();
    groups.setText(store::discountGroups::R_GR, g.group);
    groups.setText(store::discountGroups::BEZEICH, g.name);
    // A discount of exactly 1 (kind 1, value 100) also stays empty, because only values above 1
    // are written.
    if (g.discount > 1) groups.setNumber(store::discountGroups::RABATT, g.discount);
    groups.post();
}

// For each group whose RABATT is above 0, filters the materials to that group and sets EK_PREIS to
// VK_PREIS * (1 - RABATT / 100). For example, VK 80 with 25 % gives 60. The result is the number
// of material writes, counted once per group that matches the material.
qint64 applyDiscounts(store::Database& db, store::Prompter& prompter, bool onlyWithoutPurchasePrice,
                      const std::function<bool(int, int)>& progress) {
    dbf::Table& groups = db.openTable(store::handles::discountGroups);
    dbf::Table& material = db.openTable(store::handles::materials);
    // Drops any edit still open on the shared material handle before its filter and cursor are
    // moved.
    material.cancel();
    qint64 changed = 0;
    const int total = groups.recordCount();
    int done = 0;
    {
        store::Transaction tx(db);
        for (groups.first(); !groups.eof(); groups.next()) {
            const double rabatt = groups.number(store::discountGroups::RABATT);
            if (rabatt > 0) {
                material.setFilter(dbf::Filter::equals(store::materials::RAB_GR,
                                                       groups.text(store::discountGroups::R_GR).trimmed()));
                material.setFiltered(true);
                for (material.first(); !material.eof(); material.next()) {
                    // With onlyWithoutPurchasePrice set, a material whose purchase price is
                    // already nonzero keeps that price.
                    if (onlyWithoutPurchasePrice && material.number(store::materials::EK_PREIS) != 0)
                        continue;
                    material.edit();
                    material.setNumber(store::materials::EK_PREIS,
                                       material.number(store::materials::VK_PREIS) * (1 - rabatt / 100));
                    material.post();
                    ++changed;
                }
            }
            ++done;
            // progress receives the groups done and the group count after every group, whether or
            // not the group has a discount. A false answer clears the filter and leaves before
            // tx.commit.
            if (progress && !progress(done, total)) {
                material.setFiltered(false);
                material.setFilter(QString());
                return 0; // rolled back
            }
        }
        material.setFiltered(false);
        material.setFilter(dbf::Filter());
        tx.commit();
    }
    // Runs only after the filter is cleared and the transaction block has ended, so the cursor
    // lands on the first material of the unfiltered table.
    material.first();
    prompter.notice(QStringLiteral("Alle Rabatte verarbeitet..."));
    return changed;
}

} // namespace materials::datanorm
