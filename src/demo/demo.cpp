#include "demo/demo.h"

#include "invoicing/booking.h"
#include "invoicing/finalinvoice.h"
#include "orders/jobtotals.h"

#include "store/database.h"
#include "store/folderclaim.h"
#include "store/masterdata.h"
#include "text/cents.h"
#include "text/format.h"
#include "text/marks.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace demo {

using namespace store;

QDate demoReferenceDate() {
    return QDate(2026, 3, 16);
}

namespace {

const QString crlf = QStringLiteral("\r\n");

using text::roundUpCents;
// Half away from zero to two decimals, as the print window passes booked amounts on.
double round2(double x) {
    return text::round(x, 2);
}

struct Factors {
    double wage = 42.50;
    double materialPercent = 25;
    double labourPercent = 45;
    double subcontractPercent = 12;
    double overheadLabour = 38;
    double overheadMaterial = 10;
    double overheadAdmin = 8;
    double vatPercent = 19;
};
const Factors factors;

double labourCost(double minutes) {
    return factors.wage / 60.0 * minutes;
}
double labourPrice(double cost) {
    return cost * (1 + factors.labourPercent / 100.0);
}

// ---------------------------------------------------------------------------------------------
// Master data

void writeMasterData(dbf::Table& m) {
    m.first();
    m.edit();
    m.setInteger(QStringLiteral("AUFNR"), 240); // the jobs below take 241 to 248
    m.setInteger(QStringLiteral("RECHNR"), 315);
    m.setNumber(QStringLiteral("LOHN"), factors.wage);
    m.setNumber(QStringLiteral("M_KALK"), factors.materialPercent);
    m.setNumber(QStringLiteral("L_KALK"), factors.labourPercent);
    m.setNumber(QStringLiteral("F_KALK"), factors.subcontractPercent);
    m.setNumber(QStringLiteral("GKO_LO"), factors.overheadLabour);
    m.setNumber(QStringLiteral("GKO_MA"), factors.overheadMaterial);
    m.setNumber(QStringLiteral("GKO_VERW"), factors.overheadAdmin);
    m.setNumber(QStringLiteral("MWSTSATZ"), factors.vatPercent);
    m.setText(QStringLiteral("FIRMA"), QStringLiteral("Elektro Brandt GmbH"));
    m.setText(QStringLiteral("STRASSE"), QStringLiteral("Lindenstraße 14"));
    m.setText(QStringLiteral("ORT"), QStringLiteral("34127 Kassel"));
    m.setText(QStringLiteral("TEL"), QStringLiteral("0561 703948-0"));
    m.setText(QStringLiteral("FAX"), QStringLiteral("0561 703948-19"));
    m.setText(QStringLiteral("MAIL"), QStringLiteral("info@elektro-brandt.example"));
    m.setText(QStringLiteral("BANK"), QStringLiteral("Nordhessische Handwerkerbank eG"));
    m.setText(QStringLiteral("BLZ"), QStringLiteral("BIC NHHBDE51XXX"));
    m.setText(QStringLiteral("KONTO"), QStringLiteral("IBAN DE00 5209 9900 0012 3456 78"));
    m.setText(QStringLiteral("STEUER_NR"), QStringLiteral("026 243 51873"));
    m.setText(QStringLiteral("STEUER_ID"), QStringLiteral("DE 298 765 432"));
    m.setText(QStringLiteral("LOGO"), QString());
    m.field(QStringLiteral("BB")).setBoolean(false);
    m.setText(QStringLiteral("ZAHLUNG"),
              QStringLiteral("Zahlbar innerhalb von 14 Tagen nach Rechnungseingang ohne Abzug."));
    m.setText(QStringLiteral("TEILZAH"), QStringLiteral("Zahlbar innerhalb von 10 Tagen ohne Abzug."));
    m.setText(
        QStringLiteral("ANG_ANF1"),
        QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
            QStringLiteral("vielen Dank für Ihre Anfrage. Gerne bieten wir Ihnen die folgenden Leistungen "
                           "zu unseren Allgemeinen Geschäftsbedingungen an:"));
    m.setText(
        QStringLiteral("ANG_END1"),
        QStringLiteral("An dieses Angebot halten wir uns vier Wochen gebunden. Die Ausführung erfolgt nach "
                       "Absprache; Mehr- oder Minderleistungen werden nach Aufmaß abgerechnet.") +
            crlf + crlf + QStringLiteral("Wir würden uns freuen, den Auftrag für Sie ausführen zu dürfen.") +
            crlf + crlf + QStringLiteral("Mit freundlichen Grüßen") + crlf +
            QStringLiteral("Elektro Brandt GmbH"));
    m.setText(
        QStringLiteral("AUF_ANF1"),
        QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
            QStringLiteral("wir danken für Ihren Auftrag und bestätigen Ihnen die Ausführung der folgenden "
                           "Leistungen:"));
    m.setText(
        QStringLiteral("AUF_END1"),
        QStringLiteral("Den Beginn der Arbeiten stimmen wir rechtzeitig mit Ihnen ab. Abgerechnet wird nach "
                       "tatsächlichem Aufmaß.") +
            crlf + crlf + QStringLiteral("Mit freundlichen Grüßen") + crlf +
            QStringLiteral("Elektro Brandt GmbH"));
    m.setText(
        QStringLiteral("RE_ANF1"),
        QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
            QStringLiteral("für die ausgeführten Arbeiten erlauben wir uns, Ihnen wie folgt zu berechnen:"));
    m.setText(QStringLiteral("RE_END1"),
              QStringLiteral("Wir bedanken uns für Ihren Auftrag und das entgegengebrachte Vertrauen.") +
                  crlf + crlf + QStringLiteral("Mit freundlichen Grüßen") + crlf +
                  QStringLiteral("Elektro Brandt GmbH"));
    m.setText(QStringLiteral("ABSCH_T1"),
              QStringLiteral("Abschlagszahlung gemäß Baufortschritt") + crlf +
                  QStringLiteral("für die bisher erbrachten Leistungen laut Auftragsbestätigung."));
    m.setText(QStringLiteral("TEIL1"),
              QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
                  QStringLiteral("entsprechend dem Baufortschritt berechnen wir Ihnen die bisher erbrachten "
                                 "Leistungen wie folgt:"));
    m.setText(
        QStringLiteral("TEIL2"),
        QStringLiteral("Bereits geleistete Abschlagszahlungen sind oben verrechnet. Die Schlussrechnung "
                       "folgt nach Fertigstellung.") +
            crlf + crlf + QStringLiteral("Mit freundlichen Grüßen"));
    m.setText(QStringLiteral("NT_ANG_ANF"),
              QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
                  QStringLiteral("für die zusätzlich gewünschten Leistungen unterbreiten wir Ihnen folgendes "
                                 "Nachtragsangebot:"));
    m.setText(QStringLiteral("NT_ANG_END"),
              QStringLiteral("Alle übrigen Vereinbarungen des Hauptauftrags gelten unverändert.") + crlf +
                  crlf + QStringLiteral("Mit freundlichen Grüßen"));
    m.setText(QStringLiteral("NT_AUF_ANF"),
              QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
                  QStringLiteral("wir bestätigen Ihnen den Nachtragsauftrag über folgende Leistungen:"));
    m.setText(QStringLiteral("NT_AUF_END"),
              QStringLiteral("Alle übrigen Vereinbarungen des Hauptauftrags gelten unverändert.") + crlf +
                  crlf + QStringLiteral("Mit freundlichen Grüßen"));
    m.setText(
        QStringLiteral("MAHN1"),
        QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
            QStringLiteral("sicher ist es Ihrer Aufmerksamkeit entgangen, dass die unten aufgeführten "
                           "Rechnungen noch nicht beglichen sind.") +
            crlf + crlf +
            QStringLiteral("Wir bitten Sie, den offenen Betrag in den nächsten Tagen auf unser Konto zu "
                           "überweisen.") +
            crlf + crlf + QStringLiteral("Mit freundlichen Grüßen"));
    m.setText(QStringLiteral("MAHN2"),
              QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
                  QStringLiteral("leider konnten wir trotz unserer Zahlungserinnerung bis heute keinen "
                                 "Zahlungseingang für die unten aufgeführten Rechnungen feststellen.") +
                  crlf + crlf +
                  QStringLiteral(
                      "Wir bitten Sie dringend, den fälligen Betrag innerhalb von sieben Tagen zu "
                      "überweisen. Sollten Einwände gegen die Rechnungen bestehen, setzen Sie sich bitte "
                      "umgehend mit uns in Verbindung.") +
                  crlf + crlf + QStringLiteral("Mit freundlichen Grüßen"));
    m.setText(
        QStringLiteral("MAHN3"),
        QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
            QStringLiteral("trotz zweimaliger Mahnung sind die unten aufgeführten Rechnungen noch immer "
                           "nicht bezahlt.") +
            crlf + crlf +
            QStringLiteral("Wir fordern Sie hiermit letztmalig auf, den fälligen Gesamtbetrag bis zum "
                           "unten genannten Datum"));
    m.post();
}

// ---------------------------------------------------------------------------------------------
// Customers

struct Customer {
    const char* key;
    const char* salutation;
    const char* name1;
    const char* name2;
    const char* street;
    const char* postcode;
    const char* town;
    const char* phone;
    bool business;
};

const Customer customers[] = {
    {"MÜLLER", "Herrn", "Klaus Müller", "", "Ahornweg 7", "34131", "Kassel", "0561 312244", false},
    {"SCHNEIDER", "Frau", "Petra Schneider", "", "Am Weinberg 3", "34125", "Kassel", "0561 876120", false},
    {"WOHNBAU NORD", "Firma", "Wohnbau Nordhessen GmbH", "Hausverwaltung", "Wilhelmshöher Allee 212", "34119",
     "Kassel", "0561 920400", true},
    {"BÄCKEREI KORN", "Firma", "Bäckerei Korn", "Inh. Stefan Korn", "Marktplatz 2", "34212", "Melsungen",
     "05661 7321", true},
    {"FISCHER", "Herrn", "Dr. Andreas Fischer", "", "Brüder-Grimm-Straße 19", "34246", "Vellmar",
     "0561 827733", false},
    {"WEBER", "Familie", "Jens und Anna Weber", "", "Birkenallee 45", "34225", "Baunatal", "0561 493018",
     false},
    {"STADT LOHFELDEN", "", "Gemeinde Lohfelden", "Bauamt", "Lange Straße 12", "34253", "Lohfelden",
     "0561 51010", true},
    {"KRÜGER", "Herrn", "Michael Krüger", "", "Feldstraße 8", "34260", "Kaufungen", "05605 80417", false},
    {"AUTOHAUS RÖDER", "Firma", "Autohaus Röder GmbH & Co. KG", "", "Industriestraße 30", "34277",
     "Fuldabrück", "0561 947100", true},
    {"HOFFMANN", "Frau", "Sabine Hoffmann", "", "Gartenstraße 21", "34128", "Kassel", "0561 661290", false},
    {"SCHULZ", "Herrn", "Thomas Schulz", "", "Kirchweg 5", "34292", "Ahnatal", "05609 2251", false},
    {"PRAXIS DR. LANG", "Firma", "Zahnarztpraxis Dr. Lang", "", "Friedrich-Ebert-Straße 88", "34117",
     "Kassel", "0561 779300", true},
    {"BECKER", "Herrn", "Uwe Becker", "", "Sonnenhang 12", "34233", "Fuldatal", "0561 981736", false},
    {"KITA REGENBOGEN", "", "Kindertagesstätte Regenbogen", "Ev. Kirchengemeinde", "Schulstraße 4", "34270",
     "Schauenburg", "05601 89312", true},
    {"WAGNER", "Frau", "Ingrid Wagner", "", "Lindenplatz 1", "34134", "Kassel", "0561 403377", false},
    {"HOTEL ZUR POST", "Firma", "Hotel Zur Post", "Familie Hartmann", "Hauptstraße 27", "34346",
     "Hann. Münden", "05541 5091", true},
    {"ZIMMERMANN", "Herrn", "Frank Zimmermann", "", "Eichendorffstraße 16", "34132", "Kassel", "0561 402215",
     false},
    {"O'NEIL", "Herrn", "Patrick O'Neil", "", "Goethestraße 50", "34119", "Kassel", "0561 7391044", false},
    {"SCHREINEREI HAAS", "Firma", "Schreinerei Haas", "Meisterbetrieb", "Im Gewerbegebiet 9", "34281",
     "Gudensberg", "05603 4471", true},
    {"RICHTER", "Herrn", "Günter Richter", "", "Am Bahnhof 3", "34302", "Guxhagen", "05665 1802", false},
};

void writeCustomers(dbf::Table& k) {
    int n = 0;
    for (const auto& c : customers) {
        ++n;
        k.append();
        k.setText(QStringLiteral("KUNDE"), QString::fromUtf8(c.key));
        k.setText(QStringLiteral("ANREDE"), QString::fromUtf8(c.salutation));
        k.setText(QStringLiteral("NAME1"), QString::fromUtf8(c.name1));
        k.setText(QStringLiteral("NAME2"), QString::fromUtf8(c.name2));
        k.setText(QStringLiteral("STRASSE"), QString::fromUtf8(c.street));
        k.setText(QStringLiteral("PLZ"), QString::fromUtf8(c.postcode));
        k.setText(QStringLiteral("ORT"), QString::fromUtf8(c.town));
        k.setText(QStringLiteral("K_NUMMER"), QStringLiteral("K%1").arg(10000 + n * 7));
        k.setText(QStringLiteral("TELEFON"), QString::fromUtf8(c.phone));
        k.setDate(QStringLiteral("KU_SEIT"), demoReferenceDate().addDays(-200 * n));
        k.setNumber(QStringLiteral("UMSATZ_DM"), 0);
        k.post();
    }
}

// ---------------------------------------------------------------------------------------------
// Materials

struct Material {
    QString number;
    QString shortText;
    QString longText;
    QString unit;
    double cost = 0;
    double price = 0;
    double minutes = 0;
    QString searchWord;
    QString discountGroup;
    QString productGroup;
};

// Families of articles; every combination of a family's variants is one article.
struct Family {
    const char* prefix; // number prefix
    const char* searchWord;
    const char* group;
    const char* discount;
    const char* unit;
    const char* pattern; // %1 is the variant
    std::vector<const char*> variants;
    const char* detail; // second line of the long text
    const char* norm;   // third line
    int costCents;      // cost of the first variant
    int costStepCents;  // added per further variant
    int minutes;
};

std::vector<Family> families() {
    return {
        {"E11",
         "NYM",
         "110",
         "K01",
         "m",
         "Mantelleitung NYM-J %1",
         {"3x1,5", "5x1,5", "3x2,5", "5x2,5", "5x4", "5x6", "5x10", "7x1,5", "1x6", "1x10", "1x16", "4x1,5"},
         "PVC-Mantel grau, Kupferleiter eindrähtig, für feste Verlegung über, auf, im und unter Putz",
         "nach DIN VDE 0250-204, Ring 50 m / 100 m",
         52,
         41,
         2},
        {"E12",
         "NYY",
         "110",
         "K02",
         "m",
         "Erdkabel NYY-J %1",
         {"3x1,5", "3x2,5", "5x2,5", "5x4", "5x6", "5x10", "5x16", "4x25"},
         "PVC-Mantel schwarz, für Verlegung in Erde, Wasser, im Freien und in Beton",
         "nach DIN VDE 0276-603, Trommelware",
         98,
         120,
         3},
        {"E13",
         "DATENKABEL",
         "120",
         "K03",
         "m",
         "Datenkabel %1",
         {"Cat.7 S/FTP 4x2xAWG23", "Cat.6a U/FTP 4x2xAWG23", "J-Y(St)Y 2x2x0,8", "J-Y(St)Y 4x2x0,8",
          "Koaxialkabel 120 dB"},
         "halogenfrei, für strukturierte Verkabelung und Fernmeldeanlagen",
         "Ring 100 m / Trommel 500 m",
         65,
         22,
         2},
        {"E21",
         "SCHALTER",
         "210",
         "S01",
         "Stk",
         "%1",
         {"Aus-/Wechselschalter UP reinweiß", "Serienschalter UP reinweiß", "Kreuzschalter UP reinweiß",
          "Taster UP reinweiß", "Jalousieschalter UP reinweiß", "Dimmer LED UP reinweiß",
          "Aus-/Wechselschalter UP anthrazit", "Serienschalter UP anthrazit", "Taster UP anthrazit",
          "Bewegungsmelder UP 180°"},
         "Einsatz mit Wippe, Schraubklemmen, für Unterputzdose 60 mm, 10 AX 250 V~",
         "Abdeckrahmen separat bestellen",
         420,
         210,
         12},
        {"E22",
         "STECKDOSE",
         "210",
         "S01",
         "Stk",
         "%1",
         {"Schuko-Steckdose UP reinweiß", "Schuko-Steckdose UP anthrazit",
          "Schuko-Steckdose UP mit Klappdeckel IP44", "Doppelsteckdose UP reinweiß",
          "Steckdose UP mit USB-A/C reinweiß", "Schuko-Steckdose AP Feuchtraum grau",
          "CEE-Steckdose 16 A 5-polig AP", "CEE-Steckdose 32 A 5-polig AP", "Antennendose Enddose UP",
          "Datendose 2x RJ45 Cat.6a UP"},
         "mit erhöhtem Berührungsschutz, Schraubbefestigung, 16 A 250 V~",
         "nach DIN VDE 0620-1",
         350,
         180,
         12},
        {"E23",
         "RAHMEN",
         "210",
         "S01",
         "Stk",
         "Abdeckrahmen %1",
         {"1-fach reinweiß", "2-fach reinweiß", "3-fach reinweiß", "4-fach reinweiß", "1-fach anthrazit",
          "2-fach anthrazit", "3-fach anthrazit"},
         "bruchsicherer Thermoplast, waagerecht und senkrecht verwendbar",
         "Schalterprogramm Serie 55",
         150,
         110,
         2},
        {"E31",
         "DOSE",
         "310",
         "D01",
         "Stk",
         "%1",
         {"Schalterdose UP 60 mm", "Geräte-Verbindungsdose UP 60 mm", "Hohlwanddose 68 mm",
          "Hohlwand-Verbindungsdose 68 mm", "Abzweigdose AP IP65 85x85", "Abzweigdose AP IP65 100x100",
          "Betondose 60 mm", "Elektronikdose UP 60 mm tief"},
         "halogenfrei, mit Schraubbefestigung, Einführungen für Rohr und Leitung",
         "Verpackungseinheit 25 Stück",
         35,
         28,
         6},
        {"E32",
         "ROHR",
         "320",
         "D02",
         "m",
         "Installationsrohr %1",
         {"flexibel M16", "flexibel M20", "flexibel M25", "flexibel M32", "starr M16", "starr M20",
          "starr M25"},
         "gewellt bzw. glattwandig, grau, mittlere Druckfestigkeit 320 N",
         "nach DIN EN 61386, Ring/Stange",
         28,
         9,
         1},
        {"E41",
         "LS",
         "410",
         "V01",
         "Stk",
         "Leitungsschutzschalter %1",
         {"B10 1-polig", "B16 1-polig", "B20 1-polig", "C16 1-polig", "B16 3-polig", "B32 3-polig",
          "C16 3-polig", "B16 1-polig+N"},
         "Schaltvermögen 6 kA, Hutschienenmontage, Bemessungsspannung 230/400 V",
         "nach DIN EN 60898-1",
         390,
         420,
         10},
        {"E42",
         "FI",
         "410",
         "V01",
         "Stk",
         "%1",
         {"FI-Schutzschalter 40 A 30 mA 4-polig Typ A", "FI-Schutzschalter 63 A 30 mA 4-polig Typ A",
          "FI-Schutzschalter 40 A 30 mA 4-polig Typ B", "FI/LS-Schalter B16 30 mA 1-polig+N",
          "Überspannungsschutz Typ 1+2 4-polig", "Überspannungsschutz Typ 3 Steckdose"},
         "Hutschienenmontage, Prüftaste, Schaltstellungsanzeige",
         "nach DIN EN 61008-1 / 61009-1",
         2890,
         1650,
         20},
        {"E43",
         "VERTEILER",
         "420",
         "V02",
         "Stk",
         "%1",
         {"Kleinverteiler UP 1-reihig 12 TE", "Kleinverteiler UP 2-reihig 24 TE",
          "Kleinverteiler UP 3-reihig 36 TE", "Kleinverteiler AP 2-reihig 24 TE",
          "Zählerschrank 1 Zählerplatz komplett", "Zählerschrank 2 Zählerplätze komplett",
          "Hauptleitungsabzweigklemme 5-polig", "Sammelschiene 3-phasig 12 TE"},
         "mit Tür, N- und PE-Klemmen, Hutschienen und Abdeckungen, Schutzklasse II",
         "anschlussfertig nach TAB 2023",
         3450,
         6200,
         45},
        {"E51",
         "LEUCHTE",
         "510",
         "L01",
         "Stk",
         "%1",
         {"LED-Einbaustrahler 6 W 3000 K weiß", "LED-Einbaustrahler 6 W 4000 K weiß",
          "LED-Panel 62x62 cm 36 W 4000 K", "LED-Feuchtraumwannenleuchte 150 cm 40 W",
          "LED-Außenwandleuchte mit Sensor anthrazit", "LED-Deckenleuchte rund 18 W IP44",
          "LED-Notleuchte Rettungszeichen", "LED-Hallenstrahler 150 W", "LED-Lichtband 120 cm 35 W",
          "LED-Treppenhausleuchte 12 W mit Sensor"},
         "Leuchtmittel integriert, Lebensdauer 50.000 h, Farbwiedergabe Ra > 80",
         "inklusive Befestigungsmaterial",
         1290,
         980,
         25},
        {"E52",
         "LEUCHTMITTEL",
         "520",
         "L02",
         "Stk",
         "LED-Lampe %1",
         {"E27 9 W 2700 K", "E27 14 W 2700 K", "E14 5 W 2700 K", "GU10 5 W 3000 K", "GU10 5 W 4000 K dimmbar",
          "R7s 12 W 118 mm"},
         "Ersatz für herkömmliche Glüh- bzw. Halogenlampe, nicht dimmbar wenn nicht angegeben",
         "Energieeffizienzklasse F",
         290,
         160,
         3},
        {"E61",
         "KLEMME",
         "610",
         "Z01",
         "Stk",
         "%1",
         {"Verbindungsklemme 3x 0,2-4 mm²", "Verbindungsklemme 5x 0,2-4 mm²", "Reihenklemme 4 mm² grau",
          "Reihenklemme 4 mm² blau", "Schutzleiterklemme 4 mm²", "Potentialausgleichsschiene",
          "Erdungsbandschelle", "Kabelbinder 200x4,8 mm (100 Stk)"},
         "für ein-, mehr- und feindrähtige Leiter, Betätigungshebel",
         "Verpackungseinheit siehe Preis",
         22,
         45,
         1},
        {"E62",
         "BEFESTIGUNG",
         "620",
         "Z02",
         "Stk",
         "%1",
         {"Nagelschelle 7-11 mm (100 Stk)", "Kabelkanal 40x60 mm 2 m", "Kabelkanal 15x15 mm 2 m",
          "Brüstungskanal 70x170 mm 2 m", "Kabelrinne 60x100 mm 3 m", "Dübel 6 mm mit Schraube (100 Stk)",
          "Brandschutzmanschette M25"},
         "Kunststoff bzw. Stahl verzinkt, für Montage an Wand und Decke",
         "Farbe reinweiß bzw. grau",
         180,
         290,
         4},
        {"E71",
         "SMART",
         "710",
         "S02",
         "Stk",
         "%1",
         {"Rauchwarnmelder 10-Jahres-Batterie", "Rauchwarnmelder funkvernetzbar",
          "Türsprechanlage 1-Familienhaus Video", "Türsprechanlage 2-Familienhaus Audio",
          "Heizungsaktor 6-fach Hutschiene", "Schaltaktor 8-fach KNX", "Wallbox 11 kW mit Kabel Typ 2",
          "Funk-Zwischenstecker schaltbar"},
         "Montage und Inbetriebnahme nach Herstellerangaben",
         "mit Bedienungsanleitung in deutscher Sprache",
         1990,
         7400,
         30},
        {"S11",
         "KUPFERROHR",
         "810",
         "R01",
         "m",
         "Kupferrohr %1",
         {"12x1 mm", "15x1 mm", "18x1 mm", "22x1 mm", "28x1,5 mm", "35x1,5 mm"},
         "halbhart, für Trinkwasser und Heizung, in Stangen zu 5 m",
         "nach DIN EN 1057, DVGW-geprüft",
         690,
         320,
         8},
        {"S12",
         "PRESSFITTING",
         "820",
         "R02",
         "Stk",
         "Pressfitting Kupfer %1",
         {"Bogen 90° 15 mm", "Bogen 90° 18 mm", "Bogen 90° 22 mm", "T-Stück 15 mm", "T-Stück 18 mm",
          "T-Stück 22 mm", "Muffe 15 mm", "Muffe 18 mm", "Übergang 15 mm x 1/2\" AG",
          "Übergang 18 mm x 3/4\" AG"},
         "mit SC-Contur, für Trinkwasser-, Heizungs- und Solaranlagen",
         "DVGW-geprüft",
         310,
         95,
         6},
        {"S13",
         "VERBUNDROHR",
         "810",
         "R01",
         "m",
         "Mehrschichtverbundrohr %1",
         {"16x2 mm", "20x2 mm", "26x3 mm", "16x2 mm gedämmt", "20x2 mm gedämmt"},
         "PE-RT/Al/PE-RT, sauerstoffdicht, Rollenware",
         "DVGW-zertifiziert",
         180,
         85,
         6},
        {"S21",
         "ARMATUR",
         "830",
         "A01",
         "Stk",
         "%1",
         {"Waschtisch-Einhebelmischer verchromt", "Küchen-Einhebelmischer mit Brause",
          "Brause-Thermostat Aufputz", "Wannen-Thermostat Aufputz", "Eckventil 1/2\" x 3/8\"",
          "Kugelhahn 3/4\" mit Griff", "Kugelhahn 1\" mit Griff", "Rückflussverhinderer 3/4\"",
          "Druckminderer 1\" mit Manometer", "Kappenventil 1/2\""},
         "Messing verchromt, Geräuschklasse I, inkl. Anschlussschläuche",
         "DVGW-geprüft",
         890,
         2350,
         25},
        {"S22",
         "SANITÄR",
         "840",
         "A02",
         "Stk",
         "%1",
         {"Wand-WC spülrandlos weiß", "WC-Sitz mit Absenkautomatik", "Waschtisch 60 cm weiß",
          "Handwaschbecken 45 cm weiß", "Vorwandelement WC 112 cm", "Vorwandelement Waschtisch",
          "Duschrinne 80 cm Edelstahl", "Siphon 1 1/4\" verchromt"},
         "Keramik bzw. Edelstahl, inklusive Befestigungsset",
         "Markenqualität",
         2490,
         5200,
         40},
        {"S31",
         "HEIZUNG",
         "850",
         "H01",
         "Stk",
         "%1",
         {"Flachheizkörper Typ 22 600x1000", "Flachheizkörper Typ 22 600x1400",
          "Flachheizkörper Typ 33 600x1000", "Badheizkörper 1200x600 weiß", "Thermostatkopf weiß",
          "Heizkreisverteiler 6 Kreise", "Hocheffizienzpumpe 25-60", "Ausdehnungsgefäß 25 l"},
         "pulverbeschichtet bzw. Messing, mit Befestigungsmaterial",
         "nach DIN EN 442",
         1450,
         4100,
         30},
        {"S41",
         "ABWASSER",
         "860",
         "R03",
         "Stk",
         "HT-Rohr %1",
         {"DN 50 500 mm", "DN 50 1000 mm", "DN 75 1000 mm", "DN 110 1000 mm", "Bogen DN 50 45°",
          "Bogen DN 110 87°", "Abzweig DN 110/50 87°"},
         "Polypropylen, mit Steckmuffe und Dichtring",
         "nach DIN EN 1451",
         240,
         160,
         8},
    };
}

std::vector<Material> buildMaterials() {
    std::vector<Material> out;
    for (const auto& f : families()) {
        int i = 0;
        for (const char* variant : f.variants) {
            Material m;
            m.number = QStringLiteral("%1%2")
                           .arg(QString::fromLatin1(f.prefix))
                           .arg(101 + i, 4, 10, QLatin1Char('0'));
            const QString name = QString::fromUtf8(f.pattern).arg(QString::fromUtf8(variant));
            m.shortText = name.left(40);
            m.longText = name + crlf + QString::fromUtf8(f.detail) + crlf + QString::fromUtf8(f.norm);
            m.unit = QString::fromUtf8(f.unit);
            m.cost = (f.costCents + i * f.costStepCents) / 100.0;
            m.price = roundUpCents(m.cost * (1 + factors.materialPercent / 100.0));
            m.minutes = f.minutes + (i % 3);
            m.searchWord = QString::fromUtf8(f.searchWord);
            m.discountGroup = QString::fromLatin1(f.discount);
            m.productGroup = QString::fromLatin1(f.group);
            out.push_back(m);
            ++i;
        }
    }
    return out;
}

// Fills the catalogue up to 300 articles with packaging variants of the articles above, as a
// wholesaler's list carries them (ring, drum, pack of ten).
std::vector<Material> allMaterials() {
    std::vector<Material> base = buildMaterials();
    std::vector<Material> out = base;
    const struct {
        const char* suffix;
        const char* text;
        double factor;
    } packs[] = {{"R", "Großpackung", 9.2}, {"K", "Karton 10 Stück", 9.6}, {"T", "Trommelware", 48.0}};
    size_t index = 0;
    int pack = 0;
    while (out.size() < 300) {
        const Material& b = base[index];
        Material m = b;
        m.number = b.number + QString::fromLatin1(packs[pack].suffix);
        m.shortText =
            (b.shortText.left(27) + QStringLiteral(" ") + QString::fromUtf8(packs[pack].text)).left(40);
        m.longText =
            b.longText + crlf + QString::fromUtf8(packs[pack].text) + QStringLiteral(", Preis je Packung");
        m.unit = QStringLiteral("Pck");
        m.cost = text::round(b.cost * packs[pack].factor, 2);
        m.price = roundUpCents(m.cost * (1 + factors.materialPercent / 100.0));
        out.push_back(m);
        index += 3;
        if (index >= base.size()) {
            index = index % 3 + 1;
            pack = (pack + 1) % 3;
        }
    }
    return out;
}

void writeMaterials(dbf::Table& t, const std::vector<Material>& materials) {
    for (const auto& m : materials) {
        t.append();
        t.setText(QStringLiteral("MAT_NR"), m.number);
        t.setText(QStringLiteral("TEXT_S"), m.shortText);
        t.setText(QStringLiteral("TEXT_M"), m.longText);
        t.setText(QStringLiteral("ME"), m.unit);
        t.setNumber(QStringLiteral("EK_PREIS"), m.cost);
        t.setNumber(QStringLiteral("VK_PREIS"), m.price);
        t.setText(QStringLiteral("LIEFER"), QStringLiteral("Elektro-Sanitär-Großhandel Nordhessen"));
        t.setText(QStringLiteral("SUCHWORT"), m.searchWord);
        t.setText(QStringLiteral("RAB_GR"), m.discountGroup);
        t.setText(QStringLiteral("H_WARENG"), m.productGroup);
        t.setText(QStringLiteral("PE"), QStringLiteral("0"));
        t.setNumber(QStringLiteral("LO_MINUTEN"), m.minutes);
        t.post();
    }
}

const Material& materialByNumber(const std::vector<Material>& all, const QString& number) {
    for (const auto& m : all)
        if (m.number == number) return m;
    throw dbf::Error(QStringLiteral("Demo: Material %1 fehlt.").arg(number));
}

// ---------------------------------------------------------------------------------------------
// Personnel and machines

struct Person {
    int nr;
    const char* name;
    double wage;
};
const Person people[] = {{1, "Brandt, Martin", 32.00},
                         {2, "Yilmaz, Deniz", 24.50},
                         {3, "Kowalski, Piotr", 23.80},
                         {4, "Schäfer, Lena", 22.10},
                         {5, "Neumann, Tim (Azubi)", 9.80}};

struct Machine {
    int nr;
    const char* text;
    const char* plate;
    double price;
    double hourCost;
    double hourPrice;
    double yearCost;
};
const Machine machines[] = {{1, "Transporter Kastenwagen", "KS-EB 112", 38900, 14.50, 28.00, 6230},
                            {2, "Bohrhammer SDS-max", "", 1290, 3.20, 9.50, 180},
                            {3, "Mauernutfräse 150 mm", "", 1650, 4.10, 12.00, 240},
                            {4, "Hubarbeitsbühne 12 m", "KS-EB 480", 24500, 18.00, 45.00, 2110}};

// ---------------------------------------------------------------------------------------------
// Service texts

struct ListLine {
    char kind; // 'M' material, 'G' machine, 'F' subcontracted work
    QString number;
    QString text;
    double quantity;
    QString unit;
    double cost;
    double price; // 0: none set
};

struct ServiceText {
    QString number;
    QString unit;
    QString search1;
    QString search2;
    QString text;
    double minutes;
    double materialCost = 0;
    double materialPrice = 0;
    double machineCost = 0;
    double machinePrice = 0;
    double subcontractCost = 0;
    double subcontractPrice = 0;
    std::vector<ListLine> list;

