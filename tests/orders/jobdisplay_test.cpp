/*
 * Tests displayJob, which loads a job with its positions and invoices into a JobDisplay and writes
 * recomputed sums back to the job record when it can. It also updates the JobState with the
 * current job, title mode, title number and next position number. The JobEntry argument changes
 * how rows are formatted, which positions count in the sale and which next position results.
 * neighbourJob steps to the previous or next job of the same customer. Folders are built with the
 * customers fixture's customer, job, position and invoice helpers.
 */
#include "customers/fixture.h"
#include "orders/jobdisplay.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "ui/qstring_printer.h"

#include <gtest/gtest.h>

using namespace orders;
using fixture::Folder;
using fixture::PositionData;

namespace {

// Collects cell c of every shown position row; column 0 holds the title, column 1 the position
// number.
QStringList column(const JobDisplay& d, int c) {
    QStringList out;
    for (const auto& row : d.positionRows)
        out << row[c];
    return out;
}

// Currency cells end in a no-break space and the euro sign.
QString eur(const char* amount) {
    return QString::fromUtf8(amount) + QString::fromUtf8("\u00a0€");
}

// A job without titles: positions 1, 2 and 5 entered in that order, one of them without a price
// (G_PREIS 0), and an invoice register with every kind of record of the job and another job.
struct UntitledJob : Folder {
    UntitledJob() {
        customer("MEIER", "Hans Meier", "Lindenweg 4", "34117", "Kassel");
        customer("MEIER", "Hans Meier jun.", "Birkenweg 8", "34119", "Kassel"); // the last one wins
        // Job 7 belongs to another customer: its position and invoice must stay out of job 42's
        // display.
        job(7, "OTHER");
        job(42, "MEIER", {.object = "Küche", .total = 999, .week = 14, .measured = 1, .noVat = "J"});
        position(42, 0, 1,
                 {.quantity = 2, .unitPrice = 10, .materialCost = 3, .labourCost = 1, .delivered = 1.5});
        position(7, 0, 1, {.quantity = 100, .unitPrice = 100});
        position(42, 0, 2, {.quantity = 1.25, .unitPrice = 8, .materialCost = 2});
        position(42, 0, 5, {.quantity = 3, .unitPrice = 4, .totalPrice = 0, .materialCost = 1});
        invoice(42, 100, "J", 50);
        invoice(7, 101, "Z", 999);
        invoice(42, 102, "Z", 30);
        invoice(42, 103, "V", 20);
        invoice(42, 104, "", 5);
        invoice(42, 105, "E", 7);
    }
};

} // namespace

