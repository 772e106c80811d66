/*
 * Checks the job functions of the positions module on fixture folders: repricing by percent and to
 * a new total, deleting a job and copying one. Each function reads its answers from a
 * ScriptedPrompter and records its questions and notices there, so a test queues answers before
 * the call and reads the texts afterwards. copyJob also takes a pair of hooks: the first gets the
 * new job number for the customer step, and the second gets a running count, which the failure
 * test uses to throw part way. The last test runs the copy in a child program on a copied folder
 * and reopens that folder afterwards.
 */
#include "customers/fixture.h"
#include "positions/jobedit.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "support/dbfhelp.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace positions;

namespace {

// Job 42 with titles 1 and 2, five positions (three of them in title 1), measurement lines and a
// text line of the sheet; job 43 is someone else's.
struct TitledJob : fixture::Folder {
    store::ScriptedPrompter prompter;
    orders::JobState state;
    TitledJob() {
        customer("MEIER", "Hans Meier", "Lindenweg 4", "34117", "Kassel");
        // The order counter starts at 100. A copy becomes job 101, and a refused or undone copy
        // leaves the counter at 100.
        setCounter(100);
        // The stored total of 50 differs from the positions' 150 (quantities 1 to 5 at 10 each),
        // so the copy test can tell which one the copy takes.
        job(42, "MEIER", {.title = "J", .object = "Bad", .total = 50, .measured = 1});
        job(43, "OTHER");
        title(42, 1, "Rohbau");
        title(42, 2, "Ausbau");
        title(42, 3, ""); // no text: not copied
        for (int n = 1; n <= 5; ++n)
            position(42, n <= 3 ? 1 : 2, n, {.quantity = double(n), .unitPrice = 10, .delivered = 1});
        position(43, 0, 1);
        for (int i = 0; i < 3; ++i) {
            dbf::Table& a = db.aufmass();
            a.append();
            a.setInteger(store::measureLines::AUF_NR, i < 2 ? 42 : 43);
            a.setInteger(store::measureLines::TITEL, 1);
            a.setInteger(store::measureLines::POSITION, i + 1);
            a.setText(store::measureLines::AUFMASS, QString("%1*2").arg(i));
            a.setNumber(store::measureLines::MENGE, i * 2);
            a.setText(store::measureLines::KZ, "B");
            a.setText(store::measureLines::POS_NEG, "-");
            a.post();
        }
    }
    // Drops the table's filter and counts every row whose field equals value, so rows of all jobs
    // are seen.
    int count(dbf::Table& t, const QString& field, qint64 value) {
        t.setFiltered(false);
        int n = 0;
        for (t.first(); !t.eof(); t.next())
            if (t.integer(field) == value) ++n;
        return n;
    }
};

} // namespace

TEST(JobEdit, PercentRepricing) {
    fixture::Folder f;
    store::ScriptedPrompter pr;
    f.job(1, "A");
    const int a = f.position(1, 0, 1, {.quantity = 2, .unitPrice = 12.34, .materialCost = 5});
    const int b = f.position(1, 0, 2, {.quantity = 0, .unitPrice = 20});
    const int c = f.position(1, 0, 3, {.quantity = 1, .unitPrice = 0});
    dbf::Table& p = f.db.position();
    p.goTo(a);
    p.edit();
    p.setNumber(store::positions::LOHN_VK, 3.33);
    p.post();
    // A markup of 5 together with a discount of 3 is refused with a notice. A markup and discount
    // of 0 and 0 is refused as well.
    EXPECT_FALSE(repriceByPercent(f.db, pr, 1, 5, 3).done);
    EXPECT_EQ(pr.notices().back(),
              "Sie haben sowohl einen Aufschlag als auch einen Abschlag eingegeben, bitte korrigieren...");
    EXPECT_FALSE(repriceByPercent(f.db, pr, 1, 0, 0).done);
    const RepriceResult r = repriceByPercent(f.db, pr, 1, 10, 0);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(pr.notices().back(), "Kalkulation geändert!");
    p.goTo(a);
    // 12,34 × 1,10 = 13,574 rounds to 13,57, and the line total is 2 × 13,57 = 27,14.
    EXPECT_DOUBLE_EQ(p.number(store::positions::E_PREIS), 13.57);
    EXPECT_DOUBLE_EQ(p.number(store::positions::G_PREIS), 27.14);
    EXPECT_NEAR(p.number(store::positions::LOHN_VK), 3.663, 1e-9); // not rounded
    p.goTo(b);
    EXPECT_DOUBLE_EQ(p.number(store::positions::E_PREIS), 20); // quantity 0: not repriced
    p.goTo(c);
    // A price of 0 stays 0 after the markup.
    EXPECT_DOUBLE_EQ(p.number(store::positions::E_PREIS), 0);
    dbf::Table& jobs = f.db.auftrag();
    jobs.locate(store::jobs::NR, 1);
    EXPECT_DOUBLE_EQ(jobs.number(store::jobs::G_BETRAG), 27.14);
    // The yield is 27,14 less 10, which is quantity 2 times the material cost of 5.
    EXPECT_DOUBLE_EQ(jobs.number(store::jobs::MARGE), 27.14 - 10);
}

