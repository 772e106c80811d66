/*
 * Runs the orbantis program as a child process through the orbantis() helper and checks its exit
 * code, standard output and standard error. Most tests first build a demo firm with the "demo"
 * command and then call "dump" or "print" on it. PDF output is turned back into text with the
 * pdftotext tool. tableFiles snapshots taken before and after a call show that no table was
 * written. One test holds a folder with a running program from startProgram to check that a second
 * program and a writing command are refused.
 */
#include "../ui/qstring_printer.h"
#include "commandline.h"
#include "store/database.h"
#include "support/tempdir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using apptest::offscreen;
using apptest::orbantis;
using apptest::Result;
using apptest::startProgram;
using apptest::tableFiles;

namespace {

// The same folder is used twice: the first demo succeeds, the second is refused with code 1. The
// dump's header row starts with a DELETED column, and rows end in CRLF.
TEST(Commands, DemoWritesAFolderOnceAndDumpPrintsUtf8Csv) {
    testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("firma"));
    const Result demo = orbantis({QStringLiteral("demo"), folder});
    EXPECT_EQ(demo.code, 0) << demo.err.toStdString();
    EXPECT_TRUE(demo.out.contains(QStringLiteral("Demo-Firma")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/RECHN_NR.DBF")));

    const Result again = orbantis({QStringLiteral("demo"), folder});
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("Demo-Firma konnte nicht angelegt werden")));

    const Result dump = orbantis({QStringLiteral("dump"), folder + QStringLiteral("/PERSONAL.dbf")});
    EXPECT_EQ(dump.code, 0) << dump.err.toStdString();
    EXPECT_TRUE(dump.out.startsWith(QStringLiteral("DELETED,NR,NAME,LOHN,ZEIT,FAKTUR\r\n")));
    EXPECT_TRUE(dump.out.contains(QStringLiteral("Schäfer"))); // UTF-8 out of a Windows-1252 file
}

