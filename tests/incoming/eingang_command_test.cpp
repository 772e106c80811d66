// orbantis eingang: a supplier's e-invoice read, checked and printed without a window, with the exit
// code telling whether it adds up (0), does not (3) or cannot be read (1).
#include "incomingfiles.h"
#include "invoice_input.h"
#include "pdf_input.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace incomingtest;

namespace {

// Outcome of one run of the executable: the exit code, or -1 when the run timed out or did not end
// normally, plus both output streams decoded as UTF-8.
struct Result {
    int code;
    QString out, err;
};

// Starts the built executable, whose path the build supplies in ORBANTIS_EXE, with the given
// arguments and waits up to two minutes for it to finish.
Result orbantis(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ORBANTIS_EXE), args);
    // On a timeout neither stream is read, so the result carries -1 and empty texts.
    if (!p.waitForFinished(120000)) return {-1, {}, {}};
    // A crash or other abnormal exit maps to -1, so it can never match any expected code such as
    // 0, 1, 2 or 3.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(EingangCommand, ExitCodeSaysWhetherItReadsAndAddsUp) {
    testsupport::TempDir dir;
    // Changing the stated tax total from 35.15 to 35.51 leaves the file readable but inconsistent,
    // which must give code 3 and a message naming both amounts.
    QByteArray tampered = sampleCii();
    tampered.replace("<ram:TaxTotalAmount currencyID=\"EUR\">35.15<",
                     "<ram:TaxTotalAmount currencyID=\"EUR\">35.51<");
    // A small document type definition with nested entities; the command must refuse it for the
    // DTD itself (code 1), whatever its size.
    const QByteArray bomb =
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY b \"bbbbbbbb\"><!ENTITY c \"&b;&b;&b;&b;\">]>"
        "<a>&c;&c;&c;</a>";
    struct Case {
        const char* name;
        QByteArray bytes;
        int code;
        const char* says;
    };
    // Each case names the file written into the temporary folder, its bytes, the expected exit
    // code and a text the matching stream must contain; kaputt.xml is the sample cut after 900
    // bytes, so it is no longer well-formed XML.
    const Case cases[] = {
        {"ok.xml", sampleCii(), 0, "Geprüft: Alle Beträge stimmen"},
        {"ok.pdf", pdfWithFiles({{"factur-x.xml", sampleCii(), true}}), 0,
         "Rechnung R-77 von Elektrogroßhandel Süd GmbH vom 01.03.2026"},
        {"falsch.xml", tampered, 3, "Summe der Umsatzsteuer 35,15\u00A0€, angegeben 35,51\u00A0€"},
        {"kaputt.xml", sampleCii().left(900), 1,
         "kann nicht gelesen werden: Die Datei ist kein gültiges XML"},
        {"ohne.pdf", pdfWithFiles({{"bild.png", "png"}}), 1, "Die PDF-Datei enthält keine E-Rechnung"},
        {"bombe.xml", bomb, 1, "Dokumenttyp-Deklaration (DTD)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(c.name);
        ASSERT_TRUE(writeAll(path, c.bytes));
        const Result r = orbantis({"eingang", path});
        EXPECT_EQ(r.code, c.code) << r.out.toStdString() << r.err.toStdString();
        // Unreadable files (code 1) are reported on standard error, while a read invoice, whether
        // or not it adds up, is printed on standard output, so the expected text is searched in
        // the matching stream.
        EXPECT_TRUE((c.code == 1 ? r.err : r.out).contains(QString::fromUtf8(c.says)))
            << r.out.toStdString() << r.err.toStdString();
    }
    // A path that does not exist is also code 1, with its own message; the command runs twice
    // because each call yields either the code or the text that is checked.
    EXPECT_EQ(orbantis({"eingang", dir.file("fehlt.xml")}).code, 1);
    EXPECT_TRUE(orbantis({"eingang", dir.file("fehlt.xml")}).err.contains("gibt es nicht"));
    // A missing file argument and the option --drucker with a value both end with code 2, which
    // keeps wrong usage apart from an unreadable file.
    EXPECT_EQ(orbantis({"eingang"}).code, 2);
    EXPECT_EQ(orbantis({"eingang", dir.file("ok.xml"), "--drucker", "x"}).code, 2);
}

TEST(EingangCommand, PrintsThePdfAndSavesTheAttachments) {
    // The test is skipped rather than failed when pdftotext is missing, because pdfText needs that
    // tool to read the printout back.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    testsupport::TempDir dir;
    const QString path = dir.file("holz.xml");
    ASSERT_TRUE(writeAll(path, sampleUbl()));
    const QString pdf = dir.file("holz.pdf");
    // The anlagen folder is not created by the test, so the command must create it before it
    // writes the attachments.
    const Result r = orbantis({"eingang", path, "--pdf", pdf, "--anlagen", dir.file("anlagen")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString text = pdfText(pdf);
    // pdfText merges all white space into single blanks, so names that the layout wraps still
    // match.
    for (const char* shown : {"Rechnung U-12", "Holzhandel Schwarzwald KG", "02.03.2026", "Dielen Lärche",
                              "Quadratmeter", "Treuerabatt", "Zu zahlen 100,00 €", "lieferschein.csv"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    // The attachment is written with exactly its embedded bytes.
    EXPECT_EQ(readAll(dir.file("anlagen/lieferschein.csv")), "Pos;Menge\n1;10\n");
    // Saving again never replaces the first copy.
    ASSERT_EQ(orbantis({"eingang", path, "--anlagen", dir.file("anlagen")}).code, 0);
    // The second run finds lieferschein.csv already in the folder and writes the copy under the
    // name prefixed with "2_".
    EXPECT_TRUE(QFileInfo::exists(dir.file("anlagen/2_lieferschein.csv")));
}
