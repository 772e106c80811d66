/*
 * Tests creating, checking and restoring a backup of a data folder, using a demo firm that is
 * built once per test program. It checks which files go into the zip and that a restore reproduces
 * every table dump and every file's bytes. It also checks that a restore over an existing folder
 * sets the old folder aside, and that every kind of damage is refused before anything is touched.
 * The read-only tests share the one zip from demoBackup. The tests that write work on copies made
 * by copyOfDemo in their own temporary folders.
 */
#include "archivefiles.h"
#include "backup/archive.h"
#include "dbf/table.h"
#include "store/auditlog.h"
#include "store/database.h"
#include "support/tempdir.h"
#include "text/clock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace backuptest;

namespace {

// One backup of the demo folder, made once for the tests that only read it.
const QString& demoBackup() {
    // Static, so the folder holding the zip lives as long as any later test that reads the
    // returned path.
    static testsupport::TempDir dir;
    // The lambda runs only on the first call; later calls return the same path without backing up
    // again. If createBackup fails, that is recorded as a test failure, but the path is still
    // returned.
    static const QString file = [] {
        const QString f = dir.file(QStringLiteral("Datensicherung.zip"));
        const backup::Outcome o = backup::createBackup(demoFolder(), f);
        EXPECT_TRUE(o.ok) << o.error.toStdString();
        return f;
    }();
    return file;
}

// A copy of the demo folder to restore over.
QString copyOfDemo(const QString& where) {
    // Copies only the names backupFiles lists, so the demo's order cache, lock file and temporary
    // file stay out of the copy; writeBytes creates each subfolder as needed.
    const QString target = QDir(where).filePath(QStringLiteral("Daten"));
    for (const QString& name : backup::backupFiles(demoFolder()))
        writeBytes(QDir(target).filePath(name), readBytes(QDir(demoFolder()).filePath(name)));
    return target;
}

} // namespace

TEST(Backup, TakesEveryDataFileAndLeavesCachesLocksAndTemporaryFilesOut) {
    // Names in entry order as read from the zip, so the last expectation can check where the
    // manifest sits.
    const QStringList names = entries(demoBackup());
    for (const char* expected :
         {"KUNDEN.DBF", "MATERIAL.DBF", "MATERIAL.DBT", "RECHNUNG.DBF", "TITNR.NDX", "SICHER.DBF",
          "E_RECH.DBF", "ARCHIV.DBF", "AENDLOG.DBF", "E-Rechnungen/2026/Rechnung 322.xml",
          "Eingang/2026/Lieferant.xml", "Eingang/leer.txt", "orbantis-sicherung.json"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(expected))) << expected;
    // Every archived invoice of the demo firm, in its year folder.
    QDirIterator archived(demoFolder() + QStringLiteral("/Archiv"), QDir::Files, QDirIterator::Subdirectories);
    // Walks the Archiv folder on disk instead of a fixed list, so every archived invoice the demo
    // writes must turn up among the entries.
    int archivedFiles = 0;
    while (archived.hasNext()) {
        // Made relative to the data folder with '/' separators, the same form the entry names
        // have, e.g. Archiv/2026/Rechnung 1.pdf.
        const QString name = QDir(demoFolder()).relativeFilePath(archived.next());
        // The demo's half-written .tmp file is skipped here because the backup must leave it out.
        if (name.endsWith(QLatin1String(".tmp"))) continue;
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
        ++archivedFiles;
    }
    // Fails if the demo writes no archived invoices at all, which would let the loop pass without
    // checking anything.
    EXPECT_GT(archivedFiles, 0);
    // The order cache, the lock file and the .tmp file are the three things the demo adds only so
    // that they can be left out.
    for (const QString& n : names) {
        EXPECT_FALSE(n.endsWith(QLatin1String(".order"))) << n.toStdString();
        EXPECT_FALSE(n.endsWith(QLatin1String(".tmp"))) << n.toStdString();
        EXPECT_NE(n, QStringLiteral("orbantis.lock"));
    }
    // The manifest comes last, after every file it lists.
    EXPECT_EQ(names.last(), backup::manifestName);
}

