#pragma once

// Account numbers for payments: the IBAN of a German account from its bank code and account number,
// and the check every IBAN entered goes through (ISO 13616: check digits modulo 97).

#include <QString>

namespace einvoice {

// The IBAN without blanks, in capitals ("de89 3704 0044 0532 0130 00" -> "DE89370400440532013000").
QString compactIban(const QString& iban);
// Groups of four for reading ("DE89 3704 0044 0532 0130 00").
QString readableIban(const QString& iban);

// True when the IBAN (blanks allowed) has a country code, the length of its country where known and
// check digits that fit modulo 97.
bool ibanValid(const QString& iban);

// The German IBAN of a bank code (8 digits) and an account number (up to 10 digits, filled with
// leading zeros); blanks inside are allowed. Empty when either is not made of such digits.
QString germanIban(const QString& bankCode, const QString& account);

// A BIC has 8 or 11 characters: bank, country (letters), place, optionally a branch.
bool bicValid(const QString& bic);

} // namespace einvoice
