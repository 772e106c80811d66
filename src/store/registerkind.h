#pragma once

#include <QString>

namespace dbf {
class Table;
}

namespace store {

// What an entry of the invoice register (RECHNUNG.DBF) is, kept as one letter in its field ABSCHLAG
// (`invoiceRegister::ABSCHLAG`). This is the one place that knows the letters: every reader of the
// register goes through registerKind(), the booking and the settlement through setRegisterKind().
enum class RegisterKind {
    Final,          // "E": a final invoice
    Advance,        // "J": an advance-payment invoice not yet settled
    SettledAdvance, // "V": an advance-payment invoice an interim invoice has settled
    Interim,        // "Z": an interim invoice
    Unmarked,       // empty: entries of older data without a mark
    Other,          // any other letter another program wrote
};

RegisterKind registerKind(const QString& letter);
// The kind of the register entry the handle stands on.
RegisterKind registerKind(dbf::Table& invoiceRegister);
// Writes the kind into the entry the handle stands on (in edit or insert state). Unmarked writes an
// empty field; Other is never written and leaves the field as it is.
void setRegisterKind(dbf::Table& invoiceRegister, RegisterKind kind);
// The letter of a kind ("E", "J", "V", "Z"; empty for Unmarked and Other).
QString registerLetter(RegisterKind kind);

// An advance-payment invoice, settled or not ("J", "V").
inline bool isAdvance(RegisterKind k) {
    return k == RegisterKind::Advance || k == RegisterKind::SettledAdvance;
}
// What a later interim or final invoice of the job deducts ("J", "V", "Z").
inline bool isDeductible(RegisterKind k) {
    return isAdvance(k) || k == RegisterKind::Interim;
}

} // namespace store