TEST(JobEdit, RepricingToANewTotalAndRefusingAnOldTotalOfZero) {
    fixture::Folder f;
    store::ScriptedPrompter pr;
    f.job(1, "A");
    const int a = f.position(1, 0, 1, {.quantity = 1, .unitPrice = 100});
    // An old total of 0 is refused with a notice, and the price stays 100.
    RepriceResult r = repriceToTotal(f.db, pr, 1, 0, 150);
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(pr.notices().back().startsWith("Die alte Gesamt-Summe ist 0."));
    f.db.position().goTo(a);
    EXPECT_DOUBLE_EQ(f.db.position().number(store::positions::E_PREIS), 100);
    // Going from 100 to 150 succeeds and ends with an Ok notice.
    r = repriceToTotal(f.db, pr, 1, 100, 150);
    ASSERT_TRUE(r.done);
    EXPECT_DOUBLE_EQ(r.total, 150);
    EXPECT_EQ(pr.entries().back().button, store::Button::Ok);
    // A new total of 0 is refused.
    EXPECT_FALSE(repriceToTotal(f.db, pr, 1, 100, 0).done);
}

TEST(JobEdit, DeletingAJobRemovesItsPositionsButKeepsTitles) {
    TitledJob f;
    f.prompter.answer(true);
    ASSERT_TRUE(deleteJob(f.db, f.prompter, f.state, 42));
    EXPECT_EQ(f.prompter.questions().back(), "Auftrag 42 löschen ?");
    EXPECT_EQ(f.count(f.db.position(), store::positions::AUF_NR, 42), 0);
    EXPECT_EQ(f.count(f.db.position(), store::positions::AUF_NR, 43), 1);
    EXPECT_EQ(f.count(f.db.auftrag(), store::jobs::NR, 42), 0);
    // All three titles of job 42 outlive the job.
    EXPECT_EQ(f.count(f.db.titel(), store::titles::AUF_NR, 42), 3);
}

TEST(JobEdit, CopyingATitledJobWithMeasurementLines) {
    TitledJob f;
    // Answering no to the copy question returns 0, writes no job 101 and leaves the counter alone.
    f.prompter.answer(false);
    EXPECT_EQ(copyJob(f.db, f.prompter, f.state, 42), 0);
    EXPECT_EQ(f.count(f.db.auftrag(), store::jobs::NR, 101), 0);
    f.db.rechnNr().first();
    EXPECT_EQ(f.db.rechnNr().integer(store::masterData::AUFNR), 100); // No changes nothing

    // A source whose stored yield is stale: the copy shows the yield of its own positions.
    ASSERT_TRUE(f.db.auftrag().locate(store::jobs::NR, 42));
    f.db.auftrag().edit();
    f.db.auftrag().setNumber(store::jobs::MARGE, 999);
    f.db.auftrag().post();
    f.prompter.answers({true, true});
    qint64 seen = 0;
    const qint64 n = copyJob(f.db, f.prompter, f.state, 42,
                             {[&](qint64 job) {
                                  seen = job;
                                  CopyCustomer c(f.db, f.prompter, job);
                                  ASSERT_TRUE(c.searchLeft("meier"));
                                  c.confirm(true, true, false);
                              },
                              {}});
    ASSERT_EQ(n, 101);
    EXPECT_EQ(seen, 101);
    dbf::Table& jobs = f.db.auftrag();
    jobs.setFiltered(false);
    ASSERT_TRUE(jobs.locate(store::jobs::NR, 101));
    EXPECT_EQ(jobs.text(store::jobs::KUNDE), "MEIER");
    EXPECT_EQ(jobs.text(store::jobs::L_ORT), "Kassel");
    EXPECT_EQ(jobs.text(store::jobs::OBJEKT), "Bad");
    // The total is the 150 of the five positions, not the source's stored 50.
    EXPECT_DOUBLE_EQ(jobs.number(store::jobs::G_BETRAG), 150);
    EXPECT_DOUBLE_EQ(jobs.number(store::jobs::MARGE),
                     jobs.number(store::jobs::G_BETRAG) - jobs.number(store::jobs::G_EK));
    dbf::Table& p = f.db.position();
    p.setFiltered(false);
    QStringList copied;
    for (p.first(); !p.eof(); p.next())
        if (p.integer(store::positions::AUF_NR) == 101) {
            copied << QString("%1/%2")
                          .arg(p.integer(store::positions::TIT_NR))
                          .arg(p.integer(store::positions::POSITION));
            // Copied positions start with nothing delivered, so REST equals MENGE.
            EXPECT_DOUBLE_EQ(p.number(store::positions::GELIEFERT), 0);
            EXPECT_DOUBLE_EQ(p.number(store::positions::REST), p.number(store::positions::MENGE));
        }
    EXPECT_EQ(copied, QStringList({"1/1", "1/2", "1/3", "2/4", "2/5"}));
    QStringList titles;
    dbf::Table& t = f.db.titel();
    for (t.first(); !t.eof(); t.next())
        if (t.integer(store::titles::AUF_NR) == 101)
            titles << t.text(store::titles::TIT_NR) + " " + t.text(store::titles::TIT_TEXT);
    // Title 3, which has no text, is left out.
    EXPECT_EQ(titles, QStringList({"1 Rohbau", "2 Ausbau"}));
    QStringList lines;
    dbf::Table& a = f.db.aufmass();
    a.setFiltered(false);
    for (a.first(); !a.eof(); a.next())
        if (a.integer(store::measureLines::AUF_NR) == 101)
            lines << a.text(store::measureLines::AUFMASS) + " " + a.text(store::measureLines::POS_NEG);
    // Only the two lines of job 42 come over.
    EXPECT_EQ(lines, QStringList({"0*2 -", "1*2 -"}));
    // The shared state now points at the copy.
    EXPECT_EQ(f.state.jobNumber, 101);
}

