// What a hostile day in an office does to the program's edges: outputs pointed at the data folder,
// full disks, tables cut short, lock files that cannot be used, damaged fields, reading commands
// beside a running program, invoices printed and not booked.
#include "../ui/qstring_printer.h"
#include "commandline.h"
#include "support/tempdir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using apptest::orbantis;
using apptest::Result;

namespace {

// The demo firm, written once for the whole program of tests; each test works on a copy of it.
QString demoTemplate() {
    static testsupport::TempDir dir;
    static const QString folder = [] {
        const QString f = dir.file(QStringLiteral("demo"));
        const Result r = orbantis({QStringLiteral("demo"), f});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return f;
    }();
    return folder;
}

QString demoCopy(testsupport::TempDir& dir) {
    const QString target = dir.file(QStringLiteral("firma"));
    QDir().mkpath(target);
    for (const QFileInfo& info : QDir(demoTemplate()).entryInfoList(QDir::Files | QDir::Hidden))
        if (info.fileName() != QLatin1String("orbantis.lock"))
            QFile::copy(info.filePath(), QDir(target).filePath(info.fileName()));
    return target;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every file below a folder with its size and time: what a command that only reads must leave.
std::string snapshot(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        out << QStringLiteral("%1 %2 %3")
                   .arg(QDir(folder).relativeFilePath(info.filePath()))
                   .arg(info.isDir() ? -1 : info.size())
                   .arg(info.lastModified().toMSecsSinceEpoch());
    }
    out.sort();
    return out.join('\n').toStdString();
}

// Writes the characters of one field of one record straight into a table file, as a damaged file
// or another program would have them.
void putField(const QString& path, int record, const QByteArray& field, const QByteArray& chars) {
    QByteArray b = bytesOf(path);
    const int header = qFromLittleEndian<quint16>(b.constData() + 8);
    const int length = qFromLittleEndian<quint16>(b.constData() + 10);
    int offset = 1;
    for (int pos = 32; pos + 32 <= header && b[pos] != '\r'; pos += 32) {
        const QByteArray name = QByteArray(b.constData() + pos, 11).split('\0').first();
        const int width = quint8(b[pos + 16]);
        if (name == field) {
            QByteArray value = chars.leftJustified(width, ' ', true);
            b.replace(header + (record - 1) * length + offset, width, value);
            putBytes(path, b);
            return;
        }
        offset += width;
    }
    ADD_FAILURE() << "no field " << field.constData();
}

QString pdfText(const QString& pdf) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.waitForFinished(30000));
    return QString::fromUtf8(text.readAllStandardOutput());
}

// A typing error or a file dialog pointed at the data folder: every output refuses every kind of
// the folder's own files, also through a link, and the file keeps its bytes.
TEST(Outputs, RefuseTheDataFoldersOwnFiles) {
    testsupport::TempDir dir;
    const QString folder = demoCopy(dir);
    ASSERT_EQ(orbantis({"reparieren", "--data", folder}).code, 0); // a writer: the lock file is there again
    QFile::link(folder + "/KUNDEN.DBF", dir.file("kunden.pdf"));
    const QStringList targets = {folder + "/RECHNUNG.DBF", folder + "/RECH02.dbt", folder + "/orbantis.lock",
                                 folder + "/TITNR.NDX", dir.file("kunden.pdf")};
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        const QString real = QFileInfo(target).canonicalFilePath();
        const QByteArray before = bytesOf(real);
        for (const QStringList& args :
             {QStringList{"print", "--data", folder, "rechnung", "246", "--pdf", target},
              QStringList{"einvoice", "--data", folder, "316", "--format", "xrechnung", "--out", target},
              QStringList{"print", "--data", folder, "rechnungsausgang", "--kunde", "MEIER", "--pdf", target}}) {
            const Result r = orbantis(args);
            EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
            EXPECT_TRUE(r.err.contains("Datei des Datenordners")) << r.err.toStdString();
            EXPECT_EQ(bytesOf(real), before);
        }
    }
}

