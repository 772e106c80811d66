// Files of this component read by programs nobody here wrote, and theirs read by this component.
#include "dbf/table.h"
#include "support/dbfhelp.h"
#include "support/tempdir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace dbf;

namespace {

// Waits at most 60 seconds; on a timeout it returns an empty string and leaves exitCode untouched.
// A nonzero exit is recorded as a test failure with the program's stderr, but its stdout is still
// returned, so callers that parse the output see whatever was printed.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return {};
    if (exitCode) *exitCode = p.exitCode();
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (p.exitCode() != 0) ADD_FAILURE() << program.toStdString() << " failed: " << err.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A module counts as present only if /usr/bin/python3 exists and importing the module exits with
// code 0; the tests skip rather than fail when it is absent.
bool havePython(const char* module) {
    if (!QFile::exists("/usr/bin/python3")) return false;
    QProcess p;
    p.start("/usr/bin/python3", {"-c", QString("import %1").arg(module)});
    p.waitForFinished(30000);
    return p.exitCode() == 0;
}

// Runs once per TableLevel listed in the instantiation below, so the same rows are checked in a
// dBase III and a dBase IV file.
class OursReadByDbfread : public ::testing::TestWithParam<TableLevel> {};

TEST_P(OursReadByDbfread, SameValuesUmlautsEuroMemosDatesAndDeletedRecords) {
    if (!havePython("dbfread")) GTEST_SKIP() << "python3-dbfread missing";
    testsupport::TempDir dir;
    const QString path = dir.file("KUNDEN.DBF");
    Table::create(path,
                  {charField("KUNDE", 20), numField("BETRAG", 18, 6), numField("NR", 6), dateField("DATUM"),
                   logicalField("BB"), memoField("TEXT")},
                  GetParam());
    Table t(path);
    t.open();
    // The second row is deleted after posting and must appear only among dbfread's deleted
    // records. The third row has an empty date, an empty memo and 0.000001, which needs all six
    // decimals of BETRAG.
    const struct {
        const char* kunde;
        double betrag;
        int nr;
        QDate datum;
        bool bb;
        const char* text;
    } rows[] = {{"MÜLLER & SÖHNE", 1234.56, 1, QDate(2026, 3, 5), true, "Straße 1\nÄrger über 5 €"},
                {"GELÖSCHT", -1, 2, QDate(1999, 12, 31), false, "weg"},
                {"O'NEIL", 0.000001, 3, QDate(), false, ""}};
    for (const auto& r : rows) {
        t.append();
        t.setText("KUNDE", QString::fromUtf8(r.kunde));
        t.setNumber("BETRAG", r.betrag);
        t.setInteger("NR", r.nr);
        t.setDate("DATUM", r.datum);
        t.field("BB").setBoolean(r.bb);
        t.setText("TEXT", QString::fromUtf8(r.text));
        t.post();
    }
    // Record numbers start at 1 here: record 2 is "GELÖSCHT".
    t.goTo(2);
    t.deleteRecord();
    t.close();

    // Decodes with cp1252 and prints one JSON object: live rows and deleted rows, each as a list
    // in field order, with the date as an ISO string or null.
    const char* script = R"(
import dbfread, json, sys
t = dbfread.DBF(sys.argv[1], encoding='cp1252')
def row(r):
    return [r['KUNDE'], r['BETRAG'], r['NR'], r['DATUM'].isoformat() if r['DATUM'] else None, r['BB'], r['TEXT']]
print(json.dumps({'live': [row(r) for r in t], 'deleted': [row(r) for r in t.deleted]}))
)";
    const QString out = run("/usr/bin/python3", {"-c", script, path});
    const QJsonObject doc = QJsonDocument::fromJson(out.toUtf8()).object();
    const QJsonArray live = doc["live"].toArray();
    ASSERT_EQ(live.size(), 2) << out.toStdString();
    EXPECT_EQ(live[0].toArray()[0].toString(), "MÜLLER & SÖHNE");
    EXPECT_DOUBLE_EQ(live[0].toArray()[1].toDouble(), 1234.56);
    EXPECT_EQ(live[0].toArray()[2].toInt(), 1);
    EXPECT_EQ(live[0].toArray()[3].toString(), "2026-03-05");
    EXPECT_TRUE(live[0].toArray()[4].toBool());
    // Line breaks are compared as "\n", since the memo may come back with CRLF.
    EXPECT_EQ(live[0].toArray()[5].toString().replace("\r\n", "\n"), "Straße 1\nÄrger über 5 €");
    EXPECT_EQ(live[1].toArray()[0].toString(), "O'NEIL");
    EXPECT_DOUBLE_EQ(live[1].toArray()[1].toDouble(), 0.000001);
    // An empty QDate must reach dbfread as no date, which the script turns into JSON null.
    EXPECT_TRUE(live[1].toArray()[3].isNull());
    EXPECT_FALSE(live[1].toArray()[4].toBool());
    const QJsonArray deleted = doc["deleted"].toArray();
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted[0].toArray()[0].toString(), "GELÖSCHT");
    EXPECT_EQ(deleted[0].toArray()[5].toString(), "weg");
}

