// Interim invoices: the quantities entered, the document in both layouts, the settlement of advance
// payments, the booking and what the final invoice makes of it afterwards.
#include "crash.h"
#include "dbf/filter.h"
#include "fixture.h"
#include "invoicing/duplicate.h"
#include "invoicing/finalinvoice.h"
#include "invoicing/interim.h"
#include "invoicing/jobdocument.h"
#include "report/capture.h"
#include "store/masterdata.h"
#include "store/prompter.h"
#include "support/dbfhelp.h"
#include "text/format.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace invoicing;

namespace {

// One fixed booking date and print time, so the register, the dates in deduction captions and the
// layouts give the same results on every run.
const QDate today(2026, 12, 14);
const QDateTime printTime(today, QTime(9, 30));

// Formats an amount the way the layout's amount column does, without the padding, so it can be
// joined to a caption as "caption | amount".
QString amount(double euros) {
    return text::printf(QStringLiteral("%9.2M"), euros).trimmed();
}

// A table read through a handle of the test's own.
struct Read {
    // Opens the table's file again through a dbf::Table of its own. Reading here therefore does
    // not move the cursors of the database's shared handles, whose positions the booking test
    // checks. at moves t to the first match and reports whether one was found.
    Read(store::Database& db, const QString& handle) : t(db.table(handle).path()) { t.open(); }
    QStringList column(const QString& field) { return testsupport::column(t, field); }
    bool at(const QString& field, const QVariant& value) { return t.locate(field, value); }
    dbf::Table t;
};

// Job 50 of MEIER in the fixture's folder (invoice counter 41, 19 %), with positions as given.
struct Job {
    fixture::Folder f;
    qint64 number = 50;
    store::ScriptedPrompter prompter;
    std::vector<report::PageModel> printed;
    // Passed to report::onPaper; false makes a print count as not having reached the printer,
    // which must keep everything unbooked.
    bool printerWorks = true;

    explicit Job(const std::vector<fixture::Position>& positions, bool titled = false) {
        fixture::job(f.db, number, "MEIER", titled);
        for (const fixture::Position& p : positions)
            fixture::position(f.db, number, p);
    }
    InterimOutput output() {
        // Keeps every page model it is handed and reports paper according to printerWorks; the
        // result's printed flag depends on this answer.
        return [this](const report::PageModel& model, const InterimDocument&) {
            printed.push_back(model);
            return report::onPaper(printerWorks);
        };
    }
    InterimPrintResult print(InterimEntry& entry, bool settle = false,
                             FinalOptions additions = {false, true, false}) {
        return entry.print(settle, additions, output(), today, printTime);
    }
    // Saves a quantity to deliver for the row of a position number.
    bool deliver(InterimEntry& entry, int position, double quantity, int title = 0) {
        // Finds the row by position and title, then saves the new quantity together with the row's
        // current delivered and rest values, returning what save returns. When no row matches, it
        // records a non-fatal failure and returns false.
        const auto& rows = entry.positions();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].position == position && rows[i].title == title)
                return entry.save(i, quantity, rows[i].delivered, rows[i].rest);
        ADD_FAILURE() << "no position " << position;
        return false;
    }
    double field(int position, const QString& name, qint64 job = 50) {
        // Matches only job and position and ignores the title, so in a titled job, where position
        // numbers repeat, it returns the first such row in table order. It returns -1 and records
        // a failure when there is none.
        Read p(f.db, "Dbf4");
        for (p.t.first(); !p.t.eof(); p.t.next())
            if (p.t.integer("AUF_NR") == job && p.t.integer("POSITION") == position) return p.t.number(name);
        ADD_FAILURE() << "no position " << position;
        return -1;
    }
    report::CaptureTarget layout(const InterimDocument& d) {
        report::CaptureTarget out;
        // Lays the document out into a capture target so tests can query page elements by name and
        // page.
        out.output(layoutInterimDocument(f.db, d, printTime));
        return out;
    }
};

// The exact notice texts the prompter records; the tests compare them literally.
const QString overDelivery = "Die zu liefernde Menge ist höher als Menge lt. Auftrag!";
const QString negative = "Eine Menge kann nicht kleiner als 0 sein!";

// The quantity to deliver is checked when the field is left and again in "Speichern"; quantities
// count to the thousandth.
TEST(InterimInvoice, QuantityToDeliverIsCheckedAgainstWhatIsLeft) {
    struct Case {
        const char* name;
        double ordered, delivered, toDeliver;
        QString message; // "" when accepted
    };
    // 0,3 − 0,1 is a hair below 0,2 in binary, so a plain double comparison would refuse 0,2;
    // counting to the thousandth accepts it. In the same way, 6,001 against 6 left is refused.
    const Case cases[] = {
        {"more than is left", 10, 4, 7, overDelivery},
        {"exactly what is left", 10, 4, 6, ""},
        {"a thousandth too much", 10, 4, 6.001, overDelivery},
        {"tenths that add up in binary to a little more", 0.3, 0.1, 0.2, ""},
        {"negative", 10, 4, -1, negative},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rest stored with the position is ordered minus delivered, e.g. 10 − 4 = 6.
        Job job({{0, 1, c.ordered, 100, 50, {}, c.ordered - c.delivered}});
        InterimEntry entry(job.f.db, job.prompter, job.number);
        const bool accepted = c.message.isEmpty();
        // Checks row 0 against the given delivered quantity, as when the field is left.
        EXPECT_EQ(entry.check(0, c.toDeliver, c.delivered), accepted);
        // "Speichern" checks again: the navigator reaches it without leaving the field.
        EXPECT_EQ(job.deliver(entry, 1, c.toDeliver), accepted);
        // A refused quantity raises its notice twice, once from check and once from save.
        const QStringList expected = accepted ? QStringList{} : QStringList{c.message, c.message};
        EXPECT_EQ(job.prompter.notices(), expected);
        // A refused quantity leaves LIEFERN at 0, both in the table and in the entry's row.
        EXPECT_DOUBLE_EQ(job.field(1, "LIEFERN"), accepted ? c.toDeliver : 0);
        EXPECT_DOUBLE_EQ(entry.positions()[0].toDeliver, accepted ? c.toDeliver : 0);
    }
}

