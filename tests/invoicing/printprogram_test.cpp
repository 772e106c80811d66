/*
 * Tests the invoice print program against the fixture's data folder. The Program helper builds a
 * PrintProgram for one job and hands it PrintSeams whose output, service-time and window callbacks
 * record into its own fields instead of reaching a printer or a dialog. Each test scripts the
 * prompter's Yes/No answers before printing. It then checks the recorded calls, the PrintResult,
 * and the job, register, counter and archive tables read back from the database. The tests expect
 * this order: output, then one confirmation question, then the booking. An output that fails, or a
 * job with nothing to print, stops before the question.
 */
#include "invoicing/printprogram.h"
#include "dbf/error.h"
#include "fixture.h"
#include "report/direct.h"
#include "store/auditlog.h"
#include "store/masterdata.h"
#include "store/prompter.h"

#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace invoicing;

namespace {

// Fixed print date and time, passed into every print call, so expected file names and dates such
// as "vom 14.12.2026" do not depend on the clock.
const QDate today(2026, 12, 14);
const QDateTime now(today, QTime(10, 0));

// The print program on the fixture's job 7, with seams that record what happened.
struct Program {
    fixture::Folder f;
    store::ScriptedPrompter prompter;
    // Value the recording output seam reports as the print outcome; setting it to false makes a
    // print that did not reach paper.
    bool printerWorks = true;
    // Counts calls of the service-time seam; the first test expects one call while AUSFUEHR is
    // empty and none once the answer is stored in the job.
    int serviceTimeAsked = 0;
    QStringList windowsOpened;
    // Every document that reached the output seam, in call order, including prints whose outcome
    // reports failure.
    std::vector<JobDocument> printed;

    // The lambdas capture this, so the Program must outlive every PrintProgram that is given these
    // seams.
    PrintSeams seams() {
        PrintSeams s;
        s.output = [this](const report::PageModel& model, const JobDocument& d) {
            // Each output call also asserts that the page model has something on it, so a print of
            // an empty layout fails the test here.
            EXPECT_FALSE(model.empty());
            printed.push_back(d);
            return report::onPaper(printerWorks);
        };
        s.askServiceTime = [this] {
            ++serviceTimeAsked;
            return QStringLiteral("im Monat November 2026");
        };
        s.openWindow = [this](const QString& entry) { windowsOpened << entry; };
        return s;
    }
    // A new PrintProgram is built on each call, so between prints only the database contents and
    // the prompter's recorded questions carry over.
    PrintResult print(const QString& entry, FinalOptions additions = {}, qint64 job = 7) {
        PrintProgram program(f.db, prompter, job);
        return program.print(entry, additions, seams(), today, now);
    }
    // Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
    // returning void; locate also moves the shared auftrag handle to this job.
    QString jobField(const QString& field, qint64 job = 7) {
        dbf::Table& a = f.db.auftrag();
        EXPECT_TRUE(a.locate("NR", job));
        return a.text(field);
    }
    // Moves the auftrag handle to the job as a side effect, which
    // MainWindowHandlesStayWhereTheyAre has to undo before its next check.
    void setJobField(const QString& field, const QString& value, qint64 job = 7) {
        dbf::Table& a = f.db.auftrag();
        ASSERT_TRUE(a.locate("NR", job));
        a.edit();
        a.setText(field, value);
        a.post();
    }
    // Each booking adds one record to rechnung, so comparing counts before and after shows whether
    // a booking happened.
    int registerCount() { return f.db.rechnung().recordCount(); }
};

TEST(PrintProgram, FinalInvoiceIsBookedAfterItWasPrintedAndConfirmed) {
    Program p;
    // An empty AUSFUEHR is what makes the print ask the service-time seam.
    p.setJobField("AUSFUEHR", "");
    p.prompter.answer(true);
    // Traced through the expectations: the counter stands at 41, the invoice is printed and booked
    // as 41, ART becomes "4" and the counter moves on to 42.
    const PrintResult r = p.print("End-Rechnung");
    EXPECT_EQ(p.serviceTimeAsked, 1);
    EXPECT_EQ(p.jobField("AUSFUEHR"), "im Monat November 2026");
    ASSERT_EQ(p.printed.size(), 1u);
    EXPECT_EQ(p.printed[0].serviceTime, "im Monat November 2026"); // printed with the statement
    EXPECT_EQ(p.printed[0].number, 41);
    EXPECT_EQ(p.prompter.questions(), QStringList{"Rechnung verbuchen ?"});
    ASSERT_TRUE(r.booked);
    EXPECT_EQ(r.booked->number, 41);
    // The amount the booking adds to the open items equals the gross total of the document that
    // was printed.
    EXPECT_EQ(r.booked->openAdded, p.printed[0].totals().gross);
    EXPECT_EQ(p.jobField("ART"), "4");
    EXPECT_EQ(store::MasterData(p.f.db).invoiceNumber(), 42);

    // The statement stays with the job: the next invoice does not ask again.
    p.prompter.answer(false);
    // Answered No, yet the print already carries 42, the next counter value, as its number.
    p.print("End-Rechnung");
    EXPECT_EQ(p.serviceTimeAsked, 1);
    EXPECT_EQ(p.printed.back().number, 42);
}

TEST(PrintProgram, NothingIsBookedWithoutYesOrWithoutPrint) {
    Program p;
    // Register size before any print, so later checks show that no booking added a record.
    const int entries = p.registerCount();
    p.prompter.answer(false);
    PrintResult r = p.print("End-Rechnung");
    EXPECT_FALSE(r.booked);
    EXPECT_EQ(p.registerCount(), entries);
    // ART and the counter keep the fixture's values "2" and 41 when the answer is No.
    EXPECT_EQ(p.jobField("ART"), "2");
    EXPECT_EQ(store::MasterData(p.f.db).invoiceNumber(), 41);

    // A print that did not reach the printer asks nothing and books nothing.
    p.printerWorks = false;
    p.prompter.answer(true);
    r = p.print("End-Rechnung");
    EXPECT_FALSE(r.printed);
    EXPECT_FALSE(r.booked);
    // Still only the question from the first print: a failed output leads to no question at all.
    EXPECT_EQ(p.prompter.questions().size(), 1u);
    EXPECT_EQ(p.registerCount(), entries);
    // Neither does a job without positions: there is nothing to print.
    p.printerWorks = true;
    fixture::job(p.f.db, 9, "MEIER", false);
    r = p.print("End-Rechnung", {}, 9);
    EXPECT_FALSE(r.printed);
    EXPECT_EQ(p.prompter.questions().size(), 1u);
    // Two outputs: the first print and the failed second one; job 9 never reached the output seam.
    EXPECT_EQ(p.printed.size(), 2u);
}

// Runs the external pdftotext tool, writing the text to standard output via "-", and waits up to
// 30 seconds. If the tool cannot start, the output is empty and every positive contains check
// fails.
QString pdfText(const QString& pdf) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.waitForFinished(30000));
    return QString::fromUtf8(text.readAllStandardOutput());
}

