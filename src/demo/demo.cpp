/*
 * Fills an empty data folder with a complete demo data set: master data, customers, e-invoice
 * settings, materials, service texts with their material lists, and jobs with titles, positions,
 * measurement lines, daily reports, people and machines. writeDemo refuses a folder that already
 * holds any of the catalogue's table files, opens every table and writes everything inside one
 * transaction, so a failure anywhere leaves nothing committed. The jobs are written last because
 * they draw on the other parts: job numbers come from the master record, positions take their
 * prices from the material and service-text catalogues, and report lines look up people, machines
 * and materials. Jobs at the invoiced stage, or with an advance payment, are then booked and
 * archived through the program's own invoicing routines, each booking in a Transaction of its own.
 */
#include "demo/demo.h"

#include "demo/demodata.h"
#include "einvoice/document.h"
#include "einvoice/einvoice.h"
#include "einvoice/settings.h"
#include "invoicing/booking.h"
#include "invoicing/finalinvoice.h"
#include "invoicing/issue.h"
#include "orders/jobtotals.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/folderclaim.h"
#include "store/masterdata.h"
#include "text/cents.h"
#include "text/format.h"
#include "text/marks.h"
#include "text/money.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace demo {

using namespace store;
using namespace demo::data;

namespace data {

// Shared calculation factors used by labourCost, labourPrice, writePosition and
// writePeopleAndMachines, and written into the master record, so stored factors and computed
// prices agree.
const Factors factors;

// Converts the hourly wage to a per-minute rate. With a wage of 48 an hour, 45 minutes cost 48 /
// 60 * 45 = 36.
double labourCost(double minutes) {
    return factors.wage / 60.0 * minutes;
}
// Marks the cost up by the labour percentage through the Money helpers and returns the result in
// euros.
double labourPrice(double cost) {
    return text::markedUp(cost, text::markupFactor(factors.labourPercent)).euros();
}

} // namespace data

// Fixed anchor for every demo date (customer-since dates, quote, order and invoice dates, report
// days). Each date is an offset back from it, so repeated runs produce identical data.
QDate demoReferenceDate() {
    return QDate(2026, 3, 16);
}

