// The sub-commands "sicherung", "sicherung-pruefen" and "wiederherstellen" on the program itself, and
// a backup taken while another program imports a wholesaler's catalogue.
#include "app/commandline.h"
#include "archivefiles.h"
#include "backup/archive.h"
#include "dbf/folderlock.h"
#include "dbf/table.h"
#include "store/database.h"
#include "support/tempdir.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using apptest::orbantis;
using namespace backuptest;

namespace {

// Copies only the names backupFiles lists, so the demo's cache, lock and temporary files are not
// in the copy.
QString copyOfDemo(const QString& where) {
    const QString target = QDir(where).filePath(QStringLiteral("Daten"));
    for (const QString& name : backup::backupFiles(demoFolder()))
        writeBytes(QDir(target).filePath(name), readBytes(QDir(demoFolder()).filePath(name)));
    return target;
}

// A wholesaler's article file of n articles, each with a long text.
QString articleFile(const QString& path, int n) {
    // A header line followed by an A line and a D line per article, each line ending in CRLF; the
    // header bytes are used exactly as they stand.
    QByteArray buf =
        "V 010125Gro\xE1handel Beispiel GmbH                  Artikeldaten                                "
        "                     04EUR\r\n";
    for (int i = 0; i < n; ++i) {
        // The article number is the index padded to eight digits, e.g. i = 42 gives ART00000042.
        const QByteArray nr = "ART" + QByteArray::number(i).rightJustified(8, '0');
        buf += "A;N;" + nr + ";00;Kabel NYM-J " + QByteArray::number(i % 977) + "x1,5;Mantelleitung;1;" +
               QByteArray::number(i % 3) + ";m;" + QByteArray::number(1000 + i % 50000) + ";R" +
               QByteArray::number(i % 40) + ";HW" + QByteArray::number(i % 90) + ";\r\n";
        buf += "D;N;" + nr + ";1;F;;Installationsleitung zur festen Verlegung;2;F;;Typ " +
               QByteArray::number(i) + ";\r\n";
    }
    writeBytes(path, buf);
    return path;
}

// Opened read-only, since it only counts records.
int materialCount(const QString& folder) {
    dbf::Table t(folder + QStringLiteral("/MATERIAL.DBF"));
    t.setReadOnly(true);
    t.open();
    return t.recordCount();
}

} // namespace

TEST(BackupCommands, BackUpCheckAndRestoreAFolder) {
    testsupport::TempDir dir;
    const QString zip = dir.file(QStringLiteral("sicherung.zip"));
    // orbantis runs the program with these arguments and returns its exit code, output and error
    // output.
    const apptest::Result made = orbantis({"sicherung", "--data", demoFolder(), "--out", zip});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.contains(QStringLiteral("geschrieben"))) << made.out.toStdString();
    EXPECT_TRUE(made.err.isEmpty()) << made.err.toStdString();

    const apptest::Result checked = orbantis({"sicherung-pruefen", zip});
    EXPECT_EQ(checked.code, 0) << checked.err.toStdString();
    EXPECT_TRUE(checked.out.contains(QStringLiteral("ist in Ordnung"))) << checked.out.toStdString();
    EXPECT_TRUE(checked.out.contains(QStringLiteral("Tabellen geprüft"))) << checked.out.toStdString();

    const QString restored = dir.file(QStringLiteral("Wiederhergestellt"));
    const apptest::Result back = orbantis({"wiederherstellen", "--data", restored, zip});
    ASSERT_EQ(back.code, 0) << back.err.toStdString();
    EXPECT_EQ(contents(restored), contents(demoFolder()));

    // Damaged: the first damaged file is named, the exit code is 1, the folder is not touched.
    const QString damaged = dir.file(QStringLiteral("beschädigt.zip"));
    // Changes the second-to-last byte of OP.DBF to 'X' and leaves the manifest as it was.
    rewriteArchive(zip, damaged, [](const QString& name, QByteArray& bytes) {
        if (name == QStringLiteral("OP.DBF")) bytes[bytes.size() - 2] = 'X';
        return true;
    });
    const apptest::Result refused = orbantis({"sicherung-pruefen", damaged});
    // Exit code 1 means a refused backup; wrong calls give 2, as the next test shows.
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("OP.DBF"))) << refused.err.toStdString();
    const auto before = contents(restored);
    const apptest::Result notRestored = orbantis({"wiederherstellen", "--data", restored, damaged});
    EXPECT_EQ(notRestored.code, 1);
    EXPECT_TRUE(notRestored.err.contains(QStringLiteral("OP.DBF"))) << notRestored.err.toStdString();
    EXPECT_EQ(contents(restored), before);
    EXPECT_EQ(siblings(restored), QStringList());
}

