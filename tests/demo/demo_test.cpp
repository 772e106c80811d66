#include "store/database.h"
#include "demo/demo.h"
#include "invoicing/finalinvoice.h"
#include "orders/jobtotals.h"
#include "text/marks.h"
#include "store/dump.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace store;
using demo::writeDemo;

namespace {

bool near(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

QString dumpAll(const QString& folder) {
    QByteArray bytes;
    QTextStream out(&bytes);
    for (const auto& spec : catalogue()) {
        out << spec.fileName << "\n";
        dumpCsv(QDir(folder).filePath(spec.fileName), out);
    }
    out.flush();
    return QString::fromUtf8(bytes);
}

class DemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new testsupport::TempDir;
        writeDemo(folder());
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static QString folder() { return dir->file(QStringLiteral("demo")); }
    void SetUp() override {
        db = std::make_unique<Database>(folder());
        db->open();
        db->openAll();
        for (const auto& spec : catalogue()) {
            db->table(spec.handle).selectOrder(QString());
            db->table(spec.handle).first();
        }
    }
    int visible(dbf::Table& t) {
        int n = 0;
        for (t.first(); !t.eof(); t.next())
            ++n;
        return n;
    }

    static testsupport::TempDir* dir;
    std::unique_ptr<Database> db;
};

testsupport::TempDir* DemoTest::dir = nullptr;

} // namespace

TEST_F(DemoTest, HoldsTheExpectedRecords) {
    const std::map<QString, int> counts = {
        {"Dbf1", 20}, {"Dbf2", 8},  {"Dbf3", 300}, {"Dbf5", 1},  {"Dbf6", 30}, {"Dbf9d", 5}, {"Dbf9e", 4},
        {"Dbf7", 3},  {"Dbf9b", 3}, {"Dbf9h", 3},  {"Dbf9j", 2}, {"Dbf8", 7},  {"Dbf9g", 0}, {"wgruppe", 0},
    };
    for (const auto& [handle, count] : counts)
        EXPECT_EQ(visible(db->table(handle)), count) << handle.toStdString();
    EXPECT_GT(visible(db->text2()), 20);
    EXPECT_GT(visible(db->position()), 40);
    EXPECT_GT(visible(db->aufmass()), 5);
    EXPECT_GT(visible(db->rapport()), 15);

    dbf::Table& m = db->rechnNr();
    m.first();
    EXPECT_EQ(m.text(QStringLiteral("FIRMA")), QStringLiteral("Elektro Brandt GmbH"));
    EXPECT_EQ(m.integer(QStringLiteral("AUFNR")), 248);
    EXPECT_EQ(m.integer(QStringLiteral("RECHNR")), 318);
    EXPECT_EQ(m.number(QStringLiteral("MWSTSATZ")), 19.0);
    for (const char* f :
         {"ANG_ANF1", "ANG_END1", "AUF_ANF1", "AUF_END1", "RE_ANF1", "RE_END1", "ABSCH_T1", "TEIL1", "TEIL2",
          "TEILZAH", "NT_ANG_ANF", "NT_ANG_END", "NT_AUF_ANF", "NT_AUF_END", "ZAHLUNG"})
        EXPECT_FALSE(m.text(QString::fromLatin1(f)).isEmpty()) << f;
    for (const char* f : {"MAHN1", "MAHN2", "MAHN3"})
        EXPECT_GE(m.text(QString::fromLatin1(f)).count(QStringLiteral("\n\n")), 2) << f; // several paragraphs
}

TEST_F(DemoTest, CataloguesAreConsistent) {
    dbf::Table& m = db->material();
    std::set<QString> numbers;
    for (m.first(); !m.eof(); m.next()) {
        const QString nr = m.text(QStringLiteral("MAT_NR"));
        EXPECT_TRUE(numbers.insert(nr).second) << nr.toStdString();
        EXPECT_TRUE(m.text(QStringLiteral("TEXT_M")).contains(QLatin1Char('\n')));
        EXPECT_LE(m.text(QStringLiteral("TEXT_S")).size(), 40);
        EXPECT_GT(m.number(QStringLiteral("VK_PREIS")), m.number(QStringLiteral("EK_PREIS")));
    }
    // Every material-list line belongs to a text marked "J", every material line names an article.
    dbf::Table& t = db->text();
    std::map<QString, QString> marks;
    for (t.first(); !t.eof(); t.next())
        marks[t.text(QStringLiteral("TEXT_NR"))] = t.text(QStringLiteral("MATERIAL"));
    dbf::Table& l = db->text2();
    std::set<QString> withList;
    for (l.first(); !l.eof(); l.next()) {
        const QString nr = l.text(QStringLiteral("TEXT_NR"));
        EXPECT_EQ(marks[nr], QStringLiteral("J")) << nr.toStdString();
        withList.insert(nr);
        if (l.text(QStringLiteral("ART")) == QLatin1String("M")) {
            EXPECT_TRUE(numbers.count(l.text(QStringLiteral("MAT_NR"))))
                << l.text(QStringLiteral("MAT_NR")).toStdString();
        }
    }
    EXPECT_GE(withList.size(), 5u);
    int marked = 0;
    for (const auto& [nr, mark] : marks)
        marked += mark == QLatin1String("J");
    EXPECT_EQ(marked, int(withList.size()));
}

