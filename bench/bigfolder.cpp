/*
 * Generates a large data folder once and adds the same measured records to smaller folders, so one
 * benchmark job can be timed in both. The job, registerRecord and measuredPosition helpers each
 * write records through the shared Database, and the generator and both add functions all use
 * them, so the measured job has the same shape in either folder. generateBig removes the folder,
 * fills customers, jobs with two register records each, titles and positions, closes the tables,
 * and only then writes a complete stamp holding the measured job's number. ensureBig regenerates
 * whenever that stamp is missing and returns the number read from it.
 */
#include "bigfolder.h"

#include "store/database.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace benchfolder {

const QString measuredCustomer = QStringLiteral("BENCH'KUNDE");
const QString openItemsCustomer = QStringLiteral("O'POSTEN");

namespace {

constexpr int customerCount = 50000;
constexpr int jobCount = 100000;
constexpr int registerCount = 200000;
constexpr int positionCount = 1000000;
// With 100,000 jobs this makes every 1,000th job the measured customer's: 1,000, 2,000, ...
// 100,000.
constexpr int customerJobs = 100;

// The measured job: titled, 500 positions in 5 titles, entered in mixed order.
void measuredPosition(dbf::Table& p, qint64 job, int i) {
    p.append();
    p.setInteger("AUF_NR", job);
    // Titles run 5, 4, 3, 2, 1 and repeat, and positions jump by 37 modulo 100: i = 0 gives title
    // 5, position 1; i = 1 title 4, position 38; i = 2 title 3, position 75.
    p.setInteger("TIT_NR", measuredTitles - i % measuredTitles);
    p.setInteger("POSITION", (i * 37) % (measuredPositions / measuredTitles) + 1);
    p.setText("EINHEIT", "m²");
    p.setText("TEXT", QString("Leistung %1 liefern und einbauen, inkl. Nebenarbeiten").arg(i));
    // Quantity runs from 1 to 4 in halves and the total is quantity times unit price, e.g. i = 3
    // gives 2.5 × 13 = 32.5.
    p.setNumber("MENGE", 1 + i % 7 * 0.5);
    p.setNumber("E_PREIS", 10 + i % 13);
    p.setNumber("G_PREIS", (1 + i % 7 * 0.5) * (10 + i % 13));
    p.setNumber("MAT_EK", 3);
    p.setNumber("LOHN_EK", 2);
    p.post();
}

void job(dbf::Table& a, qint64 nr, const QString& key, bool titled) {
    a.append();
    a.setInteger("NR", nr);
    a.setText("KUNDE", key);
    a.setText("TITEL", titled ? "J" : "N");
    a.setText("OBJEKT", QString("Objekt %1").arg(nr));
    // Offer dates cycle through the first 300 days of 2025 by job number.
    a.setDate("ANG_DAT", QDate(2025, 1, 1).addDays(int(nr % 300)));
    a.post();
}

// A register record and its open item (a third of them paid).
void registerRecord(store::Database& db, qint64 job, qint64 rnr, const QString& key, int kind) {
    // kind % 5 picks the ABSCHLAG text; a remainder of 4 leaves it empty.
    static const char* kinds[] = {"J", "V", "Z", "E", ""};
    dbf::Table& r = db.rechnung();
    r.append();
    r.setInteger("RNR", rnr);
    r.setInteger("AUFTRAG", job);
    r.setText("KUNDE", key);
    r.setText("ABSCHLAG", kinds[kind % 5]);
    r.setNumber("NETTO", 100 + kind % 1000);
    r.setDate("DATUM", QDate(2025, 6, 1));
    r.post();
    dbf::Table& o = db.op();
    // Gross is net plus 19 percent: kind 7 gives 107 net and 127.33 gross; an invoice number
    // divisible by 3 is fully paid, any other leaves the whole gross open.
    const double gross = (100 + kind % 1000) * 1.19;
    const double paid = rnr % 3 == 0 ? gross : 0;
    o.append();
    o.setInteger("RNR", rnr);
    o.setDate("RDAT", QDate(2025, 6, 1));
    o.setText("KUNDE", key);
    o.setNumber("RBETRAG", gross);
    o.setNumber("RZAHL", paid);
    o.setNumber("ROFFEN", gross - paid);
    o.post();
}

void generateBig(const QString& folder);

} // namespace

