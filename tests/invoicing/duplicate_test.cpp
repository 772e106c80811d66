/*
 * Books invoices into the fixture's folder and checks that readDuplicate rebuilds each one from
 * what was booked, not from the job's current data. bookAdvance and bookInterim build an Invoice
 * by hand and book it with bookInvoice; the final-invoice tests go through collectFinalInvoice and
 * bookFinalInvoice. Each test then compares the Duplicate's printedTotals with the register's
 * NETTO, MWST and BRUTTO as read by registered. It also lays the duplicate out with
 * layoutDuplicate and reads the captured paper.
 */
#include "fixture.h"
#include "invoicing/duplicate.h"
#include "invoicing/finalinvoice.h"
#include "report/capture.h"
#include "store/sidehandle.h"

#include <gtest/gtest.h>

using namespace invoicing;

namespace {

// Every booking here uses this day, so the duplicate's date can be told apart from the day of
// printing.
const QDate bookedOn(2026, 11, 20);

// The register's amounts of an invoice.
Totals registered(store::Database& db, qint64 number) {
    // Opens the register table as a handle of its own; the first entry with the given RNR is
    // taken, so the invoice must already be booked.
    store::SideHandle reg(db, "Dbf9b");
    reg->goTo(reg.matching("RNR", number).front());
    return {text::Money::fromEuros(reg->number("NETTO"), text::Rounding::HalfAwayFromZero),
            text::Money::fromEuros(reg->number("MWST"), text::Rounding::HalfAwayFromZero),
            text::Money::fromEuros(reg->number("BRUTTO"), text::Rounding::HalfAwayFromZero)};
}

// Books an advance of the given net at 19 % without reverse charge; ordinal is the running number
// the heading shows, such as "3." in "3. Abschlags-Rechnung".
qint64 bookAdvance(store::Database& db, qint64 job, qint64 netCents, int ordinal) {
    const Money net = Money::fromCents(netCents);
    Invoice inv;
    inv.kind = InvoiceKind::Advance;
    inv.job = job;
    inv.customer = "MEIER";
    inv.name = "Baustelle MEIER";
    inv.totals = totalsOf(net, 19, false);
    inv.retention = true;
    inv.ordinal = ordinal;
    // A single line whose unit price and total are both the net, at quantity 1.
    inv.lines.push_back({0, 0, {}, "Abschlag laut Zahlungsplan", {}, 1, net.euros(), net.euros(), 0, 0, {}});
    return bookInvoice(db, inv, bookedOn).number;
}

// An interim invoice of job 7: 4 of the 10 units of position 1 (its copy line keeps the position's
// full total, 2.500,00) and 1 of position 2, settling the advance of 500,00.
qint64 bookInterim(store::Database& db) {
    Invoice inv;
    inv.kind = InvoiceKind::Interim;
    inv.job = 7;
    inv.customer = "MEIER";
    inv.name = "Baustelle MEIER";
    inv.titled = "N";
    inv.ordinal = 2;
    inv.settledAdvances = "J";
    inv.labour = "J";
    inv.lines.push_back({0, 1, {}, "Position 1", "Stk", 4, 250, 2500, 125, 62.5, {}});
    inv.lines.push_back({0, 2, {}, "Position 2", "Stk", 1, 500, 1500, 250, 125, {}});
    inv.lines.push_back({0, 0, {}, "./. á-cto-Anforderung 32 (05.03.2026)", {}, 0, 0, 500, 0, 0, {}});
    // Net 1.000,00 + 500,00 of delivered units, less the 500,00 advance settled: 1.000,00.
    inv.totals = totalsOf(Money::fromCents(100000 + 50000 - 50000), 19, false);
    return bookInvoice(db, inv, bookedOn).number;
}

} // namespace

