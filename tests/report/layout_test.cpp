/*
 * Checks how reports are laid out on pages. Sample documents from sample::build are run into a
 * CaptureTarget, and the test reads back each page's texts, element texts, bands and text runs,
 * whose boxes are in millimetres. The larger tests use the sample document to drive carry-over
 * amounts, bands per page, child bands, memos that span pages and where the summary goes. The
 * smaller tests build a Report by hand with needData and beforePrint callbacks, to check
 * visibility per print, measuring on the reference font and memo growth. Positions assume a 297 mm
 * page with 10 mm margins: content starts at x = 10 and the right edge lies at 200.
 */
#include "report/capture.h"
#include "report/fonts.h"
#include "sample.h"
#include "text/format.h"

#include <QFontInfo>
#include <cmath>
#include <gtest/gtest.h>

using namespace report;

namespace {

// This comes to 279 mm. Every run outside the page footer band is checked against it with a 1e-6
// tolerance.
constexpr double footerTop = 297 - 10 - 8; // page bottom minus margin minus footer height

// If run reports false, the test records a failure but goes on. The target is returned either way,
// so callers can still look at what was captured.
CaptureTarget capture(sample::Document& doc) {
    CaptureTarget target;
    EXPECT_TRUE(run(doc.report, target));
    return target;
}

// Reads a printed amount back through text::parse. A string that cannot be parsed fails the test
// and shows the string, but the function still returns whatever value parse gave.
double parseAmount(const QString& s) {
    bool ok = false;
    const double v = text::parse(s, &ok);
    EXPECT_TRUE(ok) << s.toStdString();
    return v;
}

// Adds up each page's parsed totals as it goes, so every carry and footer amount can be compared
// with a running sum. Page 1 shows the object label and no carry. Page n shows "Übertrag von Seite
// n-1" and the sum of all earlier pages. For example, if page 1's totals add up to 1000, then page
// 1's footer and page 2's carry both print 1000 in the %9.2M format.
TEST(ReportLayout, CarryOverLinesShowTheLinesOnTheEarlierPages) {
    sample::Document doc;
    doc.lines = sample::makeLines(150);
    sample::build(doc);
    const CaptureTarget out = capture(doc);
    ASSERT_GE(out.pageCount(), 4);

    double before = 0; // sum of the totals printed on the pages so far
    int pagesWhereAFetchedLineMoved = 0;
    for (int page = 1; page <= out.pageCount(); ++page) {
        SCOPED_TRACE(page);
        if (page == 1) {
            EXPECT_EQ(out.text(page, "carryLabel"), "Objekt: Neubau Gartenweg");
            EXPECT_EQ(out.text(page, "carryAmount"), "");
        } else {
            EXPECT_EQ(out.text(page, "carryLabel"), "Übertrag von Seite " + QString::number(page - 1));
            EXPECT_EQ(out.text(page, "carryAmount"), text::printf("%9.2M", before));
        }
        // The totals are added after the carry check and before the footer check. So the carry
        // covers only the earlier pages, while the footer also includes this page.
        for (const QString& total : out.elementTexts(page, "total"))
            before += parseAmount(total);
        if (page < out.pageCount()) {
            EXPECT_EQ(out.text(page, "footerAmount"), text::printf("%9.2M", before));
            EXPECT_EQ(out.lineWith(page, "Übertrag:"), "Übertrag: | " + text::printf("%9.2M", before));
            // The sample document records two sums for each page. A gap of more than 0.001 between
            // them counts as a page where a fetched line moved on.
            if (std::abs(doc.fetchedAtFooter[page - 1] - doc.sumAtFooter[page - 1]) > 0.001)
                ++pagesWhereAFetchedLineMoved;
        } else {
            EXPECT_FALSE(out.hasBand(page, BandKind::PageFooter)) << "no footer on the last page";
        }
    }
    // The data make some pages end with a line that was fetched but had to move on.
    EXPECT_GT(pagesWhereAFetchedLineMoved, 0);
    // Once the last page has been added, the running sum must equal the net amount, and the
    // summary must print that amount.
    EXPECT_EQ(out.text(out.pageCount(), "net"), text::printf("%9.2M", doc.net));
    EXPECT_NEAR(before, doc.net, 0.001);
}

// Collects the position numbers and memo words from all pages and compares them, in order, with
// the source lines. Any line dropped, repeated or reordered at a page break fails the test. Words
// are compared instead of memo lines, so the memo may wrap differently from the source text.
TEST(ReportLayout, EveryLineAppearsOnceInOrderAndNothingRunsIntoTheFooter) {
    sample::Document doc;
    doc.lines = sample::makeLines(120);
    sample::build(doc);
    const CaptureTarget out = capture(doc);

    QStringList positions, memoWords;
    for (int page = 1; page <= out.pageCount(); ++page) {
        positions << out.elementTexts(page, "pos");
        for (const QString& line : out.elementTexts(page, "text"))
            memoWords << line.split(' ');
        // Footer runs are skipped. Every other run must end above footerTop and to the left of the
        // 200 mm right edge.
        for (const TextRun& run : out.runs(page)) {
            if (run.band == BandKind::PageFooter) continue;
            EXPECT_LE(run.box.bottom(), footerTop + 1e-6) << run.text.toStdString() << " on page " << page;
            EXPECT_LE(run.x + run.width, 200 + 0.01) << run.text.toStdString(); // inside the right margin
        }
    }
    QStringList expectedPositions, expectedWords;
    for (const sample::Line& line : doc.lines) {
        expectedPositions << line.pos;
        expectedWords << line.text.split(' ');
    }
    EXPECT_EQ(positions, expectedPositions);
    EXPECT_EQ(memoWords, expectedWords);
}

// Each case sets which pages get the title and which get the footer. Every page is then checked
// for its bands, and for the order title, page header, column header, first detail line in its
// text list.
TEST(ReportLayout, BandsOnTheirPages) {
    struct Case {
        TitlePages title;
        FooterPages footer;
    } cases[] = {{TitlePages::FirstOnly, FooterPages::AllButLast}, {TitlePages::Every, FooterPages::Every}};
    for (const Case& c : cases) {
        sample::Document doc;
        doc.lines = sample::makeLines(100);
        sample::Options options;
        options.titlePages = c.title;
        options.footerPages = c.footer;
        sample::build(doc, options);
        const CaptureTarget out = capture(doc);
        ASSERT_GE(out.pageCount(), 3);
        for (int page = 1; page <= out.pageCount(); ++page) {
            SCOPED_TRACE(testing::Message()
                         << "page " << page << " title every page " << (c.title == TitlePages::Every));
            const bool last = page == out.pageCount();
            EXPECT_EQ(out.hasBand(page, BandKind::Title), page == 1 || c.title == TitlePages::Every);
            // In both cases the page header is expected from page 2 on and never on page 1.
            EXPECT_EQ(out.hasBand(page, BandKind::PageHeader), page > 1);
            EXPECT_TRUE(out.hasBand(page, BandKind::ColumnHeader));
            EXPECT_EQ(out.text(page, "page"), QString::number(page));
            EXPECT_EQ(out.text(page, "printed"), "05.03.2026 14:07");
            EXPECT_EQ(out.hasBand(page, BandKind::PageFooter), !last || c.footer == FooterPages::Every);
            EXPECT_EQ(out.hasBand(page, BandKind::Summary), last);
            // Order on the page: title, page header, column header, detail.
            const QStringList texts = out.texts(page);
            // The column heading "Angebot" is the anchor for the order check. The header texts
            // must come before it, and the first position number on the page must come after it.
            const qsizetype heading = texts.indexOf("Angebot");
            ASSERT_GE(heading, 0);
            if (page > 1) {
                EXPECT_LT(texts.indexOf("Kunde: Jördis Weiß, Gartenweg 3, 50667 Köln"), heading);
            }
            if (out.hasBand(page, BandKind::Title)) {
                EXPECT_LT(texts.indexOf("Malerei Müller • Hauptstraße 1 • 12345 Köln"), heading);
            }
            const QStringList pos = out.elementTexts(page, "pos");
            if (!pos.isEmpty()) {
                EXPECT_LT(heading, texts.indexOf(pos.first()));
            }
        }
    }
}

// Builds the expected sequence from the source lines. Each position is followed by its "Lohn:"
// text, but only when its labour is non-zero. The captured pos and labour runs must interleave in
// exactly that way.
TEST(ReportLayout, ChildBandFollowsItsLineOnlyWhereShown) {
    sample::Document doc;
    doc.lines = sample::makeLines(6, 3);
    sample::build(doc);
    const CaptureTarget out = capture(doc);
    ASSERT_EQ(out.pageCount(), 1);
    QStringList expected;
    for (const sample::Line& line : doc.lines) {
        expected << line.pos;
        if (line.labour != 0) expected << "Lohn: " + text::money(line.labour);
    }
    QStringList got;
    for (const TextRun& run : out.runs(1))
        if (run.element == "pos" || run.element == "labour") got << run.text;
    EXPECT_EQ(got, expected);
    // A labour line sits in the text column below its line.
    const auto labour = out.find(1, "Lohn: " + text::money(doc.lines[0].labour));
    const auto first = out.find(1, "1");
    ASSERT_TRUE(labour && first);
    EXPECT_GT(labour->baseline, first->baseline);
    // The labour texts are counted within the column that runs from textColumn to totalColumn. The
    // count there must match the number of expected labour texts, so none strays out of the text
    // column.
    EXPECT_EQ(out.column(1, sample::textColumn, sample::totalColumn).filter("Lohn:").size(),
              expected.filter("Lohn:").size());
}

// The second of three lines gets a 160-line memo, far more than one page holds. The memo lines
// must print in order across the pages, never overlap, always start below the column header and
// never reach the footer.
TEST(ReportLayout, MemoLongerThanAPageContinuesOnTheNextPages) {
    sample::Document doc;
    doc.lines = sample::makeLines(3, 2);
    QStringList memo;
    for (int i = 1; i <= 160; ++i)
        memo << QStringLiteral("Zeile %1 der Baubeschreibung").arg(i);
    doc.lines[1].text = memo.join('\n');
    sample::build(doc);
    const CaptureTarget out = capture(doc);
    ASSERT_GE(out.pageCount(), 3);

    QStringList printed;
    for (int page = 1; page <= out.pageCount(); ++page) {
        const std::vector<TextRun> runs = out.runs(page);
        // Both limits are reset for each page, because every page starts its own column header and
        // memo flow.
        double lastMemoBottom = 0;
        double columnHeaderBottom = 0;
        for (const TextRun& run : runs) {
            if (run.band == BandKind::ColumnHeader)
                columnHeaderBottom = std::max(columnHeaderBottom, run.box.bottom());
            if (run.element == "text" && run.text.startsWith("Zeile")) {
                printed << run.text;
                EXPECT_GE(run.box.top(), lastMemoBottom - 1e-6) << "memo lines overlap";
                EXPECT_GT(run.box.top(), columnHeaderBottom - 1e-6) << "continuation under the column header";
                EXPECT_LE(run.box.bottom(), footerTop + 1e-6);
                lastMemoBottom = run.box.bottom();
            }
        }
    }
    EXPECT_EQ(printed, memo);
    // The long line's position number and amount print once, where the line starts (page 1).
    EXPECT_EQ(out.elementTexts(1, "pos"), (QStringList{"1", "2"}));
    EXPECT_EQ(out.elementTexts(2, "pos"), QStringList());
    // Its amount is carried from page 1 on: the footer of page 1 counts it.
    EXPECT_EQ(out.text(1, "footerAmount"), text::printf("%9.2M", doc.lines[0].total + doc.lines[1].total));
}

// Lays out five lines on one page with each summary placement. With AfterLastLine, the summary
// follows the lowest detail or child run. With BottomOfLastPage, the summary is pushed down until
// its closing text's box ends at 297 − 10 − 1 = 286 mm.
TEST(ReportLayout, SummaryPlacement) {
    for (SummaryPlacement placement : {SummaryPlacement::AfterLastLine, SummaryPlacement::BottomOfLastPage}) {
        sample::Document doc;
        doc.lines = sample::makeLines(5, 4);
        sample::Options options;
        options.summaryPlacement = placement;
        sample::build(doc, options);
        const CaptureTarget out = capture(doc);
        ASSERT_EQ(out.pageCount(), 1);
        const auto closing = out.find(1, "Zahlbar: Netto Kasse sofort");
        const auto net = out.find(1, "Netto-Betrag");
        ASSERT_TRUE(closing && net);
        double lastDetail = 0;
        for (const TextRun& run : out.runs(1))
            if (run.band == BandKind::Detail || run.band == BandKind::Child)
                lastDetail = std::max(lastDetail, run.box.bottom());
        if (placement == SummaryPlacement::AfterLastLine) {
            EXPECT_NEAR(net->box.top(), lastDetail + 2, 0.01); // "Netto-Betrag" is 2 mm into the band
        } else {
            // The footer is not printed on the last page, so the summary ends at the bottom margin.
            EXPECT_NEAR(closing->box.bottom(), 297 - 10 - 1, 0.01);
            EXPECT_GT(net->box.top(), 200);
        }
    }
}

// Tries line counts from 40 to 89, with an 80 mm summary, until a layout leaves the last page
// without any position. The first such count is checked, and then the test returns. If no count in
// the range gives that layout, the test fails.
TEST(ReportLayout, SummaryThatDoesNotFitGoesToANewLastPage) {
    // Find a line count whose last page is nearly full, then a tall summary must move on.
    for (int count = 40; count < 90; ++count) {
        sample::Document doc;
        doc.lines = sample::makeLines(count, 12);
        sample::Options options;
        options.summaryHeight = 80;
        sample::build(doc, options);
        CaptureTarget out = capture(doc);
        const int last = out.pageCount();
        if (last < 2 || !out.elementTexts(last, "pos").isEmpty()) continue;
        // The last page holds the headers and the summary only; the page before keeps its footer.
        EXPECT_TRUE(out.hasBand(last, BandKind::Summary));
        EXPECT_FALSE(out.hasBand(last - 1, BandKind::Summary));
        EXPECT_TRUE(out.hasBand(last - 1, BandKind::PageFooter));
        EXPECT_FALSE(out.hasBand(last, BandKind::PageFooter));
        // Every line lies on an earlier page, so the carry on the summary-only page equals the
        // whole net amount.
        EXPECT_EQ(out.text(last, "carryAmount"), text::printf("%9.2M", doc.net));
        return;
    }
    FAIL() << "no line count put the summary on a page of its own";
}

// A document without lines gives layout no pages. run then returns false and the target gets no
// output. A report that has a title but no detail band also lays out to nothing.
TEST(ReportLayout, EmptyReportProducesNothing) {
    sample::Document doc; // no lines
    sample::build(doc);
    EXPECT_TRUE(layout(doc.report).empty());
    CaptureTarget target;
    EXPECT_FALSE(run(doc.report, target));
    EXPECT_EQ(target.outputs, 0);

    Report bare; // no detail band at all
    bare.addTitle(20).addText("t", QRectF(0, 0, 50, 5), "Titel");
    EXPECT_TRUE(layout(bare).empty());
}

// needData returns true for its first four calls, so there are four detail prints. beforePrint
// runs before each print, after n has already been raised. It sets "a" to n, shows "secret" only
// on the second print and hides the whole band on the third.
TEST(ReportLayout, BeforePrintHidesElementsAndBandsPerPrint) {
    Report r;
    int n = 0;
    Band& detail = r.addDetail(5);
    detail.addText("a", QRectF(0, 0, 20, 5));
    detail.addText("secret", QRectF(30, 0, 20, 5), "geheim");
    r.needData = [&](Context&) { return ++n <= 4; };
    detail.beforePrint = [&](Band& band, Context&) {
        band.setText("a", QString::number(n));
        band.element("secret").visible = n == 2;
        band.visible = n != 3; // line 3 is skipped, the next one prints again
    };
    CaptureTarget out;
    ASSERT_TRUE(run(r, out));
    EXPECT_EQ(out.texts(1), (QStringList{"1", "2", "geheim", "4"}));
    // Skipped line 3 leaves no gap: line 4 follows line 2 directly.
    EXPECT_NEAR(out.find(1, "4")->box.top() - out.find(1, "2")->box.top(), 5.0, 1e-6);
    // Asking a band for the text of an element it does not have throws std::logic_error.
    EXPECT_THROW(detail.text("missing"), std::logic_error);
}

// Advance widths in em units are turned into millimetres as em fraction × point size × 25.4/72.
// For the regular face, 7968/2048 × 10 × 25.4/72 ≈ 13.73 mm; for bold, 8535/2048 × 10 × 25.4/72 ≈
// 14.70 mm. Font::pixels(13) gives 13 × 72/96 = 9.75 pt.
TEST(ReportLayout, ElementsAreMeasuredOnTheFixedReference) {
    // Liberation Sans has Arial's advance widths: "Übertrag" at 10 pt is 7968/2048 em.
    TextMeasure measure;
    EXPECT_NEAR(measure.width(Font::points(10), "Übertrag"), 7968.0 / 2048 * 10 * 25.4 / 72, 0.02);
    EXPECT_NEAR(measure.width(Font::points(10, true), "Übertrag"), 8535.0 / 2048 * 10 * 25.4 / 72, 0.05);
    EXPECT_EQ(QFontInfo(toQFont(Font())).family(), "Liberation Sans");
    EXPECT_DOUBLE_EQ(Font::pixels(13).pointSize, 9.75);

    Report r;
    Band& detail = r.addDetail(10);
    detail.addText("left", QRectF(0, 0, 60, 5), "links");
    detail.addText("centre", QRectF(60, 0, 60, 5), "Mitte", Font::points(12, true), Align::Center);
    detail.addText("right", QRectF(120, 0, 70, 5), "1.234,56 €", Font(), Align::Right);
    detail.addRule("rule", 0, 6, 190, 0.3);
    detail.addDoubleRule("double", 100, 8, 90);
    detail.addFrame("frame", QRectF(0, 0, 190, 10));
    bool once = true;
    r.needData = [&](Context&) { return std::exchange(once, false); };
    // One detail print on one page. The left text starts at the 10 mm margin. The centred text's
    // rect spans 60 to 120, so its midpoint sits at 10 + 90. The right-aligned text ends at 10 +
    // 190 = 200. Each baseline lies the font's ascent below the band top at 10 mm.
    const PageModel model = layout(r);
    ASSERT_EQ(model.pages.size(), 1u);
    int lines = 0, rects = 0;
    // The page items form a variant. The checks count line items and rect items apart from text
    // runs, and the double rule must give two line items.
    for (const Item& item : model.pages[0].items) {
        if (const auto* t = std::get_if<TextRun>(&item)) {
            if (t->element == "left") {
                EXPECT_NEAR(t->x, 10, 1e-9);
            } else if (t->element == "centre") {
                EXPECT_NEAR(t->x + t->width / 2, 10 + 90, 1e-9);
            } else if (t->element == "right") {
                EXPECT_NEAR(t->x + t->width, 200, 1e-9);
            }
            EXPECT_NEAR(t->baseline, 10 + t->ascent, 1e-9);
        } else if (std::holds_alternative<LineItem>(item)) {
            ++lines;
        } else if (std::holds_alternative<RectItem>(item)) {
            ++rects;
        }
    }
    EXPECT_EQ(lines, 3); // the rule and the two lines of the double rule
    EXPECT_EQ(rects, 1);
}

// An 8 mm detail band holds a memo only 30 mm wide, so the memo must wrap, and there are two
// prints. When the memo grows past its 5 mm rect, the band grows with it, and the rule and the
// next print move down by the same amount.
TEST(ReportLayout, MemoGrowsTheBandAndMovesWhatLiesBelow) {
    Report r;
    Band& detail = r.addDetail(8);
    detail.addMemo("memo", QRectF(0, 0, 30, 5), "eins zwei drei vier fünf sechs sieben acht neun zehn");
    detail.addRule("below", 0, 7, 190);
    detail.addText("beside", QRectF(40, 0, 20, 5), "daneben");
    int n = 0;
    r.needData = [&](Context&) { return ++n <= 2; };
    CaptureTarget out;
    ASSERT_TRUE(run(r, out));
    const QStringList memo = out.elementTexts(1, "memo");
    ASSERT_GT(memo.size(), 2);
    EXPECT_EQ(memo.join(' ').count("zehn"), 2); // two lines of the band, nothing lost
    TextMeasure measure;
    const double lineHeight = measure.metrics(Font()).lineHeight;
    // Both prints carry the same memo text, so each one gets half of the captured memo lines.
    const int perLine = int(memo.size() / 2);
    // The second line starts where the first one's grown band ends, the rule moves with the memo.
    const auto besides = out.elementTexts(1, "beside");
    ASSERT_EQ(besides.size(), 2);
    std::vector<double> tops;
    for (const TextRun& run : out.runs(1))
        if (run.element == "beside") tops.push_back(run.box.top());
    // For example, with 4 memo lines per print and a 4.6 mm line height, the band grows to 8 +
    // 18.4 − 5 = 21.4 mm. That is the expected gap between the two "beside" texts.
    EXPECT_NEAR(tops[1] - tops[0], 8 + perLine * lineHeight - 5, 1e-6);
}

} // namespace
