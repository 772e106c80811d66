/*
 * Tests reorganisePositions and reorganiseMaterial, which return a status message and report
 * progress through a ReorgProgress of three callbacks: range, step and reset. The position run
 * marks deleted each record that lacks a job or position number, keeps records whose numbers are
 * zero, rebuilds the orders and leaves the handle filtered and ordered as it found it. The
 * material run rebuilds its three orders under the same names, and two runs give identical
 * results.
 */
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/reorganisation.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <optional>

using namespace store;

namespace {

// Collects each range call's three arguments and counts step and reset calls. The lambdas capture
// this, so the log must outlive any use of the sink.
struct ProgressLog {
    std::vector<std::tuple<int, int, int>> ranges;
    int steps = 0;
    int resets = 0;
    ReorgProgress sink() {
        return {[this](int a, int b, int c) { ranges.emplace_back(a, b, c); }, [this] { ++steps; },
                [this] { ++resets; }};
    }
};

class ReorganisationTest : public ::testing::Test {
protected:
    void SetUp() override { db.open(); }

    // nullopt leaves the field blank, which is exactly the case the position reorganisation
    // deletes.
    void addPosition(std::optional<int> job, std::optional<int> position, const QString& text) {
        dbf::Table& p = db.openTable(store::handles::positions);
        p.append();
        if (job) p.setInteger(store::positions::AUF_NR, *job);
        if (position) p.setInteger(store::positions::POSITION, *position);
        p.setText(store::positions::TEXT, text);
        p.post();
    }
    // Deletion marks of every physical record, in record-number order.
    std::vector<bool> marks(dbf::Table& t) {
        std::vector<bool> out;
        // Goes through record numbers 1 to recordCount, so every physical record is visited,
        // deleted or not.
        for (int r = 1; r <= t.recordCount(); ++r) {
            t.goTo(r);
            out.push_back(t.isDeleted());
        }
        return out;
    }
    void addMaterial(const QString& nr, const QString& suchwort, const QString& kurz) {
        dbf::Table& m = db.openTable(store::handles::materials);
        m.append();
        m.setText(store::materials::MAT_NR, nr);
        m.setText(store::materials::SUCHWORT, suchwort);
        m.setText(store::materials::TEXT_S, kurz);
        m.post();
    }
    QStringList walk(dbf::Table& t, const QString& order, const QString& field) {
        t.selectOrder(order);
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.text(field);
        return out;
    }

    testsupport::TempDir dir;
    Database db{dir.path()};
};

} // namespace

