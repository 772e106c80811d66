/*
 * Tests dumpCsv, which reads a DBF file by path and writes it as CSV to a QTextStream. The first
 * line holds "DELETED" and the field names. Each record follows with "*" or an empty cell for its
 * deletion mark, then its values, and every line ends in "\r\n". The expected text uses a decimal
 * comma (so the number is quoted), dates as dd.MM.yyyy and T for a true logical. A missing file
 * and a truncated header both throw dbf::Error.
 */
#include "dbf/table.h"
#include "store/dump.h"
#include "support/tempdir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace store;

namespace {

// The stream lives in its own block so that its destruction flushes everything into bytes before
// they are decoded as UTF-8.
QString dump(const QString& path) {
    QByteArray bytes;
    {
        QTextStream out(&bytes);
        dumpCsv(path, out);
    }
    return QString::fromUtf8(bytes);
}

} // namespace

TEST(Dump, PrintsFieldNamesMarksAndValuesAsCsv) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("PROBE.DBF"));
    dbf::Table::create(path,
                       {dbf::charField("KUNDE", 20), dbf::numField("BETRAG", 12, 2), dbf::dateField("DATUM"),
                        dbf::logicalField("BB"), dbf::memoField("TEXT")},
                       dbf::TableLevel::DBase4);
    {
        dbf::Table t(path);
        t.open();
        t.append();
        t.setText(QStringLiteral("KUNDE"), QStringLiteral("MÜLLER & SÖHNE"));
        t.setNumber(QStringLiteral("BETRAG"), 1234.5);
        t.setDate(QStringLiteral("DATUM"), QDate(2026, 3, 5));
        t.field(QStringLiteral("BB")).setBoolean(true);
        t.setText(QStringLiteral("TEXT"), QStringLiteral("Preis 12 €, \"netto\"\r\nzweite Zeile"));
        t.post();
        t.append();
        t.setText(QStringLiteral("KUNDE"), QStringLiteral("GELÖSCHT"));
        t.post();
        // Marks the second record deleted, so its line starts with "*".
        t.deleteRecord();
        t.append();
        // The third record has no values set and dumps as five empty cells after its empty mark.
        t.post(); // nothing written
    }
    // Memo line ends come from the component as "\n"; inside a quoted cell they stay as they are.
    EXPECT_EQ(dump(path).toStdString(),
              "DELETED,KUNDE,BETRAG,DATUM,BB,TEXT\r\n"
              ",MÜLLER & SÖHNE,\"1234,5\",05.03.2026,T,\"Preis 12 €, \"\"netto\"\"\nzweite Zeile\"\r\n"
              "*,GELÖSCHT,,,,\r\n"
              ",,,,,\r\n");
}

TEST(Dump, EmptyTablePrintsOnlyTheFieldNames) {
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("LEER.DBF"));
    dbf::Table::create(path, {dbf::charField("A", 5), dbf::numField("B", 4)}, dbf::TableLevel::DBase3);
    // A table without records yields just the header line.
    EXPECT_EQ(dump(path).toStdString(), "DELETED,A,B\r\n");
}

TEST(Dump, DamagedOrMissingFileIsAnError) {
    testsupport::TempDir dir;
    EXPECT_THROW(dump(dir.file(QStringLiteral("FEHLT.DBF"))), dbf::Error);

    const QString path = dir.file(QStringLiteral("KAPUTT.DBF"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x03\x7e\x01\x01\x05\x00\x00\x00\xff\x7f\x00\x00", 12)); // header cut off
    f.close();
    EXPECT_THROW(dump(path), dbf::Error);
}

TEST(Dump, ReadsFilesOtherProgramsWrote) {
    const QString people =
        testsupport::sharedSample(QStringLiteral("dbf/olemb__dbfread/examples/files/people.dbf"));
    // sharedSample returns an empty string when the sample file is absent, and the test is then
    // skipped.
    if (people.isEmpty()) GTEST_SKIP() << "public sample files not present";
    const QStringList lines = dump(people).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4); // field names and three records
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("DELETED,")));
    int deleted = 0;
    for (int i = 1; i < lines.size(); ++i)
        deleted += lines[i].startsWith(QLatin1Char('*'));
    EXPECT_EQ(deleted, 1);
}