// 10 ordered, 4 delivered: 7 is refused, 6 is booked; the position is then delivered in full.
TEST(InterimInvoice, BookingDeliversWhatWasPrinted) {
    Job job({{0, 1, 10, 250, 150, {}, 6}, {0, 2, 3, 20, 10, {}, 3}});
    // What the main window shows: the customer page on SCHULZ, page 1 on job 8 with its positions.
    job.f.db.kunden().locate("KUNDE", "SCHULZ");
    job.f.db.auftrag().locate("NR", 8);
    job.f.db.position().setFilter(dbf::Filter::equals("AUF_NR", 8));
    job.f.db.position().setFiltered(true);
    job.f.db.position().first();
    const int shownPosition = job.f.db.position().recNo();

    InterimEntry entry(job.f.db, job.prompter, job.number);
    // remaining() comes from the position's rest, 6.
    EXPECT_DOUBLE_EQ(entry.positions()[0].remaining(), 6);
    EXPECT_FALSE(job.deliver(entry, 1, 7));
    EXPECT_TRUE(job.deliver(entry, 1, 6));
    EXPECT_TRUE(job.deliver(entry, 2, 1.5));
    // 6 × 250,00 + 1,5 × 20,00 = 1.500,00 + 30,00 = 1.530,00.
    EXPECT_EQ(entry.sum().cents(), 153000); // 1.500,00 + 30,00
    job.prompter.answer(true);
    const InterimPrintResult r = job.print(entry, false, {false, false, true});
    ASSERT_TRUE(r.printed);
    ASSERT_TRUE(r.booked);
    // No advances exist for this job, so the settlement question is not asked; only the booking
    // question is.
    EXPECT_EQ(job.prompter.questions(), QStringList{"Rechnung verbuchen ?"});
    // The number comes from the fixture's invoice counter (41), which the booking then advances to
    // 42.
    EXPECT_EQ(r.booked->number, 41);
    // 19 % of 1.530,00 is 290,70, so the gross is 1.820,70; the open item holds the gross.
    EXPECT_EQ(r.document->totals, totalsInCents(153000, 29070, 182070));
    EXPECT_EQ(r.booked->openAdded.cents(), 182070);

    // Position 1 had 4 delivered, plus 6 now makes 10, with no rest. LIEFERN is cleared after the
    // booking.
    EXPECT_DOUBLE_EQ(job.field(1, "GELIEFERT"), 10);
    EXPECT_DOUBLE_EQ(job.field(1, "REST"), 0);
    EXPECT_DOUBLE_EQ(job.field(1, "LIEFERN"), 0);
    EXPECT_DOUBLE_EQ(job.field(2, "GELIEFERT"), 1.5);
    EXPECT_DOUBLE_EQ(job.field(2, "REST"), 1.5);
    EXPECT_EQ(store::MasterData(job.f.db).invoiceNumber(), 42);

    Read reg(job.f.db, "Dbf9b");
    ASSERT_TRUE(reg.at("RNR", 41));
    EXPECT_EQ(reg.t.integer("AUFTRAG"), 50);
    EXPECT_EQ(reg.t.text("ABSCHLAG"), "Z");
    EXPECT_DOUBLE_EQ(reg.t.number("NETTO"), 1530);
    EXPECT_DOUBLE_EQ(reg.t.number("MWST"), 290.70);
    EXPECT_DOUBLE_EQ(reg.t.number("BRUTTO"), 1820.70);
    Read head(job.f.db, "Dbf9h");
    ASSERT_TRUE(head.at("RNR", 41));
    EXPECT_EQ(head.t.text("A_Z"), "Z");
    // TOT holds the interim invoice's ordinal within the job.
    EXPECT_EQ(head.t.integer("TOT"), 1);
    EXPECT_EQ(head.t.text("TIT"), "N");
    EXPECT_EQ(head.t.text("V_ABSCHLAG"), "N");
    EXPECT_EQ(head.t.text("LOHN"), "J"); // the labour option, not the settlement
    EXPECT_EQ(head.t.text("PRIVAT"), "N");
    // The copy keeps what was delivered now: quantity and its total, not the position's whole total.
    Read lines(job.f.db, "Dbf9i");
    EXPECT_EQ(lines.column("POS"), (QStringList{"1", "2"}));
    // Quantities are written with a decimal comma, so 1,5 appears as "1,5".
    EXPECT_EQ(lines.column("ME"), (QStringList{"6", "1,5"}));
    EXPECT_EQ(lines.column("G_PREIS"), (QStringList{"1500", "30"}));
    Read op(job.f.db, "Dbf7");
    ASSERT_TRUE(op.at("RNR", 41));
    EXPECT_DOUBLE_EQ(op.t.number("ROFFEN"), 1820.70);
    Read customers(job.f.db, "Dbf1");
    // The turnover rises by the net: 100 from before plus 1.530 gives 1630; the second customer's
    // 50 stays.
    EXPECT_EQ(customers.column("UMSATZ_DM"), (QStringList{"1630", "50"}));

    // The main handles stand where they stood.
    EXPECT_EQ(job.f.db.kunden().text("KUNDE"), "SCHULZ");
    EXPECT_EQ(job.f.db.auftrag().integer("NR"), 8);
    EXPECT_EQ(job.f.db.position().recNo(), shownPosition);

    // The second interim invoice of the job carries the ordinal 2.
    InterimEntry second(job.f.db, job.prompter, job.number);
    // The new entry sees the first interim invoice's 1.530,00 net as already booked.
    EXPECT_EQ(second.interimBooked().cents(), 153000);
    // Delivers the 1,5 left of position 2, so its rest reaches 0. The invoice becomes number 42
    // with ordinal 2.
    EXPECT_TRUE(job.deliver(second, 2, 1.5));
    job.prompter.answer(true);
    const InterimPrintResult r2 = job.print(second);
    ASSERT_TRUE(r2.booked);
    EXPECT_EQ(job.layout(*r2.document).text(1, "Ueberschrift"), "2. Zwischen-Rechnung");
    ASSERT_TRUE(head.at("RNR", 42));
    EXPECT_EQ(head.t.integer("TOT"), 2);
    EXPECT_DOUBLE_EQ(job.field(2, "REST"), 0);
}

