#include "customers/customerfile.h"
#include "customers/fixture.h"
#include "store/auditlog.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "store/sidehandle.h"
#include "ui/qstring_printer.h"

#include <gtest/gtest.h>

using namespace customers;
using fixture::Folder;

namespace {

QStringList keys(const std::vector<CustomerRow>& rows) {
    QStringList out;
    for (const auto& r : rows)
        out << r.key;
    return out;
}

} // namespace

TEST(CustomerSearch, ButtonMatchesTheBeginningAndLeavingTheFieldTheWholeKeyInAnyCase) {
    Folder f;
    f.customer("MEIERHOF", "Gut Meierhof");
    f.customer("MEIER", "Hans Meier");
    f.customer("MÜLLER", "Klaus Müller");
    f.customer("ALT", "Alter Kunde");

    struct Case {
        const char* text;
        SearchMode mode;
        bool found;
        QString current; // the customer the handle stands on
        QStringList listed;
    } cases[] = {
        {"MEI", SearchMode::Prefix, true, "MEIER", {"MEIER", "MEIERHOF", "MÜLLER"}},
        {"  MEIER ", SearchMode::Prefix, true, "MEIER", {"MEIER", "MEIERHOF", "MÜLLER"}},
        {"mei", SearchMode::Prefix, false, {}, {}},   // the button keeps the letters as typed
        {"MEI", SearchMode::WholeKey, false, {}, {}}, // leaving the field wants the whole key
        {"meierhof", SearchMode::WholeKey, true, "MEIERHOF", {"MEIERHOF", "MÜLLER"}},
        {"müller", SearchMode::WholeKey, true, "MÜLLER", {"MÜLLER"}},
        {"XYZ", SearchMode::Prefix, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CustomerSearch s = searchCustomers(f.db, c.text, c.mode);
        EXPECT_EQ(s.found, c.found);
        EXPECT_EQ(keys(s.customers), c.listed);
        if (c.found) {
            EXPECT_EQ(f.db.kunden().text(store::customers::KUNDE), c.current);
            EXPECT_EQ(s.customerRowCount, int(c.listed.size()) + 1);
        } else {
            EXPECT_EQ(s.customerRowCount, 1);
            EXPECT_EQ(s.jobRowCount, 1);
        }
    }
}

// A key typed in lower case finds the customer; the jobs are those of the key as stored.
TEST(CustomerSearch, LowerCaseKeyListsTheJobsOfTheStoredKey) {
    Folder f;
    f.customer("FISCHER", "Emil Fischer");
    f.job(241, "FISCHER");
    f.job(242, "FISCHER");
    for (const char* typed : {"fischer", "FISCHER", " Fischer "}) {
        SCOPED_TRACE(typed);
        const CustomerSearch s = searchCustomers(f.db, typed, SearchMode::WholeKey);
        ASSERT_TRUE(s.found);
        ASSERT_EQ(s.jobs.size(), 2u);
        EXPECT_EQ(s.jobs[0].number, 242);
    }
}

TEST(CustomerSearch, ListsAtMostFiveHundredCustomersAndRowNumbersFindThemAgain) {
    Folder f;
    for (int i = 0; i < 520; ++i)
        f.customer(QString("K%1").arg(i, 4, 10, QChar('0')), QString("Kunde %1").arg(i));
    const CustomerSearch s = searchCustomers(f.db, "K", SearchMode::Prefix);
    ASSERT_EQ(s.customers.size(), 500u);
    EXPECT_EQ(s.customers.back().key, "K0499");
    EXPECT_EQ(s.customerRowCount, 0); // filled to the limit: the count is left as it is
    EXPECT_EQ(f.db.kunden().text(store::customers::KUNDE), "K0000"); // the page shows the found customer

    const CustomerChoice c = chooseCustomer(f.db, s.customers[123].record);
    EXPECT_TRUE(c.found);
    EXPECT_EQ(c.key, "K0123");
    EXPECT_EQ(f.db.kunden().text(store::customers::NAME1), "Kunde 123");
    EXPECT_FALSE(chooseCustomer(f.db, 9999).found);
    EXPECT_FALSE(chooseCustomer(f.db, 0).found);
}

TEST(CustomerLists, JobsNewestFirstWithAdvanceAndInterimSumsAndInvoices) {
    Folder f;
    f.customer("MEIER", "Hans Meier");
    f.customer("SCHULZ", "Eva Schulz");
    f.job(1, "MEIER", {.total = 100, .quote = QDate(2026, 1, 5)});
    f.job(2, "SCHULZ", {.total = 999});
    f.job(3, "MEIER ", {.total = 250.5, .quote = QDate(2026, 2, 1), .order = QDate(2026, 2, 9)});
    f.job(4, "MEIER", {});
    f.invoice(3, 500, "V", 1000, "MEIER");
    f.invoice(3, 501, "J", 234.5, "MEIER");
    f.invoice(3, 502, "Z", 700, "MEIER");
    f.invoice(2, 503, "", 50, "SCHULZ");
    f.invoice(3, 504, "E", 10, "MEIER");
    f.invoice(1, 505, "", 80, "MEIER");

    const CustomerSearch s = searchCustomers(f.db, "MEIER", SearchMode::WholeKey);
    ASSERT_EQ(s.jobs.size(), 3u);
    EXPECT_EQ(s.jobRowCount, 4);
    EXPECT_EQ(s.jobs[0].cells(),
              QStringList({"4", "", "", "", "0,00\u00a0€", "0,00\u00a0€", "0,00\u00a0€", "4"}));
    EXPECT_EQ(s.jobs[1].cells(), QStringList({"3", "01.02.2026", "09.02.2026", "", "250,50\u00a0€",
                                              "1.244,50\u00a0€", "700,00\u00a0€", "3"}));
    EXPECT_EQ(s.jobs[2].number, 1);
    EXPECT_DOUBLE_EQ(s.jobs[2].advance, 80);

    const auto invoices = invoicesOfCustomer(f.db, "MEIER");
    QStringList kinds, numbers;
    for (const auto& i : invoices) {
        kinds << i.kind;
        numbers << QString::number(i.number);
    }
    EXPECT_EQ(numbers, QStringList({"505", "504", "502", "501", "500"}));
    EXPECT_EQ(kinds, QStringList({"R", "A", "Z", "A", "A"}));
    EXPECT_EQ(invoices.front().cells(), QStringList({"1", "01.03.2026", "505", "80,00\u00a0€", "15,20\u00a0€",
                                                     "95,20\u00a0€", "R", "6"}));
}

TEST(CustomerFile, NewAndSaveAppendAndPostTheRecord) {
    Folder f;
    f.customer("ALT", "Alt");
    newCustomer(f.db);
    EXPECT_EQ(f.db.kunden().state(), dbf::State::Insert);
    f.db.kunden().setText(store::customers::KUNDE, "NEU");
    saveCustomer(f.db);
    EXPECT_EQ(f.db.kunden().state(), dbf::State::Browse);
    EXPECT_TRUE(searchCustomers(f.db, "neu", SearchMode::WholeKey).found);
}

// ---------------------------------------------------------------------------------------------
// Deleting a customer

namespace {

QStringList without(const QStringList& rows, const QStringList& gone) {
    QStringList out = rows;
    for (const auto& g : gone) {
        EXPECT_TRUE(out.removeOne(g)) << g.toStdString();
    }
    return out;
}

} // namespace

TEST(CustomerDeletion, AsksOnceWithoutJobsAndTwiceWithThemAndNoDeletesNothing) {
    struct Case {
        const char* key;
        std::initializer_list<bool> answers;
        int questions;
        bool deleted;
    } cases[] = {
        {"MEIER2", {true}, 1, true}, // nothing refers to the customer
        {"MEIER2", {false}, 1, false},      {"MEIER", {true, true}, 2, true}, // a job and an invoice
        {"MEIER", {true, false}, 2, false},                                   // No the second time
        {"MEIER", {false}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.answers.size()));
        Folder f;
        fixture::twoCustomers(f);
        const auto before = fixture::snapshot(f.db);
        ASSERT_TRUE(searchCustomers(f.db, c.key, SearchMode::WholeKey).found);
        store::ScriptedPrompter p;
        p.answers(c.answers);
        EXPECT_EQ(deleteCustomer(f.db, p), c.deleted);
        ASSERT_EQ(p.questions().size(), c.questions);
        EXPECT_EQ(p.questions()[0], QString("Kunde %1 löschen ?").arg(c.key));
        for (const auto& e : p.entries())
            EXPECT_TRUE(e.defaultNo) << e.text.toStdString(); // Enter must not delete
        if (c.questions == 2) {
            EXPECT_EQ(p.questions()[1], "ACHTUNG!! Zu diesem Kunden existieren Angebote bzw. Aufträge und "
                                        "Rechnungen. Diese werden auch gelöscht. Wollen Sie das ?");
        }
        const auto after = fixture::snapshot(f.db);
        if (!c.deleted) {
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(searchCustomers(f.db, c.key, SearchMode::WholeKey).found, !c.deleted);
    }
}

TEST(CustomerDeletion, RemovesExactlyTheCustomersRecordsFromEveryTable) {
    Folder f;
    fixture::twoCustomers(f);
    // e-invoice settings: the firm's record (empty key) and two customers'
    {
        store::SideHandle e(f.db, store::handles::einvoiceSettings);
        for (const char* key : {"", "O'NEIL", "MEIER"}) {
            e->append();
            e->setText(store::einvoiceSettings::KUNDE, QString::fromUtf8(key));
            e->setText(store::einvoiceSettings::E_MAIL, QStringLiteral("x@example.org"));
            e->post();
        }
    }
    const auto before = fixture::snapshot(f.db);
    ASSERT_TRUE(searchCustomers(f.db, "O'NEIL", SearchMode::WholeKey).found);
    store::ScriptedPrompter p;
    p.answers({true, true});
    DeletionCounts n;
    ASSERT_TRUE(deleteCustomer(f.db, p, &n));
    const auto after = fixture::snapshot(f.db);

    auto gone = [&](const QString& handle, std::function<bool(const QStringList&)> isGone) {
        QStringList g;
        for (const auto& row : before.at(handle))
            if (isGone(row.split('|'))) g << row;
        return g;
    };
    // Fields by position in the catalogue: KUNDEN 0 KUNDE; AUFTRAG 0 NR; POSITION 0 AUF_NR; TITEL 0 AUF_NR;
    // RECHNUNG 2 KUNDE; RECH01 2 AUF_NR; RECH02 0 RNR; RECH03 0 AUF_NR (invoice number); OP 2 KUNDE.
    const QStringList jobsOfNeil{"10", "12"};
    EXPECT_EQ(after.at(store::handles::customers),
              without(before.at(store::handles::customers),
                      gone(store::handles::customers, [](auto r) { return r[0] == "O'NEIL"; })));
    EXPECT_EQ(after.at(store::handles::jobs),
              without(before.at(store::handles::jobs),
                      gone(store::handles::jobs, [&](auto r) { return jobsOfNeil.contains(r[0]); })));
    EXPECT_EQ(after.at(store::handles::positions),
              without(before.at(store::handles::positions),
                      gone(store::handles::positions, [&](auto r) { return jobsOfNeil.contains(r[0]); })));
    // Only the titled job's titles go; job 12 had no title mode, its stray title stays.
    EXPECT_EQ(after.at(store::handles::titles),
              without(before.at(store::handles::titles),
                      gone(store::handles::titles, [](auto r) { return r[0] == "10"; })));
    EXPECT_EQ(after.at(store::handles::invoiceRegister),
              without(before.at(store::handles::invoiceRegister),
                      gone(store::handles::invoiceRegister, [](auto r) { return r[2] == "O'NEIL"; })));
    EXPECT_EQ(
        after.at(store::handles::invoiceCopies),
        without(before.at(store::handles::invoiceCopies),
                gone(store::handles::invoiceCopies, [&](auto r) { return jobsOfNeil.contains(r[2]); })));
    EXPECT_EQ(after.at(store::handles::invoiceCopyLines),
              without(before.at(store::handles::invoiceCopyLines),
                      gone(store::handles::invoiceCopyLines,
                           [](auto r) { return r[0] == "700" || r[0] == "702"; })));
    // The title lines of the titled copy 700 go; the untitled copy 702 keeps its (stray) title line.
    EXPECT_EQ(after.at(store::handles::invoiceCopyTitles),
              without(before.at(store::handles::invoiceCopyTitles),
                      gone(store::handles::invoiceCopyTitles, [](auto r) { return r[0] == "700"; })));
    EXPECT_EQ(after.at(store::handles::openItems),
              without(before.at(store::handles::openItems),
                      gone(store::handles::openItems, [](auto r) { return r[2] == "O'NEIL"; })));
    EXPECT_EQ(after.at(store::handles::einvoiceSettings),
              without(before.at(store::handles::einvoiceSettings),
                      gone(store::handles::einvoiceSettings, [](auto r) { return r[0] == "O'NEIL"; })));
    EXPECT_EQ(after.at(store::handles::einvoiceSettings).size(), 2);
    EXPECT_EQ(n.customers, 1);
    EXPECT_EQ(n.jobs, 2);
    EXPECT_EQ(n.positions, 6);
    EXPECT_EQ(n.titles, 1);
    EXPECT_EQ(n.invoices, 2);
    EXPECT_EQ(n.copies1, 2);
    EXPECT_EQ(n.copies2, 2);
    EXPECT_EQ(n.copies3, 1);
    EXPECT_EQ(n.openItems, 2);
    // Booked data never goes without a trace: each booked record deleted has its entry in the change
    // log, with all its fields.
    dbf::Table& log = f.db.openTable(store::handles::changeLog);
    ASSERT_EQ(log.recordCount(), n.invoices + n.copies1 + n.copies2 + n.copies3 + n.openItems);
    QStringList tables;
    for (int r = 1; r <= log.recordCount(); ++r) {
        log.goTo(r);
        EXPECT_EQ(log.text(store::changeLog::VORGANG).trimmed(), "Gelöscht mit dem Kunden O'NEIL");
        EXPECT_TRUE(log.text(store::changeLog::NEU).trimmed().isEmpty());
        tables << log.text(store::changeLog::TABELLE).trimmed();
    }
    EXPECT_EQ(tables.count("RECHNUNG.DBF"), 2);
    EXPECT_EQ(tables.count("OP.DBF"), 2);

    // The same holds for the files: a fresh look at the folder sees the same.
    f.db.closeAll();
    store::Database again(f.dir.path());
    again.open();
    EXPECT_EQ(fixture::snapshot(again), after);
}

TEST(CustomerDeletion, AnErrorInTheMiddleOfTheCascadeLeavesEveryTableAsItWas) {
    // Break off after each number of deletions in turn: first record, in the positions, in the
    // register, in the copies, at the last open item.
    for (int breakAfter : {1, 2, 5, 9, 12, 14, 17, 19}) {
        SCOPED_TRACE(breakAfter);
        Folder f;
        fixture::twoCustomers(f);
        const auto before = fixture::snapshot(f.db);
        ASSERT_TRUE(searchCustomers(f.db, "O'NEIL", SearchMode::WholeKey).found);
        store::ScriptedPrompter p;
        p.answers({true, true});
        int deletions = 0;
        EXPECT_THROW(deleteCustomer(f.db, p, nullptr,
                                    [&] {
                                        if (++deletions == breakAfter) throw dbf::Error("Abbruch im Test");
                                    }),
                     dbf::Error);
        EXPECT_EQ(fixture::snapshot(f.db), before);
        // The handles read the restored records as well.
        EXPECT_TRUE(searchCustomers(f.db, "O'NEIL", SearchMode::WholeKey).found);
        EXPECT_EQ(jobsOfCustomer(f.db, "O'NEIL").size(), 2u);
        f.db.closeAll();
        store::Database again(f.dir.path());
        again.open();
        EXPECT_EQ(fixture::snapshot(again), before);
    }
}

namespace {

// Everything that names a customer by his key, besides the customer file: jobs, register, open
// items, copy heads and e-invoice settings (the firm's record has the empty key).
QStringList keysIn(store::Database& db) {
    QStringList out;
    const std::pair<QString, QString> keyed[] = {
        {store::handles::jobs, store::jobs::KUNDE},
        {store::handles::invoiceRegister, store::invoiceRegister::KUNDE},
        {store::handles::openItems, store::openItems::KUNDE},
        {store::handles::invoiceCopies, store::invoiceCopies::KUNDE},
        {store::handles::einvoiceSettings, store::einvoiceSettings::KUNDE}};
    for (const auto& [handle, field] : keyed) {
        store::SideHandle t(db, handle);
        QStringList column;
        for (t->first(); !t->eof(); t->next())
            column << t->text(field);
        out << handle + ": " + column.join(',');
    }
    return out;
}

// twoCustomers with a key in every copy head and e-invoice settings for the firm and both customers.
void keyedEverywhere(Folder& f) {
    fixture::twoCustomers(f);
    store::SideHandle heads(f.db, store::handles::invoiceCopies);
    for (heads->first(); !heads->eof(); heads->next()) {
        heads->edit();
        heads->setText(store::invoiceCopies::KUNDE,
                       heads->integer(store::invoiceCopies::RNR) == 701 ? "MEIER" : "O'NEIL");
        heads->post();
    }
    store::SideHandle e(f.db, store::handles::einvoiceSettings);
    for (const char* key : {"", "O'NEIL", "MEIER"}) {
        e->append();
        e->setText(store::einvoiceSettings::KUNDE, QString::fromUtf8(key));
        e->setText(store::einvoiceSettings::E_MAIL, QStringLiteral("%1@example.org").arg(key));
        e->post();
    }
}

// "Kunden-Datei bearbeiten" on O'NEIL, the key typed over with another.
dbf::Table& editKeyOfONeil(Folder& f, const QString& to) {
    EXPECT_TRUE(searchCustomers(f.db, "O'NEIL", SearchMode::WholeKey).found);
    dbf::Table& k = f.db.kunden();
    k.edit();
    k.setText(store::customers::KUNDE, to);
    return k;
}

} // namespace

// "&speichern" in "Kunden-Datei bearbeiten" with a new key: the customer's jobs, invoices, open
// items, copies and e-invoice settings go along with him, and nobody else's.
TEST(CustomerKeyChange, TakesEverythingNamedByTheOldKeyAlong) {
    Folder f;
    keyedEverywhere(f);
    dbf::Table& k = editKeyOfONeil(f, "ONEIL BAU");
    store::ScriptedPrompter p;
    int carried = 0;
    ASSERT_TRUE(saveEditedCustomer(f.db, p, "O'NEIL", &carried));
    EXPECT_EQ(p.texts(), QStringList{});
    EXPECT_EQ(k.state(), dbf::State::Browse);
    EXPECT_EQ(k.text(store::customers::KUNDE), "ONEIL BAU");
    EXPECT_EQ(keysIn(f.db),
              (QStringList{"Dbf2: ONEIL BAU,MEIER,ONEIL BAU", "Dbf9b: ONEIL BAU,MEIER,ONEIL BAU",
                           "Dbf7: ONEIL BAU,MEIER,ONEIL BAU", "Dbf9h: ONEIL BAU,MEIER,ONEIL BAU",
                           "erechnung: ,ONEIL BAU,MEIER"}));
    EXPECT_EQ(carried, 9);
    EXPECT_EQ(jobsOfCustomer(f.db, "ONEIL BAU").size(), 2u);
    EXPECT_EQ(invoicesOfCustomer(f.db, "ONEIL BAU").size(), 2u);
    // The key changed in booked data (register, open items, copy heads: two records each) is in
    // the change log, the jobs' and settings' are not booked data.
    dbf::Table& log = f.db.openTable(store::handles::changeLog);
    ASSERT_EQ(log.recordCount(), 6);
    log.goTo(1);
    EXPECT_EQ(log.text(store::changeLog::TABELLE).trimmed(), "RECHNUNG.DBF");
    EXPECT_EQ(log.text(store::changeLog::VORGANG).trimmed(), "Suchbegriff des Kunden geändert");
    EXPECT_EQ(log.text(store::changeLog::ALT).trimmed(), "KUNDE=O'NEIL");
    EXPECT_EQ(log.text(store::changeLog::NEU).trimmed(), "KUNDE=ONEIL BAU");
    EXPECT_TRUE(log.text(store::changeLog::SCHLUESSEL).startsWith("RNR="));

    // A change of other fields only posts.
    k.edit();
    k.setText(store::customers::NAME1, "Patrick O'Neil Bau");
    ASSERT_TRUE(saveEditedCustomer(f.db, p, "ONEIL BAU", &carried));
    EXPECT_EQ(carried, 0);
    EXPECT_EQ(k.text(store::customers::NAME1), "Patrick O'Neil Bau");
}

// Refused with a message, nothing written and the record left for the correction: a key another
// customer has, an emptied key. A key another customer still shares keeps what it names.
TEST(CustomerKeyChange, RefusesAnotherCustomersKeyOrNoneAndLeavesASharedKeysRecords) {
    Folder f;
    keyedEverywhere(f);
    const auto before = fixture::snapshot(f.db);
    struct Case {
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"MEIER",
         "Den Suchbegriff MEIER hat schon ein anderer Kunde. Bitte einen anderen Suchbegriff eingeben."},
        {"  ",
         "Ohne Suchbegriff kann der Kunde nicht gespeichert werden: unter dem Suchbegriff O'NEIL sind seine "
         "Aufträge, Rechnungen und offenen Posten abgelegt. Bitte einen Suchbegriff eingeben."},
    };
    dbf::Table& k = f.db.kunden();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        editKeyOfONeil(f, QString::fromUtf8(c.to));
        store::ScriptedPrompter p;
        EXPECT_FALSE(saveEditedCustomer(f.db, p, "O'NEIL"));
        EXPECT_EQ(p.notices(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(k.editing());
        k.cancel();
        EXPECT_EQ(fixture::snapshot(f.db), before);
    }

    // Two customers share "MEIER": renaming one leaves the records of the key to the other.
    f.customer("MEIER", "Hans Meier junior");
    ASSERT_TRUE(searchCustomers(f.db, "MEIER", SearchMode::WholeKey).found);
    k.edit();
    k.setText(store::customers::KUNDE, "MEIER SEN");
    store::ScriptedPrompter p;
    int carried = -1;
    ASSERT_TRUE(saveEditedCustomer(f.db, p, "MEIER", &carried));
    EXPECT_EQ(carried, 0);
    EXPECT_EQ(jobsOfCustomer(f.db, "MEIER").size(), 1u);
}

// A failure anywhere in the change leaves every table as it was, the customer record included.
TEST(CustomerKeyChange, AnErrorInTheMiddleLeavesEveryTableAsItWas) {
    for (int breakAfter : {1, 2, 5, 9, 10}) {
        SCOPED_TRACE(breakAfter);
        Folder f;
        keyedEverywhere(f);
        const auto before = fixture::snapshot(f.db);
        editKeyOfONeil(f, "ONEIL BAU");
        store::ScriptedPrompter p;
        int writes = 0;
        EXPECT_THROW(saveEditedCustomer(f.db, p, "O'NEIL", nullptr,
                                        [&] {
                                            if (++writes == breakAfter) throw dbf::Error("Abbruch im Test");
                                        }),
                     dbf::Error);
        EXPECT_EQ(fixture::snapshot(f.db), before);
        f.db.closeAll();
        store::Database again(f.dir.path());
        again.open();
        EXPECT_EQ(fixture::snapshot(again), before);
    }
}