qint64 addMeasuredWork(store::Database& db, qint64 firstNumber) {
    dbf::Table& k = db.kunden();
    k.append();
    k.setText("KUNDE", measuredCustomer);
    k.setText("NAME1", "Bench Kunde");
    k.post();
    // The measured job takes firstNumber and the other 99 jobs the following numbers, so the
    // caller must leave firstNumber to firstNumber + 99 free.
    const qint64 measured = firstNumber;
    job(db.auftrag(), measured, measuredCustomer, true);
    for (int t = 1; t <= measuredTitles; ++t) {
        db.titel().append();
        db.titel().setInteger("AUF_NR", measured);
        db.titel().setInteger("TIT_NR", t);
        db.titel().setText("TIT_TEXT", QString("Titel %1").arg(t));
        db.titel().post();
    }
    for (int i = 0; i < measuredPositions; ++i)
        measuredPosition(db.position(), measured, i);
    for (int j = 1; j < customerJobs; ++j) {
        job(db.auftrag(), firstNumber + j, measuredCustomer, false);
        // Invoice numbers do not depend on firstNumber: j = 1 gives 900002 and 900003, j = 99
        // gives 900198 and 900199, so the folder must not already use 899998 to 900199.
        registerRecord(db, firstNumber + j, 900000 + 2 * j, measuredCustomer, j);
        registerRecord(db, firstNumber + j, 900001 + 2 * j, measuredCustomer, j + 2);
    }
    // An advance-payment invoice and one settled by an interim invoice, as the big folder's measured
    // job has them.
    registerRecord(db, measured, 899998, measuredCustomer, 0);
    registerRecord(db, measured, 899999, measuredCustomer, 1);
    return measured;
}

void addOpenItemsCustomer(store::Database& db, qint64 firstNumber, qint64 firstInvoice) {
    dbf::Table& k = db.kunden();
    k.append();
    k.setText("KUNDE", openItemsCustomer);
    k.setText("NAME1", "Offene Posten GmbH");
    k.post();
    // 500 jobs of two invoices each, numbered firstInvoice + 2j and firstInvoice + 2j + 1, give
    // the 1,000 open items; the jobs take firstNumber to firstNumber + 499.
    for (int j = 0; j < openItemsCustomerItems / 2; ++j) {
        job(db.auftrag(), firstNumber + j, openItemsCustomer, false);
        registerRecord(db, firstNumber + j, firstInvoice + 2 * j, openItemsCustomer, j);
        registerRecord(db, firstNumber + j, firstInvoice + 2 * j + 1, openItemsCustomer, j + 1);
    }
}

