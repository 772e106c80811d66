// The archive of booked documents and the two chained logs: what is kept, that nothing is written over,
// that a rolled-back transaction leaves neither file nor entry, and that the check finds each kind of
// tampering and names it.
#include "dbf/error.h"
#include "dbf/table.h"
#include "store/auditlog.h"
#include "store/database.h"
#include "support/tempdir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace store;

namespace {

// Each number gives different bytes, so the archived files and their hashes differ and the content
// can be compared exactly.
QByteArray pdfOf(int n) {
    return QByteArray("%PDF-1.4\n% Rechnung ") + QByteArray::number(n) + "\n%%EOF\n";
}

// A data folder with two archived invoices, a duplicate printed and two changes logged.
struct Archive {
    testsupport::TempDir dir;
    Database db{dir.path()};
    // These five calls give three archive-log entries (two documents and one duplicate event) and
    // two change-log entries, the counts the tests check against.
    Archive() {
        db.open();
        archiveDocument(db, archiveKinds::finalInvoice, 322, QDate(2026, 12, 14), pdfOf(322), "pdf");
        archiveDocument(db, archiveKinds::advanceInvoice, 323, QDate(2027, 1, 4), pdfOf(323), "pdf");
        logArchiveEvent(db, archiveKinds::duplicatePrinted, 322);
        logChange(db, {"OP.DBF", "RNR=322", "Zahlung", "RZAHL=0.00", "RZAHL=100.00"});
        logChange(db, {"OP.DBF", "RNR=322", "Mahnstufe", "MS=0", "MS=1"});
    }
    // Resolves a path inside the data folder, for example "Archiv/2026/Rechnung_322.pdf".
    QString file(const QString& relative) const { return QDir(dir.path()).filePath(relative); }
};

void rewrite(const QString& path, const std::function<void(QByteArray&)>& change) {
    // Archived files are kept without write permission, so the owner's write bit is restored
    // before the file is read whole, changed in memory and written back truncated.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    change(bytes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Changes one text field of a logged record through the plain table interface, outside the log
// functions. The record number must exist, or the assertion fails.
void editEntry(Database& db, const QString& handle, int record, const QString& field, const QString& value) {
    dbf::Table& t = db.openTable(handle);
    ASSERT_TRUE(t.goTo(record));
    t.edit();
    t.setText(field, value);
    t.post();
}

} // namespace

TEST(Archive, KeepsEachDocumentOnceWithItsHashAndChainsTheEntries) {
    Archive a;
    // The year folder comes from the document date and the name from kind and number: 322, dated
    // 2026-12-14, lands in Archiv/2026, while 323, dated 2027-01-04, lands in Archiv/2027 with the
    // advance-invoice name.
    const QString kept = a.file("Archiv/2026/Rechnung_322.pdf");
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), pdfOf(322));
    EXPECT_TRUE(QFileInfo::exists(a.file("Archiv/2027/Abschlagsrechnung_323.pdf")));
    EXPECT_FALSE(QFileInfo(kept).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther))
        << "kept readable only";

    dbf::Table& log = a.db.openTable(handles::archiveLog);
    ASSERT_EQ(log.recordCount(), 3);
    log.goTo(1);
    EXPECT_EQ(log.integer(archiveLog::NR), 322);
    EXPECT_EQ(log.text(archiveLog::DATEI).trimmed(), "Archiv/2026/Rechnung_322.pdf");
    // GROESSE holds the document's byte count, and SHA256 the hex digest of its content.
    EXPECT_EQ(log.integer(archiveLog::GROESSE), pdfOf(322).size());
    EXPECT_EQ(log.text(archiveLog::SHA256).trimmed(),
              QString::fromLatin1(QCryptographicHash::hash(pdfOf(322), QCryptographicHash::Sha256).toHex()));
    // The first entry has an empty predecessor hash. Its own 64-character HASH reappears as
    // VORHASH of entry 2, which links the chain.
    EXPECT_EQ(log.text(archiveLog::VORHASH).trimmed(), "");
    const QString first = log.text(archiveLog::HASH).trimmed();
    EXPECT_EQ(first.size(), 64);
    log.goTo(2);
    EXPECT_EQ(log.text(archiveLog::VORHASH).trimmed(), first);
    log.goTo(3);
    EXPECT_EQ(log.text(archiveLog::ART).trimmed(), "Duplikat gedruckt");
    EXPECT_EQ(log.text(archiveLog::DATEI).trimmed(), "") << "a duplicate is no original";

    const ArchiveCheck check = checkArchive(a.db);
    EXPECT_TRUE(check.whole) << check.firstBreak.toStdString();
    // There are three archive entries but only two files, because the duplicate event has no file.
    EXPECT_EQ(check.archiveEntries, 3);
    EXPECT_EQ(check.files, 2);
    EXPECT_EQ(check.changeEntries, 2);

    // The same number of the same kind again: refused, the kept file unchanged, nothing logged.
    EXPECT_THROW(archiveDocument(a.db, archiveKinds::finalInvoice, 322, QDate(2026, 12, 15), "anders", "pdf"),
                 dbf::Error);
    // Rereading the still-open file from the start shows that the refused second call left the
    // kept bytes unchanged.
    ASSERT_TRUE(f.seek(0));
    EXPECT_EQ(f.readAll(), pdfOf(322));
    EXPECT_EQ(log.recordCount(), 3);
    EXPECT_TRUE(checkArchive(a.db).whole);
}