// The expected marks are: record 1 deleted beforehand, records 2 and 3 without a job, records 4
// and 5 without a position, record 6 kept with its zeros, record 7 empty, record 8 kept. That
// gives true×5, false, true, false.
TEST_F(ReorganisationTest, PositionsWithoutJobOrPositionNumberAreDeleted) {
    addPosition(1, 1, QStringLiteral("bleibt"));
    addPosition(std::nullopt, 2, QStringLiteral("ohne Auftrag 1"));
    addPosition(std::nullopt, 3, QStringLiteral("ohne Auftrag 2, direkt dahinter"));
    addPosition(2, std::nullopt, QStringLiteral("ohne Position"));
    addPosition(2, std::nullopt, QStringLiteral("ohne Position, direkt dahinter"));
    addPosition(0, 0, QStringLiteral("Nullen sind nicht leer"));
    addPosition(std::nullopt, std::nullopt, QStringLiteral("letzter, ganz leer"));
    addPosition(2, 1, QStringLiteral("bleibt auch"));
    dbf::Table& p = db.position();
    // An already deleted record stays in the file with its mark.
    p.goTo(1);
    p.deleteRecord();
    // The job display leaves the table filtered to one job and in order POSTIT.
    p.selectOrder(QStringLiteral("POSTIT"));
    p.setFilter(QStringLiteral("AUF_NR = 2"));
    p.setFiltered(true);

    ProgressLog log;
    EXPECT_EQ(reorganisePositions(db, log.sink()), QStringLiteral("Datei POSITIONEN reorganisiert..."));

    EXPECT_EQ(p.recordCount(), 8);
    EXPECT_EQ(marks(p), std::vector<bool>({true, true, true, true, true, false, true, false}));
    // One range call (0, 2, 1), two steps and one reset, the same counts the empty-table test
    // sees.
    EXPECT_EQ(log.ranges, (std::vector<std::tuple<int, int, int>>{{0, 2, 1}}));
    EXPECT_EQ(log.steps, 2);
    EXPECT_EQ(log.resets, 1);
    EXPECT_TRUE(p.orderNames().contains(QStringLiteral("POSNR")));
    EXPECT_TRUE(p.orderNames().contains(QStringLiteral("POSTIT")));
    // The handle is left as the job display had it.
    EXPECT_TRUE(p.filtered());
    EXPECT_EQ(p.orderName(), QStringLiteral("POSTIT"));
    p.first();
    ASSERT_FALSE(p.eof());
    EXPECT_EQ(p.text(store::positions::TEXT), QStringLiteral("bleibt auch"));
    // The rebuilt order POSNR covers the remaining records.
    p.setFiltered(false);
    // Only the unmarked records remain in POSNR: job 0 comes before job 2.
    EXPECT_EQ(walk(p, QStringLiteral("POSNR"), store::positions::TEXT),
              QStringList({"Nullen sind nicht leer", "bleibt auch"}));
    // The marks are in the file, not only in this handle.
    db.closeAll();
    dbf::Table other(dir.file(QStringLiteral("POSITION.DBF")));
    other.open();
    EXPECT_EQ(marks(other), std::vector<bool>({true, true, true, true, true, false, true, false}));
}

TEST_F(ReorganisationTest, PositionsOnAnEmptyTable) {
    ProgressLog log;
    EXPECT_EQ(reorganisePositions(db, log.sink()), QStringLiteral("Datei POSITIONEN reorganisiert..."));
    EXPECT_EQ(db.position().recordCount(), 0);
    EXPECT_EQ(log.steps, 2);
}

TEST_F(ReorganisationTest, MaterialTwiceGivesTheSameOrdersAndMessage) {
    addMaterial(QStringLiteral("K-300"), QStringLiteral("KABEL"), QStringLiteral("NYM-J 3x1,5"));
    addMaterial(QStringLiteral("A-100"), QStringLiteral("SCHALTER"), QStringLiteral("Ausschalter UP"));
    addMaterial(QStringLiteral("S-200"), QStringLiteral("DOSE"), QStringLiteral("Schalterdose 60 mm"));
    addMaterial(QStringLiteral("B-050"), QStringLiteral("ABZWEIG"), QStringLiteral("Abzweigdose AP"));
    dbf::Table& m = db.material();
    const QStringList before = m.orderNames();

    std::vector<QStringList> runs;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ProgressLog log;
        EXPECT_EQ(reorganiseMaterial(db, log.sink()), QStringLiteral("Datei MATERIAL reorganisiert..."));
        // One range call (0, 3, 1) with three steps on each run.
        EXPECT_EQ(log.ranges, (std::vector<std::tuple<int, int, int>>{{0, 3, 1}}));
        EXPECT_EQ(log.steps, 3);
        EXPECT_EQ(m.orderNames(), before);
        QStringList walked;
        walked << walk(m, QStringLiteral("MATNR"), store::materials::MAT_NR)
               << walk(m, QStringLiteral("MATSUCH"), store::materials::SUCHWORT)
               << walk(m, QStringLiteral("MATTEXT"), store::materials::TEXT_S);
        runs.push_back(walked);
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Each order sorts by its own field: material number, search word, then short text.
    EXPECT_EQ(runs[0],
              QStringList({"A-100", "B-050", "K-300", "S-200", "ABZWEIG", "DOSE", "KABEL", "SCHALTER",
                           "Abzweigdose AP", "Ausschalter UP", "NYM-J 3x1,5", "Schalterdose 60 mm"}));
}