// On a computer without a printer the final invoice goes to a PDF file in "Ausdrucke". Until its
// booking stands it is a draft, marked on its pages and in its name; the booking writes the
// invoice's own file in its transaction and the draft goes. Not booked, the draft stays, so no file
// under the invoice's name shows a number the next booking gives to another invoice.
TEST(PrintProgram, AnInvoicePrintedToAFileIsADraftUntilItsBooking) {
    // A fresh Program for each answer, so both runs start from the same data folder and an empty
    // Ausdrucke folder.
    for (const bool book : {false, true}) {
        SCOPED_TRACE(book ? "booked" : "not booked");
        Program p;
        PrintSeams seams = p.seams();
        // Replaces the recording seam with a real direct print to a null QPrinterInfo, so the
        // output becomes a PDF file. untilBooked asks for the draft marking until the booking
        // stands.
        seams.output = [&](const report::PageModel& model, const JobDocument& d) {
            report::DirectPrint job;
            job.dataFolder = p.f.db.folder();
            job.kind = d.heading;
            job.number = QString::number(d.number);
            job.date = today;
            job.printer = QPrinterInfo(); // no printer
            job.untilBooked = true;
            return report::printDirectly(model, job);
        };
        p.prompter.answer(book);
        PrintProgram program(p.f.db, p.prompter, 7);
        const PrintResult r = program.print("End-Rechnung", {}, seams, today, now);
        EXPECT_EQ(bool(r.booked), book);
        const QDir out(QDir(p.f.db.folder()).filePath("Ausdrucke"));
        const QString finalFile = out.filePath("End-Rechnung 41 vom 14.12.2026.pdf");
        const QString draftFile = out.filePath("End-Rechnung 41 vom 14.12.2026 (ENTWURF - nicht gebucht).pdf");
        // Exactly one file is left: the final file after a booking, the draft otherwise, never
        // both.
        EXPECT_EQ(out.entryList(QDir::Files).size(), 1) << out.entryList(QDir::Files).join(", ").toStdString();
        // The booked invoice, and only that, is kept in the archive with its hash in the log.
        const QString archived = QDir(p.f.db.folder()).filePath("Archiv/2026/Rechnung_41.pdf");
        EXPECT_EQ(QFile::exists(archived), book);
        // One archive log record per archived invoice; checkArchive must still find the chain
        // whole in both runs.
        EXPECT_EQ(p.f.db.openTable(store::handles::archiveLog).recordCount(), book ? 1 : 0);
        const store::ArchiveCheck check = store::checkArchive(p.f.db);
        EXPECT_TRUE(check.whole) << check.firstBreak.toStdString();
        EXPECT_EQ(check.files, book ? 1 : 0);
        if (book) {
            EXPECT_FALSE(pdfText(archived).contains("ENTWURF"));
            EXPECT_TRUE(pdfText(archived).contains("End-Rechnung"));
            ASSERT_TRUE(QFile::exists(finalFile));
            EXPECT_FALSE(pdfText(finalFile).contains("ENTWURF"));
            // The last message names the final file with native separators, so the user sees where
            // the booked invoice went.
            EXPECT_TRUE(p.prompter.texts().last().contains(QDir::toNativeSeparators(finalFile)))
                << p.prompter.texts().join("|").toStdString();
        } else {
            ASSERT_TRUE(QFile::exists(draftFile));
            EXPECT_TRUE(pdfText(draftFile).contains("ENTWURF – nicht gebucht"));
            EXPECT_TRUE(p.prompter.texts().last().contains("nicht verbucht")) << p.prompter.texts().join("|").toStdString();
        }
    }
}