TEST(Duplicate, FinalInvoicePrintsWhatWasBookedWhateverIsBookedLater) {
    fixture::Folder f;
    // Job 7's final invoice deducts entries 30, 32 and 34 but not the earlier final invoice 33.
    const FinalInvoice fi = collectFinalInvoice(f.db, 7, {false, true, true});
    const qint64 number = bookFinalInvoice(f.db, fi, bookedOn).number;
    const Totals booked = registered(f.db, number);

    // Run twice, so the same assertions prove that a later booking leaves this invoice's duplicate
    // unchanged.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::optional<Duplicate> d = readDuplicate(f.db, number);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->kind, "E");
        EXPECT_EQ(d->printedTotals(), booked);
        EXPECT_EQ(d->total.cents(), 400000);
        // The deductions are those the invoice printed: 30 "V", 32 "J", 34 "Z".
        ASSERT_EQ(d->deductions.size(), 3u);
        EXPECT_EQ(d->deductions[0].text, "./. á-cto-Anforderung 30 (03.03.2026)");
        EXPECT_EQ(d->deductions[2].text, "./. Zwischen-Rechnung 34 (07.03.2026)");
        ASSERT_EQ(d->settlements.size(), 3u);
        EXPECT_EQ(d->settlements[0].text, "1. Abschlags-Rechnung 30 vom 03.03.2026");
        EXPECT_EQ(d->settlements[1].text, "2. Abschlags-Rechnung 32 vom 05.03.2026");
        EXPECT_EQ(d->settlements[2].text, "1. Zwischen-Rechnung 34 vom 07.03.2026");
        // 1.000,00 + 500,00 + 300,00 of the three settled register entries.
        EXPECT_EQ(d->settledSum.cents(), 180000);

        report::CaptureTarget paper;
        paper.output(layoutDuplicate(f.db, *d));
        ASSERT_GE(paper.pageCount(), 1);
        EXPECT_EQ(paper.text(1, "Ueberschrift"), "End-Rechnung (Duplikat)");
        EXPECT_EQ(paper.text(1, "Nummer"), "Nr.: 41");
        // The header date is the booking day, 20.11.2026, not the print time used for the job
        // documents.
        EXPECT_EQ(paper.text(1, "Datum"), "20.11.2026") << "the booking day, not the day of printing";
        const int last = paper.pageCount();
        EXPECT_EQ(paper.text(last, "Netto"), money(booked.net));
        EXPECT_EQ(paper.text(last, "MWSt"), money(booked.vat));
        EXPECT_EQ(paper.text(last, "Brutto"), money(booked.gross));
        EXPECT_EQ(paper.elementTexts(last, "Steuerhinweis").join(" ").indexOf("Aufbewahrungspflicht"), 4);
    };
    check("right after booking");
    // An advance requested afterwards belongs to the next invoice, not to this one's paper.
    bookAdvance(f.db, 7, 70000, 1);
    check("after a later advance");
}

TEST(Duplicate, BookedRateAndReverseCharge) {
    fixture::Folder f;
    // The master data's rate changed after booking: the duplicate keeps the booked one.
    const qint64 number = bookAdvance(f.db, 7, 100000, 3);
    dbf::Table& m = f.db.rechnNr();
    m.first();
    m.edit();
    m.setNumber("MWSTSATZ", 7);
    m.post();
    std::optional<Duplicate> d = readDuplicate(f.db, number);
    ASSERT_TRUE(d);
    // The rate comes from the booked invoice; the master data now holds 7.
    EXPECT_DOUBLE_EQ(d->percent, 19);
    EXPECT_EQ(d->printedTotals(), registered(f.db, number));
    report::CaptureTarget paper;
    paper.output(layoutDuplicate(f.db, *d));
    EXPECT_EQ(paper.text(1, "Ueberschrift"), "3. Abschlags-Rechnung (Duplikat)");
    EXPECT_EQ(paper.text(1, "Auftrag"), "zu Auftrag: 7");
    EXPECT_EQ(paper.text(1, "Gesamt"), money(100000));
    EXPECT_EQ(paper.text(1, "MWSt"), money(19000));
    EXPECT_EQ(paper.text(1, "MWStText"), "+ 19 % Mehrwertsteuer");
    EXPECT_EQ(paper.text(1, "Brutto"), money(119000));

    // Reverse charge is set on the read duplicate alone; the second layout must drop the gross and
    // add the §13b note.
    d->reverseCharge = true; // chosen in the window for this printout
    paper.output(layoutDuplicate(f.db, *d));
    EXPECT_EQ(paper.text(1, "Netto"), money(100000));
    EXPECT_EQ(paper.text(1, "Brutto"), "");
    EXPECT_NE(paper.text(1, "Steuerhinweis").indexOf("§13b"), -1);
}

