/*
 * Covers advance invoices from request to booking. collectAdvanceInvoice works out the ordinal,
 * the number and the totals for a job and a requested net amount. layoutAdvanceInvoice prints the
 * result, which is read back through a capture target. bookAdvance then writes the register,
 * open-item, copy-head and copy-line records and moves the invoice counter on. readAdvanceRequest
 * lists the job's earlier unsettled advances. Each case starts from a fresh fixture folder,
 * because booking changes its tables.
 */
#include "fixture.h"
#include "invoicing/advance.h"
#include "report/capture.h"
#include "store/masterdata.h"
#include "text/format.h"

#include <gtest/gtest.h>

using namespace invoicing;

namespace {

const QDate today(2026, 12, 14);

QString amount(double euros) {
    // The amount uses the program's money format at width 9 and is then trimmed, so it can be
    // compared with a printed cell.
    return text::printf(QStringLiteral("%9.2M"), euros).trimmed();
}

// Writes the VAT rate and the advance line text into the master data record. The case table
// expects 19 % when the rate is 0.
void setRate(store::Database& db, double rate) {
    dbf::Table& m = store::MasterData(db).record();
    m.edit();
    m.setNumber("MWSTSATZ", rate);
    m.setText("ABSCH_T1", "Abschlag gemäß Baufortschritt");
    m.post();
}

// The last record of a table, read through a handle of the test's own.
struct Last {
    // Opens a second table on the same file, so moving to the last record leaves the database's
    // own handles where they were.
    Last(store::Database& db, const QString& handle) : t(db.table(handle).path()) {
        t.open();
        t.last();
    }
    dbf::Table t;
};

// Job 8 of the fixture (SCHULZ) has one unsettled advance (31, "J") of 800,00; job 7 has a settled
// one ("V") and an unsettled one (32, "J").
TEST(AdvanceInvoice, AmountsOrdinalAndBookingAsPrinted) {
    struct Case {
        const char* name;
        qint64 job;
        double requested;
        double rate;
        bool reverse;
        int ordinal;
        // These are the expected VAT, gross and open-item amounts in euros. "VAT rounded once"
        // works out as 333.33 × 0.19 = 63.3327, which gives 63.33 and a gross of 396.66.
        double vat, gross, open;
    };
    // Job 8's ordinal is 2 because of its unsettled advance 31. Job 7 also gets 2: its settled
    // advance is skipped and only 32 counts.
    const Case cases[] = {
        {"first of job 8's second", 8, 1000, 19, false, 2, 190, 1190, 1190},
        {"VAT rounded once", 8, 333.33, 19, false, 2, 63.33, 396.66, 396.66},
        {"no rate in the master data", 8, 100, 0, false, 2, 19, 119, 119},
        {"reduced rate", 8, 100, 7, false, 2, 7, 107, 107},
        {"reverse charge: the open item carries the net amount", 8, 500, 19, true, 2, 0, 500, 500},
        {"a settled advance does not count", 7, 200, 19, false, 2, 38, 238, 238},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::Folder f;
        setRate(f.db, c.rate);
        // The turnover is taken before booking so the increase can be checked afterwards.
        const double turnover =
            f.db.kunden().locate("KUNDE", "SCHULZ") ? f.db.kunden().number("UMSATZ_DM") : 0;
        const AdvanceInvoice a = collectAdvanceInvoice(
            f.db, c.job, text::Money::fromEuros(c.requested, text::Rounding::HalfAwayFromZero),
            {c.reverse, !c.reverse, false});
        EXPECT_EQ(a.ordinal, c.ordinal);
        // 41 is the fixture's next invoice number, and it is the same in every case because each
        // case uses a new folder.
        EXPECT_EQ(a.number, 41);
        EXPECT_EQ(a.totals, (Totals{text::Money::fromEuros(c.requested, text::Rounding::HalfAwayFromZero),
                                    text::Money::fromEuros(c.vat, text::Rounding::HalfAwayFromZero),
                                    text::Money::fromEuros(c.gross, text::Rounding::HalfAwayFromZero)}));

        report::CaptureTarget doc;
        doc.output(layoutAdvanceInvoice(f.db, a, QDateTime(today, QTime(8, 0))));
        EXPECT_EQ(doc.text(1, "Ueberschrift"), QStringLiteral("%1. Abschlags-Rechnung").arg(c.ordinal));
        EXPECT_EQ(doc.text(1, "Nummer"), "Nr.: 41");
        EXPECT_EQ(doc.text(1, "Auftrag"), QStringLiteral("zu Auftrag Nr.: %1").arg(c.job));
        EXPECT_EQ(doc.lineWith(1, "Abschlag gemäß Baufortschritt"),
                  "Abschlag gemäß Baufortschritt | " + amount(c.requested));
        EXPECT_EQ(doc.lineWith(1, "Netto-Rechnungsbetrag"), "Netto-Rechnungsbetrag | " + amount(c.requested));
        // Under reverse charge no gross line is printed; instead a tax note must mention §13b.
        if (c.reverse) {
            EXPECT_FALSE(doc.find(1, "Brutto-Rechnungsbetrag"));
            EXPECT_TRUE(doc.text(1, "Steuerhinweis").contains("§13b"));
        } else {
            EXPECT_EQ(doc.lineWith(1, "Brutto-Rechnungsbetrag"),
                      "Brutto-Rechnungsbetrag | " + amount(c.gross));
        }

        // bookAdvance is given the same collected invoice that was printed, so the booked amounts
        // match the document.
        const Booked b = bookAdvance(f.db, a, today);
        EXPECT_EQ(b.number, 41);
        EXPECT_EQ(b.openAdded, text::Money::fromEuros(c.open, text::Rounding::HalfAwayFromZero));
        Last reg(f.db, "Dbf9b");
        EXPECT_EQ(reg.t.integer("RNR"), 41);
        EXPECT_EQ(reg.t.text("ABSCHLAG"), "J");
        EXPECT_EQ(reg.t.integer("AUFTRAG"), c.job);
        EXPECT_DOUBLE_EQ(reg.t.number("NETTO"), c.requested);
        EXPECT_DOUBLE_EQ(reg.t.number("MWST"), c.vat);
        EXPECT_DOUBLE_EQ(reg.t.number("BRUTTO"), c.gross);
        Last op(f.db, "Dbf7");
        // The open item carries the gross amount, or the net amount under reverse charge, as both
        // its open and its invoiced sum.
        EXPECT_DOUBLE_EQ(op.t.number("ROFFEN"), c.open);
        EXPECT_DOUBLE_EQ(op.t.number("RBETRAG"), c.open);
        Last head(f.db, "Dbf9h");
        EXPECT_EQ(head.t.text("A_Z"), "A");
        // TOT stores the ordinal that the heading printed.
        EXPECT_EQ(head.t.integer("TOT"), c.ordinal);
        EXPECT_EQ(head.t.text("PAR_13"), c.reverse ? "J" : "N");
        EXPECT_EQ(head.t.text("TIT"), ""); // not written for advances
        Last line(f.db, "Dbf9i");
        EXPECT_EQ(line.t.integer("RNR"), 41);
        EXPECT_EQ(line.t.text("TEXT"), "Abschlag gemäß Baufortschritt");
        EXPECT_DOUBLE_EQ(line.t.number("ME"), 1);
        EXPECT_DOUBLE_EQ(line.t.number("G_PREIS"), c.requested);
        // Booking moves the counter from 41 to 42.
        EXPECT_EQ(store::MasterData(f.db).invoiceNumber(), 42);
        // The advance counts in the customer's turnover at its booking.
        if (c.job == 8) {
            // Only job 8's customer, SCHULZ, is checked here.
            ASSERT_TRUE(f.db.kunden().locate("KUNDE", "SCHULZ"));
            EXPECT_DOUBLE_EQ(f.db.kunden().number("UMSATZ_DM"), turnover + c.requested);
        }
    }
}

TEST(AdvanceInvoice, OrdinalCountsUnsettledAdvancesOnly) {
    fixture::Folder f;
    fixture::job(f.db, 20, "MEIER", false);
    // A job with no advances yet gets ordinal 1. Collecting alone books nothing, so the two
    // bookings below still get 41 and 42.
    EXPECT_EQ(collectAdvanceInvoice(f.db, 20, Money::fromCents(100), {}).ordinal, 1);
    bookAdvance(f.db, collectAdvanceInvoice(f.db, 20, Money::fromCents(10000), {}), today);
    bookAdvance(f.db, collectAdvanceInvoice(f.db, 20, Money::fromCents(20000), {}), today);
    // After two booked advances the next one is the third.
    EXPECT_EQ(collectAdvanceInvoice(f.db, 20, Money::fromCents(100), {}).ordinal, 3);
    const AdvanceRequest r = readAdvanceRequest(f.db, 20);
    ASSERT_EQ(r.earlier.size(), 2u);
    EXPECT_EQ(r.earlier[0].number, 41);
    // Earlier advances are listed in booking order: 41 for 100,00, then 42 for 200,00, making
    // 300,00 in all.
    EXPECT_EQ(r.earlier[1].net.cents(), 20000);
    EXPECT_EQ(r.earlierSum.cents(), 30000);
    // An interim invoice settles both ("V"): the next request is the first again.
    dbf::Table& reg = f.db.rechnung();
    // Every register record of job 20 is marked "V" through the database's own handle.
    for (reg.first(); !reg.eof(); reg.next())
        if (reg.integer("AUFTRAG") == 20) {
            reg.edit();
            reg.setText("ABSCHLAG", "V");
            reg.post();
        }
    EXPECT_EQ(collectAdvanceInvoice(f.db, 20, Money::fromCents(100), {}).ordinal, 1);
}

TEST(AdvanceInvoice, AfterTheFinalInvoiceTheRequestListsNothing) {
    fixture::Folder f;
    dbf::Table& jobs = f.db.auftrag();
    ASSERT_TRUE(jobs.locate("NR", 8));
    jobs.edit();
    // A final-invoice date on the job alone makes the request report a final invoice and list no
    // earlier advances.
    jobs.setDate("RE_DAT", today);
    jobs.post();
    const AdvanceRequest r = readAdvanceRequest(f.db, 8);
    EXPECT_TRUE(r.finalInvoiceExists);
    EXPECT_TRUE(r.earlier.empty());
    EXPECT_EQ(r.customer, "SCHULZ");
}

} // namespace
