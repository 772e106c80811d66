/*
 * Tests JobCreation, which finds a customer by key and asks through the prompter before taking it.
 * On a Yes it draws the next job number from the counter and appends a job record filled from the
 * customer and the payment terms. The Customers fixture stores the terms in the rechnNr master
 * record and sets the counter to 57.
 */
#include "customers/fixture.h"
#include "orders/jobcreation.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "ui/qstring_printer.h"

#include <gtest/gtest.h>

using namespace orders;
using fixture::Folder;

namespace {

// Three keys in sort order MEIER, MEIERHOF, MÜLLER; MÜLLER has an empty name.
struct Customers : Folder {
    Customers() {
        customer("MEIERHOF", "Gut Meierhof", "Hofweg 1", "34000", "Hofdorf", "Familie", "Landwirtschaft");
        customer("MEIER", "Hans Meier", "Lindenweg 4", "34117", "Kassel", "Herrn", "Elektro");
        customer("MÜLLER", "", "Ahornweg 7", "34131", "Kassel");
        db.rechnNr().first();
        db.rechnNr().setText(store::masterData::ZAHLUNG, "14 Tage netto");
        db.rechnNr().post();
        setCounter(57);
    }
};

QStringList keys(const std::vector<CustomerPick>& rows) {
    QStringList out;
    for (const auto& r : rows)
        out << r.key;
    return out;
}

} // namespace

TEST(JobCreation, LeavingTheSearchFieldListsFromThePrefixAndAsksOnlyForAnEqualKey) {
    Customers f;
    store::ScriptedPrompter p;
    JobCreation c(f.db, p);
    // The list starts at the first key not before the prefix and runs on in key order, so MEI also
    // lists MÜLLER; MEI equals no key, so no question is asked. Keys are trimmed, so ' MEIER '
    // asks.
    JobCreation::Search s = c.searchFieldLeft("MEI");
    EXPECT_TRUE(s.found);
    EXPECT_EQ(keys(s.rows), QStringList({"MEIER", "MEIERHOF", "MÜLLER"}));
    EXPECT_TRUE(p.questions().isEmpty());

    s = c.searchFieldLeft(" MEIER ");
    EXPECT_EQ(p.questions(), QStringList({"Kunde MEIER übernehmen ?"}));
    EXPECT_FALSE(c.taken()); // answered No (no answer queued)
    EXPECT_EQ(f.counter(), 57);

    EXPECT_FALSE(c.searchFieldLeft("XY").found);
    // An empty prefix lists all three; XY sorts after every key, so its list is empty.
    EXPECT_EQ(keys(c.listButton("")), QStringList({"MEIER", "MEIERHOF", "MÜLLER"}));
    EXPECT_EQ(keys(c.listButton("MÜ")), QStringList({"MÜLLER"}));
    EXPECT_TRUE(c.listButton("XY").empty());
}

TEST(JobCreation, TakingACustomerGivesOutTheNumberAndCopiesTheCustomer) {
    Customers f;
    store::ScriptedPrompter p;
    p.answer(true);
    JobCreation c(f.db, p);
    // Answering Yes takes MEIER: the counter is raised to 58 and posted, then a job record is
    // appended and left in insert state. Number, customer, salutation, names, payment terms and
    // the delivery address are filled.
    c.rowClicked("MEIER");
    ASSERT_TRUE(c.taken());
    EXPECT_EQ(c.jobNumber(), 58);
    EXPECT_EQ(f.counter(), 58); // posted before the job record exists
    EXPECT_EQ(c.customerLines(), QStringList({"Hans Meier", "Lindenweg 4", "34117 Kassel"}));
    dbf::Table& a = f.db.auftrag();
    EXPECT_EQ(a.state(), dbf::State::Insert);
    EXPECT_EQ(a.integer(store::jobs::NR), 58);
    EXPECT_EQ(a.text(store::jobs::KUNDE), "MEIER");
    EXPECT_EQ(a.text(store::jobs::ZA_BED), "14 Tage netto");
    EXPECT_EQ(a.text(store::jobs::ANREDE), "Herrn");
    EXPECT_EQ(a.text(store::jobs::NAME), "Hans Meier");
    EXPECT_EQ(a.text(store::jobs::NAME2), "Elektro");
    EXPECT_EQ(a.text(store::jobs::L_NAME), "Hans Meier");
    EXPECT_EQ(a.text(store::jobs::L_ORT), "Kassel");
    // confirm posts the record with AUFMASS 1, TITEL J and MWST N for the marks given here and
    // returns the handle to browse state.
    c.confirm(true, true, false);
    EXPECT_EQ(a.state(), dbf::State::Browse);
    EXPECT_EQ(a.integer(store::jobs::AUFMASS), 1);
    EXPECT_EQ(a.text(store::jobs::TITEL), "J");
    EXPECT_EQ(a.text(store::jobs::MWST), "N");

    // The main window starts the titled job at title 1, position 1, with its positions shown.
    JobState s;
    // Stale values, which prepareNewJob must replace.
    s.titleNumber = 4;
    s.nextPosition = 9;
    const NewJobMarks m = prepareNewJob(f.db, s, c.jobNumber());
    EXPECT_TRUE(m.titled);
    EXPECT_TRUE(m.measured);
    EXPECT_FALSE(m.noVat);
    EXPECT_EQ(s.jobNumber, 58);
    EXPECT_TRUE(s.titled());
    EXPECT_EQ(s.titleNumber, 1);
    EXPECT_EQ(s.nextPosition, 1);
    EXPECT_TRUE(f.db.position().filtered());
    EXPECT_EQ(f.db.position().filterText(), "AUF_NR = 58");
}