// Two unsettled advances of 1.000,00 and 500,00 against 4.000,00 delivered.
TEST(InterimInvoice, SettlesTheAdvancesItDeducts) {
    Job job({{0, 1, 40, 100, 50, {}, 40}});
    // Registers entries 20 to 22 for the job with letters and nets. As the test shows, "J" entries
    // are the unsettled ones and the "V" entry was settled before.
    fixture::registerEntry(job.f.db, 20, job.number, "J", 1000);
    fixture::registerEntry(job.f.db, 21, job.number, "J", 500);
    fixture::registerEntry(job.f.db, 22, job.number, "V", 300);
    InterimEntry entry(job.f.db, job.prompter, job.number);
    EXPECT_TRUE(entry.canSettle());
    // 1.000,00 + 500,00 + 300,00 = 1.800,00, counting both letters.
    EXPECT_EQ(entry.advancesBooked().cents(), 180000); // "J" and "V"
    // Only the two "J" entries are listed, in number order.
    ASSERT_EQ(entry.unsettled().size(), 2u);
    EXPECT_EQ(entry.unsettled()[1].number, 21);
    ASSERT_TRUE(job.deliver(entry, 1, 40));

    // The first "yes" settles the advances, the second books the invoice.
    job.prompter.answers({true, true}); // settle them, book
    const InterimPrintResult r = job.print(entry);
    EXPECT_EQ(job.prompter.questions(),
              (QStringList{"Bisherige Abschlags-Rechnungen verrechnen ?", "Rechnung verbuchen ?"}));
    EXPECT_TRUE(r.settled);
    ASSERT_TRUE(r.booked);
    const report::CaptureTarget doc = job.layout(*r.document);
    // 40 × 100,00 = 4.000,00, less 1.000,00 and 500,00, gives 2.500,00 net. VAT is 475,00 and the
    // gross 2.975,00. The "V" entry is not deducted here.
    EXPECT_EQ(doc.lineWith(1, "Zwischen-Summe"), "Zwischen-Summe | " + amount(4000));
    EXPECT_EQ(doc.lineWith(1, "./. á-cto-Anforderung 20 (21.03.2026)"),
              "./. á-cto-Anforderung 20 (21.03.2026) | " + amount(1000));
    EXPECT_EQ(doc.lineWith(1, "./. á-cto-Anforderung 21 (22.03.2026)"),
              "./. á-cto-Anforderung 21 (22.03.2026) | " + amount(500));
    EXPECT_FALSE(doc.find(1, "./. á-cto-Anforderung 22 (23.03.2026)")); // settled before
    EXPECT_EQ(doc.lineWith(1, "Netto-Rechnungsbetrag"), "Netto-Rechnungsbetrag | " + amount(2500));
    EXPECT_EQ(doc.lineWith(1, "+ 19 % Mehrwertsteuer"), "+ 19 % Mehrwertsteuer | " + amount(475));
    EXPECT_EQ(doc.lineWith(1, "Gesamt-Rechnungsbetrag"), "Gesamt-Rechnungsbetrag | " + amount(2975));

    Read reg(job.f.db, "Dbf9b");
    // mid(5) skips the fixture's first five register rows. Settling turns 20 and 21 into "V"; the
    // new interim invoice 41 is "Z".
    EXPECT_EQ(reg.column("ABSCHLAG").mid(5), (QStringList{"V", "V", "V", "Z"}));
    ASSERT_TRUE(reg.at("RNR", 41));
    EXPECT_DOUBLE_EQ(reg.t.number("NETTO"), 2500);
    Read head(job.f.db, "Dbf9h");
    ASSERT_TRUE(head.at("RNR", 41));
    EXPECT_EQ(head.t.text("V_ABSCHLAG"), "J");
    Read lines(job.f.db, "Dbf9i");
    // The copy holds the delivered position followed by one line with position 0 for each deducted
    // advance. Their totals are stored as positive amounts.
    EXPECT_EQ(lines.column("POS"), (QStringList{"1", "0", "0"}));
    EXPECT_EQ(lines.column("TEXT_K").mid(1), (QStringList{"./. á-cto-Anforderung 20 (21.03.2026)",
                                                          "./. á-cto-Anforderung 21 (22.03.2026)"}));
    EXPECT_EQ(lines.column("G_PREIS"), (QStringList{"4000", "1000", "500"}));

    // The final invoice deducts the interim invoice's 2.500,00 and both advances (and the one
    // settled before).
    DocumentOptions o;
    o.heading = QStringLiteral("End-Rechnung");
    const JobDocument final = collectJobDocument(job.f.db, job.number, o);
    // The final invoice deducts all three advances and the interim invoice, which is the fourth
    // deduction with letter "Z".
    ASSERT_EQ(final.invoice.deductions.size(), 4u);
    EXPECT_EQ(final.invoice.deductions[3].letter, "Z");
    EXPECT_EQ(final.invoice.deductions[3].net.cents(), 250000);
    EXPECT_EQ(final.invoice.subtotal.cents(), 400000);
    // 4.000,00 − 1.000,00 − 500,00 − 300,00 − 2.500,00 gives a net of −300,00.
    EXPECT_EQ(final.totals().net.cents(), 400000 - 100000 - 50000 - 30000 - 250000);
}

