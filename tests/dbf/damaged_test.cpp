#include "dbf/repair.h"
#include "dbf/table.h"
#include "support/tempdir.h"

#include <QDate>
#include <QFile>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>

using namespace dbf;

namespace {

QByteArray validTable(testsupport::TempDir& dir, bool memo) {
    const QString path = dir.file("T.DBF");
    FieldList fields{charField("A", 10), numField("N", 8, 2)};
    if (memo) fields.push_back(memoField("M"));
    Table::create(path, fields, memo ? TableLevel::DBase4 : TableLevel::DBase3);
    Table t(path);
    t.open();
    for (int i = 0; i < 3; ++i) {
        t.append();
        t.setText("A", QString("Satz %1").arg(i));
        t.setNumber("N", i * 1.5);
        if (memo) t.setText("M", QString("Memo %1").arg(i));
        t.post();
    }
    t.close();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Reads every field of every record; any fault must come as dbf::Error.
void readAll(const QString& path) {
    Table t(path);
    t.open();
    for (t.first(); !t.eof(); t.next())
        for (int i = 0; i < int(t.fields().size()); ++i)
            (void)t.field(i).text();
}

TEST(DamagedFiles, InconsistentHeadersAreRefusedWithAClearMessage) {
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
    } cases[] = {
        {"shorter than a header", [](QByteArray& b) { b.truncate(20); }},
        {"record length 0", [](QByteArray& b) { qToLittleEndian<quint16>(0, b.data() + 10); }},
        {"header length beyond the file",
         [](QByteArray& b) { qToLittleEndian<quint16>(60000, b.data() + 8); }},
        {"widths not summing to the record length", [](QByteArray& b) { b[32 + 16] = 3; }},
        {"unknown field type", [](QByteArray& b) { b[32 + 11] = 'Q'; }},
        {"unknown version", [](QByteArray& b) { b[0] = 0x05; }},
        {"zero field width", [](QByteArray& b) { b[32 + 32 + 16] = 0; }},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        QByteArray bytes = validTable(dir, false);
        c.damage(bytes);
        writeFile(dir.file("T.DBF"), bytes);
        try {
            readAll(dir.file("T.DBF"));
            ADD_FAILURE() << "accepted: " << c.what;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains("T.DBF")) << c.what << ": " << e.message().toStdString();
        }
    }
}

// A file cut short (a copy broken off, a full disk) has a header that promises records the file does
// not hold. Reading it as if whole would show a register without its last invoices, and the next
// write would make the loss permanent: opening it is an error that names the file and both counts,
// for readers and writers alike, and nothing is written to it.
TEST(DamagedFiles, ACutTableIsRefusedWithBothCountsAndStaysAsItIs) {
    struct Case {
        const char* what;
        std::function<void(QByteArray&, int headerLength, int recordLength)> damage;
        const char* promised;
        const char* present;
    } cases[] = {
        {"cut in the middle of the second record",
         [](QByteArray& b, int h, int r) { b.truncate(h + r + r / 2); }, "3", "1"},
        {"count one above the records", [](QByteArray& b, int, int) { qToLittleEndian<quint32>(4, b.data() + 4); },
         "4", "3"},
        {"count of a million", [](QByteArray& b, int, int) { qToLittleEndian<quint32>(1000000, b.data() + 4); },
         "1000000", "3"},
        {"count 0xFFFFFFFF", [](QByteArray& b, int, int) { qToLittleEndian<quint32>(0xFFFFFFFFu, b.data() + 4); },
         "4294967295", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        QByteArray bytes = validTable(dir, false);
        const int headerLength = qFromLittleEndian<quint16>(bytes.constData() + 8);
        const int recordLength = qFromLittleEndian<quint16>(bytes.constData() + 10);
        c.damage(bytes, headerLength, recordLength);
        writeFile(dir.file("T.DBF"), bytes);
        for (const bool readOnly : {true, false}) {
            Table t(dir.file("T.DBF"));
            t.setReadOnly(readOnly);
            try {
                t.open();
                ADD_FAILURE() << "opened";
            } catch (const Error& e) {
                const QString m = e.message();
                EXPECT_TRUE(m.contains("T.DBF") && m.contains("beschädigt") &&
                            m.contains(QString("der Kopf nennt %1 Sätze, die Datei enthält %2").arg(c.promised, c.present)))
                    << m.toStdString();
            }
        }
        QFile f(dir.file("T.DBF"));
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), bytes);
    }
    // A header behind its file is what a crash between a record and its count leaves: the records
    // in the file count, as before.
    testsupport::TempDir dir;
    QByteArray bytes = validTable(dir, false);
    qToLittleEndian<quint32>(2, bytes.data() + 4);
    writeFile(dir.file("T.DBF"), bytes);
    Table t(dir.file("T.DBF"));
    t.open();
    EXPECT_EQ(t.recordCount(), 3);
}