// A booking whose file cannot be written is no booking: the counter, the register and the job stay.
TEST(PrintProgram, ABookingWhoseFileCannotBeWrittenIsUndone) {
    Program p;
    const int entries = p.registerCount();
    PrintSeams seams = p.seams();
    // Reports a PDF whose final path is RECHNUNG.DBF inside the data folder. Writing the final
    // file there fails with dbf::Error during the booking, and the rest of the test checks what
    // was rolled back.
    seams.output = [&](const report::PageModel&, const JobDocument&) {
        report::PrintOutcome o;
        o.result = report::PrintOutcome::Result::PdfFile;
        o.draft = true;
        o.path = QDir(p.f.db.folder()).filePath("Entwurf.pdf");
        o.finalPath = QDir(p.f.db.folder()).filePath("RECHNUNG.DBF"); // refused as a file of the folder
        return o;
    };
    p.prompter.answer(true);
    PrintProgram program(p.f.db, p.prompter, 7);
    // The error leaves print, so no PrintResult exists here; the effects are checked in the tables
    // instead.
    EXPECT_THROW(program.print("End-Rechnung", {}, seams, today, now), dbf::Error);
    EXPECT_EQ(p.registerCount(), entries);
    // Its archived copy, written before the failing file, went with it.
    EXPECT_FALSE(QFile::exists(QDir(p.f.db.folder()).filePath("Archiv/2026/Rechnung_41.pdf")));
    EXPECT_EQ(p.f.db.openTable(store::handles::archiveLog).recordCount(), 0);
    EXPECT_TRUE(store::checkArchive(p.f.db).whole);
    EXPECT_EQ(store::MasterData(p.f.db).invoiceNumber(), 41);
    EXPECT_EQ(p.jobField("ART"), "2");
}

// A job's stage only moves up: empty < "1" quote < "2" order confirmation < "4" invoiced.
TEST(PrintProgram, StageQuestionsOnlyWhenTheStageRises) {
    // One row per stored stage and print entry. question is the only question expected, and after
    // is ART once Yes was answered. dateField is the job date that the stage change sets to today.
    struct Case {
        QString stored;
        QString entry;
        QString question; // "" for none
        QString after;    // ART after answering Yes
        QString dateField;
    };
    const Case cases[] = {
        {"", "Angebot", "Angebot Druck ok ?", "1", "ANG_DAT"},
        {"1", "Angebot", "", "1", ""},
        {"2", "Angebot", "", "2", ""},
        {"4", "Angebot", "", "4", ""},
        {"1", "Auftragsbestätigung", "Auftragsbestätigung Druck ok ?", "2", "AUF_DAT"},
        {"", "Auftragsbestätigung", "Auftragsbestätigung Druck ok ?", "2", "AUF_DAT"},
        {"4", "Auftragsbestätigung", "", "4", ""},
        {"", "Kostenvoranschlag", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.stored + " / " + c.entry).toStdString());
        Program p;
        p.setJobField("ART", c.stored);
        // Yes is queued even for cases that expect no question; then nothing consumes it and
        // nothing changes.
        p.prompter.answer(true);
        const PrintResult r = p.print(c.entry);
        EXPECT_TRUE(r.printed);
        EXPECT_EQ(p.prompter.questions(), c.question.isEmpty() ? QStringList{} : QStringList{c.question});
        EXPECT_EQ(p.jobField("ART"), c.after);
        // stageChanged is set only when a question was asked and answered Yes.
        EXPECT_EQ(r.stageChanged, !c.question.isEmpty());
        if (!c.dateField.isEmpty()) {
            EXPECT_EQ(p.f.db.auftrag().date(c.dateField), today);
        }
    }
}