TEST(InterimInvoice, AdvancesStayUnsettledWithoutTheSettlement) {
    Job job({{0, 1, 40, 100, 50, {}, 40}});
    fixture::registerEntry(job.f.db, 20, job.number, "J", 1000);
    InterimEntry entry(job.f.db, job.prompter, job.number);
    // 10 × 100,00 = 1.000,00. Without settling nothing is deducted, and advance 20 stays "J".
    ASSERT_TRUE(job.deliver(entry, 1, 10));
    job.prompter.answers({false, true}); // do not settle; book
    const InterimPrintResult r = job.print(entry);
    ASSERT_TRUE(r.booked);
    EXPECT_FALSE(r.settled);
    EXPECT_TRUE(r.document->deductions.empty());
    EXPECT_EQ(r.document->totals.net.cents(), 100000);
    Read reg(job.f.db, "Dbf9b");
    ASSERT_TRUE(reg.at("RNR", 20));
    EXPECT_EQ(reg.t.text("ABSCHLAG"), "J");
    Read head(job.f.db, "Dbf9h");
    ASSERT_TRUE(head.at("RNR", 41));
    EXPECT_EQ(head.t.text("V_ABSCHLAG"), "N");
    // The box checked in the window: no question.
    InterimEntry second(job.f.db, job.prompter, job.number);
    ASSERT_TRUE(job.deliver(second, 1, 10));
    job.prompter.clear();
    job.prompter.answer(false);
    EXPECT_TRUE(job.print(second, true).settled);
    EXPECT_EQ(job.prompter.questions(), QStringList{"Rechnung verbuchen ?"});
}

// "Nein", a print that did not reach the printer, nothing to deliver, "Abbruch".
TEST(InterimInvoice, NothingIsBookedWithoutPrintAndYes) {
    Job job({{0, 1, 10, 100, 50, {}, 10}, {0, 2, 2.5, 10, 5, {}, 2.5}});
    // Checks that nothing was booked: the counter is still 41, the register still has its 5 rows
    // and position 1 has nothing delivered.
    auto untouched = [&] {
        EXPECT_EQ(store::MasterData(job.f.db).invoiceNumber(), 41);
        EXPECT_EQ(Read(job.f.db, "Dbf9b").column("RNR").size(), 5);
        EXPECT_DOUBLE_EQ(job.field(1, "GELIEFERT"), 0);
    };
    {
        InterimEntry entry(job.f.db, job.prompter, job.number);
        // With nothing to deliver, a notice is shown and the output callback is never called.
        const InterimPrintResult r = job.print(entry);
        EXPECT_FALSE(r.printed);
        EXPECT_EQ(job.prompter.notices(),
                  QStringList{"Es ist keine zu liefernde Menge eingetragen; es wurde nichts gedruckt."});
        EXPECT_TRUE(job.printed.empty());
    }
    {
        InterimEntry entry(job.f.db, job.prompter, job.number);
        ASSERT_TRUE(job.deliver(entry, 1, 3));
        // When the print does not reach the printer, no booking question is asked and the quantity
        // to deliver stays saved.
        job.printerWorks = false;
        job.prompter.clear();
        EXPECT_FALSE(job.print(entry).printed);
        EXPECT_TRUE(job.prompter.questions().isEmpty());
        EXPECT_DOUBLE_EQ(job.field(1, "LIEFERN"), 3); // kept for another try
        job.printerWorks = true;
        // A printed invoice answered with "no" is not booked, but its quantities to deliver are
        // cleared all the same.
        job.prompter.answer(false);
        const InterimPrintResult r = job.print(entry);
        EXPECT_TRUE(r.printed);
        EXPECT_FALSE(r.booked);
        EXPECT_DOUBLE_EQ(job.field(1, "LIEFERN"), 0);
        untouched();
    }
    {
        InterimEntry entry(job.f.db, job.prompter, job.number);
        ASSERT_TRUE(job.deliver(entry, 1, 0.125));
        ASSERT_TRUE(job.deliver(entry, 2, 2.5));
        // reset clears LIEFERN on every row of the job and brings the sum back to 0, without
        // booking anything.
        entry.reset();
        EXPECT_DOUBLE_EQ(job.field(1, "LIEFERN"), 0);
        EXPECT_DOUBLE_EQ(job.field(2, "LIEFERN"), 0);
        EXPECT_EQ(entry.sum().cents(), 0);
        untouched();
    }
}

