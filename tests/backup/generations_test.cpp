/*
 * Tests the backup helpers: generation file names that encode date and time and parse back,
 * pruning that keeps the newest generations, the offer shown when the program ends, and settings
 * stored in a table. `generationFileName` and `generationTime` round-trip a timestamp, and
 * `generations` lists only names that parse. `pruneGenerations` returns the full paths it removed.
 * `lastBackupDay` combines the stored date with the folder's newest file, and `offerAtEnd` builds
 * its question from that day.
 */
#include "backup/generations.h"
#include "store/database.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(Generations, FileNamesCarryDateAndTimeAndSortByThem) {
    const QDateTime t(QDate(2026, 12, 15), QTime(18, 30, 5));
    // Every part of the date and time is zero-padded to two digits, so a time of 5 seconds becomes
    // "05".
    EXPECT_EQ(backup::generationFileName(t), QStringLiteral("Datensicherung-2026-12-15_18-30-05.zip"));
    EXPECT_EQ(backup::generationTime(backup::generationFileName(t)), t);
    // Each of these names fails to parse: one has no time part, one has a lower-case prefix, one
    // has a suffix after ".zip", and one is unrelated. `generationTime` returns an invalid
    // QDateTime for each.
    for (const char* other : {"Datensicherung-2026-12-15.zip", "datensicherung-2026-12-15_18-30-05.zip",
                              "Datensicherung-2026-12-15_18-30-05.zip.tmp", "Kopie.zip"})
        EXPECT_FALSE(backup::generationTime(QString::fromUtf8(other)).isValid()) << other;
}

TEST(Generations, OnlyTheNewestAreKeptAndOtherFilesAreLeftAlone) {
    testsupport::TempDir dir;
    const QStringList names = {"Datensicherung-2026-01-05_08-00-00.zip",
                               "Datensicherung-2025-12-31_23-59-59.zip",
                               "Datensicherung-2026-03-01_12-00-00.zip",
                               "Datensicherung-2026-02-10_07-30-00.zip", "Kopie von Hand.zip"};
    // Empty files are enough, because only the names are read.
    for (const QString& n : names) {
        QFile f(dir.file(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The hand-made copy does not parse, so it is not counted as a generation.
    EXPECT_EQ(backup::generations(dir.path()).size(), 4);
    // Keeping 2 of the 4 removes the two oldest, ordered by the time in the name rather than by
    // creation order: 2025-12-31 comes before 2026-01-05.
    const QStringList removed = backup::pruneGenerations(dir.path(), 2);
    EXPECT_EQ(removed, QStringList({dir.file("Datensicherung-2025-12-31_23-59-59.zip"),
                                    dir.file("Datensicherung-2026-01-05_08-00-00.zip")}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({"Datensicherung-2026-02-10_07-30-00.zip", "Datensicherung-2026-03-01_12-00-00.zip",
                           "Kopie von Hand.zip"}));
    // At least the newest stays, whatever is set.
    backup::pruneGenerations(dir.path(), 0);
    // A keep count of 0 still leaves one generation.
    EXPECT_EQ(backup::generations(dir.path()),
              QStringList{dir.file("Datensicherung-2026-03-01_12-00-00.zip")});
}

TEST(Generations, TheProgramOffersABackupAtItsEndWhenTheLastIsTooOld) {
    const QDate today(2026, 12, 15);
    struct Case {
        int days;
        QDate last;
        const char* offer; // nullptr: none
    };
    // The limit is inclusive: exactly 7 days with a limit of 7 gets an offer, but 6 days does not.
    // One day uses the singular "Tag". An invalid date gets the never-backed-up text. A limit of 0
    // never offers, even after 400 days.
    const Case cases[] = {
        {7, today.addDays(-9), "Letzte Datensicherung vor 9 Tagen. Jetzt sichern?"},
        {7, today.addDays(-7), "Letzte Datensicherung vor 7 Tagen. Jetzt sichern?"},
        {7, today.addDays(-6), nullptr},
        {7, today, nullptr},
        {1, today.addDays(-1), "Letzte Datensicherung vor 1 Tag. Jetzt sichern?"},
        {7, QDate(), "Es wurde noch keine Datensicherung gemacht. Jetzt sichern?"},
        {0, today.addDays(-400), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        SCOPED_TRACE(c.last.toString(Qt::ISODate).toStdString());
        backup::Settings s;
        s.days = c.days;
        s.last = c.last;
        const std::optional<QString> offer = backup::offerAtEnd(s, today);
        if (c.offer)
            EXPECT_EQ(offer.value_or(QString()), QString::fromUtf8(c.offer));
        else
            EXPECT_FALSE(offer.has_value()) << offer->toStdString();
    }
}

TEST(Generations, TheNewestGenerationInTheFolderCountsAsTheLastBackup) {
    testsupport::TempDir dir;
    // The file dated 14 Dec is newer than the stored date of 1 Dec, so it wins. Being one day
    // before 15 Dec, it triggers no offer.
    QFile f(dir.file(backup::generationFileName(QDateTime(QDate(2026, 12, 14), QTime(9, 0)))));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    backup::Settings s;
    s.folder = dir.path();
    s.last = QDate(2026, 12, 1);
    EXPECT_EQ(backup::lastBackupDay(s), QDate(2026, 12, 14));
    EXPECT_FALSE(backup::offerAtEnd(s, QDate(2026, 12, 15)).has_value());
}

TEST(Generations, SettingsAreKeptInTheirTable) {
    testsupport::TempDir dir;
    {
        store::Database db(dir.path());
        db.open();
        // An empty table reads as the defaults: no folder, keep 5, days 7.
        const backup::Settings fresh = backup::readSettings(db);
        EXPECT_TRUE(fresh.folder.isEmpty());
        EXPECT_EQ(fresh.keep, 5);
        EXPECT_EQ(fresh.days, 7);
        backup::Settings s;
        s.folder = QStringLiteral("/media/usb/Sicherungen Müller");
        s.keep = 12;
        s.days = 3;
        s.last = QDate(2026, 12, 6);
        backup::writeSettings(db, s);
        s.keep = 10;
        backup::writeSettings(db, s); // the one record changed, no second one
        EXPECT_EQ(db.openTable(store::handles::backupSettings).recordCount(), 1);
    }
    // The first Database closes at the end of the block above, so this read-only reopening sees
    // what was written to the files.
    store::Database db(dir.path(), store::Access::ReadOnly);
    db.open();
    const backup::Settings read = backup::readSettings(db);
    EXPECT_EQ(read.folder, QStringLiteral("/media/usb/Sicherungen Müller"));
    EXPECT_EQ(read.keep, 10);
    EXPECT_EQ(read.days, 3);
    EXPECT_EQ(read.last, QDate(2026, 12, 6));
}
