#include "store/catalogue.h"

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
constexpr int positionNoWidth = 6; // position numbers
constexpr int personNoWidth = 6;   // personnel and machine numbers
constexpr int customerKeyWidth = 20;
constexpr int nameWidth = 40;
constexpr int streetWidth = 40;
constexpr int postcodeWidth = 10;
constexpr int townWidth = 40;
constexpr int articleNoWidth = 20; // material and service-text numbers (with import prefix)
constexpr int unitWidth = 10;
constexpr int termsWidth = 100;    // payment terms
constexpr int longCharWidth = 254; // the widest character field dBase allows

// Amounts, quantities, rates and minutes: wide, with six decimals, so nothing is rounded away.
dbf::FieldDef amount(const QString& name) {
    return numField(name, 18, 6);
}
dbf::FieldDef integer(const QString& name, int width) {
    return numField(name, width, 0);
}

std::vector<TableSpec> build() {
    std::vector<TableSpec> t;

    t.push_back(
        {"Dbf1",
         "KUNDEN.DBF",
         TableLevel::DBase4,
         false,
         {charField("KUNDE", customerKeyWidth), charField("ANREDE", 20), charField("NAME1", nameWidth),
          charField("NAME2", nameWidth), charField("STRASSE", streetWidth), charField("PLZ", postcodeWidth),
          charField("ORT", townWidth), charField("K_NUMMER", 15), charField("TELEFON", 25),
          charField("TELEFAX", 25), dateField("KU_SEIT"), amount("UMSATZ_DM"), dateField("LETZTER_UM")},
         {{"KUNDE", "KUNDE"}},
         {},
         "KUNDE"});

    t.push_back({"Dbf2",
                 "AUFTRAG.DBF",
                 TableLevel::DBase3,
                 false,
                 {integer("NR", jobNoWidth),
                  charField("KUNDE", customerKeyWidth),
                  charField("ANREDE", 20),
                  charField("NAME", nameWidth),
                  charField("NAME2", nameWidth),
                  charField("STRASSE", streetWidth),
                  charField("PLZ", postcodeWidth),
                  charField("ORT", townWidth),
                  charField("L_NAME", nameWidth),
                  charField("L_STRASSE", streetWidth),
                  charField("L_PLZ", postcodeWidth),
                  charField("L_ORT", townWidth),
                  charField("OBJEKT", 60),
                  charField("OBJEKT2", 60),
                  charField("ZA_BED", termsWidth),
                  memoField("ZU_TEXT"),
                  integer("KW", 4),
                  charField("AUSFUEHR", longCharWidth),
                  charField("TITEL", 1),
                  integer("AUFMASS", 1),
                  charField("MWST", 1),
                  charField("ART", 1),
                  dateField("ANG_DAT"),
                  dateField("AUF_DAT"),
                  dateField("RE_DAT"),
                  amount("G_BETRAG"),
                  amount("G_EK"),
                  amount("MARGE"),
                  amount("P_MARGE"),
                  dateField("LIE_DAT"),
                  charField("LIEF", 40)},
                 {{"AUFTR_NR", "NR"}, {"KW", "KW"}, {"AUFDAT", "AUF_DAT"}},
                 {},
                 {}});

    t.push_back({"Dbf3",
                 "MATERIAL.DBF",
                 TableLevel::DBase4,
                 true,
                 {charField("MAT_NR", articleNoWidth), charField("TEXT_S", 40), memoField("TEXT_M"),
                  charField("ME", unitWidth), amount("EK_PREIS"), amount("VK_PREIS"), charField("LIEFER", 40),
                  charField("SUCHWORT", 20), charField("RAB_GR", 10), charField("H_WARENG", 10),
                  charField("PE", 5), amount("CU_ME"), amount("CU_PREIS"), amount("CU_GEWICHT"),
                  amount("LO_MINUTEN"), integer("GRUPPE", 10)},
                 {{"MATNR", "MAT_NR"},
                  {"MATSUCH", "SUCHWORT"},
                  {"MATTEXT", "TEXT_S"},
                  {"SUCHWORT", "SUCHWORT"},
                  {"MAT_NR", "MAT_NR"}},
                 {},
                 "MATNR"});

    t.push_back(
        {"Dbf4",
         "POSITION.DBF",
         TableLevel::DBase3,
         true,
         {integer("AUF_NR", jobNoWidth),
          integer("TIT_NR", titleNoWidth),
          integer("POSITION", positionNoWidth),
          charField("E_POS", 1),
          charField("TEXT_NR", articleNoWidth),
          charField("EINHEIT", unitWidth),
          memoField("TEXT"),
          charField("KU_TEXT", 40),
          amount("MENGE"),
          amount("MAT_VK"),
          amount("MAT_EK"),
          amount("LOHN_VK"),
          amount("LOHN_EK"),
          amount("MASCH_VK"),
          amount("MASCH_EK"),
          amount("FREMD_VK"),
          amount("FREMD_EK"),
          amount("E_PREIS"),
          amount("G_PREIS"),
          amount("E_EINK"),
          amount("G_EINK"),
          amount("G_MARGE"),
          amount("AW"),
          amount("REST"),
          amount("GELIEFERT"),
          amount("LIEFERN"),
          amount("CU_SUMME"),
          charField("PFLANZLO", 10),
          amount("PL_PROZ")},
         {{"POSNR", "POSITION"}, {"POSTIT", "TIT_NR"}, {"TIT_NR", "POSITION"}, {"TIT_NR;POS", "POSITION"}},
         {},
         "POSNR"});

    t.push_back({"Dbf5",
                 "RECHN_NR.DBF",
                 TableLevel::DBase3,
                 false,
                 {integer("AUFNR", jobNoWidth),
                  integer("RECHNR", invoiceNoWidth),
                  amount("LOHN"),
                  amount("M_KALK"),
                  amount("L_KALK"),
                  amount("F_KALK"),
                  amount("GKO_LO"),
                  amount("GKO_MA"),
                  amount("GKO_VERW"),
                  amount("MWSTSATZ"),
                  charField("FIRMA", 60),
                  charField("STRASSE", 60),
                  charField("ORT", 60),
                  charField("TEL", 30),
                  charField("FAX", 30),
                  charField("MAIL", 60),
                  charField("BANK", 60),
                  charField("BLZ", 20),
                  charField("KONTO", 40),
                  charField("STEUER_NR", 30),
                  charField("STEUER_ID", 30),
                  charField("LOGO", 20),
                  logicalField("BB"),
                  charField("ZAHLUNG", termsWidth),
                  memoField("ANG_ANF1"),
                  memoField("ANG_END1"),
                  memoField("AUF_ANF1"),
                  memoField("AUF_END1"),
                  memoField("RE_ANF1"),
                  memoField("RE_END1"),
                  memoField("ABSCH_T1"),
                  memoField("TEIL1"),
                  memoField("TEIL2"),
                  charField("TEILZAH", termsWidth),
                  memoField("NT_ANG_ANF"),
                  memoField("NT_ANG_END"),
                  memoField("NT_AUF_ANF"),
                  memoField("NT_AUF_END"),
                  memoField("MAHN1"),
                  memoField("MAHN2"),
                  memoField("MAHN3")},
                 {},
                 {},
                 {}});

    t.push_back(
        {"Dbf6",
         "TEXT.DBF",
         TableLevel::DBase3,
         false,
         {charField("TEXT_NR", articleNoWidth), charField("ME", unitWidth), charField("SUCH_TEX1", 60),
          charField("SUCH_TEX2", 60), memoField("TEXT2"), amount("LO_VOR"), amount("LOHN_EK"),
          amount("LOHN_VK"), amount("MAT_EK"), amount("MAT_VK"), amount("MASCH_EK"), amount("MASCH_VK"),
          amount("FREMD_EK"), amount("FREMD_VK"), charField("MATERIAL", 1)},
         {{"TEXTNR", "TEXT_NR"}, {"SUCHTEXT", "SUCH_TEX1"}},
         {},
         {}});

    t.push_back({"Dbf7",
                 "OP.DBF",
                 TableLevel::DBase4,
                 false,
                 {integer("RNR", invoiceNoWidth), dateField("RDAT"), charField("KUNDE", customerKeyWidth),
                  amount("RBETRAG"), amount("RZAHL"), amount("ROFFEN"), integer("MS", 4), dateField("LMAHN")},
                 {{"OP", "KUNDE"}},
                 {},
                 {}});

    t.push_back({"Dbf8",
                 "TITEL.DBF",
                 TableLevel::DBase3,
                 false,
                 {integer("AUF_NR", jobNoWidth), integer("TIT_NR", titleNoWidth), charField("TIT_TEXT", 40)},
                 {},
                 {titleIndexFile},
                 titleIndexFile});

    t.push_back(
        {"Dbf9",
         "AUFMASS.DBF",
         TableLevel::DBase4,
         false,
         {integer("AUF_NR", jobNoWidth), integer("TITEL", titleNoWidth), integer("POSITION", positionNoWidth),
          charField("E_POS", 1), charField("KZ", 1), charField("AUFMASS", longCharWidth), amount("MENGE"),
          charField("ME", unitWidth), charField("POS_NEG", 1)},
         {{"AUFMASS", "AUF_NR"}},
         {},
         "AUFMASS"});

    t.push_back({"Dbf9a",
                 "AUFMASS2.dbf",
                 TableLevel::DBase4,
                 false,
                 {integer("AUF_NR", jobNoWidth), integer("TITEL", titleNoWidth),
                  integer("POSITION", positionNoWidth), charField("E_POS", 1), memoField("POS_TEXT")},
                 {{"AUFMASS2", "AUF_NR"}},
                 {},
                 "AUFMASS2"});

    t.push_back({"Dbf9b",
                 "RECHNUNG.DBF",
                 TableLevel::DBase4,
                 false,
                 {integer("RNR", invoiceNoWidth), dateField("DATUM"), charField("KUNDE", customerKeyWidth),
                  integer("AUFTRAG", jobNoWidth), amount("NETTO"), amount("MWST"), amount("BRUTTO"),
                  amount("ERTRAG"), charField("ABSCHLAG", 1)},
                 {},
                 {},
                 {}});

    t.push_back({"Dbf9c",
                 "TEXT2.DBF",
                 TableLevel::DBase4,
                 false,
                 {charField("TEXT_NR", articleNoWidth), charField("ART", 1),
                  charField("MAT_NR", articleNoWidth), charField("TEXT", 60), amount("MENGE"),
                  charField("EINHEIT", unitWidth), amount("EINKAUF"), amount("PREIS")},
                 {},
                 {},
                 {}});

    t.push_back({"Dbf9d",
                 "PERSONAL.dbf",
                 TableLevel::DBase4,
                 false,
                 {integer("NR", personNoWidth), charField("NAME", nameWidth), amount("LOHN"), amount("ZEIT"),
                  amount("FAKTUR")},
                 {},
                 {},
                 {}});

    t.push_back(
        {"Dbf9e",
         "MASCHINE.DBF",
         TableLevel::DBase4,
         false,
         {integer("NR", personNoWidth), charField("TEXT", nameWidth), charField("KENNZEI", 15),
          amount("K_PREIS"), amount("STD_EK"), amount("STD_VK"), amount("NUTZ_STD"), amount("LFD_KO")},
         {},
         {},
         {}});

    // TEXT holds a position text as well (the take-over from the daily report compares it with the
    // whole position text), so it is a memo rather than a character field that would cut it.
    t.push_back({"Dbf9f",
                 "RAPPORT.DBF",
                 TableLevel::DBase3,
                 false,
                 {integer("AUF_NR", jobNoWidth), dateField("DATUM"), integer("ART", 2), charField("ART2", 1),
                  charField("MA_NR", articleNoWidth), memoField("TEXT"), amount("MENGE"), amount("E_PREIS"),
                  integer("TITEL", titleNoWidth), integer("POSIT", positionNoWidth)},
                 {},
                 {},
                 {}});

    t.push_back({"Dbf9g",
                 "KALKULA.dbf",
                 TableLevel::DBase4,
                 false,
                 {integer("AUF_NR", jobNoWidth), charField("KUNDE", customerKeyWidth), amount("ERLOES"),
                  amount("MAT_EK"), amount("PER_EK"), amount("MAS_EK"), amount("FRE_EK"), amount("GEMEIN"),
                  amount("GEWINN")},
                 {},
                 {},
                 {}});

    t.push_back(
        {"Dbf9h",
         "RECH01.dbf",
         TableLevel::DBase4,
         false,
         {integer("RNR", invoiceNoWidth), dateField("DATUM"), integer("AUF_NR", jobNoWidth),
          charField("KUNDE", customerKeyWidth), charField("NAME", nameWidth),
          charField("STRASSE", streetWidth), charField("PLZ", postcodeWidth), charField("ORT", townWidth),
          charField("TIT", 1), charField("AUSFUEHR", longCharWidth), amount("NETTO"), amount("MWST"),
          amount("BRUTTO"), charField("PAR_13", 1), charField("PRIVAT", 1), charField("LOHN", 1),
          charField("A_Z", 1), integer("TOT", 4), charField("V_ABSCHLAG", 1)},
         {},
         {},
         {}});

    t.push_back({"Dbf9i",
                 "RECH02.dbf",
                 TableLevel::DBase4,
                 false,
                 {integer("RNR", invoiceNoWidth), integer("TIT", titleNoWidth),
                  integer("POS", positionNoWidth), charField("E_P", 1), memoField("TEXT"),
                  charField("TEXT_K", 40), charField("EINH", unitWidth), amount("ME"), amount("E_PREIS"),
                  amount("G_PREIS"), amount("MAT"), amount("LOHN"), charField("TEXT_NR", articleNoWidth)},
                 {},
                 {},
                 {}});

    // AUF_NR holds the invoice number here, so it is as wide as RNR.
    t.push_back(
        {"Dbf9j",
         "RECH03.DBF",
         TableLevel::DBase4,
         false,
         {integer("AUF_NR", invoiceNoWidth), integer("TIT_NR", titleNoWidth), charField("TIT_TEXT", 40)},
         {},
         {},
         {}});

    t.push_back({"wgruppe",
                 "wgruppe.dbf",
                 TableLevel::DBase4,
                 false,
                 {charField("E_NR", 10), charField("E_TEXT", 60)},
                 {},
                 {},
                 {}});

    t.push_back({"rgruppe",
                 "R_GRUPPE.dbf",
                 TableLevel::DBase4,
                 false,
                 {charField("R_GR", 10), charField("BEZEICH", 60), amount("RABATT")},
                 {},
                 {},
                 {}});

    // What e-invoices need beyond the firm's and the customers' own tables, which other dBase tools
    // read and so keep their layout: one record with KUNDE empty for the firm (IBAN, BIC, its
    // electronic address), one per customer who wants e-invoices (e-mail, buyer reference or
    // Leitweg-ID, VAT id, public buyer, the chosen form P paper / Z PDF with e-invoice / X XRechnung).
    t.push_back({"erechnung",
                 "E_RECH.DBF",
                 TableLevel::DBase4,
                 false,
                 {charField("KUNDE", customerKeyWidth), charField("IBAN", 34), charField("BIC", 11),
                  charField("E_ADRESSE", 100), charField("E_MAIL", 100), charField("LEITWEG", 50),
                  charField("UST_ID", 20), charField("OEFFENTL", 1), charField("FORM", 1)},
                 {},
                 {},
                 {}});

    return t;
}

} // namespace

const dbf::FieldDef* TableSpec::field(const QString& name) const {
    for (const auto& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

const std::vector<TableSpec>& catalogue() {
    static const std::vector<TableSpec> tables = build();
    return tables;
}

const TableSpec* specByHandle(const QString& handle) {
    for (const auto& spec : catalogue())
        if (spec.handle == handle) return &spec;
    return nullptr;
}

const TableSpec* specByFileName(const QString& fileName) {
    for (const auto& spec : catalogue())
        if (spec.fileName.compare(fileName, Qt::CaseInsensitive) == 0) return &spec;
    return nullptr;
}

} // namespace store
