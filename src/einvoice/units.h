#pragma once

// The firm's units ("m", "m²", "Stck", "psch" …) as the codes of UN/ECE Recommendation 20 that
// e-invoices carry, and the codes of received e-invoices as German words.

#include <QString>

namespace einvoice {

struct UnitCode {
    QString code;  // "MTR", "MTK", "H87" …; "C62" ("one") for a unit the table does not know
    bool known = false;
};

// Case and a final full stop do not matter ("Std." = "std" = "STD").
UnitCode unitCode(const QString& firmUnit);

// The other way, for invoices received from suppliers: the German word of a code ("H87" ->
// "Stück", "MTR" -> "Meter", "HUR" -> "Stunde"); empty when the table does not know the code.
QString unitName(const QString& code);

} // namespace einvoice