TEST_F(DemoTest, PositionsAndJobSumsFollowTheRules) {
    dbf::Table& p = db->position();
    std::map<qint64, orders::JobTotalsCounter> totals; // what the job display writes
    int alternatives = 0;
    for (p.first(); !p.eof(); p.next()) {
        const double e = p.number(QStringLiteral("MAT_VK")) + p.number(QStringLiteral("LOHN_VK")) +
                         p.number(QStringLiteral("MASCH_VK")) + p.number(QStringLiteral("FREMD_VK"));
        EXPECT_TRUE(near(p.number(QStringLiteral("E_PREIS")), e));
        const double q = p.number(QStringLiteral("MENGE"));
        if (p.text(QStringLiteral("E_POS")) == QLatin1String("A")) {
            ++alternatives;
            EXPECT_EQ(q, 0.0);
            EXPECT_EQ(p.number(QStringLiteral("G_PREIS")), 0.0);
        } else {
            EXPECT_TRUE(near(p.number(QStringLiteral("G_PREIS")), e * q));
            EXPECT_TRUE(near(p.number(QStringLiteral("REST")) + p.number(QStringLiteral("GELIEFERT")), q));
        }
        totals.try_emplace(p.integer(QStringLiteral("AUF_NR")), orders::TotalsVariant::Display)
            .first->second.add(orders::positionFigures(p));
    }
    EXPECT_GE(alternatives, 2);

    dbf::Table& a = db->auftrag();
    std::map<QString, int> stages;
    for (a.first(); !a.eof(); a.next()) {
        const qint64 nr = a.integer(QStringLiteral("NR"));
        SCOPED_TRACE(nr);
        ASSERT_TRUE(totals.count(nr));
        const orders::JobTotals t = totals.at(nr).totals();
        EXPECT_GT(t.sum, 0.0);
        EXPECT_TRUE(near(a.number(QStringLiteral("G_BETRAG")), t.sum));
        EXPECT_TRUE(near(a.number(QStringLiteral("G_EK")), t.cost));
        EXPECT_TRUE(near(a.number(QStringLiteral("MARGE")), t.yield));
        EXPECT_TRUE(near(a.number(QStringLiteral("P_MARGE")), t.percent()));
        const QString art = a.text(QStringLiteral("ART"));
        ++stages[art];
        EXPECT_EQ(a.text(QStringLiteral("ANG_DAT")).isEmpty(), art.isEmpty());
        EXPECT_EQ(a.text(QStringLiteral("AUF_DAT")).isEmpty(), art.isEmpty() || art == QLatin1String("1"));
        EXPECT_EQ(a.text(QStringLiteral("RE_DAT")).isEmpty(), art != QLatin1String("4"));
        EXPECT_FALSE(a.text(QStringLiteral("ZA_BED")).isEmpty());
    }
    EXPECT_EQ(stages, (std::map<QString, int>{{"", 1}, {"1", 2}, {"2", 3}, {"4", 2}}));
}

