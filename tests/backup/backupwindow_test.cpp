/*
 * Tests the backup window and the backup offer at the program's end, on a fresh data folder with a
 * scripted prompter that records messages and answers questions. Fixture builds the data folder, a
 * target folder and an open Database, and installs the prompter for its own lifetime. The tests
 * set the window's named widgets and call backupNow, checkFile and restoreFile directly. A fixed
 * clock sets the backup names and the age of the last backup, and readSettings shows what the
 * window stored.
 */
#include "app/mainwindow.h"
#include "archivefiles.h"
#include "backup/backupwindow.h"
#include "store/database.h"
#include "support/tempdir.h"
#include "text/clock.h"
#include "ui/modal.h"
#include "ui/prompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace backuptest;

namespace {

// Members are built in declaration order: dir before the two paths that derive from it, and
// prompter before the scope that refers to it; db is created only once both folders exist.
struct Fixture {
    testsupport::TempDir dir;
    QString folder = dir.file(QStringLiteral("Daten"));
    QString target = dir.file(QStringLiteral("USB-Stick"));
    std::unique_ptr<store::Database> db;
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scope{prompter};
    Fixture() {
        QDir().mkpath(folder);
        QDir().mkpath(target);
        db = std::make_unique<store::Database>(folder);
        db->open();
    }
};

} // namespace

TEST(BackupWindow, MakesGenerationsKeepsTheNewestAndNotesTheDay) {
    Fixture f;
    backup::BackupWindow w(*f.db);
    EXPECT_EQ(w.objectName(), QStringLiteral("TFormDatensicherung"));
    w.findChild<QLineEdit*>(QStringLiteral("EditOrdner"))->setText(f.target);
    w.findChild<QSpinBox*>(QStringLiteral("SpinEditAnzahl"))->setValue(2);
    // Three backups at 8, 9 and 10 o'clock with 2 to keep: the 8:00 backup is removed, leaving the
    // two listed below.
    for (int hour : {8, 9, 10}) {
        const text::FixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(hour, 0)));
        EXPECT_TRUE(w.backupNow());
    }
    EXPECT_EQ(QDir(f.target).entryList(QDir::Files), QStringList({"Datensicherung-2026-12-15_09-00-00.zip",
                                                                  "Datensicherung-2026-12-15_10-00-00.zip"}));
    EXPECT_TRUE(backup::checkBackup(f.target + QStringLiteral("/Datensicherung-2026-12-15_10-00-00.zip")).ok);
    const backup::Settings s = backup::readSettings(*f.db);
    EXPECT_EQ(s.folder, f.target);
    EXPECT_EQ(s.keep, 2);
    // last is the day of the most recent backup.
    EXPECT_EQ(s.last, QDate(2026, 12, 15));
    ASSERT_FALSE(f.prompter.texts().isEmpty());
    EXPECT_TRUE(f.prompter.texts().last().contains(QStringLiteral("1 ältere Sicherung(en) entfernt")))
        << f.prompter.texts().last().toStdString();
}

TEST(BackupWindow, TellsWhatIsMissingInsteadOfWriting) {
    Fixture f;
    backup::BackupWindow w(*f.db);
    // No folder has been entered yet.
    EXPECT_FALSE(w.backupNow());
    w.findChild<QLineEdit*>(QStringLiteral("EditOrdner"))
        ->setText(f.dir.file(QStringLiteral("nicht angesteckt")));
    EXPECT_FALSE(w.backupNow());
    // Into the data folder itself: refused by the backup.
    w.findChild<QLineEdit*>(QStringLiteral("EditOrdner"))->setText(f.folder);
    EXPECT_FALSE(w.backupNow());
    const QStringList texts = f.prompter.texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Bitte geben Sie zuerst den Ordner")));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("nicht erreichbar")));
    EXPECT_TRUE(texts[2].contains(QStringLiteral("nicht in den Datenordner")));
    // The refused backup left no zip in the data folder.
    EXPECT_EQ(QDir(f.folder).entryList({QStringLiteral("*.zip")}, QDir::Files | QDir::Hidden), QStringList());
}

TEST(BackupWindow, ADamagedBackupIsNamedAndNotRestored) {
    Fixture f;
    const QString zip = f.dir.file(QStringLiteral("s.zip"));
    ASSERT_TRUE(backup::createBackup(demoFolder(), zip).ok);
    const QString damaged = f.dir.file(QStringLiteral("d.zip"));
    // A copy without KUNDEN.DBF while the manifest still lists it.
    rewriteArchive(zip, damaged,
                   [](const QString& name, QByteArray&) { return name != QStringLiteral("KUNDEN.DBF"); });
    backup::BackupWindow w(*f.db);
    EXPECT_TRUE(w.checkFile(zip));
    EXPECT_FALSE(w.checkFile(damaged));
    EXPECT_FALSE(w.restoreFile(damaged));
    // A refused restore sets no restore request.
    EXPECT_FALSE(backup::requestedRestore().has_value());
    const QStringList texts = f.prompter.texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("in Ordnung")));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("KUNDEN.DBF")) &&
                texts[1].contains(QStringLiteral("fehlt")));
    EXPECT_TRUE(texts[2].contains(QStringLiteral("unverändert")));

    // A whole backup is restored only after the question, once the program has ended.
    f.prompter.answer(false);
    // Answering no to the question requests nothing.
    EXPECT_FALSE(w.restoreFile(zip));
    EXPECT_FALSE(backup::requestedRestore().has_value());
    f.prompter.answer(true);
    EXPECT_TRUE(w.restoreFile(zip));
    // A yes answer only records a request naming the zip; nothing is restored here.
    ASSERT_TRUE(backup::requestedRestore().has_value());
    EXPECT_EQ(backup::requestedRestore()->archive, zip);
    // The question's default answer is no.
    EXPECT_TRUE(f.prompter.entries().back().defaultNo);
    // Cleared so the request does not carry over into other tests.
    backup::clearRestoreRequest();
}

// At its end the program offers a backup once the last is older than the days set; "Ja" makes it.
TEST(BackupWindow, OfferedAtTheProgramsEndWhenTheLastIsTooOld) {
    Fixture f;
    backup::Settings s;
    s.folder = f.target;
    s.days = 7;
    // The last backup was on 6 Dec and the clock reads 15 Dec, so it is 9 days old, more than the
    // 7 set; hence "vor 9 Tagen" in the question.
    s.last = QDate(2026, 12, 6);
    backup::writeSettings(*f.db, s);
    const text::FixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(17, 0)));
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner runnerScope(runner);
    runner.then([](QDialog&) { QApplication::processEvents(); });
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        f.prompter.clear();
        f.prompter.answer(yes);
        app::MainWindow window(*f.db);
        window.show();
        window.close();
        ASSERT_FALSE(f.prompter.questions().isEmpty());
        EXPECT_EQ(f.prompter.questions().first(),
                  QStringLiteral("Letzte Datensicherung vor 9 Tagen. Jetzt sichern?"));
        // Answering yes makes one backup in the target; answering no makes none.
        EXPECT_EQ(backup::generations(f.target).size(), yes ? 1 : 0);
    }
    // The backup window opened only once, in the pass that answered yes.
    EXPECT_EQ(runner.opened(), QStringList{QStringLiteral("TFormDatensicherung")});
    // The pass that answered yes recorded the clock's day as the last backup.
    EXPECT_EQ(backup::readSettings(*f.db).last, QDate(2026, 12, 15));
}