TEST(JobDisplay, ShowsAnUntitledJobAndWritesItsSumsBack) {
    UntitledJob f;
    store::ScriptedPrompter p;
    JobState s;
    const JobDisplay d = displayJob(f.db, p, s, 42);
    EXPECT_TRUE(p.texts().isEmpty());
    ASSERT_EQ(d.outcome, JobDisplay::Outcome::Shown);
    EXPECT_EQ(d.object, "Küche");
    EXPECT_TRUE(d.measured);
    EXPECT_TRUE(d.noVat);
    EXPECT_FALSE(d.titled);
    EXPECT_EQ(d.week, 14);

    // Positions 1, 2, 5 in that order; quantities with 2 decimals, delivered with 3.
    EXPECT_EQ(column(d, 1), QStringList({"1", "2", "5"}));
    EXPECT_EQ(d.positionRows[0], QStringList({"0", "1", "", "Stk", "Position 0/1", "2,00", eur("10,00"),
                                              QString::number(1), "1,500"}));
    EXPECT_EQ(column(d, 5), QStringList({"2,00", "1,25", "3,00"}));
    // The row count is one more than the three rows shown; with 520 positions it is likewise 501
    // for 500 rows.
    EXPECT_EQ(d.positionRowCount, 4);

    // The unpriced position counts neither in the sale nor in the cost sum.
    EXPECT_DOUBLE_EQ(d.saleSum, 2 * 10 + 1.25 * 8);
    // Cost is quantity times material plus labour: 2 × (3 + 1) + 1,25 × 2 = 10,50 against a sale
    // of 2 × 10 + 1,25 × 8 = 30, so the margin is 19,50.
    EXPECT_DOUBLE_EQ(d.costSum, 2 * 4 + 1.25 * 2);
    EXPECT_DOUBLE_EQ(d.margin, 30 - 10.5);
    EXPECT_TRUE(d.sumsWritten);
    dbf::Table& jobs = f.db.auftrag();
    EXPECT_EQ(jobs.integer(store::jobs::NR), 42); // the job table stands on the job
    EXPECT_DOUBLE_EQ(jobs.number(store::jobs::G_BETRAG), 30);
    EXPECT_DOUBLE_EQ(jobs.number(store::jobs::G_EK), 10.5);
    EXPECT_DOUBLE_EQ(jobs.number(store::jobs::MARGE), 19.5);
    // P_MARGE is the margin as a percent of the sale: 19,50 / 30 × 100 = 65.
    EXPECT_DOUBLE_EQ(jobs.number(store::jobs::P_MARGE), 65);
    EXPECT_DOUBLE_EQ(d.sum, 30);

    // Invoices: "Z" interim, every other kind advance, in register order, "Verr." from the kind.
    EXPECT_EQ(d.interimCount, 1);
    EXPECT_DOUBLE_EQ(d.interimSum, 30);
    EXPECT_EQ(d.advanceCount, 4);
    // The advances are 100, 103, 104 and 105: 50 + 20 + 5 + 7 = 82; invoice 101 belongs to job 7
    // and is left out.
    EXPECT_DOUBLE_EQ(d.advanceSum, 82);
    ASSERT_EQ(d.advance.size(), 4u);
    EXPECT_EQ(d.advance[0].cells(true), QStringList({"100", "01.03.2026", eur("50,00"), "N"}));
    // The settled column follows the kind: J shows N, V shows J, a blank kind shows N and E shows
    // nothing.
    EXPECT_EQ(d.advance[1].settled, "J");
    EXPECT_EQ(d.advance[2].settled, "N");
    EXPECT_EQ(d.advance[3].settled, "");
    EXPECT_EQ(d.interim[0].cells(false), QStringList({"102", "01.03.2026", eur("30,00")}));

    ASSERT_TRUE(d.customerLines);
    EXPECT_EQ(*d.customerLines, QStringList({"Hans Meier jun.", "Birkenweg 8", "34119 Kassel"}));

    // The job state and the position table afterwards.
    EXPECT_EQ(s.jobNumber, 42);
    EXPECT_EQ(s.titleMode, "N");
    EXPECT_EQ(s.titleNumber, 0);
    // The highest position, 5, plus one.
    EXPECT_EQ(s.nextPosition, 6);
    dbf::Table& pos = f.db.position();
    EXPECT_TRUE(pos.filtered());
    EXPECT_EQ(pos.orderName(), "POSTIT");
    EXPECT_EQ(pos.integer(store::positions::AUF_NR), 42);
    EXPECT_EQ(pos.integer(store::positions::POSITION), 1);
    EXPECT_EQ(testsupport::column(pos, store::positions::AUF_NR), QStringList({"42", "42", "42"}));
}

TEST(JobDisplay, UnpricedPositionsLeaveTheStoredSumAndAFinalInvoiceHidesTheInvoices) {
    Folder f;
    f.customer("K", "Kunde");
    // With only an unpriced position the sums are not written: the stored total 123,45 stays and
    // is shown, and the margin is 0. The job has an invoice date, and it shows no advance or
    // interim invoices even though two are on file.
    f.job(5, "K", {.total = 123.45, .invoice = QDate(2026, 4, 1)});
    f.position(5, 0, 1, {.quantity = 3, .unitPrice = 7, .totalPrice = 0, .materialCost = 2});
    f.invoice(5, 200, "J", 100);
    f.invoice(5, 201, "Z", 50);
    store::ScriptedPrompter p;
    JobState s;
    const JobDisplay d = displayJob(f.db, p, s, 5);
    EXPECT_FALSE(d.sumsWritten);
    EXPECT_DOUBLE_EQ(d.margin, 0);
    EXPECT_DOUBLE_EQ(d.sum, 123.45);
    EXPECT_DOUBLE_EQ(f.db.auftrag().number(store::jobs::G_BETRAG), 123.45);
    EXPECT_DOUBLE_EQ(f.db.auftrag().number(store::jobs::G_EK), 0);
    EXPECT_EQ(d.advanceCount, 0);
    EXPECT_EQ(d.interimCount, 0);
    EXPECT_TRUE(d.advance.empty());
    EXPECT_EQ(d.positionRows.size(), 1u);
}

