/*
 * Exercises Table on a customer table created fresh for each test, once per TableLevel, and adds
 * standalone tests on header bytes, saved orders, field search, number reading and writing, and
 * memo search. Tests write through the Table API, then often reopen the file or open a second
 * handle on it and check what is read back. Several tests patch file bytes directly with QFile to
 * imitate another program, then check how a newly opened Table reads them.
 */
#include "dbf/codepage.h"
#include "dbf/journal.h"
#include "dbf/order.h"
#include "dbf/table.h"
#include "support/dbfhelp.h"
#include "support/locale.h"
#include "support/tempdir.h"

#include <QFile>
#include <QSignalSpy>
#include <charconv>
#include <gtest/gtest.h>
#include <random>

using namespace dbf;
using testsupport::column;
using testsupport::rows;

namespace {

// UMSATZ is 18 wide with 6 decimals and NR is 8 wide with none; the overflow checks below depend
// on these widths.
FieldList customerFields() {
    return {charField("KUNDE", 20), charField("NAME", 30), numField("UMSATZ", 18, 6), numField("NR", 8),
            dateField("DATUM"),     logicalField("AKTIV"), memoField("NOTIZ")};
}

// Each TEST_P runs once for every TableLevel given to INSTANTIATE_TEST_SUITE_P below.
class TableTest : public ::testing::TestWithParam<TableLevel> {
protected:
    testsupport::TempDir dir;
    QString path() const { return dir.file("KUNDEN.DBF"); }
    // Every test starts from an empty KUNDEN.DBF in its own temporary directory, so tests never
    // share records.
    void SetUp() override { Table::create(path(), customerFields(), GetParam()); }

    // The memo is set only for a non-empty notiz, so a record added without one keeps a
    // never-written memo field.
    void add(Table& t, const QString& key, const QString& name, double umsatz, const QString& notiz = {}) {
        t.append();
        t.setText("KUNDE", key);
        t.setText("NAME", name);
        t.setNumber("UMSATZ", umsatz);
        if (!notiz.isEmpty()) t.setText("NOTIZ", notiz);
        t.post();
    }
};

TEST_P(TableTest, ValuesSurviveReopenWithUmlautsEuroMemosAndDates) {
    {
        Table t(path());
        t.open();
        EXPECT_TRUE(t.eof());
        EXPECT_TRUE(t.bof());
        t.append();
        t.setText("KUNDE", "MÜLLER");
        t.setText("NAME", "Jürgen Groß – 5 €");
        t.setNumber("UMSATZ", 1234.567891);
        t.setInteger("NR", -42);
        t.setDate("DATUM", QDate(2026, 3, 5));
        t.field("AKTIV").setBoolean(true);
        t.setText("NOTIZ", "Erste Zeile\nZweite Zeile mit äöü und €\n\nDritte");
        t.post();
        add(t, "MEIER", "Meier", 0);
    }
    // A new handle, opened after the first one is destroyed, shows what reached the file rather
    // than what a handle still held.
    Table t(path());
    t.open();
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.text("KUNDE"), "MÜLLER");
    EXPECT_EQ(t.text("NAME"), QString("Jürgen Groß – 5 €").left(30));
    EXPECT_DOUBLE_EQ(t.number("UMSATZ"), 1234.567891);
    EXPECT_EQ(t.integer("NR"), -42);
    EXPECT_EQ(t.date("DATUM"), QDate(2026, 3, 5));
    // Dates read as text in day.month.year form, with two-digit day and month.
    EXPECT_EQ(t.text("DATUM"), "05.03.2026");
    EXPECT_TRUE(t.field("AKTIV").boolean());
    EXPECT_EQ(t.text("NOTIZ"), "Erste Zeile\nZweite Zeile mit äöü und €\n\nDritte");
    // New tables are expected to carry code page 1252, which holds the umlauts, ß, € and the dash
    // written above.
    EXPECT_EQ(t.codePage(), 1252);
    t.next();
    // Never-written fields: empty text, number 0, empty date.
    EXPECT_EQ(t.text("NR"), "");
    EXPECT_EQ(t.number("NR"), 0);
    EXPECT_EQ(t.text("DATUM"), "");
    EXPECT_FALSE(t.date("DATUM").isValid());
    EXPECT_EQ(t.text("NOTIZ"), "");
    EXPECT_EQ(t.text("AKTIV"), "");
    EXPECT_EQ(t.level(), GetParam());
}

TEST_P(TableTest, MemoRewrittenLongerAndShorterKeepsOtherRecords) {
    Table t(path());
    t.open();
    add(t, "A", "a", 1, "kurz");
    add(t, "B", "b", 2, "bleibt");
    t.first();
    // A 3000-character memo grows before it is shortened again; the reopen shows that neither
    // write harmed record B's memo.
    t.setText("NOTIZ", QString(3000, 'x'));
    t.post();
    t.setText("NOTIZ", "wieder kurz");
    t.post();
    t.close();
    t.open();
    EXPECT_EQ(t.text("NOTIZ"), "wieder kurz");
    t.next();
    EXPECT_EQ(t.text("NOTIZ"), "bleibt");
    // Setting empty text clears the memo; the read right after the post already gives empty text.
    t.setText("NOTIZ", "");
    t.post();
    EXPECT_EQ(t.text("NOTIZ"), "");
}

