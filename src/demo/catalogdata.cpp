/*
 * Builds the demo catalogue data: material articles generated from families of variants and padded
 * to 300 with packaging variants, plus service texts. Some service texts carry a material list,
 * and the lines of that list are summed into their cost and price fields. Prices are derived from
 * costs through factors.materialPercent and roundUpCents throughout. buildServiceTexts resolves
 * material numbers through materialByNumber, so the material vector it gets must hold the base
 * numbers that buildMaterials makes; allMaterials includes them. A missing number raises
 * dbf::Error, and machine lines read the machines table by a number that counts from one.
 */
#include "demo/demodata.h"

#include "dbf/error.h"
#include "text/format.h"

#include <QStringList>

namespace demo::data {

namespace {
// Separates the three lines of a material's long text; service texts below end their lines with a
// lone carriage return instead.
const QString crlf = QStringLiteral("\r\n");
using text::roundUpCents;
} // namespace

// Families of articles; every combination of a family's variants is one article.
struct Family {
    // Joined with a four-digit running number starting at 0101 to form the article number, e.g.
    // E11 and its third variant give E110103.
    const char* prefix; // number prefix
    // Copied unchanged into every article of the family, packaging variants included.
    const char* searchWord;
    // Becomes the article's product group.
    const char* group;
    // Becomes the article's discount group.
    const char* discount;
    // Unit of the base articles; packaging variants replace it with Pck.
    const char* unit;
    // Filled with QString::arg, so a pattern that is only %1 makes the variant the whole name.
    const char* pattern; // %1 is the variant
    // Order matters: a variant's position sets both its running number and its cost.
    std::vector<const char*> variants;
    const char* detail; // second line of the long text
    const char* norm;   // third line
    // In whole cents, so the sum is exact before it is divided by 100.
    int costCents;      // cost of the first variant
    // E.g. E11 with 52 and 41: the third variant (i = 2) costs (52 + 2 * 41) / 100 = 1.34.
    int costStepCents;  // added per further variant
    // Base working minutes; a family's articles cycle through this value plus 0, 1 and 2.
    int minutes;
};

// Builds the whole table anew on each call; buildMaterials walks it once.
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

// Makes one article per variant, in family order and then variant order, so the families above
// yield 182 articles.
std::vector<Material> buildMaterials() {
    std::vector<Material> out;
    for (const auto& f : families()) {
        // Restarts at zero for each family, so article numbers differ between families only by
        // their prefix.
        int i = 0;
        for (const char* variant : f.variants) {
            Material m;
            m.number = QStringLiteral("%1%2")
                           .arg(QString::fromLatin1(f.prefix))
                           .arg(101 + i, 4, 10, QLatin1Char('0'));
            const QString name = QString::fromUtf8(f.pattern).arg(QString::fromUtf8(variant));
            // The short text is capped at 40 characters; the long text below keeps the full name.
            m.shortText = name.left(40);
            m.longText = name + crlf + QString::fromUtf8(f.detail) + crlf + QString::fromUtf8(f.norm);
            m.unit = QString::fromUtf8(f.unit);
            m.cost = (f.costCents + i * f.costStepCents) / 100.0;
            // Price is the cost marked up by materialPercent and rounded by roundUpCents;
            // packaging variants and plain service texts use the same rule.
            m.price = roundUpCents(m.cost * (1 + factors.materialPercent / 100.0));
            // For a family with 2 base minutes this gives 2, 3, 4, 2, 3, ... along the variants.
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
    // Each pack multiplies the base cost by its factor; its suffix is appended to the base number,
    // e.g. E110101R.
    const struct {
        const char* suffix;
        const char* text;
        double factor;
    } packs[] = {{"R", "Großpackung", 9.2}, {"K", "Karton 10 Stück", 9.6}, {"T", "Trommelware", 48.0}};
    size_t index = 0;
    int pack = 0;
    // Walks every third base article in each pass, each pass with the next pack. With 182 base
    // articles the first pass takes indexes 0, 3, ..., 180, which is 61 articles with R. Index 183
    // then wraps to 183 % 3 + 1 = 1, and the second pass, with K, stops after 57 articles when the
    // list reaches 300, so T is not reached.
    while (out.size() < 300) {
        const Material& b = base[index];
        // The copy keeps the base article's minutes, search word and groups; only number, texts,
        // unit, cost and price are replaced.
        Material m = b;
        m.number = b.number + QString::fromLatin1(packs[pack].suffix);
        // The base text is cut to 27 characters so the pack name fits, and the whole is capped at
        // 40. When the base text fills 27 characters, Trommelware gives 27 + 1 + 11 = 39 and fits
        // whole, while Karton 10 Stück (15 characters) loses its last three.
        m.shortText =
            (b.shortText.left(27) + QStringLiteral(" ") + QString::fromUtf8(packs[pack].text)).left(40);
        m.longText =
            b.longText + crlf + QString::fromUtf8(packs[pack].text) + QStringLiteral(", Preis je Packung");
        m.unit = QStringLiteral("Pck");
        // The pack cost is rounded to two places first, and the price then follows the same markup
        // as the base articles.
        m.cost = text::round(b.cost * packs[pack].factor, 2);
        m.price = roundUpCents(m.cost * (1 + factors.materialPercent / 100.0));
        out.push_back(m);
        index += 3;
        if (index >= base.size()) {
            // Moves to the next offset within the stride of three rather than back to zero, so the
            // next pass takes articles the previous one skipped.
            index = index % 3 + 1;
            pack = (pack + 1) % 3;
        }
    }
    return out;
}

// Linear search that returns the first article with exactly that number; the reference points into
// all and stays valid only while that vector is unchanged.
const Material& materialByNumber(const std::vector<Material>& all, const QString& number) {
    for (const auto& m : all)
        if (m.number == number) return m;
    // A missing number aborts the building of the service texts with dbf::Error.
    throw dbf::Error(QStringLiteral("Demo: Material %1 fehlt.").arg(number));
}

// ---------------------------------------------------------------------------------------------
// Personnel and machines

std::vector<ServiceText> buildServiceTexts(const std::vector<Material>& materials) {
    // Service texts without a material list; their material cost is a single amount per unit.
    struct Plain {
        const char* unit;
        const char* search1;
        const char* search2;
        const char* text;
        int minutes;
        // Material cost per unit in currency units; 0 leaves the text with no material cost.
        double materialCost;
    };
    // Twenty entries, numbered L001 to L020 in this order; the listed texts continue from L021.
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
    // One running number is shared by both groups of texts, so their numbers never collide.
    int n = 1;
    for (const auto& p : plain) {
        ServiceText s;
        // Padded to three digits: n = 7 gives L007.
        s.number = QStringLiteral("L%1").arg(n++, 3, 10, QLatin1Char('0'));
        s.unit = QString::fromUtf8(p.unit);
        s.search1 = QString::fromUtf8(p.search1);
        s.search2 = QString::fromUtf8(p.search2);
        // Lines inside the text are separated by carriage returns, and one more ends the last
        // line.
        s.text = QString::fromUtf8(p.text) + QLatin1Char('\r');
        s.minutes = p.minutes;
        s.materialCost = p.materialCost;
        // Only the material price is derived here; the machine and subcontract fields of plain
        // texts are not touched.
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
        // Numbers must name articles in the material vector, e.g. E110106 is the sixth NYM-J
        // variant, 5x6; an absent number throws.
        std::vector<std::pair<const char*, double>> materials; // number, quantity per unit
        // Machine numbers count from one and index machines directly.
        std::vector<std::pair<int, double>> machines;          // machine number, hours per unit
        // Becomes one F line with quantity 1 and price 0, so its price is the cost times
        // materialFactor.
        double subcontract;                                    // cost per unit, 0 none
    };
    // Ten entries, numbered L021 to L030.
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
    // Marks up the lines that carry no price of their own. When materialPercent is zero or
    // negative, a fixed factor of 1.5 is used instead; a subcontract of 18.50 would then be priced
    // at 27.75.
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
            // An M line copies the article's number, short text, unit, cost and price, with the
            // quantity per unit from the entry.
            s.list.push_back({'M', m.number, m.shortText, quantity, m.unit, m.cost, m.price});
        }
        for (const auto& [nr, hours] : l.machines) {
            // nr - 1 because machine numbers start at one.
            const Machine& mc = machines[nr - 1];
            // A G line takes the machine number as its number text and is always counted in hours.
            s.list.push_back({'G', QString::number(nr), QString::fromUtf8(mc.text), hours,
                              QStringLiteral("Std"), mc.hourCost, mc.hourPrice});
        }
        // Only a positive subcontract amount adds a line; E-Check Wohnung thus gets a single F
        // line and nothing else.
        if (l.subcontract > 0)
            s.list.push_back({'F', QString(),
                              QString::fromUtf8(l.search1) + QStringLiteral(" (Fremdleistung)"), 1, s.unit,
                              l.subcontract, 0});
        // Each line adds cost times quantity to the cost of its kind, and price times quantity to
        // the price of its kind. E.g. for Kabelrinne, E620105 costs (180 + 4 * 290) / 100 = 13.40,
        // which times 0.34 is 4.556. E620106 adds 16.30 * 0.02 = 0.326, so materialCost grows by
        // 4.882.
        for (const auto& line : s.list) {
            const double cost = line.cost * line.quantity;
            // A line price of zero or less falls back to cost times materialFactor; of the lines
            // built above, only F lines have price 0.
            const double price = (line.price > 0 ? line.price : line.cost * materialFactor) * line.quantity;
            // References to the fields of s that match the line's kind, so the additions below
            // land directly in the text being built; any kind other than M or G counts as
            // subcontract.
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
    // The plain texts come first, then the listed ones, in numbering order.
    return out;
}

} // namespace demo::data