TEST(PrintProgram, NoAnswerLeavesTheStage) {
    Program p;
    p.setJobField("ART", "");
    p.prompter.answer(false);
    // A No leaves ART empty and writes no ANG_DAT, so stageChanged stays false.
    EXPECT_FALSE(p.print("Angebot").stageChanged);
    EXPECT_EQ(p.jobField("ART"), "");
    EXPECT_FALSE(p.f.db.auftrag().date("ANG_DAT").isValid());
}

TEST(PrintProgram, EntriesWithWindowsOpenThemAndPrintNothing) {
    Program p;
    // Only the entries that do not print a job document are tried here; each must open a window
    // named by the entry and neither print nor ask.
    for (const QString& entry : printEntries()) {
        if (printsJobDocument(entry)) continue;
        p.print(entry);
    }
    EXPECT_EQ(p.windowsOpened, (QStringList{"Nachtrags-Angebot", "Nachtrags-Auftragsbestätigung",
                                            "Abschlags-Rechnung", "Teil-Rechnung", "Blankett",
                                            "Tages-Rapport (SOLL)"}));
    EXPECT_TRUE(p.printed.empty());
    EXPECT_TRUE(p.prompter.questions().isEmpty());
}

TEST(PrintProgram, AdditionsStartFromTheJobsVatMark) {
    Program p;
    // The fixture job has no "J" in MWST: reverse charge off and retention on. With "J", reverse
    // charge is on and both retention and labour are off.
    EXPECT_FALSE(PrintProgram(p.f.db, p.prompter, 7).initialAdditions().reverseCharge);
    EXPECT_TRUE(PrintProgram(p.f.db, p.prompter, 7).initialAdditions().retention);
    p.setJobField("MWST", "J");
    const FinalOptions o = PrintProgram(p.f.db, p.prompter, 7).initialAdditions();
    EXPECT_TRUE(o.reverseCharge);
    EXPECT_FALSE(o.retention);
    EXPECT_FALSE(o.labour);
}

// Printing and booking read through handles of their own: what the main window shows stays.
TEST(PrintProgram, MainWindowHandlesStayWhereTheyAre) {
    Program p;
    dbf::Table& jobs = p.f.db.auftrag();
    // Puts the main window's handles on job 8, a position filter for job 8 and customer SCHULZ,
    // all different from the job 7 that is printed.
    ASSERT_TRUE(jobs.locate("NR", 8));
    dbf::Table& positions = p.f.db.position();
    positions.setFilter(dbf::Filter::equals("AUF_NR", 8));
    positions.setFiltered(true);
    positions.first();
    const int position = positions.recNo();
    p.f.db.kunden().locate("KUNDE", "SCHULZ");
    const int customer = p.f.db.kunden().recNo();

    p.prompter.answer(true);
    ASSERT_TRUE(p.print("End-Rechnung").booked);
    p.prompter.answer(true);
    // setJobField moves the shared auftrag handle to job 7, so job 8 is located again before the
    // next print; only then does the final check test the print itself.
    p.setJobField("ART", "", 7);
    ASSERT_TRUE(jobs.locate("NR", 8));
    ASSERT_TRUE(p.print("Angebot").stageChanged);

    EXPECT_EQ(jobs.integer("NR"), 8);
    EXPECT_EQ(positions.recNo(), position);
    EXPECT_TRUE(positions.filtered());
    EXPECT_EQ(positions.filterText(), dbf::Filter::equals("AUF_NR", 8).text());
    EXPECT_EQ(p.f.db.kunden().recNo(), customer);
}

} // namespace
