/*
 * Reads each listed sample dBase file to its end, or expects it to be refused with an Error. Each
 * sample is copied with its companion files into a temporary directory, opened, and walked from
 * first to end while every field's text is decoded. The visible record count, the field count and
 * one field of the first record are then compared with the table. Progress is printed per sample.
 */
#include "dbf/table.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace dbf;

namespace {

// Public dBase files written by other programs: each is read completely or refused with a clear
// error, as what it is calls for.
struct Sample {
    const char* path;
    // A value of -2 marks a file damaged in its records: it must read without an Error, but its
    // count is not compared.
    int records; // visible records; -1: must be refused
    // A value of -2 skips the field count check as well.
    int fields;
    const char* check; // "FIELD=value" of the first visible record, or ""
};

const Sample samples[] = {
    {"infused__dbf/spec/fixtures/dbase_03.dbf", 14, 31, ""},
    {"infused__dbf/spec/fixtures/dbase_83.dbf", 67, 15, "NAME=Assorted Petits Fours"},
    {"infused__dbf/spec/fixtures/dbase_83_missing_memo.dbf", -1, 0, ""},
    {"infused__dbf/spec/fixtures/dbase_8b.dbf", 10, 6, "CHARACTER=One"},
    {"infused__dbf/spec/fixtures/dbase_03_cyrillic.dbf", 2, 2, ""},
    {"infused__dbf/spec/fixtures/polygon.dbf", 1, 0, ""},
    {"olemb__dbfread/examples/files/people.dbf", 2, 2, "NAME=Alice"},
    {"olemb__dbfread/examples/files/invalid_value.dbf", 2, 2, ""},
    {"yellowfeather__DbfDataReader/test/fixtures/client.dbf", 8, 10, ""},
    {"yellowfeather__DbfDataReader/test/fixtures/dbase_03_nullchar.dbf", 3, 2, ""},
    {"yellowfeather__DbfDataReader/test/fixtures/INNAKLKVT20180904.dbf", 3416, 14, ""},
    {"albfernandez__javadbf/src/test/resources/provincias_es.dbf", 52, 5, "TEXTO=Álava"},
    {"albfernandez__javadbf/src/test/resources/bug-37/agencias.dbf", 0, 102, ""},
    {"albfernandez__javadbf/src/test/resources/bug-77-no-header-record-terminator/"
     "continents_no_header_record_terminator.dbf",
     7, 1, ""},
    {"albfernandez__javadbf/src/test/resources/bug-77-no-header-record-terminator/"
     "continents-null-header-record-terminator.dbf",
     7, 1, ""},
    {"albfernandez__javadbf/src/test/resources/bug-33-corrupted-file-sync-mode/myfileafter-corrupted.dbf", -2,
     -2, ""},
    {"albfernandez__javadbf/src/test/resources/bug-49/student.dbf", -1, 0, ""},
    {"albfernandez__javadbf/src/test/resources/bug_64_excel_dbf/wrong-exented-character-field.dbf", 16, 10,
     ""},
    {"albfernandez__javadbf/src/test/resources/dbc-files/sids.dbf", 100, 14, ""},
    {"OSGeo__shapelib/tests/shape_eg_data/mexico/cities.dbf", 36, 4, ""},
    {"OSGeo__shapelib/tests/shape_eg_data/pline.dbf", 460, 19, ""},
};

TEST(Samples, ReadCompletelyOrRefusedClearly) {
    for (const Sample& s : samples) {
        // When the shared sample tree is absent, the whole test is skipped rather than failed.
        const QString src = testsupport::sharedSample(QString("dbf/") + s.path);
        if (src.isEmpty()) GTEST_SKIP() << "sample files not present";
        // Work on a copy: the samples are read-only and are never written.
        testsupport::TempDir dir;
        const QFileInfo info(src);
        // Every file in the sample's directory whose base name matches, ignoring case, is copied
        // too, so memo and index files beside the table come along.
        for (const QFileInfo& f : info.dir().entryInfoList(QDir::Files))
            if (f.completeBaseName().compare(info.completeBaseName(), Qt::CaseInsensitive) == 0)
                QFile::copy(f.filePath(), dir.file(f.fileName()));
        const QString path = dir.file(info.fileName());
        std::printf("%s: ", s.path);
        try {
            Table t(path);
            t.open();
            int visible = 0;
            QString first;
            // Decoding every field of every visible record is part of what must either succeed or
            // be refused.
            for (t.first(); !t.eof(); t.next()) {
                for (int i = 0; i < int(t.fields().size()); ++i) {
                    const QString v = t.field(i).text();
                    // Only the first visible record is checked, and only the field whose name plus
                    // '=' begins the check string; for "NAME=Alice", field NAME gives "NAME="
                    // followed by its text.
                    if (visible == 0 && s.check[0] && QString(s.check).startsWith(t.fields()[i].name + "="))
                        first = t.fields()[i].name + "=" + v;
                }
                ++visible;
            }
            std::printf("%d records, %d fields, code page %d\n", visible, int(t.fields().size()),
                        t.codePage());
            // Reaching this line means no Error was raised, which fails for a sample meant to be
            // refused.
            EXPECT_NE(s.records, -1) << s.path << " should have been refused";
            if (s.records == -2) {
                // Damaged in its records: whatever is read, it is read without a fault.
            } else if (s.records >= 0) {
                EXPECT_EQ(visible, s.records) << s.path;
            }
            if (s.fields >= 0) {
                EXPECT_EQ(int(t.fields().size()), s.fields) << s.path;
            }
            if (s.check[0]) {
                EXPECT_EQ(first, QString(s.check)) << s.path;
            }
        } catch (const Error& e) {
            std::printf("refused: %s\n", qPrintable(e.message()));
            // An Error from any other sample, including one marked -2, fails with its message.
            EXPECT_EQ(s.records, -1) << s.path << ": " << e.message().toStdString();
        }
    }
}

} // namespace