// The positions of a copied job without titles keep their title 0.
TEST(JobEdit, CopyingAnUntitledJobStoresTitleZero) {
    TitledJob f;
    // Adds position 2 to job 43, which has no titles.
    f.position(43, 0, 2);
    f.prompter.answers({true, true});
    const qint64 n = copyJob(f.db, f.prompter, f.state, 43,
                             {[&](qint64 job) {
                                  CopyCustomer c(f.db, f.prompter, job);
                                  ASSERT_TRUE(c.searchLeft("meier"));
                                  c.confirm(false, false, false);
                              },
                              {}});
    ASSERT_EQ(n, 101);
    dbf::Table& p = f.db.position();
    p.setFiltered(false);
    QStringList copied;
    for (p.first(); !p.eof(); p.next())
        if (p.integer(store::positions::AUF_NR) == 101)
            copied << p.text(store::positions::TIT_NR) + "/" + p.text(store::positions::POSITION);
    EXPECT_EQ(copied, QStringList({"0/1", "0/2"}));
}

TEST(JobEdit, AFailureDuringTheCopyLeavesNoHalfJob) {
    TitledJob f;
    // Only the copy question is answered, and the customer hook is left empty.
    f.prompter.answer(true);
    EXPECT_THROW(copyJob(f.db, f.prompter, f.state, 42,
                         {{},
                          [](int copied) {
                              // Throws once the count handed to the second hook reaches 3.
                              if (copied == 3) throw std::runtime_error("Abbruch");
                          }}),
                 std::runtime_error);
    // The throw undoes the whole copy: no job 101, no positions, the source untouched and the
    // counter still at 100.
    EXPECT_EQ(f.count(f.db.auftrag(), store::jobs::NR, 101), 0);
    EXPECT_EQ(f.count(f.db.position(), store::positions::AUF_NR, 101), 0);
    EXPECT_EQ(f.count(f.db.position(), store::positions::AUF_NR, 42), 5);
    f.db.rechnNr().first();
    EXPECT_EQ(f.db.rechnNr().integer(store::masterData::AUFNR), 100);
}

TEST(JobEdit, AProcessKilledDuringTheCopyLeavesNoHalfJob) {
    QString folder;
    {
        TitledJob f;
        // The tables are closed before their files are copied into the temporary folder.
        f.db.closeAll();
        testsupport::TempDir keep;
        folder = keep.path() + "/data";
        QDir().mkpath(folder);
        for (const QString& name : QDir(f.dir.path()).entryList(QDir::Files))
            QFile::copy(f.dir.file(name), folder + "/" + name);
        QProcess child;
        // COPY_CHILD names the program run on the copied folder. It is expected to exit with code
        // 3, and its stderr is printed otherwise.
        child.start(QStringLiteral(COPY_CHILD), {folder});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 3) << child.readAllStandardError().toStdString();
        store::Database db(folder); // the next open rolls the unfinished copy back
        db.open();
        db.openAll();
        // Counts the rows of job 101 among jobs, positions and measurement lines. All must be
        // zero, and the counter must still be 100.
        int jobs = 0, positions = 0, lines = 0;
        for (db.auftrag().first(); !db.auftrag().eof(); db.auftrag().next())
            jobs += db.auftrag().integer(store::jobs::NR) == 101;
        db.position().setFiltered(false);
        for (db.position().first(); !db.position().eof(); db.position().next())
            positions += db.position().integer(store::positions::AUF_NR) == 101;
        for (db.aufmass().first(); !db.aufmass().eof(); db.aufmass().next())
            lines += db.aufmass().integer(store::measureLines::AUF_NR) == 101;
        EXPECT_EQ(jobs, 0);
        EXPECT_EQ(positions, 0);
        EXPECT_EQ(lines, 0);
        db.rechnNr().first();
        EXPECT_EQ(db.rechnNr().integer(store::masterData::AUFNR), 100);
    }
}
