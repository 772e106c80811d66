/*
 * Turns the codes and the guideline string of a received invoice into the German words that the
 * printout and the window show, and answers the few yes/no questions about its kind and profile.
 * Every lookup falls back to something readable instead of failing: an unknown code comes back as
 * itself or in a short German phrase. Nothing here changes the invoice, and each function reads
 * only the fields it uses.
 */
#include "incoming/invoice.h"

#include "einvoice/units.h"

#include <QHash>

namespace incoming {

// Empty only when every part is empty, so a lone country code makes the address count as given.
bool Address::isEmpty() const {
    return line1.isEmpty() && line2.isEmpty() && line3.isEmpty() && postcode.isEmpty() && town.isEmpty() &&
           subdivision.isEmpty() && country.isEmpty();
}

// The printout uses this to decide whether the payee and the tax representative get a row at all.
bool Party::isEmpty() const {
    return name.isEmpty() && tradingName.isEmpty() && ids.isEmpty() && vatId.isEmpty() &&
           taxNumber.isEmpty() && legalId.isEmpty() && electronicAddress.isEmpty() && address.isEmpty() &&
           contact.isEmpty();
}

// A UBL CreditNote is a credit note whatever its type code says; for the other syntaxes only the
// type code decides.
bool Invoice::isCreditNote() const {
    return syntax == Syntax::UblCreditNote || typeCode == QLatin1String("381") ||
           typeCode == QLatin1String("261") || typeCode == QLatin1String("396") ||
           typeCode == QLatin1String("532");
}

QString Invoice::kindText() const {
    static const QHash<QString, QString> kinds{
        {"380", "Rechnung"},
        {"381", "Gutschrift"},
        {"384", "Korrigierte Rechnung"},
        {"389", "Gutschrift im Gutschriftsverfahren"},
        {"326", "Teilrechnung"},
        {"386", "Vorauszahlungsrechnung"},
        {"875", "Abschlagsrechnung (Bauleistung)"},
        {"876", "Teilschlussrechnung (Bauleistung)"},
        {"877", "Schlussrechnung (Bauleistung)"},
        {"261", "Selbstausgestellte Gutschrift"},
        {"262", "Gutschrift"},
        {"383", "Belastungsanzeige"},
        {"393", "Factoring-Rechnung"},
        {"396", "Factoring-Gutschrift"},
        {"751", "Rechnungsinformation für Buchhaltungszwecke"},
        {"82", "Rechnung über Messdienstleistungen"},
        {"80", "Rechnung über Waren und Dienstleistungen"},
    };
    // The table comes before the syntax: a UBL CreditNote with a listed code reads the table's
    // word, and one with an unlisted code falls through to the next line.
    const auto it = kinds.constFind(typeCode);
    if (it != kinds.constEnd()) return *it;
    if (syntax == Syntax::UblCreditNote) return QStringLiteral("Gutschrift");
    // Never empty: a missing code gives 'Rechnung', and an unlisted one such as 999 gives
    // 'Rechnung (Art 999)'.
    return typeCode.isEmpty() ? QStringLiteral("Rechnung")
                              : QStringLiteral("Rechnung (Art %1)").arg(typeCode);
}

QString Invoice::profileText() const {
    // The position is found in the lower-cased copy and used on the original string, which lines
    // up as long as lower-casing keeps the length.
    const QString g = guideline.toLower();
    if (g.contains(QLatin1String("xrechnung"))) {
        const qsizetype at = g.indexOf(QLatin1String("xrechnung_"));
        // 10 is the length of 'xrechnung_'. Up to 8 characters after it are taken and cut at the
        // first '#', so '…xrechnung_3.0' and '…xrechnung_3.0#x' both give 'XRechnung 3.0'.
        return at >= 0 ? QStringLiteral("XRechnung %1")
                             .arg(guideline.mid(at + 10, 8).section(QLatin1Char('#'), 0, 0))
                       : QStringLiteral("XRechnung");
    }
    if (g.contains(QLatin1String("factur-x.eu:1p0:minimum")))
        return QStringLiteral("ZUGFeRD/Factur-X MINIMUM");
    if (g.contains(QLatin1String("factur-x.eu:1p0:basicwl")))
        return QStringLiteral("ZUGFeRD/Factur-X BASIC WL");
    // This comes after the BASIC WL test because 'basic' is also contained in 'basicwl'; in the
    // other order a BASIC WL invoice would be shown as BASIC.
    if (g.contains(QLatin1String("factur-x.eu:1p0:basic"))) return QStringLiteral("ZUGFeRD/Factur-X BASIC");
    if (g.contains(QLatin1String("factur-x.eu:1p0:extended")))
        return QStringLiteral("ZUGFeRD/Factur-X EXTENDED");
    if (g.contains(QLatin1String("conformant#urn:zugferd.de:2p0:extended")) ||
        g.contains(QLatin1String("zugferd.de:2p0:extended")))
        return QStringLiteral("ZUGFeRD EXTENDED");
    if (g.contains(QLatin1String("peppol"))) return QStringLiteral("Peppol BIS Billing");
    if (g.startsWith(QLatin1String("urn:cen.eu:en16931:2017"))) return QStringLiteral("EN 16931");
    // An unrecognised guideline is shown as given, cut to 80 characters.
    return guideline.isEmpty() ? QString() : guideline.left(80);
}

bool Invoice::isXRechnung() const {
    return guideline.contains(QLatin1String("xrechnung"), Qt::CaseInsensitive);
}

// This is a plain case-insensitive substring test, so any guideline containing ':minimum' or
// ':basicwl' counts.
bool Invoice::withoutLinesByDesign() const {
    return guideline.contains(QLatin1String(":minimum"), Qt::CaseInsensitive) ||
           guideline.contains(QLatin1String(":basicwl"), Qt::CaseInsensitive);
}

// When einvoice::unitName has no name for the code, the code itself is shown.
QString unitText(const QString& code) {
    const QString name = einvoice::unitName(code);
    return name.isEmpty() ? code : name;
}

QString vatCategoryText(const QString& code) {
    static const QHash<QString, QString> names{
        {"S", "Normalsatz"},
        {"Z", "Nullsatz"},
        {"E", "steuerbefreit"},
        {"AE", "Steuerschuldnerschaft des Leistungsempfängers"},
        {"K", "innergemeinschaftliche Lieferung"},
        {"G", "Ausfuhr"},
        {"O", "nicht steuerbar"},
        {"L", "IGIC (Kanarische Inseln)"},
        {"M", "IPSI (Ceuta und Melilla)"},
    };
    // An unknown category comes back as its own code, and an empty one as empty.
    return names.value(code, code);
}

QString paymentMeansText(const QString& code) {
    static const QHash<QString, QString> names{
        {"1", "nicht festgelegt"},  {"10", "Barzahlung"},
        {"20", "Scheck"},           {"30", "Überweisung"},
        {"31", "Überweisung"},      {"42", "Zahlung auf Bankkonto"},
        {"48", "Kartenzahlung"},    {"49", "Lastschrift"},
        {"54", "Kreditkarte"},      {"55", "Debitkarte"},
        {"57", "Dauerauftrag"},     {"58", "SEPA-Überweisung"},
        {"59", "SEPA-Lastschrift"}, {"68", "Online-Zahlung"},
        {"97", "Verrechnung"},      {"ZZZ", "vereinbarte Zahlungsart"},
    };
    // An unknown code reads like 'Zahlungsart 99'; an empty code gives an empty text rather than a
    // phrase.
    return names.value(code, code.isEmpty() ? QString() : QStringLiteral("Zahlungsart %1").arg(code));
}

} // namespace incoming