// A memo given as stored bytes (as an import builds it) and one given as text are the same memo:
// before the post (text, bytes, blank or not) and after it, for a new record and a changed one.
TEST_P(TableTest, AMemoGivenAsStoredBytesIsTheMemoGivenAsText) {
    Table t(path());
    t.open();
    const QString text = QString::fromUtf8("Grün\nzweite Zeile\x1a mit Ende\n");
    // The stored bytes differ from the text only in their line ends (CR LF instead of LF) and are
    // encoded in the table's own code page.
    const QByteArray stored =
        CodePage::get(t.codePage()).encode(QString::fromUtf8("Grün\r\nzweite Zeile\x1a mit Ende\r\n"));
    // Round 0 sets the bytes on a record still being appended; round 1 calls edit first, so they
    // replace the memo of a record already in the file.
    for (int round = 0; round < 2; ++round) {
        add(t, "T", "als Text", 1);
        t.setText("NOTIZ", text);
        // Text and bytes of the memo given as text are captured before its post, as the reference
        // for the record given as bytes.
        const QString textBefore = t.text("NOTIZ");
        const QByteArray bytesBefore = t.field("NOTIZ").bytes().toByteArray();
        t.post();
        add(t, "B", "als Bytes", 1);
        t.setText("NOTIZ", "vorher");
        t.post();
        if (round == 1) t.edit(); // a record from the file changed
        t.field("NOTIZ").setStoredText(stored);
        EXPECT_EQ(t.text("NOTIZ"), textBefore);
        EXPECT_EQ(t.field("NOTIZ").bytes().toByteArray(), bytesBefore);
        EXPECT_FALSE(t.field("NOTIZ").isBlank());
        t.post();
    }
    // Two records per round make four; the 0x1A byte reads back as a space, hence the two spaces
    // in the expected text.
    EXPECT_EQ(column(t, "NOTIZ"), QStringList(4, QString::fromUtf8("Grün\nzweite Zeile  mit Ende\n")));
    t.last();
    // An empty byte array makes the field blank before the post and empty text after it.
    t.field("NOTIZ").setStoredText(QByteArray());
    EXPECT_TRUE(t.field("NOTIZ").isBlank());
    t.post();
    EXPECT_EQ(t.text("NOTIZ"), "");
}

TEST_P(TableTest, NavigationSkipsDeletedRecordsAndSetsEofBof) {
    Table t(path());
    t.open();
    for (const char* k : {"A", "B", "C", "D"})
        add(t, k, k, 0);
    t.first();
    t.next(); // B
    t.deleteRecord();
    EXPECT_EQ(t.text("KUNDE"), "C"); // the next record becomes current
    // After column has listed the visible records, eof is expected to hold.
    EXPECT_EQ(column(t, "KUNDE"), QStringList({"A", "C", "D"}));
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recordCount(), 4); // deleted records stay in the file
    t.last();
    EXPECT_EQ(t.text("KUNDE"), "D");
    t.prior();
    t.prior();
    EXPECT_EQ(t.text("KUNDE"), "A");
    EXPECT_FALSE(t.bof());
    // One prior past the first visible record sets bof but leaves A current.
    t.prior();
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.text("KUNDE"), "A");
    // goTo reaches a deleted record by its record number, which stepping never does.
    EXPECT_TRUE(t.goTo(2));
    EXPECT_TRUE(t.isDeleted());
    // Deleting the last visible record leaves the one before it current.
    t.last();
    t.deleteRecord();
    EXPECT_EQ(t.text("KUNDE"), "C");
    EXPECT_TRUE(t.eof());
}

TEST_P(TableTest, MovingInEditOrInsertStatePostsAndCancelDiscards) {
    Table t(path());
    t.open();
    add(t, "A", "a", 0);
    t.append();
    t.setText("KUNDE", "B");
    t.first(); // posts the new record
    EXPECT_EQ(t.state(), State::Browse);
    EXPECT_EQ(t.recordCount(), 2);
    t.setText("NAME", "geändert"); // typing edits
    EXPECT_EQ(t.state(), State::Edit);
    // Moving with next posts the pending edit, so coming back reads the changed name.
    t.next();
    t.first();
    EXPECT_EQ(t.text("NAME"), "geändert");
    t.setText("NAME", "verworfen");
    // cancel drops the unposted change and shows the record as last posted.
    t.cancel();
    EXPECT_EQ(t.text("NAME"), "geändert");
    t.append();
    t.setText("KUNDE", "C");
    // Cancelling an append adds no record and returns to the record that was current before
    // append.
    t.cancel();
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.text("KUNDE"), "A"); // back where it was before append
}

TEST_P(TableTest, TwoHandlesSeeEachOthersPostedRecords) {
    Table a(path()), b(path());
    a.open();
    b.open();
    add(a, "A", "von a", 0);
    b.first();
    EXPECT_EQ(b.text("NAME"), "von a");
    // The spy counts cursorMoved on b, which is expected to fire when a posts a change to the
    // record b stands on.
    QSignalSpy moved(&b, &Table::cursorMoved);
    a.first();
    a.setText("NAME", "neu");
    a.post();
    EXPECT_EQ(b.text("NAME"), "neu");
    EXPECT_GE(moved.count(), 1);
    // Posts work in both directions: a record added through b appears in a's listing.
    add(b, "B", "von b", 0);
    EXPECT_EQ(column(a, "KUNDE"), QStringList({"A", "B"}));
}

