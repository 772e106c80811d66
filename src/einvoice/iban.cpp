/*
 * Normalises, formats and checks IBANs and BICs, and builds German IBANs from a bank code and an
 * account number. Every public function first runs its input through compactIban. Both ibanValid
 * and germanIban rest on remainder97 over the rearranged string, so the check and the construction
 * use the same arithmetic.
 */
#include "einvoice/iban.h"

#include <QHash>
#include <QRegularExpression>

namespace einvoice {

namespace {

// The lengths of the countries a German craftsman's customers and banks are likely to use.
int countryLength(const QString& country) {
    // Countries missing from the table give 0, which ibanValid reads as "length unknown"; it then
    // checks only the general shape of 15 to 34 characters.
    static const QHash<QString, int> lengths{
        {"DE", 22}, {"AT", 20}, {"CH", 21}, {"LI", 21}, {"LU", 20}, {"NL", 18}, {"BE", 16}, {"FR", 27},
        {"DK", 18}, {"PL", 28}, {"CZ", 24}, {"IT", 27}, {"ES", 24}, {"GB", 22}, {"IE", 22}, {"SE", 24}};
    return lengths.value(country, 0);
}

// The remainder modulo 97 of the number the IBAN stands for: the first four characters moved to the
// end, letters as 10..35. Worked through digit by digit, so no number grows beyond an int.
int remainder97(const QString& rearranged) {
    int rest = 0;
    for (const QChar c : rearranged) {
        if (c.isDigit()) {
            rest = (rest * 10 + c.digitValue()) % 97;
        } else {
            // Letters become 10..35, always two digits, hence the shift by 100 instead of 10. Only
            // capitals reach this line: ibanValid's pattern allows nothing else, and germanIban
            // passes digits and "DE00".
            const int value = c.unicode() - 'A' + 10;
            rest = (rest * 100 + value) % 97;
        }
    }
    return rest;
}

} // namespace

QString compactIban(const QString& iban) {
    QString out;
    for (const QChar c : iban)
        if (!c.isSpace()) out += c.toUpper();
    return out;
}

QString readableIban(const QString& iban) {
    const QString c = compactIban(iban);
    QString out;
    // The last group may be shorter: 22 characters give five groups of four and one of two.
    for (int i = 0; i < c.size(); i += 4) {
        if (!out.isEmpty()) out += QLatin1Char(' ');
        out += c.mid(i, 4);
    }
    return out;
}

bool ibanValid(const QString& iban) {
    const QString c = compactIban(iban);
    static const QRegularExpression shape(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"));
    if (!shape.match(c).hasMatch()) return false;
    const int expected = countryLength(c.left(2));
    if (expected != 0 && c.size() != expected) return false;
    // After the check digits a German IBAN holds only digits, the bank code and the account
    // number.
    if (c.left(2) == QLatin1String("DE") && !c.mid(4).contains(QRegularExpression(QStringLiteral("^[0-9]+$"))))
        return false;
    return remainder97(c.mid(4) + c.left(4)) == 1;
}

QString germanIban(const QString& bankCode, const QString& account) {
    QString blz = bankCode;
    QString konto = account;
    blz.remove(QRegularExpression(QStringLiteral("\\s")));
    konto.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (blz.size() != 8 || !digits.match(blz).hasMatch()) return {};
    if (konto.isEmpty() || konto.size() > 10 || !digits.match(konto).hasMatch()) return {};
    // The account is padded to 10 digits, so "532013000" under bank code 37040044 gives the BBAN
    // "370400440532013000".
    const QString bban = blz + konto.rightJustified(10, QLatin1Char('0'));
    // The check digits are computed with "00" in their place and "DE" read as 13 and 14. Taking 98
    // minus the remainder makes the whole number leave 1 modulo 97, which is what ibanValid tests.
    const int check = 98 - remainder97(bban + QStringLiteral("DE00"));
    return QStringLiteral("DE") + QStringLiteral("%1").arg(check, 2, 10, QLatin1Char('0')) + bban;
}

bool bicValid(const QString& bic) {
    static const QRegularExpression shape(QStringLiteral("^[A-Z]{4}[A-Z]{2}[A-Z0-9]{2}([A-Z0-9]{3})?$"));
    return shape.match(compactIban(bic)).hasMatch();
}

} // namespace einvoice
