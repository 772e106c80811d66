// "Teil-Rechnung" as the user reaches it: "&Drucken" on the first page, "Druckprogramm", the window
// "Zwischen-Rechnung erstellen", the questions, and the first page afterwards.
#include "einvoice/einvoice.h"
#include "einvoice/fixture.h"
#include "einvoice/settings.h"
#include "fixture.h"
#include "invoicing/interimwindow.h"
#include "invoicing/printwindows.h"
#include "orders/jobpage.h"
#include "report/capture.h"
#include "store/masterdata.h"
#include "ui/modal.h"
#include "ui/navigator.h"
#include "ui/numericedit.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

using apptest::Folder;
using apptest::Printing;
using apptest::Window;

namespace {

// Job 5 of HUBER: 10 × 42,50 with 4 delivered, 2 × 10,00 not delivered yet; an unsettled advance
// of 100,00; an open item of 100,00 from before; the invoice counter at 17.
void fillFolder(Folder& f) {
    // The customer HUBER, whom the job, the advance and the open item all refer to.
    f.add("Dbf1", [](dbf::Table& t) {
        t.setText("KUNDE", "HUBER");
        t.setText("NAME1", "Anna Huber");
    });
    // Job 5, whose G_BETRAG of 445 is the sum of both positions: 10 × 42,50 + 2 × 10,00 = 425 +
    // 20.
    f.add("Dbf2", [](dbf::Table& t) {
        t.setInteger("NR", 5);
        t.setText("KUNDE", "HUBER");
        t.setText("L_NAME", "Anna Huber");
        t.setText("TITEL", "N");
        t.setText("ART", "2");
        t.setNumber("G_BETRAG", 445);
    });
    // Each tuple gives position, ordered quantity, delivered quantity and unit price. REST comes
    // out as 10 − 4 = 6 for position 1 and 2 − 0 = 2 for position 2.
    for (auto [number, quantity, delivered, price] :
         {std::tuple{1, 10.0, 4.0, 42.5}, std::tuple{2, 2.0, 0.0, 10.0}})
        f.add("Dbf4", [&](dbf::Table& t) {
            t.setInteger("AUF_NR", 5);
            t.setInteger("POSITION", number);
            t.setText("TEXT", QStringLiteral("Arbeit %1").arg(number));
            t.setText("EINHEIT", "Std");
            t.setNumber("MENGE", quantity);
            t.setNumber("E_PREIS", price);
            t.setNumber("G_PREIS", quantity * price);
            t.setNumber("GELIEFERT", delivered);
            t.setNumber("REST", quantity - delivered);
        });
    // Invoice 16 of job 5, marked ABSCHLAG "J": the advance of 100,00 net and 119,00 gross, not
    // settled yet.
    f.add("Dbf9b", [](dbf::Table& t) {
        t.setInteger("RNR", 16);
        t.setInteger("AUFTRAG", 5);
        t.setText("KUNDE", "HUBER");
        t.setDate("DATUM", QDate(2026, 2, 1));
        t.setNumber("NETTO", 100);
        t.setNumber("MWST", 19);
        t.setNumber("BRUTTO", 119);
        t.setText("ABSCHLAG", "J");
    });
    // An open item of 100,00 from before. The first page's total of open items starts from it.
    f.add("Dbf7", [](dbf::Table& t) {
        t.setInteger("RNR", 3);
        t.setNumber("RBETRAG", 100);
        t.setNumber("ROFFEN", 100);
    });
    // With the counter at 17, the interim invoice gets number 17 and the counter moves to 18 after
    // booking. The 19 % VAT rate gives the gross figures below.
    dbf::Table& m = store::MasterData(f.db).record();
    m.edit();
    m.setInteger("RECHNR", 17);
    m.setNumber("MWSTSATZ", 19);
    m.post();
}

// Opens "Teil-Rechnung" from the print program; the script then works on TForm19.
void openInterim(Window& w, Printing& p, ui::ScriptedModalRunner::Script script) {
    // Scripts are taken in the order dialogs open. The first one picks "Teil-Rechnung" in the
    // print program and confirms, and the given script then runs on the window that opens next.
    p.runner
        .then([](QDialog& d) {
            auto* list = d.findChild<QComboBox*>("ComboBox1");
            list->setCurrentIndex(list->findText("Teil-Rechnung"));
            d.findChild<QPushButton*>("BitBtn1")->click();
        })
        .then(std::move(script));
    w.find<QPushButton>("BitBtn9")->click();
}

// Types into a numeric field and leaves it, as the user does.
void typeAndLeave(QDialog& d, const char* field, const QString& typed, QWidget* next) {
    auto* e = d.findChild<ui::NumericEdit*>(field);
    QApplication::setActiveWindow(&d);
    e->setFocus();
    // Selecting everything first makes the insert replace the field's content instead of adding to
    // it.
    e->selectAll();
    e->insert(typed);
    // Moving focus away is what triggers the field's leave check. processEvents lets the focus
    // change and any resulting prompt run before the caller looks.
    next->setFocus();
    QApplication::processEvents();
}

// Reads LIEFERN through its own table object on the file's path, so it sees what has been written
// to disk, not what the window holds. It returns -1 if no record has that position.
double liefern(store::Database& db, int position) {
    dbf::Table t(db.table("Dbf4").path());
    t.open();
    for (t.first(); !t.eof(); t.next())
        if (t.integer("POSITION") == position) return t.number("LIEFERN");
    return -1;
}

TEST(InterimWindow, DeliverSaveSettlePrintAndBookFromTheFirstPage) {
    Folder f;
    fillFolder(f);
    Window w(f.db);
    Printing p;
    auto* view = w.window->findChild<orders::JobView*>();
    view->showJob(5, orders::JobEntry::ByNumber);
    // Clears what showing the job may have prompted, so the counts checked below start from zero.
    w.prompter.clear();

    openInterim(w, p, [&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "TForm19");
        EXPECT_EQ(d.windowTitle(), "Zwischen-Rechnung erstellen");
        EXPECT_EQ(d.findChild<QLineEdit*>("DBEdit1")->text(), "5");
        // The advance of 100,00 net from invoice 16.
        EXPECT_DOUBLE_EQ(d.findChild<ui::NumericEdit*>("FnpNumericEdit1")->value(), 100);
        auto* settle = d.findChild<QCheckBox*>("CheckBox1");
        EXPECT_TRUE(settle->isEnabled());
        EXPECT_FALSE(settle->isChecked());
        auto* advances = d.findChild<ui::StringGrid*>("StringAlignGrid1");
        EXPECT_EQ(advances->rowTexts(1).mid(0, 2), (QStringList{"16", "01.02.2026"}));
        auto* grid = d.findChild<ui::StringGrid*>("StringAlignGrid2");
        // The row shows ordered 10, delivered 4, rest 6 and nothing to deliver yet.
        EXPECT_EQ(grid->rowTexts(1).mid(0, 8),
                  (QStringList{"0", "1", "Arbeit 1", "10,000", "42,50\u00A0€", "4,000", "6,000", "0,000"}));
        auto* save = d.findChild<QPushButton*>("BitBtn4");
        auto* deliver = d.findChild<ui::NumericEdit*>("FnpNumericEdit7");
        EXPECT_FALSE(save->isEnabled());

        // A row proposes what is left; 7 is more than that and is refused, 6 is saved.
        emit grid->rowChosen(1);
        EXPECT_TRUE(save->isEnabled());
        EXPECT_EQ(deliver->text(), "6,000");
        typeAndLeave(d, "FnpNumericEdit7", "7", save);
        EXPECT_EQ(w.prompter.notices(),
                  QStringList{"Die zu liefernde Menge ist höher als Menge lt. Auftrag!"});
        // The refused 7 leaves the field at 0 rather than at the proposal.
        EXPECT_DOUBLE_EQ(deliver->value(), 0);
        typeAndLeave(d, "FnpNumericEdit7", "6", save);
        save->click();
        EXPECT_FALSE(save->isEnabled());
        EXPECT_EQ(grid->cell(7, 1), "6,000");
        // After 6 is saved, the net to invoice is 6 × 42,50 = 255.
        EXPECT_DOUBLE_EQ(d.findChild<ui::NumericEdit*>("FnpNumericEdit3")->value(), 255);

        // The navigator moves to the next position and proposes its rest; "Speichern" checks again
        // what the field was never left with.
        auto* navigator = d.findChild<ui::Navigator*>("DBNavigator1");
        navigator->button(ui::Navigator::Button::Next)->click();
        EXPECT_EQ(grid->row(), 2);
        EXPECT_EQ(deliver->text(), "2,000");
        // The text is set without leaving the field, so only the modified flag makes "Speichern"
        // check it. Because 3 exceeds the rest of 2, it is refused with a second notice and
        // nothing is saved for position 2.
        deliver->setText("3");
        deliver->setModified(true);
        save->click();
        EXPECT_EQ(w.prompter.notices().size(), 2);
        EXPECT_DOUBLE_EQ(liefern(f.db, 2), 0);

        // The answers are given in the order of the two questions checked after the window closes.
        w.prompter.answers({true, true}); // settle the advance, book
        d.findChild<QPushButton*>("BitBtn1")->click();
        EXPECT_TRUE(settle->isChecked());
        // 255 net minus the settled advance of 100 gives 155.
        EXPECT_DOUBLE_EQ(d.findChild<ui::NumericEdit*>("FnpNumericEdit4")->value(), 155);
        // 155 plus 19 % VAT is 155 × 1,19 = 184,45.
        EXPECT_DOUBLE_EQ(d.findChild<ui::NumericEdit*>("FnpNumericEdit6")->value(), 184.45);
        EXPECT_FALSE(d.isVisible());
    });
    // The print program TForm13 opened first, then the interim window TForm19.
    EXPECT_EQ(p.runner.opened(), (QStringList{"TForm13", "TForm19"}));
    EXPECT_EQ(w.prompter.questions(),
              (QStringList{"Bisherige Abschlags-Rechnungen verrechnen ?", "Rechnung verbuchen ?"}));
    ASSERT_EQ(p.printed.size(), 1u);