// A full disk, and a target that is no file: a non-zero exit, a message in words, no cut file.
TEST(Outputs, AFullDiskLeavesNoCutFile) {
    testsupport::TempDir dir;
    const QString folder = demoCopy(dir);
    QProcess p;
    p.setProcessEnvironment(apptest::offscreen());
    // As a disk with 16 KB left: no file of the process may grow beyond that.
    p.setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16384, 16384};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(QStringLiteral(ORBANTIS_EXE), {"print", "--data", folder, "rechnung", "246", "--pdf", dir.file("r.pdf")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains("zu groß")) << err.toStdString();
    EXPECT_FALSE(err.contains("QPainter")) << err.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "a cut file was left";

    const Result full = orbantis({"print", "--data", folder, "rechnung", "246", "--pdf", "/dev/full"});
    EXPECT_EQ(full.code, 1);
    EXPECT_TRUE(full.err.contains("keine gewöhnliche Datei")) << full.err.toStdString();
}

// The reading sub-commands create and change nothing: not a table, not a lock file, not an order
// cache; a missing table is named; an empty folder stays empty.
TEST(ReadingCommands, CreateAndChangeNothing) {
    testsupport::TempDir dir;
    const QString folder = demoCopy(dir);
    const std::string before = snapshot(folder);
    const QString pdf = dir.file("out.pdf");
    const QList<QStringList> reads = {
        {"print", "--data", folder, "angebot", "246", "--pdf", pdf},
        {"print", "--data", folder, "rechnung", "246", "--pdf", pdf},
        {"print", "--data", folder, "zwischenrechnung", "246", "--pdf", pdf},
        {"print", "--data", folder, "duplikat", "316", "--pdf", pdf},
        {"print", "--data", folder, "rechnungsausgang", "--von", "01.01.2020", "--bis", "31.12.2030", "--pdf", pdf},
        {"print", "--data", folder, "op-liste", "MEIER", "--pdf", pdf},
        {"print", "--data", folder, "nachkalkulation", "246", "--pdf", pdf},
        {"einvoice", "--data", folder, "316", "--format", "xrechnung", "--out", dir.file("e.xml")},
        {"dump", folder + "/AUFTRAG.DBF"},
    };
    for (const QStringList& args : reads) {
        const Result r = orbantis(args);
        EXPECT_EQ(snapshot(folder), before) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(folder + "/orbantis.lock"));

    QDir().mkpath(dir.file("leer"));
    const Result empty = orbantis({"print", "--data", dir.file("leer"), "angebot", "1", "--pdf", pdf});
    EXPECT_EQ(empty.code, 1);
    EXPECT_TRUE(empty.err.contains("AUFTRAG.DBF fehlt im Datenordner")) << empty.err.toStdString();
    EXPECT_TRUE(QDir(dir.file("leer")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    for (const QStringList& args : {QStringList{"print", "--data", "", "angebot", "1", "--pdf", pdf},
                                    QStringList{"einvoice", "--data", "", "316", "--format", "xrechnung", "--out", pdf},
                                    QStringList{"dump", ""}}) {
        const Result r = orbantis(args);
        EXPECT_NE(r.code, 0) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("leer angegeben") || r.err.contains("Aufruf")) << r.err.toStdString();
    }
}

// The job documents read beside a running program as the other reading commands do.
TEST(ReadingCommands, PrintAJobDocumentBesideTheRunningProgram) {
    testsupport::TempDir dir;
    const QString folder = demoCopy(dir);
    auto program = apptest::startProgram(folder);
    for (const char* kind : {"angebot", "auftragsbestaetigung", "rechnung", "zwischenrechnung"}) {
        const Result r = orbantis({"print", "--data", folder, kind, "246", "--pdf", dir.file("a.pdf")});
        EXPECT_EQ(r.code, 0) << kind << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("anderen Programm")) << r.err.toStdString();
    }
    program->kill();
    program->waitForFinished();
}