TEST(JobCreation, NoLeavesTheCounterAndYesUsesItUpEvenWhenCancelled) {
    Customers f;
    {
        store::ScriptedPrompter p;
        // The counter moves only on Yes: No keeps 57 and appends nothing, while Yes uses up 58
        // even though the job is never confirmed.
        p.answer(false);
        JobCreation c(f.db, p);
        c.rowClicked("MEIER");
        EXPECT_FALSE(c.taken());
        EXPECT_EQ(f.counter(), 57);
        EXPECT_EQ(f.db.auftrag().recordCount(), 0);
    }
    {
        store::ScriptedPrompter p;
        p.answer(true);
        JobCreation c(f.db, p);
        c.searchFieldLeft("MEIER");
        ASSERT_TRUE(c.taken());
        // "Abbrechen": nothing is posted; the table's next move saves the appended record.
        EXPECT_EQ(f.counter(), 58);
        f.db.auftrag().first();
        EXPECT_EQ(f.db.auftrag().recordCount(), 1);
        EXPECT_EQ(f.db.auftrag().text(store::jobs::TITEL), "");
        EXPECT_EQ(f.db.auftrag().integer(store::jobs::NR), 58);
    }
    {
        // The handle stands on another key than the one chosen: the number is used up, no job.
        store::ScriptedPrompter p;
        JobCreation c(f.db, p);
        // The customer handle stands on MEIERHOF while MEIER is asked for, so take returns false
        // after drawing 59, and the job table still holds one record.
        f.db.kunden().locate(store::customers::KUNDE, "MEIERHOF");
        EXPECT_FALSE(c.take("MEIER", false));
        EXPECT_EQ(f.counter(), 59);
        EXPECT_EQ(f.db.auftrag().recordCount(), 1);
    }
}

TEST(JobCreation, AfterANewCustomerOnlyTheAddressIsCopiedAndTheCounterStartsAtOne) {
    Customers f;
    // A counter below zero starts again: the first number given out is 1.
    f.setCounter(-5);
    // What window TForm33 leaves behind: the new customer, current on the customer handle.
    f.customer("NEUKUNDE", "Nina Neu", "Neue Str. 1", "34001", "Neustadt", "Frau", "Zusatz");
    store::ScriptedPrompter p;
    p.answer(true);
    JobCreation c(f.db, p);
    // afterNewCustomer takes the customer only on 'J'. On 'N' it returns an empty key and asks
    // nothing; on 'J' it asks about the new customer current on the handle and returns its key.
    EXPECT_TRUE(c.afterNewCustomer("N").isEmpty());
    EXPECT_TRUE(p.questions().isEmpty());
    EXPECT_EQ(c.afterNewCustomer("J"), "NEUKUNDE");
    EXPECT_EQ(p.questions(), QStringList({"Kunde NEUKUNDE übernehmen ?"}));
    ASSERT_TRUE(c.taken());
    EXPECT_EQ(c.jobNumber(), 1);
    dbf::Table& a = f.db.auftrag();
    // From a new customer only the address is copied: name, second name and salutation stay empty,
    // while the delivery block also gets the name.
    EXPECT_EQ(a.text(store::jobs::NAME), "");
    EXPECT_EQ(a.text(store::jobs::NAME2), "");
    EXPECT_EQ(a.text(store::jobs::ANREDE), "");
    EXPECT_EQ(a.text(store::jobs::STRASSE), "Neue Str. 1");
    EXPECT_EQ(a.text(store::jobs::PLZ), "34001");
    EXPECT_EQ(a.text(store::jobs::ORT), "Neustadt");
    EXPECT_EQ(a.text(store::jobs::L_NAME), "Nina Neu");
    EXPECT_EQ(a.text(store::jobs::L_STRASSE), "Neue Str. 1");
    EXPECT_EQ(a.text(store::jobs::L_PLZ), "34001");
    EXPECT_EQ(a.text(store::jobs::L_ORT), "Neustadt");
}

TEST(JobCreation, ACustomerWithoutNameGivesAnEmptyFirstLine) {
    Customers f;
    store::ScriptedPrompter p;
    p.answer(true);
    JobCreation c(f.db, p);
    c.rowClicked("MÜLLER");
    ASSERT_TRUE(c.taken());
    // The empty name still gives three lines, the first one empty.
    EXPECT_EQ(c.customerLines(), QStringList({"", "Ahornweg 7", "34131 Kassel"}));
}