// The generator turns each level into a readable test-name suffix, dBase3 or dBase4.
INSTANTIATE_TEST_SUITE_P(Levels, OursReadByDbfread, ::testing::Values(TableLevel::DBase3, TableLevel::DBase4),
                         [](const auto& info) {
                             return info.param == TableLevel::DBase3 ? "dBase3" : "dBase4";
                         });

TEST(TheirsReadByOurs, ShapelibTools) {
    if (QStandardPaths::findExecutable("dbfcreate").isEmpty()) GTEST_SKIP() << "shapelib tools missing";
    testsupport::TempDir dir;
    const QString path = dir.file("shape.dbf");
    // Creates a text field NAME of width 20 and numeric fields MENGE (10,2) and NR (5,0); dbfadd
    // appends values in that field order.
    run("dbfcreate", {path, "-s", "NAME", "20", "-n", "MENGE", "10", "2", "-n", "NR", "5", "0"});
    run("dbfadd", {path, "Kabel NYM", "12.5", "7"});
    run("dbfadd", {path, "Dose", "-3.25", "8"});
    Table t(path);
    t.open();
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.text("NAME"), "Kabel NYM");
    EXPECT_DOUBLE_EQ(t.number("MENGE"), 12.5);
    EXPECT_EQ(t.integer("NR"), 7);
    t.next();
    // Numeric text is shown with a decimal comma, so the stored "-3.25" reads as "-3,25".
    EXPECT_EQ(t.text("MENGE"), "-3,25");
    // And what we add is read back by their dump tool.
    t.append();
    t.setText("NAME", "Schalter");
    t.setNumber("MENGE", 1);
    t.setInteger("NR", 9);
    t.post();
    t.close();
    // The dump must hold both the record appended here and one written by shapelib, so the append
    // left the existing records readable.
    const QString dump = run("dbfdump", {path});
    EXPECT_TRUE(dump.contains("Schalter")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("Dose")) << dump.toStdString();
}

TEST(TheirsReadByOurs, PythonDbfWithMemoUmlautsAndADeletedRecord) {
    if (!havePython("dbf")) GTEST_SKIP() << "python3-dbf missing";
    testsupport::TempDir dir;
    const QString path = dir.file("TEXTE.DBF");
    // The script builds a dBase III table in cp1252 and deletes its second record; t[1] counts
    // from 0.
    const char* script = R"(
import dbf, sys, datetime
t = dbf.Table(sys.argv[1], 'NAME C(20); MENGE N(12,3); DATUM D; OK L; LANG M', dbf_type='db3', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('Größe', 12.5, datetime.date(2026, 3, 5), True, 'Zeile eins\r\nZeile zwei mit €'))
t.append(('Gelöscht', 1, None, False, 'x'))
t.append(('Dritter', -0.125, None, False, ''))
dbf.delete(t[1])
t.close()
)";
    run("/usr/bin/python3", {"-c", script, path});
    Table t(path);
    t.open();
    // recordCount includes the deleted record, while column lists only the two live names.
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_EQ(testsupport::column(t, "NAME"), QStringList({"Größe", "Dritter"}));
    t.first();
    EXPECT_DOUBLE_EQ(t.number("MENGE"), 12.5);
    EXPECT_EQ(t.date("DATUM"), QDate(2026, 3, 5));
    EXPECT_TRUE(t.field("OK").boolean());
    // The CRLF stored in the memo reads back as a single "\n".
    EXPECT_EQ(t.text("LANG"), "Zeile eins\nZeile zwei mit €");
    t.next();
    EXPECT_DOUBLE_EQ(t.number("MENGE"), -0.125);
    // A date written as None reads back as empty text.
    EXPECT_EQ(t.text("DATUM"), "");
    // Moving to a deleted record succeeds; the record is only flagged as deleted.
    ASSERT_TRUE(t.goTo(2));
    EXPECT_TRUE(t.isDeleted());
}

} // namespace