TEST(Backup, RestoredIntoANewFolderEveryTableDumpsAndEveryFileReadsAsBefore) {
    testsupport::TempDir dir;
    const QString target = dir.file(QStringLiteral("Neu"));
    // The target does not exist yet, so the restore creates it.
    const backup::Outcome o = backup::restoreBackup(demoBackup(), target);
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    // kept stays empty because there was no earlier folder at the target to set aside.
    EXPECT_TRUE(o.kept.isEmpty());
    // contents holds each table twice, once as its CSV dump and once as raw bytes, so both must
    // match the source.
    EXPECT_EQ(contents(target), contents(demoFolder()));
    EXPECT_EQ(o.files, backup::backupFiles(demoFolder()).size());
    // A lower bound on the number of tables the restore opened and read, not an exact count.
    EXPECT_GE(o.tables, 23);
    // siblings lists folders named Neu.*; none may be left once the restore has finished.
    EXPECT_EQ(siblings(target), QStringList()); // no work folder left beside it

    // The restored folder is one the program opens and writes as its own, and its archive of
    // booked invoices is whole: every file under its hash, both logs' chains unbroken.
    store::Database db(target);
    // Opening the folder as a store::Database and reading customers shows it is usable as a data
    // folder.
    db.open();
    EXPECT_GT(db.openTable(store::handles::customers).recordCount(), 0);
    const store::ArchiveCheck archive = store::checkArchive(db);
    EXPECT_TRUE(archive.whole) << archive.firstBreak.toStdString();
    EXPECT_GT(archive.files, 0);
}

TEST(Backup, RestoreOverAFolderKeepsTheReplacedOneBesideIt) {
    testsupport::TempDir dir;
    const QString target = copyOfDemo(dir.path());
    // A file written after the backup was made: afterwards it must exist only in the kept folder.
    writeBytes(target + QStringLiteral("/Archiv/2026/neu nach der Sicherung.pdf"), "später");
    // The bytes of the customer table as the backup holds them, saved before the edit below
    // changes them.
    const QByteArray customersBefore = readBytes(target + QStringLiteral("/KUNDEN.DBF"));
    {
        // Kept in its own scope so the table is closed before the restore replaces the folder.
        dbf::Table t(target + QStringLiteral("/KUNDEN.DBF"));
        t.open();
        // Renames the first customer, so the kept folder's KUNDEN.DBF differs from the backup's.
        t.goTo(1);
        t.edit();
        t.setText(QStringLiteral("NAME1"), QStringLiteral("Geändert nach der Sicherung"));
        t.post();
    }
    // The kept folder's name carries this time, e.g. 18:30:05 on 15 Dec 2026 becomes
    // 2026-12-15_18-30-05.
    const text::FixedClock clock(QDateTime(QDate(2026, 12, 15), QTime(18, 30, 5)));
    const backup::Outcome o = backup::restoreBackup(demoBackup(), target);
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    // The replaced folder is renamed beside the target instead of being deleted.
    EXPECT_EQ(o.kept, target + QStringLiteral(".vor-Wiederherstellung-2026-12-15_18-30-05"));
    EXPECT_EQ(contents(target), contents(demoFolder()));
    EXPECT_EQ(readBytes(target + QStringLiteral("/KUNDEN.DBF")), customersBefore);
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Archiv/2026/neu nach der Sicherung.pdf")));
    EXPECT_TRUE(QFileInfo::exists(o.kept + QStringLiteral("/Archiv/2026/neu nach der Sicherung.pdf")));
    // The edit made after the backup survives in the kept folder, so no work is lost by the
    // restore.
    EXPECT_NE(readBytes(o.kept + QStringLiteral("/KUNDEN.DBF")), customersBefore);
}

TEST(Backup, CheckReadsTheWholeBackupAndSummarisesIt) {
    const backup::Outcome o = backup::checkBackup(demoBackup());
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    // The check counts exactly the files backupFiles lists for the source folder.
    EXPECT_EQ(o.files, backup::backupFiles(demoFolder()).size());
    EXPECT_GE(o.tables, 23);
    // The backup carries a version and a time, and summaryText presents the result in words.
    EXPECT_FALSE(o.version.isEmpty());
    EXPECT_TRUE(o.time.isValid());
    EXPECT_TRUE(backup::summaryText(o).contains(QStringLiteral("Tabellen geprüft")));
}

