#include "dbf/folderlock.h"
#include "dbf/journal.h"
#include "dbf/table.h"
#include "support/dbfhelp.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

using namespace dbf;

namespace {

void makeFolder(const QString& dir) {
    Table::create(QDir(dir).filePath("AUFTRAG.DBF"),
                  {numField("NR", 8), numField("SUMME", 18, 6), memoField("NOTIZ")}, TableLevel::DBase3);
    Table::create(QDir(dir).filePath("POSITION.DBF"), {numField("AUF_NR", 8), memoField("TEXT")},
                  TableLevel::DBase4);
    Table::create(QDir(dir).filePath("TEXT.DBF"), {charField("NR", 10)}, TableLevel::DBase3);
    Table jobs(QDir(dir).filePath("AUFTRAG.DBF")), positions(QDir(dir).filePath("POSITION.DBF")),
        texts(QDir(dir).filePath("TEXT.DBF"));
    jobs.open();
    positions.open();
    texts.open();
    for (int i = 1; i <= 30; ++i) {
        jobs.append();
        jobs.setInteger("NR", i);
        jobs.setNumber("SUMME", i * 10.5);
        jobs.setText("NOTIZ", QString("Auftrag %1").arg(i));
        jobs.post();
        positions.append();
        positions.setInteger("AUF_NR", i);
        positions.setText("TEXT", QString("Position zu %1").arg(i));
        positions.post();
        texts.append();
        texts.setText("NR", QString("T%1").arg(i));
        texts.post();
    }
}

// What the component reads from the folder: every record of every table, deleted ones marked.
QStringList readFolder(const QString& dir) {
    QStringList out;
    for (const char* name : {"AUFTRAG.DBF", "POSITION.DBF", "TEXT.DBF"}) {
        Table t(QDir(dir).filePath(name));
        t.open();
        out << name;
        for (int r = 1; r <= t.recordCount(); ++r) {
            t.goTo(r);
            QStringList fields;
            for (int i = 0; i < int(t.fields().size()); ++i)
                fields << t.field(i).text();
            out << (t.isDeleted() ? "*" : " ") + fields.join('|');
        }
    }
    return out;
}

int runChild(const QString& dir, const QStringList& extra, int killAfterMs = -1) {
    QProcess child;
    child.start(CRASH_CHILD, QStringList{dir} + extra);
    if (!child.waitForStarted()) return -1;
    if (killAfterMs >= 0) {
        QThread::msleep(killAfterMs);
        child.kill();
    }
    child.waitForFinished(60000);
    return child.exitCode();
}

TEST(CrashSafety, AKilledTransactionLeavesBeforeOrAfterNeverAMix) {
    testsupport::TempDir base;
    const QString beforeDir = base.file("before"), afterDir = base.file("after");
    QDir().mkpath(beforeDir);
    QDir().mkpath(afterDir);
    makeFolder(beforeDir);
    makeFolder(afterDir);
    const QStringList before = readFolder(beforeDir);
    ASSERT_EQ(runChild(afterDir, {"0"}), 0);
    const QStringList after = readFolder(afterDir);
    ASSERT_NE(before, after);

    int sawBefore = 0, sawAfter = 0;
    QRandomGenerator rng(20261213);
    // Kills right after each step of the work, then at random moments.
    QList<int> steps;
    for (int s = 1; s <= 80; ++s)
        steps << s;
    for (int round = 0; round < steps.size() + 25; ++round) {
        const QString dir = base.file(QString("run%1").arg(round));
        QDir().mkpath(dir);
        makeFolder(dir);
        if (round < steps.size())
            runChild(dir, {QString::number(steps[round])});
        else
            runChild(dir, {"-1"}, rng.bounded(0, 40));
        Journal::recover(dir);
        EXPECT_FALSE(QFile::exists(QDir(dir).filePath(Journal::fileName())));
        QStringList now;
        try {
            now = readFolder(dir);
        } catch (const Error& e) {
            ADD_FAILURE() << "round " << round << ": " << e.message().toStdString();
            continue;
        }
        if (now == before)
            ++sawBefore;
        else if (now == after)
            ++sawAfter;
        else
            ADD_FAILURE() << "round " << round << " left a mixed state";
        QDir(dir).removeRecursively();
    }
    EXPECT_GT(sawBefore, 0);
    EXPECT_GT(sawAfter, 0);
}

// A death just before each system call through which the work reaches the disk (each write, each
// sync of a table, of the journal and of the folder, the void mark that commits, the removal of the
// journal): the next open finds the state before or after, never a mix, and no journal with content.
TEST(CrashSafety, ADeathAtEverySystemCallLeavesBeforeOrAfter) {
    testsupport::TempDir base;
    const QString beforeDir = base.file("before"), afterDir = base.file("after");
    QDir().mkpath(beforeDir);
    QDir().mkpath(afterDir);
    makeFolder(beforeDir);
    makeFolder(afterDir);
    const QStringList before = readFolder(beforeDir);
    QProcess counter;
    counter.start(CRASH_CHILD, {afterDir, "count"});
    ASSERT_TRUE(counter.waitForFinished(60000));
    ASSERT_EQ(counter.exitCode(), 0);
    const QStringList counts = QString::fromLatin1(counter.readAllStandardOutput()).simplified().split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(counts.size(), 7);
    // The work reaches the disk in many writes, syncs the journal more than once, commits once.
    EXPECT_GT(counts[0].toInt(), 10);
    EXPECT_GE(counts[2].toInt(), 2);
    EXPECT_EQ(counts[3].toInt(), 1);
    const QStringList after = readFolder(afterDir);
    int sawBefore = 0, sawAfter = 0;
    for (int op = 0; op < counts.size(); ++op) {
        const int calls = counts[op].toInt();
        // Every call of the rarer kinds; of the many writes the first ones, the last ones and some between.
        QList<int> at;
        for (int n = 0; n < calls; ++n)
            if (calls <= 12 || n < 4 || n >= calls - 4 || n % (calls / 6 + 1) == 0) at << n;
        for (int n : at) {
            SCOPED_TRACE(QString("op %1, call %2 of %3").arg(op).arg(n + 1).arg(calls).toStdString());
            const QString dir = base.file(QString("op%1-%2").arg(op).arg(n));
            QDir().mkpath(dir);
            makeFolder(dir);
            runChild(dir, {"crash", QString::number(op), QString::number(n)});
            Journal::recover(dir);
            QStringList now;
            try {
                now = readFolder(dir);
            } catch (const Error& e) {
                ADD_FAILURE() << e.message().toStdString();
                continue;
            }
            if (now == before)
                ++sawBefore;
            else if (now == after)
                ++sawAfter;
            else
                ADD_FAILURE() << "a mixed state";
            QDir(dir).removeRecursively();
        }
    }
    EXPECT_GT(sawBefore, 0);
    EXPECT_GT(sawAfter, 0);
}

// Another program (a second start, a dump) opening the folder while a transaction of the first is
// going on must neither roll that transaction back nor read its half-written pages: it waits for the
// transaction's end or says why it cannot read.
TEST(LiveTransaction, AnotherProgramWaitsOrRefusesAndTheTransactionStaysWhole) {
    testsupport::TempDir base;
    const QString quietDir = base.file("quiet"), busyDir = base.file("busy");
    QDir().mkpath(quietDir);
    QDir().mkpath(busyDir);
    makeFolder(quietDir);
    makeFolder(busyDir);
    const QStringList before = readFolder(busyDir);
    ASSERT_EQ(runChild(quietDir, {"slow"}), 0);
    const QStringList after = readFolder(quietDir);
    ASSERT_NE(before, after);

    for (const bool waitForIt : {false, true}) {
        SCOPED_TRACE(waitForIt ? "reader waits" : "reader refuses");
        const QString dir = base.file(waitForIt ? "busy2" : "busy");
        QDir().mkpath(dir);
        if (waitForIt) makeFolder(dir);
        QProcess child;
        child.start(CRASH_CHILD, {dir, "slow"});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForReadyRead(30000));
        ASSERT_EQ(child.readLine().trimmed(), "begun");
        ASSERT_TRUE(QFile::exists(QDir(dir).filePath(Journal::fileName())));

        FolderLock::setWaits(waitForIt ? 60000 : 100, 30000);
        if (waitForIt) {
            EXPECT_EQ(readFolder(dir), after);
        } else {
            try {
                readFolder(dir);
                ADD_FAILURE() << "read the folder in the middle of another program's transaction";
            } catch (const Error& e) {
                EXPECT_TRUE(e.message().contains("gerade von einem anderen Programm geändert"))
                    << e.message().toStdString();
            }
            // The open of the folder left the live journal alone (the child is still in its pause).
            EXPECT_TRUE(QFile::exists(QDir(dir).filePath(Journal::fileName())));
        }
        FolderLock::setWaits(10000, 30000);
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        EXPECT_FALSE(QFile::exists(QDir(dir).filePath(Journal::fileName())));
        EXPECT_EQ(readFolder(dir), after);
    }
}

} // namespace