// The block ends db's lifetime before any command runs on the folder.
TEST(Commands, ErrorsGiveAGermanMessageAndANonZeroCode) {
    testsupport::TempDir dir;
    {
        // An empty firm: the reading commands create no table, so the folder gets its tables here.
        store::Database db(dir.path());
        db.open();
    }
    // KAPUTT.DBF holds plain text rather than a dBase file, so dump must fail to read it.
    QFile bad(dir.file(QStringLiteral("KAPUTT.DBF")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("keine dBase-Datei");
    bad.close();
    // Each case gives the arguments, the expected exit code and a piece of text that standard
    // error must contain.
    struct Case {
        QStringList args;
        int code;
        const char* message;
    };
    // Code 2 is expected for unknown commands, missing or surplus arguments and options that
    // exclude each other. Code 1 is expected for missing or broken files, a job number the empty
    // firm lacks, and some values checked later, such as a week "a".
    const Case cases[] = {
        {{"dump", dir.file("KAPUTT.DBF")}, 1, "konnte nicht gelesen werden"},
        {{"dump", dir.file("FEHLT.DBF")}, 1, "konnte nicht gelesen werden"},
        {{"dump"}, 2, "Aufruf: orbantis dump DATEI"},
        {{"demo"}, 2, "Aufruf: orbantis demo ORDNER"},
        {{"gibtsnicht"}, 2, "Unbekannter Befehl: gibtsnicht"},
        {{"--data"}, 2, "Unbekannter Aufruf"},
        {{"datanorm-import", "--data", dir.path(), "a.dat", "--kind", "falsch"},
         2,
         "Aufruf: orbantis datanorm-import"},
        {{"datanorm-import", "--data", dir.path(), "a.dat", "b.dat"},
         2,
         "Unbekanntes oder unvollständiges Argument: b.dat"},
        {{"datanorm-import", "--data", dir.path(), "a.dat", "--prefix", "LANG"}, 2, "höchstens 3 Zeichen"},
        {{"datanorm-import", "--data", dir.path(), dir.file("fehlt.dat")}, 1, "gibt es nicht"},
        {{"print", "--data", dir.path(), "lieferschein", "6", "--pdf", "a.pdf"},
         2,
         "Unbekannte Druckart: lieferschein"},
        {{"print", "--data", dir.path(), "rechnung", "6", "--pdf", "a.pdf", "--13b", "--aufbewahrung"},
         2,
         "schließen einander aus"},
        {{"print", "--data", dir.path(), "rechnung", "6", "--pdf", "a.pdf"},
         1,
         "Unter der Nummer 6 gibt es keinen Auftrag."},
        {{"print", "--data", dir.path(), "aufmass", "6"}, 2, "Aufruf: orbantis print"},
        {{"print", "--data", dir.path(), "abschlag", "6", "--pdf", "a.pdf"}, 2, "Aufruf: orbantis print"},
        {{"print", "--data", dir.file("fehlt"), "aufmass", "6", "--pdf", "a.pdf"}, 1, "gibt es nicht"},
        {{"print", "--data", dir.path(), "rechnungsausgang", "--pdf", "a.pdf"}, 1, "Bitte --von und --bis"},
        {{"print", "--data", dir.path(), "rechnungsausgang", "--kunde", "NIEMAND", "--pdf", "a.pdf"},
         1,
         "Kunde nicht gefunden..."},
        {{"print", "--data", dir.path(), "aufmass", "x", "--pdf", "a.pdf"}, 2, "Ungültige Auftrags-Nr."},
        {{"print", "--data", dir.path(), "nachkalkulation", "--pdf", "a.pdf"},
         1,
         "Bitte eine Auftrags-Nr. oder --von"},
        {{"print", "--data", dir.path(), "nachkalkulation", "6", "--pdf", "a.pdf"},
         1,
         "Unter der Nummer 6 gibt es keinen"},
        {{"print", "--data", dir.path(), "auftragsliste", "1", "2", "--pdf", "a.pdf"},
         2,
         "entweder --datum VON BIS"},
        {{"print", "--data", dir.path(), "auftragsliste", "--kw", "1", "--pdf", "a.pdf"},
         2,
         "Aufruf: orbantis print"},
        {{"print", "--data", dir.path(), "auftragsliste", "--kw", "a", "9", "--pdf", "a.pdf"},
         1,
         "zwei Kalenderwochen"},
        {{"print", "--data", dir.path(), "auftragsliste", "--datum", "1.1.2026", "31.1.2026", "--pdf",
          "a.pdf"},
         1,
         "keine Aufträge"},
        {{"print", "--data"}, 2, "Unbekanntes oder unvollständiges Argument: --data"},
    };
    for (const auto& c : cases) {
        const Result r = orbantis(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        // Standard output must stay empty for code 2. A call that fails with code 1 may have
        // written something before failing.
        EXPECT_TRUE(r.out.isEmpty() || c.code == 1) << r.out.toStdString();
    }
}

} // namespace

namespace {

// The evaluations of the demo firm as PDF files: the post-calculation of a period writes KALKULA.dbf
// and says so, the order list by weeks lists jobs.
TEST(Commands, PrintWritesThePostCalculationAndTheOrderList) {
    testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("firma"));
    ASSERT_EQ(orbantis({QStringLiteral("demo"), folder}).code, 0);
    const QString pdf = dir.file(QStringLiteral("liste.pdf"));
    // The period runs from 2000 to 2099, given as dd.MM.yyyy dates.
    const Result period = orbantis({"print", "--data", folder, "nachkalkulation", "--von", "01.01.2000",
                                    "--bis", "31.12.2099", "--pdf", pdf});
    ASSERT_EQ(period.code, 0) << period.err.toStdString();
    EXPECT_TRUE(period.out.contains(QStringLiteral("in KALKULA.dbf gespeichert")))
        << period.out.toStdString();
    const Result weeks =
        orbantis({"print", "--data", folder, "auftragsliste", "--kw", "0", "53", "--pdf", pdf});
    ASSERT_EQ(weeks.code, 0) << weeks.err.toStdString();
    EXPECT_TRUE(weeks.out.contains(QStringLiteral("Auftrags-Liste gespeichert")));
    EXPECT_TRUE(QFileInfo(pdf).size() > 1000);
}

// The documents print without a display: the measurement printout of a demo job into a PDF.
TEST(Commands, PrintWritesTheMeasurementPrintoutIntoAPdf) {
    testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("firma"));
    ASSERT_EQ(orbantis({QStringLiteral("demo"), folder}).code, 0);
    const QString pdf = dir.file(QStringLiteral("aufmass.pdf"));
    const Result print =
        orbantis({QStringLiteral("print"), QStringLiteral("--data"), folder, QStringLiteral("aufmass"),
                  QStringLiteral("244"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(print.code, 0) << print.err.toStdString();
    QProcess text;
    // pdftotext must be found on PATH; "-" sends the text to standard output. The call is given 30
    // seconds to finish.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains(QStringLiteral("244"))) << content.toStdString();
    // Job 99999 is not in the demo firm. It writes to a separate path, so the PDF checked above is
    // not overwritten.
    const Result unknown =
        orbantis({QStringLiteral("print"), QStringLiteral("--data"), folder, QStringLiteral("aufmass"),
                  QStringLiteral("99999"), QStringLiteral("--pdf"), pdf + ".x"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_FALSE(unknown.err.isEmpty());
}

TEST(Commands, PrintWritesTheDuplicateOfABookedInvoice) {
    testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("firma"));
    ASSERT_EQ(orbantis({QStringLiteral("demo"), folder}).code, 0);
    const QString pdf = dir.file(QStringLiteral("duplikat.pdf"));
    const Result print =
        orbantis({QStringLiteral("print"), QStringLiteral("--data"), folder, QStringLiteral("duplikat"),
                  QStringLiteral("315"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(print.code, 0) << print.err.toStdString();
    QProcess text;
    // -layout keeps the page's line layout, so label and number such as "Nr.: 315" stay together.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains(QStringLiteral("Abschlags-Rechnung (Duplikat)"))) << content.toStdString();
    EXPECT_TRUE(content.contains(QStringLiteral("Nr.: 315"))) << content.toStdString();
    const Result unknown =
        orbantis({QStringLiteral("print"), QStringLiteral("--data"), folder, QStringLiteral("duplikat"),
                  QStringLiteral("99999"), QStringLiteral("--pdf"), pdf + ".x"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("Rechnungs-Nummer"))) << unknown.err.toStdString();
    // A failed duplicate leaves no PDF behind.
    EXPECT_FALSE(QFile::exists(pdf + ".x"));
}

} // namespace

namespace {

// A header record "V" and one article record "A" with semicolon-separated fields, written to a
// file for datanorm-import.
const QByteArray datanormArticles = "V 010125Testlieferant GmbH                       Artikeldaten\n"
                                    "A;N;4711;00;Kabel NYM;3x1,5;2;2;m;12345;R1;HW7\n";

// One data folder belongs to one program: a second start, and a sub-command that writes, end with a
// German message and touch no table while the first runs; after the first was killed, they work.
TEST(OneProgramPerFolder, ASecondProgramAndAWritingCommandAreRefusedUntilTheFirstHasGone) {
    testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("firma"));
    ASSERT_EQ(orbantis({QStringLiteral("demo"), folder}).code, 0);
    const QString articles = dir.file(QStringLiteral("artikel.dat"));
    {
        QFile f(articles);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datanormArticles);
    }

    auto first = startProgram(folder);
    // A fixed wait of 1.5 seconds gives the first program time to open the folder before the
    // snapshot is taken.
    QThread::msleep(1500); // the first has opened its tables
    // The snapshot is compared at the end: neither refused command may touch a table.
    const auto untouched = tableFiles(folder);
    ASSERT_FALSE(untouched.isEmpty());

    QProcess second;
    second.setProcessEnvironment(offscreen());
    // The second program runs with the same offscreen() environment and exits on its own, so its
    // exit code and message can be read.
    second.start(QStringLiteral(ORBANTIS_EXE), {QStringLiteral("--data"), folder});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_NE(second.exitCode(), 0);
    const QString message = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(message.contains(QStringLiteral("wird bereits von einem anderen Programm benutzt")))
        << message.toStdString();
    // The message names the folder as a canonical, native path and the process id of the program
    // that holds it.
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(QFileInfo(folder).canonicalFilePath())))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QString::number(first->processId()))) << message.toStdString();

    // The import writes to the folder, so it is refused with code 1 while the first program runs.
    const Result import =
        orbantis({QStringLiteral("datanorm-import"), QStringLiteral("--data"), folder, articles});
    EXPECT_EQ(import.code, 1);
    EXPECT_TRUE(import.err.contains(QStringLiteral("wird bereits von einem anderen Programm benutzt")))
        << import.err.toStdString();

    // Reading beside the running program is allowed.
    const Result dump = orbantis({QStringLiteral("dump"), folder + QStringLiteral("/KUNDEN.DBF")});
    EXPECT_EQ(dump.code, 0) << dump.err.toStdString();

    EXPECT_EQ(tableFiles(folder), untouched);

    // After SIGKILL the first program cleans nothing up, yet the import and a new start below
    // succeed. The lock must therefore not depend on the holder releasing it.
    first->kill(); // SIGKILL: no chance to let go of anything
    first->waitForFinished();
    const Result importAfter =
        orbantis({QStringLiteral("datanorm-import"), QStringLiteral("--data"), folder, articles});
    EXPECT_EQ(importAfter.code, 0) << importAfter.err.toStdString();
    auto again = startProgram(folder);
    // The new program is still running, so it was not refused.
    EXPECT_EQ(again->state(), QProcess::Running);
    again->kill();
    again->waitForFinished();
}

// "orbantis COMMAND --help" answers with the command's usage on standard output and exit code 0,
// also when other arguments stand around it.
TEST(Commands, HelpOfEachCommandPrintsItsUsage) {
    // Four commands with three tails give twelve calls. The tail "--data /x --help" shows that
    // help is answered before the bogus folder matters.
    for (const char* command : {"demo", "dump", "datanorm-import", "print"}) {
        for (const QStringList& tail :
             {QStringList{"--help"}, QStringList{"-h"}, QStringList{"--data", "/x", "--help"}}) {
            const Result r = orbantis(QStringList{QString::fromLatin1(command)} + tail);
            const std::string what = (command + (" " + tail.join(' '))).toStdString();
            EXPECT_EQ(r.code, 0) << what;
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("Aufruf: orbantis ") + QString::fromLatin1(command)))
                << what << ": " << r.out.toStdString();
            EXPECT_TRUE(r.err.isEmpty()) << what << ": " << r.err.toStdString();
        }
    }
}

