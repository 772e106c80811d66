#pragma once

// The discount groups of the wholesalers ("Rabattgru." files into R_GRUPPE.DBF) and the purchase
// prices the materials get from them (applyDiscounts, declared in datanorm.h).

#include "materials/datanorm.h"

#include <QByteArrayView>
#include <QString>

namespace dbf {
class Table;
}

namespace materials::datanorm {

// One discount group as a "Rabattgru." file's R line gives it.
struct DiscountGroup {
    QString group;
    QString name;
    double discount = 0; // percent off the sales price
};

enum class GroupRecord {
    Taken,     // a discount group
    None,      // another kind of line or of discount: nothing to read
    TooShort,  // fields missing
    BadNumber, // the value does not parse
};

// Reads an R line: kind 1 gives the discount in hundredths of a percent, kind 2 a factor on the
// sales price in thousandths; other kinds are no discount group.
GroupRecord readDiscountGroup(QByteArrayView line, DiscountGroup& out);

// Appends the group to R_GRUPPE; a discount of 1 % or less is left empty, as no discount.
void appendDiscountGroup(dbf::Table& groups, const DiscountGroup& g);

} // namespace materials::datanorm