    // The first page shows the interim invoice, the settled advance and the delivered quantity; the
    // open items grow by its gross.
    EXPECT_DOUBLE_EQ(w.find<ui::NumericEdit>("FnpNumericEdit4")->value(), 284.45);
    EXPECT_DOUBLE_EQ(w.find<ui::NumericEdit>("FnpNumericEdit6")->value(), 1);
    EXPECT_DOUBLE_EQ(w.find<ui::NumericEdit>("FnpNumericEdit7")->value(), 155);
    auto* interim = w.find<ui::StringGrid>("StringAlignGrid6");
    // The interim invoice carries the number taken from the counter, 17.
    EXPECT_EQ(interim->cell(0, 1), "17");
    auto* advances = w.find<ui::StringGrid>("StringAlignGrid7");
    EXPECT_EQ(advances->rowTexts(1).last(), "J"); // "Verr.": settled
    EXPECT_EQ(store::MasterData(f.db).invoiceNumber(), 18);
    // After booking, the quantity to deliver for position 1 is back to 0.
    EXPECT_DOUBLE_EQ(liefern(f.db, 1), 0);
}

// Every way out without a booking leaves no quantity to deliver behind.
TEST(InterimWindow, AbbruchEscapeAndNoLeaveNothingToDeliver) {
    Folder f;
    fillFolder(f);
    Window w(f.db);
    Printing p;
    w.window->findChild<orders::JobView*>()->showJob(5, orders::JobEntry::ByNumber);
    // Saves 0,125 for both positions and checks that they reach the file, so each way out has
    // something to undo.
    auto enterBoth = [&](QDialog& d) {
        auto* grid = d.findChild<ui::StringGrid*>("StringAlignGrid2");
        auto* save = d.findChild<QPushButton*>("BitBtn4");
        for (int row : {1, 2}) {
            emit grid->rowChosen(row);
            typeAndLeave(d, "FnpNumericEdit7", "0,125", save);
            save->click();
        }
        EXPECT_DOUBLE_EQ(liefern(f.db, 1), 0.125);
        EXPECT_DOUBLE_EQ(liefern(f.db, 2), 0.125);
    };
    using Leave = std::function<void(QDialog&)>;
    // Three ways out: the "Abbruch" button, a reject such as Escape, and answering no to both
    // questions after "BitBtn1".
    const std::vector<std::pair<const char*, Leave>> ways = {
        {"Abbruch", [](QDialog& d) { d.findChild<QPushButton*>("BitBtn2")->click(); }},
        {"Escape", [](QDialog& d) { d.reject(); }},
        {"Nein",
         [&](QDialog& d) {
             w.prompter.answers({false, false});
             d.findChild<QPushButton*>("BitBtn1")->click();
         }},
    };
    // The same window and scripted runner are reused for each way. After each one, both quantities
    // must be back to 0.
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        openInterim(w, p, [&](QDialog& d) {
            enterBoth(d);
            leave(d);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_DOUBLE_EQ(liefern(f.db, 1), 0);
        EXPECT_DOUBLE_EQ(liefern(f.db, 2), 0);
    }
    // Across all three ways, one document was printed. The counter stays at 17 and the open items
    // stay at 100, so nothing was booked.
    EXPECT_EQ(p.printed.size(), 1u);
    EXPECT_EQ(store::MasterData(f.db).invoiceNumber(), 17);
    EXPECT_DOUBLE_EQ(w.find<ui::NumericEdit>("FnpNumericEdit4")->value(), 100);
}

// The sub-command prints an interim invoice and leaves the folder as it was.
TEST(InterimWindow, CommandLinePrintsWithoutChangingTheFolder) {
    testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("firma"));
    QProcess demo;
    demo.start(QStringLiteral(ORBANTIS_EXE), {QStringLiteral("demo"), folder});
    ASSERT_TRUE(demo.waitForFinished(60000));
    ASSERT_EQ(demo.exitCode(), 0);
    auto tables = [&] {
        QStringList out;
        for (const QString& name :
             QDir(folder).entryList({"*.DBF", "*.dbf", "*.DBT", "*.dbt"}, QDir::Files)) {
            QFile file(QDir(folder).filePath(name));
            file.open(QIODevice::ReadOnly);
            // Each file is recorded by name and by the hash of its whole content, so a changed
            // byte almost surely changes the entry.
            out << name + QLatin1Char(' ') + QString::number(qHash(file.readAll()));
        }
        return out;
    };
    const QStringList before = tables();
    const QString pdf = dir.file(QStringLiteral("z.pdf"));
    QProcess command;
    command.start(QStringLiteral(ORBANTIS_EXE),
                  {QStringLiteral("print"), QStringLiteral("--data"), folder,
                   QStringLiteral("zwischenrechnung"), QStringLiteral("242"), QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(command.waitForFinished(60000));
    ASSERT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(command.readAllStandardOutput()).contains("Zwischen-Rechnung"));
    EXPECT_TRUE(QFile::exists(pdf));
    // Equal lists mean no table or memo file was added, removed or changed by printing.
    EXPECT_EQ(tables(), before);
}

} // namespace

