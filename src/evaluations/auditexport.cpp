/*
 * Writes a tax-audit export of one period into a folder: one semicolon-separated UTF-8 CSV per
 * table, an index.xml describing every CSV, the DTD that index names, and a German readme with row
 * counts and sums. A fixed list of TableExport entries drives everything. The same list is walked
 * once to read rows and write the CSVs, and again to write the index entries, so files, index and
 * readme follow one order. Each entry's include filter selects rows; the invoice-copy heads filter
 * records invoice numbers that the lines filter then reads, so those two entries must stay in that
 * order. Any failed write throws dbf::Error and ends the export.
 */
#include "evaluations/auditexport.h"

#include "dbf/error.h"
#include "dbf/table.h"
#include "files/outputfile.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/logfieldnames.h"
#include "store/masterdata.h"
#include "store/sidehandle.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamWriter>
#include <functional>
#include <optional>

namespace evaluations {

namespace {

// The element declarations of the "Beschreibungsstandard", written beside index.xml as the
// standard asks (its DOCTYPE names this file).
const char* const dtdFile = "gdpdu-01-09-2004.dtd";
// Written verbatim next to index.xml. The writer below must emit elements in the order this DTD
// demands, e.g. inside Table: URL, Name, Description, Validity, the encoding, DecimalSymbol with
// DigitGroupingSymbol, Range, then VariableLength.
const char* const dtdText = R"DTD(<?xml version="1.0" encoding="UTF-8"?>
<!-- Element declarations of the "Beschreibungsstandard" for handing data to a tax audit
     (Datenträgerüberlassung), enough to check the structure of an index.xml with
     xmllint (option dtdvalid). -->
<!ELEMENT DataSet (Version, DataSupplier?, Command*, Media+, Command*)>
<!ELEMENT Version (#PCDATA)>
<!ELEMENT DataSupplier (Name, Location, Comment)>
<!ELEMENT Media (Name, Command*, Table+, Command*)>
<!ELEMENT Table (URL, Name?, Description?, Validity?,
                 (ANSI | Macintosh | OEM | UTF16 | UTF7 | UTF8)?,
                 (DecimalSymbol, DigitGroupingSymbol)?, SkipNumBytes?, Range?, Epoch?,
                 (VariableLength | FixedLength))>
<!ELEMENT VariableLength (ColumnDelimiter?, RecordDelimiter?, TextEncapsulator?,
                          ((VariablePrimaryKey+, VariableColumn*) | (VariableColumn+)), ForeignKey*)>
<!ELEMENT VariableColumn (Name, Description?, (Numeric | (AlphaNumeric, MaxLength?) | Date), Map*)>
<!ELEMENT VariablePrimaryKey (Name, Description?, (Numeric | (AlphaNumeric, MaxLength?) | Date), Map*)>
<!ELEMENT FixedLength ((Length | RecordDelimiter)?,
                       ((FixedPrimaryKey+, FixedColumn*) | (FixedColumn+)), ForeignKey*)>
<!ELEMENT FixedColumn (Name, Description?, (Numeric | AlphaNumeric | Date), Map*, FixedRange)>
<!ELEMENT FixedPrimaryKey (Name, Description?, (Numeric | AlphaNumeric | Date), Map*, FixedRange)>
<!ELEMENT ForeignKey (Name+, References)>
<!ELEMENT Map (Description?, From, To)>
<!ELEMENT Validity (Range, Format?)>
<!ELEMENT Range (From, (To | Length)?)>
<!ELEMENT FixedRange (From, (To | Length))>
<!ELEMENT AlphaNumeric EMPTY>
<!ELEMENT Date (Format?)>
<!ELEMENT Numeric ((ImpliedAccuracy | Accuracy)?)>
<!ELEMENT ANSI EMPTY>
<!ELEMENT Macintosh EMPTY>
<!ELEMENT OEM EMPTY>
<!ELEMENT UTF16 EMPTY>
<!ELEMENT UTF7 EMPTY>
<!ELEMENT UTF8 EMPTY>
<!ELEMENT Name (#PCDATA)>
<!ELEMENT Location (#PCDATA)>
<!ELEMENT Comment (#PCDATA)>
<!ELEMENT Command (#PCDATA)>
<!ELEMENT URL (#PCDATA)>
<!ELEMENT Description (#PCDATA)>
<!ELEMENT Length (#PCDATA)>
<!ELEMENT References (#PCDATA)>
<!ELEMENT From (#PCDATA)>
<!ELEMENT To (#PCDATA)>
<!ELEMENT MaxLength (#PCDATA)>
<!ELEMENT TextEncapsulator (#PCDATA)>
<!ELEMENT Accuracy (#PCDATA)>
<!ELEMENT ImpliedAccuracy (#PCDATA)>
<!ELEMENT Format (#PCDATA)>
<!ELEMENT DecimalSymbol (#PCDATA)>
<!ELEMENT DigitGroupingSymbol (#PCDATA)>
<!ELEMENT Epoch (#PCDATA)>
<!ELEMENT ColumnDelimiter (#PCDATA)>
<!ELEMENT RecordDelimiter (#PCDATA)>
<!ELEMENT SkipNumBytes (#PCDATA)>
)DTD";

// Decides both how a cell is formatted in the CSV and which type element its index entry gets.
enum class Kind { Text, Number, Date };

// One CSV column: the DBF field it reads, its index description and its type.
struct Column {
    QString field;
    QString description;
    Kind kind = Kind::Text;
    // Used for the CSV's fixed decimals and for the Accuracy element, so both agree; ignored for
    // text and dates.
    int accuracy = 0; // decimals of a number
};

// One exported table: the handle it reads, the CSV name, the index Name and Description, the
// columns in CSV order and the row filter.
struct TableExport {
    QString handle;
    QString file;
    QString name;
    QString description;
    // With 1, the first column is written as VariablePrimaryKey and the rest as VariableColumn;
    // with 0, every column is a VariableColumn, which the DTD also allows.
    int keyColumns = 0; // the first columns that together name a row
    std::vector<Column> columns;
    // Called once per row with the table positioned on it; a filter may have side effects, as the
    // invoice-copy heads filter does.
    std::function<bool(dbf::Table&)> include; // the rows of the period
};

// Shorthands for building the column lists; money is a number with two decimals.
Column text(const QString& field, const QString& description) {
    return {field, description, Kind::Text, 0};
}
Column number(const QString& field, const QString& description, int accuracy = 0) {
    return {field, description, Kind::Number, accuracy};
}
Column money(const QString& field, const QString& description) {
    return {field, description, Kind::Number, 2};
}
Column date(const QString& field, const QString& description) {
    return {field, description, Kind::Date, 0};
}

// CSV text quoting: inner quotes are doubled and the whole value is enclosed, so a"b becomes
// "a""b".
QString quoted(QString v) {
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// Dates become dd.MM.yyyy, or an empty, unquoted cell when invalid. Numbers use fixed decimals
// with a comma: 1234.5 with accuracy 2 gives 1234,50, and 3.7 with accuracy 0 gives 4. Text is
// trimmed and always quoted, so blank text gives two quote marks.
QString cell(dbf::Table& t, const Column& c) {
    switch (c.kind) {
    case Kind::Date: {
        const QDate d = t.date(c.field);
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    case Kind::Number:
        // The 'f' format writes no digit grouping, so the only dot replaced is the decimal point;
        // a minus sign stays in front.
        return QString::number(t.number(c.field), 'f', c.accuracy).replace(QLatin1Char('.'), QLatin1Char(','));
    case Kind::Text:
        break;
    }
    return quoted(t.text(c.field).trimmed());
}

// Takes the declared field width from the table spec, not the longest value. It is 0 when the
// field is unknown or a memo, and then no MaxLength is written.
int maxLength(store::Database& db, const TableExport& te, const Column& c) {
    const dbf::FieldDef* f = db.spec(te.handle).field(c.field);
    return f && f->type != dbf::FieldType::Memo ? f->width : 0;
}

// Writes one index column entry: Name, Description, then the type element the DTD expects. That is
// Numeric with Accuracy, Date with Format, or AlphaNumeric followed by an optional MaxLength.
void writeColumn(QXmlStreamWriter& x, store::Database& db, const TableExport& te, const Column& c, bool key) {
    x.writeStartElement(key ? QStringLiteral("VariablePrimaryKey") : QStringLiteral("VariableColumn"));
    x.writeTextElement(QStringLiteral("Name"), c.field);
    x.writeTextElement(QStringLiteral("Description"), c.description);
    switch (c.kind) {
    case Kind::Number:
        x.writeStartElement(QStringLiteral("Numeric"));
        x.writeTextElement(QStringLiteral("Accuracy"), QString::number(c.accuracy));
        x.writeEndElement();
        break;
    case Kind::Date:
        x.writeStartElement(QStringLiteral("Date"));
        x.writeTextElement(QStringLiteral("Format"), QStringLiteral("DD.MM.YYYY"));
        x.writeEndElement();
        break;
    case Kind::Text:
        x.writeEmptyElement(QStringLiteral("AlphaNumeric"));
        // MaxLength is a sibling after the empty AlphaNumeric element, in the order the DTD's
        // (AlphaNumeric, MaxLength?) group sets.
        if (const int width = maxLength(db, te, c); width > 0)
            x.writeTextElement(QStringLiteral("MaxLength"), QString::number(width));
        break;
    }
    x.writeEndElement();
}

// Turns the bool and error text of files::writeFile into a dbf::Error, so one failed file stops
// the whole export; files already written stay.
void write(const QString& path, const QByteArray& bytes) {
    QString error;
    if (!files::writeFile(path, bytes, &error)) throw dbf::Error(error);
}

// Both ends are inclusive; a row whose date is invalid is never in the period.
bool within(const QDate& d, const QDate& from, const QDate& to) {
    return d.isValid() && d >= from && d <= to;
}

// "-1234,50": decimal comma, no thousands separator, as the CSV files write amounts.
QString euros(text::Money amount) {
    // Works on the absolute cents and adds the sign separately, so -5 cents gives -0,05 rather
    // than losing the sign in the zero euro part; 123450 cents gives 1234,50.
    const qint64 c = amount.abs().cents();
    return QStringLiteral("%1%2,%3")
        .arg(amount.isNegative() ? QStringLiteral("-") : QString())
        .arg(c / 100)
        .arg(c % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

// Checks the period and creates the folder before reading anything, so a bad period or folder
// leaves no files behind.
AuditExport writeAuditExport(store::Database& db, const QDate& from, const QDate& to, const QString& folder,
                             const std::function<void(int, int)>& progress) {
    if (!from.isValid() || !to.isValid() || from > to)
        throw dbf::Error(QStringLiteral("Der Zeitraum ist ungültig: „von“ muss ein Datum vor oder gleich „bis“ sein."));
    // mkpath also succeeds when the folder exists, and it creates missing parent folders.
    if (!QDir().mkpath(folder))
        throw dbf::Error(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(QDir::toNativeSeparators(folder)));
    const QDir out(folder);
    namespace R = store::invoiceRegister;
    namespace O = store::openItems;
    namespace P = store::payments;
    namespace C = store::changeLog;
    namespace H = store::invoiceCopies;
    namespace L = store::invoiceCopyLines;
    namespace K = store::customers;
    namespace A = store::archiveLog;

    // The invoice numbers whose copies are exported: their lines go with them.
    QSet<qint64> copies;
    // Builds a row filter that tests one date field against the period. Field and period are
    // copied into the filter, so each table tests its own field.
    auto dated = [&](const QString& field) {
        return [field, from, to](dbf::Table& t) { return within(t.date(field), from, to); };
    };
    // The order of this list is the order of the CSV writes, the progress steps, the index Table
    // entries and the readme's row list. Invoice-copy heads must come before their lines, since
    // the lines filter reads the set the heads filter fills. Customers are exported whole, without
    // a period filter.
    const std::vector<TableExport> tables{
        {store::handles::invoiceRegister, QStringLiteral("Rechnungsausgangsbuch.csv"), QStringLiteral("Rechnungsausgangsbuch"),
         QStringLiteral("Gebuchte Rechnungen mit Rechnungsdatum im Zeitraum (ABSCHLAG: J Abschlags-, V verrechnete "
                        "Abschlags-, Z Zwischen-, E End-Rechnung)"),
         1,
         {number(R::RNR, QStringLiteral("Rechnungsnummer")), date(R::DATUM, QStringLiteral("Rechnungsdatum")),
          text(R::KUNDE, QStringLiteral("Kunde (Suchbegriff)")), number(R::AUFTRAG, QStringLiteral("Auftragsnummer")),
          money(R::NETTO, QStringLiteral("Netto")), money(R::MWST, QStringLiteral("Umsatzsteuer")),
          money(R::BRUTTO, QStringLiteral("Brutto (0 bei End-Rechnung ohne Umsatzsteuer)")),
          text(R::ABSCHLAG, QStringLiteral("Art der Rechnung"))},
         dated(R::DATUM)},
        {store::handles::openItems, QStringLiteral("OffenePosten.csv"), QStringLiteral("Offene Posten"),
         QStringLiteral("Unbezahlte Rechnungen mit Rechnungsdatum im Zeitraum, Stand des Exports"), 1,
         {number(O::RNR, QStringLiteral("Rechnungsnummer")), date(O::RDAT, QStringLiteral("Rechnungsdatum")),
          text(O::KUNDE, QStringLiteral("Kunde")), money(O::RBETRAG, QStringLiteral("Rechnungsbetrag")),
          money(O::RZAHL, QStringLiteral("Bezahlt")), money(O::ROFFEN, QStringLiteral("Offen")),
          number(O::MS, QStringLiteral("Mahnstufe")), date(O::LMAHN, QStringLiteral("Letzte Mahnung"))},
         dated(O::RDAT)},
        {store::handles::payments, QStringLiteral("Zahlungen.csv"), QStringLiteral("Zahlungen"),
         QStringLiteral("Zahlungen auf offene Posten mit Zahlungsdatum im Zeitraum"), 0,
         {number(P::RNR, QStringLiteral("Rechnungsnummer")), date(P::DATUM, QStringLiteral("Zahlungsdatum")),
          text(P::KUNDE, QStringLiteral("Kunde")), money(P::BETRAG, QStringLiteral("Betrag"))},
         dated(P::DATUM)},
        {store::handles::changeLog, QStringLiteral("Aenderungsprotokoll.csv"), QStringLiteral("Änderungsprotokoll"),
         QStringLiteral("Änderungen an gebuchten Daten im Zeitraum, verkettet über SHA-256"), 0,
         {date(C::DATUM, QStringLiteral("Datum")), text(C::ZEIT, QStringLiteral("Uhrzeit")),
          text(C::RECHNER, QStringLiteral("Rechner")), text(C::BENUTZER, QStringLiteral("Benutzer")),
          text(C::TABELLE, QStringLiteral("Tabelle")), text(C::SCHLUESSEL, QStringLiteral("Schlüssel")),
          text(C::VORGANG, QStringLiteral("Vorgang")), text(C::ALT, QStringLiteral("Werte vorher")),
          text(C::NEU, QStringLiteral("Werte nachher")), text(C::VORHASH, QStringLiteral("Hash des vorigen Eintrags")),
          text(C::HASH, QStringLiteral("Hash des Eintrags"))},
         dated(C::DATUM)},
        {store::handles::invoiceCopies, QStringLiteral("Rechnungskoepfe.csv"), QStringLiteral("Rechnungskopien (Kopf)"),
         QStringLiteral("Kopf der Rechnungskopie jeder Rechnung mit Rechnungsdatum im Zeitraum"), 1,
         {number(H::RNR, QStringLiteral("Rechnungsnummer")), date(H::DATUM, QStringLiteral("Rechnungsdatum")),
          number(H::AUF_NR, QStringLiteral("Auftragsnummer")), text(H::KUNDE, QStringLiteral("Kunde")),
          text(H::NAME, QStringLiteral("Name")), text(H::STRASSE, QStringLiteral("Straße")),
          text(H::PLZ, QStringLiteral("PLZ")), text(H::ORT, QStringLiteral("Ort")),
          text(H::AUSFUEHR, QStringLiteral("Leistungszeitraum")), money(H::NETTO, QStringLiteral("Netto")),
          money(H::MWST, QStringLiteral("Umsatzsteuer")), money(H::BRUTTO, QStringLiteral("Brutto")),
          text(H::PAR_13, QStringLiteral("Steuerschuldnerschaft des Leistungsempfängers (J/N)")),
          text(H::A_Z, QStringLiteral("Art: A Abschlags-, Z Zwischen-, E End-Rechnung"))},
         [&](dbf::Table& t) {
             // Only heads in the period record their invoice number. A line is then exported when
             // its invoice number is in that set, whatever its own content, so an invoice's lines
             // go with its head.
             if (!within(t.date(H::DATUM), from, to)) return false;
             copies.insert(t.integer(H::RNR));
             return true;
         }},
        {store::handles::invoiceCopyLines, QStringLiteral("Rechnungszeilen.csv"), QStringLiteral("Rechnungskopien (Zeilen)"),
         QStringLiteral("Zeilen der exportierten Rechnungskopien"), 0,
         {number(L::RNR, QStringLiteral("Rechnungsnummer")), number(L::TIT, QStringLiteral("Titel")),
          number(L::POS, QStringLiteral("Position")), text(L::E_P, QStringLiteral("A: Alternativposition")),
          text(L::TEXT, QStringLiteral("Text")), text(L::EINH, QStringLiteral("Einheit")),
          number(L::ME, QStringLiteral("Menge"), 3), money(L::E_PREIS, QStringLiteral("Einzelpreis")),
          money(L::G_PREIS, QStringLiteral("Gesamtpreis"))},
         [&](dbf::Table& t) { return copies.contains(t.integer(L::RNR)); }},
        {store::handles::customers, QStringLiteral("Kunden.csv"), QStringLiteral("Kunden"),
         QStringLiteral("Alle Kunden (Stammdaten, Stand des Exports)"), 1,
         {text(K::KUNDE, QStringLiteral("Suchbegriff")), text(K::NAME1, QStringLiteral("Name")),
          text(K::NAME2, QStringLiteral("Name 2")), text(K::STRASSE, QStringLiteral("Straße")),
          text(K::PLZ, QStringLiteral("PLZ")), text(K::ORT, QStringLiteral("Ort")),
          date(K::KU_SEIT, QStringLiteral("Kunde seit"))},
         [](dbf::Table&) { return true; }},
        {store::handles::archiveLog, QStringLiteral("Archivprotokoll.csv"), QStringLiteral("Archiv-Protokoll"),
         QStringLiteral("Archivierte Belege im Zeitraum mit SHA-256, verkettet"), 0,
         {number(A::NR, QStringLiteral("Rechnungsnummer")), text(A::ART, QStringLiteral("Art")),
          date(A::DATUM, QStringLiteral("Datum")), text(A::ZEIT, QStringLiteral("Uhrzeit")),
          text(A::RECHNER, QStringLiteral("Rechner")), text(A::BENUTZER, QStringLiteral("Benutzer")),
          text(A::DATEI, QStringLiteral("Datei im Datenordner")), number(A::GROESSE, QStringLiteral("Größe in Bytes")),
          text(A::SHA256, QStringLiteral("SHA-256 der Datei")), text(A::VORHASH, QStringLiteral("Hash des vorigen Eintrags")),
          text(A::HASH, QStringLiteral("Hash des Eintrags"))},
         dated(A::DATUM)},
    };

    AuditExport result;
    int done = 0;
    for (const TableExport& te : tables) {
        // Called before each table, so the first call is (0, 8); the step after the last table is
        // reported at the very end.
        if (progress) progress(done, int(tables.size()));
        QByteArray csv;
        QStringList header;
        for (const Column& c : te.columns)
            header << c.field;
        // The header names the DBF fields, not the descriptions, and is unquoted; every line ends
        // in CR LF.
        csv += header.join(QLatin1Char(';')).toUtf8() + "\r\n";
        int rows = 0;
        // A folder from before the logs and the payments were kept has no such table: its file
        // names the columns and holds no rows.
        const bool present = QFileInfo::exists(db.filePath(db.spec(te.handle).fileName));
        // The table is opened only when its file exists, and before the side handle is made on it.
        // When the file is missing, no handle is made and the loop below never runs.
        if (present) db.openTable(te.handle);
        std::optional<store::SideHandle> side;
        if (present) side.emplace(db, te.handle);
        // &**side unwraps the optional and then the side handle to reach its dbf::Table; t stays
        // null when the table is missing.
        dbf::Table* t = present ? &**side : nullptr;
        // When the table is missing, the init does nothing and the condition is false at once, so
        // t is never dereferenced; otherwise every row is visited from first to eof.
        for (present ? t->first() : void(); present && !t->eof(); t->next()) {
            if (!te.include(*t)) continue;
            QStringList cells;
            for (const Column& c : te.columns)
                cells << cell(*t, c);
            csv += cells.join(QLatin1Char(';')).toUtf8() + "\r\n";
            ++rows;
            // The sums of the readme, from the amounts as exported (to the cent).
            auto cents = [&](const QString& field) { return text::Money::fromEuros(t->number(field), text::Rounding::HalfAwayFromZero); };
            // Only the register and the open items add to the sums, and only with rows that passed
            // the filter.
            if (te.handle == store::handles::invoiceRegister) {
                result.registerNet += cents(R::NETTO);
                result.registerVat += cents(R::MWST);
                result.registerGross += cents(R::BRUTTO);
            } else if (te.handle == store::handles::openItems) {
                result.openAmount += cents(O::RBETRAG);
                result.openPaid += cents(O::RZAHL);
                result.openOpen += cents(O::ROFFEN);
            }
        }
        // The CSV is held in memory and written in one go after its last row.
        write(out.filePath(te.file), csv);
        // The row count excludes the header line; a missing table gives 0 rows but still a file
        // with the header.
        result.tables.push_back({te.file, rows});
        ++done;
    }

    store::MasterData master(db);
    const QString period = QStringLiteral("%1 bis %2").arg(from.toString(QStringLiteral("dd.MM.yyyy")),
                                                          to.toString(QStringLiteral("dd.MM.yyyy")));
    QByteArray xml;
    QXmlStreamWriter x(&xml);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    // The DOCTYPE names dtdFile by a relative path, so it refers to the DTD written below beside
    // index.xml.
    x.writeDTD(QStringLiteral("<!DOCTYPE DataSet SYSTEM \"%1\">").arg(QString::fromLatin1(dtdFile)));
    x.writeStartElement(QStringLiteral("DataSet"));
    x.writeTextElement(QStringLiteral("Version"), QStringLiteral("1.0"));
    x.writeStartElement(QStringLiteral("DataSupplier"));
    x.writeTextElement(QStringLiteral("Name"), master.firma().trimmed());
    // Street and city are joined with a comma even if one is blank, so a missing street gives a
    // leading comma.
    x.writeTextElement(QStringLiteral("Location"),
                       QStringList{master.text(store::masterData::STRASSE).trimmed(),
                                   master.text(store::masterData::ORT).trimmed()}
                           .join(QStringLiteral(", ")));
    x.writeTextElement(QStringLiteral("Comment"), QStringLiteral("Datenträgerüberlassung, Zeitraum %1").arg(period));
    x.writeEndElement();
    x.writeStartElement(QStringLiteral("Media"));
    x.writeTextElement(QStringLiteral("Name"), QStringLiteral("Datenträger 1"));
    // A second pass over the same list writes one Table entry per CSV, in the CSV order.
    for (const TableExport& te : tables) {
        x.writeStartElement(QStringLiteral("Table"));
        x.writeTextElement(QStringLiteral("URL"), te.file);
        x.writeTextElement(QStringLiteral("Name"), te.name);
        x.writeTextElement(QStringLiteral("Description"), te.description);
        // Every table gets the export period as its validity, including the customers, which are
        // exported whole.
        x.writeStartElement(QStringLiteral("Validity"));
        x.writeStartElement(QStringLiteral("Range"));
        x.writeTextElement(QStringLiteral("From"), from.toString(QStringLiteral("dd.MM.yyyy")));
        x.writeTextElement(QStringLiteral("To"), to.toString(QStringLiteral("dd.MM.yyyy")));
        x.writeEndElement();
        x.writeTextElement(QStringLiteral("Format"), QStringLiteral("DD.MM.YYYY"));
        x.writeEndElement();
        // UTF8 matches the toUtf8 of every CSV line, and DecimalSymbol matches the comma that
        // cell() puts in numbers.
        x.writeEmptyElement(QStringLiteral("UTF8"));
        x.writeTextElement(QStringLiteral("DecimalSymbol"), QStringLiteral(","));
        x.writeTextElement(QStringLiteral("DigitGroupingSymbol"), QStringLiteral("."));
        x.writeStartElement(QStringLiteral("Range"));
        x.writeTextElement(QStringLiteral("From"), QStringLiteral("2")); // the first line names the columns
        x.writeEndElement();
        x.writeStartElement(QStringLiteral("VariableLength"));
        x.writeTextElement(QStringLiteral("ColumnDelimiter"), QStringLiteral(";"));
        x.writeTextElement(QStringLiteral("TextEncapsulator"), QStringLiteral("\""));
        // The first keyColumns columns become primary keys, which the DTD requires before any
        // plain column; e.g. keyColumns 1 makes only the invoice number the register's key.
        for (size_t i = 0; i < te.columns.size(); ++i)
            writeColumn(x, db, te, te.columns[i], int(i) < te.keyColumns);
        x.writeEndElement();
        x.writeEndElement();
    }
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    // index.xml, the DTD and the readme are written after all CSVs, so an export that throws
    // midway leaves CSVs without an index.
    write(out.filePath(QStringLiteral("index.xml")), xml);
    write(out.filePath(QString::fromLatin1(dtdFile)), QByteArray(dtdText));

    // The readme uses CR LF line ends like the CSVs. It lists each file with its row count, then
    // the two sets of sums formatted by euros().
    QString readme = QStringLiteral("Datenträgerüberlassung – %1\r\nZeitraum: %2\r\n\r\n")
                         .arg(master.firma().trimmed(), period);
    readme += QStringLiteral("Die Beschreibung der Dateien steht in index.xml (Beschreibungsstandard, %1). "
                             "Alle Dateien: UTF-8, Trennzeichen Semikolon, Texte in Anführungszeichen, "
                             "Dezimalzeichen Komma, Datum TT.MM.JJJJ, erste Zeile Spaltennamen.\r\n\r\n")
                  .arg(QString::fromLatin1(dtdFile));
    readme += QStringLiteral("Zeilen je Datei:\r\n");
    for (const ExportedTable& e : result.tables)
        readme += QStringLiteral("  %1: %2\r\n").arg(e.file).arg(e.rows);
    readme += QStringLiteral("\r\nSummen Rechnungsausgangsbuch: Netto %1, Umsatzsteuer %2, Brutto %3\r\n")
                  .arg(euros(result.registerNet), euros(result.registerVat), euros(result.registerGross));
    readme += QStringLiteral("Summen Offene Posten: Rechnungsbetrag %1, bezahlt %2, offen %3\r\n")
                  .arg(euros(result.openAmount), euros(result.openPaid), euros(result.openOpen));
    write(out.filePath(QStringLiteral("liesmich.txt")), readme.toUtf8());
    // The last progress call reports done equal to total once the readme is written.
    if (progress) progress(int(tables.size()), int(tables.size()));
    return result;
}

} // namespace evaluations
