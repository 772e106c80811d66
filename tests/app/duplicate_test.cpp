#include "einvoice/einvoice.h"
#include "einvoice/fixture.h"
#include "einvoice/settings.h"
#include "fixture.h"
#include "invoicing/duplicatewindow.h"
#include "invoicing/finalinvoice.h"
#include "invoicing/fixture.h"
#include "report/render.h"
#include "store/auditlog.h"
#include "store/sidehandle.h"
#include "ui/datagrid.h"
#include "ui/dbfields.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/stringgrid.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>

namespace {

template <class T = QWidget> T* in(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void click(QWidget& w, const char* name) {
    QTest::mouseClick(in<QPushButton>(w, name), Qt::LeftButton);
}

// The folder of the invoicing tests with the final invoice of job 7 booked, and the main window on it.
struct Office {
    fixture::Folder f;
    qint64 number =
        invoicing::bookFinalInvoice(f.db, invoicing::collectFinalInvoice(f.db, 7, {}), QDate(2026, 11, 20))
            .number;
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scopedRunner{runner};
    apptest::Window w{f.db};
};

} // namespace

// The customer page's invoice list opens the duplicate; an address corrected there changes the
// copy head and nothing else, a corrected quantity the line's total, and the duplicate prints both.
TEST(DuplicateFromCustomerPage, CorrectsTheCopyAndPrintsIt) {
    Office o;
    auto& [f, number, runner, scopedRunner, w] = o;
    w.window->showPage(app::MainPageId::Customers);
    auto* search = w.find<QLineEdit>("Edit8");
    search->setText("MEIER");
    QTest::mouseClick(w.find<QPushButton>("BitBtn12"), Qt::LeftButton);
    auto* customers = w.find<ui::StringGrid>("StringAlignGrid1");
    QTest::mouseClick(customers->viewport(), Qt::LeftButton, {},
                      customers->visualRect(customers->model()->index(0, 0)).center());
    auto* invoices = w.find<ui::StringGrid>("StringAlignGrid8");
    ASSERT_EQ(invoices->cell(2, 1), QString::number(number));

    report::PageModel printed;
    QString printedTitle;
    runner.then([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "TForm48");
        EXPECT_EQ(d.windowTitle(), "End-Rechnung (Duplikat)");
        EXPECT_EQ(in<ui::NumericEdit>(d, "FnpNumericEdit1")->text(), "4000,00");
        EXPECT_EQ(in<ui::NumericEdit>(d, "FnpNumericEdit2")->text(), "1800,00");
        EXPECT_EQ(in<ui::StringGrid>(d, "StringAlignGrid1")->cell(0, 3),
                  "1. Zwischen-Rechnung 34 vom 07.03.2026");
        qobject_cast<invoicing::DuplicateWindow*>(&d)->setOutput(
            {[&](const report::PageModel& model, const QString& title) {
                 printed = model;
                 printedTitle = title;
                 return true; // printed from the preview
             },
             {}});
        // The address: locked until "&Bearbeiten", written into the copy by "&Speichern".
        auto* name = in<ui::DbEdit>(d, "DBEdit1");
        EXPECT_TRUE(name->isReadOnly());
        click(d, "Button4");
        EXPECT_FALSE(name->isReadOnly());
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, "Neubau Meier");
        click(d, "Button5");
        EXPECT_TRUE(name->isReadOnly());

        // A line: its money in "0.00"; after "&Bearbeiten" its text can be corrected, its quantity,
        // prices and total cannot (the window says so), and the totals stay the booked ones.
        in<QTabWidget>(d, "PageControl1")->setCurrentIndex(1);
        auto* lines = in<ui::DataGrid>(d, "DBGrid1");
        EXPECT_EQ(lines->model()->index(0, 8).data().toString(), "250,00");
        EXPECT_EQ(lines->model()->index(0, 9).data().toString(), "2500,00");
        EXPECT_EQ(lines->model()->index(0, 6).data().toString(), "62,50");
        EXPECT_TRUE(
            in<QLabel>(d, "LabelGebucht")
                ->text()
                .startsWith(
                    "Mengen, Preise und Beträge einer gebuchten Rechnung können nicht geändert werden"));
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {},
                          lines->visualRect(lines->model()->index(0, 4)).center());
        click(d, "Button1");
        for (const char* figure : {"DBEdit20", "DBEdit21", "DBEdit22", "DBEdit23", "DBEdit24", "DBEdit25",
                                   "DBEdit26", "DBEdit27", "DBEdit28"}) {
            SCOPED_TRACE(figure);
            auto* e = in<ui::DbEdit>(d, figure);
            EXPECT_TRUE(e->isReadOnly());
            e->setFocus();
            QTest::keyClicks(e, "12");
        }
        auto* text = in<ui::DbMemo>(d, "DBMemo2");
        text->setFocus();
        EXPECT_EQ(in<ui::DbEdit>(d, "DBEdit24")->text(), "10");
        EXPECT_EQ(in<ui::DbEdit>(d, "DBEdit28")->text(), "2500,00");
        EXPECT_FALSE(text->isReadOnly());
        text->setFocus();
        text->selectAll();
        QTest::keyClicks(text, "Korrigierter Text");
        click(d, "Button2");
        EXPECT_EQ(in<ui::NumericEdit>(d, "FnpNumericEdit1")->text(), "4000,00");
        click(d, "BitBtn1");
    });
    QTest::mouseClick(invoices->viewport(), Qt::LeftButton, {},
                      invoices->visualRect(invoices->model()->index(0, 0)).center());
    EXPECT_EQ(runner.opened(), QStringList{"TForm48"});
    EXPECT_DOUBLE_EQ(w.find<ui::NumericEdit>("FnpNumericEdit12")->value(), double(number));
    EXPECT_EQ(printedTitle, QString("End-Rechnung %1 (Duplikat)").arg(number));
    ASSERT_FALSE(printed.empty());

    // The copy head has the new address and the line its text, with the booked figures; the
    // register, the open item and the job are unchanged.
    store::SideHandle head(f.db, "Dbf9h");
    head->goTo(head.matching("RNR", number).front());
    EXPECT_EQ(head->text("NAME"), "Neubau Meier");
    EXPECT_DOUBLE_EQ(head->number("NETTO"), 2200);
    store::SideHandle line(f.db, "Dbf9i");
    line->goTo(line.matching("RNR", number).front());
    EXPECT_EQ(line->text("TEXT"), "Korrigierter Text");
    EXPECT_DOUBLE_EQ(line->number("ME"), 10);
    EXPECT_DOUBLE_EQ(line->number("G_PREIS"), 2500);
    store::SideHandle job(f.db, "Dbf2");
    job->goTo(job.matching("NR", 7).front());
    EXPECT_EQ(job->text("L_NAME").trimmed(), "Baustelle MEIER");
    store::SideHandle reg(f.db, "Dbf9b");
    reg->goTo(reg.matching("RNR", number).front());
    EXPECT_DOUBLE_EQ(reg->number("NETTO"), 2200);
    EXPECT_EQ(w.prompter.texts(), QStringList{});

    // Both corrections of the booked copy are in the change log, the duplicate printed in the
    // archive log (as printed, not as an original: no file).
    dbf::Table& changes = f.db.openTable(store::handles::changeLog);
    ASSERT_EQ(changes.recordCount(), 2);
    changes.goTo(1);
    EXPECT_EQ(changes.text(store::changeLog::TABELLE).trimmed(), "RECH01.dbf");
    EXPECT_EQ(changes.text(store::changeLog::VORGANG).trimmed(), "Anschrift im Duplikat");
    EXPECT_TRUE(changes.text(store::changeLog::NEU).startsWith("NAME=Neubau Meier"));
    changes.goTo(2);
    EXPECT_EQ(changes.text(store::changeLog::TABELLE).trimmed(), "RECH02.dbf");
    EXPECT_EQ(changes.text(store::changeLog::VORGANG).trimmed(), "Text im Duplikat");
    EXPECT_TRUE(changes.text(store::changeLog::NEU).startsWith("TEXT=Korrigierter Text"));
    dbf::Table& archive = f.db.openTable(store::handles::archiveLog);
    archive.goTo(archive.recordCount());
    EXPECT_EQ(archive.text(store::archiveLog::ART).trimmed(), "Duplikat gedruckt");
    EXPECT_EQ(archive.integer(store::archiveLog::NR), number);
    EXPECT_EQ(archive.text(store::archiveLog::DATEI).trimmed(), "");
}

