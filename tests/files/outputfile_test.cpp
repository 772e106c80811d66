#include "files/datafolder.h"
#include "files/oserror.h"
#include "files/outputfile.h"
#include "files/syscalls.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Whatever is in the folder besides the named files (a temporary file left behind would show here).
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Every kind of file a data folder keeps is refused as the target of an output, in any letter case
// and also when the target is a link that leads to one; the file keeps its bytes.
TEST(DataFolderFiles, AreNeverTheTargetOfAnOutput) {
    testsupport::TempDir data, other;
    files::protectDataFolder(data.path());
    const QStringList own = {"RECHNUNG.DBF", "rech02.dbt", "TITNR.NDX", "kunden.mdx",
                             ".MATERIAL.MATNR.order", "orbantis.journal", "orbantis.lock", "TEXT.fpt"};
    for (const QString& name : own) {
        SCOPED_TRACE(name.toStdString());
        put(data.file(name), "Tabelle");
        QString error;
        EXPECT_FALSE(files::writeFile(data.file(name), "%PDF-1.4", &error));
        EXPECT_TRUE(error.contains("Datei des Datenordners")) << error.toStdString();
        EXPECT_EQ(contentOf(data.file(name)), "Tabelle");
        // Reached through a link outside the folder.
        const QString link = other.file(name + ".pdf");
        ASSERT_TRUE(QFile::link(data.file(name), link));
        EXPECT_FALSE(files::writeFile(link, "%PDF-1.4", &error));
        EXPECT_EQ(contentOf(data.file(name)), "Tabelle");
    }
    // A link to the data folder itself, with a table's name after it.
    ASSERT_TRUE(QFile::link(data.path(), other.file("daten")));
    put(data.file("OP.DBF"), "Tabelle");
    EXPECT_FALSE(files::writeFile(other.file("daten/OP.DBF"), "x"));
    EXPECT_EQ(contentOf(data.file("OP.DBF")), "Tabelle");
    // Other files may go into the data folder, and tables of other folders are no data folder's.
    EXPECT_TRUE(files::writeFile(data.file("Liste.pdf"), "%PDF"));
    EXPECT_TRUE(files::writeFile(other.file("KOPIE.DBF"), "x"));
}

TEST(OutputFile, RefusesFoldersDevicesAndFilesItMayNotWrite) {
    testsupport::TempDir dir;
    QDir().mkpath(dir.file("ordner"));
    QString error;
    EXPECT_FALSE(files::writeFile(dir.file("ordner"), "x", &error));
    EXPECT_TRUE(error.contains("ist ein Ordner")) << error.toStdString();
    EXPECT_FALSE(files::writeFile("/dev/null", "x", &error));
    EXPECT_TRUE(error.contains("keine gewöhnliche Datei")) << error.toStdString();
    EXPECT_FALSE(files::writeFile(dir.file("fehlt/x.pdf"), "x", &error));
    EXPECT_TRUE(error.contains("nicht vorhanden")) << error.toStdString();
    EXPECT_FALSE(files::writeFile("", "x", &error));
    put(dir.file("alt.pdf"), "alt");
    EXPECT_FALSE(files::writeFile(dir.file("alt.pdf"), "neu", &error, files::OutputFile::Replace::Never));
    EXPECT_EQ(contentOf(dir.file("alt.pdf")), "alt");
    EXPECT_EQ(entries(dir.path()), QStringList({"alt.pdf"}));
}

// A disk that fills up, refuses the sync or the rename: the target stays as it was, nothing else is
// left in the folder, and the message says what happened in words, not with a temporary file's name.
TEST(OutputFile, AFailureOnTheWayLeavesTheTargetAsItWas) {
    using files::sys::Op;
    struct Case {
        const char* what;
        Op op;
        int err;
        const char* says;
    } cases[] = {
        {"full disk", Op::Write, ENOSPC, "Der Datenträger ist voll"},
        {"sync refused", Op::SyncData, EIO, "Ein-/Ausgabefehler"},
        {"rename refused", Op::Rename, EACCES, "Keine Berechtigung"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        put(dir.file("Rechnung.pdf"), "die alte Rechnung");
        files::sys::injectFault(c.op, c.err);
        QString error;
        const bool ok = files::writeFile(dir.file("Rechnung.pdf"), QByteArray(100000, 'x'), &error);
        files::sys::clearFaults();
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
        EXPECT_FALSE(error.contains(".tmp")) << error.toStdString();
        EXPECT_EQ(contentOf(dir.file("Rechnung.pdf")), "die alte Rechnung");
        EXPECT_EQ(entries(dir.path()), QStringList({"Rechnung.pdf"}));
    }
}

// The same with a real limit of the system: a process that may write no file above 16 KB (as a
// 16 KB disk would let it) gets no cut file.
TEST(OutputFile, ARealSizeLimitLeavesNoCutFile) {
    testsupport::TempDir dir;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16384, 16384};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString error;
        const bool ok = files::writeFile(dir.file("gross.pdf"), QByteArray(100000, 'x'), &error);
        ::_exit(!ok && error.contains(files::osErrorText(EFBIG)) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(entries(dir.path()).isEmpty()) << entries(dir.path()).join(", ").toStdString();
}

TEST(OutputFile, ReplacesWholeAndFollowsALinkToItsFile) {
    testsupport::TempDir dir;
    put(dir.file("ziel.xml"), "alt");
    ASSERT_TRUE(QFile::link(dir.file("ziel.xml"), dir.file("verweis.xml")));
    EXPECT_TRUE(files::writeFile(dir.file("verweis.xml"), "neu"));
    EXPECT_EQ(contentOf(dir.file("ziel.xml")), "neu");
    EXPECT_TRUE(QFileInfo(dir.file("verweis.xml")).isSymLink());
    EXPECT_TRUE(files::copyFile(dir.file("ziel.xml"), dir.file("kopie.xml")));
    EXPECT_EQ(contentOf(dir.file("kopie.xml")), "neu");
}

} // namespace