// A customer who wants XRechnung: the interim invoice is checked before printing, carries the
// payment code over its amount due, and after the booking its XRechnung file lies in the folder.
TEST(InterimWindow, ForACustomerWantingEInvoicesPrintsThePaymentCodeAndWritesTheFile) {
    Folder f;
    fillFolder(f);
    einvoicefixture::firm(f.db);
    {
        // Gives HUBER's customer record a street, postcode and town before the window opens.
        dbf::Table& k = f.db.openTable("Dbf1");
        k.first();
        k.edit();
        k.setText("STRASSE", "Hauptstraße 1");
        k.setText("PLZ", "12345");
        k.setText("ORT", "Musterstadt");
        k.post();
    }
    // HUBER now wants XRechnung, with an e-mail address in the buyer settings.
    einvoice::writeBuyerSettings(f.db, "HUBER",
                                 {"einkauf@huber.example", {}, {}, false, einvoice::Delivery::XRechnung});
    Window w(f.db);
    Printing p;
    w.window->findChild<orders::JobView*>()->showJob(5, orders::JobEntry::ByNumber);
    w.prompter.clear();

    openInterim(w, p, [&](QDialog& d) {
        auto* grid = d.findChild<ui::StringGrid*>("StringAlignGrid2");
        auto* save = d.findChild<QPushButton*>("BitBtn4");
        emit grid->rowChosen(1);
        typeAndLeave(d, "FnpNumericEdit7", "6", save);
        save->click();
        // The advance is not settled this time, so 255,00 net is invoiced in full.
        w.prompter.answers({false, true}); // do not settle the advance, book
        d.findChild<QPushButton*>("BitBtn1")->click();
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_EQ(p.printed.size(), 1u);
    // 6 × 42,50 = 255,00 net, 48,45 VAT, 303,45 due
    report::CaptureTarget shown;
    // The kept page model is rendered into a capture target, whose pages' texts can then be
    // searched.
    shown.output(p.printed.front());
    EXPECT_TRUE(shown.texts(shown.pageCount()).contains("Zahlen mit Code"));
    // The delivery file of invoice 17, the number the counter gave the interim invoice.
    const QString file = einvoice::deliveryFile(f.db, 17, einvoice::Delivery::XRechnung);
    // If the file is missing, the notices and questions are shown, since a refused check would
    // appear there.
    ASSERT_TRUE(QFile::exists(file)) << w.prompter.notices().join('\n').toStdString()
                                     << w.prompter.questions().join('\n').toStdString();
    QFile xml(file);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QByteArray text = xml.readAll();
    // The due amount of 255,00 + 48,45 VAT, written with a point.
    EXPECT_TRUE(text.contains("<ram:DuePayableAmount>303.45</ram:DuePayableAmount>")) << text.toStdString();
    // The user is told which file was written.
    EXPECT_TRUE(w.prompter.notices().join('\n').contains("Rechnung_17.xml"))
        << w.prompter.notices().join('\n').toStdString();
}
