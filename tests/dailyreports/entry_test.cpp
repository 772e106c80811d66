#include "dailyreports/entry.h"
#include "dailyreports/fixture.h"

#include <gtest/gtest.h>

using namespace dailyreports;
using reportsfixture::day;

namespace {

struct Entry : reportsfixture::Folder {
    Entry() {
        customer("MEIER", "Hans Meier");
        job(7, "MEIER");
        employee(2, "Anna Bau", 30, 10);
        employee(3, "Bert Kran", 35, 20);
        machine(1, "Bagger", "KS-B 1", 45, 60, 100);
        machine(4, "Rüttler", "", 8, 12, 5);
        material("4711", "Kabel NYM", 1.25);
        material("47110", "Kabel NYM-J", 2.5);
        material("5000", "Dübel", 0.1);
    }
    // One line entered and saved as the window does it.
    void enter(ReportEntry& e, LineKind kind, const QString& number, double quantity,
               const QString& timeKind = "A") {
        e.startNew();
        ASSERT_EQ(e.numberLeft(kind, number), ReportEntry::Taken::Yes);
        e.lines().setNumber(store::dailyReports::MENGE, quantity);
        ASSERT_TRUE(e.save(kind, timeKind));
    }
    int recordOf(ReportEntry& e, const QString& number) {
        for (const QStringList& row : e.rows())
            if (row[2] == number) return row[8].toInt();
        return 0;
    }
};

} // namespace

// The hours are a running balance: new adds, a change takes the old quantity back from the old
// employee or machine and adds the new one, a delete takes it back. Each line of the table is one step.
TEST(DailyReportEntry, HoursFollowNewChangedAndDeletedLines) {
    Entry f;
    ReportEntry e(f.db, f.prompter, day);
    ASSERT_TRUE(e.chooseJob(7));

    f.enter(e, LineKind::Personnel, "3", 8);
    EXPECT_DOUBLE_EQ(f.hours(3), 28);
    f.enter(e, LineKind::Machine, "1", 2.5);
    EXPECT_DOUBLE_EQ(f.machineHours(1), 102.5);

    // Saving the line again without a change books nothing twice.
    ASSERT_TRUE(e.chooseRow(f.recordOf(e, "3")));
    e.startEdit();
    ASSERT_TRUE(e.save(LineKind::Personnel, "A"));
    EXPECT_DOUBLE_EQ(f.hours(3), 28);

    // A changed quantity.
    ASSERT_TRUE(e.chooseRow(f.recordOf(e, "3")));
    e.startEdit();
    e.lines().setNumber(store::dailyReports::MENGE, 6);
    ASSERT_TRUE(e.save(LineKind::Personnel, "R"));
    EXPECT_DOUBLE_EQ(f.hours(3), 26);

    // The line moved to another employee with another quantity.
    ASSERT_TRUE(e.chooseRow(f.recordOf(e, "3")));
    e.startEdit();
    ASSERT_EQ(e.numberLeft(LineKind::Personnel, "2"), ReportEntry::Taken::Yes);
    e.lines().setNumber(store::dailyReports::MENGE, 5);
    ASSERT_TRUE(e.save(LineKind::Personnel, "W"));
    EXPECT_DOUBLE_EQ(f.hours(3), 20);
    EXPECT_DOUBLE_EQ(f.hours(2), 15);

    // The machine line moved to another machine.
    ASSERT_TRUE(e.chooseRow(f.recordOf(e, "1")));
    e.startEdit();
    ASSERT_EQ(e.numberLeft(LineKind::Machine, "4"), ReportEntry::Taken::Yes);
    ASSERT_TRUE(e.save(LineKind::Machine, "A"));
    EXPECT_DOUBLE_EQ(f.machineHours(1), 100);
    EXPECT_DOUBLE_EQ(f.machineHours(4), 7.5);

    // Deleting takes the hours back; "Nein" deletes nothing.
    ASSERT_TRUE(e.chooseRow(f.recordOf(e, "2")));
    EXPECT_FALSE(e.remove());
    EXPECT_DOUBLE_EQ(f.hours(2), 15);
    f.prompter.answer(true);
    ASSERT_TRUE(e.chooseRow(f.recordOf(e, "2")));
    EXPECT_TRUE(e.remove());
    EXPECT_DOUBLE_EQ(f.hours(2), 10);
    EXPECT_EQ(f.prompter.texts().back(), "Datensatz wirklich löschen ?");
    ASSERT_EQ(e.rows().size(), 1u);
    EXPECT_EQ(e.rows()[0][2], "4");
}