// Without a runtime folder in the environment (a service, a root shell) a command prints its own
// messages and nothing of Qt's.
TEST(Commands, PrintOnlyTheirOwnMessagesWithoutARuntimeFolder) {
    testsupport::TempDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only XDG_RUNTIME_DIR is removed; the rest of the environment is kept. All three calls below
    // must leave standard error free of anything but the program's own messages.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const QString folder = dir.file(QStringLiteral("firma"));
    const Result demo = orbantis({QStringLiteral("demo"), folder}, env);
    EXPECT_EQ(demo.code, 0);
    EXPECT_TRUE(demo.err.isEmpty()) << demo.err.toStdString();
    const Result missing = orbantis({QStringLiteral("dump"), dir.file(QStringLiteral("FEHLT.DBF"))}, env);
    EXPECT_EQ(missing.code, 1);
    // The failing dump's message must begin with the program's own text, not a Qt warning about
    // the missing runtime folder.
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("Die Datei"))) << missing.err.toStdString();
    EXPECT_FALSE(missing.err.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << missing.err.toStdString();
    const QString pdf = dir.file(QStringLiteral("aufmass.pdf"));
    const Result print =
        orbantis({QStringLiteral("print"), QStringLiteral("--data"), folder, QStringLiteral("aufmass"),
                  QStringLiteral("244"), QStringLiteral("--pdf"), pdf},
                 env);
    EXPECT_EQ(print.code, 0);
    EXPECT_TRUE(print.err.isEmpty()) << print.err.toStdString();
}

} // namespace

