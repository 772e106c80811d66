/*
 * Describes each of the 26 dBase tables the program uses as a TableSpec, built once by build().
 * Each spec gives a handle, a file name, a dBase level, a flag, the field layout, a list of
 * name/field pairs, a list that only TITEL.DBF fills (with titleIndexFile), and a last name that
 * is empty, one of the pair names, or titleIndexFile. catalogue() keeps the list in a
 * function-local static, and specByHandle, specByFileName and TableSpec::field search it in order.
 * Shared width constants give a number or key the same width in every table that stores it.
 * holdsBookedData says which handles hold booked data.
 */
#include "store/catalogue.h"

#include "store/fieldnames.h"
#include "store/logfieldnames.h"

namespace store {

namespace {

using dbf::charField;
using dbf::dateField;
using dbf::logicalField;
using dbf::memoField;
using dbf::numField;
using dbf::TableLevel;

// Widths shared by the tables, so that a value copied from one table into another always fits.
constexpr int jobNoWidth = 10;     // job numbers (NR, AUF_NR, AUFTRAG)
constexpr int invoiceNoWidth = 10; // invoice numbers (RNR)
constexpr int titleNoWidth = 2;    // title numbers 1 to 99
// Position numbers up to 999999; POSITION.DBF, AUFMASS.DBF, AUFMASS2.dbf, RAPPORT.DBF and
// RECH02.dbf all use this width.
constexpr int positionNoWidth = 6; // position numbers
constexpr int personNoWidth = 6;   // personnel and machine numbers
// Used by KUNDE in all eight tables that store it: KUNDEN, AUFTRAG, OP, RECHNUNG, KALKULA, RECH01,
// E_RECH and ZAHLUNG.
constexpr int customerKeyWidth = 20;
// These four address widths are shared by KUNDEN, the main and L_ addresses of AUFTRAG, and
// RECH01. NAME of PERSONAL and TEXT of MASCHINE use nameWidth too.
constexpr int nameWidth = 40;
constexpr int streetWidth = 40;
constexpr int postcodeWidth = 10;
constexpr int townWidth = 40;
constexpr int articleNoWidth = 20; // material and service-text numbers (with import prefix)
// The ME or EINHEIT field of MATERIAL, POSITION, TEXT, AUFMASS, TEXT2 and RECH02.
constexpr int unitWidth = 10;
// ZA_BED of AUFTRAG, and ZAHLUNG and TEILZAH of RECHN_NR.
constexpr int termsWidth = 100;    // payment terms
// Used by AUSFUEHR in AUFTRAG and RECH01, by the AUFMASS text, and by ALT and NEU of AENDLOG;
// logChange cuts its values to this width.
constexpr int longCharWidth = 254; // the widest character field dBase allows

// Amounts, quantities, rates and minutes: wide, with six decimals, so nothing is rounded away.
dbf::FieldDef amount(const QString& name) {
    // Width 18 with 6 decimals leaves 11 characters before the point (18 = 11 + 1 + 6). That
    // allows up to 99999999999.999999, or one digit less with a minus sign.
    return numField(name, 18, 6);
}
dbf::FieldDef integer(const QString& name, int width) {
    // A numeric field without decimals. The width counts the digits and any sign, so width 10
    // holds up to 9999999999.
    return numField(name, width, 0);
}

// The order here is the order the lookups search. The file names are all distinct even when case
// is ignored, so specByFileName finds one table at most.
std::vector<TableSpec> build() {
    std::vector<TableSpec> t;

    // Four customer fields take their widths from the shared constants, so a customer copied into
    // a job or an invoice copy keeps its full text. The last name "KUNDE" is the table's only
    // pair.
    t.push_back(
        {handles::customers,
         "KUNDEN.DBF",
         TableLevel::DBase4,
         false,
         {charField(customers::KUNDE, customerKeyWidth), charField(customers::ANREDE, 20),
          charField(customers::NAME1, nameWidth), charField(customers::NAME2, nameWidth),
          charField(customers::STRASSE, streetWidth), charField(customers::PLZ, postcodeWidth),
          charField(customers::ORT, townWidth), charField(customers::K_NUMMER, 15),
          charField(customers::TELEFON, 25), charField(customers::TELEFAX, 25), dateField(customers::KU_SEIT),
          amount(customers::UMSATZ_DM), dateField(customers::LETZTER_UM)},
         {{"KUNDE", customers::KUNDE}},
         {},
         "KUNDE"});

    // One of six tables at level DBase3. KW holds up to four digits, AUFMASS a single digit from 0
    // to 9, and TITEL, MWST and ART one character each. There are three pairs, but the last name
    // is empty.
    t.push_back({handles::jobs,
                 "AUFTRAG.DBF",
                 TableLevel::DBase3,
                 false,
                 {integer(jobs::NR, jobNoWidth),
                  charField(jobs::KUNDE, customerKeyWidth),
                  charField(jobs::ANREDE, 20),
                  charField(jobs::NAME, nameWidth),
                  charField(jobs::NAME2, nameWidth),
                  charField(jobs::STRASSE, streetWidth),
                  charField(jobs::PLZ, postcodeWidth),
                  charField(jobs::ORT, townWidth),
                  charField(jobs::L_NAME, nameWidth),
                  charField(jobs::L_STRASSE, streetWidth),
                  charField(jobs::L_PLZ, postcodeWidth),
                  charField(jobs::L_ORT, townWidth),
                  charField(jobs::OBJEKT, 60),
                  charField(jobs::OBJEKT2, 60),
                  charField(jobs::ZA_BED, termsWidth),
                  memoField(jobs::ZU_TEXT),
                  integer(jobs::KW, 4),
                  charField(jobs::AUSFUEHR, longCharWidth),
                  charField(jobs::TITEL, 1),
                  integer(jobs::AUFMASS, 1),
                  charField(jobs::MWST, 1),
                  charField(jobs::ART, 1),
                  dateField(jobs::ANG_DAT),
                  dateField(jobs::AUF_DAT),
                  dateField(jobs::RE_DAT),
                  amount(jobs::G_BETRAG),
                  amount(jobs::G_EK),
                  amount(jobs::MARGE),
                  amount(jobs::P_MARGE),
                  dateField(jobs::LIE_DAT),
                  charField(jobs::LIEF, 40)},
                 {{"AUFTR_NR", jobs::NR}, {"KW", jobs::KW}, {"AUFDAT", jobs::AUF_DAT}},
                 {},
                 {}});

    // One of two tables with the flag set; the other is POSITION.DBF. Of its five pairs, MATSUCH
    // and SUCHWORT are both over SUCHWORT, and MATNR and MAT_NR are both over MAT_NR. The last
    // name is MATNR.
    t.push_back(
        {handles::materials,
         "MATERIAL.DBF",
         TableLevel::DBase4,
         true,
         {charField(materials::MAT_NR, articleNoWidth), charField(materials::TEXT_S, 40),
          memoField(materials::TEXT_M), charField(materials::ME, unitWidth), amount(materials::EK_PREIS),
          amount(materials::VK_PREIS), charField(materials::LIEFER, 40), charField(materials::SUCHWORT, 20),
          charField(materials::RAB_GR, 10), charField(materials::H_WARENG, 10), charField(materials::PE, 5),
          amount(materials::CU_ME), amount(materials::CU_PREIS), amount(materials::CU_GEWICHT),
          amount(materials::LO_MINUTEN), integer(materials::GRUPPE, 10)},
         {{"MATNR", materials::MAT_NR},
          {"MATSUCH", materials::SUCHWORT},
          {"MATTEXT", materials::TEXT_S},
          {"SUCHWORT", materials::SUCHWORT},
          {"MAT_NR", materials::MAT_NR}},
         {},
         "MATNR"});

    // AUF_NR, TIT_NR and POSITION have the same widths as in TITEL, AUFMASS and AUFMASS2, so a
    // position's numbers carry over between them. Of the four pairs, POSTIT is over TIT_NR and the
    // other three are over POSITION.
    t.push_back({handles::positions,
                 "POSITION.DBF",
                 TableLevel::DBase3,
                 true,
                 {integer(positions::AUF_NR, jobNoWidth),
                  integer(positions::TIT_NR, titleNoWidth),
                  integer(positions::POSITION, positionNoWidth),
                  charField(positions::E_POS, 1),
                  charField(positions::TEXT_NR, articleNoWidth),
                  charField(positions::EINHEIT, unitWidth),
                  memoField(positions::TEXT),
                  charField(positions::KU_TEXT, 40),
                  amount(positions::MENGE),
                  amount(positions::MAT_VK),
                  amount(positions::MAT_EK),
                  amount(positions::LOHN_VK),
                  amount(positions::LOHN_EK),
                  amount(positions::MASCH_VK),
                  amount(positions::MASCH_EK),
                  amount(positions::FREMD_VK),
                  amount(positions::FREMD_EK),
                  amount(positions::E_PREIS),
                  amount(positions::G_PREIS),
                  amount(positions::E_EINK),
                  amount(positions::G_EINK),
                  amount(positions::G_MARGE),
                  amount(positions::AW),
                  amount(positions::REST),
                  amount(positions::GELIEFERT),
                  amount(positions::LIEFERN),
                  amount(positions::CU_SUMME),
                  charField(positions::PFLANZLO, 10),
                  amount(positions::PL_PROZ)},
                 {{"POSNR", positions::POSITION},
                  {"POSTIT", positions::TIT_NR},
                  {"TIT_NR", positions::POSITION},
                  {"TIT_NR;POS", positions::POSITION}},
                 {},
                 "POSNR"});

    // No pairs. AUFNR and RECHNR have the job-number and invoice-number widths, the rates and
    // surcharges are amounts with six decimals, the texts are memos, and BB is the only logical
    // field in the catalogue.
    t.push_back({handles::masterData,
                 "RECHN_NR.DBF",
                 TableLevel::DBase3,
                 false,
                 {integer(masterData::AUFNR, jobNoWidth),
                  integer(masterData::RECHNR, invoiceNoWidth),
                  amount(masterData::LOHN),
                  amount(masterData::M_KALK),
                  amount(masterData::L_KALK),
                  amount(masterData::F_KALK),
                  amount(masterData::GKO_LO),
                  amount(masterData::GKO_MA),
                  amount(masterData::GKO_VERW),
                  amount(masterData::MWSTSATZ),
                  charField(masterData::FIRMA, 60),
                  charField(masterData::STRASSE, 60),
                  charField(masterData::ORT, 60),
                  charField(masterData::TEL, 30),
                  charField(masterData::FAX, 30),
                  charField(masterData::MAIL, 60),
                  charField(masterData::BANK, 60),
                  charField(masterData::BLZ, 20),
                  charField(masterData::KONTO, 40),
                  charField(masterData::STEUER_NR, 30),
                  charField(masterData::STEUER_ID, 30),
                  charField(masterData::LOGO, 20),
                  logicalField(masterData::BB),
                  charField(masterData::ZAHLUNG, termsWidth),
                  memoField(masterData::ANG_ANF1),
                  memoField(masterData::ANG_END1),
                  memoField(masterData::AUF_ANF1),
                  memoField(masterData::AUF_END1),
                  memoField(masterData::RE_ANF1),
                  memoField(masterData::RE_END1),
                  memoField(masterData::ABSCH_T1),
                  memoField(masterData::TEIL1),
                  memoField(masterData::TEIL2),
                  charField(masterData::TEILZAH, termsWidth),
                  memoField(masterData::NT_ANG_ANF),
                  memoField(masterData::NT_ANG_END),
                  memoField(masterData::NT_AUF_ANF),
                  memoField(masterData::NT_AUF_END),
                  memoField(masterData::MAHN1),
                  memoField(masterData::MAHN2),
                  memoField(masterData::MAHN3)},
                 {},
                 {},
                 {}});

    // TEXT_NR has the article width, the same as MATERIAL.MAT_NR and POSITION.TEXT_NR. Its two
    // pairs are over TEXT_NR and SUCH_TEX1.
    t.push_back(
        {handles::serviceTexts,
         "TEXT.DBF",
         TableLevel::DBase3,
         false,
         {charField(serviceTexts::TEXT_NR, articleNoWidth), charField(serviceTexts::ME, unitWidth),
          charField(serviceTexts::SUCH_TEX1, 60), charField(serviceTexts::SUCH_TEX2, 60),
          memoField(serviceTexts::TEXT2), amount(serviceTexts::LO_VOR), amount(serviceTexts::LOHN_EK),
          amount(serviceTexts::LOHN_VK), amount(serviceTexts::MAT_EK), amount(serviceTexts::MAT_VK),
          amount(serviceTexts::MASCH_EK), amount(serviceTexts::MASCH_VK), amount(serviceTexts::FREMD_EK),
          amount(serviceTexts::FREMD_VK), charField(serviceTexts::MATERIAL, 1)},
         {{"TEXTNR", serviceTexts::TEXT_NR}, {"SUCHTEXT", serviceTexts::SUCH_TEX1}},
         {},
         {}});

    // RNR has the invoice width used in RECHNUNG, RECH01 to RECH03 and ZAHLUNG. MS holds up to
    // four digits. The single pair "OP" is over KUNDE.
    t.push_back(
        {handles::openItems,
         "OP.DBF",
         TableLevel::DBase4,
         false,
         {integer(openItems::RNR, invoiceNoWidth), dateField(openItems::RDAT),
          charField(openItems::KUNDE, customerKeyWidth), amount(openItems::RBETRAG), amount(openItems::RZAHL),
          amount(openItems::ROFFEN), integer(openItems::MS, 4), dateField(openItems::LMAHN)},
         {{"OP", openItems::KUNDE}},
         {},
         {}});

    // The only table with no pairs whose list and last name are both set, each to titleIndexFile.
    t.push_back({handles::titles,
                 "TITEL.DBF",
                 TableLevel::DBase3,
                 false,
                 {integer(titles::AUF_NR, jobNoWidth), integer(titles::TIT_NR, titleNoWidth),
                  charField(titles::TIT_TEXT, 40)},
                 {},
                 {titleIndexFile},
                 titleIndexFile});

    // The AUFMASS text has the widest character width dBase allows. The pair AUFMASS is over
    // AUF_NR, and it is also the last name.
    t.push_back({handles::measureLines,
                 "AUFMASS.DBF",
                 TableLevel::DBase4,
                 false,
                 {integer(measureLines::AUF_NR, jobNoWidth), integer(measureLines::TITEL, titleNoWidth),
                  integer(measureLines::POSITION, positionNoWidth), charField(measureLines::E_POS, 1),
                  charField(measureLines::KZ, 1), charField(measureLines::AUFMASS, longCharWidth),
                  amount(measureLines::MENGE), charField(measureLines::ME, unitWidth),
                  charField(measureLines::POS_NEG, 1)},
                 {{"AUFMASS", measureLines::AUF_NR}},
                 {},
                 "AUFMASS"});

    // The lower-case extension does not matter for lookups, because specByFileName ignores case,
    // so "AUFMASS2.DBF" finds this entry.
    t.push_back({handles::measureTexts,
                 "AUFMASS2.dbf",
                 TableLevel::DBase4,
                 false,
                 {integer(measureTexts::AUF_NR, jobNoWidth), integer(measureTexts::TITEL, titleNoWidth),
                  integer(measureTexts::POSITION, positionNoWidth), charField(measureTexts::E_POS, 1),
                  memoField(measureTexts::POS_TEXT)},
                 {{"AUFMASS2", measureTexts::AUF_NR}},
                 {},
                 "AUFMASS2"});

    // AUFTRAG has the job-number width, so it holds any NR of AUFTRAG.DBF. NETTO, MWST, BRUTTO and
    // ERTRAG are amounts with six decimals.
    t.push_back(
        {handles::invoiceRegister,
         "RECHNUNG.DBF",
         TableLevel::DBase4,
         false,
         {integer(invoiceRegister::RNR, invoiceNoWidth), dateField(invoiceRegister::DATUM),
          charField(invoiceRegister::KUNDE, customerKeyWidth), integer(invoiceRegister::AUFTRAG, jobNoWidth),
          amount(invoiceRegister::NETTO), amount(invoiceRegister::MWST), amount(invoiceRegister::BRUTTO),
          amount(invoiceRegister::ERTRAG), charField(invoiceRegister::ABSCHLAG, 1)},
         {},
         {},
         {}});

    // TEXT_NR and MAT_NR both have the article width, so either number fits whatever ART marks the
    // line as.
    t.push_back(
        {handles::serviceTextMaterials,
         "TEXT2.DBF",
         TableLevel::DBase4,
         false,
         {charField(serviceTextMaterials::TEXT_NR, articleNoWidth), charField(serviceTextMaterials::ART, 1),
          charField(serviceTextMaterials::MAT_NR, articleNoWidth), charField(serviceTextMaterials::TEXT, 60),
          amount(serviceTextMaterials::MENGE), charField(serviceTextMaterials::EINHEIT, unitWidth),
          amount(serviceTextMaterials::EINKAUF), amount(serviceTextMaterials::PREIS)},
         {},
         {},
         {}});

    // NR holds up to six digits (personNoWidth); LOHN, ZEIT and FAKTUR are amounts with six
    // decimals.
    t.push_back({handles::personnel,
                 "PERSONAL.dbf",
                 TableLevel::DBase4,
                 false,
                 {integer(personnel::NR, personNoWidth), charField(personnel::NAME, nameWidth),
                  amount(personnel::LOHN), amount(personnel::ZEIT), amount(personnel::FAKTUR)},
                 {},
                 {},
                 {}});

    // NR has the same width as in PERSONAL.dbf. KENNZEI holds 15 characters.
    t.push_back({handles::machines,
                 "MASCHINE.DBF",
                 TableLevel::DBase4,
                 false,
                 {integer(machines::NR, personNoWidth), charField(machines::TEXT, nameWidth),
                  charField(machines::KENNZEI, 15), amount(machines::K_PREIS), amount(machines::STD_EK),
                  amount(machines::STD_VK), amount(machines::NUTZ_STD), amount(machines::LFD_KO)},
                 {},
                 {},
                 {}});

    // TEXT holds a position text as well (the take-over from the daily report compares it with the
    // whole position text), so it is a memo rather than a character field that would cut it.
    t.push_back({handles::dailyReports,
                 "RAPPORT.DBF",
                 TableLevel::DBase3,
                 false,
                 {integer(dailyReports::AUF_NR, jobNoWidth), dateField(dailyReports::DATUM),
                  integer(dailyReports::ART, 2), charField(dailyReports::ART2, 1),
                  charField(dailyReports::MA_NR, articleNoWidth), memoField(dailyReports::TEXT),
                  amount(dailyReports::MENGE), amount(dailyReports::E_PREIS),
                  integer(dailyReports::TITEL, titleNoWidth), integer(dailyReports::POSIT, positionNoWidth)},
                 {},
                 {},
                 {}});

    // AUF_NR and KUNDE take the shared job and customer widths; every result column is an amount
    // with six decimals.
    t.push_back({handles::postCalculations,
                 "KALKULA.dbf",
                 TableLevel::DBase4,
                 false,
                 {integer(postCalculations::AUF_NR, jobNoWidth),
                  charField(postCalculations::KUNDE, customerKeyWidth), amount(postCalculations::ERLOES),
                  amount(postCalculations::MAT_EK), amount(postCalculations::PER_EK),
                  amount(postCalculations::MAS_EK), amount(postCalculations::FRE_EK),
                  amount(postCalculations::GEMEIN), amount(postCalculations::GEWINN)},
                 {},
                 {},
                 {}});

    // The address fields repeat the widths of AUFTRAG and KUNDEN, and AUSFUEHR is as wide as in
    // AUFTRAG, so a job's values fit unchanged. TOT holds up to four digits.
    t.push_back(
        {handles::invoiceCopies,
         "RECH01.dbf",
         TableLevel::DBase4,
         false,
         {integer(invoiceCopies::RNR, invoiceNoWidth), dateField(invoiceCopies::DATUM),
          integer(invoiceCopies::AUF_NR, jobNoWidth), charField(invoiceCopies::KUNDE, customerKeyWidth),
          charField(invoiceCopies::NAME, nameWidth), charField(invoiceCopies::STRASSE, streetWidth),
          charField(invoiceCopies::PLZ, postcodeWidth), charField(invoiceCopies::ORT, townWidth),
          charField(invoiceCopies::TIT, 1), charField(invoiceCopies::AUSFUEHR, longCharWidth),
          amount(invoiceCopies::NETTO), amount(invoiceCopies::MWST), amount(invoiceCopies::BRUTTO),
          charField(invoiceCopies::PAR_13, 1), charField(invoiceCopies::PRIVAT, 1),
          charField(invoiceCopies::LOHN, 1), charField(invoiceCopies::A_Z, 1), integer(invoiceCopies::TOT, 4),
          charField(invoiceCopies::V_ABSCHLAG, 1)},
         {},
         {},
         {}});

    // RNR, TIT and POS share the invoice, title and position widths; TEXT is a memo, and TEXT_K is
    // 40 characters like POSITION.KU_TEXT.
    t.push_back(
        {handles::invoiceCopyLines,
         "RECH02.dbf",
         TableLevel::DBase4,
         false,
         {integer(invoiceCopyLines::RNR, invoiceNoWidth), integer(invoiceCopyLines::TIT, titleNoWidth),
          integer(invoiceCopyLines::POS, positionNoWidth), charField(invoiceCopyLines::E_P, 1),
          memoField(invoiceCopyLines::TEXT), charField(invoiceCopyLines::TEXT_K, 40),
          charField(invoiceCopyLines::EINH, unitWidth), amount(invoiceCopyLines::ME),
          amount(invoiceCopyLines::E_PREIS), amount(invoiceCopyLines::G_PREIS), amount(invoiceCopyLines::MAT),
          amount(invoiceCopyLines::LOHN), charField(invoiceCopyLines::TEXT_NR, articleNoWidth)},
         {},
         {},
         {}});

    // AUF_NR holds the invoice number here, so it is as wide as RNR.
    t.push_back(
        {handles::invoiceCopyTitles,
         "RECH03.DBF",
         TableLevel::DBase4,
         false,
         {integer(invoiceCopyTitles::AUF_NR, invoiceNoWidth),
          integer(invoiceCopyTitles::TIT_NR, titleNoWidth), charField(invoiceCopyTitles::TIT_TEXT, 40)},
         {},
         {},
         {}});

    // Only two character fields, 10 and 60 wide, and no pairs.
    t.push_back({handles::productGroups,
                 "wgruppe.dbf",
                 TableLevel::DBase4,
                 false,
                 {charField(productGroups::E_NR, 10), charField(productGroups::E_TEXT, 60)},
                 {},
                 {},
                 {}});

    // RABATT is an amount with six decimals.
    t.push_back({handles::discountGroups,
                 "R_GRUPPE.dbf",
                 TableLevel::DBase4,
                 false,
                 {charField(discountGroups::R_GR, 10), charField(discountGroups::BEZEICH, 60),
                  amount(discountGroups::RABATT)},
                 {},
                 {},
                 {}});

    // What e-invoices need beyond the firm's and the customers' own tables, which other dBase tools
    // read and so keep their layout: one record with KUNDE empty for the firm (IBAN, BIC, its
    // electronic address), one per customer who wants e-invoices (e-mail, buyer reference or
    // Leitweg-ID, VAT id, public buyer, the chosen form P paper / Z PDF with e-invoice / X XRechnung).
    t.push_back({handles::einvoiceSettings,
                 "E_RECH.DBF",
                 TableLevel::DBase4,
                 false,
                 {charField(einvoiceSettings::KUNDE, customerKeyWidth), charField(einvoiceSettings::IBAN, 34),
                  charField(einvoiceSettings::BIC, 11), charField(einvoiceSettings::E_ADRESSE, 100),
                  charField(einvoiceSettings::E_MAIL, 100), charField(einvoiceSettings::LEITWEG, 50),
                  charField(einvoiceSettings::UST_ID, 20), charField(einvoiceSettings::OEFFENTL, 1),
                  charField(einvoiceSettings::FORM, 1)},
                 {},
                 {},
                 {}});

    // The logs that make the books traceable. Entries are only ever appended; each carries the hash
    // of the entry before it, so that an entry changed or removed breaks the chain.
    constexpr int hashWidth = 64; // SHA-256 in hex
    // ZEIT is 8 characters for HH:mm:ss. DATEI holds the path relative to the data folder in up to
    // 200 characters. GROESSE holds up to 12 digits. SHA256, VORHASH and HASH take 64 hex
    // characters each.
    t.push_back({handles::archiveLog,
                 "ARCHIV.DBF",
                 TableLevel::DBase4,
                 false,
                 {integer(archiveLog::NR, invoiceNoWidth), charField(archiveLog::ART, 30),
                  dateField(archiveLog::DATUM), charField(archiveLog::ZEIT, 8), charField(archiveLog::RECHNER, 40),
                  charField(archiveLog::BENUTZER, 40), charField(archiveLog::DATEI, 200),
                  integer(archiveLog::GROESSE, 12), charField(archiveLog::SHA256, hashWidth),
                  charField(archiveLog::VORHASH, hashWidth), charField(archiveLog::HASH, hashWidth)},
                 {},
                 {},
                 {}});
    // TABELLE is 12 characters, enough for an 8.3 name such as AUFMASS2.dbf. SCHLUESSEL holds keys
    // like "RNR=322" in up to 40 characters. ALT and NEU are 254 characters, matching the cut in
    // logChange.
    t.push_back({handles::changeLog,
                 "AENDLOG.DBF",
                 TableLevel::DBase4,
                 false,
                 {dateField(changeLog::DATUM), charField(changeLog::ZEIT, 8), charField(changeLog::RECHNER, 40),
                  charField(changeLog::BENUTZER, 40), charField(changeLog::TABELLE, 12),
                  charField(changeLog::SCHLUESSEL, 40), charField(changeLog::VORGANG, 40),
                  charField(changeLog::ALT, longCharWidth), charField(changeLog::NEU, longCharWidth),
                  charField(changeLog::VORHASH, hashWidth), charField(changeLog::HASH, hashWidth)},
                 {},
                 {},
                 {}});
    // RNR has the invoice width and KUNDE the customer width used in OP.DBF; BETRAG is an amount.
    t.push_back({handles::payments,
                 "ZAHLUNG.DBF",
                 TableLevel::DBase4,
                 false,
                 {integer(payments::RNR, invoiceNoWidth), dateField(payments::DATUM),
                  charField(payments::KUNDE, customerKeyWidth), amount(payments::BETRAG)},
                 {},
                 {},
                 {}});
    // The settings of the backup: one record (the folder of the backups, the generations kept there,
    // the days after which the program offers a backup at its end, the day of the last one).
    t.push_back({handles::backupSettings,
                 "SICHER.DBF",
                 TableLevel::DBase4,
                 false,
                 {charField(backupSettings::ORDNER, 254), integer(backupSettings::ANZAHL, 3),
                  integer(backupSettings::TAGE, 3), dateField(backupSettings::LETZTE)},
                 {},
                 {},
                 {}});

    // The 26 specs, in the order the lookups search them.
    return t;
}

} // namespace

// Field names match case-insensitively. The pointer points into this spec's own field list, and
// the result is null when no field has the name.
const dbf::FieldDef* TableSpec::field(const QString& name) const {
    for (const auto& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

// Built on the first call and never changed afterwards; C++ makes that first initialisation happen
// once even across threads, so pointers returned by the lookups stay valid.
const std::vector<TableSpec>& catalogue() {
    static const std::vector<TableSpec> tables = build();
    return tables;
}

// Handles compare exactly and case-sensitively; null when no spec has the handle.
const TableSpec* specByHandle(const QString& handle) {
    for (const auto& spec : catalogue())
        if (spec.handle == handle) return &spec;
    return nullptr;
}

// File names compare case-insensitively, because the catalogue mixes upper- and lower-case names
// such as PERSONAL.dbf.
const TableSpec* specByFileName(const QString& fileName) {
    for (const auto& spec : catalogue())
        if (spec.fileName.compare(fileName, Qt::CaseInsensitive) == 0) return &spec;
    return nullptr;
}

// Besides the tables catalogue.h names, the payments and the two logs hold booked data.
bool holdsBookedData(const QString& handle) {
    // Exactly nine handles count as holding booked data.
    return handle == handles::masterData || handle == handles::invoiceRegister || handle == handles::openItems ||
           handle == handles::invoiceCopies || handle == handles::invoiceCopyLines ||
           handle == handles::invoiceCopyTitles || handle == handles::archiveLog || handle == handles::changeLog ||
           handle == handles::payments;
}

} // namespace store