TEST(DailyReportEntry, LinesCarryJobDayKindAndTheChosenRecordsValues) {
    Entry f;
    ReportEntry e(f.db, f.prompter, day);
    ASSERT_TRUE(e.chooseJob(7));
    EXPECT_EQ(e.customer(), "MEIER");
    f.enter(e, LineKind::Material, "4711", 12);
    f.enter(e, LineKind::Personnel, "2", 8, "R");
    f.enter(e, LineKind::Machine, "4", 1);
    // The time kind belongs to personnel lines only, whatever the choice shows.
    e.startNew();
    ASSERT_EQ(e.numberLeft(LineKind::Material, "5000"), ReportEntry::Taken::Yes);
    ASSERT_TRUE(e.save(LineKind::Material, "U"));
    EXPECT_EQ(f.reportLines(),
              (QStringList{"7|05.03.2026|1||4711|Kabel NYM|12|0|0", "7|05.03.2026|2|R|2|Anna Bau|8|0|0",
                           "7|05.03.2026|3||4|Rüttler|1|0|0", "7|05.03.2026|1||5000|Dübel|0|0|0"}));
    const std::vector<QStringList> rows = e.rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].mid(0, 8), (QStringList{"2", "R", "2", "Anna Bau", "8,000", "30,00\u00a0€", "0", "0"}));

    // Another day lists nothing of this one.
    e.setDay(day.addDays(1));
    EXPECT_TRUE(e.rows().empty());
}