TEST(JobDisplay, TitledJobListsTitleByTitleAndEndsOnTheHighestTitle) {
    Folder f;
    f.customer("K", "Kunde");
    f.job(9, "K", {.title = "J"});
    // Positions entered out of order are shown by title, then by position number, and the
    // duplicate position 2 of title 1 appears twice. The title number ends at the highest title,
    // 3, and the next position follows that title's highest, 4, replacing the 77 in the state.
    f.position(9, 3, 2, {.quantity = 1.5});
    f.position(9, 1, 2);
    f.position(9, 3, 1);
    f.position(9, 1, 1, {.delivered = 0.25});
    f.position(9, 3, 4);
    f.position(9, 1, 2, {.text = "zweite Pos. 2"});
    store::ScriptedPrompter p;
    JobState s;
    s.nextPosition = 77;
    const JobDisplay d = displayJob(f.db, p, s, 9);
    EXPECT_TRUE(d.titled);
    EXPECT_EQ(column(d, 0), QStringList({"1", "1", "1", "3", "3", "3"}));
    EXPECT_EQ(column(d, 1), QStringList({"1", "2", "2", "1", "2", "4"}));
    EXPECT_EQ(column(d, 4)[2], "zweite Pos. 2");
    EXPECT_EQ(column(d, 5)[4], "1,500"); // three decimals with titles
    EXPECT_EQ(column(d, 8)[0], "0,250");
    EXPECT_EQ(s.titleMode, "J");
    EXPECT_EQ(s.titleNumber, 3);
    EXPECT_EQ(s.nextPosition, 5);
    // The position table stands on the lowest title's record with the last title's lowest number.
    EXPECT_EQ(f.db.position().integer(store::positions::TIT_NR), 1);
    EXPECT_EQ(f.db.position().integer(store::positions::POSITION), 1);
}

TEST(JobDisplay, TheEntriesDifferAsTheProgramDefinesThem) {
    struct Case {
        JobEntry entry;
        int untitledNext;  // job with positions 1, 2, 5
        int emptyNext;     // job without positions
        int titledNext;    // titled job, highest title 2 with positions up to 4 (state was 77)
        QString quantity;  // "Menge" of the 1.25 position without titles
        QString delivered; // "Geliefert" of the first position without titles
        double sale;       // the unpriced position counts only where the entry counts every quantity
    } cases[] = {
        {JobEntry::ByNumber, 6, 1, 5, "1,25", "1,500", 30},
        {JobEntry::CustomerPage, 3, 0, 4, "1,25", "1,500", 30},
        {JobEntry::NextJob, 3, 1, 5, "1,250", "1,500", 42},
        {JobEntry::PreviousJob, 4, 1, 77, "1,25", "1,50", 42},
        {JobEntry::Search, 4, 1, 5, "1,25", "1,50", 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.entry));
        UntitledJob f;
        f.job(43, "MEIER");
        f.job(44, "MEIER", {.title = "J"});
        f.position(44, 2, 4);
        f.position(44, 1, 9);
        f.position(44, 2, 1);
        store::ScriptedPrompter p;
        JobState s;
        // Traced from the table: for job 42, with positions 1, 2 and 5, ByNumber leaves 6 as the
        // next position, CustomerPage and NextJob leave 3, and PreviousJob and Search leave 4.
        // NextJob and PreviousJob add the unpriced position's 3 × 4 = 12 to the sale of 30. On the
        // titled job PreviousJob keeps the 77 set before.
        const JobDisplay d = displayJob(f.db, p, s, 42, c.entry);
        EXPECT_EQ(s.nextPosition, c.untitledNext);
        EXPECT_EQ(d.positionRows[1][5], c.quantity);
        EXPECT_EQ(d.positionRows[0][8], c.delivered);
        EXPECT_DOUBLE_EQ(d.saleSum, c.sale);
        displayJob(f.db, p, s, 43, c.entry);
        EXPECT_EQ(s.nextPosition, c.emptyNext);
        EXPECT_EQ(s.titleNumber, 0);
        s.nextPosition = 77;
        const JobDisplay t = displayJob(f.db, p, s, 44, c.entry);
        EXPECT_EQ(s.nextPosition, c.titledNext);
        EXPECT_EQ(s.titleNumber, 2);
        // Delivered shows three decimals on the titled job, whatever the entry.
        EXPECT_EQ(t.positionRows[0][8], "0,000");
    }
}

