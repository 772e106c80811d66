// orbantis archiv-pruefen: the demo firm's archive is whole (exit 0 and the counts); a changed byte, a
// removed file and an edited log entry are each found and named (exit 1).
#include "commandline.h"
#include "dbf/table.h"
#include "store/database.h"
#include "store/logfieldnames.h"
#include "support/tempdir.h"

#include <QDirIterator>
#include <functional>

namespace {

// Path of the first archived PDF below the folder's Archiv subfolder in sorted order, or an empty
// string when there is none.
QString firstArchivedFile(const QString& folder) {
    QDirIterator it(QDir(folder).filePath("Archiv"), {"*.pdf"}, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    // Sorting makes the choice independent of directory order, so every run tampers with the same
    // file.
    files.sort();
    return files.value(0);
}

} // namespace

TEST(ArchiveCommand, FindsEveryKindOfBreakAndSaysWhenAllIsWhole) {
    testsupport::TempDir dir;
    const QString demo = dir.file("demo");
    ASSERT_EQ(apptest::orbantis({"demo", demo}).code, 0);
    // The untouched demo folder: three log entries and three checked files.
    const apptest::Result whole = apptest::orbantis({"archiv-pruefen", "--data", demo});
    EXPECT_EQ(whole.code, 0) << whole.err.toStdString();
    EXPECT_TRUE(whole.out.contains("Das Archiv ist unversehrt. Einträge im Archiv-Protokoll: 3, Dateien gegen ihre "
                                   "Prüfsumme geprüft: 3"))
        << whole.out.toStdString();

    struct Case {
        const char* what;
        std::function<void(const QString& folder)> tamper;
        const char* named;
    } cases[] = {
        {"a changed byte",
         [](const QString& folder) {
             const QString file = firstArchivedFile(folder);
             // Owner write permission is set first so the file can be opened read-write even if it
             // was archived read-only.
             QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // Overwrites one byte at offset 20, inside the file, keeping the file's size
             // unchanged.
             ASSERT_TRUE(f.seek(20));
             f.write("#");
         },
         "ihr Inhalt wurde geändert"},
        {"a removed file", [](const QString& folder) { ASSERT_TRUE(QFile::remove(firstArchivedFile(folder))); },
         "sie fehlt"},
        {"an edited log entry",
         [](const QString& folder) {
             store::Database db(folder);
             db.open();
             dbf::Table& log = db.openTable(store::handles::archiveLog);
             // Raising record 2's GROESSE by one leaves every file intact but makes the log
             // disagree, which the check must name as Eintrag 2.
             log.goTo(2);
             log.edit();
             log.setInteger(store::archiveLog::GROESSE, log.integer(store::archiveLog::GROESSE) + 1);
             log.post();
         },
         "Eintrag 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own freshly written demo folder, named after the case, so one
        // tampering never carries over into the next.
        const QString folder = dir.file(QString::fromUtf8(c.what));
        ASSERT_EQ(apptest::orbantis({"demo", folder}).code, 0);
        c.tamper(folder);
        const apptest::Result r = apptest::orbantis({"archiv-pruefen", "--data", folder});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("Das Archiv ist nicht unversehrt")) << r.err.toStdString();
        // Each break must be named, not only reported as a failure.
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.named))) << r.err.toStdString();
    }
}