// A lock file that cannot be used (here a folder in its place, which no user can open for writing)
// refuses the program and every writing command with the file and the reason; readers still read.
TEST(FolderLock, ALockFileThatCannotBeUsedRefusesEveryWriter) {
    testsupport::TempDir dir;
    const QString folder = demoCopy(dir);
    ASSERT_TRUE(QDir().mkpath(folder + "/orbantis.lock"));
    const std::string tables = snapshot(folder);
    QFile articles(dir.file("a.dat"));
    ASSERT_TRUE(articles.open(QIODevice::WriteOnly));
    articles.write("V 010125Lieferant                                  Artikeldaten\nA;N;4711;00;Kabel;;2;2;m;12345;R1;HW7\n");
    articles.close();

    QProcess program;
    program.setProcessEnvironment(apptest::offscreen());
    program.start(QStringLiteral(ORBANTIS_EXE), {"--data", folder});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 1);
    const QString refused = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(refused.contains("orbantis.lock") && refused.contains("Ordner")) << refused.toStdString();

    const Result import = orbantis({"datanorm-import", "--data", folder, dir.file("a.dat")});
    EXPECT_EQ(import.code, 1);
    EXPECT_TRUE(import.err.contains("orbantis.lock")) << import.err.toStdString();
    EXPECT_EQ(snapshot(folder), tables);

    const Result read = orbantis({"print", "--data", folder, "angebot", "246", "--pdf", dir.file("a.pdf")});
    EXPECT_EQ(read.code, 0) << read.err.toStdString();
}

// A table cut short is refused by readers and writers with both counts and stays as it is, until
// the repair (which keeps a copy of it) makes it readable again.
TEST(CutTables, AreRefusedUntilRepairedOnPurpose) {
    testsupport::TempDir dir;
    const QString folder = demoCopy(dir);
    const QString pdf = dir.file("liste.pdf");
    for (const char* table : {"RECHNUNG.DBF", "MATERIAL.DBF"}) {
        const QString path = folder + "/" + table;
        QByteArray b = bytesOf(path);
        const int header = qFromLittleEndian<quint16>(b.constData() + 8);
        const int length = qFromLittleEndian<quint16>(b.constData() + 10);
        b.truncate(header + length + length / 2);
        putBytes(path, b);
    }
    const QByteArray cutRegister = bytesOf(folder + "/RECHNUNG.DBF");
    const QByteArray cutMaterial = bytesOf(folder + "/MATERIAL.DBF");
    const Result list = orbantis({"print", "--data", folder, "rechnungsausgang", "--von", "01.01.2020", "--bis",
                                  "31.12.2030", "--pdf", pdf});
    EXPECT_EQ(list.code, 1);
    EXPECT_TRUE(list.err.contains("RECHNUNG.DBF ist beschädigt: der Kopf nennt") &&
                list.err.contains("die Datei enthält 1"))
        << list.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
    QFile articles(dir.file("a.dat"));
    ASSERT_TRUE(articles.open(QIODevice::WriteOnly));
    articles.write("V 010125Lieferant                                  Artikeldaten\nA;N;4711;00;Kabel;;2;2;m;12345;R1;HW7\n");
    articles.close();
    const Result import = orbantis({"datanorm-import", "--data", folder, dir.file("a.dat")});
    EXPECT_EQ(import.code, 1);
    EXPECT_TRUE(import.err.contains("MATERIAL.DBF ist beschädigt")) << import.err.toStdString();
    EXPECT_EQ(bytesOf(folder + "/RECHNUNG.DBF"), cutRegister);
    EXPECT_EQ(bytesOf(folder + "/MATERIAL.DBF"), cutMaterial);

    const Result repair = orbantis({"reparieren", "--data", folder});
    EXPECT_EQ(repair.code, 0) << repair.err.toStdString();
    EXPECT_TRUE(repair.out.contains("RECHNUNG.DBF: repariert")) << repair.out.toStdString();
    const QStringList kept = QDir(folder + "/Sicherung").entryList({"RECHNUNG-beschaedigt-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(bytesOf(folder + "/Sicherung/" + kept[0]), cutRegister);
    const Result again = orbantis({"print", "--data", folder, "rechnungsausgang", "--von", "01.01.2020", "--bis",
                                   "31.12.2030", "--pdf", pdf});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
}

// Numbers and dates of booked data that do not parse are errors that name table, record and field,
// not an invoice 12 or an empty date in an e-invoice.
TEST(DamagedFields, OfBookedDataAreRefusedByTheListAndTheEInvoice) {
    testsupport::TempDir dir;
    const QString folder = demoCopy(dir);
    putField(folder + "/RECHNUNG.DBF", 1, "RNR", "12a,5xyz!");
    const Result list = orbantis({"print", "--data", folder, "rechnungsausgang", "--von", "01.01.2020", "--bis",
                                  "31.12.2030", "--pdf", dir.file("l.pdf")});
    EXPECT_EQ(list.code, 1);
    EXPECT_TRUE(list.err.contains("RECHNUNG.DBF, Satz 1, Feld RNR: „12a,5xyz!“")) << list.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("l.pdf")));

    QString copies;
    for (const QString& name : QDir(folder).entryList({"RECH01.*"}, QDir::Files))
        if (name.endsWith(".dbf", Qt::CaseInsensitive)) copies = folder + "/" + name;
    ASSERT_FALSE(copies.isEmpty());
    putField(copies, 1, "DATUM", "20261399");
    const Result dump = orbantis({"dump", copies});
    ASSERT_EQ(dump.code, 0);
    const QString firstNumber = dump.out.split("\r\n")[1].split(',')[1];
    const Result e = orbantis({"einvoice", "--data", folder, firstNumber, "--format", "xrechnung", "--out",
                               dir.file("e.xml")});
    EXPECT_EQ(e.code, 1);
    EXPECT_TRUE(e.err.contains("Feld DATUM: „20261399“ ist kein gültiges Datum")) << e.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("e.xml")));
}

