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

} // namespace
