#pragma once

#include <QString>

// The yes/no marks of the tables: the letters "J" and "N" in character fields (TITEL and MWST of
// a job, MATERIAL of a service text, TIT of an invoice copy, the answers windows hand back, ...).
// Code tests and writes them only through these two, so the letters stand in one place.
namespace text {

// True for the mark "J" (blanks around it ignored); "N", empty and anything else are no.
inline bool isYes(const QString& mark) {
    return mark.trimmed() == QLatin1String("J");
}

// The mark written for a yes or a no.
inline QString yesNo(bool yes) {
    return yes ? QStringLiteral("J") : QStringLiteral("N");
}

} // namespace text