namespace {

// The multi-line master texts are joined with CR LF line ends.
const QString crlf = QStringLiteral("\r\n");

using text::roundUpCents;
// Half away from zero to two decimals, as the print window passes booked amounts on.
double round2(double x) {
    // Used for the FAKTUR amount of each person in writePeopleAndMachines.
    return text::round(x, 2);
}

// ---------------------------------------------------------------------------------------------
// Master data

void writeMasterData(dbf::Table& m) {
    // Edits the table's first record in place instead of appending, so the table is expected to
    // hold its single record already.
    m.first();
    m.edit();
    m.setInteger(store::masterData::AUFNR, 240); // the jobs below take 241 to 248
    m.setInteger(store::masterData::RECHNR, 315);
    // The same factors drive the calculations in this file, so positions written later match what
    // the master record states.
    m.setNumber(store::masterData::LOHN, factors.wage);
    m.setNumber(store::masterData::M_KALK, factors.materialPercent);
    m.setNumber(store::masterData::L_KALK, factors.labourPercent);
    m.setNumber(store::masterData::F_KALK, factors.subcontractPercent);
    m.setNumber(store::masterData::GKO_LO, factors.overheadLabour);
    m.setNumber(store::masterData::GKO_MA, factors.overheadMaterial);
    m.setNumber(store::masterData::GKO_VERW, factors.overheadAdmin);
    m.setNumber(store::masterData::MWSTSATZ, factors.vatPercent);
    m.setText(store::masterData::FIRMA, QStringLiteral("Elektro Brandt GmbH"));
    m.setText(store::masterData::STRASSE, QStringLiteral("Lindenstraße 14"));
    m.setText(store::masterData::ORT, QStringLiteral("34127 Kassel"));
    m.setText(store::masterData::TEL, QStringLiteral("0561 703948-0"));
    m.setText(store::masterData::FAX, QStringLiteral("0561 703948-19"));
    m.setText(store::masterData::MAIL, QStringLiteral("info@elektro-brandt.example"));
    m.setText(store::masterData::BANK, QStringLiteral("Nordhessische Handwerkerbank eG"));
    m.setText(store::masterData::BLZ, QStringLiteral("BIC NHHBDE51XXX"));
    m.setText(store::masterData::KONTO, QStringLiteral("IBAN DE51 5209 9900 0012 3456 78"));
    m.setText(store::masterData::STEUER_NR, QStringLiteral("026 243 51873"));
    m.setText(store::masterData::STEUER_ID, QStringLiteral("DE 298 765 432"));
    // No logo is stored, and BB is switched off.
    m.setText(store::masterData::LOGO, QString());
    m.field(store::masterData::BB).setBoolean(false);
    // ZAHLUNG is copied into every job's ZA_BED through master.zahlung() in writeJobs.
    m.setText(store::masterData::ZAHLUNG,
              QStringLiteral("innerhalb von 14 Tagen nach Rechnungseingang ohne Abzug."));
    m.setText(store::masterData::TEILZAH, QStringLiteral("innerhalb von 10 Tagen ohne Abzug."));
    m.setText(
        store::masterData::ANG_ANF1,
        QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
            QStringLiteral("vielen Dank für Ihre Anfrage. Gerne bieten wir Ihnen die folgenden Leistungen "
                           "zu unseren Allgemeinen Geschäftsbedingungen an:"));
    m.setText(
        store::masterData::ANG_END1,
        QStringLiteral("An dieses Angebot halten wir uns vier Wochen gebunden. Die Ausführung erfolgt nach "
                       "Absprache; Mehr- oder Minderleistungen werden nach Aufmaß abgerechnet.") +
            crlf + crlf + QStringLiteral("Wir würden uns freuen, den Auftrag für Sie ausführen zu dürfen.") +
            crlf + crlf + QStringLiteral("Mit freundlichen Grüßen") + crlf +
            QStringLiteral("Elektro Brandt GmbH"));
    m.setText(
        store::masterData::AUF_ANF1,
        QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
            QStringLiteral("wir danken für Ihren Auftrag und bestätigen Ihnen die Ausführung der folgenden "
                           "Leistungen:"));
    m.setText(
        store::masterData::AUF_END1,
        QStringLiteral("Den Beginn der Arbeiten stimmen wir rechtzeitig mit Ihnen ab. Abgerechnet wird nach "
                       "tatsächlichem Aufmaß.") +
            crlf + crlf + QStringLiteral("Mit freundlichen Grüßen") + crlf +
            QStringLiteral("Elektro Brandt GmbH"));
    m.setText(
        store::masterData::RE_ANF1,
        QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
            QStringLiteral("für die ausgeführten Arbeiten erlauben wir uns, Ihnen wie folgt zu berechnen:"));
    m.setText(store::masterData::RE_END1,
              QStringLiteral("Wir bedanken uns für Ihren Auftrag und das entgegengebrachte Vertrauen.") +
                  crlf + crlf + QStringLiteral("Mit freundlichen Grüßen") + crlf +
                  QStringLiteral("Elektro Brandt GmbH"));
    // ABSCH_T1 becomes the single line text of every advance-payment invoice booked by
    // bookAdvance.
    m.setText(store::masterData::ABSCH_T1,
              QStringLiteral("Abschlagszahlung gemäß Baufortschritt") + crlf +
                  QStringLiteral("für die bisher erbrachten Leistungen laut Auftragsbestätigung."));
    m.setText(store::masterData::TEIL1,
              QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
                  QStringLiteral("entsprechend dem Baufortschritt berechnen wir Ihnen die bisher erbrachten "
                                 "Leistungen wie folgt:"));
    m.setText(
        store::masterData::TEIL2,
        QStringLiteral("Bereits geleistete Abschlagszahlungen sind oben verrechnet. Die Schlussrechnung "
                       "folgt nach Fertigstellung.") +
            crlf + crlf + QStringLiteral("Mit freundlichen Grüßen"));
    m.setText(store::masterData::NT_ANG_ANF,
              QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
                  QStringLiteral("für die zusätzlich gewünschten Leistungen unterbreiten wir Ihnen folgendes "
                                 "Nachtragsangebot:"));
    m.setText(store::masterData::NT_ANG_END,
              QStringLiteral("Alle übrigen Vereinbarungen des Hauptauftrags gelten unverändert.") + crlf +
                  crlf + QStringLiteral("Mit freundlichen Grüßen"));
    m.setText(store::masterData::NT_AUF_ANF,
              QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
                  QStringLiteral("wir bestätigen Ihnen den Nachtragsauftrag über folgende Leistungen:"));
    m.setText(store::masterData::NT_AUF_END,
              QStringLiteral("Alle übrigen Vereinbarungen des Hauptauftrags gelten unverändert.") + crlf +
                  crlf + QStringLiteral("Mit freundlichen Grüßen"));
    m.setText(
        store::masterData::MAHN1,
        QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
            QStringLiteral("sicher ist es Ihrer Aufmerksamkeit entgangen, dass die unten aufgeführten "
                           "Rechnungen noch nicht beglichen sind.") +
            crlf + crlf +
            QStringLiteral("Wir bitten Sie, den offenen Betrag in den nächsten Tagen auf unser Konto zu "
                           "überweisen.") +
            crlf + crlf + QStringLiteral("Mit freundlichen Grüßen"));
    m.setText(store::masterData::MAHN2,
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
        store::masterData::MAHN3,
        QStringLiteral("Sehr geehrte Damen und Herren,") + crlf + crlf +
            QStringLiteral("trotz zweimaliger Mahnung sind die unten aufgeführten Rechnungen noch immer "
                           "nicht bezahlt.") +
            crlf + crlf +
            QStringLiteral("Wir fordern Sie hiermit letztmalig auf, den fälligen Gesamtbetrag bis zum "
                           "unten genannten Datum"));
    // Nothing set since edit() is stored until this post.
    m.post();
}

// ---------------------------------------------------------------------------------------------
// Customers

struct Customer {
    // Upper-case key that jobs store in KUNDE. The e-invoice buyer settings are written under the
    // same strings, so they must match exactly, umlauts included.
    const char* key;
    // May be empty, as for the public customers; the empty string is then written to ANREDE as it
    // is.
    const char* salutation;
    const char* name1;
    const char* name2;
    const char* street;
    const char* postcode;
    const char* town;
    const char* phone;
    bool business;
};

// JobSpec::customer indexes this array in writeJobs, so reordering or inserting entries moves jobs
// to other customers.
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
    // Counts from 1, so the first customer gets K_NUMMER K10007, the second K10014, and so on in
    // steps of seven.
    int n = 0;
    for (const auto& c : customers) {
        ++n;
        k.append();
        k.setText(store::customers::KUNDE, QString::fromUtf8(c.key));
        k.setText(store::customers::ANREDE, QString::fromUtf8(c.salutation));
        k.setText(store::customers::NAME1, QString::fromUtf8(c.name1));
        k.setText(store::customers::NAME2, QString::fromUtf8(c.name2));
        k.setText(store::customers::STRASSE, QString::fromUtf8(c.street));
        k.setText(store::customers::PLZ, QString::fromUtf8(c.postcode));
        k.setText(store::customers::ORT, QString::fromUtf8(c.town));
        k.setText(store::customers::K_NUMMER, QStringLiteral("K%1").arg(10000 + n * 7));
        k.setText(store::customers::TELEFON, QString::fromUtf8(c.phone));
        // Each further customer is 200 days older: the first is a customer since 200 days before
        // the reference date, the third since 600 days before it.
        k.setDate(store::customers::KU_SEIT, demoReferenceDate().addDays(-200 * n));
        k.setNumber(store::customers::UMSATZ_DM, 0);
        k.post();
    }
}

