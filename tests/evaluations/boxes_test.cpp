/*
 * Drives the evaluation boxes the way a user would: widgets are found by object name, and the data
 * is a small folder in a temporary directory. Fixture replaces the clock, the prompter, the modal
 * runner and the document output, so messages, opened windows and printouts can be read back
 * instead of shown. Each test builds its own Fixture. Each test checks what a box prints or opens.
 * It also checks that the job table's main handle keeps its record and its SCHULZ filter after an
 * evaluation has read jobs that the filter hides.
 */
#include "evaluations/evaluationboxes.h"
#include "evaluations/listwindows.h"
#include "invoicing/printwindows.h"
#include "report/capture.h"
#include "report/preview.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "support/tempdir.h"
#include "text/clock.h"
#include "text/format.h"
#include "ui/datefield.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace evaluations;

namespace J = store::jobs;
namespace R = store::invoiceRegister;
namespace D = store::dailyReports;
namespace K = store::customers;

namespace {

// A folder with two customers, three jobs with invoices and report lines, the main job handle
// standing on job 2 under a filter; boxes answered by script, printouts kept.
struct Fixture {
    // dir is declared before db because members are built in declaration order, and db needs the
    // directory's path.
    testsupport::TempDir dir;
    store::Database db{dir.path()};
    store::ScriptedPrompter prompter;
    // Each scope object comes after the scripted object it installs. The boxes' messages then show
    // up in prompter.texts(), and their dialogs show up in runner.opened().
    ui::ScopedPrompter promptScope{prompter};
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner runnerScope{runner};
    // printed and kinds grow together: one entry per successful output, paired by index.
    std::vector<report::PageModel> printed;
    QStringList kinds;
    // When this is false, the output hook reports "Der Drucker ist nicht bereit." through the
    // prompter and returns false, so a box sees a failed print.
    bool printerWorks = true;

