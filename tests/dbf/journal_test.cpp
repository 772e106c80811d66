#include "dbf/journal.h"
#include "dbf/table.h"
#include "dbf/tablefile.h"
#include "support/dbfhelp.h"
#include "support/tempdir.h"

#include <QFile>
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
    EXPECT_TRUE(Journal::recover(dir.path()));
    QFile f(dir.file("A.DBF"));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

} // namespace