TEST_F(DemoTest, BookedInvoicesMatchRegisterOpenItemsAndCopies) {
    dbf::Table& r = db->rechnung();
    std::map<qint64, double> registerGross;
    QStringList kinds;
    dbf::Table& heads = db->rech01();
    for (r.first(); !r.eof(); r.next()) {
        const qint64 rnr = r.integer(QStringLiteral("RNR"));
        kinds << r.text(QStringLiteral("ABSCHLAG"));
        const double net = r.number(QStringLiteral("NETTO")), vat = r.number(QStringLiteral("MWST"));
        registerGross[rnr] = vat != 0 ? r.number(QStringLiteral("BRUTTO")) : net;
        // Net + VAT = gross to the cent, on the register as on paper.
        if (vat != 0) {
            EXPECT_EQ(invoicing::toCents(net) + invoicing::toCents(vat),
                      invoicing::toCents(r.number(QStringLiteral("BRUTTO"))));
        }
        if (r.text(QStringLiteral("ABSCHLAG")) != QLatin1String("E")) continue;
        // A final invoice holds what the program's final invoice of that job says.
        ASSERT_TRUE(heads.locate(QStringLiteral("RNR"), rnr));
        const bool reverse = text::isYes(heads.text(QStringLiteral("PAR_13")));
        const invoicing::FinalInvoice again =
            invoicing::collectFinalInvoice(*db, r.integer(QStringLiteral("AUFTRAG")), {reverse, !reverse, false});
        EXPECT_EQ(invoicing::toCents(net), again.invoice.totals.net) << rnr;
        EXPECT_EQ(invoicing::toCents(vat), again.invoice.totals.vat) << rnr;
    }
    EXPECT_EQ(kinds, QStringList({"J", "E", "E"}));
    EXPECT_EQ(registerGross.begin()->first, 315);
    dbf::Table& op = db->op();
    for (op.first(); !op.eof(); op.next()) {
        const qint64 rnr = op.integer(QStringLiteral("RNR"));
        EXPECT_TRUE(near(op.number(QStringLiteral("RBETRAG")), registerGross[rnr])) << rnr;
        EXPECT_TRUE(near(op.number(QStringLiteral("ROFFEN")), op.number(QStringLiteral("RBETRAG"))));
    }
    // Copy lines of each final invoice add up to its net amount.
    std::map<qint64, double> lines;
    dbf::Table& l = db->rech02();
    for (l.first(); !l.eof(); l.next())
        lines[l.integer(QStringLiteral("RNR"))] += l.number(QStringLiteral("G_PREIS"));
    for (r.first(); !r.eof(); r.next())
        EXPECT_NEAR(lines[r.integer(QStringLiteral("RNR"))], r.number(QStringLiteral("NETTO")), 0.005);
    // The customers carry the turnover of every booked invoice, the advance included.
    double turnover = 0;
    dbf::Table& k = db->kunden();
    for (k.first(); !k.eof(); k.next())
        turnover += k.number(QStringLiteral("UMSATZ_DM"));
    double booked = 0;
    for (r.first(); !r.eof(); r.next())
        booked += r.number(QStringLiteral("NETTO"));
    EXPECT_TRUE(near(turnover, booked)) << turnover << " " << booked;
}

TEST_F(DemoTest, MeasurementAndDailyReportsMatchPositionsAndPeople) {
    // Measured quantities: each position's quantity is the signed sum of its lines.
    std::map<std::pair<qint64, qint64>, double> measured;
    dbf::Table& am = db->aufmass();
    for (am.first(); !am.eof(); am.next()) {
        const double q = am.number(QStringLiteral("MENGE"));
        const auto key =
            std::make_pair(am.integer(QStringLiteral("AUF_NR")), am.integer(QStringLiteral("POSITION")));
        measured[key] += am.text(QStringLiteral("POS_NEG")) == QLatin1String("-") ? -q : q;
    }
    dbf::Table& p = db->position();
    for (const auto& [key, q] : measured) {
        bool found = false;
        for (p.first(); !p.eof(); p.next())
            if (p.integer(QStringLiteral("AUF_NR")) == key.first &&
                p.integer(QStringLiteral("POSITION")) == key.second) {
                found = true;
                EXPECT_TRUE(near(p.number(QStringLiteral("MENGE")), q)) << key.first << "/" << key.second;
            }
        EXPECT_TRUE(found);
    }
    // Hours of the daily reports are booked on the employees and machines.
    std::map<QString, double> hours, machineHours;
    std::set<qint64> jobs;
    dbf::Table& a = db->auftrag();
    for (a.first(); !a.eof(); a.next())
        jobs.insert(a.integer(QStringLiteral("NR")));
    dbf::Table& r = db->rapport();
    for (r.first(); !r.eof(); r.next()) {
        EXPECT_TRUE(jobs.count(r.integer(QStringLiteral("AUF_NR"))));
        if (r.integer(QStringLiteral("ART")) == 2)
            hours[r.text(QStringLiteral("MA_NR"))] += r.number(QStringLiteral("MENGE"));
        if (r.integer(QStringLiteral("ART")) == 3)
            machineHours[r.text(QStringLiteral("MA_NR"))] += r.number(QStringLiteral("MENGE"));
    }
    dbf::Table& pe = db->personal();
    for (pe.first(); !pe.eof(); pe.next())
        EXPECT_TRUE(near(pe.number(QStringLiteral("ZEIT")), hours[pe.text(QStringLiteral("NR"))]));
    dbf::Table& ma = db->maschine();
    for (ma.first(); !ma.eof(); ma.next())
        EXPECT_TRUE(near(ma.number(QStringLiteral("NUTZ_STD")), machineHours[ma.text(QStringLiteral("NR"))]));
}

TEST_F(DemoTest, IsDeterministicAndRefusesAFolderWithData) {
    testsupport::TempDir other;
    writeDemo(other.path());
    EXPECT_EQ(dumpAll(other.path()), dumpAll(folder()));
    // Header dates differ by the day of writing only; the records are the same.
    EXPECT_THROW(writeDemo(folder()), dbf::Error);
    EXPECT_THROW(writeDemo(other.path()), dbf::Error);
}
