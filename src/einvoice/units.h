#pragma once

// The firm's units ("m", "m²", "Stck", "psch" …) as the codes of UN/ECE Recommendation 20 that
// e-invoices carry.

#include <QString>

namespace einvoice {

struct UnitCode {
    QString code;  // "MTR", "MTK", "H87" …; "C62" ("one") for a unit the table does not know
    bool known = false;
};

// Case and a final full stop do not matter ("Std." = "std" = "STD").
UnitCode unitCode(const QString& firmUnit);

} // namespace einvoice