TEST_P(TableTest, NumbersThatDoNotFitRaiseInsteadOfLosingDigits) {
    Table t(path());
    t.open();
    t.append();
    t.setInteger("NR", 12345678);
    // Nine digits do not fit the 8-wide NR field, so the value is refused with an Error instead of
    // being cut.
    EXPECT_THROW(t.setInteger("NR", 123456789), Error);
    EXPECT_THROW(t.setNumber("UMSATZ", 1e12), Error); // 18 wide with 6 decimals holds 11 integer digits
    // -0.0000001 rounds to zero at 6 decimals and reads as 0, without a minus sign.
    t.setNumber("UMSATZ", -0.0000001);
    EXPECT_EQ(t.text("UMSATZ"), "0");
    // Text that is no number, and a day that does not exist in its month, are refused.
    EXPECT_THROW(t.setText("NR", "zwölf"), Error);
    EXPECT_THROW(t.setText("DATUM", "31.02.2026"), Error);
    // Text input takes the point as thousands separator and the comma as decimal mark; the text
    // form gives the comma back.
    t.setText("UMSATZ", "1.234,5");
    EXPECT_DOUBLE_EQ(t.number("UMSATZ"), 1234.5);
    EXPECT_EQ(t.text("UMSATZ"), "1234,5");
    EXPECT_THROW(t.field("GIBTESNICHT"), Error);
}

TEST_P(TableTest, OrdersFollowKeysAndStayCurrentOnPost) {
    Table t(path());
    // Orders are defined before open, each under a name with a key expression.
    t.defineOrder("KUNDE", "KUNDE");
    t.defineOrder("UMS", "UMSATZ");
    t.open();
    add(t, "MEIER", "m", 5);
    add(t, "ALBERS", "a", -1);
    add(t, "ZANDER", "z", 100);
    add(t, "BECK", "b", 5);
    t.selectOrder("KUNDE");
    EXPECT_EQ(column(t, "KUNDE"), QStringList({"ALBERS", "BECK", "MEIER", "ZANDER"}));
    // Keys -1, 5, 5 and 100 sort by value, so ALBERS comes first and ZANDER last.
    t.selectOrder("UMS");
    EXPECT_EQ(column(t, "KUNDE"),
              QStringList({"ALBERS", "MEIER", "BECK", "ZANDER"})); // equal keys: record order
    t.selectOrder("KUNDE");
    // locate moves to the record whose KUNDE is BECK; changing that key and posting moves the
    // record within the selected order.
    ASSERT_TRUE(t.locate("KUNDE", "BECK"));
    t.setText("KUNDE", "XAVER");
    t.post();
    add(t, "CHRIST", "c", 0);
    EXPECT_EQ(column(t, "KUNDE"), QStringList({"ALBERS", "CHRIST", "MEIER", "XAVER", "ZANDER"}));
    // ZANDER is last in KUNDE order, so one step back from the end lands on the changed record.
    t.last();
    t.prior();
    EXPECT_EQ(t.text("KUNDE"), "XAVER");
    // Names that match no defined order, the empty name included, give natural record order.
    for (const char* unknown : {"MATNR.NDX", "", "TEXT_S"}) {
        t.selectOrder(unknown);
        EXPECT_EQ(column(t, "KUNDE"), QStringList({"MEIER", "ALBERS", "ZANDER", "XAVER", "CHRIST"}))
            << unknown;
    }
    // After deleteIndex the name selects nothing and orderNames lists only UMS; addIndex then
    // reuses the name with an expression key.
    t.deleteIndex("KUNDE");
    t.selectOrder("KUNDE");
    EXPECT_EQ(t.orderNames(), QStringList({"UMS"}));
    t.addIndex("KUNDE", "UPPER(NAME)");
    t.selectOrder("KUNDE");
    EXPECT_EQ(column(t, "NAME"), QStringList({"a", "b", "c", "m", "z"}));
}

TEST_P(TableTest, IndexFileOpensByItsNameAndOrders) {
    Table t(path());
    t.open();
    add(t, "B", "2", 0);
    add(t, "A", "9", 0);
    add(t, "A", "1", 0);
    // The key joins KUNDE, padded to its 20 characters, and NAME, so both A records sort before B
    // and among themselves by NAME.
    t.createIndexFile("TITNR.NDX", "KUNDE+NAME");
    t.close();
    Table u(path());
    u.open();
    // The index file is opened and selected by a name that differs only in case from the one it
    // was created with.
    u.openIndexFile("titnr.ndx");
    u.selectOrder("titnr.ndx");
    EXPECT_EQ(column(u, "NAME"), QStringList({"1", "9", "2"}));
    EXPECT_THROW(u.openIndexFile("FEHLT.NDX"), Error);
}

TEST_P(TableTest, EmptyTableRemovesEveryRecordAndStaysUsable) {
    Table t(path());
    t.defineOrder("KUNDE", "KUNDE");
    t.open();
    t.selectOrder("KUNDE");
    add(t, "B", "b", 0, "memo");
    add(t, "A", "a", 0);
    // The table is emptied while an order is selected and a memo exists; afterwards a new record
    // with a memo must still be addable and readable.
    t.emptyTable();
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_TRUE(t.eof());
    add(t, "C", "c", 0, "neu");
    EXPECT_EQ(rows(t).size(), 1);
    EXPECT_EQ(t.text("NOTIZ"), "neu");
}

