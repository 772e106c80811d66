/*
 * Tests for locating and filtering records in dBASE tables. A fixture builds a small material
 * table with two orders and rows that differ only in case, prefix, leading blanks, an umlaut or a
 * quote. The locate tests check the first match in the current order, filters and deletion, and
 * agreement with the brute-force scan in scanFor. That agreement is checked fresh, during writes
 * and after a reopen, and a second handle confirms that each found record is read from the file.
 * The filter tests cover expression text, malformed input, typed Filter values and look-up
 * navigation against a full scan. Logical, date and large scattered-pair tables check that writes,
 * reads, locate and filters agree across handles.
 */
#include "dbf/journal.h"
#include "dbf/table.h"
#include "support/dbfhelp.h"
#include "support/tempdir.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace dbf;
using testsupport::column;

namespace {

// Each row is appended and posted in array order, so record numbers follow the array: K100 is 1,
// k100 is 2, A200 is 3, K10 is 4, B300 is 5, O'NEIL is 6, K200 is 7 and "  K100" is 8. Every test
// using it relies on these numbers.
struct Fixture {
    testsupport::TempDir dir;
    Table t;
    Fixture() {
        const QString path = dir.file("MATERIAL.DBF");
        Table::create(path,
                      {charField("MAT_NR", 12), charField("TEXT_S", 20), numField("AUF_NR", 8),
                       numField("PREIS", 12, 6)},
                      TableLevel::DBase4);
        t.setPath(path);
        t.defineOrder("MATNR", "MAT_NR");
        // Uppercasing the key makes this order case-blind, so "kabel klein" and "Kabel NYM" sort
        // together under KABEL.
        t.defineOrder("MATTEXT", "UPPER(TEXT_S)");
        t.open();
        const struct {
            const char* nr;
            const char* text;
            int auf;
            double preis;
        } rows[] = {{"K100", "Kabel NYM", 5, 1.5}, {"k100", "kabel klein", 7, 2},
                    {"A200", "Abzweigdose", 5, 3}, {"K10", "Kabelschelle", 5, 0.1},
                    {"B300", "Öse", 9, 0},         {"O'NEIL", "Sonder", 7, 4},
                    {"K200", "Kabel NYY", 5, 9},   {"  K100", "mit Blanks", 5, 1}};
        for (const auto& r : rows) {
            t.append();
            t.setText("MAT_NR", r.nr);
            t.setText("TEXT_S", r.text);
            t.setInteger("AUF_NR", r.auf);
            t.setNumber("PREIS", r.preis);
            t.post();
        }
        // Leaves the table on record 1, with no order selected.
        t.first();
    }
};

TEST(Locate, FindsTheFirstMatchInTheCurrentOrder) {
    Fixture f;
    struct Case {
        const char* order;
        const char* field;
        const char* value;
        bool partial, ci;
        // The record number locate must land on. With 0, locate must return false and leave the
        // cursor where it was.
        int expectRecord; // 0: not found
    } cases[] = {
        {"", "MAT_NR", "K100", false, false, 1},       {"", "MAT_NR", "k100", false, true, 1},
        {"", "MAT_NR", "k100", false, false, 2},       {"", "MAT_NR", "K10", false, false, 4},
        {"", "MAT_NR", "K10", true, false, 1},         {"", "MAT_NR", "k1", true, true, 1},
        {"", "MAT_NR", "K1000", true, false, 0},       {"", "MAT_NR", "K100 ", false, false, 1},
        {"", "MAT_NR", "K100", true, false, 1},        {"MATNR", "MAT_NR", "K", true, false, 4},
        {"MATNR", "MAT_NR", "K100", false, true, 1},   {"MATNR", "MAT_NR", "k", true, true, 4},
        {"MATNR", "MAT_NR", "K2", true, false, 7},     {"MATNR", "MAT_NR", "Z", true, false, 0},
        {"MATNR", "MAT_NR", "  K1", true, false, 8},   {"", "TEXT_S", "kabel", true, true, 1},
        {"MATTEXT", "TEXT_S", "KABEL", true, true, 2}, {"MATTEXT", "TEXT_S", "öse", false, true, 5},
        {"", "TEXT_S", "öse", false, false, 0},        {"", "MAT_NR", "O'NEIL", false, false, 6},
        {"", "AUF_NR", "7", false, false, 2},          {"MATNR", "AUF_NR", "5", false, false, 8},
        {"", "PREIS", "0,1", false, false, 4},         {"", "MAT_NR", "", true, false, 1},
    };
    // In natural order, exact "K10" finds 4, but partial "K10" finds 1, because K100 starts with
    // K10 and comes first. In MATNR order, "  K100" sorts first, so AUF_NR 5 finds 8 and partial "
    // K1" also finds 8. Partial "K" finds K10 (4) ahead of K100. "K100 " with a trailing blank
    // still finds 1. "0,1" is read with a decimal comma and finds PREIS 0.1 in record 4. An empty
    // partial value matches record 1.
    for (const Case& c : cases) {
        f.t.selectOrder(c.order);
        // Starting from the last record shows that locate searches from the start of the order,
        // not onward from the cursor. It also gives the position a failed locate must keep.
        f.t.last();
        const int before = f.t.recNo();
        const bool found = f.t.locate(c.field, c.value, {c.partial, c.ci});
        const QString what =
            QString("%1 %2='%3' partial=%4 ci=%5").arg(c.order, c.field, c.value).arg(c.partial).arg(c.ci);
        EXPECT_EQ(found, c.expectRecord != 0) << what.toStdString();
        EXPECT_EQ(f.t.recNo(), found ? c.expectRecord : before) << what.toStdString();
    }
}

// With AUF_NR = 7, only records 2 and 6 are visible, so an exact, case-sensitive "K100" fails
// while "k100" succeeds. Unfiltered, "K100" finds record 1. Once record 1 is deleted, a case-blind
// "k100" must skip it and land on record 2.
TEST(Locate, RespectsFilterAndDeletion) {
    Fixture f;
    f.t.setFilter("AUF_NR = 7");
    f.t.setFiltered(true);
    EXPECT_FALSE(f.t.locate("MAT_NR", "K100", {}));
    EXPECT_TRUE(f.t.locate("MAT_NR", "k100", {}));
    f.t.setFiltered(false);
    ASSERT_TRUE(f.t.locate("MAT_NR", "K100", {}));
    f.t.deleteRecord();
    EXPECT_TRUE(f.t.locate("MAT_NR", "k100", {false, true}));
    EXPECT_EQ(f.t.recNo(), 2);
}

// What locate must find: the first record a scan through the order meets whose field equals the
// value (trailing blanks aside) or begins with it.
int scanFor(Table& t, const QString& field, const QString& value, bool partial, bool ci) {
    const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const FieldDef def = t.field(field).def();
    // The reference walks the current order with first and next, so it meets filters, deletion and
    // order exactly as navigation does. It returns 0, leaving the table at eof, when nothing
    // matches.
    for (t.first(); !t.eof(); t.next()) {
        const Field f = t.field(field);
        if (def.type == FieldType::Numeric) {
            // A numeric field matches by value after a decimal comma becomes a point, so "0,75"
            // equals 0.75. A blank number never matches, not even "0".
            if (!f.isBlank() && f.number() == QString(value).replace(',', '.').toDouble()) return t.recNo();
            continue;
        }
        // The stored text is padded to the field width, so a partial value with trailing blanks
        // such as "AB " still matches a stored "AB". An exact comparison drops trailing blanks
        // from the value instead, so "AB " and "AB" find the same record.
        const QString stored = f.text().leftJustified(def.width);
        QString whole = value;
        while (whole.endsWith(' '))
            whole.chop(1);
        if (partial ? stored.startsWith(value, cs) : f.text().compare(whole, cs) == 0) return t.recNo();
    }
    return 0;
}

TEST(Locate, AgreesWithAScanWhateverTheIndexesAlreadyKnow) {
    // Enough records that the look-up and the deletion marks are kept beside the table at close
    // and taken from there on the next open; keys repeat in every case and with leading blanks.
    testsupport::TempDir dir;
    const QString path = dir.file("MATERIAL.DBF");
    Table::create(path, {charField("MAT_NR", 6), numField("PREIS", 8, 2), memoField("TEXT_L")},
                  TableLevel::DBase4);
    // Keys repeat in upper, lower and mixed case, with leading blanks, with umlauts and as all
    // blanks, so every order holds long runs of equal and nearly equal keys.
    const QStringList pool = {"AB", "ab", " AB", "Ab1", "AB1", "B", "b", " b", "ÄB", "äb", "  ", "Q7"};
    QRandomGenerator rng(4711);
    auto open = [&](Table& t) {
        t.setPath(path);
        t.defineOrder("MATNR", "MAT_NR");
        t.defineOrder("MATUP", "UPPER(MAT_NR)");
        t.open();
    };
    {
        Table t;
        open(t);
        // About one record in five keeps PREIS blank, and the rest get 0, 0.75 or 1.5. About one
        // in four is deleted right after it is posted.
        for (int i = 0; i < 4200; ++i) {
            t.append();
            t.setText("MAT_NR", pool[rng.bounded(int(pool.size()))]);
            if (rng.bounded(5) != 0) t.setNumber("PREIS", rng.bounded(3) * 0.75);
            t.post();
            if (rng.bounded(4) == 0) t.deleteRecord();
        }
    }
    const QStringList values = {"AB", "ab", " AB", "AB ", "a", "A", " b", "B", "äB", "Ä", "Q", "Z", "AB1"};
    // Each phase opens two fresh handles. The located record is compared with what the second
    // handle reads at the same record number, which shows that locate lands on a live record whose
    // fields match the file.
    auto check = [&](const char* phase) {
        Table t, other;
        open(t);
        open(other);
        for (const QString order : {"", "MATNR", "MATUP"}) {
            t.selectOrder(order);
            for (const QString& v : values)
                for (int o = 0; o < 4; ++o) {
                    // Bit 0 of o selects partial and bit 1 selects case-blind, so o from 0 to 3
                    // covers all four combinations, e.g. 3 is partial and case-blind.
                    const bool partial = o & 1, ci = o & 2;
                    const int expected = scanFor(t, "MAT_NR", v, partial, ci);
                    const std::string what = QString("%1 order '%2' value '%3' partial %4 any case %5")
                                                 .arg(phase, order, v)
                                                 .arg(partial)
                                                 .arg(ci)
                                                 .toStdString();
                    t.last();
                    const int before = t.recNo();
                    const bool found = t.locate("MAT_NR", v, {partial, ci});
                    ASSERT_EQ(found ? t.recNo() : 0, expected) << what;
                    if (!found) {
                        EXPECT_EQ(t.recNo(), before) << what;
                        continue;
                    }
                    // The found record reads as itself, however it was found.
                    ASSERT_TRUE(other.goTo(expected));
                    EXPECT_EQ(t.text("MAT_NR"), other.text("MAT_NR")) << what;
                    EXPECT_EQ(t.number("PREIS"), other.number("PREIS")) << what;
                    EXPECT_FALSE(t.isDeleted()) << what;
                }
            // The written prices are only 0, 0.75 and 1.5, so "3" must fail. Blank prices must not
            // be taken for "0".
            for (const QString v : {"0", "0,75", "1,5", "3"}) {
                const int expected = scanFor(t, "PREIS", v, false, false);
                const bool found = t.locate("PREIS", v);
                EXPECT_EQ(found ? t.recNo() : 0, expected) << phase << " PREIS " << v.toStdString();
            }
        }
    };
    // The same check runs on the freshly filled file, while a writing handle is still open, and
    // after every handle has closed.
    check("fresh");
    {
        // Writes through one handle while the indexes are built: deletion marks set and taken
        // back, keys given and losing leading blanks, records appended.
        Table t;
        open(t);
        ASSERT_TRUE(t.locate("MAT_NR", "ab", {false, true})); // builds the look-up
        for (int i = 0; i < 600; ++i) {
            // Picks any record from 1 to the current count, deleted ones included. The count grows
            // as case 3 appends.
            ASSERT_TRUE(t.goTo(1 + int(rng.bounded(t.recordCount()))));
            switch (rng.bounded(4)) {
            case 0:
                if (t.isDeleted())
                    t.undelete();
                else
                    t.deleteRecord();
                break;
            case 1:
                t.setText("MAT_NR", pool[rng.bounded(int(pool.size()))]);
                t.post();
                break;
            case 2:
                // Replaces the key with its trimmed text plus one leading blank, e.g. "Ab1"
                // becomes " Ab1" and "  " becomes " ".
                t.setText("MAT_NR", " " + t.text("MAT_NR").trimmed());
                t.post();
                break;
            default:
                t.append();
                t.setText("MAT_NR", pool[rng.bounded(int(pool.size()))]);
                t.post();
            }
        }
        // Runs while this handle still holds everything it built, so the handles opened inside
        // check must see its writes.
        check("written");
    }
    check("reopened");
}

TEST(Locate, ARecordFoundByItsKeyIsTheOneEditedAndReadsWhatOthersWrote) {
    testsupport::TempDir dir;
    const QString path = dir.file("MATERIAL.DBF");
    Table::create(path, {charField("MAT_NR", 6), numField("PREIS", 8, 2), memoField("TEXT_L")},
                  TableLevel::DBase4);
    // Two handles on one file. The records are A1, B2 and C3, numbered 1 to 3.
    Table t(path), other(path);
    t.open();
    other.open();
    for (const char* nr : {"A1", "B2", "C3"}) {
        t.append();
        t.setText("MAT_NR", nr);
        t.setNumber("PREIS", 1);
        t.post();
    }
    ASSERT_TRUE(t.locate("MAT_NR", "A1", {false, true})); // the look-up and marks are known now
    t.first();
    // Another handle writes the record after the locate and before this handle reads it.
    ASSERT_TRUE(t.locate("MAT_NR", "b2", {false, true}));
    ASSERT_TRUE(other.goTo(2));
    other.setNumber("PREIS", 7.5);
    other.post();
    // The price written by the other handle after the locate must be what this handle reads. A
    // copy taken while locating would still show 1.
    EXPECT_EQ(t.number("PREIS"), 7.5);
    // Only the memo is written after a locate: the record keeps every other field.
    ASSERT_TRUE(t.locate("MAT_NR", "c3", {false, true}));
    t.setText("TEXT_L", "Langtext");
    t.post();
    ASSERT_TRUE(other.goTo(3));
    EXPECT_EQ(other.text("MAT_NR"), "C3");
    EXPECT_EQ(other.number("PREIS"), 1);
    EXPECT_EQ(other.text("TEXT_L"), "Langtext");
    // Deleting a record found by its key deletes that record.
    ASSERT_TRUE(t.locate("MAT_NR", "a1", {false, true}));
    t.deleteRecord();
    ASSERT_TRUE(other.goTo(1));
    EXPECT_TRUE(other.isDeleted());
    EXPECT_EQ(other.text("MAT_NR"), "A1");
    // Record 1 was the only A1 and is now deleted, so even a case-blind search finds nothing.
    EXPECT_FALSE(t.locate("MAT_NR", "A1", {false, true}));
}

// Field names are case-blind, strings compare trimmed and a doubled quote stands for one quote.
// For example, "MAT_NR < 'B'" gives only A200, because "  K100" is compared as "K100" and "k100"
// sorts after "B".
TEST(Filter, ExpressionsOfTheProgram) {
    Fixture f;
    struct Case {
        const char* expr;
        QStringList expect;
    } cases[] = {
        {"AUF_NR = 5", {"K100", "A200", "K10", "K200", "K100"}},
        {"auf_nr = 7", {"k100", "O'NEIL"}},
        {"MAT_NR = 'K100'", {"K100", "K100"}}, // compared trimmed
        {"TEXT_S = 'Öse'", {"B300"}},
        {"(AUF_NR = 5) AND PREIS > 1", {"K100", "A200", "K200"}},
        {"AUF_NR >= 7 AND auf_nr <= 9", {"k100", "B300", "O'NEIL"}},
        {"PREIS <> 0 AND (AUF_NR = 9 OR AUF_NR = 7)", {"k100", "O'NEIL"}},
        {"MAT_NR = 'O''NEIL'", {"O'NEIL"}},
        {"NOT AUF_NR = 5", {"k100", "B300", "O'NEIL"}},
        {"MAT_NR < 'B'", {"A200"}},
        {"AUF_NR = 99", {}},
    };
    // Filtering stays on, and each setFilter replaces the expression, so column sees only that
    // case's records in natural order.
    f.t.setFiltered(true);
    for (const Case& c : cases) {
        f.t.setFilter(QString::fromUtf8(c.expr));
        QStringList got = column(f.t, "MAT_NR");
        // Trimming turns "  K100" into "K100", so K100 appears twice where both records match.
        for (QString& s : got)
            s = s.trimmed();
        EXPECT_EQ(got, c.expect) << c.expr;
    }
}

TEST(Filter, MalformedExpressionsAreClearErrorsAndKeepTheOldFilter) {
    Fixture f;
    f.t.setFilter("AUF_NR = 7");
    f.t.setFiltered(true);
    // Covers a missing operand, an unclosed quote, unbalanced parentheses, a missing operator, an
    // unknown field, a string compared with a number, and a dangling AND.
    for (const char* bad : {"AUF_NR =", "AUF_NR = 'offen", "(AUF_NR = 5", "AUF_NR 5", "= 5", "AUF_NR = 5 AND",
                            "GIBTS = 1", "AUF_NR = 'x'", "AUF_NR = 5 )"}) {
        EXPECT_THROW(f.t.setFilter(QString(bad)), Error) << bad;
    }
    // Nesting or length beyond any filter of the program is refused, not a stack overflow.
    EXPECT_THROW(f.t.setFilter(QString(100000, '(') + "AUF_NR = 5" + QString(100000, ')')), Error);
    EXPECT_THROW(f.t.setFilter(QString("NOT ").repeated(100000) + "AUF_NR = 5"), Error);
    EXPECT_THROW(f.t.setFilter(QStringList(QList<QString>(5000, "AUF_NR = 5")).join(" AND ")), Error);
    // Sixty levels of parentheses are still accepted and filter like the plain expression: records
    // 2 and 6.
    f.t.setFilter(QString(60, '(') + "AUF_NR = 7" + QString(60, ')'));
    EXPECT_EQ(column(f.t, "MAT_NR"), QStringList({"k100", "O'NEIL"}));
    try {
        f.t.setFilter(QString("(AUF_NR = 5"));
    } catch (const Error& e) {
        // The error for an unclosed parenthesis names it in its message.
        EXPECT_TRUE(e.message().contains("Klammer")) << e.message().toStdString();
    }
}

TEST(Filter, TypedCallTakesAQuoteAsItIs) {
    Fixture f;
    // Typed filters carry the value as data, so the quote in O'NEIL is not doubled. The &&
    // combines both conditions.
    f.t.setFilter(Filter::equals("MAT_NR", QString("O'NEIL")) && Filter::compare("PREIS", Filter::Op::Gt, 1));
    f.t.setFiltered(true);
    EXPECT_EQ(column(f.t, "MAT_NR"), QStringList({"O'NEIL"}));
    // A value that reads like expression text is compared as one literal string, so no record
    // matches.
    f.t.setFilter(Filter::equals("MAT_NR", QString("x' OR MAT_NR <> '")));
    EXPECT_TRUE(column(f.t, "MAT_NR").isEmpty());
}

// Filtered navigation that uses a look-up must give exactly what reading every record gives, in
// every order, also while records change.
TEST(Filter, LookupNavigationEqualsAFullScan) {
    testsupport::TempDir dir;
    const QString path = dir.file("POSITION.DBF");
    // 600 records with job 0 to 4, title 0 to 3 and position 0 to 49, so each job keeps about 120
    // records with many repeated keys in both orders.
    Table::create(path, {numField("AUF_NR", 6), numField("TIT_NR", 2), numField("POSITION", 4)},
                  TableLevel::DBase3);
    Table t(path);
    t.defineOrder("POSTIT", "TIT_NR");
    t.defineOrder("POSNR", "POSITION");
    t.open();
    QRandomGenerator rng(7);
    for (int i = 0; i < 600; ++i) {
        t.append();
        t.setInteger("AUF_NR", rng.bounded(5));
        t.setInteger("TIT_NR", rng.bounded(4));
        t.setInteger("POSITION", rng.bounded(50));
        t.post();
    }
    Table scan(path); // a second handle: record order, filtered by hand
    scan.defineOrder("POSTIT", "TIT_NR");
    scan.defineOrder("POSNR", "POSITION");
    scan.open();
    for (int round = 0; round < 30; ++round) {
        const int job = rng.bounded(5);
        const QString order = QStringList{"", "POSTIT", "POSNR"}[rng.bounded(3)];
        // Filtering is switched off while the expression changes and back on afterwards, in the
        // same order for every round.
        t.setFiltered(false);
        t.setFilter(QString("AUF_NR = %1").arg(job));
        t.setFiltered(true);
        t.selectOrder(order);
        scan.selectOrder(order);
        QList<int> expected;
        for (scan.first(); !scan.eof(); scan.next())
            if (scan.integer("AUF_NR") == job) expected << scan.recNo();
        QList<int> got, back;
        for (t.first(); !t.eof(); t.next())
            got << t.recNo();
        // Walking backwards from the last record must give the same set as the forward walk, so
        // back is built by prepending.
        for (t.last(); !t.bof(); t.prior())
            back.prepend(t.recNo());
        ASSERT_EQ(got, expected) << "job " << job << " order " << order.toStdString();
        ASSERT_EQ(back, expected);
        // Change a few records while walking: moves records in and out of the filter.
        t.first();
        for (int k = 0; k < 3 && !t.eof(); ++k) {
            const int op = rng.bounded(3);
            if (op == 0)
                t.setInteger("AUF_NR", rng.bounded(5));
            else if (op == 1)
                t.setInteger("TIT_NR", rng.bounded(4));
            else
                t.deleteRecord();
            t.next();
        }
    }
}

} // namespace

