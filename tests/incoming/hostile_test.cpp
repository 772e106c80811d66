// Every received file is treated as hostile: bad XML, files that are no invoice, PDFs without one,
// entity bombs, external entities, deep nesting and packed bombs each get a clear German message
// and nothing more (these tests run under the sanitizers too).
#include "incoming/check.h"
#include "incoming/pdffiles.h"
#include "incoming/printout.h"
#include "incoming/reader.h"
#include "incomingfiles.h"
#include "invoice_input.h"
#include "pdf_input.h"

#include <gtest/gtest.h>

using namespace incoming;
using namespace incomingtest;

TEST(HostileFiles, TheSmallInvoicesOfTheSeedsReadAndAddUp) {
    // The bases the other cases and the fuzzers spoil: they read, with escaped ampersands, umlauts,
    // allowances of a line and of the document, a prepaid amount and an embedded document.
    const ReadResult r = readInvoice(sampleCii(), "rechnung.xml");
    // The check texts are printed on failure, so a broken sample shows which sum differs.
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // The escaped ampersand comes back as a plain "&" and the umlaut is kept.
    EXPECT_EQ(r.invoice->lines.at(0).name, "Kabel NYM-J 3x1,5 & Zubehör");
    EXPECT_EQ(r.invoice->seller.address.town, "München");
    // unitText turns the unit code of a line into its German word.
    EXPECT_EQ(unitText(r.invoice->lines.at(0).unitCode), "Meter");
    EXPECT_TRUE(check(*r.invoice).addsUp()) << check(*r.invoice).texts().join('\n').toStdString();

    const ReadResult u = readInvoice(sampleUbl(), "rechnung.xml");
    ASSERT_TRUE(u.ok()) << u.error.toStdString();
    const Invoice& inv = *u.invoice;
    // The UBL sample is recognised as an XRechnung.
    EXPECT_TRUE(inv.isXRechnung());
    EXPECT_EQ(inv.seller.name, "Holzhandel Schwarzwald KG");
    ASSERT_EQ(inv.notes.size(), 1u);
    // The note's subject code and its text are read into separate fields.
    EXPECT_EQ(inv.notes[0].subject, "ADU");
    EXPECT_EQ(inv.notes[0].text, "Lieferung frei Baustelle");
    ASSERT_EQ(inv.attachments.size(), 1u);
    EXPECT_EQ(inv.attachments[0].fileName, "lieferschein.csv");
    // The attachment content is held as the plain bytes of the file.
    EXPECT_EQ(inv.attachments[0].content, "Pos;Menge\n1;10\n");
    ASSERT_EQ(inv.allowancesCharges.size(), 1u);
    // Amounts are held as integer cents: 200 is 2,00 €, 1662 is 16,62 € and 10000 is 100,00 €,
    // which matches the texts that the check and the printout show.
    EXPECT_EQ(inv.allowancesCharges[0].amount, 200);
    EXPECT_EQ(inv.totals.prepaid, 1662);
    EXPECT_EQ(inv.totals.due, 10000);
    EXPECT_TRUE(check(inv).addsUp()) << check(inv).texts().join('\n').toStdString();

    // An allowance whose amount is not its percentage of its base is named.
    QByteArray wrong = sampleUbl();
    // Raising the percentage from 2 to 3 while the stated amount stays at 2,00 € on a base of
    // 100,00 € makes the check compute 3,00 € and name both values.
    wrong.replace("<cbc:MultiplierFactorNumeric>2<", "<cbc:MultiplierFactorNumeric>3<");
    // readInvoiceXml reads the bytes directly as XML rather than going through readInvoice.
    const QString named = check(*readInvoiceXml(wrong, nullptr)).texts().join('\n');
    EXPECT_TRUE(named.contains(
        "Abschlag „Treuerabatt“: Abschlag 3 % von 100,00\u00A0€ = 3,00\u00A0€, angegeben 2,00\u00A0€"))
        << named.toStdString();
}