namespace {

// Every 200th job (none of the measured customer's) belongs to the customer with 1,000 open items.
bool openItemsJob(qint64 nr) {
    // Matches 100, 300, 500, ... 99,900, which makes 500 jobs; a multiple of 1,000 leaves
    // remainder 0 by 200, so these never meet the measured customer's jobs.
    return nr % 200 == 100;
}

// The big folder: the measured job's positions and the measured customer's jobs lie scattered
// among the others, as a real folder grown over the years would have them.
void generateBig(const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    store::Database db(folder);
    db.open();
    db.openAll();
    dbf::Table& k = db.kunden();
    // Keys K00000 to K49998 give 49,999 customers; the measured and open-items customers, appended
    // after the jobs, make 50,000.
    for (int i = 0; i < customerCount - 1; ++i) {
        k.append();
        k.setText("KUNDE", QString("K%1").arg(i, 5, 10, QChar('0')));
        k.setText("NAME1", QString("Kunde Nummer %1").arg(i));
        k.setText("STRASSE", QString("Weg %1").arg(i % 200));
        k.setText("PLZ", QString::number(30000 + i % 5000));
        k.setText("ORT", "Kassel");
        k.post();
    }
    // Jobs 1 ... 100,000; every 1,000th belongs to the measured customer (the first of them is the
    // measured titled job), the rest to the other customers.
    dbf::Table& a = db.auftrag();
    dbf::Table& p = db.position();
    // Invoice numbers run from 1 to 200,000, two per job in job order.
    qint64 rnr = 1;
    int measuredDone = 0;
    for (qint64 nr = 1; nr <= jobCount; ++nr) {
        const bool ours = nr % (jobCount / customerJobs) == 0;
        const QString key = ours              ? measuredCustomer
                            : openItemsJob(nr) ? openItemsCustomer
                                               : QString("K%1").arg(int(nr % (customerCount - 1)), 5, 10, QChar('0'));
        // Only job 1,000, the first of the measured customer's jobs, is titled.
        job(a, nr, key, ours && nr == jobCount / customerJobs);
        registerRecord(db, nr, rnr++, key, int(nr));
        registerRecord(db, nr, rnr++, key, int(nr) + 1);
    }
    const qint64 measuredJob = jobCount / customerJobs;
    k.append();
    k.setText("KUNDE", measuredCustomer);
    k.setText("NAME1", "Bench Kunde");
    k.post();
    k.append();
    k.setText("KUNDE", openItemsCustomer);
    k.setText("NAME1", "Offene Posten GmbH");
    k.post();
    for (int t = 1; t <= measuredTitles; ++t) {
        db.titel().append();
        db.titel().setInteger("AUF_NR", measuredJob);
        db.titel().setInteger("TIT_NR", t);
        db.titel().setText("TIT_TEXT", QString("Titel %1").arg(t));
        db.titel().post();
    }
    // Positions: 10 per job on average, the measured job's 500 spread evenly through the file.
    const int stride = positionCount / measuredPositions;
    for (int i = 0; i < positionCount; ++i) {
        if (i % stride == stride / 2) {
            measuredPosition(p, measuredJob, measuredDone++);
            continue;
        }
        // Other positions go ten at a time to jobs 1 to 100,000 (i = 0..9 to job 1); those falling
        // on the measured job move to job 1,001, so the measured job keeps exactly its 500.
        qint64 owner = 1 + (i / 10) % jobCount;
        if (owner == measuredJob) owner += 1;
        p.append();
        p.setInteger("AUF_NR", owner);
        p.setInteger("TIT_NR", 0);
        p.setInteger("POSITION", i % 10 + 1);
        p.setText("EINHEIT", "Stk");
        p.setNumber("MENGE", 1 + i % 5);
        p.setNumber("E_PREIS", 5 + i % 9);
        p.setNumber("G_PREIS", (1 + i % 5) * (5 + i % 9));
        p.post();
    }
    db.closeAll();
    // The stamp is written only after closeAll and holds the measured job's number for ensureBig
    // to return.
    QFile stamp(QDir(folder).filePath("complete"));
    stamp.open(QIODevice::WriteOnly);
    stamp.write(QByteArray::number(measuredJob));
}

} // namespace


QString root() {
    const QString env = qEnvironmentVariable("ORBANTIS_BENCH_DIR");
    return env.isEmpty() ? QDir::temp().filePath("orbantis-bench-folders-v3") : env;
}

qint64 ensureBig(const QString& folder) {
    // Only the stamp is checked; a folder without it is rebuilt entirely, since generateBig first
    // removes it.
    if (!QFile::exists(QDir(folder).filePath("complete"))) {
        std::printf("Generating the big folder in %s ...\n", qPrintable(folder));
        QElapsedTimer timer;
        timer.start();
        generateBig(folder);
        std::printf("  generated in %.1f s\n", timer.elapsed() / 1000.0);
    }
    QFile stamp(QDir(folder).filePath("complete"));
    stamp.open(QIODevice::ReadOnly);
    // A stamp that cannot be read or parsed yields 0.
    return stamp.readAll().toLongLong();
}

} // namespace benchfolder
