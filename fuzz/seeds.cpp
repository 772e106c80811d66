// Writes the seed corpora of the fuzz targets: tables of both levels with memos, the filter
// expressions the program uses, measurement formulas and DATANORM files of every kind.
#include "datanorm_input.h"
#include "dbf/table.h"
#include "fuzz_input.h"
#include "invoice_input.h"
#include "pdf_input.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Gives an empty array when the file cannot be opened, so a missing memo file yields an empty memo
// part.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Truncates, so a second run overwrites the seeds of the first; a file that cannot be opened is
// skipped without a message.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}
} // namespace

int main(int argc, char** argv) {
    // The output folder is the first argument; without it the program ends with 2 and writes
    // nothing.
    if (argc < 2) return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds for folders that already exist, so the seeds can be written again into
    // the same tree.
    out.mkpath("dbf_open_fuzz");
    out.mkpath("filter_fuzz");
    out.mkpath("formula_fuzz");
    out.mkpath("richtext_fuzz");
    out.mkpath("datanorm_fuzz");
    out.mkpath("incoming_xml_fuzz");
    out.mkpath("incoming_pdf_fuzz");
    // The tables are built here and read back as bytes; the folder and its files go away when tmp
    // leaves scope at the end of main.
    QTemporaryDir tmp;
    // Numbers the four tables and their seeds: dBase III without and with memo are 0 and 1, dBase
    // IV without and with memo are 2 and 3.
    int n = 0;
    for (auto level : {dbf::TableLevel::DBase3, dbf::TableLevel::DBase4}) {
        for (bool memo : {false, true}) {
            const QString path = tmp.filePath(QString("S%1.DBF").arg(n));
            dbf::FieldList fields{dbf::charField("KUNDE", 12), dbf::numField("BETRAG", 12, 4),
                                  dbf::dateField("D"), dbf::logicalField("L")};
            // The memo field comes last, after the 33 bytes of KUNDE, BETRAG, D and L, which is
            // where memoOffset further down looks for it.
            if (memo) fields.push_back(dbf::memoField("M"));
            dbf::Table::create(path, fields, level);
            dbf::Table t(path);
            t.open();
            // Four records: BETRAG runs 0, 12.25, 24.5, 36.75, the dates are the first four days
            // of January and L alternates false, true.
            for (int i = 0; i < 4; ++i) {
                t.append();
                t.setText("KUNDE", QString("Kunde Ä%1").arg(i));
                t.setNumber("BETRAG", i * 12.25);
                t.setDate("D", QDate(2026, 1, i + 1));
                t.field("L").setBoolean(i % 2);
                if (memo) t.setText("M", QString("Memo € %1\nzweite Zeile").arg(i));
                t.post();
            }
            // Marks one record deleted, so every table seed also carries a deletion flag.
            t.goTo(2);
            t.deleteRecord();
            t.close();
            // Read only after close, so the memo file holds everything written; its name matches
            // the table's with the extension DBT.
            const QByteArray memoBytes =
                memo ? readFile(tmp.filePath(QString("S%1.DBT").arg(n))) : QByteArray();
            const QByteArray tableBytes = readFile(path);
            writeFile(out.filePath(QString("dbf_open_fuzz/seed%1").arg(n)), joinTableInput(tableBytes, memoBytes));
            // Headers that promise more records than the file holds: cut in a record, one more, far more.
            {
                // Bytes 8 and 9 of a dBase header hold the header length and bytes 10 and 11 the
                // record length, least significant byte first.
                const int headerLength = quint8(tableBytes[8]) | quint8(tableBytes[9]) << 8;
                const int recordLength = quint8(tableBytes[10]) | quint8(tableBytes[11]) << 8;
                // Keeps the header, the first record and half of the second, so the file ends
                // inside a record.
                QByteArray cut = tableBytes.left(headerLength + recordLength + recordLength / 2);
                writeFile(out.filePath(QString("dbf_open_fuzz/seed%1-cut").arg(n)), joinTableInput(cut, memoBytes));
                // Five is one more than the four records written, a million is far more, and
                // 0xFFFFFFFF is the largest 32-bit count.
                const quint32 counts[] = {5, 1000000, 0xFFFFFFFFu};
                for (quint32 c : counts) {
                    QByteArray promised = tableBytes;
                    for (int b = 0; b < 4; ++b)
                        promised[4 + b] = char((c >> (8 * b)) & 0xFF);
                    writeFile(out.filePath(QString("dbf_open_fuzz/seed%1-count%2").arg(n).arg(c)),
                              joinTableInput(promised, memoBytes));
                }
            }
            // Only table 3, the dBase IV one with memos, gets these seeds.
            if (memo && level == dbf::TableLevel::DBase4) {
                // Damaged memos: a length running far past the file's end, a pointer of NUL bytes.
                QByteArray longMemo = memoBytes;
                // Overwrites bytes 4 to 7 of the block at offset 512; read least significant byte
                // first they give 0x7FFFF000, far beyond the file.
                longMemo[512 + 4] = char(0x00);
                longMemo[512 + 5] = char(0xF0);
                longMemo[512 + 6] = char(0xFF);
                longMemo[512 + 7] = char(0x7F);
                writeFile(out.filePath(QString("dbf_open_fuzz/seed%1-long-memo").arg(n)),
                          joinTableInput(tableBytes, longMemo));
                QByteArray nulPointer = tableBytes;
                const int headerLength = quint8(tableBytes[8]) | quint8(tableBytes[9]) << 8;
                // Skips the deletion byte and the 12, 12, 8 and 1 bytes of KUNDE, BETRAG, D and L,
                // landing on M of the first record.
                const int memoOffset = headerLength + 1 + 12 + 12 + 8 + 1;
                // Fills the ten bytes at that offset with NUL bytes, leaving the memo file itself
                // intact.
                nulPointer.replace(memoOffset, 10, QByteArray(10, '\0'));
                writeFile(out.filePath(QString("dbf_open_fuzz/seed%1-nul-pointer").arg(n)),
                          joinTableInput(nulPointer, memoBytes));
            }
            ++n;
        }
    }
    // Covers a lower-case field name, a doubled quote inside a string, parentheses and the dotted
    // .NOT. form.
    const char* filters[] = {"AUF_NR = 5",
                             "KUNDE = 'MEIER'",
                             "KW >= 3 AND kw <= 9",
                             "(AUF_NR = 5) AND LIEFERN > 0",
                             "LIEFERN <> 0",
                             "RNR = 12",
                             "NOT (KUNDE = 'O''NEIL' OR AUF_NR < 2)",
                             ".NOT. OK = 'T'"};
    int i = 0;
    for (const char* f : filters)
        writeFile(out.filePath(QString("filter_fuzz/seed%1").arg(i++)), f);
    // Formulas of measurement lines as users type them, with groups, signs and the failures.
    const char* formulas[] = {"2,5*4",
                              "2 x 3*4",
                              "1+2*3",
                              "10-4-3",
                              "8/2/2",
                              "-2*3+10",
                              "5/0+1",
                              "(2+3)*4",
                              "(1+2)*(3+4)",
                              "(2*(1+2))+1",
                              "3-(1+1)*2",
                              "(2-5)*4",
                              "()*4",
                              "(2+3",
                              "2*-3",
                              "1,2,3*4",
                              "12,5",
                              "-7",
                              "4,20*2,85-0,9*2,01",
                              ")(1+2"};
    // Each folder numbers its seeds from seed0 again.
    i = 0;
    for (const char* f : formulas)
        writeFile(out.filePath(QString("formula_fuzz/seed%1").arg(i++)), f);
    // Reminder texts stored as rich text by a rich-edit control, and damaged ones.
    const char* richTexts[] = {
        R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil\fcharset0 Arial;}}\viewkind4\uc1\pard\lang1031\f0\fs20 )"
        R"(Sehr geehrte Damen und Herren,\par\par sicher haben Sie \'fcbersehen\par })",
        R"({\rtf1{\*\generator Riched20;}{\colortbl ;\red255\green0\blue0;}\cf1 rot\cf0 \u8364?\uc2\u8211 --x})",
        R"({\rtf1 a\{b\}c\\d\tab e\line f})",
        R"({\rtf1 {{{offen \'f)",
        "Zeile 1\r\nZeile 2"};
    i = 0;
    for (const char* r : richTexts)
        writeFile(out.filePath(QString("richtext_fuzz/seed%1").arg(i++)), r);
    // DATANORM files as wholesalers send them: headers, new and changed articles with their
    // matchcode and long-text lines, service texts, price changes of up to three articles,
    // product and discount groups; DOS letters, CR LF, a last field without its semicolon, a
    // file of another version.
    using materials::datanorm::FileKind;
    // The header line shared by most DATANORM seeds; the third seed uses a semicolon header of
    // another version instead.
    const QByteArray header = "V 010125Lieferant GmbH                         Artikeldaten\r\n";
    // Each seed is a file kind, the prefix flag and the file's bytes, joined by joinDatanormInput
    // into one input of the target.
    const struct {
        FileKind kind;
        bool prefix;
        QByteArray file;
    } datanorm[] = {
        {FileKind::Articles, false,
         header + "A;N;4711;00;Kabel NYM;3x1,5;1;2;m;12345;R1;HW7;\r\n"
                  "B;N;4711;KABEL\x84;\r\n"
                  "D;N;4711;;;;Langtext Zeile 1;;;;Zeile 2;\r\n"
                  "A;N;4712;00;Dose;\x94se;2;0;St;250;R2;HW7;\r\n"
                  "A;A;4711;00;Kabel NYM;3x1,5;2;2;m;10000;R1;HW7;\r\n"
                  "T;N;L100;;01;;Leitung verlegen;02;;je Meter;\r\n"
                  "E;N;L100;;03;;im Putz;;;;\r\n"
                  "D;A;4712;;;;Mehr;;;;;\r\n"},
        {FileKind::Articles, true,
         header + "A;N;1;00;Kurz;;1;0;St;1\nA;N;2;00;Zahl;;1;0;St;12x5;;;\nB;A;9;x;\n"},
        {FileKind::Articles, false, "V;050;A;20200406;EUR;X;;\r\nA;N;1;00;a;;1;0;St;100;;;\r\n"},
        {FileKind::Prices, false,
         header + "A;N;A1;00;a;;1;0;St;100;;;\r\n"
                  "P;A;A1;1;20000;;;;;;;A2;2;30000;1;2500;;;;;A3;1;10000;3;1000;;;;;\r\n"
                  "P;A;A1;2;100;2;750;;;;;\r\n"},
        {FileKind::ProductGroups, false,
         header + "S;N;HW7;Hauptwarengruppe Kabel;\r\nS;N;HW8;\x99"
                  "fen;\r\n"},
        {FileKind::DiscountGroups, false,
         header +
             "R;N;R1;1;2500;Kabel;\r\nR;N;R2;2;750;Dosen;\r\nR;N;R3;1;80;Klein;\r\nR;N;R4;1;x;Falsch;\r\n"},
    };
    i = 0;
    for (const auto& d : datanorm)
        writeFile(out.filePath(QString("datanorm_fuzz/seed%1").arg(i++)),
                  joinDatanormInput(d.kind, d.prefix, d.file));
    // Received e-invoices: both syntaxes, a credit note, a document type declaration with entities,
    // and PDFs carrying an invoice plainly, packed and beside another file.
    QByteArray creditNote = sampleUbl();
    // Turns the UBL invoice into a credit note in place; the type code opening tag with 380 must
    // be replaced before the general cbc:InvoiceTypeCode replacement, which would otherwise rename
    // it first and leave 380 unmatched.
    creditNote.replace("xsd:Invoice-2", "xsd:CreditNote-2")
        .replace("<Invoice ", "<CreditNote ")
        .replace("</Invoice>", "</CreditNote>")
        .replace("InvoiceTypeCode>380<", "CreditNoteTypeCode>381<")
        .replace("cbc:InvoiceTypeCode", "cbc:CreditNoteTypeCode")
        .replace("cac:InvoiceLine", "cac:CreditNoteLine")
        .replace("cbc:InvoicedQuantity", "cbc:CreditedQuantity");
    // The document type seed defines entity c as two references to b; the last seed is a plain
    // nested tree.
    const QByteArray xmlSeeds[] = {
        sampleCii(), sampleUbl(), creditNote,
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY b \"bb\"><!ENTITY c \"&b;&b;\">]><a>&c;</a>",
        "<a><b><c><d/></c></b></a>"};
    i = 0;
    for (const QByteArray& x : xmlSeeds)
        writeFile(out.filePath(QString("incoming_xml_fuzz/seed%1").arg(i++)), x);
    // A plain CII invoice, a packed UBL invoice, a packed CII beside a CSV file, and a PDF with no
    // embedded file; pdfWithFiles sorts by name, so aufmass.csv comes first.
    const QByteArray pdfSeeds[] = {
        pdfWithFiles({{"factur-x.xml", sampleCii()}}), pdfWithFiles({{"xrechnung.xml", sampleUbl(), true}}),
        pdfWithFiles({{"zugferd-invoice.xml", sampleCii(), true}, {"aufmass.csv", "1;2;3\n"}}),
        pdfWithFiles({})};
    i = 0;
    // mid(9) drops the 9 bytes of the first line, "%PDF-1.7" and its newline.
    for (const QByteArray& p : pdfSeeds) // the target puts its own header in front
        writeFile(out.filePath(QString("incoming_pdf_fuzz/seed%1").arg(i++)), p.mid(9));
    std::printf("seeds written to %s\n", argv[1]);
    return 0;
}