INSTANTIATE_TEST_SUITE_P(Levels, TableTest, ::testing::Values(TableLevel::DBase3, TableLevel::DBase4),
                         [](const auto& info) {
                             // The generator gives each instantiation a readable name suffix.
                             return info.param == TableLevel::DBase3 ? "dBase3" : "dBase4";
                         });

TEST(TableHeader, CountBehindTheFileUsesCompleteRecordsAndIsRepairedWithoutOverwriting) {
    testsupport::TempDir dir;
    const QString path = dir.file("T.DBF");
    Table::create(path, {charField("A", 5)}, TableLevel::DBase3);
    {
        Table t(path);
        t.open();
        for (const char* v : {"one", "two", "three"}) {
            t.append();
            t.setText("A", v);
            t.post();
        }
    }
    // A crash of another program: the header still says 1 record.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(4);
    const char one[4] = {1, 0, 0, 0};
    f.write(one, 4);
    f.close();
    Table t(path);
    t.open();
    // The count comes from the file length: three complete records lie behind the header, more
    // than the header claims.
    EXPECT_EQ(t.recordCount(), 3);
    // The new record must follow the third, not overwrite the second where the stale count would
    // put it.
    t.append();
    t.setText("A", "four");
    t.post();
    EXPECT_EQ(column(t, "A"), QStringList({"one", "two", "three", "four"}));
    t.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(quint8(bytes[4]), 4); // repaired
    EXPECT_EQ(bytes.back(), '\x1A');
    // 32 header bytes, one 32-byte field descriptor, one terminator byte, four records of 6 bytes
    // (deletion flag plus 5 characters) and the end marker make 90 bytes.
    EXPECT_EQ(bytes.size(), 32 + 32 + 1 + 4 * 6 + 1);
}

TEST(TableHeader, WritingClearsTheForeignIndexFlagAndWritesTheYearFrom1900) {
    testsupport::TempDir dir;
    const QString path = dir.file("T.DBF");
    Table::create(path, {charField("A", 5)}, TableLevel::DBase4);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Byte 28 is set to 1 to imitate a file that another program marked as having an index of its
    // own.
    f.seek(28);
    f.write("\x01", 1);
    f.close();
    Table t(path);
    t.open();
    // The flag read from the file is reported after open and cleared by the first post.
    EXPECT_TRUE(t.hasProductionIndexFlag());
    t.append();
    t.setText("A", "x");
    t.post();
    EXPECT_FALSE(t.hasProductionIndexFlag());
    t.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray h = f.read(32);
    EXPECT_EQ(quint8(h[28]), 0);
    // Byte 1 holds the year of the last write, counted from 1900.
    EXPECT_EQ(quint8(h[1]), QDate::currentDate().year() - 1900);
    EXPECT_EQ(quint8(h[29]), 0x57);
}

} // namespace

namespace {

// Orders are kept beside the table between runs; a table changed in between, by this program or
// by another, must never be walked in a stale order.
TEST(OrderCache, SavedOrdersAreUsedOnlyWhileTheTableIsUnchanged) {
    testsupport::TempDir dir;
    const QString path = dir.file("M.DBF");
    Table::create(path, {charField("NR", 8)}, TableLevel::DBase4);
    const int n = 5000;
    {
        Table t(path);
        t.defineOrder("NR", "NR");
        t.open();
        for (int i = 0; i < n; ++i) {
            t.append();
            // Because 7919 is odd and no multiple of 5, (i * 7919) % 5000 gives every number from
            // 0 to 4999 exactly once; padded to six digits, these keys sort like numbers.
            t.setText("NR", QString::number((i * 7919) % n).rightJustified(6, '0'));
            t.post();
        }
        t.selectOrder("NR");
        t.first();
    }
    // The order is expected to be saved beside the table under a hidden name built from the table
    // and order names.
    EXPECT_TRUE(QFile::exists(dir.file(".M.DBF.NR.order")));
    // Each call opens a new handle, selects the order and reads its first two keys, so any order
    // saved beside the table is what it walks.
    auto firstTwo = [&] {
        Table t(path);
        t.defineOrder("NR", "NR");
        t.open();
        t.selectOrder("NR");
        t.first();
        QStringList out{t.text("NR")};
        t.next();
        out << t.text("NR");
        return out;
    };
    EXPECT_EQ(firstTwo(), QStringList({"000000", "000001"}));
    // Another program rewrites a key behind our back.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray all = f.readAll();
        // Key 000000 (i = 0) is in the first record; changing it to 999999 moves that record to
        // the end of an up-to-date order.
        const int at = all.indexOf("000000");
        ASSERT_GT(at, 0);
        f.seek(at);
        f.write("999999");
    }
    // The file changed after the order was saved, so the keys read must follow the current file
    // contents.
    EXPECT_EQ(firstTwo(), QStringList({"000001", "000002"}));
    // This program changes a key: the order saved at close follows.
    {
        Table t(path);
        t.defineOrder("NR", "NR");
        t.open();
        t.selectOrder("NR");
        // The last record in order is the one patched to 999999; blanking its key moves it to the
        // front.
        t.last();
        t.setText("NR", "      ");
        t.post();
    }
    EXPECT_EQ(firstTwo(), QStringList({"", "000001"}));
}

} // namespace