// The repair is an action of its own: it keeps a copy of the damaged file, then counts the whole
// records the file holds and drops a last one cut in half.
TEST(DamagedFiles, TheRepairOfACutTableKeepsACopyFirst) {
    testsupport::TempDir dir;
    QByteArray bytes = validTable(dir, true);
    const int headerLength = qFromLittleEndian<quint16>(bytes.constData() + 8);
    const int recordLength = qFromLittleEndian<quint16>(bytes.constData() + 10);
    bytes.truncate(headerLength + 2 * recordLength + 3);
    writeFile(dir.file("T.DBF"), bytes);
    const TableCheck check = checkTableFile(dir.file("T.DBF"));
    EXPECT_TRUE(check.readable);
    EXPECT_TRUE(check.cut);
    EXPECT_EQ(check.promised, 3);
    EXPECT_EQ(check.present, 2);

    repairCutTable(dir.file("T.DBF"), dir.file("T-beschaedigt.DBF"));
    QFile copy(dir.file("T-beschaedigt.DBF"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes);
    Table t(dir.file("T.DBF"));
    t.open();
    EXPECT_EQ(t.recordCount(), 2);
    t.goTo(2);
    EXPECT_EQ(t.text("A"), "Satz 1");
    EXPECT_EQ(t.text("M"), "Memo 1");
    t.close();
    // Nothing more to repair; a second copy is never written over the first.
    EXPECT_FALSE(checkTableFile(dir.file("T.DBF")).cut);
    EXPECT_THROW(repairCutTable(dir.file("T.DBF"), dir.file("T-beschaedigt.DBF")), Error);
}

// A number or date field whose characters are no number or date is shown as it stands, never as a
// number made of it; a strict handle (booked data) refuses to read it and names table, record, field.
TEST(DamagedFields, AreShownAsTheyStandAndRefusedByAStrictHandle) {
    testsupport::TempDir dir;
    const QString path = dir.file("RECHNUNG.DBF");
    Table::create(path, {numField("RNR", 9), numField("RBETRAG", 12, 2), dateField("RDAT")}, TableLevel::DBase3);
    {
        Table t(path);
        t.open();
        t.append();
        t.setInteger("RNR", 315);
        t.setNumber("RBETRAG", 5000);
        t.setDate("RDAT", QDate(2026, 3, 1));
        t.post();
        t.append();
        t.setInteger("RNR", 316);
        t.post();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray b = f.readAll();
    const int h = qFromLittleEndian<quint16>(b.constData() + 8);
    const int r = qFromLittleEndian<quint16>(b.constData() + 10);
    std::memcpy(b.data() + h + 1, "12a,5xyz!", 9);          // RNR of the first record
    std::memcpy(b.data() + h + 1 + 9 + 12, "20261399", 8);  // RDAT of the first record
    std::memcpy(b.data() + h + r + 1 + 9, "    1.250,00", 12); // a thousands point: no dBase number
    f.seek(0);
    f.write(b);
    f.close();

    Table t(path);
    t.open();
    t.goTo(1);
    EXPECT_TRUE(t.field("RNR").isDamaged());
    EXPECT_TRUE(t.field("RDAT").isDamaged());
    EXPECT_FALSE(t.field("RBETRAG").isDamaged());
    EXPECT_EQ(t.text("RNR"), "12a,5xyz!");
    EXPECT_EQ(t.text("RDAT"), "20261399");
    t.goTo(2);
    EXPECT_TRUE(t.field("RBETRAG").isDamaged());
    EXPECT_FALSE(t.field("RDAT").isDamaged()); // empty is no damage
    EXPECT_EQ(t.integer("RNR"), 316);

    t.setStrict(true);
    t.goTo(1);
    struct Read {
        const char* field;
        std::function<void()> read;
        const char* says;
    } reads[] = {
        {"RNR", [&] { (void)t.integer("RNR"); }, "Tabelle RECHNUNG.DBF, Satz 1, Feld RNR: „12a,5xyz!“ ist keine gültige Zahl"},
        {"RDAT", [&] { (void)t.date("RDAT"); }, "Tabelle RECHNUNG.DBF, Satz 1, Feld RDAT: „20261399“ ist kein gültiges Datum"},
    };
    for (const Read& read : reads) {
        try {
            read.read();
            ADD_FAILURE() << read.field << " was read";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(read.says)) << e.message().toStdString();
        }
    }
    EXPECT_DOUBLE_EQ(t.number("RBETRAG"), 5000);
}

TEST(DamagedFiles, MemoFaultsAreErrorsNotCrashes) {
    {
        testsupport::TempDir dir;
        validTable(dir, true);
        QFile::remove(dir.file("T.DBT"));
        EXPECT_THROW(readAll(dir.file("T.DBF")), Error);
    }
    {
        // A memo pointer far beyond the memo file.
        testsupport::TempDir dir;
        QByteArray bytes = validTable(dir, true);
        const int headerLength = qFromLittleEndian<quint16>(bytes.constData() + 8);
        const int memoOffset = headerLength + 1 + 10 + 8;
        bytes.replace(memoOffset, 10, "    999999");
        writeFile(dir.file("T.DBF"), bytes);
        EXPECT_THROW(readAll(dir.file("T.DBF")), Error);
    }
    {
        // A dBase IV memo whose length runs beyond the file.
        testsupport::TempDir dir;
        validTable(dir, true);
        QFile memo(dir.file("T.DBT"));
        ASSERT_TRUE(memo.open(QIODevice::ReadWrite));
        memo.seek(512 + 4);
        memo.write("\xff\xff\xff\x7f", 4);
        memo.close();
        EXPECT_THROW(readAll(dir.file("T.DBF")), Error);
    }
}

// What a transaction cut short or a file half written by another program leaves in a memo field or
// its block: read as a damaged record at once, never as megabytes of text from the wrong place.
TEST(DamagedFiles, MemoPointersAndLengthsThatCannotBeTrueAreDamagedRecords) {
    struct Case {
        const char* what;
        QByteArray pointer;    // the memo field of the first record; empty: left as written
        int blockSize;         // the memo file's block size; 0: left as written
        quint32 firstLength;   // the length field of the first memo; 0: left as written
    } cases[] = {
        {"pointer of NUL bytes", QByteArray(10, '\0'), 0, 0},
        {"pointer of letters", "ABCDEFGHIJ", 0, 0},
        {"pointer into the memo file's header", "         1", 64, 0},
        {"length far past the end of the memo file", {}, 0, 0x7FFFF000u},
    };
    for (const Case& c : cases) {
        testsupport::TempDir dir;
        QByteArray bytes = validTable(dir, true);
        const int headerLength = qFromLittleEndian<quint16>(bytes.constData() + 8);
        if (!c.pointer.isEmpty()) bytes.replace(headerLength + 1 + 10 + 8, 10, c.pointer);
        writeFile(dir.file("T.DBF"), bytes);
        QFile memo(dir.file("T.DBT"));
        ASSERT_TRUE(memo.open(QIODevice::ReadWrite));
        if (c.blockSize) {
            char size[2];
            qToLittleEndian<quint16>(quint16(c.blockSize), size);
            memo.seek(20);
            memo.write(size, 2);
        }
        if (c.firstLength) {
            char length[4];
            qToLittleEndian<quint32>(c.firstLength, length);
            memo.seek(512 + 4);
            memo.write(length, 4);
        }
        memo.close();
        Table t(dir.file("T.DBF"));
        t.open();
        t.first();
        EXPECT_EQ(t.text("A"), "Satz 0") << c.what; // the rest of the record reads as ever
        try {
            const QString text = t.text("M");
            ADD_FAILURE() << c.what << ": read " << text.size() << " characters";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains("T.DBT")) << c.what << ": " << e.message().toStdString();
        }
        if (c.blockSize) continue; // a changed block size moves every memo
        // The other records keep their memos.
        t.next();
        EXPECT_EQ(t.text("M"), "Memo 1") << c.what;
    }
}

