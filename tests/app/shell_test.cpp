#include "../ui/qstring_printer.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct Result {
    int code = -1;
    QString out, err;
};

Result orbantis(const QStringList& args) {
    QProcess p;
    p.setProgram(QStringLiteral(ORBANTIS_EXE));
    p.setArguments(args);
    p.start();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(Commands, DemoWritesAFolderOnceAndDumpPrintsUtf8Csv) {
    testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("firma"));
    const Result demo = orbantis({QStringLiteral("demo"), folder});
    EXPECT_EQ(demo.code, 0) << demo.err.toStdString();
    EXPECT_TRUE(demo.out.contains(QStringLiteral("Demo-Firma")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/RECHN_NR.DBF")));

    const Result again = orbantis({QStringLiteral("demo"), folder});
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("Demo-Firma konnte nicht angelegt werden")));

    const Result dump = orbantis({QStringLiteral("dump"), folder + QStringLiteral("/PERSONAL.dbf")});
    EXPECT_EQ(dump.code, 0) << dump.err.toStdString();
    EXPECT_TRUE(dump.out.startsWith(QStringLiteral("DELETED,NR,NAME,LOHN,ZEIT,FAKTUR\r\n")));
    EXPECT_TRUE(dump.out.contains(QStringLiteral("Schäfer"))); // UTF-8 out of a Windows-1252 file
}

TEST(Commands, ErrorsGiveAGermanMessageAndANonZeroCode) {
    testsupport::TempDir dir;
    QFile bad(dir.file(QStringLiteral("KAPUTT.DBF")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("keine dBase-Datei");
    bad.close();
    struct Case {
        QStringList args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{"dump", dir.file("KAPUTT.DBF")}, 1, "konnte nicht gelesen werden"},
        {{"dump", dir.file("FEHLT.DBF")}, 1, "konnte nicht gelesen werden"},
        {{"dump"}, 2, "Aufruf: orbantis dump DATEI"},
        {{"demo"}, 2, "Aufruf: orbantis demo ORDNER"},
        {{"gibtsnicht"}, 2, "Unbekannter Befehl: gibtsnicht"},
        {{"--data"}, 2, "Unbekannter Aufruf"},
    };
    for (const auto& c : cases) {
        const Result r = orbantis(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty() || c.code == 1) << r.out.toStdString();
    }
}

} // namespace

namespace {

// The documents print without a display: the measurement printout of a demo job into a PDF.
TEST(Commands, PrintWritesTheMeasurementPrintoutIntoAPdf) {
    testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("firma"));
    ASSERT_EQ(orbantis({QStringLiteral("demo"), folder}).code, 0);
    const QString pdf = dir.file(QStringLiteral("aufmass.pdf"));
    const Result print = orbantis({QStringLiteral("print"), QStringLiteral("--data"), folder, QStringLiteral("aufmass"),
                                   QStringLiteral("244"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(print.code, 0) << print.err.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains(QStringLiteral("244"))) << content.toStdString();
    const Result unknown = orbantis({QStringLiteral("print"), QStringLiteral("--data"), folder, QStringLiteral("aufmass"),
                                     QStringLiteral("99999"), QStringLiteral("--pdf"), pdf + ".x"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_FALSE(unknown.err.isEmpty());
}

} // namespace