// LIEFERN is the scratch field of other windows too: what another job holds there is neither
// printed nor cleared; what this job holds from before is cleared when the window opens.
TEST(InterimInvoice, OnlyTheJobsOwnQuantitiesCount) {
    Job job({{0, 1, 10, 100, 50, {}, 10}});
    fixture::position(job.f.db, 8, {0, 5, 4, 77, 50, {}, 4});
    // Writes 2 into LIEFERN through the shared handle on every row of job 8 and of job 50 before
    // the window opens.
    for (qint64 j : {qint64(8), job.number}) {
        dbf::Table& p = job.f.db.position();
        for (p.first(); !p.eof(); p.next())
            if (p.integer("AUF_NR") == j) {
                p.edit();
                p.setNumber("LIEFERN", 2);
                p.post();
            }
    }
    // Opening the entry clears job 50's leftover quantity but keeps job 8's.
    InterimEntry entry(job.f.db, job.prompter, job.number);
    EXPECT_DOUBLE_EQ(job.field(1, "LIEFERN"), 0);
    EXPECT_DOUBLE_EQ(job.field(5, "LIEFERN", 8), 2);
    EXPECT_EQ(entry.sum().cents(), 0);
    ASSERT_TRUE(job.deliver(entry, 1, 1));
    job.prompter.answer(true);
    const InterimPrintResult r = job.print(entry);
    ASSERT_TRUE(r.booked);
    // Only the one quantity entered now is printed: 1 × 100,00 = 100,00 net. Job 8's rows are
    // neither delivered nor cleared.
    ASSERT_EQ(r.document->lines.size(), 1u);
    EXPECT_EQ(r.document->totals.net.cents(), 10000);
    EXPECT_DOUBLE_EQ(job.field(5, "LIEFERN", 8), 2);
    EXPECT_DOUBLE_EQ(job.field(5, "GELIEFERT", 8), 0);
}

// A titled job: each title with delivered positions under its heading, what stands under no title
// record after them; the copy keeps the titles under the invoice number.
TEST(InterimInvoice, TitledJobPrintsAndCopiesTheTitlesWithDeliveredPositions) {
    // The positions are given out of title order, and title 9 gets no title record.
    Job job({{2, 1, 4, 20, 10, {}, 4},
             {1, 2, 2, 10, 5, {}, 2},
             {1, 1, 3, 11, 5, {}, 3},
             {3, 1, 1, 50, 20, {}, 1},
             {9, 1, 5, 2, 1, {}, 5}},
            true);
    fixture::title(job.f.db, job.number, 1, "Bad");
    fixture::title(job.f.db, job.number, 2, "Küche");
    fixture::title(job.f.db, job.number, 3, "Keller");
    InterimEntry entry(job.f.db, job.prompter, job.number);
    QStringList grid;
    for (const InterimPosition& p : entry.positions())
        grid << QString("%1.%2").arg(p.title).arg(p.position);
    // The entry lists its rows by title, then by position.
    EXPECT_EQ(grid, (QStringList{"1.1", "1.2", "2.1", "3.1", "9.1"}));
    // Delivers 1,5 of 1.1 at 11,00, 4 of 2.1 at 20,00 and 5 of 9.1 at 2,00, which is 16,50 + 80,00
    // + 10,00 = 106,50 net. With 19 % that is 126,735, rounded to 126,74.
    ASSERT_TRUE(job.deliver(entry, 1, 1.5, 1));
    ASSERT_TRUE(job.deliver(entry, 1, 4, 2));
    ASSERT_TRUE(job.deliver(entry, 1, 5, 9));
    job.prompter.answer(true);
    const InterimPrintResult r = job.print(entry);
    ASSERT_TRUE(r.booked);

    const report::CaptureTarget doc = job.layout(*r.document);
    EXPECT_EQ(doc.text(1, "Auftrag"), "Auftrag: 50");
    EXPECT_EQ(doc.text(1, "KopfMenge"), "Menge / ME");
    QStringList texts;
    for (const QString& t : doc.elementTexts(1, "Text"))
        if (!t.startsWith("Zeichen")) texts << t.left(14); // not the second line of a long text
    // "Keller" had nothing delivered and is left out. Position 9.1 has no title record and comes
    // last, with no heading.
    EXPECT_EQ(texts, (QStringList{"Bad", "Position 1.1 m", "Küche", "Position 2.1 m", "Position 9.1 m"}));
    EXPECT_EQ(doc.elementTexts(1, "Menge"), (QStringList{"1,50", "4,00", "5,00"}));
    EXPECT_EQ(doc.lineWith(1, "Brutto-Rechnungsbetrag"),
              "Brutto-Rechnungsbetrag | " + amount(126.74)); // 106,50 net

    Read titles(job.f.db, "Dbf9j");
    // The title copy stores the invoice number 41 in AUF_NR and holds only the two titles that
    // have records and deliveries.
    EXPECT_EQ(titles.column("AUF_NR"), (QStringList{"41", "41"}));
    EXPECT_EQ(titles.column("TIT_TEXT"), (QStringList{"Bad", "Küche"}));
    Read lines(job.f.db, "Dbf9i");
    EXPECT_EQ(lines.column("TIT"), (QStringList{"1", "2", "9"}));
    Read head(job.f.db, "Dbf9h");
    ASSERT_TRUE(head.at("RNR", 41));
    EXPECT_EQ(head.t.text("TIT"), "J");
}