TEST(BackupCommands, WrongCallsAreUsageErrors) {
    testsupport::TempDir dir;
    // Each call is missing an argument or has one too many: no --out, an extra word, no zip to
    // check, no zip to restore.
    const QStringList calls[] = {
        {"sicherung", "--data", dir.path()},
        {"sicherung", "--data", dir.path(), "--out", dir.file("a.zip"), "zuviel"},
        {"sicherung-pruefen"},
        {"wiederherstellen", "--data", dir.path()},
    };
    for (const QStringList& call : calls) {
        SCOPED_TRACE(call.join(' ').toStdString());
        const apptest::Result r = orbantis(call);
        EXPECT_EQ(r.code, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Aufruf:"))) << r.err.toStdString();
    }
}

// A running program holds its folder: a backup reads beside it, a restore over it is refused and
// changes nothing.
TEST(BackupCommands, RestoreOverAFolderARunningProgramHoldsIsRefused) {
    testsupport::TempDir dir;
    const QString folder = copyOfDemo(dir.path());
    const QString zip = dir.file(QStringLiteral("sicherung.zip"));
    // Another program is started on the folder and keeps running until it is killed at the end.
    auto program = apptest::startProgram(folder);
    // Taking the backup succeeds even while the other program holds the folder.
    const apptest::Result made = orbantis({"sicherung", "--data", folder, "--out", zip});
    EXPECT_EQ(made.code, 0) << made.err.toStdString();

    // A snapshot of the table files, to show the refused restore changed none of them.
    const auto tables = apptest::tableFiles(folder);
    const apptest::Result r = orbantis({"wiederherstellen", "--data", folder, zip});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("wird bereits von einem anderen Programm benutzt")))
        << r.err.toStdString();
    EXPECT_EQ(apptest::tableFiles(folder), tables);
    EXPECT_EQ(siblings(folder), QStringList());
    program->kill();
    program->waitForFinished();
}

// The import runs in one transaction of another program; every backup taken meanwhile waits for it
// or keeps it waiting, so it holds the materials from before the import or after it, never part.
TEST(BackupCommands, ABackupDuringAnImportHoldsTheStateBeforeOrAfterIt) {
    testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("Daten"));
    QDir().mkpath(folder);
    {
        // Opening the folder as a Database once, then closing it, makes it a data folder the
        // import can work in.
        store::Database db(folder);
        db.open();
    }
    constexpr int articles = 40000;
    const QString file = articleFile(dir.file(QStringLiteral("artikel.001")), articles);
    // Raises both lock waits for the whole loop; the values 10000 and 30000 are set back after the
    // import.
    dbf::FolderLock::setWaits(120000, 120000);

    QProcess import;
    import.start(QStringLiteral(ORBANTIS_EXE), {"datanorm-import", "--data", folder, file});
    ASSERT_TRUE(import.waitForStarted());
    std::vector<int> seen;
    bool running = true;
    // running is read before each backup, so the loop always makes one more backup after the
    // import has ended.
    for (int i = 0; running; ++i) {
        running = !import.waitForFinished(0); // also takes in that the import has ended
        const QString zip = dir.file(QStringLiteral("s%1.zip").arg(i));
        const backup::Outcome made = backup::createBackup(folder, zip);
        ASSERT_TRUE(made.ok) << made.error.toStdString();
        const QString restored = dir.file(QStringLiteral("r%1").arg(i));
        const backup::Outcome back = backup::restoreBackup(zip, restored);
        ASSERT_TRUE(back.ok) << back.error.toStdString(); // every table and memo read through
        // The material count seen by each backup, taken from its restored copy.
        seen.push_back(materialCount(restored));
        QDir(restored).removeRecursively();
        QFile::remove(zip);
    }
    EXPECT_EQ(import.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
    dbf::FolderLock::setWaits(10000, 30000);
    ASSERT_EQ(materialCount(folder), articles);
    for (int count : seen)
        EXPECT_TRUE(count == 0 || count == articles) << count;
    // The backup taken after the import ended must hold all of it.
    EXPECT_EQ(seen.back(), articles);
}
