/*
 * Tests the post-calculation. It covers overheads from direct costs and rates, one job's figures
 * and printout, and a period run that stores a KALKULA record per invoiced job with report lines
 * and prints the period from those records. Folder builds a fresh database. rates writes the
 * overhead percentages to the master record; job, invoice and line add job, register and report
 * rows. runPeriod replaces KALKULA and logs the change, and storedPeriod sums what was stored. An
 * interrupted run must leave the file byte for byte as before.
 */
#include "evaluations/postcalc.h"
#include "report/capture.h"
#include "store/auditlog.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "support/tempdir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace evaluations;

namespace J = store::jobs;
namespace R = store::invoiceRegister;
namespace D = store::dailyReports;
namespace K = store::postCalculations;
namespace M = store::masterData;

namespace {

// A line of the printout with the no-break space before the euro sign made a plain one.
std::string lineWith(const report::CaptureTarget& doc, const char* label) {
    // The no-break space becomes a plain space so the expected lines can be written with ordinary
    // spaces.
    return doc.lineWith(1, QString::fromUtf8(label)).replace(QChar(0xA0), QLatin1Char(' ')).toStdString();
}

// dir comes before db because db is built from its path.
struct Folder {
    testsupport::TempDir dir;
    store::Database db{dir.path()};
    Folder() {
        db.open();
        db.openAll();
    }
    // Rates are percent: 10, 20 and 5 mean 10 % on material, 20 % on labour and 5 %
    // administration, as the overhead cases work out.
    void rates(double material, double labour, double administration) {
        dbf::Table& m = store::MasterData(db).record();
        m.setNumber(M::GKO_MA, material);
        m.setNumber(M::GKO_LO, labour);
        m.setNumber(M::GKO_VERW, administration);
        m.post();
    }
    void job(qint64 nr, const QString& key, QDate invoiced) {
        dbf::Table& a = db.auftrag();
        a.append();
        a.setInteger(J::NR, nr);
        a.setText(J::KUNDE, key);
        a.setText(J::OBJEKT, QStringLiteral("Neubau %1").arg(nr));
        a.setText(J::OBJEKT2, QStringLiteral("Gartenweg 4"));
        // RE_DAT decides whether a job falls in a period; the invoice dates do not.
        a.setDate(J::RE_DAT, invoiced);
        a.post();
    }
    void invoice(qint64 job, double net, const char* kind, QDate date = QDate(2026, 1, 10)) {
        dbf::Table& r = db.rechnung();
        r.append();
        // RNR follows the record count, so successive entries get different numbers.
        r.setInteger(R::RNR, r.recordCount() + 100);
        r.setInteger(R::AUFTRAG, job);
        r.setNumber(R::NETTO, net);
        r.setText(R::ABSCHLAG, kind);
        r.setDate(R::DATUM, date);
        r.post();
    }
    // Kind 1 is material, 2 personnel, 3 machines and 4 subcontracting, as the figures and KALKULA
    // fields of these tests show. The cost is quantity × unitCost.
    void line(qint64 job, int kind, double quantity, double unitCost) {
        dbf::Table& t = db.rapport();
        t.append();
        t.setInteger(D::AUF_NR, job);
        t.setInteger(D::ART, kind);
        t.setNumber(D::MENGE, quantity);
        t.setNumber(D::E_PREIS, unitCost);
        // This fixed date lies before every tested period, so line dates never limit a period.
        t.setDate(D::DATUM, QDate(2025, 11, 3));
        t.post();
    }
    // The job of the worked example: revenue 10,000 in four register entries of every kind,
    // material 2,000, personnel 3,000.
    void workedExample(qint64 nr, QDate invoiced) {
        job(nr, QStringLiteral("MEIER"), invoiced);
        // 2000 + 1500 + 2500 + 4000 = 10000. Register entries of every kind count as revenue.
        invoice(nr, 2000, "V");
        invoice(nr, 1500, "J");
        invoice(nr, 2500, "Z");
        invoice(nr, 4000, "E");
        // Material is 40 × 50 = 2000, and personnel is 50 × 48 + 10 × 60 = 3000.
        line(nr, 1, 40, 50);
        line(nr, 2, 50, 48);
        line(nr, 2, 10, 60);
    }
    // The raw file bytes show whether a run left KALKULA untouched.
    QByteArray kalkulaBytes() {
        QFile f(db.filePath(QStringLiteral("KALKULA.dbf")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

TEST(PostCalculation, OverheadsOfEveryKindWithAndWithoutMaterialRate) {
    const OverheadRates withMaterial{10, 20, 5}, noMaterial{0, 20, 5};
    struct Case {
        const char* name;
        DirectCosts costs;
        OverheadRates rates;
        double expected;
    };
    // 2000 × 10 % + 3000 × 20 % + 5000 × 5 % = 200 + 600 + 250 = 1050. Without the material rate
    // it is 850. Machines and subcontracting carry only administration: 1400 × 5 % = 70.
    const Case cases[] = {
        {"material and personnel", {2000, 3000, 0, 0}, withMaterial, 1050},
        {"material rate 0 still charges labour and administration", {2000, 3000, 0, 0}, noMaterial, 850},
        {"machines and subcontracting carry the administrative rate", {0, 0, 1000, 400}, withMaterial, 70},
        {"negative costs carry nothing", {-100, -100, -100, -100}, withMaterial, 0},
        {"everything", {100, 200, 300, 400}, noMaterial, 5 + 50 + 15 + 20},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(overheads(c.costs, c.rates), c.expected, 1e-9) << c.name;
}

// Runs once with and once without a material rate.
TEST(PostCalculation, OneJobPrintsTheWorkedExample) {
    for (double materialRate : {10.0, 0.0}) {
        SCOPED_TRACE(materialRate);
        Folder f;
        f.rates(materialRate, 20, 5);
        f.workedExample(7, QDate(2026, 1, 20));
        // Job 8's line of 999 must not reach job 7's figures.
        f.line(8, 1, 1, 999); // another job's line
        const auto calc = jobPostCalculation(f.db, 7);
        ASSERT_TRUE(calc.has_value());
        EXPECT_DOUBLE_EQ(calc->figures.revenue, 10000);
        EXPECT_DOUBLE_EQ(calc->figures.costs.material, 2000);
        EXPECT_DOUBLE_EQ(calc->figures.costs.personnel, 3000);
        const double expectedOverheads = materialRate > 0 ? 1050 : 850;
        EXPECT_NEAR(calc->figures.overheads, expectedOverheads, 1e-9);

        report::CaptureTarget doc;
        doc.output(layoutJobPostCalculation(*calc, QDateTime(QDate(2026, 3, 5), QTime(9, 0))));
        ASSERT_EQ(doc.pageCount(), 1);
        EXPECT_EQ(doc.text(1, "Titel"), "NACHKALKULATION");
        EXPECT_EQ(doc.text(1, "Seite"), "Seite 1");
        EXPECT_EQ(doc.text(1, "Kopf1"), "Auftrag: 7");
        EXPECT_EQ(doc.text(1, "Kopf2"), "Kunde: MEIER");
        EXPECT_EQ(doc.text(1, "Kopf3"), "Objekt: Neubau 7");
        EXPECT_EQ(doc.text(1, "Kopf4"), "Gartenweg 4");
        const QStringList labels = doc.elementTexts(1, "Zeile");
        auto lineOf = [&](const char* label) { return lineWith(doc, label); };
        // Shares are taken of revenue: 2000 / 10000 = 20 %, and production costs of 5000 = 50 %.
        EXPECT_EQ(lineOf("Abgerechnete Leistungen:"), "Abgerechnete Leistungen: | 10.000,00 € | 100,00 %");
        EXPECT_EQ(lineOf("Materialkosten"), "Materialkosten | 2.000,00 € | 20,00 %");
        EXPECT_EQ(lineOf("Maschinenkosten"), "Maschinenkosten | 0,00 € | 0,00 %");
        EXPECT_EQ(lineOf("Herstellungskosten"), "Herstellungskosten | 5.000,00 € | 50,00 %");
        if (materialRate > 0) {
            // 5000 + 1050 = 6050 is printed twice with its share, and the profit is 10000 − 6050 =
            // 3950.
            EXPECT_EQ(lineOf("+ Gemeinkosten"), "+ Gemeinkosten | 1.050,00 € | 10,50 %");
            EXPECT_EQ(lineOf("= Deckungsbeitrag"),
                      "= Deckungsbeitrag | 6.050,00 € | 60,50 % | 6.050,00 € | 60,50 %");
            EXPECT_EQ(lineOf("= Gewinn vor Steuern"), "= Gewinn vor Steuern | 3.950,00 € | 39,50 %");
        } else {
            EXPECT_EQ(lineOf("+ Gemeinkosten"), "+ Gemeinkosten | 850,00 € | 8,50 %");
            EXPECT_EQ(lineOf("= Gewinn vor Steuern"), "= Gewinn vor Steuern | 4.150,00 € | 41,50 %");
        }
        // Both rate settings print nine labelled lines.
        EXPECT_EQ(labels.size(), 9);
    }
}

TEST(PostCalculation, WithoutRevenueTheSharesStayEmpty) {
    Folder f;
    f.rates(10, 20, 5);
    f.job(3, QStringLiteral("MEIER"), QDate());
    // A subcontracting line of 2 × 100 = 200 and no revenue: the cost line has no share. The only
    // share printed is 100,00 % in Anteil2.
    f.line(3, 4, 2, 100);
    const auto calc = jobPostCalculation(f.db, 3);
    ASSERT_TRUE(calc.has_value());
    report::CaptureTarget doc;
    doc.output(layoutJobPostCalculation(*calc, QDateTime(QDate(2026, 3, 5), QTime(9, 0))));
    EXPECT_EQ(lineWith(doc, "Fremdkosten"), "Fremdkosten | 200,00 €");
    EXPECT_EQ(doc.elementTexts(1, "Anteil2"), QStringList{"100,00 %"});
    // Job 4 does not exist, so there is no calculation.
    EXPECT_FALSE(jobPostCalculation(f.db, 4).has_value());
}

TEST(PostCalculation, APeriodIsTheSumOfItsJobs) {
    Folder f;
    f.rates(10, 20, 5);
    // By RE_DAT, jobs 1, 2 and 3 fall in January and job 4 in February.
    f.workedExample(1, QDate(2026, 1, 31));                // revenue 10,000
    f.job(2, QStringLiteral("SCHULZ"), QDate(2026, 1, 1)); // revenue 2,000, machines and subcontracting
    f.invoice(2, 2000, "E", QDate(2025, 12, 1));           // invoiced before the period: counts
    f.line(2, 3, 4, 25);
    f.line(2, 4, 1, 300);
    f.line(2, 2, 2, 50);
    f.job(3, QStringLiteral("LEER"), QDate(2026, 1, 15)); // invoiced, no report lines
    f.invoice(3, 500, "E");
    f.workedExample(4, QDate(2026, 2, 1)); // after the period

    // Three jobs fall in the period, but job 3 has no report lines, so only two are stored.
    const PeriodRun run = runPeriod(f.db, QDate(2026, 1, 1), QDate(2026, 1, 31));
    EXPECT_EQ(run.jobsInPeriod, 3);
    EXPECT_EQ(run.stored, 2);
    EXPECT_FALSE(run.stopped);

    const PostCalculation period = storedPeriod(f.db);
    PostCalculation sum;
    for (qint64 job : {1, 2}) {
        const PostCalculation j = jobPostCalculation(f.db, job)->figures;
        sum.revenue += j.revenue;
        sum.costs.material += j.costs.material;
        sum.costs.personnel += j.costs.personnel;
        sum.costs.machines += j.costs.machines;
        sum.costs.subcontracting += j.costs.subcontracting;
        sum.overheads += j.overheads;
    }
    EXPECT_NEAR(period.revenue, 12000, 1e-6);
    EXPECT_NEAR(period.revenue, sum.revenue, 1e-6);
    EXPECT_NEAR(period.costs.total(), sum.costs.total(), 1e-6);
    EXPECT_NEAR(period.overheads, sum.overheads, 1e-6);
    // Job 2's overheads: personnel 100 × (20 % + 5 %) = 25, and machines 100 plus subcontracting
    // 300 at 5 % = 20. That gives 45, and 1095 with job 1.
    EXPECT_NEAR(period.overheads, 1050 + 100 * 0.25 + 400 * 0.05, 1e-6);
    EXPECT_NEAR(period.profit(), sum.profit(), 1e-6);

    // The stored record of the second job, and the printout of the period from the stored values.
    dbf::Table& k = f.db.kalkula();
    ASSERT_TRUE(k.locate(K::AUF_NR, 2));
    EXPECT_EQ(k.text(K::KUNDE), "SCHULZ");
    EXPECT_DOUBLE_EQ(k.number(K::MAS_EK), 100);
    EXPECT_DOUBLE_EQ(k.number(K::FRE_EK), 300);
    // Profit is revenue minus direct costs of 500 and overheads of 45, which is 1455.
    EXPECT_NEAR(k.number(K::GEWINN), 2000 - (100 + 300 + 100 + 45), 1e-6);
    report::CaptureTarget doc;
    doc.output(layoutPeriodPostCalculation(period, QDate(2026, 1, 1), QDate(2026, 1, 31),
                                           QDateTime(QDate(2026, 3, 5), QTime(9, 0))));
    EXPECT_EQ(doc.text(1, "Kopf1"), "für den Zeitraum: 01.01.2026 bis 31.01.2026");
    EXPECT_EQ(doc.text(1, "Kopf2"), "");
    EXPECT_EQ(lineWith(doc, "Abgerechnete Leistungen:"), "Abgerechnete Leistungen: | 12.000,00 € | 100,00 %");
    // 1095 / 12000 = 9,125 %, printed as 9,13 %.
    EXPECT_EQ(lineWith(doc, "+ Gemeinkosten"), "+ Gemeinkosten | 1.095,00 € | 9,13 %");

    // A second run empties the table before it stores its own period.
    runPeriod(f.db, QDate(2026, 2, 1), QDate(2026, 2, 28));
    // February holds only job 4, so only its 10000 remains.
    EXPECT_NEAR(storedPeriod(f.db).revenue, 10000, 1e-6);

    // Each run that replaced KALKULA is in the change log: the period, how many jobs it replaced.
    dbf::Table& log = f.db.openTable(store::handles::changeLog);
    // Both runs are logged. The second one's old count, 2, is the January run's stored jobs.
    ASSERT_EQ(log.recordCount(), 2);
    log.goTo(2);
    EXPECT_EQ(log.text(store::changeLog::TABELLE).trimmed(), "KALKULA.dbf");
    EXPECT_EQ(log.text(store::changeLog::VORGANG).trimmed(), "Nachkalkulation ersetzt");
    EXPECT_EQ(log.text(store::changeLog::SCHLUESSEL).trimmed(), "2026-02-01 bis 2026-02-28");
    EXPECT_EQ(log.text(store::changeLog::ALT).trimmed(), "Aufträge=2");
    EXPECT_EQ(log.text(store::changeLog::NEU).trimmed(), "Aufträge=1");
}

TEST(PostCalculation, AnInterruptedRunLeavesTheStoredResultsAsTheyWere) {
    Folder f;
    f.rates(10, 20, 5);
    // RE_DAT day is 1 + i % 28. Since 3000 = 107 × 28 + 4, the days 1–4 occur 108 times and the
    // rest 107. January 1–10 therefore stores 4 × 108 + 6 × 107 = 1074.
    for (int i = 1; i <= 3000; ++i) {
        f.job(i, QStringLiteral("K%1").arg(i), QDate(2026, 1, 1 + i % 28));
        f.invoice(i, 100 + i, "E");
        f.line(i, 1 + i % 4, 1, 10);
    }
    ASSERT_EQ(runPeriod(f.db, QDate(2026, 1, 1), QDate(2026, 1, 10)).stored, 1074);
    const QByteArray before = f.kalkulaBytes();
    const double revenueBefore = storedPeriod(f.db).revenue;

    // Stopped while reading, and stopped while writing the new results.
    for (int stopAt : {1024, 10 * 1024}) {
        SCOPED_TRACE(stopAt);
        // The callback keeps the run going only while done is below stopAt.
        const PeriodRun run = runPeriod(f.db, QDate(2026, 1, 1), QDate(2026, 1, 31),
                                        [stopAt](int done, int) { return done < stopAt; });
        EXPECT_TRUE(run.stopped);
        // Neither the stored sums nor the file bytes change from the January 1–10 result.
        EXPECT_NEAR(storedPeriod(f.db).revenue, revenueBefore, 1e-6);
        EXPECT_EQ(f.kalkulaBytes(), before);
    }
}

} // namespace
