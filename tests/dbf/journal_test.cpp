#include "dbf/journal.h"
#include "dbf/table.h"
#include "files/oserror.h"
#include "files/syscalls.h"
#include "dbf/tablefile.h"
#include "support/dbfhelp.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbf;
using testsupport::rows;

namespace {

struct Folder {
    testsupport::TempDir dir;
    Table a, b;
    Folder() {
        Table::create(dir.file("A.DBF"), {charField("K", 10), numField("N", 10, 2), memoField("M")},
                      TableLevel::DBase4);
        Table::create(dir.file("B.DBF"), {charField("K", 10)}, TableLevel::DBase3);
        a.setPath(dir.file("A.DBF"));
        a.defineOrder("K", "K");
        b.setPath(dir.file("B.DBF"));
        a.open();
        b.open();
        for (int i = 0; i < 5; ++i) {
            a.append();
            a.setText("K", QString("A%1").arg(i));
            a.setNumber("N", i);
            a.setText("M", QString("Memo %1").arg(i));
            a.post();
        }
        b.append();
        b.setText("K", "B0");
        b.post();
    }
    QStringList state() {
        QStringList s = rows(a);
        s << "--" << rows(b);
        return s;
    }
    void change() {
        a.first();
        a.setText("K", "Z0");
        a.setText("M", QString(2000, 'm'));
        a.post();
        a.next();
        a.deleteRecord();
        for (int i = 0; i < 50; ++i) {
            a.append();
            a.setText("K", QString("N%1").arg(i));
            a.setText("M", "neu");
            a.post();
        }
        b.emptyTable();
        b.append();
        b.setText("K", "B9");
        b.post();
    }
};

TEST(Transaction, RollbackRestoresEveryTableAndItsOrders) {
    Folder f;
    f.a.selectOrder("K");
    const QStringList before = f.state();
    {
        Transaction tx(Journal::forDirectory(f.dir.path()));
        f.change();
        EXPECT_NE(f.state(), before);
        EXPECT_TRUE(QFile::exists(f.dir.file(Journal::fileName())));
    } // no commit: an error in the middle of the work
    EXPECT_EQ(f.state(), before);
    EXPECT_FALSE(QFile::exists(f.dir.file(Journal::fileName())));
    // The handles keep working on the restored files.
    f.a.append();
    f.a.setText("K", "A9");
    f.a.post();
    EXPECT_EQ(f.a.recordCount(), 6);
}

TEST(Transaction, CommitKeepsEverythingAndRemovesTheJournal) {
    Folder f;
    {
        Transaction tx(Journal::forDirectory(f.dir.path()));
        f.change();
        tx.commit();
    }
    const QStringList after = f.state();
    EXPECT_FALSE(QFile::exists(f.dir.file(Journal::fileName())));
    f.a.close();
    f.b.close();
    f.a.open();
    f.b.open();
    EXPECT_EQ(f.state(), after);
    EXPECT_EQ(f.a.recordCount(), 55);
}

TEST(Transaction, AHandleClosedInsideKeepsItsChangesAndRollbackStillUndoesThem) {
    for (bool commit : {true, false}) {
        Folder f;
        const QStringList before = f.state();
        {
            Transaction tx(Journal::forDirectory(f.dir.path()));
            f.change();
            f.a.close(); // the last handle on the file: it goes away inside the transaction
            f.b.close();
            if (commit) tx.commit();
        }
        f.a.open();
        f.b.open();
        if (commit) {
            EXPECT_EQ(f.a.recordCount(), 55);
            EXPECT_EQ(testsupport::column(f.b, "K"), QStringList({"B9"}));
        } else {
            EXPECT_EQ(f.state(), before);
        }
    }
}

TEST(Transaction, AnInnerRollbackUndoesTheOuterAndItsCommitFails) {
    Folder f;
    const QStringList before = f.state();
    auto journal = Journal::forDirectory(f.dir.path());
    Transaction outer(journal);
    f.change();
    {
        Transaction inner(journal);
        f.a.append();
        f.a.setText("K", "innen");
        f.a.post();
    }
    EXPECT_EQ(f.state(), before);
    EXPECT_THROW(outer.commit(), Error);
}

TEST(Transaction, ALeftOverJournalIsRolledBackWhenTheFolderIsOpened) {
    testsupport::TempDir dir;
    Table::create(dir.file("A.DBF"), {charField("K", 10)}, TableLevel::DBase3);
    {
        Table t(dir.file("A.DBF"));
        t.open();
        t.append();
        t.setText("K", "vorher");
        t.post();
    }
    QByteArray before;
    {
        QFile f(dir.file("A.DBF"));
        f.open(QIODevice::ReadOnly);
        before = f.readAll();
    }
    // A child process writes inside a transaction and dies before commit.
    const pid_t pid = ::fork();
    if (pid == 0) {
        auto journal = Journal::forDirectory(dir.path());
        journal->begin();
        Table t(dir.file("A.DBF"));
        t.open();
        t.setText("K", "nachher");
        t.post();
        for (int i = 0; i < 100; ++i) {
            t.append();
            t.setText("K", "x");
            t.post();
        }
        // Force the changes out to the file, as memory pressure would.
        t.file().flush();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(QFile::exists(dir.file(Journal::fileName())));
    EXPECT_TRUE(Journal::recover(dir.path()));
    QFile f(dir.file("A.DBF"));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(Journal::recover(dir.path()));
}

TEST(Transaction, AJournalCutOffWhileBeingWrittenIsIgnoredWhereItEnds) {
    testsupport::TempDir dir;
    Table::create(dir.file("A.DBF"), {charField("K", 10)}, TableLevel::DBase3);
    QFile j(dir.file(Journal::fileName()));
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    // An entry cut short: kind, name length 5, "A.DBF", then only part of the offset.
    QByteArray cut("ORBJRNL1B");
    cut.append(char(5)).append(char(0)).append("A.DBF").append(QByteArray(8, '\0')).append("\xff\xff");
    j.write(cut);
    j.close();
    const QByteArray before = [&] {
        QFile f(dir.file("A.DBF"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Nothing complete to undo: the journal is void, goes, and leaves the table as it is.
    EXPECT_FALSE(Journal::recover(dir.path()));
    EXPECT_FALSE(QFile::exists(dir.file(Journal::fileName())));
    QFile f(dir.file("A.DBF"));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

// Each way the disk can fail on the way to a commit: the transaction fails with the reason, this
// program reads "before" at once, and so does the next program that opens the folder. A removal of
// the journal that fails after the journal was made void is no failure: the commit stands and the
// next open leaves it alone.
TEST(CommitFailures, EachLeavesBeforeAndSaysWhyExceptAnUntidiedVoidJournal) {
    using files::sys::Op;
    struct Case {
        const char* what;
        Op op;
        int err;
        QString pathPart;
        int skip;
        bool commits;
    } cases[] = {
        {"fsync of a table", Op::SyncData, EIO, "A.DBF", 0, false},
        {"fsync of a memo file", Op::SyncData, EIO, "A.DBT", 0, false},
        {"fsync of the journal at its start", Op::SyncJournal, EIO, "", 0, false},
        {"fsync of the journal before the tables", Op::SyncJournal, EIO, "", 1, false},
        {"the void mark not written", Op::MarkJournal, ENOSPC, "", 0, false},
        {"fsync of the void mark", Op::SyncJournal, EIO, "", -1, false}, // the last one
        {"fsync of the folder for the new journal", Op::SyncFolder, EIO, "", 0, false},
        {"a full disk while the journal is written", Op::Write, ENOSPC, "orbantis.journal", 1, false},
        {"a removal of the void journal", Op::Unlink, EBUSY, "orbantis.journal", 0, true},
    };
    // How many times the journal is synced in this transaction: the last is the one of its void mark.
    qint64 journalSyncs = 0;
    {
        Folder f;
        const qint64 start = files::sys::calls(Op::SyncJournal);
        Transaction tx(Journal::forDirectory(f.dir.path()));
        f.change();
        tx.commit();
        journalSyncs = files::sys::calls(Op::SyncJournal) - start;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        const QStringList before = f.state();
        QStringList after;
        QString message;
        files::sys::injectFault(c.op, c.err, c.skip < 0 ? int(journalSyncs - 1) : c.skip, false, c.pathPart);
        try {
            Transaction tx(Journal::forDirectory(f.dir.path()));
            f.change();
            after = f.state();
            tx.commit();
        } catch (const Error& e) {
            message = e.message();
        }
        files::sys::clearFaults();
        if (c.commits) {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
            EXPECT_EQ(f.state().join('\n').toStdString(), after.join('\n').toStdString());
            EXPECT_TRUE(QFile::exists(f.dir.file(Journal::fileName()))); // void, left for the next one
        } else {
            EXPECT_FALSE(message.isEmpty());
            EXPECT_TRUE(message.contains(files::osErrorText(c.err))) << message.toStdString();
            EXPECT_EQ(f.state().join('\n').toStdString(), before.join('\n').toStdString());
        }
        // The next program on the folder.
        f.a.close();
        f.b.close();
        EXPECT_FALSE(Journal::recover(f.dir.path()));
        EXPECT_FALSE(QFile::exists(f.dir.file(Journal::fileName())));
        f.a.open();
        f.b.open();
        EXPECT_EQ(f.state().join('\n').toStdString(), (c.commits ? after : before).join('\n').toStdString());
    }
}

// A rollback whose journal can neither be removed nor made void leaves the old bytes there for the
// next start to apply again: from then on this program writes nothing, or that start would undo it.
TEST(CommitFailures, AJournalThatCannotBeRemovedStopsFurtherWrites) {
    using files::sys::Op;
    Folder f;
    const QStringList before = f.state();
    files::sys::injectFault(Op::Unlink, EPERM, 0, true, "orbantis.journal");
    files::sys::injectFault(Op::Truncate, EPERM, 0, true, "orbantis.journal");
    {
        Transaction tx(Journal::forDirectory(f.dir.path()));
        f.change();
    }
    files::sys::clearFaults();
    EXPECT_EQ(f.state(), before);
    f.a.first();
    try {
        f.a.setText("K", "danach");
        f.a.post();
        ADD_FAILURE() << "wrote after a rollback that could not remove its journal";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("beenden Sie das Programm")) << e.message().toStdString();
    }
}

// A crash after a transaction created a file beside the tables: the next open removes the file with
// the rest of the transaction and says what was undone.
TEST(CommitFailures, RecoveryRemovesTheFilesOfTheTransactionAndNamesIt) {
    testsupport::TempDir dir;
    Table::create(dir.file("A.DBF"), {charField("K", 10)}, TableLevel::DBase3);
    QDir().mkpath(dir.file("Ausdrucke"));
    const pid_t pid = ::fork();
    if (pid == 0) {
        auto journal = Journal::forDirectory(dir.path());
        journal->begin();
        journal->describe("Die Buchung der Rechnung 322");
        Table t(dir.file("A.DBF"));
        t.open();
        t.append();
        t.setText("K", "x");
        t.post();
        journal->willCreate(dir.file("Ausdrucke/Rechnung_322.pdf"));
        QFile pdf(dir.file("Ausdrucke/Rechnung_322.pdf"));
        pdf.open(QIODevice::WriteOnly);
        pdf.write("%PDF");
        pdf.close();
        t.file().flush();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(QFile::exists(dir.file("Ausdrucke/Rechnung_322.pdf")));
    auto journal = Journal::forDirectory(dir.path());
    EXPECT_TRUE(journal->recovery().rolledBack);
    EXPECT_EQ(journal->recovery().message(), "Die Buchung der Rechnung 322 wurde nicht abgeschlossen und ist zurückgenommen.");
    EXPECT_FALSE(QFile::exists(dir.file("Ausdrucke/Rechnung_322.pdf")));
    Table t(dir.file("A.DBF"));
    t.open();
    EXPECT_EQ(t.recordCount(), 0);
}

} // namespace