    Fixture() {
        // A fixed now keeps anything the code dates from the clock the same on every run.
        text::setNow(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
        db.open();
        db.openAll();
        // The customer key goes into KUNDE, and the name is "Firma " plus the key.
        for (const char* key : {"MEIER", "SCHULZ"}) {
            dbf::Table& k = db.kunden();
            k.append();
            k.setText(K::KUNDE, key);
            k.setText(K::NAME1, QStringLiteral("Firma %1").arg(key));
            k.post();
        }
        // Jobs 1 and 3 belong to MEIER, have ART "2" and order dates 2026-02-02 and 2026-02-20.
        // Job 2 belongs to SCHULZ, has ART "1" and has no order date.
        job(1, "MEIER", "2", QDate(2026, 2, 2), 7, 1000);
        job(2, "SCHULZ", "1", QDate(), 8, 2000);
        job(3, "MEIER", "2", QDate(2026, 2, 20), 9, 3000);
        // MEIER's invoices 501 and 502 add up to 400 + 900 = 1300. Invoice 501, for 400, is job
        // 1's only revenue.
        invoice(501, 1, "MEIER", 400, QDate(2026, 2, 10));
        invoice(502, 3, "MEIER", 900, QDate(2026, 2, 25));
        invoice(503, 2, "SCHULZ", 100, QDate(2026, 2, 26));
        // Only job 1 has report lines: 10 × 20 + 2 × 50 = 300 of costs. Jobs 2 and 3 have none.
        line(1, 1, 10, 20);
        line(1, 2, 2, 50);
        dbf::Table& a = db.auftrag();
        // The main handle shows only SCHULZ's job 2, so the tests can prove that the evaluations
        // reach jobs 1 and 3 without disturbing the handle.
        a.setFilter(dbf::Filter::equals(J::KUNDE, QStringLiteral("SCHULZ")));
        a.setFiltered(true);
        // Every document the boxes print passes through here, together with its kind.
        invoicing::setDocumentOutputForTests([this](const report::PageModel& model, const QString& kind) {
            if (!printerWorks) {
                ui::prompter().error(QStringLiteral("Der Drucker ist nicht bereit."));
                return false;
            }
            printed.push_back(model);
            kinds << kind;
            return true;
        });
    }
    ~Fixture() {
        // The hook captures this, so it must be removed before the Fixture's members are
        // destroyed.
        invoicing::setDocumentOutputForTests({});
        text::setNow({});
    }
    void job(qint64 nr, const char* key, const char* art, QDate ordered, int week, double amount) {
        dbf::Table& a = db.auftrag();
        a.append();
        a.setInteger(J::NR, nr);
        a.setText(J::KUNDE, key);
        a.setText(J::NAME, QStringLiteral("Firma %1").arg(key));
        a.setText(J::ART, art);
        a.setDate(J::ANG_DAT, QDate(2026, 1, 10));
        a.setDate(J::AUF_DAT, ordered);
        // RE_DAT is the order date plus 20 days: 2026-02-22 for job 1 and 2026-03-12 for job 3.
        // Job 2 gets none.
        a.setDate(J::RE_DAT, ordered.isValid() ? ordered.addDays(20) : QDate());
        a.setInteger(J::KW, week);
        a.setNumber(J::G_BETRAG, amount);
        a.post();
    }
    void invoice(qint64 rnr, qint64 job, const char* key, double net, QDate date) {
        dbf::Table& r = db.rechnung();
        r.append();
        r.setInteger(R::RNR, rnr);
        r.setInteger(R::AUFTRAG, job);
        r.setText(R::KUNDE, key);
        r.setNumber(R::NETTO, net);
        r.setDate(R::DATUM, date);
        r.post();
    }
    void line(qint64 job, int kind, double quantity, double cost) {
        dbf::Table& t = db.rapport();
        t.append();
        t.setInteger(D::AUF_NR, job);
        t.setInteger(D::ART, kind);
        t.setNumber(D::MENGE, quantity);
        t.setNumber(D::E_PREIS, cost);
        t.post();
    }
    template <class T> static T* child(QWidget& w, const QString& name) {
        T* c = w.findChild<T*>(name);
        // EXPECT_NE records a failure that names the missing widget but does not end the test.
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
};

TEST(EvaluationBoxes, RegisterListPrintsACustomerAndKeepsItsStateWhenPrintingFails) {
    Fixture f;
    RegisterListBox box(f.db);
    box.show();
    auto* choice = Fixture::child<QComboBox>(box, "RegisterFor");
    auto* customer = Fixture::child<QLineEdit>(box, "RegisterCustomer");
    auto* print = Fixture::child<QPushButton>(box, "BitBtn46");
    EXPECT_FALSE(customer->isVisible());
    choice->setCurrentIndex(1);
    // The box reacts in onChoice, which the test calls itself after changing the index.
    box.onChoice();
    EXPECT_TRUE(customer->isVisible());
    // Lower case still finds MEIER, as the later printout of 501 and 502 shows.
    customer->setText(QStringLiteral("meier"));

    // A failed print must leave the choice, the field and the button as they were, so the user can
    // try again.
    f.printerWorks = false;
    box.onPrint();
    EXPECT_TRUE(f.printed.empty());
    EXPECT_EQ(f.prompter.texts(), QStringList{"Der Drucker ist nicht bereit."});
    EXPECT_EQ(choice->currentIndex(), 1); // as it was, for another try
    EXPECT_TRUE(customer->isVisible());
    EXPECT_TRUE(print->isEnabled());

    f.printerWorks = true;
    box.onPrint();
    ASSERT_EQ(f.printed.size(), 1u);
    EXPECT_EQ(f.kinds, QStringList{"Rechnungsausgangs-Liste"});
    report::CaptureTarget doc;
    doc.output(f.printed[0]);
    // SCHULZ's invoice 503 is left out. The footer adds up 400 + 900 = 1300.
    EXPECT_EQ(doc.elementTexts(1, "RNR"), (QStringList{"501", "502"}));
    EXPECT_DOUBLE_EQ(text::parse(doc.text(1, "SummeNetto")), 1300);
    // After a successful print the box goes back to its first choice, hides the customer field and
    // disables printing.
    EXPECT_EQ(choice->currentIndex(), 0);
    EXPECT_FALSE(customer->isVisible());
    EXPECT_FALSE(print->isEnabled());

    // An unknown customer is told and nothing is printed.
    choice->setCurrentIndex(1);
    box.onChoice();
    customer->setText(QStringLiteral("NIEMAND"));
    box.onPrint();
    // The message is the newest prompter text, and the printout count stays at one.
    EXPECT_EQ(f.prompter.texts().last(), "Kunde nicht gefunden...");
    EXPECT_EQ(f.printed.size(), 1u);
}

TEST(EvaluationBoxes, PostCalculationOfAJobAndOfAPeriod) {
    Fixture f;
    dbf::Table& main = f.db.auftrag();
    const int shown = main.recNo();
    PostCalculationBox box(f.db);
    box.show();
    auto* job = Fixture::child<ui::NumericEdit>(box, "NachkalkAuftrag");
    auto* print = Fixture::child<QPushButton>(box, "NachkalkDrucken");
    EXPECT_FALSE(print->isEnabled());
    // The keys go into the NumericEdit. onJobLeft looks up job 1, fills in its customer and
    // enables printing.
    QTest::keyClicks(job, QStringLiteral("1"));
    box.onJobLeft();
    EXPECT_EQ(Fixture::child<QLineEdit>(box, "NachkalkKunde")->text(), "MEIER");
    EXPECT_TRUE(print->isEnabled());
    box.onPrint();
    ASSERT_EQ(f.kinds, QStringList{"Nachkalkulation"});
    report::CaptureTarget doc;
    doc.output(f.printed[0]);
    // Revenue is invoice 501's 400. Costs of 300 against it give 75 %.
    EXPECT_EQ(doc.lineWith(1, "Abgerechnete Leistungen:"),
              QStringLiteral("Abgerechnete Leistungen: | 400,00\u00a0€ | 100,00 %"));
    EXPECT_EQ(doc.lineWith(1, "Herstellungskosten"),
              QStringLiteral("Herstellungskosten | 300,00\u00a0€ | 75,00 %"));
    // Printing is disabled again until another job is entered.
    EXPECT_FALSE(print->isEnabled());

    // The period: run into KALKULA.dbf and shown in the preview.
    Fixture::child<QRadioButton>(box, "RadioButtonZeitraum")->click();
    Fixture::child<ui::DateField>(box, "DateTimePicker3")->setDate(QDate(2026, 1, 1));
    Fixture::child<ui::DateField>(box, "DateTimePicker4")->setDate(QDate(2026, 3, 31));
    int previewPages = 0;
    // The callback runs on the modal dialog the runner opens, so the preview's page count is read
    // while the preview is up.
    f.runner.then([&](QDialog& d) {
        if (auto* p = qobject_cast<report::PreviewWindow*>(&d)) previewPages = p->pageCount();
    });
    EXPECT_TRUE(print->isEnabled());
    box.onPrint();
    EXPECT_EQ(f.runner.opened(), QStringList{"ReportPreview"});
    EXPECT_EQ(previewPages, 1);
    EXPECT_EQ(f.db.kalkula().recordCount(), 1); // job 3 has no report lines
    // Job 1 is hidden by the SCHULZ filter yet was evaluated. Even so, the handle keeps its record
    // and its filter.
    EXPECT_EQ(main.recNo(), shown);
    EXPECT_TRUE(main.filtered());
}

TEST(EvaluationBoxes, OrderListByDateShowsAndPrintsWhatItShows) {
    Fixture f;
    dbf::Table& main = f.db.auftrag();
    const int shown = main.recNo();
    JobListBox box(f.db, JobListKind::Orders);
    box.show();
    // The button is found by its caption, not by an object name.
    QRadioButton* byDate = nullptr;
    for (QRadioButton* b : box.findChildren<QRadioButton*>())
        if (b->text() == "nach Datum (Auftragsbestätigung)") byDate = b;
    ASSERT_NE(byDate, nullptr);
    byDate->click();
    // The offered range runs from the earliest to the latest order date, those of jobs 1 and 3.
    // Job 2 has none.
    EXPECT_EQ(Fixture::child<ui::DateField>(box, "AuftraegeVonDatum")->date(), QDate(2026, 2, 2));
    EXPECT_EQ(Fixture::child<ui::DateField>(box, "AuftraegeBisDatum")->date(), QDate(2026, 2, 20));

    QStringList firstRow;
    double count = 0, invoiced = 0;
    // The window is modal, so the test reads it and prints from inside the runner callback, before
    // onShow returns.
    f.runner.then([&](QDialog& d) {
        auto& w = dynamic_cast<JobListWindow&>(d);
        firstRow = w.grid()->rowTexts(1);
        count = Fixture::child<ui::NumericEdit>(w, "FnpNumericEdit1")->value();
        invoiced = Fixture::child<ui::NumericEdit>(w, "FnpNumericEdit4")->value();
        w.onPrint();
    });
    box.onShow();
    EXPECT_EQ(f.runner.opened(), QStringList{"TForm62"});
    ASSERT_GE(firstRow.size(), 8);
    // The first row is job 1, the one with the earliest order date. There are two jobs, invoiced
    // 1300 in all.
    EXPECT_EQ(firstRow[0], "02.02.2026");
    EXPECT_EQ(firstRow[1], "1");
    EXPECT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(invoiced, 1300);
    ASSERT_EQ(f.kinds, QStringList{"Auftrags-Liste"});
    report::CaptureTarget doc;
    doc.output(f.printed[0]);
    // The printout lists the same jobs the window showed.
    EXPECT_EQ(doc.elementTexts(1, "NR"), (QStringList{"1", "3"}));
    EXPECT_EQ(main.recNo(), shown);
    EXPECT_TRUE(main.filtered());
}

TEST(EvaluationBoxes, QuoteListWithoutAChoiceListsWeekZero) {
    Fixture f;
    f.job(4, "SCHULZ", "1", QDate(), 0, 50);
    JobListBox box(f.db, JobListKind::Quotes);
    box.show();
    // Without a choice the box is in week mode and lists only week 0. Job 4 shows, and job 2, with
    // ART "1" in week 8, does not.
    EXPECT_EQ(box.range().mode, RangeMode::Week);
    std::vector<qint64> listed;
    f.runner.then([&](QDialog& d) {
        for (const JobListRow& r : dynamic_cast<JobListWindow&>(d).list().rows)
            listed.push_back(r.number);
    });
    box.onShow();
    // The quote list opens TForm63, while the order list above opened TForm62.
    EXPECT_EQ(f.runner.opened(), QStringList{"TForm63"});
    EXPECT_EQ(listed, std::vector<qint64>{4});
}

} // namespace