    double labourCost() const { return roundUpCents(demo::labourCost(minutes)); }
    double labourPrice() const { return roundUpCents(demo::labourPrice(labourCost())); }
};

std::vector<ServiceText> buildServiceTexts(const std::vector<Material>& materials) {
    struct Plain {
        const char* unit;
        const char* search1;
        const char* search2;
        const char* text;
        int minutes;
        double materialCost;
    };
    const Plain plain[] = {
        {"Stk", "Steckdose setzen", "inkl. Dose und Anschluss",
         "Schutzkontakt-Steckdose als Unterputz-Ausführung liefern und setzen,\rinklusive Gerätedose, "
         "Einsatz und Abdeckrahmen,\ranschließen und prüfen.",
         25, 6.80},
        {"Stk", "Schalter setzen", "Aus-/Wechselschaltung",
         "Aus- oder Wechselschalter als Unterputz-Ausführung liefern und setzen,\rinklusive Gerätedose, "
         "Wippe und Rahmen, anschließen.",
         25, 7.40},
        {"m", "Leitung verlegen NYM 3x1,5", "unter Putz in Schlitz",
         "Mantelleitung NYM-J 3x1,5 mm² liefern und im vorhandenen Schlitz verlegen,\rmit Gipsschnellbinder "
         "befestigen.",
         3, 0.62},
        {"m", "Leitung verlegen NYM 5x2,5", "auf Putz mit Schellen",
         "Mantelleitung NYM-J 5x2,5 mm² liefern und auf Putz mit Nagelschellen verlegen.", 4, 1.85},
        {"m", "Schlitz fräsen", "Mauerwerk bis 30 mm",
         "Schlitz in Mauerwerk bis 30 x 30 mm fräsen, Schutt beseitigen.", 6, 0},
        {"Stk", "Deckenauslass", "inkl. Leuchtenanschluss",
         "Deckenauslass herstellen, Leitung einführen,\rLeuchte des Bauherrn montieren und anschließen.", 30,
         1.90},
        {"Std", "Elektromonteur", "Stundenlohnarbeiten",
         "Stundenlohnarbeiten Elektromonteur\rnach besonderer Anordnung des Auftraggebers.", 60, 0},
        {"Std", "Anlagenmechaniker", "Stundenlohnarbeiten",
         "Stundenlohnarbeiten Anlagenmechaniker SHK\rnach besonderer Anordnung des Auftraggebers.", 60, 0},
        {"Std", "Helfer", "Stundenlohnarbeiten", "Stundenlohnarbeiten Helfer / Auszubildender.", 60, 0},
        {"psch", "Baustelleneinrichtung", "An- und Abfahrt",
         "Baustelle einrichten und räumen,\rinklusive An- und Abfahrt, Werkzeug und Kleinmaterial.", 90,
         12.00},
        {"Stk", "E-Check Stromkreis", "Prüfung DIN VDE 0105",
         "Prüfung eines Stromkreises nach DIN VDE 0105-100,\rMessung von Isolationswiderstand und "
         "Schleifenimpedanz, Protokoll.",
         15, 0},
        {"Stk", "Rauchwarnmelder montieren", "inkl. Melder",
         "Rauchwarnmelder mit 10-Jahres-Batterie liefern,\ran der Decke montieren und Funktionsprüfung "
         "durchführen.",
         15, 19.90},
        {"Stk", "Heizkörper tauschen", "Typ 22 bis 1400 mm",
         "Vorhandenen Heizkörper demontieren und entsorgen,\rneuen Flachheizkörper liefern, montieren und "
         "anschließen, entlüften.",
         120, 0},
        {"Stk", "Waschtisch montieren", "inkl. Armatur",
         "Waschtisch 60 cm mit Einhebelmischer liefern und montieren,\ran vorhandene Anschlüsse anschließen, "
         "abdichten.",
         90, 0},
        {"m", "Kupferrohr verlegen 15 mm", "inkl. Befestigung",
         "Kupferrohr 15x1 mm liefern und verlegen,\rmit Rohrschellen befestigen und verpressen.", 12, 8.60},
        {"m", "Verbundrohr verlegen 16 mm", "gedämmt",
         "Mehrschichtverbundrohr 16x2 mm gedämmt liefern und verlegen,\rmit Pressfittings verbinden.", 10,
         4.30},
        {"Stk", "Antennendose setzen", "inkl. Koaxkabel 10 m",
         "Antennendose als Enddose setzen, Koaxialkabel bis 10 m einziehen,\ranschließen und einpegeln.", 35,
         14.20},
        {"Stk", "Netzwerkdose setzen", "Cat.6a, 2x RJ45",
         "Datendose Cat.6a 2-fach setzen, Datenkabel auflegen,\rStrecke messen und dokumentieren.", 40,
         21.50},
        {"Stk", "Zählerplatz erweitern", "nach TAB",
         "Zählerplatz nach technischen Anschlussbedingungen erweitern,\rAbsprache mit dem Netzbetreiber.",
         180, 0},
        {"Stk", "Außenleuchte montieren", "mit Bewegungsmelder",
         "Außenwandleuchte mit Sensor liefern und montieren,\rAnschluss an vorhandene Leitung, Einstellung "
         "des Melders.",
         40, 0},
    };
    std::vector<ServiceText> out;
    int n = 1;
    for (const auto& p : plain) {
        ServiceText s;
        s.number = QStringLiteral("L%1").arg(n++, 3, 10, QLatin1Char('0'));
        s.unit = QString::fromUtf8(p.unit);
        s.search1 = QString::fromUtf8(p.search1);
        s.search2 = QString::fromUtf8(p.search2);
        s.text = QString::fromUtf8(p.text) + QLatin1Char('\r');
        s.minutes = p.minutes;
        s.materialCost = p.materialCost;
        s.materialPrice = roundUpCents(p.materialCost * (1 + factors.materialPercent / 100.0));
        out.push_back(s);
    }

    // Texts that carry a material list: their material, machine and subcontract values are the
    // sums of the list as the material window computes them.
    struct Listed {
        const char* unit;
        const char* search1;
        const char* search2;
        const char* text;
        int minutes;
        std::vector<std::pair<const char*, double>> materials; // number, quantity per unit
        std::vector<std::pair<int, double>> machines;          // machine number, hours per unit
        double subcontract;                                    // cost per unit, 0 none
    };
    const Listed listed[] = {
        {"Stk",
         "Unterverteilung 24 TE",
         "komplett bestückt",
         "Unterverteilung UP 2-reihig liefern und setzen,\rmit FI-Schutzschalter und 8 "
         "Leitungsschutzschaltern bestücken,\rverdrahten, beschriften und prüfen.",
         240,
         {{"E430102", 1}, {"E420101", 1}, {"E410102", 8}, {"E610103", 12}},
         {{2, 0.5}},
         0},
        {"Stk",
         "Wallbox installieren",
         "11 kW inkl. Zuleitung",
         "Wallbox 11 kW liefern und montieren,\rZuleitung NYM-J 5x6 bis 15 m, Absicherung und FI Typ "
         "B,\rAnmeldung beim Netzbetreiber.",
         300,
         {{"E710107", 1}, {"E110106", 15}, {"E420103", 1}, {"E410107", 1}},
         {{1, 1}},
         0},
        {"Stk",
         "Bad-Elektro komplett",
         "bis 8 m²",
         "Elektroinstallation eines Bades bis 8 m² komplett,\r3 Steckdosen, 2 Schalter, 2 Deckenauslässe, "
         "Potentialausgleich.",
         420,
         {{"E220103", 3}, {"E210101", 2}, {"E310101", 5}, {"E110101", 35}, {"E610106", 1}},
         {{3, 1.5}},
         0},
        {"Stk",
         "Heizkörper-Anschluss",
         "inkl. Rohr 10 m",
         "Heizkörper an die Heizungsanlage anschließen,\rVerbundrohr bis 10 m, Thermostatkopf, Entlüftung.",
         150,
         {{"S310101", 1}, {"S130104", 10}, {"S310105", 1}},
         {},
         0},
        {"Stk",
         "Trinkwasser-Installation WC",
         "Vorwand komplett",
         "Vorwandelement WC liefern und montieren,\rTrinkwasser- und Abwasseranschluss, Wand-WC mit Sitz "
         "montieren.",
         240,
         {{"S220105", 1}, {"S220101", 1}, {"S220102", 1}, {"S410106", 1}, {"S130101", 4}},
         {},
         0},
        {"m",
         "Erdkabel verlegen",
         "inkl. Graben",
         "Erdkabel NYY-J 5x10 im Erdgraben verlegen,\rGraben durch Tiefbaufirma herstellen und verfüllen "
         "lassen.",
         6,
         {{"E120106", 1}},
         {},
         18.50},
        {"Stk",
         "Beleuchtung Halle",
         "LED-Hallenstrahler",
         "LED-Hallenstrahler 150 W liefern und in bis zu 10 m Höhe montieren,\rmit Hubarbeitsbühne, "
         "anschließen und ausrichten.",
         45,
         {{"E510108", 1}, {"E110102", 8}},
         {{4, 0.75}},
         0},
        {"Stk",
         "Türsprechanlage EFH",
         "Video, 1 Teilnehmer",
         "Video-Türsprechanlage für ein Einfamilienhaus liefern und montieren,\rLeitungen einziehen, "
         "programmieren und einweisen.",
         210,
         {{"E710103", 1}, {"E130104", 20}},
         {{2, 0.25}},
         0},
        {"Stk",
         "E-Check Wohnung",
         "bis 10 Stromkreise",
         "E-Check einer Wohnung bis 10 Stromkreise durchführen,\rPrüfprotokoll und Prüfplakette, Prüfung "
         "durch Sachverständigen.",
         90,
         {},
         {},
         45.00},
        {"m",
         "Kabelrinne montieren",
         "60x100 inkl. Abhänger",
         "Kabelrinne 60x100 mm liefern und an der Decke montieren,\rmit Hubarbeitsbühne, Abhänger alle 1,5 "
         "m.",
         12,
         {{"E620105", 0.34}, {"E620106", 0.02}},
         {{4, 0.1}},
         0},
    };
    const double materialFactor = factors.materialPercent > 0 ? 1 + factors.materialPercent / 100.0 : 1.5;
    for (const auto& l : listed) {
        ServiceText s;
        s.number = QStringLiteral("L%1").arg(n++, 3, 10, QLatin1Char('0'));
        s.unit = QString::fromUtf8(l.unit);
        s.search1 = QString::fromUtf8(l.search1);
        s.search2 = QString::fromUtf8(l.search2);
        s.text = QString::fromUtf8(l.text) + QLatin1Char('\r');
        s.minutes = l.minutes;
        for (const auto& [number, quantity] : l.materials) {
            const Material& m = materialByNumber(materials, QString::fromLatin1(number));
            s.list.push_back({'M', m.number, m.shortText, quantity, m.unit, m.cost, m.price});
        }
        for (const auto& [nr, hours] : l.machines) {
            const Machine& mc = machines[nr - 1];
            s.list.push_back({'G', QString::number(nr), QString::fromUtf8(mc.text), hours,
                              QStringLiteral("Std"), mc.hourCost, mc.hourPrice});
        }
        if (l.subcontract > 0)
            s.list.push_back({'F', QString(),
                              QString::fromUtf8(l.search1) + QStringLiteral(" (Fremdleistung)"), 1, s.unit,
                              l.subcontract, 0});
        for (const auto& line : s.list) {
            const double cost = line.cost * line.quantity;
            const double price = (line.price > 0 ? line.price : line.cost * materialFactor) * line.quantity;
            double& c = line.kind == 'M'   ? s.materialCost
                        : line.kind == 'G' ? s.machineCost
                                           : s.subcontractCost;
            double& p = line.kind == 'M'   ? s.materialPrice
                        : line.kind == 'G' ? s.machinePrice
                                           : s.subcontractPrice;
            c += cost;
            p += price;
        }
        out.push_back(s);
    }
    return out;
}

void writeServiceTexts(dbf::Table& t, dbf::Table& lists, const std::vector<ServiceText>& texts) {
    for (const auto& s : texts) {
        t.append();
        t.setText(QStringLiteral("TEXT_NR"), s.number);
        t.setText(QStringLiteral("ME"), s.unit);
        t.setText(QStringLiteral("SUCH_TEX1"), s.search1);
        t.setText(QStringLiteral("SUCH_TEX2"), s.search2);
        t.setText(QStringLiteral("TEXT2"), s.text);
        t.setNumber(QStringLiteral("LO_VOR"), s.minutes);
        t.setNumber(QStringLiteral("LOHN_EK"), s.labourCost());
        t.setNumber(QStringLiteral("LOHN_VK"), s.labourPrice());
        t.setNumber(QStringLiteral("MAT_EK"), s.materialCost);
        t.setNumber(QStringLiteral("MAT_VK"), s.materialPrice);
        t.setNumber(QStringLiteral("MASCH_EK"), s.machineCost);
        t.setNumber(QStringLiteral("MASCH_VK"), s.machinePrice);
        t.setNumber(QStringLiteral("FREMD_EK"), s.subcontractCost);
        t.setNumber(QStringLiteral("FREMD_VK"), s.subcontractPrice);
        t.setText(QStringLiteral("MATERIAL"), text::yesNo(!s.list.empty()));
        t.post();
        for (const auto& line : s.list) {
            lists.append();
            lists.setText(QStringLiteral("TEXT_NR"), s.number);
            lists.setText(QStringLiteral("ART"), QString(QLatin1Char(line.kind)));
            lists.setText(QStringLiteral("MAT_NR"), line.number);
            lists.setText(QStringLiteral("TEXT"), line.text);
            lists.setNumber(QStringLiteral("MENGE"), line.quantity);
            lists.setText(QStringLiteral("EINHEIT"), line.unit);
            lists.setNumber(QStringLiteral("EINKAUF"), line.cost);
            lists.setNumber(QStringLiteral("PREIS"), line.price);
            lists.post();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Jobs

struct PositionSpec {
    int title;
    int number;
    const char* source; // material or service-text number
    double quantity;
    bool alternative = false;
};

struct MeasureLine {
    int position;
    const char* kind; // "T", "B" or "Ü"
    const char* text;
    double result;
    const char* sign;
};

struct ReportLine {
    int dayOffset;
    int kind; // 1 material, 2 personnel, 3 machine
    const char* timeKind;
    const char* number;
    double quantity;
    int title;
    int position;
};

enum class Stage { New, Quote, Order, Invoiced };

struct JobSpec {
    int customer; // index into customers
    const char* object1;
    const char* object2;
    const char* additional;
    int week;
    Stage stage;
    int quoteOffset; // days before the reference date
    int orderOffset;
    int invoiceOffset;
    bool measured;
    bool reverseCharge;
    const char* execution;
    std::vector<const char*> titles;
    std::vector<PositionSpec> positions;
    std::vector<MeasureLine> measurement;
    std::vector<ReportLine> reports;
    double advancePayment; // net amount of a booked advance-payment invoice, 0 none
};

std::vector<JobSpec> jobSpecs() {
    std::vector<JobSpec> jobs;
    jobs.push_back(
        {1,
         "Einfamilienhaus Am Weinberg 3",
         "Erneuerung Elektroinstallation Küche",
         "",
         16,
         Stage::New,
         0,
         0,
         0,
         false,
         false,
         "",
         {},
         {{0, 1, "L001", 6}, {0, 2, "L002", 2}, {0, 3, "L003", 35}, {0, 4, "L005", 12}, {0, 5, "E510101", 6}},
         {},
         {},
         0});
    jobs.push_back({2,
                    "Mehrfamilienhaus Wilhelmshöher Allee 212",
                    "Sanierung Treppenhaus und Keller",
                    "Arbeiten nach Absprache mit der Hausverwaltung.",
                    18,
                    Stage::Quote,
                    20,
                    0,
                    0,
                    false,
                    false,
                    "",
                    {"Treppenhaus", "Kellerräume", "Außenanlage"},
                    {{1, 1, "E510110", 8},
                     {1, 2, "L003", 120},
                     {1, 3, "L012", 8},
                     {2, 1, "E510104", 12},
                     {2, 2, "L004", 60},
                     {2, 3, "L001", 6},
                     {3, 1, "L020", 4},
                     {3, 2, "L026", 25}},
                    {},
                    {},
                    0});
    jobs.push_back({4,
                    "Praxis Brüder-Grimm-Straße 19",
                    "Netzwerk und Beleuchtung Behandlungsräume",
                    "",
                    20,
                    Stage::Quote,
                    9,
                    0,
                    0,
                    false,
                    false,
                    "",
                    {},
                    {{0, 1, "L018", 10},
                     {0, 2, "E130101", 180},
                     {0, 3, "E510103", 8},
                     {0, 4, "E510102", 8, true},
                     {0, 5, "L011", 12},
                     {0, 6, "L028", 1, true}},
                    {},
                    {},
                    0});
    jobs.push_back({3,
                    "Bäckerei Marktplatz 2",
                    "Neuinstallation Verkaufsraum und Backstube",
                    "Abrechnung nach Aufmaß.",
                    12,
                    Stage::Order,
                    45,
                    30,
                    0,
                    true,
                    false,
                    "",
                    {},
                    {{0, 1, "L021", 1},
                     {0, 2, "L004", 39.55},
                     {0, 3, "L005", 15},
                     {0, 4, "E220107", 4},
                     {0, 5, "E510104", 10}},
                    {{2, "T", "Verkaufsraum", 0, "+"},
                     {2, "B", "12,50+8,75+3,20", 24.45, "+"},
                     {2, "T", "Backstube", 0, "+"},
                     {2, "B", "2*6,40+4,10", 16.9, "+"},
                     {2, "B", "1,80", 1.8, "-"},
                     {3, "B", "4*2,50", 10, "+"},
                     {3, "B", "3,75+1,25", 5, "+"}},
                    {},
                    0});
    jobs.push_back({13,
                    "Kindertagesstätte Schulstraße 4",
                    "Erweiterung Gruppenraum und Sanitärbereich",
                    "Arbeiten während der Schließzeit.",
                    11,
                    Stage::Order,
                    60,
                    41,
                    0,
                    false,
                    false,
                    "",
                    {"Gruppenraum", "Sanitärbereich"},
                    {{1, 1, "L023", 1},
                     {1, 2, "L001", 14},
                     {1, 3, "L012", 4},
                     {1, 4, "E510106", 9},
                     {2, 1, "L025", 2},
                     {2, 2, "L014", 3},
                     {2, 3, "L016", 24}},
                    {},
                    {{12, 2, "A", "2", 8, 1, 2},
                     {12, 2, "A", "5", 8, 1, 2},
                     {12, 3, "", "1", 1, 0, 0},
                     {12, 1, "", "E110101", 50, 1, 2},
                     {11, 2, "A", "3", 7.5, 2, 1},
                     {11, 2, "W", "3", 0.5, 0, 0},
                     {11, 1, "", "S220105", 2, 2, 1}},
                    5000.00});
    jobs.push_back({5,
                    "Einfamilienhaus Birkenallee 45",
                    "Fußbodenheizung Anbau",
                    "",
                    13,
                    Stage::Order,
                    35,
                    21,
                    0,
                    true,
                    false,
                    "",
                    {},
                    {{0, 1, "L016", 13.5}, {0, 2, "S130104", 13.5}, {0, 3, "S310106", 1}, {0, 4, "L008", 6}},
                    {{1, "B", "(4,20+3,80)*2", 16, "+"},
                     {1, "B", "2,5", 2.5, "-"},
                     {2, "Ü", "Übernahme von Pos. 1", 13.5, "+"}},
                    {{6, 2, "A", "3", 8, 1, 0},
                     {6, 2, "A", "4", 6, 0, 0},
                     {6, 3, "", "3", 2.5, 0, 0},
                     {5, 2, "A", "3", 4, 0, 0},
                     {5, 1, "", "S130104", 14, 0, 2}},
                    0});
    jobs.push_back({0,
                    "Einfamilienhaus Ahornweg 7",
                    "Wallbox und Unterverteilung Garage",
                    "",
                    8,
                    Stage::Invoiced,
                    90,
                    70,
                    25,
                    false,
                    false,
                    "Februar 2026",
                    {},
                    {{0, 1, "L021", 1},
                     {0, 2, "L022", 1},
                     {0, 3, "L003", 18},
                     {0, 4, "E220107", 1},
                     {0, 5, "L012", 5},
                     {0, 6, "E510105", 2, true}},
                    {},
                    {{32, 2, "A", "1", 6, 0, 1},
                     {32, 2, "A", "2", 8, 0, 2},
                     {32, 3, "", "1", 1.5, 0, 0},
                     {31, 2, "A", "2", 4, 0, 3},
                     {31, 1, "", "E110101", 20, 0, 3}},
                    0});
    jobs.push_back({8,
                    "Autohaus Industriestraße 30",
                    "Beleuchtung Werkstatthalle und Kabeltrassen",
                    "Leistung gemäß § 13b UStG.",
                    9,
                    Stage::Invoiced,
                    50,
                    38,
                    5,
                    false,
                    true,
                    "KW 8 bis KW 10 / 2026",
                    {"Werkstatthalle", "Kabeltrassen"},
                    {{1, 1, "L027", 12},
                     {1, 2, "L004", 140},
                     {1, 3, "E510107", 4},
                     {2, 1, "L030", 48},
                     {2, 2, "L026", 30}},
                    {},
                    {{20, 2, "A", "1", 8, 1, 1},
                     {20, 2, "A", "3", 8, 1, 1},
                     {20, 3, "", "4", 6, 1, 1},
                     {19, 2, "A", "3", 8, 2, 1},
                     {19, 2, "R", "5", 1, 0, 0},
                     {19, 3, "", "4", 5, 2, 1}},
                    0});
    return jobs;
}

struct Catalogues {
    std::vector<Material> materials;
    std::vector<ServiceText> texts;
};

// Writes one position as the position entry leaves it after the take-over of its material or
// service text, the calculation and the save.
void writePosition(dbf::Table& p, int job, const PositionSpec& spec, const Catalogues& cat) {
    const QString source = QString::fromLatin1(spec.source);
    QString unit, text;
    double matVk = 0, matEk = 0, lohnVk = 0, lohnEk = 0, maschVk = 0, maschEk = 0, fremdVk = 0, fremdEk = 0,
           aw = 0;
    double margin = 0;
    bool found = false;
    for (const auto& m : cat.materials)
        if (m.number == source) {
            unit = m.unit;
            text = m.longText;
            matVk = m.price;
            matEk = m.cost;
            aw = m.minutes;
            lohnEk = roundUpCents(labourCost(aw));
            lohnVk = roundUpCents(labourPrice(lohnEk));
            const double g = roundUpCents(factors.overheadMaterial * 0.01);
            margin = roundUpCents(matVk - roundUpCents((g + 1) * matEk));
            found = true;
        }
    for (const auto& s : cat.texts)
        if (s.number == source) {
            unit = s.unit;
            text = s.text;
            matVk = s.materialPrice;
            matEk = s.materialCost;
            aw = s.minutes;
            lohnEk = s.labourCost();
            lohnVk = s.labourPrice();
            maschVk = s.machinePrice;
            maschEk = s.machineCost;
            fremdVk = s.subcontractPrice;
            fremdEk = s.subcontractCost;
            found = true;
        }
    if (!found) throw dbf::Error(QStringLiteral("Demo: %1 fehlt.").arg(source));
    const double unitPrice = matVk + lohnVk + maschVk + fremdVk;
    const double unitCost = matEk + lohnEk + maschEk + fremdEk;
    const double quantity = spec.alternative ? 0 : spec.quantity;
    p.append();
    p.setInteger(QStringLiteral("AUF_NR"), job);
    p.setInteger(QStringLiteral("TIT_NR"), spec.title);
    p.setInteger(QStringLiteral("POSITION"), spec.number);
    p.setText(QStringLiteral("E_POS"), spec.alternative ? QStringLiteral("A") : QString());
    p.setText(QStringLiteral("TEXT_NR"), source);
    p.setText(QStringLiteral("EINHEIT"), unit);
    p.setText(QStringLiteral("TEXT"), text);
    p.setNumber(QStringLiteral("MENGE"), quantity);
    p.setNumber(QStringLiteral("MAT_VK"), matVk);
    p.setNumber(QStringLiteral("MAT_EK"), matEk);
    p.setNumber(QStringLiteral("LOHN_VK"), lohnVk);
    p.setNumber(QStringLiteral("LOHN_EK"), lohnEk);
    p.setNumber(QStringLiteral("MASCH_VK"), maschVk);
    p.setNumber(QStringLiteral("MASCH_EK"), maschEk);
    p.setNumber(QStringLiteral("FREMD_VK"), fremdVk);
    p.setNumber(QStringLiteral("FREMD_EK"), fremdEk);
    p.setNumber(QStringLiteral("E_PREIS"), unitPrice);
    p.setNumber(QStringLiteral("G_PREIS"), spec.alternative ? 0 : unitPrice * quantity);
    p.setNumber(QStringLiteral("E_EINK"), unitCost);
    p.setNumber(QStringLiteral("G_EINK"), spec.alternative ? 0 : unitCost * quantity);
    p.setNumber(QStringLiteral("G_MARGE"), margin);
    p.setNumber(QStringLiteral("AW"), aw);
    p.setNumber(QStringLiteral("REST"), quantity);
    p.setNumber(QStringLiteral("GELIEFERT"), 0);
    p.setNumber(QStringLiteral("LIEFERN"), 0);
    p.post();
}

struct Booking {
    Database& db;
    MasterData& master;
    dbf::Table& job;
    QDate date;
};

// An advance-payment invoice over a net amount, booked as the advance-payment window books it.
void bookAdvance(const Booking& b, double amount) {
    invoicing::Invoice inv;
    inv.kind = invoicing::InvoiceKind::Advance;
    inv.job = b.job.integer(QStringLiteral("NR"));
    inv.customer = b.job.text(QStringLiteral("KUNDE")).trimmed();
    inv.name = b.job.text(QStringLiteral("L_NAME"));
    inv.street = b.job.text(QStringLiteral("L_STRASSE"));
    inv.postcode = b.job.text(QStringLiteral("L_PLZ"));
    inv.town = b.job.text(QStringLiteral("L_ORT"));
    inv.totals = invoicing::totalsOf(invoicing::toCents(amount), invoicing::vatPercent(b.master.vatPercent()), false);
    inv.ordinal = 1;
    invoicing::CopyLine line;
    line.text = b.master.text(QStringLiteral("ABSCH_T1"));
    line.quantity = 1;
    line.unitPrice = line.total = amount;
    inv.lines.push_back(line);
    store::Transaction tx(b.db);
    invoicing::bookInvoice(b.db, inv, b.date);
    tx.commit();
}

// The final invoice of a job, booked as the print program books it: with the retention notice for
// private customers, or under reverse charge.
void bookFinal(const Booking& b, bool reverse) {
    const invoicing::FinalInvoice invoice =
        invoicing::collectFinalInvoice(b.db, b.job.integer(QStringLiteral("NR")), {reverse, !reverse, false});
    invoicing::bookFinalInvoice(b.db, invoice, b.date);
}

void writeReports(Database& db, int job, const std::vector<ReportLine>& lines, const Catalogues& cat) {
    dbf::Table& r = db.rapport();
    for (const auto& l : lines) {
        const QString number = QString::fromLatin1(l.number);
        QString text;
        double price = 0;
        if (l.kind == 1) {
            const Material& m = materialByNumber(cat.materials, number);
            text = m.shortText;
            price = m.cost;
        } else if (l.kind == 2) {
            const Person& person = people[number.toInt() - 1];
            text = QString::fromUtf8(person.name);
            price = person.wage;
        } else {
            const Machine& machine = machines[number.toInt() - 1];
            text = QString::fromUtf8(machine.text);
            price = machine.hourCost;
        }
        r.append();
        r.setInteger(QStringLiteral("AUF_NR"), job);
        r.setDate(QStringLiteral("DATUM"), demoReferenceDate().addDays(-l.dayOffset));
        r.setInteger(QStringLiteral("ART"), l.kind);
        r.setText(QStringLiteral("ART2"), QString::fromLatin1(l.timeKind));
        r.setText(QStringLiteral("MA_NR"), number);
        r.setText(QStringLiteral("TEXT"), text);
        r.setNumber(QStringLiteral("MENGE"), l.quantity);
        r.setNumber(QStringLiteral("E_PREIS"), price);
        r.setInteger(QStringLiteral("TITEL"), l.title);
        r.setInteger(QStringLiteral("POSIT"), l.position);
        r.post();
    }
}

void writePeopleAndMachines(Database& db, const std::vector<JobSpec>& jobs) {
    std::map<int, double> hours, machineHours;
    for (const auto& j : jobs)
        for (const auto& l : j.reports) {
            if (l.kind == 2) hours[QString::fromLatin1(l.number).toInt()] += l.quantity;
            if (l.kind == 3) machineHours[QString::fromLatin1(l.number).toInt()] += l.quantity;
        }
    dbf::Table& p = db.personal();
    for (const auto& person : people) {
        p.append();
        p.setInteger(QStringLiteral("NR"), person.nr);
        p.setText(QStringLiteral("NAME"), QString::fromUtf8(person.name));
        p.setNumber(QStringLiteral("LOHN"), person.wage);
        p.setNumber(QStringLiteral("ZEIT"), hours[person.nr]);
        p.setNumber(QStringLiteral("FAKTUR"),
                    round2(hours[person.nr] * factors.wage * (1 + factors.labourPercent / 100)));
        p.post();
    }
    dbf::Table& m = db.maschine();
    for (const auto& machine : machines) {
        m.append();
        m.setInteger(QStringLiteral("NR"), machine.nr);
        m.setText(QStringLiteral("TEXT"), QString::fromUtf8(machine.text));
        m.setText(QStringLiteral("KENNZEI"), QString::fromUtf8(machine.plate));
        m.setNumber(QStringLiteral("K_PREIS"), machine.price);
        m.setNumber(QStringLiteral("STD_EK"), machine.hourCost);
        m.setNumber(QStringLiteral("STD_VK"), machine.hourPrice);
        m.setNumber(QStringLiteral("NUTZ_STD"), machineHours[machine.nr]);
        m.setNumber(QStringLiteral("LFD_KO"), machine.yearCost);
        m.post();
    }
}

void writeJobs(Database& db, MasterData& master, const Catalogues& cat) {
    const QDate today = demoReferenceDate();
    const std::vector<JobSpec> specs = jobSpecs();
    writePeopleAndMachines(db, specs);
    dbf::Table& a = db.auftrag();
    dbf::Table& p = db.position();
    for (const auto& s : specs) {
        const Customer& c = customers[s.customer];
        const qint64 nr = master.takeJobNumber();
        a.append();
        a.setInteger(QStringLiteral("NR"), nr);
        a.setText(QStringLiteral("KUNDE"), QString::fromUtf8(c.key));
        a.setText(QStringLiteral("ZA_BED"), master.zahlung());
        a.setText(QStringLiteral("ANREDE"), QString::fromUtf8(c.salutation));
        a.setText(QStringLiteral("NAME"), QString::fromUtf8(c.name1));
        a.setText(QStringLiteral("NAME2"), QString::fromUtf8(c.name2));
        a.setText(QStringLiteral("STRASSE"), QString::fromUtf8(c.street));
        a.setText(QStringLiteral("PLZ"), QString::fromUtf8(c.postcode));
        a.setText(QStringLiteral("ORT"), QString::fromUtf8(c.town));
        a.setText(QStringLiteral("L_NAME"), QString::fromUtf8(c.name1));
        a.setText(QStringLiteral("L_STRASSE"), QString::fromUtf8(c.street));
        a.setText(QStringLiteral("L_PLZ"), QString::fromUtf8(c.postcode));
        a.setText(QStringLiteral("L_ORT"), QString::fromUtf8(c.town));
        a.setText(QStringLiteral("OBJEKT"), QString::fromUtf8(s.object1));
        a.setText(QStringLiteral("OBJEKT2"), QString::fromUtf8(s.object2));
        a.setText(QStringLiteral("ZU_TEXT"), QString::fromUtf8(s.additional));
        a.setInteger(QStringLiteral("KW"), s.week);
        a.setText(QStringLiteral("AUSFUEHR"), QString::fromUtf8(s.execution));
        a.setText(QStringLiteral("TITEL"), text::yesNo(!s.titles.empty()));
        a.setInteger(QStringLiteral("AUFMASS"), s.measured ? 1 : 0);
        a.setText(QStringLiteral("MWST"), text::yesNo(s.reverseCharge));
        if (s.stage != Stage::New) {
            a.setText(QStringLiteral("ART"), QStringLiteral("1"));
            a.setDate(QStringLiteral("ANG_DAT"), today.addDays(-s.quoteOffset));
        }
        if (s.stage == Stage::Order || s.stage == Stage::Invoiced) {
            a.setText(QStringLiteral("ART"), QStringLiteral("2"));
            a.setDate(QStringLiteral("AUF_DAT"), today.addDays(-s.orderOffset));
        }
        a.post();

        int t = 0;
        for (const char* title : s.titles) {
            dbf::Table& titles = db.titel();
            titles.append();
            titles.setInteger(QStringLiteral("AUF_NR"), nr);
            titles.setInteger(QStringLiteral("TIT_NR"), ++t);
            titles.setText(QStringLiteral("TIT_TEXT"), QString::fromUtf8(title));
            titles.post();
        }
        for (const auto& ps : s.positions)
            writePosition(p, int(nr), ps, cat);
        for (const auto& m : s.measurement) {
            dbf::Table& am = db.aufmass();
            am.append();
            am.setInteger(QStringLiteral("AUF_NR"), nr);
            am.setInteger(QStringLiteral("TITEL"), 0);
            am.setInteger(QStringLiteral("POSITION"), m.position);
            am.setText(QStringLiteral("KZ"), QString::fromUtf8(m.kind));
            am.setText(QStringLiteral("AUFMASS"), QString::fromUtf8(m.text));
            am.setNumber(QStringLiteral("MENGE"), m.result);
            if (QString::fromUtf8(m.kind) != QLatin1String("T"))
                am.setText(QStringLiteral("ME"), QStringLiteral("m"));
            am.setText(QStringLiteral("POS_NEG"), QString::fromLatin1(m.sign));
            am.post();
        }
        writeReports(db, int(nr), s.reports, cat);
        // Back on the job record: the sums, then the bookings of its stage.
        for (a.first(); !a.eof() && a.integer(QStringLiteral("NR")) != nr; a.next()) {
        }
        orders::jobTotals(db, nr, orders::TotalsVariant::Display);
        const Booking booking{db, master, a, today.addDays(-s.invoiceOffset)};
        if (s.advancePayment > 0) bookAdvance({db, master, a, today.addDays(-10)}, s.advancePayment);
        if (s.stage == Stage::Invoiced) bookFinal(booking, s.reverseCharge);
    }
}

} // namespace

void writeDemo(const QString& folder) {
    const QDir dir(folder);
    if (dir.exists()) {
        const QStringList entries = dir.entryList(QDir::Files);
        for (const auto& spec : catalogue())
            for (const auto& entry : entries)
                if (entry.compare(spec.fileName, Qt::CaseInsensitive) == 0)
                    throw dbf::Error(
                        QStringLiteral("Der Ordner \"%1\" enthält bereits Daten (%2); die Demo-Daten werden "
                                       "nur in einen leeren Ordner geschrieben.")
                            .arg(QDir::toNativeSeparators(dir.absolutePath()), entry));
    } else if (!QDir().mkpath(folder)) {
        throw dbf::Error(QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.")
                             .arg(QDir::toNativeSeparators(folder)));
    }

    const FolderClaim claim(folder);
    Database db(folder);
    db.open();
    db.openAll();
    Catalogues cat{allMaterials(), {}};
    cat.texts = buildServiceTexts(cat.materials);
    {
        Transaction tx(db);
        writeMasterData(db.rechnNr());
        MasterData master(db);
        writeCustomers(db.kunden());
        writeMaterials(db.material(), cat.materials);
        writeServiceTexts(db.text(), db.text2(), cat.texts);
        writeJobs(db, master, cat);
        tx.commit();
    }
    db.closeAll();
}

} // namespace demo