// Writing, reading, locating and filtering a logical field read its values the same way: a value
// written as "JA" is found as "JA", by locate and by a filter alike.
TEST(LogicalField, WriteReadLocateAndFilterAgree) {
    // Three records hold true, false and blank: nein is N, ja is T and leer is empty.
    testsupport::TempDir dir;
    const QString path = dir.file("RECHN_NR.DBF");
    Table::create(path, {charField("NAME", 10), logicalField("BB")}, TableLevel::DBase4);
    Table t(path);
    t.open();
    const auto add = [&](const char* name, const QString& bb) {
        t.append();
        t.setText("NAME", name);
        t.setText("BB", bb);
        t.post();
    };
    add("nein", "N");
    add("ja", "T");
    add("leer", "");

    struct Case {
        const char* value;
        const char* reads; // nullptr: no logical value
        const char* found; // the record locate and the filter find
    } cases[] = {
        {"JA", "T", "ja"},      {"ja", "T", "ja"},       {"J", "T", "ja"},
        {"T", "T", "ja"},       {"y", "T", "ja"},        {"1", "T", "ja"},
        {"TRUE", "T", "ja"},    {".T.", "T", "ja"},      {"NEIN", "F", "nein"},
        {"n", "F", "nein"},     {"F", "F", "nein"},      {"0", "F", "nein"},
        {"false", "F", "nein"}, {" N ", "F", "nein"},    {"", "", "leer"},
        {"?", "", "leer"},      {"X", nullptr, nullptr}, {"JAWOHL", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const QString value = QString::fromLatin1(c.value);
        // With filtering off, locate sees all three live records.
        t.setFiltered(false);
        const bool found = t.locate("BB", value);
        EXPECT_EQ(found, c.found != nullptr);
        if (found) {
            EXPECT_EQ(t.text("NAME"), c.found);
        }

        if (c.reads) {
            t.setFilter(Filter::equals("BB", value));
            t.setFiltered(true);
            EXPECT_EQ(column(t, "NAME"), QStringList({c.found}));
            // A not-equal filter must show the other two records, the blank one included.
            t.setFilter(Filter::compare("BB", Filter::Op::Ne, value));
            EXPECT_EQ(column(t, "NAME").size(), 2);
            t.setFiltered(false);

            t.append();
            t.setText("BB", value);
            t.post();
            EXPECT_EQ(t.text("BB"), c.reads);
            EXPECT_EQ(t.field("BB").boolean(), QString(c.reads) == "T");
            // Deleting the appended record keeps later cases to the three original live records,
            // since locate and filters skip deleted ones.
            t.deleteRecord();
        } else {
            EXPECT_THROW(t.setFilter(Filter::equals("BB", value)), Error);
            t.append();
            EXPECT_THROW(t.setText("BB", value), Error);
            // The record appended for a refused value is cancelled, so it never reaches the file.
            t.cancel();
        }
    }
    // Booleans and the expression text take the same way.
    EXPECT_TRUE(t.locate("BB", true));
    EXPECT_EQ(t.text("NAME"), "ja");
    t.setFilter("BB = 'J'");
    t.setFiltered(true);
    EXPECT_EQ(column(t, "NAME"), QStringList({"ja"}));
}

// A filter asking for one date shows the records of that date (dates have no look-up index).
TEST(Filter, EqualityOnADateFieldShowsItsRecords) {
    testsupport::TempDir dir;
    const QString path = dir.file("RECHNUNG.DBF");
    Table::create(path, {numField("RNR", 6), dateField("DATUM")}, TableLevel::DBase4);
    Table t(path);
    t.open();
    for (const auto& [nr, date] : {std::pair{1, QDate(2026, 3, 16)}, std::pair{2, QDate(2026, 3, 17)},
                                   std::pair{3, QDate(2026, 3, 16)}}) {
        t.append();
        t.setInteger("RNR", nr);
        t.setDate("DATUM", date);
        t.post();
    }
    // The typed value and the expression text both give the date as eight digits for year, month
    // and day. Records 1 and 3 share that date.
    t.setFilter(Filter::equals("DATUM", QString("20260316")));
    t.setFiltered(true);
    EXPECT_EQ(column(t, "RNR"), QStringList({"1", "3"}));
    t.setFilter("DATUM = '20260317'");
    EXPECT_EQ(column(t, "RNR"), QStringList({"2"}));
}

// Records picked out through an index lie far apart, two by two (a customer's two items of one
// job): each is read on its own and kept for the next read of it, and what another handle writes,
// deletes or a scan brings in between is what the filtered handle shows next.
TEST(LookupFilter, ScatteredPairsShowWhatWasWrittenSinceTheyWereRead) {
    testsupport::TempDir dir;
    const QString path = dir.file("OP.DBF");
    Table::create(path, {charField("KUNDE", 15), numField("NR", 8), numField("ROFFEN", 12, 2)},
                  TableLevel::DBase4);
    Table w(path);
    w.open();
    int wanted = 0;
    for (int i = 0; i < 60000; ++i) {
        w.append();
        // Rows with i % 200 equal to 100 or 101 belong to customer A with ROFFEN 1, so there are
        // 300 pairs and wanted is 600. All other rows carry 1000, so a wrong record shows up at
        // once in the sum.
        const bool ours = i % 200 == 100 || i % 200 == 101;
        w.setText("KUNDE", ours ? "A" : "B");
        w.setInteger("NR", i);
        w.setNumber("ROFFEN", ours ? 1 : 1000);
        w.post();
        wanted += ours;
    }
    Table h(path);
    h.open();
    h.setFilter(Filter::equals("KUNDE", "A"));
    h.setFiltered(true);
    auto sum = [&] {
        double s = 0;
        int n = 0;
        for (h.first(); !h.eof(); h.next(), ++n)
            s += h.number("ROFFEN");
        return std::pair{n, s};
    };
    EXPECT_EQ(sum(), (std::pair{wanted, double(wanted)}));
    // The second pass must give the same 600 records totalling 600.
    EXPECT_EQ(sum(), (std::pair{wanted, double(wanted)})) << "read again from what was kept";

    // Another handle changes one of the pair and deletes the other, in a transaction, whose commit
    // writes the pages out.
    {
        Transaction tx(Journal::forDirectory(dir.path()));
        // NR 1101 is the second record of an A pair. Its price becomes 50, and its partner 1100 is
        // deleted.
        ASSERT_TRUE(w.locate("NR", 1101));
        w.edit();
        w.setNumber("ROFFEN", 50);
        w.post();
        ASSERT_TRUE(w.locate("NR", 1100));
        w.deleteRecord();
        tx.commit();
    }
    // One record fewer, and the total is 598 untouched records plus 50, which is 648.
    EXPECT_EQ(sum(), (std::pair{wanted - 1, double(wanted - 2 + 50)}));

    // A scan over the whole file in between (it pushes the written pages out of the cache) changes
    // nothing of it.
    Table scan(path);
    scan.open();
    int all = 0;
    for (scan.first(); !scan.eof(); scan.next())
        all += scan.integer("NR") >= 0;
    // The scan sees every live record, 60000 minus the one deleted.
    EXPECT_EQ(all, 60000 - 1);
    EXPECT_EQ(sum(), (std::pair{wanted - 1, double(wanted - 2 + 50)}));
}