namespace {

TEST(FieldSearch, ContainsOnStoredBytesMatchesTheDecodedText) {
    testsupport::TempDir dir;
    const QString path = dir.file("M.DBF");
    Table::create(path, {charField("KURZ", 20), memoField("LANG")}, TableLevel::DBase4);
    Table t(path);
    t.open();
    t.append();
    t.setText("KURZ", "Steckdose Größe 2");
    t.setText("LANG", "Erste Zeile\nUnterputz-Schalter für Bäder\n€ 5");
    t.post();
    // Case-insensitive search folds Ö to ö but does not turn ß into SS, so GRÖSSE misses and GRÖßE
    // matches. Memo lines read with LF, so a needle with CR misses; an empty needle matches.
    const struct {
        const char* field;
        const char* needle;
        bool ci, expected;
    } cases[] = {{"KURZ", "Größe", false, true},    {"KURZ", "GRÖSSE", true, false},
                 {"KURZ", "GRÖßE", true, true},     {"KURZ", "dose g", true, true},
                 {"KURZ", "dose g", false, false},  {"LANG", "für Bäder", false, true},
                 {"LANG", "FÜR BÄDER", true, true}, {"LANG", "Zeile\nUnterputz", false, true},
                 {"LANG", "€ 5", false, true},      {"LANG", "Zeile\rUnterputz", false, false},
                 {"LANG", "", false, true},         {"LANG", "fehlt", true, false}};
    for (const auto& c : cases) {
        const Qt::CaseSensitivity cs = c.ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // contains works on the stored bytes; the QString search on the decoded text must give the
        // same answer.
        EXPECT_EQ(t.field(c.field).contains(QString::fromUtf8(c.needle), cs), c.expected)
            << c.field << " " << c.needle;
        EXPECT_EQ(t.field(c.field).text().contains(QString::fromUtf8(c.needle), cs), c.expected)
            << c.field << " " << c.needle;
    }
}

} // namespace

