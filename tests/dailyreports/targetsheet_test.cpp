#include "dailyreports/fixture.h"
#include "dailyreports/targetsheet.h"
#include "report/capture.h"

#include <gtest/gtest.h>

using namespace dailyreports;
using reportsfixture::day;

namespace {

struct Sheet : reportsfixture::Folder {
    Sheet() {
        customer("MEIER", "Hans Meier");
        job(7, "MEIER", {.title = "J"});
        dbf::Table& a = db.auftrag();
        a.edit();
        a.setText(store::jobs::L_NAME, "Hans Meier");
        a.setText(store::jobs::L_STRASSE, "Lindenweg 3");
        a.setText(store::jobs::L_PLZ, "34117");
        a.setText(store::jobs::L_ORT, "Kassel");
        a.post();
        employee(1, "Carl Maurer", 28);
        employee(2, "Anna Bau", 30);
        machine(5, "Bagger", "KS-B 1", 45, 60);
        // Entered out of order: the sheet lists title by title and by position.
        position(7, 2, 1, {.quantity = 4, .text = "Putz"});
        position(7, 1, 2, {.quantity = 12.5, .text = "Mauerwerk"});
        position(7, 1, 1, {.quantity = 3, .text = "Aushub"});
    }
};

} // namespace

TEST(TargetSheet, MarksComeFromTheDaysLinesAndListsAreOrdered) {
    Sheet f;
    f.line(7, day, 2, "2", "Anna Bau", 0);
    f.line(7, day, 3, "5", "Bagger KS-B 1", 0);
    f.line(7, day, 1, "", "Mauerwerk", 6, 0, 1, 2);
    f.line(7, day, 1, "", "Mauerwerk", 9, 0, 2, 1); // same text, other position: not Mauerwerk 1/2's
    f.line(7, day.addDays(1), 2, "1", "Carl Maurer", 0);
    f.line(8, day, 2, "1", "Carl Maurer", 0); // another job
    TargetSheet s(f.db, 7, day);
    ASSERT_TRUE(s.valid());
    EXPECT_EQ(s.customer(), "MEIER");
    ASSERT_EQ(s.people().size(), 2u);
    EXPECT_FALSE(s.people()[0].marked);
    EXPECT_TRUE(s.people()[1].marked);
    EXPECT_TRUE(s.machines()[0].marked);
    ASSERT_EQ(s.positions().size(), 3u);
    EXPECT_EQ(s.positions()[0].text, "Aushub");
    EXPECT_EQ(s.positions()[1].text, "Mauerwerk");
    EXPECT_EQ(s.positions()[2].text, "Putz");
    EXPECT_FALSE(s.positions()[0].planned);
    EXPECT_EQ(s.positions()[1].planned, 6.0);
    EXPECT_FALSE(s.positions()[2].planned);

    // Another day: all three lists are read again.
    s.setDay(day.addDays(1));
    EXPECT_TRUE(s.people()[0].marked);
    EXPECT_FALSE(s.people()[1].marked);
    EXPECT_FALSE(s.machines()[0].marked);
    EXPECT_FALSE(s.positions()[1].planned);
}

TEST(TargetSheet, PrintingWritesTheMarksIntoTheDaysLines) {
    Sheet f;
    f.line(7, day, 2, "2", "Anna Bau", 0);      // planned: goes when unmarked
    f.line(7, day, 3, "5", "Bagger KS-B 1", 3); // three hours reported: stays
    f.line(7, day, 1, "", "Mauerwerk", 6, 0, 1, 2);
    f.line(7, day, 1, "", "Putz", 0, 0, 2, 1); // 0 counts as empty: a planned line without quantity
    TargetSheet s(f.db, 7, day);
    EXPECT_FALSE(s.positions()[2].planned);
    s.togglePerson(1);  // Anna off
    s.togglePerson(0);  // Carl on
    s.toggleMachine(0); // the bagger off, but it has worked
    // "Aushub" takes its quantity, which is then changed; "Mauerwerk" changes; "Putz" is typed 0.
    EXPECT_EQ(s.clickPosition(0), 3.0);
    s.setPlanned(0, 2.5);
    s.setPlanned(1, 8);
    EXPECT_EQ(s.clickPosition(2), 4.0);
    s.setPlanned(2, 0);
    ASSERT_TRUE(s.apply());
    EXPECT_EQ(f.reportLines(),
              (QStringList{"7|05.03.2026|3||5|Bagger KS-B 1|3|0|0", "7|05.03.2026|1|||Mauerwerk|8|1|2",
                           "7|05.03.2026|2||1|Carl Maurer|0|0|0", "7|05.03.2026|1|||Aushub|2,5|1|1"}));
    // The sheet for the site shows what the day holds now.
    report::CaptureTarget c;
    ASSERT_TRUE(c.output(layoutDaySheet(f.db, 7, day)));
    ASSERT_EQ(c.pageCount(), 1);
    const QStringList texts = c.texts(1);
    for (const char* t : {"Tages-Rapport", "Auftrags-Nr.:", "05.03.2026",
                          "Hans Meier, Lindenweg 3, 34117 Kassel", "Carl Maurer", "Bagger KS-B 1",
                          "Mauerwerk", "8,00", "Aushub", "2,50", "Unterschrift", "Kunde / Kundin"})
        EXPECT_TRUE(texts.contains(t)) << t;
    EXPECT_FALSE(texts.contains("Anna Bau"));
    EXPECT_EQ(c.lineWith(1, "Aushub"), "Aushub | 2,50");
}

TEST(TargetSheet, WithoutAJobNothingIsWritten) {
    Sheet f;
    for (qint64 job : {0, 99}) {
        TargetSheet s(f.db, job, day);
        EXPECT_FALSE(s.valid());
        EXPECT_TRUE(s.people().empty());
        s.togglePerson(0);
        EXPECT_FALSE(s.apply());
    }
    EXPECT_TRUE(f.reportLines().isEmpty());
    EXPECT_TRUE(layoutDaySheet(f.db, 0, day).empty());
}