// Every kind of damage is refused by the check, naming the file, and a restore from it touches
// nothing: no file of the folder changes, no folder is left beside it.
TEST(Backup, DamagedBackupsAreRefusedByCheckAndRestore) {
    // damage writes a damaged copy of from into to; file is the name the check must report, and it
    // is left empty where damage to the zip itself may hit any entry.
    struct Case {
        const char* what;
        std::function<void(const QString& from, const QString& to)> damage;
        QString file; // the file the check names
    };
    const QString table = QStringLiteral("RECHNUNG.DBF");
    const Case cases[] = {
        {"a byte of a file changed, the manifest unchanged",
         [&](const QString& from, const QString& to) {
             rewriteArchive(from, to, [&](const QString& name, QByteArray& bytes) {
                 // XOR 0x20 flips one bit of the middle byte, so the size stays the same and only
                 // the content differs.
                 if (name == table) bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
                 return true;
             });
         },
         table},
        {"a file missing",
         [&](const QString& from, const QString& to) {
             // Drops the table's entry while the manifest still lists it.
             rewriteArchive(from, to, [&](const QString& name, QByteArray&) { return name != table; });
         },
         table},
        {"a file cut short",
         [&](const QString& from, const QString& to) {
             rewriteArchive(from, to, [&](const QString& name, QByteArray& bytes) {
                 // Removes the table's last byte.
                 if (name == table) bytes.chop(1);
                 return true;
             });
         },
         table},
        {"a file not in the manifest",
         [&](const QString& from, const QString& to) {
             // Keeps every entry and appends a file the manifest does not list, after the
             // manifest.
             rewriteArchive(from, to, [](const QString&, QByteArray&) { return true; },
                            {{QStringLiteral("Archiv/untergeschoben.pdf"), "fremd"}});
         },
         QStringLiteral("Archiv/untergeschoben.pdf")},
        {"the manifest missing",
         [&](const QString& from, const QString& to) {
             // With the manifest gone, the manifest itself is the file that gets named.
             rewriteArchive(from, to,
                            [&](const QString& name, QByteArray&) { return name != backup::manifestName; });
         },
         backup::manifestName},
        {"a byte of the archive file flipped",
         [&](const QString& from, const QString& to) {
             QByteArray bytes = readBytes(from);
             // Inverts one byte a third of the way into the raw zip; which entry or structure it
             // lands in is not fixed, so no file name is expected.
             bytes[bytes.size() / 3] = char(bytes[bytes.size() / 3] ^ 0xFF);
             writeBytes(to, bytes);
         },
         QString()},
        {"the archive cut in half",
         [&](const QString& from, const QString& to) {
             // Only the first half of the zip remains, which also removes the zip's central
             // directory at the end.
             writeBytes(to, readBytes(from).left(readBytes(from).size() / 2));
         },
         QString()},
    };
    testsupport::TempDir dir;
    // One target serves all cases; because every refused restore must leave it as it was, each
    // case also confirms that earlier ones left nothing behind.
    const QString target = copyOfDemo(dir.path());
    const auto before = contents(target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString damaged = dir.file(QStringLiteral("beschädigt.zip"));
        // Removed first so each case's damage writes a fresh file.
        QFile::remove(damaged);
        c.damage(demoBackup(), damaged);
        const backup::Outcome checked = backup::checkBackup(damaged);
        EXPECT_FALSE(checked.ok);
        EXPECT_FALSE(checked.error.isEmpty());
        if (!c.file.isEmpty()) {
            EXPECT_EQ(checked.damagedFile, c.file) << checked.error.toStdString();
        }
        const backup::Outcome restored = backup::restoreBackup(damaged, target);
        EXPECT_FALSE(restored.ok);
        // A refused restore reports the same message as the check.
        EXPECT_EQ(restored.error, checked.error);
        EXPECT_EQ(contents(target), before);
        // No new or kept folder may be left beside the target.
        EXPECT_EQ(siblings(target), QStringList());
    }
}

