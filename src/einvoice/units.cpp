/*
 * Translates the firm's own unit spellings into UN/ECE Recommendation 20 codes, and received codes
 * into German words. Each direction uses a static hash table that is built on the first call and
 * only read afterwards.
 */
#include "einvoice/units.h"

#include <QHash>

namespace einvoice {

// Normalizes the unit before the lookup: it trims, lowercases, then strips trailing full stops, so
// " Std. " becomes "std" and yields HUR with known set. Inner dots and spaces stay, so "lfd. m"
// only matches its own entry.
UnitCode unitCode(const QString& firmUnit) {
    // Every key is lowercase and has no final full stop, to match the normalized lookup key; a key
    // with capitals or a final stop could never be found. Several spellings share one code.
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
    // A loop rather than a single chop, so "stk.." also becomes "stk".
    while (key.endsWith(QLatin1Char('.')))
        key.chop(1);
    const auto it = codes.constFind(key);
    // An unknown unit still gets a usable code, C62, but known is false so the caller can tell the
    // two cases apart.
    if (it == codes.constEnd()) return {QStringLiteral("C62"), false};
    return {*it, true};
}

QString unitName(const QString& code) {
    // Every code the firm's table above writes, and those suppliers' invoices commonly carry
    // (Recommendation 20 and the package codes of Recommendation 21, "XPP" …).
    static const QHash<QString, QString> names{
        {"H87", "Stück"},          {"C62", "Stück"},          {"EA", "Stück"},
        {"XPP", "Stück"},          {"XPC", "Stück"},          {"NAR", "Anzahl"},
        {"MTR", "Meter"},          {"LM", "laufender Meter"}, {"MTK", "Quadratmeter"},
        {"MTQ", "Kubikmeter"},     {"CMT", "Zentimeter"},     {"MMT", "Millimeter"},
        {"KMT", "Kilometer"},      {"HUR", "Stunde"},         {"MIN", "Minute"},
        {"SEC", "Sekunde"},        {"DAY", "Tag"},            {"WEE", "Woche"},
        {"MON", "Monat"},          {"ANN", "Jahr"},           {"QAN", "Quartal"},
        {"KGM", "Kilogramm"},      {"GRM", "Gramm"},          {"TNE", "Tonne"},
        {"LTR", "Liter"},          {"MLT", "Milliliter"},     {"LS", "Pauschale"},
        {"SET", "Satz"},           {"PR", "Paar"},            {"PA", "Paket"},
        {"XPK", "Paket"},          {"RO", "Rolle"},           {"XRO", "Rolle"},
        {"SA", "Sack"},            {"XSA", "Sack"},           {"BJ", "Eimer"},
        {"XBJ", "Eimer"},          {"CA", "Dose"},            {"XCA", "Dose"},
        {"CT", "Karton"},          {"XCT", "Karton"},         {"XBX", "Kiste"},
        {"XPA", "Päckchen"},       {"XBO", "Flasche"},        {"XPX", "Palette"},
        {"KWH", "Kilowattstunde"}, {"KWT", "Kilowatt"},       {"MWH", "Megawattstunde"},
        {"WTT", "Watt"},           {"P1", "Prozent"},         {"E48", "Leistungseinheit"},
    };
    // Trims and uppercases first, so " mtr " gives "Meter"; QHash::value returns an empty QString
    // for a code not in the table.
    return names.value(code.trimmed().toUpper());
}

} // namespace einvoice
