/*
 * Covers the final invoice. collectFinalInvoice gathers a job's positions, subtracts its advance
 * and interim invoices, and works out totals and profit. bookFinalInvoice writes the register, the
 * copy head, lines and titles, the open item, the customer, the job and the positions, and moves
 * the counter on. The main window's handles must stay where they were. The last test kills a child
 * process at each write of a booking and expects no trace of it.
 */
#include "crash.h"
#include "fixture.h"
#include "invoicing/finalinvoice.h"
#include "store/masterdata.h"
#include "support/dbfhelp.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <map>

using namespace invoicing;

namespace {

const QDate today(2026, 12, 14);

// The last record of a table, through a handle of the test's own.
struct Last {
    // Opens a table of its own on the same file, so reading the last record moves none of the
    // database's handles.
    Last(store::Database& db, const QString& handle) : t(db.table(handle).path()) {
        t.open();
        t.last();
    }
    dbf::Table t;
};

TEST(FinalInvoice, AddsUpWhatItPrintsAndDeductsTheJobsAdvanceAndInterimInvoices) {
    fixture::Folder f;
    const FinalInvoice fi = collectFinalInvoice(f.db, 7, {});
    EXPECT_EQ(fi.subtotal.cents(), 400000);
    ASSERT_EQ(fi.deductions.size(), 3u); // 30 "V", 32 "J", 34 "Z"; not job 8's, not the earlier final invoice
    EXPECT_EQ(fi.deductions[0].number, 30);
    EXPECT_EQ(fi.deductions[1].number, 32);
    EXPECT_EQ(fi.deductions[2].letter, "Z");
    // The 4.000,00 subtotal less 1.800,00 of deductions leaves a net of 2.200,00. 19 % of that is
    // 418,00, so the gross is 2.618,00.
    EXPECT_EQ(fi.invoice.totals, totalsInCents(220000, 41800, 261800));
    EXPECT_DOUBLE_EQ(*fi.invoice.profit,
                     1600.0); // 4.000,00 sold, 2.400,00 cost; the alternative counts nowhere
    ASSERT_EQ(fi.invoice.lines.size(), 3u);
    EXPECT_EQ(fi.invoice.lines[2].mark, "A");

    // Under reverse charge the same net is billed with no VAT.
    const FinalInvoice reverse = collectFinalInvoice(f.db, 7, {true, false, false});
    EXPECT_EQ(reverse.invoice.totals, totalsInCents(220000, 0, 220000));
}

TEST(FinalInvoice, BookingWritesEveryTableOnceAndMovesNoMainHandle) {
    fixture::Folder f;
    // What the main window shows: the customer page on SCHULZ, page 1 on job 8 with its positions.
    f.db.kunden().locate("KUNDE", "SCHULZ");
    f.db.auftrag().locate("NR", 8);
    // The filter and the record number copy what the main window shows, so they can be compared
    // after booking.
    f.db.position().setFilter(dbf::Filter::equals("AUF_NR", 8));
    f.db.position().setFiltered(true);
    f.db.position().first();
    const int shownPosition = f.db.position().recNo();

    // Before booking, the counter holds the number that the document prints.
    EXPECT_EQ(store::MasterData(f.db).invoiceNumber(), 41); // what the document prints
    const FinalInvoice fi = collectFinalInvoice(f.db, 7, {false, true, true});
    const Booked booked = bookFinalInvoice(f.db, fi, today);
    EXPECT_EQ(booked.number, 41);
    // The open item gets the full gross of 2.618,00.
    EXPECT_EQ(booked.openAdded.cents(), 261800);
    EXPECT_EQ(store::MasterData(f.db).invoiceNumber(), 42);

    Last reg(f.db, "Dbf9b");
    EXPECT_EQ(reg.t.integer("RNR"), 41);
    EXPECT_EQ(reg.t.date("DATUM"), today);
    EXPECT_EQ(reg.t.text("KUNDE"), "MEIER");
    EXPECT_EQ(reg.t.integer("AUFTRAG"), 7);
    EXPECT_DOUBLE_EQ(reg.t.number("NETTO"), 2200);
    EXPECT_DOUBLE_EQ(reg.t.number("MWST"), 418);
    EXPECT_DOUBLE_EQ(reg.t.number("BRUTTO"), 2618);
    EXPECT_DOUBLE_EQ(reg.t.number("ERTRAG"), 1600);
    EXPECT_EQ(reg.t.text("ABSCHLAG"), "E");

    Last head(f.db, "Dbf9h");
    EXPECT_EQ(head.t.integer("RNR"), 41);
    EXPECT_EQ(head.t.integer("AUF_NR"), 7);
    EXPECT_EQ(head.t.text("NAME"), "Baustelle MEIER");
    EXPECT_EQ(head.t.text("TIT"), "N");
    EXPECT_EQ(head.t.text("AUSFUEHR"), "KW 12");
    EXPECT_EQ(head.t.text("A_Z"), "E");
    EXPECT_EQ(head.t.text("PAR_13"), "N");
    EXPECT_EQ(head.t.text("PRIVAT"), "J");
    EXPECT_EQ(head.t.text("LOHN"), "J");
    EXPECT_DOUBLE_EQ(head.t.number("BRUTTO"), 2618);

    dbf::Table lines(f.db.table("Dbf9i").path());
    lines.open();
    EXPECT_EQ(testsupport::column(lines, "POS"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(testsupport::column(lines, "E_P"), (QStringList{"", "", "A"}));
    lines.first();
    // TEXT_K is the first 40 characters of TEXT, trimmed.
    EXPECT_EQ(lines.text("TEXT_K"), lines.text("TEXT").left(40).trimmed()); // one line, 40 characters
    EXPECT_EQ(lines.integer("RNR"), 41);

    Last op(f.db, "Dbf7");
    EXPECT_EQ(op.t.integer("RNR"), 41);
    EXPECT_DOUBLE_EQ(op.t.number("RBETRAG"), 2618);
    EXPECT_DOUBLE_EQ(op.t.number("ROFFEN"), 2618);
    EXPECT_DOUBLE_EQ(op.t.number("RZAHL"), 0);
    EXPECT_DOUBLE_EQ(unpaidTotal(f.db), 2618);

    dbf::Table customers(f.db.table("Dbf1").path());
    customers.open();
    // The whole turnover column is compared, so a write to the wrong customer would show up here.
    EXPECT_EQ(testsupport::column(customers, "UMSATZ_DM"), (QStringList{"2300", "50"}));
    customers.first();
    EXPECT_EQ(customers.date("LETZTER_UM"), today);

    dbf::Table jobs(f.db.table("Dbf2").path());
    jobs.open();
    EXPECT_EQ(testsupport::column(jobs, "ART"), (QStringList{"4", "2"}));
    jobs.first();
    EXPECT_EQ(jobs.date("RE_DAT"), today);

    dbf::Table positions(f.db.table("Dbf4").path());
    positions.open();
    // After booking, every position has no rest left, and GELIEFERT holds its delivered quantity.
    EXPECT_EQ(testsupport::column(positions, "REST"), (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(testsupport::column(positions, "GELIEFERT"), (QStringList{"10", "3", "1", "1"}));

    // The main handles stand where they stood.
    EXPECT_EQ(f.db.kunden().text("KUNDE"), "SCHULZ");
    EXPECT_EQ(f.db.auftrag().integer("NR"), 8);
    EXPECT_TRUE(f.db.position().filtered());
    EXPECT_EQ(f.db.position().recNo(), shownPosition);
}

TEST(FinalInvoice, TitledJobPrintsEachTitleOnceAndWhatStandsUnderNoTitleLast) {
    fixture::Folder f;
    fixture::job(f.db, 9, "MEIER", true);
    fixture::title(f.db, 9, 2, "Elektro");
    fixture::title(f.db, 9, 1, "Rohbau");
    // The duplicate title record is printed only once, so two titles are expected below.
    fixture::title(f.db, 9, 1, "Rohbau"); // stored twice
    for (const fixture::Position& p : std::vector<fixture::Position>{
             {2, 1, 1, 10, 5}, {5, 1, 1, 20, 5}, {1, 2, 1, 30, 5}, {1, 1, 1, 40, 5}, {0, 1, 1, 50, 5}})
        fixture::position(f.db, 9, p);
    const FinalInvoice fi = collectFinalInvoice(f.db, 9, {});
    std::vector<std::pair<int, int>> order;
    for (const CopyLine& l : fi.invoice.lines)
        order.push_back({l.title, l.position});
    // Titles come in ascending order. Positions under title 0 or under 5, which has no title
    // record, follow at the end.
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {0, 1}, {5, 1}}));
    ASSERT_EQ(fi.invoice.titles.size(), 2u);
    EXPECT_EQ(fi.invoice.titles[0].text, "Rohbau");
    // The fourth fields, 10 + 20 + 30 + 40 + 50, add up to 150,00.
    EXPECT_EQ(fi.subtotal.cents(), 15000); // every printed position counts, also those under no title

    bookFinalInvoice(f.db, fi, today);
    dbf::Table titles(f.db.table("Dbf9j").path());
    titles.open();
    // Title copies are stored under the invoice number 41, not under job 9.
    EXPECT_EQ(testsupport::column(titles, "AUF_NR"), (QStringList{"41", "41"})); // keyed by invoice number
    EXPECT_EQ(testsupport::column(titles, "TIT_NR"), (QStringList{"1", "2"}));
}

TEST(FinalInvoice, SettledBeforeInFullIsRegisteredWithoutAnOpenItem) {
    fixture::Folder f;
    fixture::job(f.db, 10, "SCHULZ", false);
    fixture::position(f.db, 10, {0, 1, 1, 500, 100});
    // An unsettled advance of 500,00 covers the whole job, so every total comes out as zero.
    fixture::registerEntry(f.db, 35, 10, "J", 500);
    const FinalInvoice fi = collectFinalInvoice(f.db, 10, {});
    EXPECT_EQ(fi.invoice.totals, totalsInCents(0, 0, 0));
    const int openItems = f.db.op().recordCount();
    const Booked booked = bookFinalInvoice(f.db, fi, today);
    EXPECT_EQ(booked.openAdded.cents(), 0);
    // A zero gross adds no open item, although the register entry is still written.
    EXPECT_EQ(f.db.op().recordCount(), openItems);
    Last reg(f.db, "Dbf9b");
    EXPECT_EQ(reg.t.integer("RNR"), 41);
    EXPECT_DOUBLE_EQ(reg.t.number("BRUTTO"), 0);

    // An unknown job makes collecting throw, before anything can be booked.
    EXPECT_THROW(collectFinalInvoice(f.db, 999, {}), dbf::Error);
}

TEST(FinalInvoice, AFreshFolderBooksInvoiceOne) {
    testsupport::TempDir dir;
    store::Database db(dir.path());
    db.open();
    db.openAll();
    fixture::customer(db, "NEU", 0);
    fixture::job(db, 1, "NEU", false);
    fixture::position(db, 1, {0, 1, 1, 10, 5});
    // A fresh folder starts its counter at 1, and booking moves it to 2.
    EXPECT_EQ(store::MasterData(db).invoiceNumber(), 1);
    EXPECT_EQ(bookFinalInvoice(db, collectFinalInvoice(db, 1, {}), today).number, 1);
    EXPECT_EQ(store::MasterData(db).invoiceNumber(), 2);
}

// A booking killed after any of its writes leaves every table as it was: never a counter without
// its register entry, an open item without its copy or a job marked invoiced without its invoice.
TEST(FinalInvoice, ABookingKilledAtAnyWriteLeavesEveryTableAsBefore) {
    // BOOKING_CHILD is the path of the child program that does the booking and kills itself after
    // a given write.
    fixture::expectAllOrNothing(QStringLiteral(BOOKING_CHILD));
}

} // namespace