// The untitled document: heading with the ordinal, the job after "zu Auftrag Nr.:", the
// introduction on every page, quantities to the thousandth, the carry-over of the printed lines.
TEST(InterimInvoice, UntitledDocumentOverSeveralPages) {
    std::vector<fixture::Position> positions;
    for (int i = 1; i <= 40; ++i)
        positions.push_back({0, i, 3, 10.5 + i, 5, {}, 3});
    Job job(positions);
    // Puts an introduction text into the master record; the test then expects it on every page.
    dbf::Table& m = job.f.db.rechnNr();
    m.first();
    m.edit();
    m.setText("RE_ANF1", "Wir berechnen Ihnen:");
    m.post();
    InterimEntry entry(job.f.db, job.prompter, job.number);
    for (int i = 1; i <= 40; ++i)
        ASSERT_TRUE(job.deliver(entry, i, 1.125));
    InterimOptions options;
    options.additions.labour = true;
    // Collects the document directly with the labour addition, without printing or booking.
    const InterimDocument d = collectInterimDocument(job.f.db, job.number, options);
    const report::CaptureTarget doc = job.layout(d);
    ASSERT_GE(doc.pageCount(), 2);
    EXPECT_EQ(doc.text(1, "Ueberschrift"), "1. Zwischen-Rechnung");
    EXPECT_EQ(doc.text(1, "Nummer"), "Nr.: 41");
    EXPECT_EQ(doc.text(1, "Auftrag"), "zu Auftrag Nr.: 50");
    EXPECT_EQ(doc.text(1, "KopfE"), "");
    // Quantities keep three decimals when they need them, e.g. 1,125.
    EXPECT_EQ(doc.elementTexts(1, "Menge").first(), "1,125");
    for (int page = 1; page <= doc.pageCount(); ++page)
        EXPECT_EQ(doc.text(page, "Einleitung"), "Wir berechnen Ihnen:") << page;
    // The footer carries the printed line totals of page 1 in the fixed format.
    double page1 = 0;
    // Adds the line totals printed on page 1, cutting their last two characters before parsing.
    // The footer prints this sum with "%9.2F", and page 2 carries it over with "%9.2M".
    for (const QString& t : doc.elementTexts(1, "Gesamt"))
        page1 += text::parse(t.left(t.size() - 2));
    EXPECT_EQ(doc.text(1, "FussBetrag"), text::printf("%9.2F", page1).trimmed());
    EXPECT_EQ(doc.text(2, "Uebertrag"), amount(page1));
    // Line totals to the cent, VAT once: 40 lines of 1,125 × (10,50 + i).
    Money net;
    for (int i = 1; i <= 40; ++i)
        net += text::Money::fromEuros(1.125 * (10.5 + i), text::Rounding::HalfAwayFromZero);
    EXPECT_EQ(d.totals, totalsOf(net, 19, false));
    const int last = doc.pageCount();
    EXPECT_EQ(doc.text(last, "Lohnhinweis"), "Im Rechnungsbetrag sind Lohnkosten in Höhe von:");
    EXPECT_TRUE(doc.text(last, "LohnhinweisGesamt").contains(" zzgl. 19 % MWSt ("))
        << doc.text(last, "LohnhinweisGesamt").toStdString();
}

