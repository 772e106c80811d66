#pragma once

// The program as a command-line user starts it, and what the tests of its sub-commands compare.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace apptest {

struct Result {
    int code = -1;
    QString out, err;
};

// The program as a command-line user starts it; env, when given, is its whole environment.
inline Result orbantis(const QStringList& args,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(QStringLiteral(ORBANTIS_EXE));
    p.setArguments(args);
    p.start();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// What a program may not change when it only finds the folder taken: every table, memo and index
// file with its bytes and its time.
inline QMap<QString, QPair<QByteArray, QDateTime>> tableFiles(const QString& folder) {
    QMap<QString, QPair<QByteArray, QDateTime>> files;
    for (const QFileInfo& info :
         QDir(folder).entryInfoList({"*.DBF", "*.DBT", "*.NDX", "*.dbf", "*.dbt"}, QDir::Files)) {
        QFile f(info.filePath());
        f.open(QIODevice::ReadOnly);
        files.insert(info.fileName(), {f.readAll(), info.lastModified()});
    }
    return files;
}

inline QProcessEnvironment offscreen() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Starts the desktop program (offscreen) on a folder and waits until it holds the folder.
inline std::unique_ptr<QProcess> startProgram(const QString& folder) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(offscreen());
    p->setProgram(QStringLiteral(ORBANTIS_EXE));
    p->setArguments({QStringLiteral("--data"), folder});
    p->start();
    EXPECT_TRUE(p->waitForStarted());
    // The holder writes its process number into the lock file once the folder is its own.
    const QString pid = QString::number(p->processId());
    for (int i = 0; i < 600 && p->state() == QProcess::Running; ++i) {
        QFile lock(folder + QStringLiteral("/orbantis.lock"));
        if (lock.open(QIODevice::ReadOnly) && QString::fromUtf8(lock.readAll()).split('\n').value(2) == pid)
            return p;
        QThread::msleep(100);
    }
    ADD_FAILURE() << "the program did not take its folder: " << p->readAllStandardError().toStdString();
    return p;
}

} // namespace apptest
