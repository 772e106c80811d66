/*
 * Tests buildJobList, offeredRange and layoutJobList on a fixed set of jobs and invoices. The
 * tests cover which jobs a list takes for each kind and range, in what order, with what invoiced
 * and remaining amounts, and how the printout pages, heads and sums them. A list is built from the
 * database, laid out as a page model and read back through CaptureTarget by element name. ART "1"
 * jobs appear in quote lists and ART "2" jobs in order lists. Date ranges use the quote or order
 * date; week ranges use KW.
 */
#include "evaluations/joblists.h"
#include "report/capture.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "support/tempdir.h"
#include "text/format.h"

#include <gtest/gtest.h>

using namespace evaluations;

namespace J = store::jobs;
namespace R = store::invoiceRegister;

namespace {

// offeredRange bounds what it offers by this day.
const QDate today(2026, 3, 5);

// Quotes and orders of several dates and weeks, entered out of date order, and invoices of every
// kind for some of them.
struct Jobs {
    // dir comes before db because db is built from its path.
    testsupport::TempDir dir;
    store::Database db{dir.path()};
    Jobs() {
        db.open();
        db.openAll();
        // Jobs 1, 3, 5 and 8 have ART 1: 1 and 5 were quoted on 2026-02-10, 3 on 2026-02-03, and 8
        // is undated. Jobs 2, 4 and 7 have ART 2, ordered on 2026-02-12, 2026-02-03 and
        // 2026-02-03. Job 6 has ART 4.
        job(1, "1", QDate(2026, 2, 10), {}, 12, 1000, 200);
        job(2, "2", QDate(2026, 1, 5), QDate(2026, 2, 12), 9, 5000, 900);
        job(3, "1", QDate(2026, 2, 3), {}, 7, 0, 0);
        job(4, "2", QDate(2025, 12, 1), QDate(2026, 2, 3), 12, 3000, 400);
        job(5, "1", QDate(2026, 2, 10), {}, 0, 700, 70);
        job(6, "4", QDate(2025, 11, 1), QDate(2026, 2, 12), 9, 800, 80); // invoiced: no quote, no order
        job(7, "2", QDate(2026, 1, 7), QDate(2026, 2, 3), 15, 2500, 300);
        job(8, "1", {}, {}, 9, 100, 10); // a quote without a date
        // Job 2 gets 1000 + 1500 + 3000 = 5500 over the kinds V, Z and E. Job 7 gets 500 and job 1
        // gets 50.
        invoice(2, 1000, "V");
        invoice(2, 1500, "Z");
        invoice(2, 3000, "E"); // more than the sale price
        invoice(7, 500, "J");
        invoice(1, 50, "J");
    }
    void job(qint64 nr, const char* art, QDate quoted, QDate ordered, int week, double amount,
             double margin) {
        dbf::Table& a = db.auftrag();
        a.append();
        a.setInteger(J::NR, nr);
        a.setText(J::NAME, QStringLiteral("Kunde %1").arg(nr));
        a.setText(J::ART, art);
        a.setDate(J::ANG_DAT, quoted);
        a.setDate(J::AUF_DAT, ordered);
        a.setInteger(J::KW, week);
        a.setNumber(J::G_BETRAG, amount);
        a.setNumber(J::MARGE, margin);
        a.post();
    }
    void invoice(qint64 job, double net, const char* kind) {
        dbf::Table& r = db.rechnung();
        r.append();
        r.setInteger(R::AUFTRAG, job);
        r.setNumber(R::NETTO, net);
        r.setText(R::ABSCHLAG, kind);
        r.post();
    }
};

// Returns the job numbers in row order, so a case can compare both selection and order.
std::vector<qint64> numbers(const JobList& l) {
    std::vector<qint64> out;
    for (const JobListRow& r : l.rows)
        out.push_back(r.number);
    return out;
}

// A date range leaves the weeks at 0, and a week range leaves the dates invalid.
JobRange dates(QDate from, QDate to) {
    return {RangeMode::Date, from, to, 0, 0};
}
JobRange weeks(int from, int to) {
    return {RangeMode::Week, {}, {}, from, to};
}

TEST(JobLists, WhichJobsInWhichOrder) {
    Jobs f;
    struct Case {
        const char* name;
        JobListKind kind;
        JobRange range;
        std::vector<qint64> listed;
    };
    // By date, same-day jobs keep record order: 1 before 5, 4 before 7. A date range whose start
    // is after its end yields the start day, while an inverted week range yields nothing. Job 5's
    // week 0 lies outside 1–52. AllJobs takes every ART by order date, so job 6 joins and the
    // undated quotes do not.
    const Case cases[] = {
        {"quotes by date, within a date in record order",
         JobListKind::Quotes,
         dates({2026, 2, 1}, {2026, 2, 28}),
         {3, 1, 5}},
        {"orders by date", JobListKind::Orders, dates({2026, 2, 1}, {2026, 2, 28}), {4, 7, 2}},
        {"the last day counts", JobListKind::Orders, dates({2026, 2, 3}, {2026, 2, 3}), {4, 7}},
        {"start after end: only the start day", JobListKind::Orders, dates({2026, 2, 12}, {2026, 2, 1}), {2}},
        {"quotes by week, in week order", JobListKind::Quotes, weeks(1, 52), {3, 8, 1}},
        {"orders by week", JobListKind::Orders, weeks(9, 12), {2, 4}},
        {"weeks 0 to 0: the jobs without a week", JobListKind::Quotes, weeks(0, 0), {5}},
        {"start week above end week: nothing", JobListKind::Orders, weeks(12, 9), {}},
        {"the printout without window: every stage",
         JobListKind::AllJobs,
         dates({2026, 2, 1}, {2026, 2, 28}),
         {4, 7, 2, 6}},
        {"every stage by week", JobListKind::AllJobs, weeks(9, 9), {2, 6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE puts the case name into any failure.
        EXPECT_EQ(numbers(buildJobList(f.db, c.kind, c.range)), c.listed);
    }
}

TEST(JobLists, InvoicedRemainingAndTotals) {
    Jobs f;
    // The order is job 2 (week 9), job 4 (week 12), job 7 (week 15).
    const JobList l = buildJobList(f.db, JobListKind::Orders, weeks(1, 52));
    ASSERT_EQ(numbers(l), (std::vector<qint64>{2, 4, 7}));
    EXPECT_DOUBLE_EQ(l.rows[0].invoiced.euros(), 5500); // every kind of invoice
    // Remaining is the sale price minus the invoiced amount: 5000 − 5500 = −500. It can go below
    // zero.
    EXPECT_DOUBLE_EQ(l.rows[0].remaining().euros(), -500);
    EXPECT_DOUBLE_EQ(l.rows[1].invoiced.euros(), 0);
    EXPECT_DOUBLE_EQ(l.rows[2].invoiced.euros(), 500);
    // In week mode the row still carries the order date.
    EXPECT_EQ(l.rows[0].date, QDate(2026, 2, 12)); // the order date in week mode too
    EXPECT_EQ(l.count(), 3);
    // 5000 + 3000 + 2500 = 10500, and 5500 + 0 + 500 = 6000 invoiced. Job 1's 50 stays out because
    // job 1 is not listed. Margins are 900 + 400 + 300 = 1600.
    EXPECT_DOUBLE_EQ(l.amount.euros(), 10500);
    EXPECT_DOUBLE_EQ(l.invoiced.euros(), 6000);
    EXPECT_DOUBLE_EQ(l.remaining.euros(), 4500);
    EXPECT_DOUBLE_EQ(l.margin.euros(), 1600);
}

TEST(JobLists, OfferedRanges) {
    Jobs f;
    const auto quoteDates = offeredRange(f.db, JobListKind::Quotes, RangeMode::Date, today);
    ASSERT_TRUE(quoteDates);
    // The range runs from job 3's quote date to jobs 1 and 5's. The undated job 8 is ignored.
    EXPECT_EQ(quoteDates->from, QDate(2026, 2, 3));
    EXPECT_EQ(quoteDates->to, QDate(2026, 2, 10));
    const auto quoteWeeks = offeredRange(f.db, JobListKind::Quotes, RangeMode::Week, today);
    // Job 5's week 0 is ignored, so the range runs from job 3's 7 to job 1's 12.
    EXPECT_EQ(quoteWeeks->fromWeek, 7);
    EXPECT_EQ(quoteWeeks->toWeek, 12);
    const auto orderWeeks = offeredRange(f.db, JobListKind::Orders, RangeMode::Week, today);
    // Orders alone span weeks 9–15, but job 3, a quote in week 7, moves the start to 7.
    EXPECT_EQ(orderWeeks->fromWeek, 7); // every stage
    EXPECT_EQ(orderWeeks->toWeek, 15);
    // A quote in the future leaves the start at today; old ones leave the end at 1,000 days back.
    f.job(9, "1", QDate(2027, 1, 1), {}, 0, 0, 0);
    EXPECT_EQ(offeredRange(f.db, JobListKind::Quotes, RangeMode::Date, today)->to, QDate(2027, 1, 1));
    const auto future = offeredRange(f.db, JobListKind::Quotes, RangeMode::Date, QDate(2020, 1, 1));
    EXPECT_EQ(future->from, QDate(2020, 1, 1));
    EXPECT_EQ(offeredRange(f.db, JobListKind::Quotes, RangeMode::Date, QDate(2035, 1, 1))->to,
              QDate(2035, 1, 1).addDays(-1000));

    Jobs none;
    // Once every job is deleted, no range is offered in either mode.
    none.db.auftrag().first();
    while (!none.db.auftrag().eof())
        none.db.auftrag().deleteRecord();
    EXPECT_FALSE(offeredRange(none.db, JobListKind::Quotes, RangeMode::Date, today).has_value());
    EXPECT_FALSE(offeredRange(none.db, JobListKind::Orders, RangeMode::Week, today).has_value());
}

TEST(JobLists, TheMainHandleKeepsItsJobOrderAndFilter) {
    Jobs f;
    dbf::Table& main = f.db.auftrag();
    // An order, a filter and a record are set on the main handle, and all three calls below must
    // leave them unchanged.
    main.selectOrder(QStringLiteral("AUFTR_NR"));
    main.setFilter(dbf::Filter::compare(J::NR, dbf::Filter::Op::Ge, 3));
    main.setFiltered(true);
    ASSERT_TRUE(main.locate(J::NR, 5));
    const int record = main.recNo();
    buildJobList(f.db, JobListKind::Orders, weeks(1, 52));
    buildJobList(f.db, JobListKind::Quotes, dates({2026, 1, 1}, {2026, 3, 1}));
    offeredRange(f.db, JobListKind::Quotes, RangeMode::Week, today);
    EXPECT_EQ(main.recNo(), record);
    EXPECT_EQ(main.orderName(), "AUFTR_NR");
    EXPECT_TRUE(main.filtered());
    EXPECT_EQ(main.filterText(), dbf::Filter::compare(J::NR, dbf::Filter::Op::Ge, 3).text());
}

TEST(JobLists, PrintoutWithHeadingsAndSumsOnEveryPage) {
    Jobs f;
    // Adds 120 orders on Feb 1–20, all in week 10. The amount is 100 + i, except every tenth job
    // has 0. With jobs 4, 7 and 2 the list has 123 rows.
    for (int i = 0; i < 120; ++i)
        f.job(100 + i, "2", {}, QDate(2026, 2, 1 + i % 20), 10, i % 10 == 0 ? 0 : 100 + i, 10);
    const JobList l = buildJobList(f.db, JobListKind::Orders, dates({2026, 2, 1}, {2026, 2, 28}));
    report::CaptureTarget doc;
    doc.output(layoutJobList(l, QDateTime(today, QTime(9, 0))));
    ASSERT_GE(doc.pageCount(), 2);
    double listed = 0;
    int lines = 0;
    // Each page's SummeSumme is the running total through that page. It must match the Summe cells
    // read so far to within half a cent.
    for (int page = 1; page <= doc.pageCount(); ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(doc.text(page, "Titel"), "Auftrags-Liste");
        EXPECT_EQ(doc.text(page, "Seite"), QStringLiteral("Seite: %1").arg(page));
        EXPECT_EQ(doc.text(page, "Modus"), "(nach Datum sortiert)");
        EXPECT_EQ(doc.text(page, "Von"), "von: 01.02.2026");
        EXPECT_EQ(doc.text(page, "KopfSumme"), "Summe");
        for (const QString& v : doc.elementTexts(page, "Summe"))
            listed += text::parse(v);
        lines += int(doc.elementTexts(page, "NR").size());
        EXPECT_NEAR(text::parse(doc.text(page, "SummeSumme")), listed, 0.005);
    }
    // Every row is printed exactly once across the pages.
    EXPECT_EQ(lines, l.count());
    EXPECT_NEAR(text::parse(doc.text(doc.pageCount(), "SummeAbgerechnet")), l.invoiced.euros(), 0.005);
    EXPECT_NEAR(text::parse(doc.text(doc.pageCount(), "SummeOffen")), l.remaining.euros(), 0.005);
    // A job without a sale price: its amounts are empty but it is listed.
    const auto line = doc.lineWith(1, "Kunde 100");
    EXPECT_EQ(line, "01.02.2026 | 100 | Kunde 100 | 10");

    // A week list changes the mode and range headings and names itself a list of open quotes.
    const JobList byWeek = buildJobList(f.db, JobListKind::Quotes, weeks(7, 12));
    report::CaptureTarget weekDoc;
    weekDoc.output(layoutJobList(byWeek, QDateTime(today, QTime(9, 0))));
    EXPECT_EQ(weekDoc.text(1, "Modus"), "(nach KW sortiert)");
    EXPECT_EQ(weekDoc.text(1, "Von"), "von: 7.KW");
    EXPECT_EQ(weekDoc.text(1, "Bis"), "bis: 12.KW");
    EXPECT_EQ(weekDoc.text(1, "Liste"), "Liste offener Angebote");
}

// Six-digit sums (and negative ones) stand apart in the footer and in the lines: no two amounts
// of a line touch ("148.006,43 €112.720,82 €").
TEST(JobLists, SixDigitAmountsNeverRunTogether) {
    // Amounts are 349,999.99 + i and margins −112,720.82 − i. With jobs 2, 4 and 7 the footers
    // reach 1,060,502.97 and −336,565.46.
    Jobs f;
    for (int i = 0; i < 3; ++i)
        f.job(500 + i, "2", {}, QDate(2026, 2, 2), 10, 349999.99 + i, -112720.82 - i);
    const JobList l = buildJobList(f.db, JobListKind::Orders, dates({2026, 2, 1}, {2026, 2, 28}));
    report::CaptureTarget doc;
    doc.output(layoutJobList(l, QDateTime(today, QTime(9, 0))));
    ASSERT_EQ(doc.pageCount(), 1);
    for (const QStringList& row : {QStringList{"SummeSumme", "SummeAbgerechnet", "SummeOffen", "SummeMarge"},
                                   QStringList{"Summe", "Abgerechnet", "Offen", "Marge", "KW"}}) {
        // Takes the first run of each named element on page 1, in the order of the row's element
        // names.
        std::vector<report::TextRun> runs;
        for (const QString& element : row)
            for (const report::TextRun& r : doc.runs(1))
                if (r.element == element) {
                    runs.push_back(r);
                    break;
                }
        ASSERT_EQ(runs.size(), size_t(row.size()));
        // Each run must start at least 1.5 units after the previous one ends.
        for (size_t k = 1; k < runs.size(); ++k)
            EXPECT_GE(runs[k].x - (runs[k - 1].x + runs[k - 1].width), 1.5)
                << runs[k - 1].text.toStdString() << " | " << runs[k].text.toStdString();
    }
}

} // namespace

// Sums stored by older versions hold fractions of a cent: each row prints its amount to the cent and
// the footer adds up what the rows print (2.811,45 + 445,36 + 278,29 = 3.535,10, where the stored
// margins add up to 3.535,0925).
TEST(JobLists, FooterIsTheSumOfThePrintedRows) {
    // Each row rounds to the cent: 10.450,33 + 1.045,33 + 834,01 = 12.329,67. The stored amounts
    // add up to 12.329,655.
    Jobs f;
    f.job(20, "2", QDate(2026, 3, 2), QDate(2026, 3, 3), 40, 10450.325, 2811.445);
    f.job(21, "2", QDate(2026, 3, 2), QDate(2026, 3, 3), 40, 1045.325, 445.3625);
    f.job(22, "2", QDate(2026, 3, 2), QDate(2026, 3, 3), 40, 834.005, 278.285);
    const JobList l = buildJobList(f.db, JobListKind::Orders, weeks(40, 40));
    ASSERT_EQ(numbers(l), (std::vector<qint64>{20, 21, 22}));
    report::CaptureTarget doc;
    doc.output(layoutJobList(l, QDateTime(QDate(2026, 3, 16), QTime(9, 0))));
    struct Column {
        const char* row;
        const char* footer;
        const char* total;
    } columns[] = {{"Summe", "SummeSumme", "12.329,67"}, {"Marge", "SummeMarge", "3.535,10"}};
    for (const Column& c : columns) {
        SCOPED_TRACE(c.row);
        double printed = 0;
        for (const QString& v : doc.elementTexts(1, c.row))
            printed += text::parse(v);
        const QString footer = doc.text(1, c.footer);
        EXPECT_TRUE(footer.startsWith(QString::fromUtf8(c.total))) << footer.toStdString();
        EXPECT_NEAR(text::parse(footer), printed, 0.001);
    }
    // The list total in cents is the sum of the rounded rows, 353510.
    EXPECT_EQ(l.margin.cents(), 353510);
}