// One rate for paper and booking; reverse charge books no VAT and prints none.
TEST(InterimInvoice, RateAndReverseCharge) {
    struct Case {
        const char* name;
        double rate;
        bool reverse;
        bool titled;
        Totals totals;
    };
    // 3 × 111,11 = 333,33 net. A stored rate of 0 charges 19 %, giving 63,33 VAT; 7 % gives
    // 23,3331, which rounds to 23,33; reverse charge gives no VAT.
    const Case cases[] = {
        {"no rate in the master data", 0, false, false, totalsInCents(33333, 6333, 39666)},
        {"7 %", 7, false, true, totalsInCents(33333, 2333, 35666)},
        {"reverse charge, untitled", 19, true, false, totalsInCents(33333, 0, 33333)},
        {"reverse charge, titled", 19, true, true, totalsInCents(33333, 0, 33333)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job({{1, 1, 3, 111.11, 50, {}, 3}}, c.titled);
        if (c.titled) fixture::title(job.f.db, job.number, 1, "Bad");
        dbf::Table& m = job.f.db.rechnNr();
        m.first();
        m.edit();
        m.setNumber("MWSTSATZ", c.rate);
        m.post();
        InterimEntry entry(job.f.db, job.prompter, job.number);
        ASSERT_TRUE(job.deliver(entry, 1, 3, 1));
        job.prompter.answer(true);
        // The first addition flag is reverse charge; it is set together with the second one
        // cleared.
        const InterimPrintResult r = job.print(entry, false, {c.reverse, !c.reverse, false});
        ASSERT_TRUE(r.booked);
        EXPECT_EQ(r.document->totals, c.totals);
        const report::CaptureTarget doc = job.layout(*r.document);
        EXPECT_EQ(doc.lineWith(1, "Netto-Rechnungsbetrag"), "Netto-Rechnungsbetrag | " + amount(333.33));
        if (c.reverse) {
            // Under reverse charge the VAT line is missing, and the tax note refers to §13b.
            EXPECT_FALSE(doc.find(1, "+ 19 % Mehrwertsteuer"));
            EXPECT_TRUE(doc.text(1, "Steuerhinweis").contains("§13b"));
        } else {
            // The caption is built with the same functions the layout uses, so the rate shown
            // matches the totals.
            EXPECT_EQ(doc.lineWith(1, vatCaption(vatPercent(c.rate))),
                      vatCaption(vatPercent(c.rate)) + " | " + amount(c.totals.vat.euros()));
        }
        Read reg(job.f.db, "Dbf9b");
        ASSERT_TRUE(reg.at("RNR", 41));
        // The register and the open item store the same VAT and gross that the paper shows.
        EXPECT_DOUBLE_EQ(reg.t.number("MWST"), c.totals.vat.euros());
        EXPECT_DOUBLE_EQ(reg.t.number("BRUTTO"), c.totals.gross.euros());
        Read op(job.f.db, "Dbf7");
        ASSERT_TRUE(op.at("RNR", 41));
        EXPECT_DOUBLE_EQ(op.t.number("ROFFEN"), c.totals.gross.euros());
    }
}

// An advance-payment invoice as the booking kernel writes it.
void bookAdvanceOf(store::Database& db, qint64 job, qint64 netCents) {
    const Money net = Money::fromCents(netCents);
    // Builds an advance invoice with a single line for the net at 19 % and books it in a
    // transaction. Without the commit, nothing would be booked. Its number comes from the invoice
    // counter.
    Invoice inv;
    inv.kind = InvoiceKind::Advance;
    inv.job = job;
    inv.customer = QStringLiteral("MEIER");
    inv.totals = totalsOf(net, 19, false);
    inv.ordinal = 1;
    CopyLine l;
    l.text = QStringLiteral("Abschlag");
    l.quantity = 1;
    l.unitPrice = l.total = net.euros();
    inv.lines.push_back(l);
    store::Transaction tx(db);
    bookInvoice(db, inv, today);
    tx.commit();
}

// advance → advance → interim invoice settling both → final invoice: every register entry, open
// item and the turnover agree with the paper.
TEST(InterimInvoice, WholeJobFromAdvancesToTheFinalInvoice) {
    // 10 × 300,00 + 4 × 250,00 = 4.000,00 for the whole job.
    Job job({{0, 1, 10, 300, 150, {}, 10}, {0, 2, 4, 250, 100, {}, 4}});
    // Start from what the customer had before: 100,00.
    bookAdvanceOf(job.f.db, job.number, 100000); // 41: 1.000,00
    bookAdvanceOf(job.f.db, job.number, 50000);  // 42: 500,00
    InterimEntry entry(job.f.db, job.prompter, job.number);
    ASSERT_TRUE(job.deliver(entry, 1, 6));   // 1.800,00
    ASSERT_TRUE(job.deliver(entry, 2, 2.5)); // 625,00
    job.prompter.answers({true, true});
    const InterimPrintResult interim = job.print(entry);
    ASSERT_TRUE(interim.booked);
    EXPECT_EQ(interim.booked->number, 43);
    // 1.800,00 + 625,00 = 2.425,00, less both advances of 1.500,00, gives 925,00. VAT is 175,75
    // and the gross 1.100,75.
    EXPECT_EQ(interim.document->totals, totalsInCents(92500, 17575, 110075)); // 2.425,00 − 1.500,00

    DocumentOptions o;
    o.heading = QStringLiteral("End-Rechnung");
    o.additions.retention = true;
    const JobDocument final = collectJobDocument(job.f.db, job.number, o);
    report::CaptureTarget paper;
    paper.output(layoutJobDocument(job.f.db, final, printTime));
    // The final invoice: 4.000,00 − 1.000,00 − 500,00 − 925,00 = 1.575,00 net. With 299,25 VAT the
    // gross is 1.874,25.
    EXPECT_EQ(paper.lineWith(1, "Zwischen-Summe"), "Zwischen-Summe | " + amount(4000));
    EXPECT_EQ(paper.lineWith(1, "./. á-cto-Anforderung 41 (14.12.2026)"),
              "./. á-cto-Anforderung 41 (14.12.2026) | " + amount(1000));
    EXPECT_EQ(paper.lineWith(1, "./. á-cto-Anforderung 42 (14.12.2026)"),
              "./. á-cto-Anforderung 42 (14.12.2026) | " + amount(500));
    EXPECT_EQ(paper.lineWith(1, "./. Zwischen-Rechnung 43 (14.12.2026)"),
              "./. Zwischen-Rechnung 43 (14.12.2026) | " + amount(925));
    EXPECT_EQ(paper.lineWith(1, "Netto-Rechnungsbetrag"), "Netto-Rechnungsbetrag | " + amount(1575));
    EXPECT_EQ(paper.lineWith(1, "Gesamt-Rechnungsbetrag"), "Gesamt-Rechnungsbetrag | " + amount(1874.25));
    EXPECT_EQ(bookFinalInvoice(job.f.db, final.invoice, today).number, 44);

    Read reg(job.f.db, "Dbf9b");
    EXPECT_EQ(reg.column("RNR").mid(5), (QStringList{"41", "42", "43", "44"}));
    // After the fixture's five rows come the two advances, now "V" because the interim invoice
    // settled them, then "Z" and the final "E".
    EXPECT_EQ(reg.column("ABSCHLAG").mid(5), (QStringList{"V", "V", "Z", "E"}));
    EXPECT_EQ(reg.column("NETTO").mid(5), (QStringList{"1000", "500", "925", "1575"}));
    Read op(job.f.db, "Dbf7");
    // Each open item holds its invoice's gross.
    EXPECT_EQ(op.column("ROFFEN"), (QStringList{"1190", "595", "1100,75", "1874,25"}));
    // Everything invoiced for the job: its 4.000,00 of positions, added to the 100,00 from before.
    Read customers(job.f.db, "Dbf1");
    // The nets 1.000 + 500 + 925 + 1.575 add up to the job's 4.000, on top of the customer's 100
    // from before.
    EXPECT_EQ(customers.column("UMSATZ_DM").first(), "4100");
    EXPECT_DOUBLE_EQ(job.field(1, "GELIEFERT"), 10);
    EXPECT_DOUBLE_EQ(job.field(2, "GELIEFERT"), 4);
}

// The sub-command's print: every remaining quantity, the advances settled, nothing written.
TEST(InterimInvoice, PrintingWithoutTheWindowChangesNothing) {
    Job job({{0, 1, 10, 100, 50, {}, 6}, {0, 2, 1, 999, 500, "A", 1}});
    fixture::registerEntry(job.f.db, 20, job.number, "J", 100);
    // Closes every handle so the files on disk are complete before they are hashed.
    job.f.db.closeAll();
    // Lists each table and memo file with a hash of its content, to show that the print writes
    // nothing.
    auto files = [&] {
        QStringList out;
        for (const QString& name :
             QDir(job.f.dir.path()).entryList({"*.DBF", "*.dbf", "*.DBT"}, QDir::Files)) {
            QFile file(QDir(job.f.dir.path()).filePath(name));
            file.open(QIODevice::ReadOnly);
            out << name + QString::number(qHash(file.readAll()));
        }
        return out;
    };
    const QStringList before = files();
    {
        store::Database db(job.f.dir.path());
        db.open();
        InterimOptions options;
        options.settle = true;
        // Remaining takes each position's rest instead of LIEFERN. That gives 6 × 100,00 = 600,00,
        // less the settled advance of 100,00, so 500,00 net. The alternative position is left out.
        options.source = DeliverySource::Remaining;
        const InterimDocument d = collectInterimDocument(db, job.number, options);
        ASSERT_EQ(d.lines.size(), 1u); // not the alternative
        EXPECT_DOUBLE_EQ(d.lines[0].line.quantity, 6);
        EXPECT_EQ(d.totals.net.cents(), 50000);
        // Shows the next counter value without taking it.
        EXPECT_EQ(d.number, 41);
        EXPECT_FALSE(layoutInterimDocument(db, d, QDateTime(QDate(2026, 12, 14), QTime(9, 0))).empty());
        db.closeAll();
    }
    EXPECT_EQ(files(), before);
}

// An interim booking killed after any of its writes (open item, register, copy, turnover, counter,
// the settled advances, the delivered positions) leaves every table as it was.
TEST(InterimInvoice, ABookingKilledAtAnyWriteLeavesEveryTableAsBefore) {
    fixture::expectAllOrNothing(QStringLiteral(INTERIM_CHILD), [](store::Database& db) {
        // Job 7: 2 of position 2 and the alternative to deliver; advance 32 to settle.
        dbf::Table& p = db.position();
        for (p.first(); !p.eof(); p.next())
            if (p.integer("AUF_NR") == 7 && p.integer("POSITION") != 1) {
                p.edit();
                p.setNumber("LIEFERN", p.integer("POSITION") == 2 ? 2 : 1);
                p.post();
            }
    });
}

} // namespace