TEST(JobDisplay, MoreThanFiveHundredPositionsShowTheFirstFiveHundredButCountAll) {
    Folder f;
    f.customer("K", "Kunde");
    f.job(1, "K");
    for (int i = 1; i <= 520; ++i)
        f.position(1, 0, i, {.quantity = 1, .unitPrice = 2});
    store::ScriptedPrompter p;
    JobState s;
    const JobDisplay d = displayJob(f.db, p, s, 1);
    // Only the first 500 positions become rows, yet all 520 are counted, summed into G_BETRAG (520
    // × 1 × 2 = 1040) and used for the next position, 521.
    ASSERT_EQ(d.positionRows.size(), 500u);
    EXPECT_EQ(d.positionRows.back()[1], "500");
    EXPECT_EQ(d.positionRowCount, 501);
    EXPECT_EQ(d.positionCount, 520);
    EXPECT_DOUBLE_EQ(f.db.auftrag().number(store::jobs::G_BETRAG), 1040); // the whole job, not the shown part
    EXPECT_EQ(s.nextPosition, 521);
}

TEST(JobDisplay, UnknownNumberShowsTheMessageAndZeroChangesNothing) {
    UntitledJob f;
    store::ScriptedPrompter p;
    JobState s;
    displayJob(f.db, p, s, 42);
    const JobState shown = s;

    // An unknown number shows one error message with a Ja button, asks for focus on the job number
    // field and leaves job 42 current.
    const JobDisplay d = displayJob(f.db, p, s, 4711);
    EXPECT_EQ(d.outcome, JobDisplay::Outcome::NotFound);
    EXPECT_EQ(d.focus, Focus::JobNumberField);
    EXPECT_EQ(d.jobNumber, 0);
    ASSERT_EQ(p.entries().size(), 1u);
    EXPECT_EQ(p.entries()[0].text, "Unter dieser Nummer konnte kein Auftrag gefunden werden. Bitte eine "
                                   "existierende Auftrags-Nr. eingeben oder die Such-Funktion nutzen.");
    EXPECT_EQ(p.entries()[0].icon, store::Icon::Error);
    EXPECT_EQ(p.entries()[0].button, store::Button::Ja);
    EXPECT_EQ(s.jobNumber, shown.jobNumber); // the shown job stays the current job

    // Zero and negative numbers are Ignored: no second message appears, and the state stays on job
    // 42 with title number 1.
    for (qint64 n : {0, -3}) {
        const JobDisplay z = displayJob(f.db, p, s, n);
        EXPECT_EQ(z.outcome, JobDisplay::Outcome::Ignored);
        EXPECT_EQ(p.entries().size(), 1u);
        EXPECT_EQ(s.jobNumber, 42);
        EXPECT_EQ(s.titleNumber, 1);
    }
}

TEST(JobBrowsing, StepsThroughTheCustomersJobsAndStaysOnTheLastAndFirst) {
    Folder f;
    f.customer("O'NEIL", "Patrick O'Neil");
    f.job(1, "O'NEIL");
    f.job(2, "OTHER");
    f.job(3, " O'NEIL ");
    f.job(4, "OTHER");
    f.job(5, "O'NEIL");
    f.job(6, "OTHER");
    store::ScriptedPrompter p;
    JobState s;
    displayJob(f.db, p, s, 1);
    QList<qint64> forward, backward;
    for (int i = 0; i < 3; ++i) {
        // Steps from the shown job to the next or previous job of the same customer. It skips
        // OTHER's jobs and matches job 3's padded key ' O'NEIL '. At the last or first job it
        // returns that job again, so the third step repeats 5 or 1.
        const qint64 n = neighbourJob(f.db, true);
        displayJob(f.db, p, s, n, JobEntry::NextJob);
        forward << n;
    }
    for (int i = 0; i < 3; ++i) {
        const qint64 n = neighbourJob(f.db, false);
        displayJob(f.db, p, s, n, JobEntry::PreviousJob);
        backward << n;
    }
    EXPECT_EQ(forward, QList<qint64>({3, 5, 5})); // "Auftrag vor" on the last job shows it again
    EXPECT_EQ(backward, QList<qint64>({3, 1, 1}));

    // In another order the handle is walked as it stands, with the same result.
    f.db.auftrag().selectOrder("AUFTR_NR");
    displayJob(f.db, p, s, 3);
    EXPECT_EQ(neighbourJob(f.db, true), 5);
    EXPECT_EQ(neighbourJob(f.db, true), 5);
    EXPECT_EQ(neighbourJob(f.db, false), 3);
}
