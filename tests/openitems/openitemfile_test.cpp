/*
 * Books payments, deletions and corrections on open items of a fresh fixture folder per case and
 * checks the stored RZAHL and ROFFEN afterwards. Each operation returns a Change; its unpaidDelta,
 * summed in cents, must turn the unpaid total before into the total after, both rounded half away
 * from zero to cents.
 */
#include "fixture.h"
#include "invoicing/booking.h"
#include "openitems/openitemfile.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace openitems;

namespace {

struct Item {
    bool exists = false;
    double paid = 0, open = 0;
};

// Reads through its own handle on the op file, so the database's handle keeps the position the
// tests check; an item cleared by a payment is not found and comes back with exists false.
Item itemOf(fixture::Folder& f, qint64 number) {
    dbf::Table t(f.db.op().path());
    t.open();
    for (t.first(); !t.eof(); t.next())
        if (t.integer("RNR") == number) return {true, t.number("RZAHL"), t.number("ROFFEN")};
    return {};
}

} // namespace

TEST(Payment, TableOfCases) {
    struct Case {
        const char* name;
        qint64 number;
        std::vector<double> payments;
        bool remains;
        double paid, open;
        qint64 unpaidDrop; // cents: what the unpaid total lost in all
    };
    // Worked: 50 on 119 leaves 50 paid, 69 open and a drop of 5000 cents; -10 on 302 (38 paid, 200
    // open) gives 28 and 210 and raises the total by 1000; the unrounded 119,0119 drops 11901
    // cents whether it is paid as stored or as the typed 119,01.
    const Case cases[] = {
        {"part payment", 301, {50}, true, 50, 69, 5000},
        {"part then the rest", 301, {50, 69}, false, 0, 0, 11900},
        {"exact amount", 303, {59.5}, false, 0, 0, 5950},
        {"preset, unrounded", 315, {119.0119}, false, 0, 0, 11901},
        {"typed cents of an unrounded amount", 315, {119.01}, false, 0, 0, 11901},
        {"overpayment kept", 301, {150}, true, 150, -31, 15000},
        {"negative payment raises", 302, {-10}, true, 28, 210, -1000},
        {"payment of nothing", 302, {0}, true, 38, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::Folder f;
        const double before = invoicing::unpaidTotal(f.db);
        text::Money delta;
        for (double p : c.payments) {
            const Change change = bookPayment(f.db, f.recordOf(c.number), p);
            delta += change.unpaidDelta;
        }
        const Item item = itemOf(f, c.number);
        EXPECT_EQ(item.exists, c.remains);
        if (c.remains) {
            EXPECT_NEAR(item.paid, c.paid, 1e-9);
            EXPECT_NEAR(item.open, c.open, 1e-9);
        }
        EXPECT_EQ(delta.cents(), -c.unpaidDrop);
        // The total kept by the changes is the sum over all items.
        EXPECT_EQ(text::Money::fromEuros(before, text::Rounding::HalfAwayFromZero) + delta,
                  text::Money::fromEuros(invoicing::unpaidTotal(f.db), text::Rounding::HalfAwayFromZero));
    }
}

TEST(Payment, ClearingIsOneTransactionAndLeavesNoJournal) {
    fixture::Folder f;
    f.db.op().last();
    const Change change = bookPayment(f.db, f.recordOf(303), 59.5);
    EXPECT_TRUE(change.removed);
    EXPECT_EQ(f.db.op().recNo(), 1) << "the list stands on its first record";
    EXPECT_FALSE(QFile::exists(f.dir.file("orbantis.journal")));
    // A record that is no open item any more is refused with a message, not paid twice.
    EXPECT_THROW(bookPayment(f.db, f.recordOf(303), 1), dbf::Error);
    // 303 was the third record appended. Once cleared, no invoice number finds it, yet it stays in
    // the file marked deleted, and paying it by its record number is refused as well.
    dbf::Table t(f.db.op().path());
    t.open();
    t.goTo(3);
    EXPECT_TRUE(t.isDeleted());
    EXPECT_THROW(bookPayment(f.db, 3, 1), dbf::Error);
}

// Deltas traced: deleting 301 gives -11900 cents; correcting 302 from 200 to 150,25 gives -4975; a
// correction posted before save() still counts from the 59,50 it began with, giving -5000; a
// Correction dropped without save() changes nothing.
TEST(OpenItemChanges, DeletionAndCorrectionKeepTheTotal) {
    fixture::Folder f;
    const double before = invoicing::unpaidTotal(f.db);
    const Change removed = deleteItem(f.db, f.recordOf(301));
    EXPECT_TRUE(removed.removed);
    EXPECT_EQ(removed.unpaidDelta.cents(), -11900);
    EXPECT_FALSE(itemOf(f, 301).exists);

    {
        Correction c(f.db, f.recordOf(302));
        EXPECT_TRUE(f.db.op().editing());
        f.db.op().setNumber("ROFFEN", 150.25);
        const Change saved = c.save();
        EXPECT_EQ(saved.unpaidDelta.cents(), 15025 - 20000);
        EXPECT_FALSE(f.db.op().editing());
    }
    {
        // A correction given up changes nothing.
        Correction c(f.db, f.recordOf(302));
        f.db.op().setNumber("ROFFEN", 1);
    }
    EXPECT_NEAR(itemOf(f, 302).open, 150.25, 1e-9);
    {
        // The page-change question posted it already: the total still follows.
        Correction c(f.db, f.recordOf(303));
        f.db.op().setNumber("ROFFEN", 9.5);
        f.db.op().post();
        EXPECT_EQ(c.save().unpaidDelta.cents(), 950 - 5950);
    }
    EXPECT_EQ(text::Money::fromEuros(before, text::Rounding::HalfAwayFromZero) +
                  text::Money::fromCents(-11900 + (15025 - 20000) + (950 - 5950)),
              text::Money::fromEuros(invoicing::unpaidTotal(f.db), text::Rounding::HalfAwayFromZero));
}