TEST(HostileFiles, EachGetsAClearMessageAndNoCrash) {
    // Each entity level repeats the one below it ten times, so lol9 would expand to 10^9 copies of
    // "lol"; the reader must refuse the DTD and not expand it.
    const QByteArray bomb = R"(<?xml version="1.0"?>
<!DOCTYPE lolz [
 <!ENTITY lol "lol">
 <!ENTITY lol1 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
 <!ENTITY lol2 "&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;">
 <!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">
 <!ENTITY lol4 "&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;">
 <!ENTITY lol5 "&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;">
 <!ENTITY lol6 "&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;">
 <!ENTITY lol7 "&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;">
 <!ENTITY lol8 "&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;">
 <!ENTITY lol9 "&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;">
]>
<rsm:CrossIndustryInvoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"><rsm:ExchangedDocument>&lol9;</rsm:ExchangedDocument></rsm:CrossIndustryInvoice>)";
    // A DTD declares an external entity that points at a local file and uses it as the invoice
    // number; the file must be refused outright, so nothing from that file can reach a field.
    QByteArray withDtd = sampleCii();
    withDtd.replace(
        "<rsm:CrossIndustryInvoice ",
        "<!DOCTYPE x [ <!ENTITY ext SYSTEM \"file:///etc/passwd\"> ]>\n<rsm:CrossIndustryInvoice ");
    withDtd.replace("<ram:ID>R-77</ram:ID>", "<ram:ID>&ext;</ram:ID>");
    // The same reference with no declaration at all is simply malformed XML.
    QByteArray undeclared = sampleCii();
    undeclared.replace("<ram:ID>R-77</ram:ID>", "<ram:ID>&ext;</ram:ID>");
    // One element followed by 5000 nested, unclosed ones: the reader must report the depth limit
    // of 64 levels rather than the unclosed document.
    QByteArray deep = "<a>";
    for (int i = 0; i < 5000; ++i)
        deep += "<b>";
    QByteArray truncated = sampleCii();
    // Cut at half its length, so the expected message is the XML error that includes a line
    // number.
    truncated.truncate(truncated.size() / 2);
    // A root element in the older namespace gets its own message naming ZUGFeRD 1.0 rather than
    // the generic rejection of a file that is no e-invoice.
    const QByteArray ferd1 =
        "<rsm:CrossIndustryDocument xmlns:rsm=\"urn:ferd:CrossIndustryDocument:invoice:1p0\"/>";

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    // The damaged PDF has a catalog pointing at pages that do not exist and an empty trailer, and
    // the garbage PDF is a header followed by 3000 0xFF bytes; both only need a message about the
    // PDF file.
    const Case cases[] = {
        {"empty file", {}, "Die Datei ist leer."},
        {"malformed XML", truncated, "Die Datei ist kein gültiges XML (Zeile"},
        {"plain text", "Sehr geehrte Damen und Herren,", "kein gültiges XML"},
        {"XML that is no invoice", "<?xml version=\"1.0\"?><order xmlns=\"urn:x\"/>",
         "Die Datei ist keine E-Rechnung: Ihr Wurzelelement „order“"},
        {"ZUGFeRD 1.0", ferd1, "ZUGFeRD 1.0"},
        {"entity bomb", bomb, "Dokumenttyp-Deklaration (DTD)"},
        {"external entity", withDtd, "aus Sicherheitsgründen wird die Datei nicht gelesen"},
        {"undeclared entity", undeclared, "kein gültiges XML"},
        {"deep nesting", deep, "zu tief verschachtelt (mehr als 64 Ebenen)"},
        {"PDF without an invoice", pdfWithFiles({}), "Die PDF-Datei enthält keine E-Rechnung"},
        {"PDF with another file only", pdfWithFiles({{"Lieferschein.txt", "Lieferschein 4711"}}),
         "Die PDF-Datei enthält keine E-Rechnung"},
        {"PDF whose invoice is broken", pdfWithFiles({{"factur-x.xml", truncated}}),
         "Die in der PDF-Datei eingebettete Rechnung „factur-x.xml“ kann nicht gelesen werden"},
        {"damaged PDF", "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\ntrailer << >>\n%%EOF",
         "Die PDF-Datei"},
        {"PDF of garbage", QByteArray("%PDF-1.4\n") + QByteArray(3000, '\xff'), "Die PDF-Datei"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses the name eingang.xml, even the PDFs, so the content decides the format
        // and the extension does not.
        const ReadResult r = readInvoice(c.bytes, "eingang.xml");
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.message))) << r.error.toStdString();
    }
}