namespace {

// The key of the customer of the first open item, from the table as dump writes it.
QString firstOpenItemCustomer(const QString& folder) {
    // Takes the header row for the column index of KUNDE and the first data row for the value,
    // with quotes removed. The result is empty when the table has no data row or no KUNDE column.
    const Result dump = orbantis({QStringLiteral("dump"), folder + QStringLiteral("/OP.DBF")});
    const QStringList rows = dump.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (rows.size() < 2) return {};
    const qsizetype column = rows[0].split(QLatin1Char(',')).indexOf(QStringLiteral("KUNDE"));
    return rows[1].split(QLatin1Char(',')).value(column).remove(QLatin1Char('"')).trimmed();
}

} // namespace

// The customer key comes from the demo firm's own data, so the test does not depend on a fixed
// name.
TEST(Commands, PrintWritesACustomersOpenItemsListAndChangesNothing) {
    testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("firma"));
    ASSERT_EQ(orbantis({QStringLiteral("demo"), folder}).code, 0);
    const QString key = firstOpenItemCustomer(folder);
    ASSERT_FALSE(key.isEmpty());
    const auto before = tableFiles(folder);
    const QString pdf = dir.file(QStringLiteral("op.pdf"));
    // The key as leaving the field finds it: letters in any case.
    const Result print = orbantis({QStringLiteral("print"), QStringLiteral("--data"), folder,
                                   QStringLiteral("op-liste"), key.toLower(), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(print.code, 0) << print.err.toStdString();
    EXPECT_TRUE(print.out.contains(QStringLiteral("Offene-Posten-Liste ") + key)) << print.out.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains(QStringLiteral("Offene-Posten-Liste"))) << content.toStdString();
    EXPECT_TRUE(content.contains(QStringLiteral("Gesamt:"))) << content.toStdString();
    // Printing the list must leave every table as it was before the call.
    EXPECT_EQ(tableFiles(folder), before) << "printing changes no table";

    const Result unknown =
        orbantis({QStringLiteral("print"), QStringLiteral("--data"), folder, QStringLiteral("op-liste"),
                  QStringLiteral("NIEMAND"), QStringLiteral("--pdf"), pdf + ".x"});
    // An unknown customer gives code 1 and an error naming the key, and no PDF is written.
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("NIEMAND"))) << unknown.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf + ".x"));
}
