// The files the program hands out, checked with the tools others use on them: the official rules
// (../shared/einvoice/validate), poppler's pdfdetach/pdffonts/pdftotext and a QR reader.
#include "einvoice/cii.h"
#include "einvoice/document.h"
#include "einvoice/einvoice.h"
#include "einvoice/girocode.h"
#include "fixture.h"
#include "report/capture.h"
#include "report/render.h"
#include "support/tempdir.h"
#include "text/format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace einvoice;

namespace {

// code stays -1 when the tool did not finish in time or did not exit normally.
struct ToolRun {
    int code = -1;
    QString out;
};
// What the tool wrote to its standard output; its messages on the error channel are forwarded.
ToolRun run(const QString& program, const QStringList& args) {
    // Only standard output is read back; error messages go straight to the test's own error
    // channel.
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    // Waits at most 300000 ms, five minutes; a timeout returns the default ToolRun, with code -1
    // and empty output.
    if (!p.waitForFinished(300000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

QString validator() {
    // The validator is expected beside the project's source directory, under shared/einvoice.
    return QDir(testsupport::sourceDir()).absoluteFilePath("../shared/einvoice/validate");
}

bool have(const QString& tool) {
    // A tool counts as present when it is found on the PATH, or when the given path itself is
    // executable, which covers the validator's absolute path.
    return !QStandardPaths::findExecutable(tool).isEmpty() || QFileInfo(tool).isExecutable();
}

struct Written {
    const char* name;
    // A pointer to the Folder member that holds the invoice number, so each test reads it from its
    // own fixture with f.*k.number.
    qint64 einvoicefixture::Folder::*number;
};
// One entry per kind of booked invoice the fixture writes; the second advance and the plain
// interim are left out.
const Written kinds[] = {
    {"untitled-final", &einvoicefixture::Folder::untitledFinal},
    {"titled-final-deducting", &einvoicefixture::Folder::titledFinal},
    {"interim-settling", &einvoicefixture::Folder::settlingInterim},
    {"advance", &einvoicefixture::Folder::firstAdvance},
    {"reverse-charge", &einvoicefixture::Folder::reverseCharge},
};

} // namespace

TEST(EInvoiceFiles, XRechnungOfEveryKindPassesTheOfficialRules) {
    if (!have(validator())) GTEST_SKIP() << "the e-invoice rules are not beside the project";
    einvoicefixture::Folder f;
    for (const Written& k : kinds) {
        SCOPED_TRACE(k.name);
        const QString path = f.dir.file(QString(k.name) + ".xml");
        const Outcome o = writeEInvoice(f.db, f.*k.number, Format::XRechnung, path);
        ASSERT_TRUE(o.ok) << o.messages.join('\n').toStdString();
        const ToolRun r = run(validator(), {path});
        // Exit code 0 from the validator counts as passing; its output is shown when it fails.
        EXPECT_EQ(r.code, 0) << r.out.toStdString();
    }
}

TEST(EInvoiceFiles, ZugferdPdfOfEveryKindCarriesXmlThatPassesTheRules) {
    if (!have(validator())) GTEST_SKIP() << "the e-invoice rules are not beside the project";
    einvoicefixture::Folder f;
    for (const Written& k : kinds) {
        SCOPED_TRACE(k.name);
        const QString path = f.dir.file(QString(k.name) + ".pdf");
        const Outcome o = writeEInvoice(f.db, f.*k.number, Format::Zugferd, path);
        ASSERT_TRUE(o.ok) << o.messages.join('\n').toStdString();
        const ToolRun r = run(validator(), {path, "--en16931-only"});
        EXPECT_EQ(r.code, 0) << r.out.toStdString();
        // The validator must report the attachment under this name, besides passing the rules on
        // the PDF.
        EXPECT_TRUE(r.out.contains("embedded: factur-x.xml")) << r.out.toStdString();
    }
}

TEST(EInvoiceFiles, TheRulesFailATamperedTotal) {
    if (!have(validator())) GTEST_SKIP() << "the e-invoice rules are not beside the project";
    einvoicefixture::Folder f;
    const Document d = readBooked(f.db, f.untitledFinal);
    QByteArray xml = writeCii(d, Format::XRechnung);
    // The grand total exactly as writeCii writes it, so the replace changes only that element, by
    // one cent, and leaves the lines and other totals as they were.
    const QByteArray grand =
        "<ram:GrandTotalAmount>" + ciiAmount(d.totals.gross).toUtf8() + "</ram:GrandTotalAmount>";
    ASSERT_TRUE(xml.contains(grand));
    xml.replace(grand, "<ram:GrandTotalAmount>" +
                           ciiAmount(d.totals.gross + text::Money::fromCents(1)).toUtf8() +
                           "</ram:GrandTotalAmount>");
    QFile file(f.dir.file("tampered.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
    file.close();
    const ToolRun r = run(validator(), {file.fileName()});
    // Exit code 1 and the rule id BR-CO-15 are expected for the altered total.
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("BR-CO-15")) << r.out.toStdString();
}

TEST(EInvoiceFiles, HybridPdfEmbedsTheXmlKeepsItsFontsAndReadsLikeThePaper) {
    if (!have("pdfdetach")) GTEST_SKIP() << "pdfdetach is not installed";
    einvoicefixture::Folder f;
    const Document d = readBooked(f.db, f.titledFinal);
    // The same page model is written once as a plain PDF and once with the e-invoice, so their
    // texts can be compared line for line.
    const report::PageModel pages = layoutBooked(f.db, d);
    const QString plain = f.dir.file("plain.pdf");
    ASSERT_TRUE(report::writePdf(pages, plain));
    const QString hybrid = f.dir.file("hybrid.pdf");
    const Outcome o = writeEInvoice(f.db, f.titledFinal, Format::Zugferd, hybrid, &pages);
    ASSERT_TRUE(o.ok) << o.messages.join('\n').toStdString();

    const ToolRun list = run("pdfdetach", {"-list", hybrid});
    EXPECT_TRUE(list.out.contains("factur-x.xml")) << list.out.toStdString();
    const ToolRun saved = run("pdfdetach", {"-save", "1", "-o", f.dir.file("embedded.xml"), hybrid});
    QFile embedded(f.dir.file("embedded.xml"));
    ASSERT_TRUE(embedded.open(QIODevice::ReadOnly)) << saved.out.toStdString();
    // The embedded XML must equal, byte for byte, what writeCii writes for Zugferd.
    EXPECT_EQ(embedded.readAll(), writeCii(d, Format::Zugferd));

    const ToolRun fonts = run("pdffonts", {hybrid});
    // pdffonts prints two header lines before one row per font, hence mid(2).
    const QStringList rows = fonts.out.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(rows.isEmpty()) << fonts.out.toStdString();
    // Counting from the end of the row (ID, object, uni, sub, emb), the fifth value from the end
    // is the emb column, which must say yes for every font.
    for (const QString& row : rows) // columns: name type encoding emb sub uni object ID
        EXPECT_EQ(row.simplified().split(' ').value(row.simplified().split(' ').size() - 5), "yes")
            << row.toStdString();

    const ToolRun plainText = run("pdftotext", {"-layout", plain, "-"});
    const ToolRun hybridText = run("pdftotext", {"-layout", hybrid, "-"});
    // Identical extracted text shows that embedding the XML changed nothing a reader sees.
    EXPECT_EQ(hybridText.out, plainText.out);
    EXPECT_TRUE(hybridText.out.contains("Gesamt-Rechnungsbetrag"));

    const ToolRun info = run("pdfinfo", {"-meta", hybrid});
    // The XMP metadata must declare PDF/A part 3 and the EN 16931 level.
    EXPECT_TRUE(info.out.contains("<pdfaid:part>3</pdfaid:part>")) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("<fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>"));
    QFile raw(hybrid);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_TRUE(bytes.contains("/AFRelationship /Alternative")) << "relationship of the embedded XML";
    EXPECT_TRUE(bytes.contains("/OutputIntents"));
}

TEST(GiroCode, PayloadNamesBeneficiaryIbanAmountAndInvoice) {
    // The IBAN is given in lower case with spaces; the payload must carry it in upper case without
    // spaces, and 306113 cents as EUR3061.13.
    Transfer t{"Elektro Muster GmbH", "de89 3704 0044 0532 0130 00", "COBADEFFXXX",
               text::Money::fromCents(306113), "Rechnung 301"};
    EXPECT_EQ(girocodePayload(t),
              "BCD\n002\n1\nSCT\nCOBADEFFXXX\nElektro Muster GmbH\nDE89370400440532013000\n"
              "EUR3061.13\n\n\nRechnung 301");
    Transfer wrongIban = t;
    // Altered check digits make the IBAN invalid, and an invalid IBAN yields no payload at all.
    wrongIban.iban = "DE88370400440532013000";
    EXPECT_TRUE(girocodePayload(wrongIban).isEmpty());
    Transfer nothingDue = t;
    // A default Money, nothing due, also yields an empty payload.
    nothingDue.amount = text::Money();
    EXPECT_TRUE(girocodePayload(nothingDue).isEmpty());
}

TEST(GiroCode, TheCodeOnTheInvoiceScansToTheTransfer) {
    if (!have("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
    einvoicefixture::Folder f;
    const Document d = readBooked(f.db, f.untitledFinal);
    const report::PageModel pages = layoutBooked(f.db, d);
    const QString image = f.dir.file("page.png");
    // Renders only the last page, where the code is printed, to an image for the reader.
    ASSERT_TRUE(report::renderPage(pages, int(pages.pages.size()) - 1, 200).save(image));
    const ToolRun r = run("zbarimg", {"--raw", "-q", image});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    const QStringList lines = r.out.trimmed().split('\n');
    // The scanned text must have the eleven lines of the payload shown in the test above; the
    // beneficiary, IBAN, amount and reference are checked.
    ASSERT_EQ(lines.size(), 11) << r.out.toStdString();
    EXPECT_EQ(lines[0], "BCD");
    EXPECT_EQ(lines[5], "Elektro Muster GmbH");
    EXPECT_EQ(lines[6], "DE89370400440532013000");
    // The amount is the document's gross in the format the XML uses, prefixed with EUR.
    EXPECT_EQ(lines[7], "EUR" + ciiAmount(d.totals.gross));
    EXPECT_EQ(lines[10], QString("Rechnung %1").arg(f.untitledFinal));
}

// The invoice laid out again from its copy (the PDF that carries the e-invoice) shows the day it was
// booked; the copy keeps no time of day, so none is made up ("00:00").
TEST(EInvoiceFiles, TheInvoiceLaidOutAgainShowsItsBookingDay) {
    einvoicefixture::Folder f;
    for (qint64 number : {f.untitledFinal, f.titledFinal, f.firstAdvance, f.interim}) {
        SCOPED_TRACE(number);
        const Document d = readBooked(f.db, number);
        report::CaptureTarget pages;
        ASSERT_TRUE(pages.output(layoutBooked(f.db, d)));
        // The date printed on the first page is the booking day of the Document.
        EXPECT_EQ(pages.text(1, "Datum"), text::date(d.date));
        // No page may show a time of day, because the copy keeps none.
        for (int p = 1; p <= pages.pageCount(); ++p)
            EXPECT_FALSE(pages.texts(p).join(' ').contains("00:00")) << p;
    }
}