// The manifest agrees with a table whose header counts more records than the file holds: the
// check opens the tables as the program does and names it.
TEST(Backup, CheckOpensEveryTableAsTheProgramDoes) {
    testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("Daten"));
    writeBytes(folder + QStringLiteral("/KUNDEN.DBF"),
               readBytes(demoFolder() + QStringLiteral("/KUNDEN.DBF")));
    // chop(size / 3) cuts the last third off, e.g. 3000 bytes become 2000, while the header still
    // counts every record.
    QByteArray cut = readBytes(demoFolder() + QStringLiteral("/OP.DBF"));
    cut.chop(cut.size() / 3);
    writeBytes(folder + QStringLiteral("/OP.DBF"), cut);
    const QString file = dir.file(QStringLiteral("s.zip"));
    // The backup succeeds, since it records the cut file just as it finds it.
    ASSERT_TRUE(backup::createBackup(folder, file).ok);
    const backup::Outcome o = backup::checkBackup(file);
    EXPECT_FALSE(o.ok);
    // Only opening the tables reveals OP.DBF; the whole KUNDEN.DBF is not named.
    EXPECT_EQ(o.damagedFile, QStringLiteral("OP.DBF")) << o.error.toStdString();
}

TEST(Backup, IsNeverWrittenIntoTheDataFolder) {
    testsupport::TempDir dir;
    const QString folder = copyOfDemo(dir.path());
    const auto before = contents(folder);
    // Three targets inside the data folder: at its top level, in a subfolder, and over an existing
    // table.
    for (const QString& target :
         {folder + QStringLiteral("/sicherung.zip"), folder + QStringLiteral("/Archiv/sicherung.zip"),
          folder + QStringLiteral("/KUNDEN.DBF")}) {
        SCOPED_TRACE(target.toStdString());
        const backup::Outcome o = backup::createBackup(folder, target);
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.error.contains(QStringLiteral("Datenordner"))) << o.error.toStdString();
    }
    // Not even the attempt to write over KUNDEN.DBF changes any file.
    EXPECT_EQ(contents(folder), before);
}

TEST(Backup, CancelledLeavesNoFile) {
    testsupport::TempDir dir;
    const QString target = dir.file(QStringLiteral("abgebrochen.zip"));
    int calls = 0;
    // Returns true on the first call and false on the second, so the backup is cancelled at its
    // second progress report.
    const backup::Outcome o =
        backup::createBackup(demoFolder(), target, [&](qint64, qint64) { return ++calls < 2; });
    EXPECT_TRUE(o.cancelled);
    EXPECT_FALSE(o.ok);
    // Neither the zip nor any hidden partial file is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(Backup, ProgressRisesToTheWholeFolder) {
    testsupport::TempDir dir;
    qint64 last = -1, total = 0;
    bool rising = true;
    const backup::Outcome o =
        backup::createBackup(demoFolder(), dir.file(QStringLiteral("s.zip")), [&](qint64 d, qint64 t) {
            // rising stays true only if the done value never falls between two calls.
            rising = rising && d >= last;
            last = d;
            total = t;
            return true;
        });
    ASSERT_TRUE(o.ok);
    EXPECT_TRUE(rising);
    // The last report has done equal to total, and that total equals o.bytes.
    EXPECT_EQ(last, total);
    EXPECT_EQ(total, o.bytes);
}

// Inside a transaction of this program the tables are half written: no backup is taken then.
TEST(Backup, RefusedWhileATransactionOfThisProgramRuns) {
    testsupport::TempDir dir;
    const QString folder = copyOfDemo(dir.path());
    store::Database db(folder);
    db.open();
    // The transaction stays open, held by this process, for the rest of the test, while the backup
    // is requested.
    store::Transaction tx(db);
    const backup::Outcome o = backup::createBackup(folder, dir.file(QStringLiteral("s.zip")));
    EXPECT_FALSE(o.ok);
    // The refusal comes before the zip file is created.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("s.zip"))));
}