// Two customers who want their invoices as e-invoices, written through the program's own
// settings: Müller as an XRechnung file, the Autohaus (whose invoices are reverse charge, so its VAT
// id is needed) as PDF with the e-invoice inside. The firm's BIC goes with its IBAN.
void writeEInvoiceSettings(Database& db) {
    // Reads the stored seller settings and writes them back with only the BIC changed, so the
    // other seller fields keep what readSellerSettings returned.
    einvoice::SellerSettings seller = einvoice::readSellerSettings(db);
    seller.bic = QStringLiteral("NHHBDE51XXX");
    einvoice::writeSellerSettings(db, seller);
    einvoice::BuyerSettings mueller;
    mueller.email = QStringLiteral("klaus.mueller@mail.example");
    mueller.delivery = einvoice::Delivery::XRechnung;
    // Stored under the customer key, which must equal a KUNDE value written by writeCustomers.
    einvoice::writeBuyerSettings(db, QStringLiteral("MÜLLER"), mueller);
    einvoice::BuyerSettings autohaus;
    autohaus.email = QStringLiteral("rechnungen@autohaus-roeder.example");
    autohaus.vatId = QStringLiteral("DE 813 447 260");
    autohaus.delivery = einvoice::Delivery::Hybrid;
    einvoice::writeBuyerSettings(db, QStringLiteral("AUTOHAUS RÖDER"), autohaus);
}