TEST(DailyReportEntry, MaterialNumberTakesTheExactRecordBeforeAPrefix) {
    Entry f;
    // A number entered before the shorter one it begins with.
    f.material("12", "Rohr 12er", 3);
    f.material("1", "Rohr", 1);
    ReportEntry e(f.db, f.prompter, day);
    ASSERT_TRUE(e.chooseJob(7));
    struct Case {
        const char* typed;
        const char* taken; // "" when nothing is found
    } cases[] = {{"4711", "4711"}, {"47110", "47110"}, {"471", "4711"}, {"1", "1"}, {"99", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        e.startNew();
        const ReportEntry::Taken t = e.numberLeft(LineKind::Material, c.typed);
        if (QString(c.taken).isEmpty()) {
            EXPECT_EQ(t, ReportEntry::Taken::NotFound);
            EXPECT_EQ(e.lineRecord(), 0);
        } else {
            ASSERT_EQ(t, ReportEntry::Taken::Yes);
            EXPECT_EQ(e.lines().text(store::dailyReports::MA_NR), c.taken);
        }
        e.close(); // drops the line
        ASSERT_TRUE(e.chooseJob(7));
    }
    EXPECT_TRUE(f.reportLines().isEmpty());
    EXPECT_TRUE(f.prompter.texts().isEmpty()); // a material that is not found is not reported
}

TEST(DailyReportEntry, ASecondNumberOrPickerChangesTheLineBeingEntered) {
    Entry f;
    ReportEntry e(f.db, f.prompter, day);
    ASSERT_TRUE(e.chooseJob(7));
    e.startNew();
    ASSERT_EQ(e.numberLeft(LineKind::Personnel, "2"), ReportEntry::Taken::Yes);
    const int record = e.lineRecord();
    ASSERT_EQ(e.numberLeft(LineKind::Personnel, "3"), ReportEntry::Taken::Yes);
    // The picker hands over a record number: machine 1 is the first machine record.
    ASSERT_EQ(e.takeRecord(LineKind::Machine, 1), ReportEntry::Taken::Yes);
    EXPECT_EQ(e.lineRecord(), record);
    e.lines().setNumber(store::dailyReports::MENGE, 3);
    ASSERT_TRUE(e.save(LineKind::Machine, "A"));
    // Taken from the list, the machine is named with its plate; typed by number, by its designation.
    EXPECT_EQ(f.reportLines(), QStringList{"7|05.03.2026|3||1|Bagger KS-B 1|3|0|0"});
    EXPECT_DOUBLE_EQ(f.hours(2), 10);
    EXPECT_DOUBLE_EQ(f.hours(3), 20);
    EXPECT_DOUBLE_EQ(f.machineHours(1), 103);
}

TEST(DailyReportEntry, UnknownEmployeeOrMachineIsReportedAndNothingIsBooked) {
    Entry f;
    ReportEntry e(f.db, f.prompter, day);
    ASSERT_TRUE(e.chooseJob(7));
    e.startNew();
    EXPECT_EQ(e.numberLeft(LineKind::Personnel, "9"), ReportEntry::Taken::NotFound);
    EXPECT_TRUE(f.prompter.texts().back().startsWith("Sie haben als Art LOHN eingegeben"));
    EXPECT_EQ(e.numberLeft(LineKind::Machine, "x"), ReportEntry::Taken::NotFound);
    EXPECT_TRUE(f.prompter.texts().back().startsWith("Sie haben als Art MASCHINENEINSATZ eingegeben"));
    EXPECT_EQ(e.numberLeft(LineKind::Personnel, "  "), ReportEntry::Taken::Empty);
    // A material line saved as a personnel line names no employee: refused, the line stays open.
    ASSERT_EQ(e.numberLeft(LineKind::Material, "5000"), ReportEntry::Taken::Yes);
    EXPECT_FALSE(e.save(LineKind::Personnel, "A"));
    EXPECT_EQ(e.state(), ReportEntry::State::New);
    ASSERT_TRUE(e.save(LineKind::Material, "A"));
    EXPECT_EQ(f.reportLines().size(), 1);
    EXPECT_DOUBLE_EQ(f.hours(2), 10);
}

// The buttons follow one state machine; each step is an action and what the window allows after it.
TEST(DailyReportEntry, ButtonsFollowTheStateMachine) {
    Entry f;
    f.line(7, day, 2, "2", "Anna Bau", 4, 30);
    ReportEntry e(f.db, f.prompter, day);
    // newLine, edit, save, remove, choices, fields, head
    auto c = [](bool n, bool ed, bool s, bool r, bool ch, bool fi, bool h) {
        return Controls{n, ed, s, r, ch, fi, h};
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        Controls after;
    };
    const std::vector<Step> steps = {
        {"opened", [] {}, c(0, 0, 0, 0, 0, 0, 1)},
        {"no such job", [&] { e.chooseJob(99); }, c(0, 0, 0, 0, 0, 0, 1)},
        {"Neu without a job does nothing", [&] { e.startNew(); }, c(0, 0, 0, 0, 0, 0, 1)},
        {"job chosen", [&] { e.chooseJob(7); }, c(1, 0, 0, 0, 0, 0, 1)},
        {"Neu", [&] { e.startNew(); }, c(0, 0, 1, 0, 1, 0, 0)},
        {"job locked while entering", [&] { EXPECT_FALSE(e.chooseJob(7)); }, c(0, 0, 1, 0, 1, 0, 0)},
        {"number taken: fields open", [&] { e.numberLeft(LineKind::Personnel, "3"); },
         c(0, 0, 1, 0, 1, 1, 0)},
        {"saved", [&] { e.save(LineKind::Personnel, "A"); }, c(1, 0, 0, 0, 0, 0, 1)},
        {"row chosen", [&] { e.chooseRow(e.rows()[0][8].toInt()); }, c(1, 1, 0, 1, 0, 0, 1)},
        {"Bearbeiten", [&] { e.startEdit(); }, c(0, 0, 1, 0, 1, 1, 0)},
        {"saved again", [&] { e.save(LineKind::Personnel, "A"); }, c(1, 0, 0, 0, 0, 0, 1)},
        {"Neu, saved before a line was taken",
         [&] {
             e.startNew();
             e.save(LineKind::Material, "A");
         },
         c(1, 0, 0, 0, 0, 0, 1)},
        {"row chosen, date changed",
         [&] {
             e.chooseRow(e.rows()[0][8].toInt());
             e.setDay(day.addDays(2));
         },
         c(1, 0, 0, 0, 0, 0, 1)},
        {"Neu, number, closed",
         [&] {
             e.startNew();
             e.numberLeft(LineKind::Machine, "1");
             e.close();
         },
         c(1, 0, 0, 0, 0, 0, 1)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        const Controls now = e.controls();
        EXPECT_EQ(now, s.after) << now.newLine << now.edit << now.save << now.remove << now.choices
                                << now.fields << now.head;
    }
    // The pending line of the last step was dropped, nothing was booked for it.
    EXPECT_EQ(f.reportLines().size(), 2);
    EXPECT_DOUBLE_EQ(f.machineHours(1), 100);
}

TEST(DailyReportEntry, ReportFileIsUnfilteredAndWithoutPendingLineAfterTheWindow) {
    Entry f;
    dbf::Table& t = f.db.rapport();
    {
        ReportEntry e(f.db, f.prompter, day);
        ASSERT_TRUE(e.chooseJob(7));
        EXPECT_TRUE(t.filtered());
        e.startNew();
        ASSERT_EQ(e.numberLeft(LineKind::Personnel, "2"), ReportEntry::Taken::Yes);
        EXPECT_TRUE(t.editing());
    }
    EXPECT_FALSE(t.filtered());
    EXPECT_FALSE(t.editing());
    EXPECT_TRUE(f.reportLines().isEmpty());
    EXPECT_DOUBLE_EQ(f.hours(2), 10);
}
