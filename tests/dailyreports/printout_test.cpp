/*
 * Tests that collectReportPrint gathers one job's report lines within a date range, priced with
 * the overhead rates from the master data, and that layoutReportPrint places them on pages read
 * back through report::CaptureTarget. The Printout fixture writes lines in and out of the range
 * and for another job. collect unwraps the variant result. Further tests cover paging over many
 * lines, the layout without prices, and the messages returned instead of a printout.
 */
#include "dailyreports/fixture.h"
#include "dailyreports/printout.h"
#include "report/capture.h"
#include "text/format.h"

#include <gtest/gtest.h>

using namespace dailyreports;
using reportsfixture::day;

namespace {

struct Printout : reportsfixture::Folder {
    Printout() {
        customer("MEIER", "Hans Meier");
        job(7, "MEIER");
        // The expected prices below follow from these rates: material at 10,00 becomes 11,50, and
        // a wage of 30,00 becomes 33,00.
        dbf::Table& m = db.rechnNr();
        m.first();
        m.setNumber(store::masterData::GKO_MA, 15);
        m.setNumber(store::masterData::GKO_LO, 10);
        m.post();
        // Entered out of date order.
        line(7, day.addDays(1), 2, "2", "Anna Bau", 8, 30, 0, 0, "A"); // 33,00 x 8 = 264,00
        line(7, day, 1, "4711", "Kabel", 3, 10, 1, 2);                 // 11,50 x 3 = 34,50
        // The unit price is rounded before it is multiplied: 45,56 x 1,5 = 68,34, whereas 45,555 x
        // 1,5 would round to 68,33.
        line(7, day, 3, "1", "Bagger", 1.5, 45.555);                   // 45,56 x 1,5 = 68,34
        line(7, day, 1, "5000", "Dübel", 0, 0.1);                      // total 0: no price
        // Kind 4 gets no overhead in the expectations: its 33,16 is printed unchanged.
        line(7, day.addDays(1), 4, "", "Fremdfirma", 1, 33.16);        // 33,16
        line(7, day.addDays(9), 2, "2", "Anna Bau", 1, 30);            // outside the period
        line(8, day, 2, "2", "Anna Bau", 100, 30);                     // another job
    }
    ReportPrint collect(bool withPrices, QDate from = day, QDate to = day.addDays(1)) {
        auto r = collectReportPrint(db, 7, from, to, withPrices);
        // EXPECT is used instead of ASSERT because gtest's ASSERT cannot appear in a function that
        // returns a value. The fallback keeps the test running on an empty printout.
        EXPECT_TRUE(std::holds_alternative<ReportPrint>(r));
        return std::holds_alternative<ReportPrint>(r) ? std::get<ReportPrint>(r) : ReportPrint{};
    }
};

} // namespace

TEST(ReportPrintout, PricesSharesAndSumsOfThePrintedLines) {
    Printout f;
    const ReportPrint p = f.collect(true);
    // Five lines remain: the line nine days on and the line of job 8 are left out.
    ASSERT_EQ(p.lines.size(), 5u);
    EXPECT_EQ(p.lines[0].text, "Kabel");
    EXPECT_EQ(p.lines[0].unitPrice.cents(), 1150); // 10,00 with 15 % material overhead
    EXPECT_EQ(p.byKind[0].cents(), 3450);
    EXPECT_EQ(p.byKind[1].cents(), 26400);
    EXPECT_EQ(p.byKind[2].cents(), 6834);
    EXPECT_EQ(p.byKind[3].cents(), 3316);
    EXPECT_EQ(p.grand.cents(), 3450 + 26400 + 6834 + 3316);

    report::CaptureTarget c;
    // The print time is passed in explicitly rather than taken from the clock.
    ASSERT_TRUE(c.output(layoutReportPrint(p, QDateTime(day, QTime(9, 0)))));
    ASSERT_EQ(c.pageCount(), 1);
    // The days in order, each printed once above its lines.
    EXPECT_EQ(c.elementTexts(1, "Datum"), (QStringList{"05.03.2026", "06.03.2026"}));
    // The lines are ordered by day, not by entry: the first day's lines precede the personnel line
    // that was written first.
    EXPECT_EQ(c.elementTexts(1, "Text"), (QStringList{"Kabel", "Bagger", "Dübel", "Anna Bau", "Fremdfirma"}));
    EXPECT_EQ(c.lineWith(1, "Kabel"), "1 | 4711 | Kabel | 3,00 | 11,50\u00a0€ | 34,50\u00a0€ | 1 | 2");
    // A line whose total is zero prints nothing after its quantity.
    EXPECT_EQ(c.lineWith(1, "Dübel"), "1 | 5000 | Dübel | 0,00");
    // The personnel line shows its kind2 "A" after the kind. With title and position both zero,
    // nothing follows the total.
    EXPECT_EQ(c.lineWith(1, "Anna Bau"), "2 | A | 2 | Anna Bau | 8,00 | 33,00\u00a0€ | 264,00\u00a0€");
    EXPECT_EQ(c.text(1, "Zeitraum"), "Zeitraum: 05.03.2026 bis 06.03.2026");
    // 34,50 + 264,00 + 68,34 + 33,16 = 400,00: shares 8,63 + 66,00 + 17,09 + 8,29 = 100,01.
    EXPECT_EQ(c.lineWith(1, "Materialkosten"), "Materialkosten | 34,50\u00a0€ | 8,63 %");
    EXPECT_EQ(c.lineWith(1, "Personalkosten"), "Personalkosten | 264,00\u00a0€ | 66,00 %");
    EXPECT_EQ(c.lineWith(1, "Maschineneinsatz"), "Maschineneinsatz | 68,34\u00a0€ | 17,09 %");
    EXPECT_EQ(c.lineWith(1, "Fremdleistungen"), "Fremdleistungen | 33,16\u00a0€ | 8,29 %");
    EXPECT_EQ(c.text(1, "SummeGesamt"), "400,00\u00a0€");
    EXPECT_EQ(c.text(1, "AnteilGesamt"), "100,01 %");
    EXPECT_TRUE(c.texts(1).contains("Selbstkosten (ohne Gemeinkosten Verwaltung)"));
    // With prices printed, every run is black, in contrast to the grey headings checked without
    // prices.
    for (const report::TextRun& t : c.runs(1))
        EXPECT_EQ(t.color, QColor(Qt::black)) << t.text.toStdString();
}