// ---------------------------------------------------------------------------------------------
// Materials

void writeMaterials(dbf::Table& t, const std::vector<Material>& materials) {
    // One record per catalogue material, in catalogue order. Every material gets the same supplier
    // and a PE of "0".
    for (const auto& m : materials) {
        t.append();
        t.setText(store::materials::MAT_NR, m.number);
        t.setText(store::materials::TEXT_S, m.shortText);
        t.setText(store::materials::TEXT_M, m.longText);
        t.setText(store::materials::ME, m.unit);
        t.setNumber(store::materials::EK_PREIS, m.cost);
        t.setNumber(store::materials::VK_PREIS, m.price);
        t.setText(store::materials::LIEFER, QStringLiteral("Elektro-Sanitär-Großhandel Nordhessen"));
        t.setText(store::materials::SUCHWORT, m.searchWord);
        t.setText(store::materials::RAB_GR, m.discountGroup);
        t.setText(store::materials::H_WARENG, m.productGroup);
        t.setText(store::materials::PE, QStringLiteral("0"));
        t.setNumber(store::materials::LO_MINUTEN, m.minutes);
        t.post();
    }
}

// ---------------------------------------------------------------------------------------------
// Service texts

void writeServiceTexts(dbf::Table& t, dbf::Table& lists, const std::vector<ServiceText>& texts) {
    // Each service text is posted first, then its material-list lines are appended to the second
    // table under the same TEXT_NR. That number is the only link between the two tables.
    for (const auto& s : texts) {
        t.append();
        t.setText(store::serviceTexts::TEXT_NR, s.number);
        t.setText(store::serviceTexts::ME, s.unit);
        t.setText(store::serviceTexts::SUCH_TEX1, s.search1);
        t.setText(store::serviceTexts::SUCH_TEX2, s.search2);
        t.setText(store::serviceTexts::TEXT2, s.text);
        t.setNumber(store::serviceTexts::LO_VOR, s.minutes);
        // Labour cost and price come from the ServiceText's own methods, the same values
        // writePosition copies into positions, so text and position stay consistent.
        t.setNumber(store::serviceTexts::LOHN_EK, s.labourCost());
        t.setNumber(store::serviceTexts::LOHN_VK, s.labourPrice());
        t.setNumber(store::serviceTexts::MAT_EK, s.materialCost);
        t.setNumber(store::serviceTexts::MAT_VK, s.materialPrice);
        t.setNumber(store::serviceTexts::MASCH_EK, s.machineCost);
        t.setNumber(store::serviceTexts::MASCH_VK, s.machinePrice);
        t.setNumber(store::serviceTexts::FREMD_EK, s.subcontractCost);
        t.setNumber(store::serviceTexts::FREMD_VK, s.subcontractPrice);
        // Marks whether material-list lines follow for this text.
        t.setText(store::serviceTexts::MATERIAL, text::yesNo(!s.list.empty()));
        t.post();
        for (const auto& line : s.list) {
            lists.append();
            lists.setText(store::serviceTextMaterials::TEXT_NR, s.number);
            // The one-character line kind is stored as a one-letter string.
            lists.setText(store::serviceTextMaterials::ART, QString(QLatin1Char(line.kind)));
            lists.setText(store::serviceTextMaterials::MAT_NR, line.number);
            lists.setText(store::serviceTextMaterials::TEXT, line.text);
            lists.setNumber(store::serviceTextMaterials::MENGE, line.quantity);
            lists.setText(store::serviceTextMaterials::EINHEIT, line.unit);
            lists.setNumber(store::serviceTextMaterials::EINKAUF, line.cost);
            lists.setNumber(store::serviceTextMaterials::PREIS, line.price);
            lists.post();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Jobs

struct Catalogues {
    // Built in writeDemo. The service texts are derived from this list, so it must be filled
    // first.
    std::vector<Material> materials;
    std::vector<ServiceText> texts;
};

// Writes one position as the position entry leaves it after the take-over of its material or
// service text, the calculation and the save.
void writePosition(dbf::Table& p, int job, const PositionSpec& spec, const Catalogues& cat) {
    // The source number is searched in both catalogues. If it appears in both, the service text
    // wins, because its loop runs second and overwrites every value the material loop set.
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
            // Labour from the material's minutes is rounded up to whole cents, and the sale price
            // is derived from that rounded cost, not from the raw one.
            lohnEk = roundUpCents(labourCost(aw));
            lohnVk = roundUpCents(labourPrice(lohnEk));
            const double g = text::markupFactor(factors.overheadMaterial);
            // Only material positions get a margin: the sale price minus the cost marked up by the
            // material overhead, rounded up to cents. Service-text positions keep 0.
            margin = roundUpCents(matVk - text::markedUp(matEk, g).euros());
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
    // An unknown source aborts the whole demo write with a dbf::Error naming the number, before
    // anything is appended for this position.
    if (!found) throw dbf::Error(QStringLiteral("Demo: %1 fehlt.").arg(source));
    // As the take-over and the calculation leave them: the price in cents, the line by the rule.
    const text::Money price = text::storedPrice(matVk) + text::storedPrice(lohnVk) +
                              text::storedPrice(maschVk) + text::storedPrice(fremdVk);
    const double unitPrice = price.euros();
    // The unit cost, by contrast, is summed in plain doubles and only converted to cents for the
    // line total below.
    const double unitCost = matEk + lohnEk + maschEk + fremdEk;
    // Alternative positions (E_POS "A") keep their unit prices but get quantity 0, line totals 0
    // and REST 0, so they add nothing to the job sums.
    const double quantity = spec.alternative ? 0 : spec.quantity;
    p.append();
    p.setInteger(store::positions::AUF_NR, job);
    p.setInteger(store::positions::TIT_NR, spec.title);
    p.setInteger(store::positions::POSITION, spec.number);
    p.setText(store::positions::E_POS, spec.alternative ? QStringLiteral("A") : QString());
    p.setText(store::positions::TEXT_NR, source);
    p.setText(store::positions::EINHEIT, unit);
    p.setText(store::positions::TEXT, text);
    p.setNumber(store::positions::MENGE, quantity);
    p.setNumber(store::positions::MAT_VK, matVk);
    p.setNumber(store::positions::MAT_EK, matEk);
    p.setNumber(store::positions::LOHN_VK, lohnVk);
    p.setNumber(store::positions::LOHN_EK, lohnEk);
    p.setNumber(store::positions::MASCH_VK, maschVk);
    p.setNumber(store::positions::MASCH_EK, maschEk);
    p.setNumber(store::positions::FREMD_VK, fremdVk);
    p.setNumber(store::positions::FREMD_EK, fremdEk);
    p.setNumber(store::positions::E_PREIS, unitPrice);
    // The line total is computed from the cent-exact Money price, not from the double unitPrice.
    p.setNumber(store::positions::G_PREIS, spec.alternative ? 0 : text::lineTotal(quantity, price).euros());
    p.setNumber(store::positions::E_EINK, unitCost);
    p.setNumber(store::positions::G_EINK,
                spec.alternative ? 0 : text::lineTotal(quantity, text::storedPrice(unitCost)).euros());
    p.setNumber(store::positions::G_MARGE, margin);
    p.setNumber(store::positions::AW, aw);
    // Nothing is delivered yet: the full quantity remains open, and GELIEFERT and LIEFERN start at
    // 0.
    p.setNumber(store::positions::REST, quantity);
    p.setNumber(store::positions::GELIEFERT, 0);
    p.setNumber(store::positions::LIEFERN, 0);
    p.post();
}

// The booked invoice's pages, laid out from its copy as a duplicate prints them, go to the archive as
// a printed invoice's do, in the booking's transaction.
void archiveDemoInvoice(Database& db, qint64 number) {
    const einvoice::Document d = einvoice::readBooked(db, number);
    invoicing::archiveBooked(db, number, einvoice::layoutBooked(db, d),
                             QStringLiteral("%1 %2").arg(d.heading()).arg(number));
}

// Bundles what a booking needs. The job table must stand on the job's record, because bookAdvance
// and bookFinal read the job number and addresses from its current fields.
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
    // Takes number, customer key and the L_ address fields from the current job record. writeJobs
    // fills those L_ fields from the customer's address.
    inv.job = b.job.integer(store::jobs::NR);
    inv.customer = b.job.text(store::jobs::KUNDE).trimmed();
    inv.name = b.job.text(store::jobs::L_NAME);
    inv.street = b.job.text(store::jobs::L_STRASSE);
    inv.postcode = b.job.text(store::jobs::L_PLZ);
    inv.town = b.job.text(store::jobs::L_ORT);
    // The net amount is rounded half away from zero to cents and split at the master VAT rate.
    inv.totals = invoicing::totalsOf(text::Money::fromEuros(amount, text::Rounding::HalfAwayFromZero),
                                     invoicing::vatPercent(b.master.vatPercent()), false);
    // Always ordinal 1: each job in this demo gets at most one advance invoice.
    inv.ordinal = 1;
    invoicing::CopyLine line;
    line.text = b.master.text(store::masterData::ABSCH_T1);
    line.quantity = 1;
    // The single line carries quantity 1 with the unrounded amount as both unit price and total.
    line.unitPrice = line.total = amount;
    inv.lines.push_back(line);
    // Booking and archiving share one Transaction, committed only after both have returned.
    store::Transaction tx(b.db);
    const invoicing::Booked booked = invoicing::bookInvoice(b.db, inv, b.date);
    archiveDemoInvoice(b.db, booked.number);
    tx.commit();
}

// The final invoice of a job, booked as the print program books it: with the retention notice for
// private customers, or under reverse charge.
void bookFinal(const Booking& b, bool reverse) {
    // The invoice is collected before the Transaction opens. The flag set passes reverse first and
    // its negation second, so exactly one of the two is on for every final invoice.
    const invoicing::FinalInvoice invoice =
        invoicing::collectFinalInvoice(b.db, b.job.integer(store::jobs::NR), {reverse, !reverse, false});
    store::Transaction tx(b.db);
    const invoicing::Booked booked = invoicing::bookFinalInvoice(b.db, invoice, b.date);
    archiveDemoInvoice(b.db, booked.number);
    tx.commit();
}

void writeReports(Database& db, int job, const std::vector<ReportLine>& lines, const Catalogues& cat) {
    // Each report line is enriched from its source by kind. Kind 1 is a material looked up by
    // number, kind 2 a person, and any other kind a machine.
    dbf::Table& r = db.rapport();
    for (const auto& l : lines) {
        const QString number = QString::fromLatin1(l.number);
        QString text;
        double price = 0;
        if (l.kind == 1) {
            const Material& m = materialByNumber(cat.materials, number);
            text = m.shortText;
            // Material report lines are priced at the material's cost.
            price = m.cost;
        } else if (l.kind == 2) {
            // Person and machine numbers are 1-based positions in the people and machines arrays:
            // number "3" selects people[2].
            const Person& person = people[number.toInt() - 1];
            text = QString::fromUtf8(person.name);
            price = person.wage;
        } else {
            const Machine& machine = machines[number.toInt() - 1];
            text = QString::fromUtf8(machine.text);
            price = machine.hourCost;
        }
        r.append();
        r.setInteger(store::dailyReports::AUF_NR, job);
        // Report days count back from the reference date by dayOffset.
        r.setDate(store::dailyReports::DATUM, demoReferenceDate().addDays(-l.dayOffset));
        r.setInteger(store::dailyReports::ART, l.kind);
        r.setText(store::dailyReports::ART2, QString::fromLatin1(l.timeKind));
        r.setText(store::dailyReports::MA_NR, number);
        r.setText(store::dailyReports::TEXT, text);
        r.setNumber(store::dailyReports::MENGE, l.quantity);
        r.setNumber(store::dailyReports::E_PREIS, price);
        r.setInteger(store::dailyReports::TITEL, l.title);
        r.setInteger(store::dailyReports::POSIT, l.position);
        r.post();
    }
}

void writePeopleAndMachines(Database& db, const std::vector<JobSpec>& jobs) {
    // Sums the report quantities of every job per person and per machine number before anything is
    // written. This lets the personnel and machine records carry the same hour totals as the
    // reports written later in writeJobs.
    std::map<int, double> hours, machineHours;
    for (const auto& j : jobs)
        for (const auto& l : j.reports) {
            if (l.kind == 2) hours[QString::fromLatin1(l.number).toInt()] += l.quantity;
            if (l.kind == 3) machineHours[QString::fromLatin1(l.number).toInt()] += l.quantity;
        }
    dbf::Table& p = db.personal();
    for (const auto& person : people) {
        p.append();
        p.setInteger(store::personnel::NR, person.nr);
        p.setText(store::personnel::NAME, QString::fromUtf8(person.name));
        p.setNumber(store::personnel::LOHN, person.wage);
        // operator[] yields 0 for a person without report lines, so such people get ZEIT 0 and
        // FAKTUR 0.
        p.setNumber(store::personnel::ZEIT, hours[person.nr]);
        p.setNumber(store::personnel::FAKTUR,
                    round2(hours[person.nr] * factors.wage * (1 + factors.labourPercent / 100)));
        p.post();
    }
    dbf::Table& m = db.maschine();
    for (const auto& machine : machines) {
        m.append();
        m.setInteger(store::machines::NR, machine.nr);
        m.setText(store::machines::TEXT, QString::fromUtf8(machine.text));
        m.setText(store::machines::KENNZEI, QString::fromUtf8(machine.plate));
        m.setNumber(store::machines::K_PREIS, machine.price);
        m.setNumber(store::machines::STD_EK, machine.hourCost);
        m.setNumber(store::machines::STD_VK, machine.hourPrice);
        // Machines without report lines likewise get 0 use hours.
        m.setNumber(store::machines::NUTZ_STD, machineHours[machine.nr]);
        m.setNumber(store::machines::LFD_KO, machine.yearCost);
        m.post();
    }
}

void writeJobs(Database& db, MasterData& master, const Catalogues& cat) {
    const QDate today = demoReferenceDate();
    const std::vector<JobSpec> specs = jobSpecs();
    // People and machines are written from the full job list before any job, since their hour
    // totals cover all jobs.
    writePeopleAndMachines(db, specs);
    dbf::Table& a = db.auftrag();
    dbf::Table& p = db.position();
    for (const auto& s : specs) {
        const Customer& c = customers[s.customer];
        // Each job draws the next number from the master record in spec order. The title,
        // position, measurement and report rows below all carry this number.
        const qint64 nr = master.takeJobNumber();
        a.append();
        a.setInteger(store::jobs::NR, nr);
        a.setText(store::jobs::KUNDE, QString::fromUtf8(c.key));
        a.setText(store::jobs::ZA_BED, master.zahlung());
        a.setText(store::jobs::ANREDE, QString::fromUtf8(c.salutation));
        a.setText(store::jobs::NAME, QString::fromUtf8(c.name1));
        a.setText(store::jobs::NAME2, QString::fromUtf8(c.name2));
        a.setText(store::jobs::STRASSE, QString::fromUtf8(c.street));
        a.setText(store::jobs::PLZ, QString::fromUtf8(c.postcode));
        a.setText(store::jobs::ORT, QString::fromUtf8(c.town));
        // The L_ address copies the customer's address. bookAdvance later reads these fields for
        // the invoice address.
        a.setText(store::jobs::L_NAME, QString::fromUtf8(c.name1));
        a.setText(store::jobs::L_STRASSE, QString::fromUtf8(c.street));
        a.setText(store::jobs::L_PLZ, QString::fromUtf8(c.postcode));
        a.setText(store::jobs::L_ORT, QString::fromUtf8(c.town));
        a.setText(store::jobs::OBJEKT, QString::fromUtf8(s.object1));
        a.setText(store::jobs::OBJEKT2, QString::fromUtf8(s.object2));
        a.setText(store::jobs::ZU_TEXT, QString::fromUtf8(s.additional));
        a.setInteger(store::jobs::KW, s.week);
        a.setText(store::jobs::AUSFUEHR, QString::fromUtf8(s.execution));
        a.setText(store::jobs::TITEL, text::yesNo(!s.titles.empty()));
        a.setInteger(store::jobs::AUFMASS, s.measured ? 1 : 0);
        a.setText(store::jobs::MWST, text::yesNo(s.reverseCharge));
        // Stage sets ART in steps. Every stage but New is a quote with a quote date. Order and
        // Invoiced overwrite ART with "2" and add an order date, while the quote date stays.
        if (s.stage != Stage::New) {
            a.setText(store::jobs::ART, QStringLiteral("1"));
            a.setDate(store::jobs::ANG_DAT, today.addDays(-s.quoteOffset));
        }
        if (s.stage == Stage::Order || s.stage == Stage::Invoiced) {
            a.setText(store::jobs::ART, QStringLiteral("2"));
            a.setDate(store::jobs::AUF_DAT, today.addDays(-s.orderOffset));
        }
        a.post();

        // Titles are numbered 1, 2, … in spec order. Positions refer to them by the TIT_NR given
        // in their specs.
        int t = 0;
        for (const char* title : s.titles) {
            dbf::Table& titles = db.titel();
            titles.append();
            titles.setInteger(store::titles::AUF_NR, nr);
            titles.setInteger(store::titles::TIT_NR, ++t);
            titles.setText(store::titles::TIT_TEXT, QString::fromUtf8(title));
            titles.post();
        }
        for (const auto& ps : s.positions)
            writePosition(p, int(nr), ps, cat);
        for (const auto& m : s.measurement) {
            dbf::Table& am = db.aufmass();
            am.append();
            am.setInteger(store::measureLines::AUF_NR, nr);
            // All measurement lines are filed under title 0, keyed only by their position number.
            am.setInteger(store::measureLines::TITEL, 0);
            am.setInteger(store::measureLines::POSITION, m.position);
            am.setText(store::measureLines::KZ, QString::fromUtf8(m.kind));
            am.setText(store::measureLines::AUFMASS, QString::fromUtf8(m.text));
            am.setNumber(store::measureLines::MENGE, m.result);
            // Lines of kind "T" get no unit; all others get "m".
            if (QString::fromUtf8(m.kind) != QLatin1String("T"))
                am.setText(store::measureLines::ME, QStringLiteral("m"));
            am.setText(store::measureLines::POS_NEG, QString::fromLatin1(m.sign));
            am.post();
        }
        writeReports(db, int(nr), s.reports, cat);
        // Back on the job record: the sums, then the bookings of its stage.
        for (a.first(); !a.eof() && a.integer(store::jobs::NR) != nr; a.next()) {
        }
        orders::jobTotals(db, nr, orders::TotalsVariant::Display);
        // The final invoice is dated by the spec's invoiceOffset, while an advance is always dated
        // 10 days before the reference date.
        const Booking booking{db, master, a, today.addDays(-s.invoiceOffset)};
        // An advance is booked before any final invoice of the same job.
        if (s.advancePayment > 0) bookAdvance({db, master, a, today.addDays(-10)}, s.advancePayment);
        if (s.stage == Stage::Invoiced) bookFinal(booking, s.reverseCharge);
    }
}

} // namespace

void writeDemo(const QString& folder) {
    const QDir dir(folder);
    // An existing folder is accepted only if none of its files matches, case-insensitively, a
    // table file name from the catalogue. Unrelated files do not block the write.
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

    // Held until writeDemo returns, so it spans opening, writing and closing the database.
    const FolderClaim claim(folder);
    Database db(folder);
    db.open();
    db.openAll();
    // The catalogues are built in memory before the transaction. The service texts are derived
    // from the materials, hence the two steps.
    Catalogues cat{allMaterials(), {}};
    cat.texts = buildServiceTexts(cat.materials);
    {
        // Everything below is one transaction. If any step throws, commit and closeAll are skipped
        // and the exception leaves writeDemo.
        Transaction tx(db);
        writeMasterData(db.rechnNr());
        // Constructed only after writeMasterData has posted the master record, so it works over
        // the demo values, including the AUFNR from which job numbering continues.
        MasterData master(db);
        writeCustomers(db.kunden());
        writeEInvoiceSettings(db);
        writeMaterials(db.material(), cat.materials);
        writeServiceTexts(db.text(), db.text2(), cat.texts);
        // Jobs come last because they rely on the master record, the customer array and both
        // catalogues written above.
        writeJobs(db, master, cat);
        tx.commit();
    }
    // Reached only after a successful commit, once the Transaction's scope has ended.
    db.closeAll();
}

} // namespace demo