TEST(DamagedFiles, RandomByteDamageNeverCrashes) {
    testsupport::TempDir dir;
    const QByteArray good = validTable(dir, true);
    QFile memoFile(dir.file("T.DBT"));
    memoFile.open(QIODevice::ReadOnly);
    const QByteArray goodMemo = memoFile.readAll();
    memoFile.close();
    quint32 seed = 1;
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = good, memo = goodMemo;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1103515245 + 12345;
            QByteArray& target = (seed >> 20) % 3 == 0 ? memo : bytes;
            target[(seed >> 8) % target.size()] = char(seed >> 16);
        }
        writeFile(dir.file("T.DBF"), bytes);
        writeFile(dir.file("T.DBT"), memo);
        try {
            readAll(dir.file("T.DBF"));
        } catch (const Error&) {
        }
    }
}

TEST(ExclusiveUse, ASecondProgramGetsAClearGermanMessage) {
    testsupport::TempDir dir;
    validTable(dir, false);
    // Another program holds the file: a lock on its own open file.
    QFile other(dir.file("T.DBF"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(other.handle(), LOCK_EX | LOCK_NB), 0);
    Table t(dir.file("T.DBF"));
    t.setExclusive(true);
    try {
        t.open();
        ADD_FAILURE() << "opened a locked file";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("anderen Programm")) << e.message().toStdString();
    }
    ::flock(other.handle(), LOCK_UN);
    t.open();
    EXPECT_EQ(t.recordCount(), 3);
    // Now this program holds it.
    QFile third(dir.file("T.DBF"));
    ASSERT_TRUE(third.open(QIODevice::ReadOnly));
    EXPECT_NE(::flock(third.handle(), LOCK_EX | LOCK_NB), 0);
}

} // namespace