// "Duplikat-Rechnung" on "Auswertungen": a number without a copy is refused and the button waits
// until the number is left again; a booked one opens the window.
TEST(DuplicateFromEvaluations, UnknownNumberRefusedUntilTheFieldIsLeft) {
    Office o;
    auto& [f, number, runner, scopedRunner, w] = o;
    w.window->showPage(app::MainPageId::Other);
    w.window->otherPageControl()->setCurrentIndex(0);
    auto* field = w.find<ui::NumericEdit>("FnpNumericEdit12");
    auto* print = w.find<QPushButton>("BitBtn71");
    apptest::focus(field);
    field->selectAll();
    QTest::keyClicks(field, "999");
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(w.prompter.notices(),
              QStringList{"Unter der eingegebenen Rechnungs-Nummer konnten keine Daten gefunden werden..."});
    EXPECT_FALSE(print->isEnabled());
    EXPECT_TRUE(runner.opened().isEmpty());

    apptest::focus(field);
    field->selectAll();
    QTest::keyClicks(field, QString::number(number));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), print);
    runner.then([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    QTest::mouseClick(print, Qt::LeftButton);
    EXPECT_EQ(runner.opened(), QStringList{"TForm48"});
}

// The duplicate window writes the e-invoice of a booked invoice once more, in the form the customer
// is set to (or the one chosen), from the copy as it stands.
TEST(DuplicateEInvoice, WritesTheBookedInvoicesEInvoiceAgain) {
    einvoicefixture::Folder f;
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scope{prompter};
    struct Case {
        qint64 number;
        einvoice::Delivery preset; // MEIER wants XRechnung, the public buyer STADT the PDF
        const char* file;
    };
    for (const Case& c : {Case{f.untitledFinal, einvoice::Delivery::XRechnung, "xml"},
                          Case{f.firstAdvance, einvoice::Delivery::Hybrid, "pdf"}}) {
        invoicing::DuplicateWindow d(f.db, c.number);
        auto* form = in<QComboBox>(d, "ComboBoxERechnung");
        EXPECT_EQ(einvoice::Delivery(form->currentData().toInt()), c.preset) << c.number;
        prompter.clear();
        click(d, "BitBtn3");
        const QString file = einvoice::deliveryFile(f.db, c.number, c.preset);
        EXPECT_TRUE(file.endsWith(QString("Rechnung_%1.%2").arg(c.number).arg(c.file))) << file.toStdString();
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        ASSERT_EQ(prompter.notices().size(), 1);
        EXPECT_TRUE(prompter.notices().front().contains(QFileInfo(file).fileName()));
    }
    // The other form on request: the advance also as XRechnung file.
    invoicing::DuplicateWindow d(f.db, f.firstAdvance);
    auto* form = in<QComboBox>(d, "ComboBoxERechnung");
    form->setCurrentIndex(form->findData(int(einvoice::Delivery::XRechnung)));
    click(d, "BitBtn3");
    EXPECT_TRUE(QFile::exists(einvoice::deliveryFile(f.db, f.firstAdvance, einvoice::Delivery::XRechnung)));
}

// A customer asking for a duplicate has usually not paid: the duplicate carries the payment code
// over what is still open of the invoice, none when it is paid.
TEST(DuplicatePaymentCode, OverTheOpenAmountOrNoneWhenPaid) {
    einvoicefixture::Folder f;
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scope{prompter};
    const qint64 number = f.untitledFinal;
    // A part is paid: 100,00 of the invoice are still open.
    {
        store::SideHandle items(f.db, "Dbf7");
        const std::vector<int> found = items.matching("RNR", number);
        ASSERT_EQ(found.size(), 1u);
        items->goTo(found.front());
        items->edit();
        items->setNumber("RZAHL", items->number("RBETRAG") - 100);
        items->setNumber("ROFFEN", 100);
        items->post();
    }
    auto printed = [&](qint64 rnr) {
        report::PageModel model;
        invoicing::DuplicateWindow d(f.db, rnr);
        // Shown only, not printed: the archive logs no duplicate.
        d.setOutput({[&](const report::PageModel& m, const QString&) {
                         model = m;
                         return false;
                     },
                     [&](const report::PageModel& m, const invoicing::Duplicate&) {
                         model = m;
                         return false;
                     }});
        click(d, "BitBtn1");
        return model;
    };
    auto hasCode = [](const report::PageModel& m) {
        for (const auto& page : m.pages)
            for (const auto& item : page.items)
                if (const auto* t = std::get_if<report::TextRun>(&item); t && t->text == "Zahlen mit Code")
                    return true;
        return false;
    };
    const report::PageModel open = printed(number);
    ASSERT_FALSE(open.empty());
    EXPECT_TRUE(hasCode(open));
    if (!QStandardPaths::findExecutable("zbarimg").isEmpty()) {
        const QString image = f.dir.file("duplikat.png");
        ASSERT_TRUE(report::renderPage(open, int(open.pages.size()) - 1, 200).save(image));
        QProcess zbar;
        zbar.start("zbarimg", {"--raw", "-q", image});
        ASSERT_TRUE(zbar.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(zbar.readAllStandardOutput()).trimmed().split('\n');
        ASSERT_EQ(lines.size(), 11) << lines.join('|').toStdString();
        EXPECT_EQ(lines[0], "BCD");
        EXPECT_EQ(lines[6], "DE89370400440532013000");
        EXPECT_EQ(lines[7], "EUR100.00");
        EXPECT_EQ(lines[10], QString("Rechnung %1").arg(number));
    }

    // Paid in full: the open item is gone, and so is the code.
    {
        store::SideHandle items(f.db, "Dbf7");
        items->goTo(items.matching("RNR", number).front());
        items->deleteRecord();
    }
    const report::PageModel paid = printed(number);
    ASSERT_FALSE(paid.empty());
    EXPECT_FALSE(hasCode(paid));
}
