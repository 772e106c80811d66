#pragma once

// Bookings killed in the middle: a child process books on a copy of a prepared folder and kills
// itself after its n-th written record. Whatever n, the next opening of the folder must find every
// table as it was before the booking; a child that is not killed must change them.

#include "fixture.h"
#include "support/dbfhelp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace fixture {

// The tables a booking writes, record by record, as the next program start finds them.
inline std::map<QString, QStringList> snapshot(const QString& folder) {
    store::Database db(folder);
    db.open();
    std::map<QString, QStringList> out;
    for (const char* h : {"Dbf1", "Dbf2", "Dbf4", "Dbf5", "Dbf7", "Dbf9b", "Dbf9h", "Dbf9i", "Dbf9j"}) {
        dbf::Table t(db.table(QString::fromLatin1(h)).path());
        t.open();
        out[QString::fromLatin1(h)] = testsupport::rows(t);
    }
    return out;
}

// Runs the child (program path) on copies of the fixture's folder, after prepare has added what the
// booking needs.
inline void expectAllOrNothing(const QString& child, const std::function<void(store::Database&)>& prepare = {}) {
    testsupport::TempDir base;
    auto prepared = [&](const QString& name) {
        const QString dir = base.file(name);
        QDir().mkpath(dir);
        Folder f;
        if (prepare) prepare(f.db);
        f.db.closeAll(); // everything on disk before it is copied
        for (const QString& file : QDir(f.dir.path()).entryList(QDir::Files))
            QFile::copy(QDir(f.dir.path()).filePath(file), QDir(dir).filePath(file));
        return dir;
    };
    const QString whole = prepared("whole");
    const auto before = snapshot(whole);
    QProcess full;
    full.start(child, {whole});
    ASSERT_TRUE(full.waitForFinished(60000));
    ASSERT_EQ(full.exitCode(), 0) << full.readAllStandardError().toStdString();
    const int writes = full.readAllStandardOutput().trimmed().toInt();
    ASSERT_GT(writes, 5);
    const auto after = snapshot(whole);
    ASSERT_NE(after, before);

    for (int dieAfter = 1; dieAfter <= writes; ++dieAfter) {
        SCOPED_TRACE(dieAfter);
        const QString dir = prepared(QString("killed%1").arg(dieAfter));
        QProcess killed;
        killed.start(child, {dir, QString::number(dieAfter)});
        ASSERT_TRUE(killed.waitForFinished(60000));
        EXPECT_EQ(killed.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(snapshot(dir), before);
    }
}

} // namespace fixture