// An invoice printed without its booking carries the number the next booking gives: its pages say
// that it is a draft. The duplicate of a booked invoice does not.
TEST(UnbookedInvoices, ArePrintedAsDrafts) {
    testsupport::TempDir dir;
    const QString folder = demoCopy(dir);
    for (const char* kind : {"rechnung", "zwischenrechnung"}) {
        const Result r = orbantis({"print", "--data", folder, kind, "246", "--pdf", dir.file("r.pdf")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(pdfText(dir.file("r.pdf")).contains("ENTWURF – nicht gebucht")) << kind;
    }
    const Result a = orbantis({"print", "--data", folder, "abschlag", "246", "100", "--pdf", dir.file("a.pdf")});
    ASSERT_EQ(a.code, 0) << a.err.toStdString();
    EXPECT_TRUE(pdfText(dir.file("a.pdf")).contains("ENTWURF – nicht gebucht"));
    const Result d = orbantis({"print", "--data", folder, "duplikat", "316", "--pdf", dir.file("d.pdf")});
    ASSERT_EQ(d.code, 0) << d.err.toStdString();
    EXPECT_FALSE(pdfText(dir.file("d.pdf")).contains("ENTWURF"));
}

TEST(DatanormImport, ATextOrBinaryFileIsNoDatanormFile) {
    testsupport::TempDir dir;
    const QString folder = demoCopy(dir);
    putBytes(dir.file("brief.txt"), "Sehr geehrte Damen und Herren,\nanbei die Preise.\n");
    putBytes(dir.file("bild.bin"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + QByteArray(300, '\x7f'));
    for (const QString& file : {dir.file("brief.txt"), dir.file("bild.bin")}) {
        const Result r = orbantis({"datanorm-import", "--data", folder, file});
        EXPECT_EQ(r.code, 1) << file.toStdString();
        EXPECT_TRUE(r.err.contains("keine DATANORM-Datei")) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("Optionsfenster")) << r.out.toStdString();
    }
}

} // namespace
