/*
 * Translates between the one-letter mark in the invoice register's ABSCHLAG field and
 * RegisterKind, in both directions. Reading trims the text and compares it letter for letter, so a
 * lower-case "e" counts as Other. Writing goes through registerLetter, so reading and writing use
 * the same four letters.
 */
#include "store/registerkind.h"

#include "dbf/table.h"
#include "store/fieldnames.h"

namespace store {

RegisterKind registerKind(const QString& letter) {
    const QString l = letter.trimmed();
    // A field of blanks only counts as unmarked too, since the text is trimmed first.
    if (l.isEmpty()) return RegisterKind::Unmarked;
    if (l == QLatin1String("E")) return RegisterKind::Final;
    if (l == QLatin1String("J")) return RegisterKind::Advance;
    if (l == QLatin1String("V")) return RegisterKind::SettledAdvance;
    if (l == QLatin1String("Z")) return RegisterKind::Interim;
    return RegisterKind::Other;
}

RegisterKind registerKind(dbf::Table& reg) {
    return registerKind(reg.text(invoiceRegister::ABSCHLAG));
}

QString registerLetter(RegisterKind kind) {
    switch (kind) {
    case RegisterKind::Final:
        return QStringLiteral("E");
    case RegisterKind::Advance:
        return QStringLiteral("J");
    case RegisterKind::SettledAdvance:
        return QStringLiteral("V");
    case RegisterKind::Interim:
        return QStringLiteral("Z");
    case RegisterKind::Unmarked:
    case RegisterKind::Other:
        break;
    }
    return {};
}

void setRegisterKind(dbf::Table& reg, RegisterKind kind) {
    // Other has no letter of its own, so returning here keeps a foreign letter instead of blanking
    // the field.
    if (kind == RegisterKind::Other) return;
    reg.setText(invoiceRegister::ABSCHLAG, registerLetter(kind));
}

} // namespace store