// The labour note of a final invoice states the labour not delivered on interim invoices before it;
// its duplicate (and so the e-invoice, which takes the amount from there) states the same amount.
TEST(InterimInvoice, TheFinalInvoicesLabourNoteLeavesOutWhatInterimInvoicesDelivered) {
    struct Case {
        const char* name;
        bool titled;
        // With labour at a quarter of the price, position 1 has 62,50 labour per unit.
        std::vector<fixture::Position> positions; // labour per unit: a quarter of the price
    };
    const Case cases[] = {
        {"untitled, with an alternative",
         false,
         {{0, 1, 10, 250, 150, {}, 10}, {0, 2, 3, 20, 10, {}, 3}, {0, 3, 2, 100, 50, "A", 2}}},
        {"titled, with a credit position", true, {{1, 1, 10, 250, 150, {}, 10}, {1, 2, 1, -40, 0, {}, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job(c.positions, c.titled);
        {
            InterimEntry entry(job.f.db, job.prompter, job.number);
            // Books an interim invoice delivering 4 of the 10 of position 1; the titled case uses
            // title 1.
            ASSERT_TRUE(job.deliver(entry, 1, 4, c.titled ? 1 : 0));
            job.prompter.answers({true}); // book
            ASSERT_TRUE(job.print(entry, false, {false, true, true}).booked);
        }
        const FinalInvoice fi = collectFinalInvoice(job.f.db, job.number, {false, true, true});
        DocumentOptions options;
        options.heading = QStringLiteral("End-Rechnung");
        options.additions = {false, true, true};
        // 6 × 62,50 = 375,00 is left to invoice. The untitled case adds 3 × 5,00 from position 2,
        // while the alternative and the credit position add nothing, giving 390,00 or 375,00.
        const Money printed = collectJobDocument(job.f.db, job.number, options).labour;
        // 6 of 10 × 62,50 still to invoice (+ 3 × 5,00 untitled)
        EXPECT_EQ(printed.cents(), c.titled ? 37500 : 39000);
        const qint64 number = bookFinalInvoice(job.f.db, fi, today).number;
        // The duplicate read back under the final invoice's number must state the same labour
        // amount as the paper.
        const std::optional<Duplicate> d = readDuplicate(job.f.db, number);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->labourAmount(), printed);
    }
}
