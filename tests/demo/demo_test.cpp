/*
 * Checks the demo folder that writeDemo builds against the program's own calculations. It covers
 * quotes, the order list, position and job sums, booked invoices with their open items, copies and
 * archive, measurement and daily reports, e-invoices, and repeatable writing. The suite writes the
 * demo once into a temporary folder in SetUpTestSuite. Each test opens its own Database on that
 * folder, and SetUp resets every catalogue table's order and position first. Printed output is
 * read back from a CaptureTarget and parsed with the same money rules the program uses.
 */
#include "demo/demo.h"
#include "einvoice/einvoice.h"
#include "einvoice/settings.h"
#include "evaluations/joblists.h"
#include "invoicing/finalinvoice.h"
#include "invoicing/jobdocument.h"
#include "orders/jobtotals.h"
#include "report/capture.h"
#include "store/auditlog.h"
#include "store/database.h"
#include "store/dump.h"
#include "store/fieldnames.h"
#include "support/tempdir.h"
#include "text/format.h"
#include "text/marks.h"
#include "text/money.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace store;
using demo::writeDemo;

namespace {

// Tolerance for stored doubles that should equal a computed figure; it absorbs binary rounding but
// still catches any cent difference.
bool near(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

// Builds one text holding each catalogue file's name followed by its CSV dump. Two demo folders
// can then be compared as a whole with a single string equality.
QString dumpAll(const QString& folder) {
    QByteArray bytes;
    QTextStream out(&bytes);
    for (const auto& spec : catalogue()) {
        // The logs carry the time and computer of writing; their chains are checked on their own.
        if (spec.handle == handles::archiveLog || spec.handle == handles::changeLog) continue;
        out << spec.fileName << "\n";
        dumpCsv(QDir(folder).filePath(spec.fileName), out);
    }
    out.flush();
    return QString::fromUtf8(bytes);
}

class DemoTest : public ::testing::Test {
protected:
    // The suite's folder must exist before any SetUp opens it. All tests share this one demo, so a
    // test that wrote into it would change what later tests see.
    static void SetUpTestSuite() {
        dir = new testsupport::TempDir;
        writeDemo(folder());
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static QString folder() { return dir->file(QStringLiteral("demo")); }
    // The order and position of each table is reset here, so a loop from first() starts in the
    // same place in every test, whatever the last test left behind.
    void SetUp() override {
        db = std::make_unique<Database>(folder());
        db->open();
        db->openAll();
        for (const auto& spec : catalogue()) {
            db->table(spec.handle).selectOrder(QString());
            db->table(spec.handle).first();
        }
    }
    // Counts the records the table's own first/next/eof walk reaches. This is the number a user
    // browsing the table would see, not the raw record count.
    int visible(dbf::Table& t) {
        int n = 0;
        for (t.first(); !t.eof(); t.next())
            ++n;
        return n;
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static testsupport::TempDir* dir;
    std::unique_ptr<Database> db;
};

testsupport::TempDir* DemoTest::dir = nullptr;

// The lines of printed pages: per page and baseline, the text of each named element.
std::vector<std::map<QString, QString>> printedLines(const report::CaptureTarget& paper) {
    std::vector<std::map<QString, QString>> lines;
    for (int page = 1; page <= paper.pageCount(); ++page) {
        std::map<qint64, std::map<QString, QString>> byLine;
        for (const report::TextRun& r : paper.runs(page))
            if (r.band == report::BandKind::Detail) byLine[qRound64(r.baseline * 100)][r.element] = r.text;
        for (auto& [y, l] : byLine)
            lines.push_back(std::move(l));
    }
    return lines;
}

// Parses a printed amount back into cents with half-away-from-zero rounding. Text that does not
// parse is reported as a failure but still yields a value, so the test goes on.
text::Money printedAmount(const QString& s) {
    bool ok = false;
    const double v = text::parse(s, &ok);
    EXPECT_TRUE(ok) << s.toStdString();
    return text::Money::fromEuros(v, text::Rounding::HalfAwayFromZero);
}

} // namespace

// Every demo job as its quote prints it: each printed line total is its printed quantity times its
// printed unit price, rounded once; the printed line totals add up to the quote's net; and the job's
// stored G_BETRAG, the quote's net and the order list's row are the same number of cents. Job 246
// holds 13,5 x 15,67 = 211,545.
TEST_F(DemoTest, QuotesOrderListAndStoredSumsAgreeToTheCent) {
    // A range from 1990 to 2100 takes in every date the demo can hold, so only jobs with no date
    // at all are left out of the list.
    evaluations::JobRange range;
    range.mode = evaluations::RangeMode::Date;
    range.from = QDate(1990, 1, 1);
    range.to = QDate(2100, 1, 1);
    const evaluations::JobList list =
        evaluations::buildJobList(*db, evaluations::JobListKind::AllJobs, range);
    std::map<qint64, text::Money> listed;
    for (const evaluations::JobListRow& r : list.rows)
        listed[r.number] = r.amount;

    dbf::Table& a = db->auftrag();
    int halfCentLines = 0, compared = 0;
    for (a.first(); !a.eof(); a.next()) {
        const qint64 nr = a.integer(store::jobs::NR);
        SCOPED_TRACE(nr);
        const double stored = a.number(store::jobs::G_BETRAG);
        invoicing::DocumentOptions options;
        options.heading = QStringLiteral("Angebot");
        const invoicing::JobDocument d = invoicing::collectJobDocument(*db, nr, options);
        report::CaptureTarget paper;
        paper.output(invoicing::layoutJobDocument(*db, d, QDateTime(demo::demoReferenceDate(), QTime(9, 0))));
        text::Money printed;
        // Lines with no Gesamt text, or an empty one, carry no amount and are skipped.
        for (const auto& line : printedLines(paper)) {
            const auto total = line.find(QStringLiteral("Gesamt"));
            if (total == line.end() || total->second.isEmpty()) continue;
            const QString quantity = line.at(QStringLiteral("Menge")),
                          price = line.at(QStringLiteral("EPreis"));
            // The line is recomputed from the printed text, not from stored values. A printed
            // total can only pass if it matches the figures a reader sees on the same line.
            const text::Money recomputed = text::lineTotal(text::parse(quantity), printedAmount(price));
            EXPECT_EQ(recomputed, printedAmount(total->second))
                << quantity.toStdString() << " x " << price.toStdString() << " = "
                << total->second.toStdString();
            printed += printedAmount(total->second);
            // Counts lines where rounding really happened. For job 246 the exact product is 13,5 x
            // 1567 = 21154,5 cents, while the recomputed total is 21155 cents, so the line is
            // counted.
            if (text::parse(quantity) * printedAmount(price).cents() != double(recomputed.cents()))
                ++halfCentLines;
        }
        const text::Money net = d.invoice.invoice.totals.net;
        EXPECT_EQ(printed, net);
        EXPECT_EQ(text::Money::fromEuros(stored, text::Rounding::HalfAwayFromZero), net);
        // Stronger than the Money comparison above it, which would accept a stored value a
        // fraction of a cent away.
        EXPECT_DOUBLE_EQ(stored, net.euros()); // stored to the cent
        const auto row = listed.find(nr);      // a job without a date of its stage is not listed
        if (row != listed.end()) {
            EXPECT_EQ(row->second, net);
            ++compared;
        }
    }
    EXPECT_GE(compared, 5);
    // Without such a line, the first loop would never exercise the half-cent rounding rule.
    EXPECT_GT(halfCentLines, 0); // the demo has lines whose exact product is no whole cent

    // The order list's footer is the sum of its printed rows.
    report::CaptureTarget paper;
    // The list is laid out at the same fixed reference time as the quotes, so the run does not
    // depend on the clock.
    paper.output(evaluations::layoutJobList(list, QDateTime(demo::demoReferenceDate(), QTime(9, 0))));
    text::Money rows, margins;
    // Rows may continue over several pages. The footer totals stand on the last page only.
    for (int page = 1; page <= paper.pageCount(); ++page) {
        for (const QString& s : paper.elementTexts(page, QStringLiteral("Summe")))
            if (!s.isEmpty()) rows += printedAmount(s);
        for (const QString& s : paper.elementTexts(page, QStringLiteral("Marge")))
            if (!s.isEmpty()) margins += printedAmount(s);
    }
    EXPECT_EQ(printedAmount(paper.text(paper.pageCount(), QStringLiteral("SummeSumme"))), rows);
    EXPECT_EQ(printedAmount(paper.text(paper.pageCount(), QStringLiteral("SummeMarge"))), margins);
}

TEST_F(DemoTest, HoldsTheExpectedRecords) {
    const std::map<QString, int> counts = {
        {store::handles::customers, 20},        {store::handles::jobs, 8},
        {store::handles::materials, 300},       {store::handles::masterData, 1},
        {store::handles::serviceTexts, 30},     {store::handles::personnel, 5},
        {store::handles::machines, 4},          {store::handles::openItems, 3},
        {store::handles::invoiceRegister, 3},   {store::handles::invoiceCopies, 3},
        {store::handles::invoiceCopyTitles, 2}, {store::handles::titles, 7},
        {store::handles::postCalculations, 0},  {store::handles::productGroups, 0},
    };
    // Each expected count is checked through the same walk a user sees. postCalculations and
    // productGroups must be empty.
    for (const auto& [handle, count] : counts)
        EXPECT_EQ(visible(db->table(handle)), count) << handle.toStdString();
    EXPECT_GT(visible(db->text2()), 20);
    EXPECT_GT(visible(db->position()), 40);
    EXPECT_GT(visible(db->aufmass()), 5);
    EXPECT_GT(visible(db->rapport()), 15);

    dbf::Table& m = db->rechnNr();
    m.first();
    EXPECT_EQ(m.text(store::masterData::FIRMA), QStringLiteral("Elektro Brandt GmbH"));
    // The next job and invoice numbers stored in the master record.
    EXPECT_EQ(m.integer(store::masterData::AUFNR), 248);
    EXPECT_EQ(m.integer(store::masterData::RECHNR), 318);
    EXPECT_EQ(m.number(store::masterData::MWSTSATZ), 19.0);
    // Every text block a quote, order, invoice or part invoice prints from the master record must
    // be filled in.
    for (const QString& f :
         {store::masterData::ANG_ANF1, store::masterData::ANG_END1, store::masterData::AUF_ANF1,
          store::masterData::AUF_END1, store::masterData::RE_ANF1, store::masterData::RE_END1,
          store::masterData::ABSCH_T1, store::masterData::TEIL1, store::masterData::TEIL2,
          store::masterData::TEILZAH, store::masterData::NT_ANG_ANF, store::masterData::NT_ANG_END,
          store::masterData::NT_AUF_ANF, store::masterData::NT_AUF_END, store::masterData::ZAHLUNG})
        EXPECT_FALSE(m.text(f).isEmpty()) << f.toStdString();
    // At least two blank-line breaks inside each reminder text.
    for (const QString& f : {store::masterData::MAHN1, store::masterData::MAHN2, store::masterData::MAHN3})
        EXPECT_GE(m.text(f).count(QStringLiteral("\n\n")), 2) << f.toStdString(); // several paragraphs
}

TEST_F(DemoTest, CataloguesAreConsistent) {
    dbf::Table& m = db->material();
    std::set<QString> numbers;
    for (m.first(); !m.eof(); m.next()) {
        const QString nr = m.text(store::materials::MAT_NR);
        // insert reports a duplicate material number by returning false in second.
        EXPECT_TRUE(numbers.insert(nr).second) << nr.toStdString();
        EXPECT_TRUE(m.text(store::materials::TEXT_M).contains(QLatin1Char('\n')));
        EXPECT_LE(m.text(store::materials::TEXT_S).size(), 40);
        EXPECT_GT(m.number(store::materials::VK_PREIS), m.number(store::materials::EK_PREIS));
    }
    // Every material-list line belongs to a text marked "J", every material line names an article.
    dbf::Table& t = db->text();
    // Maps each service text's number to its MATERIAL mark. operator[] on an unknown number below
    // adds an empty mark, so a list line for a missing text fails the "J" check.
    std::map<QString, QString> marks;
    for (t.first(); !t.eof(); t.next())
        marks[t.text(store::serviceTexts::TEXT_NR)] = t.text(store::serviceTexts::MATERIAL);
    dbf::Table& l = db->text2();
    std::set<QString> withList;
    for (l.first(); !l.eof(); l.next()) {
        const QString nr = l.text(store::serviceTextMaterials::TEXT_NR);
        // Only lines of kind "M" must name an existing article; other kinds are not checked
        // against the catalogue.
        EXPECT_EQ(marks[nr], QStringLiteral("J")) << nr.toStdString();
        withList.insert(nr);
        if (l.text(store::serviceTextMaterials::ART) == QLatin1String("M")) {
            EXPECT_TRUE(numbers.count(l.text(store::serviceTextMaterials::MAT_NR)))
                << l.text(store::serviceTextMaterials::MAT_NR).toStdString();
        }
    }
    EXPECT_GE(withList.size(), 5u);
    int marked = 0;
    for (const auto& [nr, mark] : marks)
        marked += mark == QLatin1String("J");
    // Every list line belongs to a "J" text, so equal counts mean that every "J" text has at least
    // one list line.
    EXPECT_EQ(marked, int(withList.size()));
}

TEST_F(DemoTest, PositionsAndJobSumsFollowTheRules) {
    dbf::Table& p = db->position();
    // One counter per job, made on the job's first position with the Display variant, then fed
    // every position of that job.
    std::map<qint64, orders::JobTotalsCounter> totals; // what the job display writes
    int alternatives = 0;
    for (p.first(); !p.eof(); p.next()) {
        // The unit price in cents, its parts each as printed; the line by the rule of a line.
        const text::Money e = text::storedPrice(p.number(store::positions::MAT_VK)) +
                              text::storedPrice(p.number(store::positions::LOHN_VK)) +
                              text::storedPrice(p.number(store::positions::MASCH_VK)) +
                              text::storedPrice(p.number(store::positions::FREMD_VK));
        // The stored unit price is the sum of its four parts, each rounded as the program stores a
        // price.
        EXPECT_DOUBLE_EQ(p.number(store::positions::E_PREIS), e.euros());
        const double q = p.number(store::positions::MENGE);
        // Alternative positions hold neither quantity nor total. Every other position keeps its
        // total by the line rule, and its rest plus delivered equals its quantity.
        if (p.text(store::positions::E_POS) == QLatin1String("A")) {
            ++alternatives;
            EXPECT_EQ(q, 0.0);
            EXPECT_EQ(p.number(store::positions::G_PREIS), 0.0);
        } else {
            EXPECT_DOUBLE_EQ(p.number(store::positions::G_PREIS), text::lineTotal(q, e).euros());
            EXPECT_TRUE(near(p.number(store::positions::REST) + p.number(store::positions::GELIEFERT), q));
        }
        totals.try_emplace(p.integer(store::positions::AUF_NR), orders::TotalsVariant::Display)
            .first->second.add(orders::positionFigures(p));
    }
    EXPECT_GE(alternatives, 2);

    dbf::Table& a = db->auftrag();
    std::map<QString, int> stages;
    for (a.first(); !a.eof(); a.next()) {
        const qint64 nr = a.integer(store::jobs::NR);
        SCOPED_TRACE(nr);
        // A job with no positions would have no counter; the test stops at it rather than compare
        // against nothing.
        ASSERT_TRUE(totals.count(nr));
        const orders::JobTotals t = totals.at(nr).totals();
        EXPECT_TRUE(t.sum.isPositive());
        EXPECT_TRUE(near(a.number(store::jobs::G_BETRAG), t.sum.euros()));
        EXPECT_TRUE(near(a.number(store::jobs::G_EK), t.cost.euros()));
        EXPECT_TRUE(near(a.number(store::jobs::MARGE), t.yield.euros()));
        EXPECT_TRUE(near(a.number(store::jobs::P_MARGE), t.percent()));
        const QString art = a.text(store::jobs::ART);
        ++stages[art];
        // The stage in ART decides which dates are set. An empty ART has no dates; "1" has a quote
        // date only; "2" adds the order date; "4" also has the invoice date.
        EXPECT_EQ(a.text(store::jobs::ANG_DAT).isEmpty(), art.isEmpty());
        EXPECT_EQ(a.text(store::jobs::AUF_DAT).isEmpty(), art.isEmpty() || art == QLatin1String("1"));
        EXPECT_EQ(a.text(store::jobs::RE_DAT).isEmpty(), art != QLatin1String("4"));
        EXPECT_FALSE(a.text(store::jobs::ZA_BED).isEmpty());
    }
    // Eight jobs in all, matching the job count checked in HoldsTheExpectedRecords.
    EXPECT_EQ(stages, (std::map<QString, int>{{"", 1}, {"1", 2}, {"2", 3}, {"4", 2}}));
}

TEST_F(DemoTest, BookedInvoicesMatchRegisterOpenItemsAndCopies) {
    dbf::Table& r = db->rechnung();
    std::map<qint64, double> registerGross;
    QStringList kinds;
    dbf::Table& heads = db->rech01();
    for (r.first(); !r.eof(); r.next()) {
        const qint64 rnr = r.integer(store::invoiceRegister::RNR);
        kinds << r.text(store::invoiceRegister::ABSCHLAG);
        const double net = r.number(store::invoiceRegister::NETTO),
                     vat = r.number(store::invoiceRegister::MWST);
        // With no VAT, the amount owed is the net, so the open item is compared against the net in
        // that case.
        registerGross[rnr] = vat != 0 ? r.number(store::invoiceRegister::BRUTTO) : net;
        // Net + VAT = gross to the cent, on the register as on paper.
        if (vat != 0) {
            EXPECT_EQ(text::Money::fromEuros(net, text::Rounding::HalfAwayFromZero) +
                          text::Money::fromEuros(vat, text::Rounding::HalfAwayFromZero),
                      text::Money::fromEuros(r.number(store::invoiceRegister::BRUTTO),
                                             text::Rounding::HalfAwayFromZero));
        }
        // Only final invoices ("E") are rebuilt below. Other kinds are checked only on the
        // register, open items, copies and turnover.
        if (r.text(store::invoiceRegister::ABSCHLAG) != QLatin1String("E")) continue;
        // A final invoice holds what the program's final invoice of that job says.
        ASSERT_TRUE(heads.locate(store::invoiceCopies::RNR, rnr));
        // The reverse-charge mark comes from the invoice's copy header, so the rebuild uses the
        // same choice as the booking.
        const bool reverse = text::isYes(heads.text(store::invoiceCopies::PAR_13));
        const invoicing::FinalInvoice again = invoicing::collectFinalInvoice(
            *db, r.integer(store::invoiceRegister::AUFTRAG), {reverse, !reverse, false});
        EXPECT_EQ(text::Money::fromEuros(net, text::Rounding::HalfAwayFromZero), again.invoice.totals.net)
            << rnr;
        EXPECT_EQ(text::Money::fromEuros(vat, text::Rounding::HalfAwayFromZero), again.invoice.totals.vat)
            << rnr;
    }
    // Register order: one invoice of kind "J" followed by two finals. The lowest invoice number is
    // 315.
    EXPECT_EQ(kinds, QStringList({"J", "E", "E"}));
    EXPECT_EQ(registerGross.begin()->first, 315);
    dbf::Table& op = db->op();
    for (op.first(); !op.eof(); op.next()) {
        const qint64 rnr = op.integer(store::openItems::RNR);
        EXPECT_TRUE(near(op.number(store::openItems::RBETRAG), registerGross[rnr])) << rnr;
        // The open amount equals the invoice amount, so no demo invoice holds a payment.
        EXPECT_TRUE(near(op.number(store::openItems::ROFFEN), op.number(store::openItems::RBETRAG)));
    }
    // Copy lines of each final invoice add up to its net amount.
    std::map<qint64, double> lines;
    dbf::Table& l = db->rech02();
    for (l.first(); !l.eof(); l.next())
        lines[l.integer(store::invoiceCopyLines::RNR)] += l.number(store::invoiceCopyLines::G_PREIS);
    // The copy lines of every register entry, not just the finals, must add up to its net within
    // half a cent.
    for (r.first(); !r.eof(); r.next())
        EXPECT_NEAR(lines[r.integer(store::invoiceRegister::RNR)], r.number(store::invoiceRegister::NETTO),
                    0.005);
    // The customers carry the turnover of every booked invoice, the advance included.
    double turnover = 0;
    dbf::Table& k = db->kunden();
    for (k.first(); !k.eof(); k.next())
        turnover += k.number(store::customers::UMSATZ_DM);
    double booked = 0;
    for (r.first(); !r.eof(); r.next())
        booked += r.number(store::invoiceRegister::NETTO);
    // Customer turnover is kept as net; the gross is not used.
    EXPECT_TRUE(near(turnover, booked)) << turnover << " " << booked;
}

// The demo firm's bookings are archived as a booking of the program's own is: one PDF per booked
// invoice, its hash in the archive log, and the check finds all whole.
TEST_F(DemoTest, EveryBookedInvoiceIsArchivedWithItsHash) {
    std::set<qint64> booked;
    dbf::Table& r = db->rechnung();
    for (r.first(); !r.eof(); r.next())
        booked.insert(r.integer(store::invoiceRegister::RNR));
    std::set<qint64> archived;
    dbf::Table& log = db->table(handles::archiveLog);
    // The log is walked by record number with goTo rather than first/next, so every stored entry
    // counts regardless of the table's order.
    for (int n = 1; n <= log.recordCount(); ++n) {
        log.goTo(n);
        const QString file = log.text(archiveLog::DATEI).trimmed();
        EXPECT_TRUE(file.startsWith("Archiv/") && file.endsWith(".pdf")) << file.toStdString();
        // Logged paths are relative to the demo folder.
        EXPECT_TRUE(QFileInfo::exists(QDir(folder()).filePath(file))) << file.toStdString();
        EXPECT_TRUE(archived.insert(log.integer(archiveLog::NR)).second) << "one file per invoice";
    }
    EXPECT_EQ(archived, booked);
    // checkArchive re-reads the files and the log's hash chain. firstBreak names the first entry
    // that does not hold.
    const ArchiveCheck check = checkArchive(*db);
    EXPECT_TRUE(check.whole) << check.firstBreak.toStdString();
    EXPECT_EQ(check.files, int(booked.size()));
}

TEST_F(DemoTest, MeasurementAndDailyReportsMatchPositionsAndPeople) {
    // Measured quantities: each position's quantity is the signed sum of its lines.
    std::map<std::pair<qint64, qint64>, double> measured;
    dbf::Table& am = db->aufmass();
    for (am.first(); !am.eof(); am.next()) {
        const double q = am.number(store::measureLines::MENGE);
        const auto key = std::make_pair(am.integer(store::measureLines::AUF_NR),
                                        am.integer(store::measureLines::POSITION));
        // A "-" in POS_NEG subtracts its line, so a deduction lowers the measured quantity.
        measured[key] += am.text(store::measureLines::POS_NEG) == QLatin1String("-") ? -q : q;
    }
    dbf::Table& p = db->position();
    for (const auto& [key, q] : measured) {
        bool found = false;
        // Each measured job and position must match a stored position, and that position's
        // quantity must equal the signed sum.
        for (p.first(); !p.eof(); p.next())
            if (p.integer(store::positions::AUF_NR) == key.first &&
                p.integer(store::positions::POSITION) == key.second) {
                found = true;
                EXPECT_TRUE(near(p.number(store::positions::MENGE), q)) << key.first << "/" << key.second;
            }
        EXPECT_TRUE(found);
    }
    // Hours of the daily reports are booked on the employees and machines.
    std::map<QString, double> hours, machineHours;
    std::set<qint64> jobs;
    dbf::Table& a = db->auftrag();
    for (a.first(); !a.eof(); a.next())
        jobs.insert(a.integer(store::jobs::NR));
    dbf::Table& r = db->rapport();
    for (r.first(); !r.eof(); r.next()) {
        EXPECT_TRUE(jobs.count(r.integer(store::dailyReports::AUF_NR)));
        // ART 2 lines book employee hours and ART 3 lines book machine hours. Both are keyed by
        // MA_NR.
        if (r.integer(store::dailyReports::ART) == 2)
            hours[r.text(store::dailyReports::MA_NR)] += r.number(store::dailyReports::MENGE);
        if (r.integer(store::dailyReports::ART) == 3)
            machineHours[r.text(store::dailyReports::MA_NR)] += r.number(store::dailyReports::MENGE);
    }
    dbf::Table& pe = db->personal();
    for (pe.first(); !pe.eof(); pe.next())
        EXPECT_TRUE(near(pe.number(store::personnel::ZEIT), hours[pe.text(store::personnel::NR)]));
    dbf::Table& ma = db->maschine();
    for (ma.first(); !ma.eof(); ma.next())
        EXPECT_TRUE(near(ma.number(store::machines::NUTZ_STD), machineHours[ma.text(store::machines::NR)]));
}

TEST_F(DemoTest, IsDeterministicAndRefusesAFolderWithData) {
    testsupport::TempDir other;
    // A second demo, written into a fresh folder, must dump to exactly the same records.
    writeDemo(other.path());
    EXPECT_EQ(dumpAll(other.path()), dumpAll(folder()));
    // Header dates differ by the day of writing only; the records are the same.
    EXPECT_THROW(writeDemo(folder()), dbf::Error);
    // A folder that already holds data is refused, whether it is the suite's folder or the one
    // just written.
    EXPECT_THROW(writeDemo(other.path()), dbf::Error);
}

// Two customers want e-invoices, set through the program's own settings: each booked final invoice
// of theirs gives its e-invoice in the form the customer wants, and the official rules (when they are
// beside the project) accept it; a customer without settings stays on paper.
TEST_F(DemoTest, TwoCustomersWantEInvoicesAndTheirBookedInvoicesGiveThem) {
    const einvoice::BuyerSettings mueller = einvoice::readBuyerSettings(*db, QStringLiteral("MÜLLER"));
    // One customer wants XRechnung with an e-mail address, another wants a hybrid invoice with a
    // VAT id. A customer with no settings falls back to Paper.
    EXPECT_EQ(mueller.delivery, einvoice::Delivery::XRechnung);
    EXPECT_FALSE(mueller.email.isEmpty());
    const einvoice::BuyerSettings autohaus =
        einvoice::readBuyerSettings(*db, QStringLiteral("AUTOHAUS RÖDER"));
    EXPECT_EQ(autohaus.delivery, einvoice::Delivery::Hybrid);
    EXPECT_EQ(autohaus.vatId, QStringLiteral("DE813447260"));
    EXPECT_EQ(einvoice::readBuyerSettings(*db, QStringLiteral("WEBER")).delivery, einvoice::Delivery::Paper);

    const QString validator = QDir(testsupport::sourceDir()).absoluteFilePath("../shared/einvoice/validate");
    // When the validator is not executable, invoices are still written and checked for ok, but not
    // validated.
    const bool rules = QFileInfo(validator).isExecutable();
    testsupport::TempDir out;
    int written = 0;
    dbf::Table& r = db->rechnung();
    for (r.first(); !r.eof(); r.next()) {
        if (r.text(store::invoiceRegister::ABSCHLAG) != QLatin1String("E")) continue;
        const qint64 rnr = r.integer(store::invoiceRegister::RNR);
        const einvoice::BuyerSettings wants =
            einvoice::readBuyerSettings(*db, r.text(store::invoiceRegister::KUNDE));
        SCOPED_TRACE(rnr);
        // Every final invoice in the demo belongs to a customer who wants an e-invoice.
        ASSERT_NE(wants.delivery, einvoice::Delivery::Paper);
        const bool xml = wants.delivery == einvoice::Delivery::XRechnung;
        // An XRechnung is written as XML; any other form is written as a ZUGFeRD PDF.
        const QString path = out.file(QStringLiteral("Rechnung_%1.%2").arg(rnr).arg(xml ? "xml" : "pdf"));
        const einvoice::Outcome o = einvoice::writeEInvoice(
            *db, rnr, xml ? einvoice::Format::XRechnung : einvoice::Format::Zugferd, path);
        ASSERT_TRUE(o.ok) << o.messages.join('\n').toStdString();
        ++written;
        if (!rules) continue;
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        // A PDF is checked with --en16931-only; an XML file is checked without that option.
        check.start(validator, xml ? QStringList{path} : QStringList{path, QStringLiteral("--en16931-only")});
        // Waits up to 300000 ms, that is five minutes, for the validator to finish.
        ASSERT_TRUE(check.waitForFinished(300000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
    }
    // Exactly two final invoices are booked, and each gave a file.
    EXPECT_EQ(written, 2);
}