TEST(Archive, ATransactionRolledBackLeavesNeitherFileNorEntry) {
    Archive a;
    {
        // Leaving this scope without commit rolls the transaction back, so the archived file and
        // both log entries written inside it must vanish.
        Transaction tx(a.db, "Die Buchung der Rechnung 324");
        archiveDocument(a.db, archiveKinds::finalInvoice, 324, QDate(2026, 12, 14), pdfOf(324), "pdf");
        logChange(a.db, {"OP.DBF", "RNR=324", "Zahlung", "", ""});
        EXPECT_TRUE(QFileInfo::exists(a.file("Archiv/2026/Rechnung_324.pdf")));
        // no commit
    }
    EXPECT_FALSE(QFileInfo::exists(a.file("Archiv/2026/Rechnung_324.pdf")));
    EXPECT_EQ(a.db.openTable(handles::archiveLog).recordCount(), 3);
    EXPECT_EQ(a.db.openTable(handles::changeLog).recordCount(), 2);
    EXPECT_TRUE(checkArchive(a.db).whole);
}

// A process that ends in the middle of a booking leaves its archived file and log entry behind; the
// next opening of the folder removes both with the rest of the booking.
TEST(Archive, ABookingCutOffByACrashLeavesNoFileAfterRecovery) {
    Archive a;
    // The parent's tables are closed before the fork, and the later checks use a fresh Database,
    // so they read what the child left in the files.
    a.db.closeAll();
    const QString file = a.file("Archiv/2026/Rechnung_324.pdf");
    const pid_t pid = ::fork();
    // The child opens its own Database on the folder. _exit ends it without running destructors,
    // so the Transaction neither commits nor rolls back.
    if (pid == 0) {
        Database db(a.dir.path());
        db.open();
        Transaction tx(db, "Die Buchung der Rechnung 324");
        archiveDocument(db, archiveKinds::finalInvoice, 324, QDate(2026, 12, 14), pdfOf(324), "pdf");
        ::_exit(0); // no commit, no rollback: as a crash leaves it
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child's file must exist before recovery; otherwise its later absence would prove
    // nothing.
    ASSERT_TRUE(QFileInfo::exists(file));
    Database again(a.dir.path());
    // Opening the folder again removes the cut-off booking's file and log entry, leaving the three
    // entries made by Archive.
    again.open();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(again.openTable(handles::archiveLog).recordCount(), 3);
    const ArchiveCheck check = checkArchive(again);
    EXPECT_TRUE(check.whole) << check.firstBreak.toStdString();
}

TEST(Archive, TheCheckNamesTheFirstBreak) {
    struct Case {
        const char* what;
        std::function<void(Archive&)> tamper;
        const char* named; // part of the message
    } cases[] = {
        {"a changed byte",
         [](Archive& a) { rewrite(a.file("Archiv/2026/Rechnung_322.pdf"), [](QByteArray& b) { b[10] = 'X'; }); },
         "Archiv/2026/Rechnung_322.pdf"},
        {"a file cut short",
         [](Archive& a) { rewrite(a.file("Archiv/2027/Abschlagsrechnung_323.pdf"), [](QByteArray& b) { b.chop(1); }); },
         "Abschlagsrechnung_323.pdf"},
        {"a removed file", [](Archive& a) { QFile::remove(a.file("Archiv/2026/Rechnung_322.pdf")); },
         "Rechnung_322.pdf“ (Eintrag 1 (Rechnung 322)): sie fehlt"},
        {"a file put into the archive by hand",
         [](Archive& a) {
             // A file with no matching log entry must be reported even though every logged entry
             // still checks out.
             QFile f(a.file("Archiv/2026/Rechnung_999.pdf"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("x");
         },
         "Rechnung_999.pdf“: sie liegt im Archiv, hat aber keinen Eintrag"},
        {"an edited archive entry",
         [](Archive& a) { editEntry(a.db, handles::archiveLog, 2, archiveLog::NR, "324"); },
         "Eintrag 2 (Abschlagsrechnung 324): die Felder des Eintrags wurden nach dem Schreiben geändert"},
        {"an archive entry with a hash made to fit",
         [](Archive& a) {
             // Whoever changes an entry and its own hash still breaks the next one's link.
             dbf::Table& t = a.db.openTable(handles::archiveLog);
             t.goTo(1);
             t.edit();
             // Overwriting only HASH makes entry 1 fail its own field check, and that failure is
             // reported before the broken link to entry 2.
             t.setText(archiveLog::HASH, QString(64, QLatin1Char('0')));
             t.post();
         },
         "Eintrag 1 (Rechnung 322): die Felder"},
        {"a deleted archive entry",
         [](Archive& a) {
             dbf::Table& t = a.db.openTable(handles::archiveLog);
             t.goTo(3);
             // An entry flagged as deleted is reported as such rather than skipped, because the
             // chain must keep every entry.
             t.deleteRecord();
         },
         "Eintrag 3 (Duplikat gedruckt 322): der Eintrag ist als gelöscht markiert"},
        {"an edited change-log entry",
         [](Archive& a) { editEntry(a.db, handles::changeLog, 1, changeLog::NEU, "RZAHL=10.00"); },
         "Änderungsprotokoll (AENDLOG.DBF), Eintrag 1 (Zahlung, OP.DBF RNR=322)"},
        {"a change-log entry taken out of the chain",
         [](Archive& a) { editEntry(a.db, handles::changeLog, 2, changeLog::VORHASH, ""); },
         "Eintrag 2 (Mahnstufe, OP.DBF RNR=322): der Hash des vorigen Eintrags stimmt nicht"},
    };
    // Each case gets a fresh Archive, so no tampering carries over. Only part of the message is
    // compared, enough to show which break was named first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Archive a;
        c.tamper(a);
        const ArchiveCheck check = checkArchive(a.db);
        EXPECT_FALSE(check.whole);
        EXPECT_TRUE(check.firstBreak.contains(QString::fromUtf8(c.named))) << check.firstBreak.toStdString();
    }
}

TEST(ChangeLog, KeepsOnlyTheFieldsThatDifferWithTheirValuesBeforeAndAfter) {
    testsupport::TempDir dir;
    Database db(dir.path());
    db.open();
    dbf::Table& op = db.openTable(handles::openItems);
    op.append();
    op.setInteger(openItems::RNR, 322);
    op.setNumber(openItems::RBETRAG, 119);
    op.setNumber(openItems::ROFFEN, 119);
    op.setDate(openItems::RDAT, QDate(2026, 12, 14));
    op.post();
    const QStringList fields{openItems::RNR, openItems::RDAT, openItems::RBETRAG, openItems::ROFFEN};
    const FieldValues before = fieldValues(op, fields);
    // describe joins name=value pairs with "; ", writes the date in ISO form and the amounts with
    // two decimals.
    EXPECT_EQ(describe(before), "RNR=322; RDAT=2026-12-14; RBETRAG=119.00; ROFFEN=119.00");
    // Identical value lists make logDifference return false and write no entry.
    EXPECT_FALSE(logDifference(db, "OP.DBF", "RNR=322", "Korrektur", before, before)) << "nothing changed";
    op.edit();
    op.setNumber(openItems::ROFFEN, 19.125);
    op.post();
    // Only ROFFEN changed, so ALT and NEU hold that field alone. The new value 19.125 keeps all
    // three decimals, while the old 119 shows as 119.00.
    EXPECT_TRUE(logDifference(db, "OP.DBF", "RNR=322", "Korrektur", before, fieldValues(op, fields)));
    dbf::Table& log = db.openTable(handles::changeLog);
    ASSERT_EQ(log.recordCount(), 1);
    log.goTo(1);
    EXPECT_EQ(log.text(changeLog::ALT).trimmed(), "ROFFEN=119.00");
    EXPECT_EQ(log.text(changeLog::NEU).trimmed(), "ROFFEN=19.125");
    EXPECT_EQ(log.text(changeLog::VORGANG).trimmed(), "Korrektur");
    // Machine and user names are filled in by the logging itself; only that they are non-empty is
    // checked.
    EXPECT_FALSE(log.text(changeLog::RECHNER).trimmed().isEmpty());
    EXPECT_FALSE(log.text(changeLog::BENUTZER).trimmed().isEmpty());
}
