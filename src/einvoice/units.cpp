#include "einvoice/units.h"

#include <QHash>

namespace einvoice {

UnitCode unitCode(const QString& firmUnit) {
    static const QHash<QString, QString> codes{
        {"m", "MTR"},      {"lfm", "LM"},     {"lfdm", "LM"},    {"lfd.m", "LM"},  {"lfd. m", "LM"},
        {"m²", "MTK"},     {"m2", "MTK"},     {"qm", "MTK"},     {"m³", "MTQ"},    {"m3", "MTQ"},
        {"cbm", "MTQ"},    {"cm", "CMT"},     {"mm", "MMT"},     {"km", "KMT"},    {"stck", "H87"},
        {"stk", "H87"},    {"st", "H87"},     {"stück", "H87"},  {"stueck", "H87"}, {"h", "HUR"},
        {"std", "HUR"},    {"stunde", "HUR"}, {"stunden", "HUR"}, {"min", "MIN"},  {"tag", "DAY"},
        {"tage", "DAY"},   {"woche", "WEE"},  {"monat", "MON"},  {"kg", "KGM"},    {"g", "GRM"},
        {"t", "TNE"},      {"to", "TNE"},     {"l", "LTR"},      {"ltr", "LTR"},   {"psch", "LS"},
        {"pausch", "LS"},  {"pauschal", "LS"}, {"pschl", "LS"},  {"satz", "SET"},  {"paar", "PR"},
        {"pck", "PA"},     {"pak", "PA"},     {"paket", "PA"},   {"rolle", "RO"},  {"sack", "SA"},
        {"eimer", "BJ"},   {"kanne", "CA"},   {"dose", "CA"},    {"karton", "CT"}, {"ktn", "CT"},
    };
    QString key = firmUnit.trimmed().toLower();
    while (key.endsWith(QLatin1Char('.')))
        key.chop(1);
    const auto it = codes.constFind(key);
    if (it == codes.constEnd()) return {QStringLiteral("C62"), false};
    return {*it, true};
}

} // namespace einvoice