TEST(Duplicate, InterimInvoiceTotalsItsDeliveredQuantities) {
    fixture::Folder f;
    const qint64 number = bookInterim(f.db);
    const std::optional<Duplicate> d = readDuplicate(f.db, number);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowHeading(), "Zwischen-Rechnung (Duplikat)");
    ASSERT_EQ(d->lines.size(), 2u);
    // The copy lines keep the positions' full totals (2.500,00 and 1.500,00); the duplicate's
    // total comes from the delivered quantities times the unit prices.
    EXPECT_EQ(d->total.cents(), 150000) << "4 x 250,00 + 1 x 500,00, not the positions' full totals";
    ASSERT_EQ(d->settlements.size(), 1u);
    EXPECT_EQ(d->settledSum.cents(), 50000);
    EXPECT_EQ(d->printedTotals(), registered(f.db, number));

    report::CaptureTarget paper;
    paper.output(layoutDuplicate(f.db, *d));
    EXPECT_EQ(paper.text(1, "Ueberschrift"), "2. Zwischen-Rechnung (Duplikat)");
    const QStringList totals = paper.elementTexts(1, "Gesamt");
    // Line totals 1.000,00 and 500,00, their sum 1.500,00, then the 500,00 deduction.
    EXPECT_EQ(totals, (QStringList{money(100000), money(50000), money(150000), money(50000)}));
    EXPECT_EQ(paper.text(1, "Netto"), money(100000));
    // Labour per delivered unit from the booked lines: 4 × 62,50 + 1 × 125,00 = 375,00.
    EXPECT_NE(paper.text(1, "Lohnhinweis").indexOf(money(37500)), -1) << "4 x 62,50 + 1 x 125,00";
}

TEST(Duplicate, TitledLinesUnderTheirTitlesUntitledWithout) {
    fixture::Folder f;
    // Titles are stored as 2 then 1, so printing "Erdgeschoss" first shows the duplicate sorts by
    // title number, not by storage order.
    fixture::job(f.db, 9, "MEIER", true);
    fixture::title(f.db, 9, 2, "Obergeschoss");
    fixture::title(f.db, 9, 1, "Erdgeschoss");
    fixture::position(f.db, 9, {2, 1, 2, 100, 50});
    fixture::position(f.db, 9, {1, 1, 1, 300, 50});
    fixture::job(f.db, 10, "SCHULZ", false);
    fixture::position(f.db, 10, {0, 1, 1, 77, 50});
    const qint64 titled = bookFinalInvoice(f.db, collectFinalInvoice(f.db, 9, {}), bookedOn).number;
    const qint64 untitled = bookFinalInvoice(f.db, collectFinalInvoice(f.db, 10, {}), bookedOn).number;

    report::CaptureTarget paper;
    paper.output(layoutDuplicate(f.db, *readDuplicate(f.db, titled)));
    const QStringList texts = paper.elementTexts(1, "Text");
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts[0], "Erdgeschoss");
    EXPECT_GT(texts.indexOf("Obergeschoss"), 1) << "after the first title's line";
    EXPECT_EQ(paper.elementTexts(1, "Tit").first(), "1");
    EXPECT_EQ(readDuplicate(f.db, titled)->printedTotals(), registered(f.db, titled));

    paper.output(layoutDuplicate(f.db, *readDuplicate(f.db, untitled)));
    EXPECT_EQ(paper.elementTexts(1, "Tit").join(""), "");
    EXPECT_EQ(paper.text(1, "Netto"), money(7700));
    // Number 999 was never booked: no duplicate and no invoice copy.
    EXPECT_FALSE(readDuplicate(f.db, 999));
    EXPECT_FALSE(hasInvoiceCopy(f.db, 999));
}