TEST(HostileFiles, PdfInvoicesAreFoundUnderEachNameAndTheirOtherFilesAreAttachments) {
    // Four names are accepted for the invoice, including a different capitalisation of ZUGFeRD.
    for (const char* name : {"factur-x.xml", "zugferd-invoice.xml", "xrechnung.xml", "ZUGFeRD-invoice.xml"}) {
        SCOPED_TRACE(name);
        const QByteArray pdf =
            pdfWithFiles({{name, sampleCii(), true}, {"Aufmass.csv", "Pos;Menge\n1;100\n", false}});
        const ReadResult r = readInvoice(pdf, "rechnung.pdf");
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        // source records that the invoice came from a PDF and under which embedded name.
        EXPECT_TRUE(r.source.pdf);
        EXPECT_EQ(r.source.embeddedName, QString::fromLatin1(name));
        EXPECT_EQ(r.invoice->number, "R-77");
        ASSERT_EQ(r.invoice->attachments.size(), 1u);
        EXPECT_EQ(r.invoice->attachments[0].fileName, "Aufmass.csv");
        EXPECT_EQ(r.invoice->attachments[0].content, "Pos;Menge\n1;100\n");
    }
    // Under another name, an XML file that reads as an invoice is taken.
    const ReadResult other = readInvoice(pdfWithFiles({{"rechnung-4711.xml", sampleCii()}}), "x.pdf");
    // A file that does not have one of the four names is still taken when its XML reads as an
    // invoice.
    ASSERT_TRUE(other.ok()) << other.error.toStdString();
    EXPECT_EQ(other.source.embeddedName, "rechnung-4711.xml");
}

TEST(HostileFiles, PackedFilesBeyondTheLimitAreLeftOutNotUnpacked) {
    // 40 MB of zeros pack to some 40 KB: the limit stops the unpacking, the invoice beside it reads.
    const QByteArray pdf = pdfWithFiles(
        {{"factur-x.xml", sampleCii(), true}, {"bombe.bin", QByteArray(40 * 1024 * 1024, '\0'), true}});
    // 40 MiB of zeros compress to under 1 MiB inside the PDF, so only the unpacked size can reveal
    // the file's size.
    EXPECT_LT(pdf.size(), 1024 * 1024);
    const ReadResult r = readInvoice(pdf, "rechnung.pdf");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // The oversized file is neither an attachment nor an error: it is skipped, named once in
    // readerNotes, and the invoice beside it still reads.
    EXPECT_TRUE(r.invoice->attachments.empty());
    ASSERT_EQ(r.invoice->readerNotes.size(), 1);
    EXPECT_TRUE(r.invoice->readerNotes[0].contains("„bombe.bin“: größer als 32 MB, nicht gelesen"))
        << r.invoice->readerNotes[0].toStdString();

    // The limits can be tightened for a single call; with 1000 bytes allowed, a 5000-byte file is
    // skipped while the result stays ok.
    PdfFilesLimits tight;
    tight.maxFileBytes = 1000;
    const PdfFilesResult files = embeddedFiles(pdfWithFiles({{"a.xml", QByteArray(5000, 'a'), true}}), tight);
    EXPECT_TRUE(files.ok);
    EXPECT_TRUE(files.files.empty());
    EXPECT_EQ(files.skipped.size(), 1);
}

TEST(HostileFiles, AmountsThatAreNoNumbersAreNamedAndMissing) {
    QByteArray xml = sampleCii();
    // A decimal comma and a third decimal place do not stop reading; each is recorded in
    // readerNotes instead.
    xml.replace("<ram:GrandTotalAmount>220.15<", "<ram:GrandTotalAmount>220,15<");
    xml.replace("<ram:LineTotalAmount>185.00</ram:LineTotalAmount></"
                "ram:SpecifiedTradeSettlementLineMonetarySummation>",
                "<ram:LineTotalAmount>185.004</ram:LineTotalAmount></"
                "ram:SpecifiedTradeSettlementLineMonetarySummation>");
    const ReadResult r = readInvoice(xml, "x.xml");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QString notes = r.invoice->readerNotes.join('\n');
    EXPECT_TRUE(notes.contains("Gesamtbetrag mit USt. „220,15“ ist keine Zahl.")) << notes.toStdString();
    EXPECT_TRUE(notes.contains("hat mehr als zwei Nachkommastellen")) << notes.toStdString();
    const CheckResult c = check(*r.invoice);
    // The grand total that could not be read counts as missing in the check, which names it by its
    // term BT-112.
    EXPECT_TRUE(c.texts().join('\n').contains("der Gesamtbetrag mit Umsatzsteuer (BT-112)"));
    // The printout still lays out and says so.
    const report::PageModel pages =
        layoutInvoice(*r.invoice, c, r.source, QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
    EXPECT_FALSE(pages.empty());
}