namespace {

// Numbers read as text straight from their stored digits: the same text as from the number.
TEST(NumberText, StoredDigitsGiveTheNumbersText) {
    testsupport::TempDir dir;
    const QString path = dir.file("N.DBF");
    // B has no decimals, so its text is the value rounded to a whole number.
    Table::create(path, {numField("A", 18, 6), numField("B", 8)}, TableLevel::DBase3);
    Table t(path);
    t.open();
    const struct {
        double value;
        const char* a;
    } cases[] = {{12.5, "12,5"}, {0, "0"},         {-0.0000001, "0"},
                 {0.5, "0,5"},   {-0.25, "-0,25"}, {1234567.000001, "1234567,000001"},
                 {100, "100"},   {-3, "-3"},       {10.1, "10,1"}};
    for (const auto& c : cases) {
        t.append();
        t.setNumber("A", c.value);
        t.setNumber("B", c.value);
        t.post();
        // Decimal text drops trailing zeros and uses a comma: 12.5, stored with 6 decimals, reads
        // as 12,5.
        EXPECT_EQ(t.text("A"), QString(c.a)) << c.value;
        // llround rounds halves away from zero, e.g. 12.5 to 13 and -0.25 to 0.
        EXPECT_EQ(t.text("B"), QString::number(std::llround(c.value))) << c.value;
    }
    t.close();
    // Digits another program wrote in other forms.
    for (const auto& [stored, expected] : std::vector<std::pair<QString, QString>>{{"       007", "7"},
                                                                                   {"     -0.00", "0"},
                                                                                   {"       .50", "0,5"},
                                                                                   {"   1.5E+03", "1500"},
                                                                                   {"     12.  ", "12"}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // One 32-byte header, two 32-byte field descriptors and the terminator make 97 bytes.
        const qint64 headerLength = 32 + 32 * 2 + 1;
        // Skipping the deletion flag and A's 18 bytes reaches B; right(8) keeps the last 8
        // characters, so "       007" becomes "     007".
        f.seek(headerLength + 1 + 18); // field B of the first record
        f.write(stored.toLatin1().right(8));
        f.close();
        Table u(path);
        u.open();
        EXPECT_EQ(u.text("B"), expected) << stored.toStdString();
    }
}

} // namespace

namespace {

// Stored digits give the same number whatever locale the system sets: under a German one the C
// library reads "12.50" as 12.
TEST(NumberValue, StoredDigitsReadTheSameUnderAGermanLocale) {
    testsupport::TempDir dir;
    const QString path = dir.file("N.DBF");
    // B is 20 wide, so each record takes 21 bytes with its deletion flag.
    Table::create(path, {numField("B", 20, 6)}, TableLevel::DBase3);
    const struct {
        const char* stored;
        double value;
    } cases[] = {{"12.50", 12.5},
                 {"-3.25", -3.25},
                 {".50", 0.5},
                 {"1.5E+03", 1500},
                 {"1234567890.123456", 1234567890.123456},
                 {"0.1", 0.1},
                 {"-0.000001", -0.000001},
                 {"", 0},
                 {"abc", 0},
                 {"--5", 0},
                 {"12,5", 12.5}};
    {
        Table t(path);
        t.open();
        // One empty record is appended per case, so each stored form has a place to be patched
        // into.
        for (size_t i = 0; i < std::size(cases); ++i) {
            t.append();
            t.post();
        }
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 headerLength = 32 + 32 + 1;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Record i starts 21 bytes per record after the header; the +1 skips its deletion flag,
        // and each form is right-justified to the width of 20.
        f.seek(headerLength + qint64(i) * 21 + 1);
        f.write(QByteArray(cases[i].stored).rightJustified(20, ' '));
    }
    f.close();
    // The German locale is switched on only after the file is written; without it installed, the
    // test is skipped.
    testsupport::GermanNumericLocale german;
    if (!german.active()) GTEST_SKIP() << "no German locale installed";
    Table t(path);
    t.open();
    size_t i = 0;
    for (t.first(); !t.eof(); t.next(), ++i)
        EXPECT_DOUBLE_EQ(t.number("B"), cases[i].value) << cases[i].stored;
    EXPECT_EQ(i, std::size(cases));
}

} // namespace

namespace {

// The search over the whole memo file finds exactly the records that asking each record finds:
// with memos across page seams, rewritten memos whose old text stays behind in the file, deleted
// records, records without memo, and changes not yet written out inside a transaction.
TEST_P(TableTest, MemoSearchFindsWhatEachRecordsContainsFinds) {
    Table t(path());
    t.setExclusive(true);
    t.open();
    t.defineOrder("KUNDE", "KUNDE");
    std::mt19937 random(7);
    const QStringList words = {"Kabel", "NYM-J 3x1,5", "Größe", "€ 12", "Schalter", "Zeile\nzwei", "Dose"};
    // Texts are drawn from the word list, with a line break after every ninth word; every 17th
    // index gets none. The generator is shared, so every call gives a new text.
    auto memoText = [&](int i) {
        QString s;
        const int n = int(random() % 120);
        for (int k = 0; k < n; ++k)
            s += words[int(random() % words.size())] + (k % 9 == 8 ? "\n" : " ");
        return i % 17 == 0 ? QString() : s;
    };
    for (int i = 0; i < 1500; ++i)
        add(t, QString("K%1").arg((i * 7919) % 1500, 5, 10, QChar('0')), "N", i, memoText(i));
    // Memos rewritten (the longer ones move to the end, their old text stays), some deleted.
    for (int r = 1; r <= 1500; r += 11) {
        t.goTo(r);
        t.setText("NOTIZ", memoText(r) + " Nachtrag Größe Dose");
        t.post();
    }
    // Records 5, 28, 51 and so on are deleted; the search must leave them out.
    for (int r = 5; r <= 1500; r += 23) {
        t.goTo(r);
        t.deleteRecord();
    }
    // The reference asks each record by number, skips deleted ones, and uses the field's own
    // contains.
    auto byRecord = [&](const QString& needle) {
        std::vector<int> out;
        for (int r = 1; r <= t.recordCount(); ++r) {
            t.goTo(r);
            if (!t.isDeleted() && t.field("NOTIZ").contains(needle)) out.push_back(r);
        }
        return out;
    };
    const QStringList needles = {
        "Größe", "NYM-J 3x1,5 Größe", "Zeile\nzwei", "€ 12 Dose", "Nachtrag", "gibt es nicht", "", "e"};
    for (const QString& needle : needles) {
        SCOPED_TRACE(needle.toStdString());
        EXPECT_EQ(t.recordsWithMemoText("NOTIZ", needle), byRecord(needle));
    }
    // Inside a transaction, with changes still in the cache.
    {
        Transaction tx(Journal::forDirectory(dir.path()));
        // Records 2, 15, 28 and so on get a short memo if their number is odd and an empty one if
        // it is even.
        for (int r = 2; r <= 1500; r += 13) {
            t.goTo(r);
            t.setText("NOTIZ", r % 2 ? "neu Größe" : "");
            t.post();
        }
        for (const QString& needle : needles) {
            SCOPED_TRACE(needle.toStdString());
            EXPECT_EQ(t.recordsWithMemoText("NOTIZ", needle), byRecord(needle));
        }
    }
    // In an order: the records as stepping through the order meets them.
    t.selectOrder("KUNDE");
    // The search returns record numbers; sortInOrder puts them into the selected order so they can
    // be compared with a walk through that order.
    std::vector<int> records = t.recordsWithMemoText("NOTIZ", "Dose");
    std::vector<int> stepped;
    for (t.first(); !t.eof(); t.next())
        if (t.field("NOTIZ").contains("Dose")) stepped.push_back(t.recNo());
    t.sortInOrder(records);
    EXPECT_EQ(records, stepped);
    // A stop from the progress report ends the search.
    bool stopped = false;
    // The progress callback gets two counts and returns false at once, which is expected to stop
    // the search and set the flag.
    t.recordsWithMemoText(
        "NOTIZ", "Dose", [](qint64, qint64) { return false; }, &stopped);
    EXPECT_TRUE(stopped);
    // NAME is a character field, not a memo, so the search refuses it.
    EXPECT_THROW(t.recordsWithMemoText("NAME", "N"), Error);
}

} // namespace

namespace {

// A text that the memo file holds across the seam of two cache pages (64 KiB) is found too.
TEST_P(TableTest, MemoSearchFindsATextAcrossTwoCachePages) {
    Table t(path());
    t.open();
    for (int i = 1; i <= 126; ++i)
        add(t, QString::number(i), "N", i, "kurz"); // one 512-byte block each, blocks 1 to 126
    // Record 127's memo begins in block 127 (byte 65024); its text begins 8 bytes later in a
    // dBase IV memo. The word is put four bytes before byte 65536.
    const int lead = GetParam() == TableLevel::DBase4 ? 8 : 0;
    // Block 127 starts at 127 × 512 = 65024; the text starts lead bytes later and the word 508 −
    // lead characters into it, which puts the word at 65532 for both levels.
    const QString text = QString(508 - lead, 'x') + "NAHTSTELLE" + QString(400, 'y');
    add(t, "127", "N", 127, text);
    add(t, "128", "N", 128, "NAHTSTELLE nicht an der Naht");
    // Record 128 has the word at the start of its memo, away from the seam.
    EXPECT_EQ(t.recordsWithMemoText("NOTIZ", "NAHTSTELLE"), std::vector<int>({127, 128}));
    // No memo has a y directly before the word.
    EXPECT_EQ(t.recordsWithMemoText("NOTIZ", "yNAHTSTELLE"), std::vector<int>());
    EXPECT_EQ(t.recordsWithMemoText("NOTIZ", "xxNAHTSTELLEyy"), std::vector<int>({127}));
}

} // namespace

namespace {

// Numbers are stored as Qt's fixed form writes them (an exact half rounded away from zero), for
// prices and quantities as for values with more digits than the field keeps.
TEST(NumberValue, StoredDigitsAreTheFixedFormOfTheValue) {
    testsupport::TempDir dir;
    const QString path = dir.file("N.DBF");
    const int decimals[] = {0, 2, 3, 6, 9};
    FieldList fields;
    // Five 20-wide fields, D0 to D9, with 0, 2, 3, 6 and 9 decimals, are each set to the same
    // value.
    for (int d : decimals)
        fields.push_back(numField(QString("D%1").arg(d), 20, d));
    Table::create(path, fields, TableLevel::DBase3);
    Table t(path);
    t.open();
    std::mt19937_64 random(11);
    std::vector<double> values = {0.0,  -0.0,       12.5,  0.125,      2.675,       1.005,     -3.25,
                                  1e-7, 123456.785, 4.5e9, 4499999.99, 999999999.5, 0.1 + 0.2, 8.5e9};
    for (int i = 0; i < 3000; ++i) {
        values.push_back(double(random() % 10000000) / 100);                                     // prices
        values.push_back(double(random() % 1000000) / 1000 * (i % 2 ? 1 : -1));                  // quantities
        // A 53-bit integer scaled by 2^-20 to 2^-59 stays below 2^33 = 8589934592, so even with 9
        // decimals its fixed form has at most 20 characters.
        values.push_back(std::ldexp(double(random() % (1ULL << 53)), -int(20 + random() % 40))); // any double
    }
    for (double v : values) {
        t.append();
        for (int d : decimals)
            t.setNumber(QString("D%1").arg(d), v);
        t.post();
        for (size_t i = 0; i < std::size(decimals); ++i) {
            QByteArray expected = QByteArray::number(v, 'f', decimals[i]);
            // A minus sign in front of nothing but zeros is dropped: -0.0 with 2 decimals gives
            // "-0.00", where 3 zeros and 1 point equal size − 1, so "0.00" is expected.
            if (expected.startsWith('-') && expected.count('0') + expected.count('.') == expected.size() - 1)
                expected.remove(0, 1);
            // Fields are taken by position, in the order of decimals.
            const QByteArray stored = t.field(int(i)).bytes().toByteArray();
            EXPECT_EQ(stored.trimmed(), expected) << v << " with " << decimals[i] << " decimals";
        }
    }
}

} // namespace

namespace {

// The blank skipping that every field read goes through, against a byte-by-byte reference, for
// every length up to 20 and blanks (spaces and NUL bytes) at every place.
TEST(Blanks, SkipAndTrimAgreeWithAByteByByteReading) {
    std::mt19937 random(5);
    for (int n = 0; n <= 20; ++n)
        for (int round = 0; round < 300; ++round) {
            std::string s(size_t(n), ' ');
            for (char& c : s) {
                const int k = int(random() % 4);
                // Each byte is a space, a NUL, an x, or a byte from 0xA0 to 0xDF, so blanks sit
                // among both plain and high bytes.
                c = k == 0 ? ' ' : k == 1 ? '\0' : k == 2 ? 'x' : char(0xA0 + random() % 0x40);
            }
            // Every third round makes the whole string blank: all spaces on odd rounds, all NUL
            // bytes on even ones; n = 0 covers the empty range.
            if (round % 3 == 0) std::fill(s.begin(), s.end(), round % 2 ? ' ' : '\0');
            const char* b = s.data();
            const char* e = s.data() + s.size();
            const char* first = b;
            while (first < e && (*first == ' ' || *first == '\0'))
                ++first;
            const char* last = e;
            while (last > b && (last[-1] == ' ' || last[-1] == '\0'))
                --last;
            // skipBlanks must return the first non-blank byte and trimBlanks the end after the
            // last one: e and b for an all-blank string.
            EXPECT_EQ(skipBlanks(b, e) - b, first - b) << n << " " << round;
            EXPECT_EQ(trimBlanks(b, e) - b, last - b) << n << " " << round;
        }
}

// Stored numbers of every length, in fields of every width, right or left in the field, with sign
// and point or comma: the value read is the decimal's nearest double, as the general conversion
// gives it; forms that are no plain number read as before (the general conversion or 0).
TEST(NumberValue, StoredDigitsReadAsTheNearestDouble) {
    std::mt19937 random(11);
    // The reference drops spaces, turns a comma into a point, strips one leading sign and parses
    // the rest with from_chars. A second sign or a failed parse gives 0, so "--5" reads 0 and "
    // 1,5 " reads 1.5.
    auto reference = [](const std::string& text) {
        std::string clean;
        for (char c : text)
            if (c != ' ') clean += c == ',' ? '.' : c;
        const bool negative = !clean.empty() && clean[0] == '-';
        if (!clean.empty() && (clean[0] == '-' || clean[0] == '+')) clean.erase(0, 1);
        double v = 0;
        const auto r = std::from_chars(clean.data(), clean.data() + clean.size(), v);
        if (r.ec != std::errc() || r.ptr == clean.data() || clean[0] == '-' || clean[0] == '+') v = 0;
        return negative ? -v : v;
    };
    for (int round = 0; round < 40000; ++round) {
        const int intDigits = int(random() % 11), fracDigits = int(random() % 10);
        std::string number;
        if (random() % 4 == 0) number += random() % 2 ? '-' : '+';
        for (int i = 0; i < intDigits; ++i)
            number += char('0' + random() % 10);
        // A decimal mark appears whenever there are fraction digits, and sometimes alone; one mark
        // in five is a comma.
        if (fracDigits > 0 || random() % 8 == 0) number += random() % 5 == 0 ? ',' : '.';
        for (int i = 0; i < fracDigits; ++i)
            number += char('0' + random() % 10);
        // One round in ten replaces a character with x, a point, a space, a minus or a comma,
        // producing forms that are no plain number.
        if (!number.empty() && random() % 10 == 0) number[random() % number.size()] = "x. -,"[random() % 5];
        const int width = int(number.size() + random() % 12);
        std::string field(size_t(width), ' ');
        // In a third of the rounds the number sits at a random place; otherwise it is
        // right-justified.
        const size_t at = random() % 3 == 0 ? random() % (width - number.size() + 1) : width - number.size();
        field.replace(at, number.size(), number);
        // The field lies inside a record: bytes around it must not count.
        const std::string record = "9" + field + "7";
        bool blank = false;
        // The pointer skips the leading 9 and the width stops before the trailing 7; blank is set
        // when the field holds only spaces.
        const double got = parseNumber(record.data() + 1, width, &blank);
        // A number is plain when it has no x, space or minus, except a minus in front; plain
        // numbers of 1 to 15 digits must match the reference exactly.
        const bool plain = number.find_first_of("x -") == std::string::npos ||
                           (number.find_first_of("x -", 1) == std::string::npos && number[0] == '-');
        EXPECT_EQ(blank, number.find_first_not_of(' ') == std::string::npos) << field;
        if (plain && intDigits + fracDigits > 0 && intDigits + fracDigits <= 15)
            EXPECT_EQ(got, reference(number)) << "'" << field << "'";
        else
            EXPECT_TRUE(got == reference(number) || got == 0) << "'" << field << "' " << got;
    }
}

} // namespace

namespace {

// Stepping through an order continues from where the last step stood; whatever another handle
// writes in between (keys changed, records added or deleted, the index rebuilt), each step must
// land where a handle stepping afresh from the same record lands.
TEST_P(TableTest, OrderedStepsAgreeWithAFreshHandleWhileAnotherWrites) {
    Table walker(path()), writer(path()), fresh(path());
    // All three handles use the same KUNDE order: walker steps through it, writer changes the
    // table, and fresh repositions before every step.
    for (Table* t : {&walker, &writer, &fresh}) {
        t->defineOrder("KUNDE", "KUNDE");
        t->open();
    }
    std::mt19937 random(3);
    // Keys K000 to K399 across 300 or more records make duplicate keys, which then sort by record
    // order.
    auto key = [&] { return QString("K%1").arg(int(random() % 400), 3, 10, QChar('0')); };
    for (int i = 0; i < 300; ++i)
        add(writer, key(), "N", i);
    for (Table* t : {&walker, &fresh})
        t->selectOrder("KUNDE");
    for (int round = 0; round < 3; ++round) {
        int steps = 0;
        // Each round restarts at the first record of the order and takes at most 2000 steps.
        for (walker.first(); !walker.eof() && steps < 2000; ++steps) {
            const int from = walker.recNo();
            // One step in four is preceded by a write through writer on a random record: a key
            // change, a new record, a deletion, or sometimes a rebuild of every index.
            if (random() % 4 == 0) { // another handle writes before the next step
                const int r = 1 + int(random() % writer.recordCount());
                writer.goTo(r);
                switch (random() % 4) {
                case 0:
                    writer.setText("KUNDE", key());
                    writer.post();
                    break;
                case 1:
                    add(writer, key(), "N", 0);
                    break;
                case 2:
                    // The record the walker stands on is not deleted, so fresh can start from it.
                    if (!writer.isDeleted() && r != from) writer.deleteRecord();
                    break;
                default:
                    if (random() % 10 == 0) writer.regenerateIndexes();
                }
            }
            // fresh goes to the walker's record and takes one step; that is where the walker's
            // next step must land.
            fresh.goTo(from);
            fresh.next();
            walker.next();
            ASSERT_EQ(walker.eof(), fresh.eof()) << "step " << steps << " from record " << from;
            if (!walker.eof()) {
                ASSERT_EQ(walker.recNo(), fresh.recNo()) << "step " << steps << " from " << from;
            }
        }
    }
}

} // namespace
