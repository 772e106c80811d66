// orbantis gobd-export: the demo firm's booked data of a period for a tax audit. The export passes the
// standard's check (when it is beside the project), and its register file adds up to the register.
#include "commandline.h"
#include "dbf/table.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/sidehandle.h"
#include "support/tempdir.h"
#include "text/money.h"

#include <QRegularExpression>

namespace {

// Whole file as UTF-8 text; an unreadable or missing file gives an empty string, which then fails
// the checks that follow.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Rounds a euro amount to cents half away from zero, so the register's and the CSV's figures are
// summed the same way.
text::Money cents(double euros) {
    return text::Money::fromEuros(euros, text::Rounding::HalfAwayFromZero);
}

} // namespace

TEST(AuditExportCommand, WritesAnExportTheCheckAcceptsWhoseSumsAreTheRegisters) {
    testsupport::TempDir dir;
    const QString demo = dir.file("demo");
    ASSERT_EQ(apptest::orbantis({"demo", demo}).code, 0);
    const QString out = dir.file("export");
    // A period wide enough to take in every demo invoice.
    const apptest::Result r =
        apptest::orbantis({"gobd-export", "--data", demo, "--von", "01.01.2000", "--bis", "31.12.2099", "--out", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Every file of the export must be present, the DTD beside the index.xml that refers to it.
    for (const char* file : {"index.xml", "gdpdu-01-09-2004.dtd", "liesmich.txt", "Rechnungsausgangsbuch.csv",
                             "OffenePosten.csv", "Zahlungen.csv", "Aenderungsprotokoll.csv", "Rechnungskoepfe.csv",
                             "Rechnungszeilen.csv", "Kunden.csv", "Archivprotokoll.csv"})
        EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(file))) << file;
    const QString index = readAll(QDir(out).filePath("index.xml"));
    EXPECT_TRUE(index.contains("<!DOCTYPE DataSet SYSTEM \"gdpdu-01-09-2004.dtd\">"));

    // The register's own sums, and those of the exported file, to the cent.
    text::Money net, vat;
    int entries = 0;
    {
        // Read-only, so summing the register cannot change the demo folder used again below.
        store::Database db(demo, store::Access::ReadOnly);
        db.open();
        db.openTable(store::handles::invoiceRegister);
        store::SideHandle reg(db, store::handles::invoiceRegister);
        for (reg->first(); !reg->eof(); reg->next()) {
            net += cents(reg->number(store::invoiceRegister::NETTO));
            vat += cents(reg->number(store::invoiceRegister::MWST));
            ++entries;
        }
    }
    // With no entries the sums would match trivially at zero.
    ASSERT_GT(entries, 0);
    // Lines end in CRLF; SkipEmptyParts drops the empty piece after the last one, leaving a header
    // plus one line per entry.
    const QStringList lines = readAll(QDir(out).filePath("Rechnungsausgangsbuch.csv")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), entries + 1);
    EXPECT_EQ(lines[0], "RNR;DATUM;KUNDE;AUFTRAG;NETTO;MWST;BRUTTO;ABSCHLAG");
    text::Money csvNet, csvVat;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(';');
        csvNet += cents(QString(cells[4]).replace(',', '.').toDouble());
        csvVat += cents(QString(cells[5]).replace(',', '.').toDouble());
    }
    EXPECT_EQ(csvNet, net);
    EXPECT_EQ(csvVat, vat);
    const QString readme = readAll(QDir(out).filePath("liesmich.txt"));
    // The readme states this file's line count and the net total with a decimal comma.
    EXPECT_TRUE(readme.contains(QString("Rechnungsausgangsbuch.csv: %1").arg(entries))) << readme.toStdString();
    EXPECT_TRUE(readme.contains(
        QString("Netto %1").arg(QString::number(net.euros(), 'f', 2).replace('.', ','))))
        << readme.toStdString();

    // A period before the firm's first invoice exports the column names only.
    const QString empty = dir.file("leer");
    ASSERT_EQ(apptest::orbantis({"gobd-export", "--data", demo, "--von", "01.01.2000", "--bis", "31.12.2000", "--out", empty})
                  .code,
              0);
    // Only the header line: one CRLF in the whole file.
    EXPECT_EQ(readAll(QDir(empty).filePath("Rechnungsausgangsbuch.csv")).count("\r\n"), 1);

    // The checker is looked for beside the source tree; without it the test ends as skipped after
    // the checks above have run.
    const QString check = QDir(testsupport::sourceDir()).absoluteFilePath("../shared/gobd/check");
    if (!QFileInfo(check).isExecutable()) GTEST_SKIP() << "the standard's check is not beside the project";
    for (const QString& folder : {out, empty}) {
        QProcess p;
        // Merged channels so a failure message shows the checker's whole output.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(check, {folder});
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    }
}

// An empty folder suffices: the period itself is refused with exit 1.
TEST(AuditExportCommand, RefusesAPeriodThatIsNone) {
    testsupport::TempDir dir;
    const apptest::Result r = apptest::orbantis(
        {"gobd-export", "--data", dir.path(), "--von", "31.12.2026", "--bis", "01.01.2026", "--out", dir.file("x")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("Der Zeitraum ist ungültig")) << r.err.toStdString();
}
