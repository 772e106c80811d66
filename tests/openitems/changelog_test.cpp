// Every writer of the open items leaves its entry in the change log, in the same transaction: which
// action, which item, and the fields before and after. A payment also gets its own record.
#include "fixture.h"
#include "openitems/openitemfile.h"
#include "store/auditlog.h"

#include <functional>
#include <gtest/gtest.h>

using namespace openitems;

namespace {

struct Entry {
    QString table, key, action, before, after;
};

std::vector<Entry> changeLog(store::Database& db) {
    std::vector<Entry> entries;
    dbf::Table& log = db.openTable(store::handles::changeLog);
    for (int r = 1; r <= log.recordCount(); ++r) {
        log.goTo(r);
        entries.push_back({log.text(store::changeLog::TABELLE).trimmed(), log.text(store::changeLog::SCHLUESSEL).trimmed(),
                           log.text(store::changeLog::VORGANG).trimmed(), log.text(store::changeLog::ALT).trimmed(),
                           log.text(store::changeLog::NEU).trimmed()});
    }
    return entries;
}

} // namespace

TEST(OpenItemChangeLog, EveryWriterLeavesItsEntry) {
    struct Case {
        const char* writer;
        std::function<void(fixture::Folder&)> write;
        Entry expected;
    } cases[] = {
        {"payment", [](fixture::Folder& f) { bookPayment(f.db, f.recordOf(301), 50); },
         {"OP.DBF", "RNR=301", "Zahlung", "RNR=301; RDAT=2026-03-22; KUNDE=MEIER; RBETRAG=119.00; RZAHL=0.00; "
                                          "ROFFEN=119.00; MS=0; LMAHN=",
          "RNR=301; RDAT=2026-03-22; KUNDE=MEIER; RBETRAG=119.00; RZAHL=50.00; ROFFEN=69.00; MS=0; LMAHN="}},
        {"payment that settles", [](fixture::Folder& f) { bookPayment(f.db, f.recordOf(303), 59.5); },
         {"OP.DBF", "RNR=303", "Zahlung, ausgeglichen und gelöscht",
          "RNR=303; RDAT=2026-03-24; KUNDE=MEIER; RBETRAG=59.50; RZAHL=0.00; ROFFEN=59.50; MS=0; LMAHN=",
          "RNR=303; RDAT=2026-03-24; KUNDE=MEIER; RBETRAG=59.50; RZAHL=59.50; ROFFEN=0.00; MS=0; LMAHN="}},
        {"deletion", [](fixture::Folder& f) { deleteItem(f.db, f.recordOf(302)); },
         {"OP.DBF", "RNR=302", "Löschung",
          "RNR=302; RDAT=2026-03-23; KUNDE=O'NEIL; RBETRAG=238.00; RZAHL=38.00; ROFFEN=200.00; MS=0; LMAHN=", ""}},
        {"correction",
         [](fixture::Folder& f) {
             Correction c(f.db, f.recordOf(302));
             f.db.op().setNumber("ROFFEN", 150.25);
             f.db.op().setNumber("RZAHL", 87.75);
             c.save();
         },
         {"OP.DBF", "RNR=302", "Korrektur", "RZAHL=38.00; ROFFEN=200.00", "RZAHL=87.75; ROFFEN=150.25"}},
        {"correction posted by the page-change question",
         [](fixture::Folder& f) {
             Correction c(f.db, f.recordOf(315));
             f.db.op().setNumber("ROFFEN", 100);
             f.db.op().post();
             c.save();
         },
         {"OP.DBF", "RNR=315", "Korrektur", "ROFFEN=119.0119", "ROFFEN=100.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        fixture::Folder f;
        c.write(f);
        const std::vector<Entry> log = changeLog(f.db);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].table, c.expected.table);
        EXPECT_EQ(log[0].key, c.expected.key);
        EXPECT_EQ(log[0].action, c.expected.action);
        EXPECT_EQ(log[0].before, c.expected.before);
        EXPECT_EQ(log[0].after, c.expected.after);
        const store::ArchiveCheck check = store::checkArchive(f.db);
        EXPECT_TRUE(check.whole) << check.firstBreak.toStdString();
        EXPECT_EQ(check.changeEntries, 1);
    }
}

TEST(OpenItemChangeLog, PaymentsKeepTheirOwnRecordAndACorrectionOfNothingNoEntry) {
    fixture::Folder f;
    bookPayment(f.db, f.recordOf(301), 50);
    bookPayment(f.db, f.recordOf(301), 69);
    dbf::Table& p = f.db.openTable(store::handles::payments);
    ASSERT_EQ(p.recordCount(), 2);
    for (int r : {1, 2}) {
        p.goTo(r);
        EXPECT_EQ(p.integer(store::payments::RNR), 301);
        EXPECT_EQ(p.text(store::payments::KUNDE).trimmed(), "MEIER");
        EXPECT_TRUE(p.date(store::payments::DATUM).isValid());
    }
    p.goTo(2);
    EXPECT_EQ(p.number(store::payments::BETRAG), 69);
    {
        Correction c(f.db, f.recordOf(302));
        c.save();
    }
    EXPECT_EQ(changeLog(f.db).size(), 2u);
}
