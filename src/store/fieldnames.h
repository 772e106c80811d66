/*
 * Gives each table handle and each column of the program's dBase tables one named QString, grouped
 * in one namespace per table. Database's constructor stores a dbf::Table for every catalogue entry
 * under its handle string, and accessors such as kunden() or rechnNr() fetch it again through the
 * handles constants, so these strings are the keys of that map. The field constants are what code
 * passes to the table API and what catalogue.h joins into key expressions, as titleIndexKey does.
 * Equal column names in different tables are equal strings, so the namespace records the table but
 * the compiler does not check it.
 */
#pragma once

#include <QString>

// The names of the tables' handles and of every field of every table, each written once. The
// catalogue builds its tables from them and the rest of the program names fields through them,
// so a misspelt field is a compile error instead of a dbf::Error at run time.
//
// The constants are QStrings over static data (QStringLiteral): passing one to the table API, which
// takes const QString&, neither allocates nor counts references.
// Field constants keep the German column names of the files; the namespaces say which table.
namespace store {

// The main window's handle names; the two DATANORM group tables have names of their own.
namespace handles {
// Handles are matched exactly: Database::table() searches a std::map keyed by QString, whose
// ordering is case-sensitive, so "dbf1" finds nothing and throws dbf::Error. Being inline
// variables, the constants are one object each for the whole program, not one copy per file that
// includes this header.
inline const QString customers = QStringLiteral("Dbf1");             // KUNDEN.DBF
inline const QString jobs = QStringLiteral("Dbf2");                  // AUFTRAG.DBF
inline const QString materials = QStringLiteral("Dbf3");             // MATERIAL.DBF
inline const QString positions = QStringLiteral("Dbf4");             // POSITION.DBF
// Database::rechnNr() fetches this handle. In read-write use, open() appends a record with
// MasterData's defaults only when first() leaves the table at eof, so an existing record is kept
// as it is and a filled file never gets a second one from there.
inline const QString masterData = QStringLiteral("Dbf5");            // RECHN_NR.DBF
inline const QString serviceTexts = QStringLiteral("Dbf6");          // TEXT.DBF
inline const QString openItems = QStringLiteral("Dbf7");             // OP.DBF
inline const QString titles = QStringLiteral("Dbf8");                // TITEL.DBF
inline const QString measureLines = QStringLiteral("Dbf9");          // AUFMASS.DBF
// The case of a file name in the folder does not matter: Database::filePath() tries the name as
// given, then looks for a directory entry equal to it without regard to case, so a table listed as
// "AUFMASS2.dbf" is found when the folder holds "AUFMASS2.DBF", and createMissing() makes no empty
// second file beside it.
inline const QString measureTexts = QStringLiteral("Dbf9a");         // AUFMASS2.dbf
inline const QString invoiceRegister = QStringLiteral("Dbf9b");      // RECHNUNG.DBF
inline const QString serviceTextMaterials = QStringLiteral("Dbf9c"); // TEXT2.DBF
inline const QString personnel = QStringLiteral("Dbf9d");            // PERSONAL.dbf
inline const QString machines = QStringLiteral("Dbf9e");             // MASCHINE.DBF
inline const QString dailyReports = QStringLiteral("Dbf9f");         // RAPPORT.DBF
inline const QString postCalculations = QStringLiteral("Dbf9g");     // KALKULA.dbf
inline const QString invoiceCopies = QStringLiteral("Dbf9h");        // RECH01.dbf
inline const QString invoiceCopyLines = QStringLiteral("Dbf9i");     // RECH02.dbf
// Constructing a Database makes one closed dbf::Table per catalogue entry and sets its QObject
// name to the handle string, so this text is also the object name of the table behind it.
inline const QString invoiceCopyTitles = QStringLiteral("Dbf9j");    // RECH03.DBF
// These two handles leave the Dbf numbering; the catalogue places their tables after the main
// window's handles, and Database returns them from wgruppe() and rGruppe().
inline const QString productGroups = QStringLiteral("wgruppe");      // wgruppe.dbf
inline const QString discountGroups = QStringLiteral("rgruppe");     // R_GRUPPE.dbf
// Database has no named accessor for this handle or the next one; code reaches them with
// table(handles::einvoiceSettings) or table(handles::backupSettings), and openAll() opens them
// with the rest because it walks the whole catalogue.
inline const QString einvoiceSettings = QStringLiteral("erechnung"); // E_RECH.DBF
inline const QString backupSettings = QStringLiteral("sicherung");    // SICHER.DBF
} // namespace handles

// KUNDEN.DBF: the customers
namespace customers {
// KUNDE here, jobs::KUNDE, openItems::KUNDE and the other KUNDE constants hold the same text, so
// handing a customers constant to the job table compiles and reaches the job table's KUNDE column;
// only a name declared in no namespace fails to compile.
inline const QString KUNDE = QStringLiteral("KUNDE");
inline const QString ANREDE = QStringLiteral("ANREDE");
inline const QString NAME1 = QStringLiteral("NAME1");
inline const QString NAME2 = QStringLiteral("NAME2");
inline const QString STRASSE = QStringLiteral("STRASSE");
inline const QString PLZ = QStringLiteral("PLZ");
inline const QString ORT = QStringLiteral("ORT");
inline const QString K_NUMMER = QStringLiteral("K_NUMMER");
inline const QString TELEFON = QStringLiteral("TELEFON");
inline const QString TELEFAX = QStringLiteral("TELEFAX");
inline const QString KU_SEIT = QStringLiteral("KU_SEIT");
inline const QString UMSATZ_DM = QStringLiteral("UMSATZ_DM");
// A dBase field name has at most ten characters, so LETZTER_UM, with exactly ten, is as long as a
// name may be; CU_GEWICHT, LO_MINUTEN, NT_ANG_ANF and V_ABSCHLAG are at that limit too, and a
// longer constant cannot name a column of these files.
inline const QString LETZTER_UM = QStringLiteral("LETZTER_UM");
} // namespace customers

// AUFTRAG.DBF: the jobs, from quote to final invoice
namespace jobs {
inline const QString NR = QStringLiteral("NR");
inline const QString KUNDE = QStringLiteral("KUNDE");
inline const QString ANREDE = QStringLiteral("ANREDE");
inline const QString NAME = QStringLiteral("NAME");
inline const QString NAME2 = QStringLiteral("NAME2");
inline const QString STRASSE = QStringLiteral("STRASSE");
inline const QString PLZ = QStringLiteral("PLZ");
inline const QString ORT = QStringLiteral("ORT");
inline const QString L_NAME = QStringLiteral("L_NAME");
inline const QString L_STRASSE = QStringLiteral("L_STRASSE");
inline const QString L_PLZ = QStringLiteral("L_PLZ");
inline const QString L_ORT = QStringLiteral("L_ORT");
inline const QString OBJEKT = QStringLiteral("OBJEKT");
inline const QString OBJEKT2 = QStringLiteral("OBJEKT2");
inline const QString ZA_BED = QStringLiteral("ZA_BED");
inline const QString ZU_TEXT = QStringLiteral("ZU_TEXT");
inline const QString KW = QStringLiteral("KW");
inline const QString AUSFUEHR = QStringLiteral("AUSFUEHR");
inline const QString TITEL = QStringLiteral("TITEL");
inline const QString AUFMASS = QStringLiteral("AUFMASS");
inline const QString MWST = QStringLiteral("MWST");
inline const QString ART = QStringLiteral("ART");
inline const QString ANG_DAT = QStringLiteral("ANG_DAT");
inline const QString AUF_DAT = QStringLiteral("AUF_DAT");
inline const QString RE_DAT = QStringLiteral("RE_DAT");
inline const QString G_BETRAG = QStringLiteral("G_BETRAG");
inline const QString G_EK = QStringLiteral("G_EK");
inline const QString MARGE = QStringLiteral("MARGE");
inline const QString P_MARGE = QStringLiteral("P_MARGE");
inline const QString LIE_DAT = QStringLiteral("LIE_DAT");
inline const QString LIEF = QStringLiteral("LIEF");
} // namespace jobs

// MATERIAL.DBF: the material catalogue
namespace materials {
inline const QString MAT_NR = QStringLiteral("MAT_NR");
inline const QString TEXT_S = QStringLiteral("TEXT_S");
inline const QString TEXT_M = QStringLiteral("TEXT_M");
inline const QString ME = QStringLiteral("ME");
inline const QString EK_PREIS = QStringLiteral("EK_PREIS");
inline const QString VK_PREIS = QStringLiteral("VK_PREIS");
inline const QString LIEFER = QStringLiteral("LIEFER");
inline const QString SUCHWORT = QStringLiteral("SUCHWORT");
inline const QString RAB_GR = QStringLiteral("RAB_GR");
inline const QString H_WARENG = QStringLiteral("H_WARENG");
inline const QString PE = QStringLiteral("PE");
inline const QString CU_ME = QStringLiteral("CU_ME");
inline const QString CU_PREIS = QStringLiteral("CU_PREIS");
inline const QString CU_GEWICHT = QStringLiteral("CU_GEWICHT");
inline const QString LO_MINUTEN = QStringLiteral("LO_MINUTEN");
inline const QString GRUPPE = QStringLiteral("GRUPPE");
} // namespace materials

// POSITION.DBF: the positions of every job
namespace positions {
inline const QString AUF_NR = QStringLiteral("AUF_NR");
// AUF_NR and TIT_NR here are the same strings as the two fields of the title index key. The names
// differ elsewhere: TITEL in measureLines, measureTexts and dailyReports, TIT in invoiceCopies and
// invoiceCopyLines, so a key or filter meant for one of those tables has to be built from that
// table's own constants.
inline const QString TIT_NR = QStringLiteral("TIT_NR");
inline const QString POSITION = QStringLiteral("POSITION");
inline const QString E_POS = QStringLiteral("E_POS");
inline const QString TEXT_NR = QStringLiteral("TEXT_NR");
inline const QString EINHEIT = QStringLiteral("EINHEIT");
inline const QString TEXT = QStringLiteral("TEXT");
inline const QString KU_TEXT = QStringLiteral("KU_TEXT");
inline const QString MENGE = QStringLiteral("MENGE");
inline const QString MAT_VK = QStringLiteral("MAT_VK");
inline const QString MAT_EK = QStringLiteral("MAT_EK");
inline const QString LOHN_VK = QStringLiteral("LOHN_VK");
inline const QString LOHN_EK = QStringLiteral("LOHN_EK");
inline const QString MASCH_VK = QStringLiteral("MASCH_VK");
inline const QString MASCH_EK = QStringLiteral("MASCH_EK");
inline const QString FREMD_VK = QStringLiteral("FREMD_VK");
inline const QString FREMD_EK = QStringLiteral("FREMD_EK");
inline const QString E_PREIS = QStringLiteral("E_PREIS");
inline const QString G_PREIS = QStringLiteral("G_PREIS");
inline const QString E_EINK = QStringLiteral("E_EINK");
inline const QString G_EINK = QStringLiteral("G_EINK");
inline const QString G_MARGE = QStringLiteral("G_MARGE");
inline const QString AW = QStringLiteral("AW");
inline const QString REST = QStringLiteral("REST");
inline const QString GELIEFERT = QStringLiteral("GELIEFERT");
inline const QString LIEFERN = QStringLiteral("LIEFERN");
inline const QString CU_SUMME = QStringLiteral("CU_SUMME");
inline const QString PFLANZLO = QStringLiteral("PFLANZLO");
inline const QString PL_PROZ = QStringLiteral("PL_PROZ");
} // namespace positions

// RECHN_NR.DBF: the one master-data record (firm, counters, factors, standard texts)
namespace masterData {
// These are the columns of the single record that Database::open() has MasterData::writeDefaults()
// fill when the table is empty; which of them get a default value is settled there.
inline const QString AUFNR = QStringLiteral("AUFNR");
inline const QString RECHNR = QStringLiteral("RECHNR");
inline const QString LOHN = QStringLiteral("LOHN");
inline const QString M_KALK = QStringLiteral("M_KALK");
inline const QString L_KALK = QStringLiteral("L_KALK");
inline const QString F_KALK = QStringLiteral("F_KALK");
inline const QString GKO_LO = QStringLiteral("GKO_LO");
inline const QString GKO_MA = QStringLiteral("GKO_MA");
inline const QString GKO_VERW = QStringLiteral("GKO_VERW");
inline const QString MWSTSATZ = QStringLiteral("MWSTSATZ");
inline const QString FIRMA = QStringLiteral("FIRMA");
inline const QString STRASSE = QStringLiteral("STRASSE");
inline const QString ORT = QStringLiteral("ORT");
inline const QString TEL = QStringLiteral("TEL");
inline const QString FAX = QStringLiteral("FAX");
inline const QString MAIL = QStringLiteral("MAIL");
inline const QString BANK = QStringLiteral("BANK");
inline const QString BLZ = QStringLiteral("BLZ");
inline const QString KONTO = QStringLiteral("KONTO");
inline const QString STEUER_NR = QStringLiteral("STEUER_NR");
inline const QString STEUER_ID = QStringLiteral("STEUER_ID");
inline const QString LOGO = QStringLiteral("LOGO");
inline const QString BB = QStringLiteral("BB");
inline const QString ZAHLUNG = QStringLiteral("ZAHLUNG");
inline const QString ANG_ANF1 = QStringLiteral("ANG_ANF1");
inline const QString ANG_END1 = QStringLiteral("ANG_END1");
inline const QString AUF_ANF1 = QStringLiteral("AUF_ANF1");
inline const QString AUF_END1 = QStringLiteral("AUF_END1");
inline const QString RE_ANF1 = QStringLiteral("RE_ANF1");
inline const QString RE_END1 = QStringLiteral("RE_END1");
inline const QString ABSCH_T1 = QStringLiteral("ABSCH_T1");
inline const QString TEIL1 = QStringLiteral("TEIL1");
inline const QString TEIL2 = QStringLiteral("TEIL2");
inline const QString TEILZAH = QStringLiteral("TEILZAH");
inline const QString NT_ANG_ANF = QStringLiteral("NT_ANG_ANF");
inline const QString NT_ANG_END = QStringLiteral("NT_ANG_END");
inline const QString NT_AUF_ANF = QStringLiteral("NT_AUF_ANF");
inline const QString NT_AUF_END = QStringLiteral("NT_AUF_END");
inline const QString MAHN1 = QStringLiteral("MAHN1");
inline const QString MAHN2 = QStringLiteral("MAHN2");
inline const QString MAHN3 = QStringLiteral("MAHN3");
} // namespace masterData

// TEXT.DBF: the service texts
namespace serviceTexts {
// TEXT_NR is the same string here, in positions, serviceTextMaterials and invoiceCopyLines, so the
// four constants are interchangeable as text; the namespaced copies only keep each use tied to the
// table it reads.
inline const QString TEXT_NR = QStringLiteral("TEXT_NR");
inline const QString ME = QStringLiteral("ME");
inline const QString SUCH_TEX1 = QStringLiteral("SUCH_TEX1");
inline const QString SUCH_TEX2 = QStringLiteral("SUCH_TEX2");
inline const QString TEXT2 = QStringLiteral("TEXT2");
inline const QString LO_VOR = QStringLiteral("LO_VOR");
inline const QString LOHN_EK = QStringLiteral("LOHN_EK");
inline const QString LOHN_VK = QStringLiteral("LOHN_VK");
inline const QString MAT_EK = QStringLiteral("MAT_EK");
inline const QString MAT_VK = QStringLiteral("MAT_VK");
inline const QString MASCH_EK = QStringLiteral("MASCH_EK");
inline const QString MASCH_VK = QStringLiteral("MASCH_VK");
inline const QString FREMD_EK = QStringLiteral("FREMD_EK");
inline const QString FREMD_VK = QStringLiteral("FREMD_VK");
inline const QString MATERIAL = QStringLiteral("MATERIAL");
} // namespace serviceTexts

// OP.DBF: the open items
namespace openItems {
inline const QString RNR = QStringLiteral("RNR");
inline const QString RDAT = QStringLiteral("RDAT");
inline const QString KUNDE = QStringLiteral("KUNDE");
inline const QString RBETRAG = QStringLiteral("RBETRAG");
inline const QString RZAHL = QStringLiteral("RZAHL");
inline const QString ROFFEN = QStringLiteral("ROFFEN");
inline const QString MS = QStringLiteral("MS");
inline const QString LMAHN = QStringLiteral("LMAHN");
} // namespace openItems

// TITEL.DBF: the titles of the jobs
namespace titles {
// catalogue.h joins this constant, a plus sign and TIT_NR into titleIndexKey, "AUF_NR+TIT_NR", the
// key given to TITNR.NDX when it is created; renaming either string changes that key and, in
// read-only use, the in-memory order ensureIndexFiles() defines when that file is missing.
inline const QString AUF_NR = QStringLiteral("AUF_NR");
inline const QString TIT_NR = QStringLiteral("TIT_NR");
inline const QString TIT_TEXT = QStringLiteral("TIT_TEXT");
} // namespace titles

// AUFMASS.DBF: the formula lines of the measurement sheets
namespace measureLines {
inline const QString AUF_NR = QStringLiteral("AUF_NR");
inline const QString TITEL = QStringLiteral("TITEL");
inline const QString POSITION = QStringLiteral("POSITION");
inline const QString E_POS = QStringLiteral("E_POS");
inline const QString KZ = QStringLiteral("KZ");
inline const QString AUFMASS = QStringLiteral("AUFMASS");
inline const QString MENGE = QStringLiteral("MENGE");
inline const QString ME = QStringLiteral("ME");
inline const QString POS_NEG = QStringLiteral("POS_NEG");
} // namespace measureLines

// AUFMASS2.dbf: the position texts of the measurement sheets
namespace measureTexts {
inline const QString AUF_NR = QStringLiteral("AUF_NR");
inline const QString TITEL = QStringLiteral("TITEL");
inline const QString POSITION = QStringLiteral("POSITION");
inline const QString E_POS = QStringLiteral("E_POS");
inline const QString POS_TEXT = QStringLiteral("POS_TEXT");
} // namespace measureTexts

// RECHNUNG.DBF: the invoice register
namespace invoiceRegister {
// RNR is spelled alike in openItems, invoiceRegister, invoiceCopies and invoiceCopyLines, so the
// same field name serves all four tables; the constant chosen only records which table is meant.
inline const QString RNR = QStringLiteral("RNR");
inline const QString DATUM = QStringLiteral("DATUM");
inline const QString KUNDE = QStringLiteral("KUNDE");
inline const QString AUFTRAG = QStringLiteral("AUFTRAG");
inline const QString NETTO = QStringLiteral("NETTO");
inline const QString MWST = QStringLiteral("MWST");
inline const QString BRUTTO = QStringLiteral("BRUTTO");
inline const QString ERTRAG = QStringLiteral("ERTRAG");
inline const QString ABSCHLAG = QStringLiteral("ABSCHLAG");
} // namespace invoiceRegister

// TEXT2.DBF: the material lists of the service texts
namespace serviceTextMaterials {
inline const QString TEXT_NR = QStringLiteral("TEXT_NR");
inline const QString ART = QStringLiteral("ART");
inline const QString MAT_NR = QStringLiteral("MAT_NR");
inline const QString TEXT = QStringLiteral("TEXT");
inline const QString MENGE = QStringLiteral("MENGE");
inline const QString EINHEIT = QStringLiteral("EINHEIT");
inline const QString EINKAUF = QStringLiteral("EINKAUF");
inline const QString PREIS = QStringLiteral("PREIS");
} // namespace serviceTextMaterials

// PERSONAL.dbf: the personnel
namespace personnel {
inline const QString NR = QStringLiteral("NR");
inline const QString NAME = QStringLiteral("NAME");
inline const QString LOHN = QStringLiteral("LOHN");
inline const QString ZEIT = QStringLiteral("ZEIT");
inline const QString FAKTUR = QStringLiteral("FAKTUR");
} // namespace personnel

// MASCHINE.DBF: the machines
namespace machines {
inline const QString NR = QStringLiteral("NR");
inline const QString TEXT = QStringLiteral("TEXT");
inline const QString KENNZEI = QStringLiteral("KENNZEI");
inline const QString K_PREIS = QStringLiteral("K_PREIS");
inline const QString STD_EK = QStringLiteral("STD_EK");
inline const QString STD_VK = QStringLiteral("STD_VK");
inline const QString NUTZ_STD = QStringLiteral("NUTZ_STD");
inline const QString LFD_KO = QStringLiteral("LFD_KO");
} // namespace machines

// RAPPORT.DBF: the daily reports
namespace dailyReports {
inline const QString AUF_NR = QStringLiteral("AUF_NR");
inline const QString DATUM = QStringLiteral("DATUM");
inline const QString ART = QStringLiteral("ART");
inline const QString ART2 = QStringLiteral("ART2");
inline const QString MA_NR = QStringLiteral("MA_NR");
inline const QString TEXT = QStringLiteral("TEXT");
inline const QString MENGE = QStringLiteral("MENGE");
inline const QString E_PREIS = QStringLiteral("E_PREIS");
inline const QString TITEL = QStringLiteral("TITEL");
// dailyReports spells this column POSIT, where positions, measureLines and measureTexts have
// POSITION and invoiceCopyLines has POS, so none of those constants names a column of this table.
inline const QString POSIT = QStringLiteral("POSIT");
} // namespace dailyReports

// KALKULA.dbf: the post-calculations of jobs
namespace postCalculations {
inline const QString AUF_NR = QStringLiteral("AUF_NR");
inline const QString KUNDE = QStringLiteral("KUNDE");
inline const QString ERLOES = QStringLiteral("ERLOES");
inline const QString MAT_EK = QStringLiteral("MAT_EK");
inline const QString PER_EK = QStringLiteral("PER_EK");
inline const QString MAS_EK = QStringLiteral("MAS_EK");
inline const QString FRE_EK = QStringLiteral("FRE_EK");
inline const QString GEMEIN = QStringLiteral("GEMEIN");
inline const QString GEWINN = QStringLiteral("GEWINN");
} // namespace postCalculations

// RECH01.dbf: the heads of the booked invoices' copies
namespace invoiceCopies {
inline const QString RNR = QStringLiteral("RNR");
inline const QString DATUM = QStringLiteral("DATUM");
inline const QString AUF_NR = QStringLiteral("AUF_NR");
inline const QString KUNDE = QStringLiteral("KUNDE");
inline const QString NAME = QStringLiteral("NAME");
inline const QString STRASSE = QStringLiteral("STRASSE");
inline const QString PLZ = QStringLiteral("PLZ");
inline const QString ORT = QStringLiteral("ORT");
inline const QString TIT = QStringLiteral("TIT");
inline const QString AUSFUEHR = QStringLiteral("AUSFUEHR");
inline const QString NETTO = QStringLiteral("NETTO");
inline const QString MWST = QStringLiteral("MWST");
inline const QString BRUTTO = QStringLiteral("BRUTTO");
inline const QString PAR_13 = QStringLiteral("PAR_13");
inline const QString PRIVAT = QStringLiteral("PRIVAT");
inline const QString LOHN = QStringLiteral("LOHN");
// Like every field constant in this header, A_Z holds only capital letters, digits and
// underscores, so csvCell() returns it unquoted when dumpCsv() writes the header line: none
// contains a comma, a quote or a line break.
inline const QString A_Z = QStringLiteral("A_Z");
inline const QString TOT = QStringLiteral("TOT");
inline const QString V_ABSCHLAG = QStringLiteral("V_ABSCHLAG");
} // namespace invoiceCopies

// RECH02.dbf: the lines of the booked invoices' copies
namespace invoiceCopyLines {
inline const QString RNR = QStringLiteral("RNR");
// A write to this table needs TIT and POS; positions::TIT_NR and positions::POSITION name no
// column here, and TableSpec::field() returns nullptr for such a name.
inline const QString TIT = QStringLiteral("TIT");
inline const QString POS = QStringLiteral("POS");
inline const QString E_P = QStringLiteral("E_P");
inline const QString TEXT = QStringLiteral("TEXT");
inline const QString TEXT_K = QStringLiteral("TEXT_K");
inline const QString EINH = QStringLiteral("EINH");
inline const QString ME = QStringLiteral("ME");
inline const QString E_PREIS = QStringLiteral("E_PREIS");
inline const QString G_PREIS = QStringLiteral("G_PREIS");
inline const QString MAT = QStringLiteral("MAT");
inline const QString LOHN = QStringLiteral("LOHN");
inline const QString TEXT_NR = QStringLiteral("TEXT_NR");
} // namespace invoiceCopyLines

// RECH03.DBF: the titles of the booked invoices' copies
namespace invoiceCopyTitles {
inline const QString AUF_NR = QStringLiteral("AUF_NR");
inline const QString TIT_NR = QStringLiteral("TIT_NR");
inline const QString TIT_TEXT = QStringLiteral("TIT_TEXT");
} // namespace invoiceCopyTitles

// wgruppe.dbf: the DATANORM product groups
namespace productGroups {
inline const QString E_NR = QStringLiteral("E_NR");
inline const QString E_TEXT = QStringLiteral("E_TEXT");
} // namespace productGroups

// R_GRUPPE.dbf: the DATANORM discount groups
namespace discountGroups {
inline const QString R_GR = QStringLiteral("R_GR");
inline const QString BEZEICH = QStringLiteral("BEZEICH");
inline const QString RABATT = QStringLiteral("RABATT");
} // namespace discountGroups

// E_RECH.DBF: what e-invoices need beyond the firm's and the customers' tables
namespace einvoiceSettings {
// KUNDE is the one name this table shares with other tables here; IBAN, BIC, E_ADRESSE, E_MAIL,
// LEITWEG, UST_ID, OEFFENTL and FORM appear in no other namespace, and masterData's mail column is
// MAIL, a different name in a different file.
inline const QString KUNDE = QStringLiteral("KUNDE");
inline const QString IBAN = QStringLiteral("IBAN");
inline const QString BIC = QStringLiteral("BIC");
inline const QString E_ADRESSE = QStringLiteral("E_ADRESSE");
inline const QString E_MAIL = QStringLiteral("E_MAIL");
inline const QString LEITWEG = QStringLiteral("LEITWEG");
inline const QString UST_ID = QStringLiteral("UST_ID");
inline const QString OEFFENTL = QStringLiteral("OEFFENTL");
inline const QString FORM = QStringLiteral("FORM");
} // namespace einvoiceSettings

// SICHER.DBF: where the backups go, how many are kept, when the program offers one
namespace backupSettings {
inline const QString ORDNER = QStringLiteral("ORDNER"); // the backup folder (a USB stick, a share)
inline const QString ANZAHL = QStringLiteral("ANZAHL"); // generations kept there
inline const QString TAGE = QStringLiteral("TAGE");     // days after which the program offers a backup at its end
inline const QString LETZTE = QStringLiteral("LETZTE"); // day of the last backup the program made
} // namespace backupSettings

} // namespace store