// A printout of many lines: each page holds lines (never only the heading and the totals), the
// totals stand at the foot of every page with the lines printed so far and the whole on the last
// page, and a page that goes on with a day names it above its first line.
TEST(ReportPrintout, EveryPageHoldsLinesAndNamesTheDayItGoesOnWith) {
    for (int count : {38, 40, 41, 42, 44, 80}) {
        SCOPED_TRACE(count);
        reportsfixture::Folder f;
        f.customer("MEIER", "Hans Meier");
        f.job(7, "MEIER");
        for (int i = 0; i < count; ++i)
            f.line(7, day.addDays(i / 25), 1 + i % 3, QString::number(i), QStringLiteral("Zeile %1").arg(i),
                   1, 10);
        auto r = collectReportPrint(f.db, 7, day, day.addDays(10), true);
        ASSERT_TRUE(std::holds_alternative<ReportPrint>(r));
        const ReportPrint& p = std::get<ReportPrint>(r);
        report::CaptureTarget c;
        ASSERT_TRUE(c.output(layoutReportPrint(p, QDateTime(day, QTime(9, 0)))));
        QDate lastDate;
        int lines = 0;
        for (int page = 1; page <= c.pageCount(); ++page) {
            SCOPED_TRACE(page);
            const QStringList texts = c.elementTexts(page, "Text");
            EXPECT_FALSE(texts.isEmpty()) << "a page of heading and totals only";
            lines += int(texts.size());
            const QStringList dates = c.elementTexts(page, "Datum");
            const QString continued = c.text(page, "DatumFortsetzung");
            // The first line of the page belongs to a day named on the page above it.
            const auto first = c.find(page, texts.value(0));
            ASSERT_TRUE(first);
            // find yields an optional run. A page without a Datum text leaves only
            // DatumFortsetzung to name the day of its first line.
            const auto firstDate = dates.isEmpty() ? std::nullopt : c.find(page, dates.front());
            const bool dateAbove = firstDate && firstDate->baseline < first->baseline;
            EXPECT_TRUE(dateAbove || !continued.isEmpty());
            if (!continued.isEmpty()) {
                // lastDate holds the last day named on an earlier page, so a continued day must be
                // the day the previous page ended with.
                EXPECT_EQ(continued, text::date(lastDate));
            }
            for (const QString& d : dates)
                lastDate = text::parseDate(d);
            EXPECT_FALSE(c.text(page, "SummeGesamt").isEmpty());
        }
        EXPECT_EQ(lines, count);
        // The expected text is the grand total formatted with the same %9.2M pattern, trimmed of
        // the padding that the width of 9 adds.
        EXPECT_EQ(c.text(c.pageCount(), "SummeGesamt"),
                  text::printf(QStringLiteral("%9.2M"), p.grand.euros()).trimmed());
        if (count == 80) {
            EXPECT_GE(c.pageCount(), 3);
        }
    }
}

TEST(ReportPrintout, WithoutPricesGreysTheirHeadingsAndPrintsNoSums) {
    Printout f;
    report::CaptureTarget c;
    ASSERT_TRUE(c.output(layoutReportPrint(f.collect(false), QDateTime(day, QTime(9, 0)))));
    EXPECT_EQ(c.lineWith(1, "Kabel"), "1 | 4711 | Kabel | 3,00 | 1 | 2");
    EXPECT_FALSE(c.texts(1).contains("Materialkosten"));
    for (const char* heading : {"Einzeln", "Gesamt", "Menge"}) {
        const auto run = c.find(1, heading);
        ASSERT_TRUE(run) << heading;
        // Only Menge stays black; the Einzeln and Gesamt headings must be some other colour.
        EXPECT_EQ(run->color == QColor(Qt::black), QString(heading) == "Menge") << heading;
    }
}

TEST(ReportPrintout, MessagesInsteadOfAnEmptyPrintout) {
    Printout f;
    // The range of twenty to thirty days after day holds no line of job 7.
    auto none = collectReportPrint(f.db, 7, day.addDays(20), day.addDays(30), true);
    ASSERT_TRUE(std::holds_alternative<QString>(none));
    EXPECT_EQ(std::get<QString>(none), "Für diesen Auftrag konnten keine Rapporte gefunden werden...");
    auto missing = collectReportPrint(f.db, 99, day, day, true);
    ASSERT_TRUE(std::holds_alternative<QString>(missing));
    EXPECT_EQ(std::get<QString>(missing), "Auftrag konnte nicht gefunden werden...");

    // jobReports takes no range: first and last are the earliest and latest line dates of job 7.
    // This includes the line nine days on, which collect leaves out.
    const JobReports r = jobReports(f.db, 7);
    EXPECT_TRUE(r.jobFound);
    EXPECT_EQ(r.customer, "MEIER");
    EXPECT_EQ(r.first, day);
    EXPECT_EQ(r.last, day.addDays(9));
    f.job(9, "MEIER");
    // A job without report lines is still found, but its first date stays null.
    EXPECT_FALSE(jobReports(f.db, 9).first.isValid());
    EXPECT_FALSE(jobReports(f.db, 99).jobFound);
}
