// The customer, job, material and service-text pages as a user finds them in the main window: the
// flows between the pages, the grids the main window sets up, the page rules and the help topics.
#include "../ui/qstring_printer.h"
#include "app/contentpages.h"
#include "app/help.h"
#include "app/mainwindow.h"
#include "customers/fixture.h"
#include "dbf/table.h"
#include "fixture.h"
#include "orders/jobstate.h"
#include "store/fieldnames.h"
#include "text/format.h"
#include "ui/dbfields.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using app::MainPageId;

template <class T = QWidget> T* child(QObject& parent, const char* name) {
    T* w = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The control of that name on one page of the main window (several pages have an "Edit1").
template <class T = QWidget> T* onPage(app::MainWindow& w, MainPageId page, const char* name) {
    return child<T>(*w.page(page), name);
}

void click(QWidget* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

void click(QObject& parent, const char* name) {
    click(child<QPushButton>(parent, name));
}

// A click into a data row of a grid (rows count from 1, row 0 holds the headings), as the user does.
void clickRow(ui::StringGrid* grid, int row, int column = 0) {
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->isVisible()) << grid->objectName().toStdString();
    grid->scrollToItem(grid->item(row - 1, column));
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Types into a field and leaves it with Enter, which moves the focus on.
void typeAndLeave(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    QApplication::setActiveWindow(edit->window()); // a dialog that closed leaves no active window
    apptest::focus(edit);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Types into a field as the user does (typed text is written into the record when the field is
// left or saved; a text set from outside is not).
void enter(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    edit->insert(text);
}

// A small firm: two customers with jobs, positions and invoices, materials and a service text.
struct Firm : fixture::Folder {
    Firm() {
        customer("MEIER", "Hans Meier", "Lindenweg 4", "34117", "Kassel");
        customer("SCHULZ", "Eva Schulz", "Am Markt 1", "34119", "Kassel");
        job(1, "MEIER", {.object = "Altbau"});
        position(1, 0, 1, {.quantity = 2, .unitPrice = 5});
        position(1, 0, 2, {.quantity = 1, .unitPrice = 7});
        job(2, "SCHULZ", {.object = "Garage"});
        position(2, 0, 1, {.quantity = 3, .unitPrice = 4});
        job(3, "MEIER", {.title = "J", .object = "Dach"});
        position(3, 1, 1, {.quantity = 1, .unitPrice = 100});
        position(3, 2, 4, {.quantity = 2, .unitPrice = 50});
        title(3, 1, "Rohbau");
        title(3, 2, "Ausbau");
        invoice(1, 500, "J", 40, "MEIER");
        invoice(1, 501, "Z", 60, "MEIER");
        setCounter(10);
        dbf::Table& m = db.material();
        for (const auto& [nr, text, vk, ek] : {std::tuple{"K100", "Kabel NYM 3x1,5", 1.5, 0.9},
                                               {"K200", "Kabel NYM 5x2,5", 3.2, 2.1},
                                               {"S10", "Schalter", 7.0, 3.5}}) {
            m.append();
            m.setText(store::materials::MAT_NR, nr);
            m.setText(store::materials::TEXT_S, text);
            m.setText(store::materials::TEXT_M, text);
            m.setText(store::materials::ME, "m");
            m.setNumber(store::materials::VK_PREIS, vk);
            m.setNumber(store::materials::EK_PREIS, ek);
            m.setNumber(store::materials::LO_MINUTEN, 2);
            m.post();
        }
        dbf::Table& t = db.text();
        t.append();
        t.setText(store::serviceTexts::TEXT_NR, "L1");
        t.setText(store::serviceTexts::SUCH_TEX1, "Steckdose setzen");
        t.setText(store::serviceTexts::ME, "Stck");
        t.setNumber(store::serviceTexts::LOHN_VK, 20);
        t.setText(store::serviceTexts::MATERIAL, "N");
        t.post();
        db.closeAll();
    }
};

// The main window on the firm, shown, with scripted boxes and dialogs.
struct Office {
    Firm firm;
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scopedRunner{runner};
    apptest::Window w{firm.db};
    app::MainWindow& main = *w.window;
    store::ScriptedPrompter& prompter = w.prompter;

    app::MainPage* page(MainPageId id) { return main.page(id); }
    void show(MainPageId id) {
        main.pageControl()->setCurrentWidget(page(id));
        QApplication::processEvents();
    }
    orders::JobState& state() { return main.jobState(); }
    ui::StringGrid* grid(const char* name) { return main.grid(QString::fromLatin1(name)); }
};

TEST(MainWindowPages, EachGridOnceWhereItsPageFillsIt) {
    Office o;
    struct Case {
        const char* grid;
        MainPageId page;
        const char* content; // class of the page content that fills the grid
    };
    const Case cases[] = {
        {"StringAlignGrid2", MainPageId::Jobs, "orders::JobView"},
        {"StringAlignGrid6", MainPageId::Jobs, "orders::JobView"},
        {"StringAlignGrid7", MainPageId::Jobs, "orders::JobView"},
        {"StringAlignGrid1", MainPageId::Customers, "customers::CustomerPage"},
        {"StringAlignGrid3", MainPageId::Customers, "customers::CustomerPage"},
        {"StringAlignGrid8", MainPageId::Customers, "customers::CustomerPage"},
        {"StringAlignGrid4", MainPageId::Materials, "materials::MaterialPage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        const auto all = o.main.findChildren<ui::StringGrid*>(QString::fromLatin1(c.grid));
        ASSERT_EQ(all.size(), 1);
        bool inContent = false;
        for (QObject* p = all.front(); p; p = p->parent())
            inContent = inContent || QLatin1String(p->metaObject()->className()) == QLatin1String(c.content);
        EXPECT_TRUE(inContent);
        EXPECT_TRUE(o.page(c.page)->isAncestorOf(all.front()));
    }
    // The pages carry the tab sheet names; their contents do not repeat them.
    for (const char* sheet : {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4"})
        EXPECT_EQ(o.main.findChildren<QWidget*>(QString::fromLatin1(sheet)).size(), 1) << sheet;
}

TEST(MainWindowPages, CreateLoadBrowseSearchAndTitleJobs) {
    Office o;
    ASSERT_EQ(o.main.pageControl()->currentWidget(), o.page(MainPageId::Jobs));
    auto* number = onPage<ui::NumericEdit>(o.main, MainPageId::Jobs, "FnpNumericEdit1");
    auto* positions = o.grid("StringAlignGrid2");
    auto* next = onPage<QPushButton>(o.main, MainPageId::Jobs, "SpeedButton1");
    EXPECT_FALSE(next->isEnabled()); // nothing shown yet

    // "&Neuer Auftrag" for a customer found in TForm4, with titles.
    o.prompter.answers({true, true});
    o.runner.then([](QDialog& d) {
        auto* search = child<QLineEdit>(d, "Edit1");
        QTest::keyClicks(search, "meier");
        QTest::keyClick(search, Qt::Key_Return);
        EXPECT_EQ(child<ui::StringGrid>(d, "StringAlignGrid1")->cell(0, 1), "MEIER");
        QTest::keyClicks(child<QLineEdit>(d, "DBEdit1"), "Neubau");
        child<QCheckBox>(d, "CheckBox2")->setChecked(true);
        click(d, "BitBtn3");
    });
    click(*o.page(MainPageId::Jobs), "BitBtn2");
    EXPECT_EQ(o.runner.opened(), QStringList{"TForm4"});
    EXPECT_EQ(o.prompter.questions(), (QStringList{"Neuen Auftrag anlegen?", "Kunde MEIER übernehmen ?"}));
    EXPECT_EQ(o.state().jobNumber, 11);
    EXPECT_TRUE(o.state().titled());
    EXPECT_EQ(o.state().titleNumber, 1);
    EXPECT_EQ(o.state().nextPosition, 1);
    EXPECT_EQ(number->text(), "11");
    EXPECT_EQ(onPage<QLineEdit>(o.main, MainPageId::Jobs, "Edit31")->text(), "Hans Meier");
    EXPECT_EQ(onPage<QLineEdit>(o.main, MainPageId::Jobs, "Edit33")->text(), "34117 Kassel");
    EXPECT_TRUE(onPage<QCheckBox>(o.main, MainPageId::Jobs, "CheckBox3")->isChecked());
    EXPECT_TRUE(positions->cell(4, 1).isEmpty());

    // "&Neuer Auftrag" again, left with "Abbrechen" before a customer was taken: the page goes on
    // showing job 11 with its customer.
    o.prompter.clear();
    o.prompter.answer(true);
    o.runner.then([](QDialog& d) { click(d, "BitBtn4"); });
    click(*o.page(MainPageId::Jobs), "BitBtn2");
    EXPECT_EQ(number->text(), "11");
    EXPECT_EQ(onPage<QLineEdit>(o.main, MainPageId::Jobs, "Edit31")->text(), "Hans Meier");
    EXPECT_EQ(onPage<QLineEdit>(o.main, MainPageId::Jobs, "Edit33")->text(), "34117 Kassel");

    // "&Titel": two titles in TForm8, the second first refused without a number.
    o.prompter.clear();
    o.runner.then([](QDialog& d) {
        EXPECT_EQ(child<QLineEdit>(d, "DBEdit1")->text(), "11");
        click(d, "BitBtn1");
        QTest::keyClicks(child<QLineEdit>(d, "DBEdit4"), "1");
        QTest::keyClicks(child<QLineEdit>(d, "DBEdit5"), "Keller");
        click(d, "BitBtn3");
        click(d, "BitBtn1");
        QTest::keyClicks(child<QLineEdit>(d, "DBEdit5"), "Erdgeschoss");
        click(d, "BitBtn3");
        QTest::keyClicks(child<QLineEdit>(d, "DBEdit4"), "2");
        click(d, "BitBtn3");
        auto* list = child<ui::StringGrid>(d, "StringAlignGrid1");
        EXPECT_EQ(list->rowTexts(1).mid(0, 2), (QStringList{"1", "Keller"}));
        EXPECT_EQ(list->rowTexts(2).mid(0, 2), (QStringList{"2", "Erdgeschoss"}));
        click(d, "BitBtn5");
    });
    click(*o.page(MainPageId::Jobs), "BitBtn7");
    EXPECT_EQ(o.runner.opened().last(), "TForm8");
    EXPECT_EQ(o.prompter.notices(),
              QStringList{"Eingebe der Titel-Nr zwingend erforderlich. Geben Sie die Titel-Nr bitte ein..."});
    dbf::Table& titles = o.firm.db.titel();
    QStringList ofJob11;
    for (titles.first(); !titles.eof(); titles.next())
        if (titles.integer(store::titles::AUF_NR) == 11)
            ofJob11 << QString("%1 %2")
                           .arg(titles.integer(store::titles::TIT_NR))
                           .arg(titles.text(store::titles::TIT_TEXT));
    EXPECT_EQ(ofJob11, (QStringList{"1 Keller", "2 Erdgeschoss"}));

    // Load job 1 by its number: header, invoices and positions.
    o.prompter.clear();
    typeAndLeave(number, "1");
    EXPECT_EQ(o.state().jobNumber, 1);
    EXPECT_FALSE(o.state().titled());
    EXPECT_EQ(o.state().nextPosition, 3);
    EXPECT_EQ(onPage<QLineEdit>(o.main, MainPageId::Jobs, "Edit34")->text(), "Altbau");
    EXPECT_EQ(positions->rowCount(), 3);
    EXPECT_EQ(positions->rowTexts(1).mid(0, 7),
              (QStringList{"0", "1", "", "Stk", "Position 0/1", "2,00", text::money(5)}));
    EXPECT_EQ(o.grid("StringAlignGrid7")->cell(0, 1), "500");
    EXPECT_EQ(o.grid("StringAlignGrid6")->cell(0, 1), "501");
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(onPage<QPushButton>(o.main, MainPageId::Jobs, "BitBtn7")->isEnabled());

    // Browse within the customer: job 3, job 11, the last one stays; and back.
    click(next);
    EXPECT_EQ(o.state().jobNumber, 3);
    EXPECT_TRUE(o.state().titled());
    EXPECT_EQ(o.state().titleNumber, 2);
    EXPECT_EQ(positions->cell(4, 2), "Position 2/4");
    click(next);
    EXPECT_EQ(o.state().jobNumber, 11);
    click(next);
    EXPECT_EQ(o.state().jobNumber, 11);
    EXPECT_EQ(number->text(), "11");
    click(*o.page(MainPageId::Jobs), "SpeedButton2");
    EXPECT_EQ(o.state().jobNumber, 3);

    // "Auftrag suchen": TForm2 lists the customer's jobs newest first; take job 1.
    o.runner.then([](QDialog& d) {
        auto* search = child<QLineEdit>(d, "Edit1");
        QTest::keyClicks(search, "MEIER");
        QTest::keyClick(search, Qt::Key_Return);
        auto* list = child<ui::StringGrid>(d, "StringAlignGrid1");
        EXPECT_EQ(list->rowCount(), 4);
        EXPECT_EQ((QStringList{list->cell(0, 1), list->cell(0, 2), list->cell(0, 3)}),
                  (QStringList{"11", "3", "1"}));
        clickRow(list, 3);
        EXPECT_EQ(child<ui::StringGrid>(d, "StringAlignGrid2")->cell(3, 2), "Position 0/2");
        click(d, "BitBtn2");
    });
    click(*o.page(MainPageId::Jobs), "BitBtn1");
    EXPECT_EQ(o.runner.opened().last(), "TForm2");
    EXPECT_EQ(o.state().jobNumber, 1);
    EXPECT_EQ(number->text(), "1");
    EXPECT_EQ(positions->cell(4, 2), "Position 0/2");

    // An unknown number: the message, the field back to 0, the shown job stays the current one.
    o.prompter.clear();
    typeAndLeave(number, "999");
    EXPECT_EQ(o.prompter.texts(),
              QStringList{"Unter dieser Nummer konnte kein Auftrag gefunden werden. Bitte eine existierende "
                          "Auftrags-Nr. eingeben oder die Such-Funktion nutzen."});
    EXPECT_DOUBLE_EQ(number->value(), 0);
    EXPECT_EQ(QApplication::focusWidget(), number);
    EXPECT_EQ(o.runner.unscripted(), 0);
    EXPECT_EQ(o.prompter.unanswered(), 0);
}

TEST(MainWindowPages, ACustomersJobIsShownOnTheFirstPage) {
    Office o;
    o.show(MainPageId::Customers);
    typeAndLeave(onPage<QLineEdit>(o.main, MainPageId::Customers, "Edit8"), "meier");
    auto* customers = o.grid("StringAlignGrid1");
    auto* jobs = o.grid("StringAlignGrid3");
    EXPECT_EQ(customers->rowTexts(1).mid(0, 2), (QStringList{"MEIER", "Hans Meier"}));
    clickRow(customers, 1);
    EXPECT_EQ(jobs->rowCount(), 3); // newest first
    EXPECT_EQ(jobs->cell(0, 1), "3");
    EXPECT_EQ(jobs->cell(0, 2), "1");
    EXPECT_EQ(jobs->cell(5, 2), text::money(40));
    EXPECT_EQ(jobs->cell(6, 2), text::money(60));
    auto* invoices = o.grid("StringAlignGrid8");
    EXPECT_EQ(invoices->cell(2, 1), "501");

    // A click in the invoice list opens the duplicate of the invoice; 501 was never booked with a
    // copy, so the user is told and no window opens.
    clickRow(invoices, 1);
    EXPECT_EQ(o.main.pageControl()->currentWidget(), o.page(MainPageId::Customers));
    EXPECT_TRUE(o.runner.opened().isEmpty());
    EXPECT_EQ(o.prompter.notices(),
              QStringList{"Unter der eingegebenen Rechnungs-Nummer konnten keine Daten gefunden werden..."});
    o.prompter.clear();

    // A click on job 1: the first page shows it in the customer page's variant.
    clickRow(jobs, 2);
    EXPECT_EQ(o.main.pageControl()->currentWidget(), o.page(MainPageId::Jobs));
    EXPECT_EQ(o.state().jobNumber, 1);
    EXPECT_EQ(onPage<ui::NumericEdit>(o.main, MainPageId::Jobs, "FnpNumericEdit1")->text(), "1");
    EXPECT_EQ(o.grid("StringAlignGrid2")->cell(4, 2), "Position 0/2");
    EXPECT_EQ(o.state().nextPosition, 2); // the rows written, not the highest number + 1
    EXPECT_EQ(onPage<QLineEdit>(o.main, MainPageId::Jobs, "Edit31")->text(), "Hans Meier");
    EXPECT_TRUE(onPage<QPushButton>(o.main, MainPageId::Jobs, "SpeedButton1")->isEnabled());
    // The customer page's lists were emptied.
    EXPECT_EQ(customers->rowCount(), 1);
    EXPECT_EQ(jobs->rowCount(), 1);
    EXPECT_TRUE(o.prompter.texts().isEmpty());
}

TEST(MainWindowPages, MaterialSearchCopyAndImportWindow) {
    Office o;
    o.show(MainPageId::Materials);
    auto& page = *o.page(MainPageId::Materials);
    auto* list = o.grid("StringAlignGrid4");
    child<QLineEdit>(page, "Edit9")->setText("K");
    click(page, "BitBtn16");
    ASSERT_EQ(list->cell(0, 1), "K100");
    EXPECT_EQ(list->cell(0, 2), "K200");
    EXPECT_EQ(list->cell(3, 2), text::money(3.2));
    EXPECT_EQ(list->cell(0, 3), "S10"); // the list goes on from the found record to the end
    child<QLineEdit>(page, "Edit9")->setText("Q");
    click(page, "BitBtn16");
    EXPECT_EQ(o.prompter.texts(), QStringList{"Keinen passenden Datensatz gefunden..."});
    EXPECT_EQ(list->cell(0, 1), "K100"); // a search without a match leaves the list

    // Choose K200 in the list and copy it as K300.
    o.prompter.clear();
    clickRow(list, 2);
    EXPECT_EQ(o.firm.db.material().text(store::materials::MAT_NR), "K200");
    EXPECT_EQ(child<ui::DbEdit>(page, "DBEdit_MAT_NR")->text(), "K200");
    o.prompter.answer(true);
    o.runner.then([](QDialog& d) {
        child<QLineEdit>(d, "Edit1")->setText("K100"); // taken
        click(d, "BitBtn1");
        child<QLineEdit>(d, "Edit1")->setText("K300");
        click(d, "BitBtn1");
    });
    click(page, "BitBtnKopieren");
    EXPECT_EQ(o.runner.opened(), QStringList{"TForm36"});
    ASSERT_EQ(o.prompter.texts().size(), 3);
    EXPECT_EQ(o.prompter.texts()[0], "Material K200 kopieren ?");
    EXPECT_TRUE(o.prompter.texts()[2].startsWith("Neuer Material-Datensatz angelegt."));
    EXPECT_FALSE(child<QPushButton>(page, "BitBtnNeu")->isEnabled());
    auto* vk = child<ui::DbEdit>(page, "DBEdit_VK_PREIS");
    EXPECT_FALSE(vk->isReadOnly());
    enter(vk, "3,50");
    click(page, "BitBtnSpeichern");
    EXPECT_TRUE(vk->isReadOnly());
    dbf::Table& m = o.firm.db.material();
    m.selectOrder(QString());
    ASSERT_TRUE(m.locate(store::materials::MAT_NR, "K300"));
    EXPECT_EQ(m.text(store::materials::TEXT_S), "Kabel NYM 5x2,5");
    EXPECT_DOUBLE_EQ(m.number(store::materials::VK_PREIS), 3.5);
    EXPECT_DOUBLE_EQ(m.number(store::materials::LO_MINUTEN), 0);

    // "&Einlesen" opens the DATANORM window.
    o.runner.then([](QDialog& d) { EXPECT_EQ(d.windowTitle(), "DATANORM 4.0"); });
    click(page, "BitBtnEinlesen");
    EXPECT_EQ(o.runner.opened().last(), "TForm28");
    EXPECT_EQ(o.runner.unscripted(), 0);
}

// The page rules with the pages' own buttons: an exit discards the page's record without a question,
// a page without an exit rule is asked for when another page is shown, and the answers leave every
// page browsing.
TEST(MainWindowPages, PageRulesReachThePagesButtons) {
    Office o;
    auto& customers = *o.page(MainPageId::Customers);
    auto& materials = *o.page(MainPageId::Materials);
    auto& texts = *o.page(MainPageId::ServiceTexts);
    const int materialCount = [&] {
        dbf::Table& m = o.firm.db.openTable(store::handles::materials);
        return m.recordCount();
    }();

    // A new material, then the "Leistungstexte" page: the exit discards it, nothing is asked.
    o.show(MainPageId::Materials);
    click(materials, "BitBtnNeu");
    EXPECT_EQ(QApplication::focusWidget(), child(materials, "DBEdit_MAT_NR"));
    enter(child<QLineEdit>(materials, "DBEdit_MAT_NR"), "NEU1");
    o.show(MainPageId::ServiceTexts);
    EXPECT_TRUE(o.prompter.texts().isEmpty());
    EXPECT_EQ(o.firm.db.material().recordCount(), materialCount);
    EXPECT_TRUE(child<ui::DbEdit>(materials, "DBEdit_MAT_NR")->isReadOnly());
    EXPECT_FALSE(child<QPushButton>(materials, "BitBtnSpeichern")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(materials, "BitBtnNeu")->isEnabled());

    // A new service text, then "Kunden": the page has no exit rule, so the question comes ("Ja"
    // saves) with the material page's text, and the page is browsing again.
    click(texts, "BitBtn26");
    enter(child<QLineEdit>(texts, "DBEdit67"), "L2");
    enter(child<QLineEdit>(texts, "DBEdit74"), "Leitung verlegen");
    o.prompter.answer(true);
    o.show(MainPageId::Customers);
    EXPECT_EQ(o.prompter.questions(), QStringList{"Änderungen Datensatz Material speichern?"});
    dbf::Table& t = o.firm.db.text();
    EXPECT_EQ(t.state(), dbf::State::Browse);
    EXPECT_EQ(t.text(store::serviceTexts::TEXT_NR), "L2");
    EXPECT_EQ(t.text(store::serviceTexts::SUCH_TEX1), "Leitung verlegen");
    EXPECT_TRUE(child<QPushButton>(texts, "BitBtn26")->isEnabled());
    for (const char* b : {"BitBtn27", "BitBtn28", "BitBtn29", "BitBtn30", "BitBtn53"})
        EXPECT_FALSE(child<QPushButton>(texts, b)->isEnabled()) << b;
    EXPECT_TRUE(child<ui::DbEdit>(texts, "DBEdit67")->isReadOnly());

    // A new customer, then the first page: the exit asks before it throws the typing away ("Nein"
    // discards it) and locks the fields.
    o.prompter.clear();
    const int customerCount = o.firm.db.openTable(store::handles::customers).recordCount();
    click(customers, "BitBtn13");
    enter(child<QLineEdit>(customers, "DBEdit6"), "NEUKUNDE");
    o.prompter.answer(false);
    o.show(MainPageId::Jobs);
    EXPECT_EQ(o.prompter.questions(), QStringList{"Änderungen Datensatz Kunde speichern?"});
    EXPECT_EQ(o.firm.db.kunden().recordCount(), customerCount);
    EXPECT_TRUE(child<ui::DbEdit>(customers, "DBEdit6")->isReadOnly());
    EXPECT_FALSE(child<QPushButton>(customers, "BitBtn14")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(customers, "BitBtn13")->isEnabled());

    // Records changed while the focus is outside every page (here on the top bar) are asked for in
    // the program's order, and each page sets its buttons back.
    o.show(MainPageId::Customers);
    click(customers, "BitBtn13");
    o.firm.db.openTable(store::handles::materials).first();
    o.firm.db.material().edit();
    o.firm.db.text().first();
    o.firm.db.text().edit();
    o.prompter.answer(false);
    apptest::focus(o.w.find(QStringLiteral("BitBtnEnde"))); // leaving "Kunden" asks for the customer
    EXPECT_EQ(o.firm.db.kunden().state(), dbf::State::Browse);
    o.firm.db.kunden().edit();
    o.prompter.clear();
    o.prompter.answers({false, false, true});
    o.show(MainPageId::Other);
    EXPECT_EQ(o.prompter.questions(), (QStringList{"Änderungen Datensatz Kunde speichern?",
                                                   "Änderungen Datensatz Material speichern?",
                                                   "Änderungen Datensatz Material speichern?"}));
    for (const QString& h :
         {store::handles::customers, store::handles::materials, store::handles::serviceTexts})
        EXPECT_EQ(o.firm.db.table(h).state(), dbf::State::Browse) << h.toStdString();
    for (const char* b : {"BitBtn14", "BitBtn15", "BitBtn48"})
        EXPECT_FALSE(child<QPushButton>(customers, b)->isEnabled()) << b;
    for (const char* b : {"BitBtnSpeichern", "BitBtnLoeschen", "BitBtnBearbeiten", "BitBtnKopieren"})
        EXPECT_FALSE(child<QPushButton>(materials, b)->isEnabled()) << b;
    EXPECT_TRUE(child<QPushButton>(materials, "BitBtnNeu")->isEnabled());
    EXPECT_EQ(o.prompter.unanswered(), 0);
}

// "Ja" to the page-change question saves a position as "Position &speichern" does: prices, the
// grid and the job's sum follow, and the position buttons are usable when the page is back.
TEST(MainWindowPages, PositionSavedThroughThePageChangeQuestion) {
    Office o;
    o.show(MainPageId::Jobs);
    typeAndLeave(onPage<QLineEdit>(o.main, MainPageId::Jobs, "FnpNumericEdit1"), "1");
    auto* grid = o.grid("StringAlignGrid2");
    ASSERT_EQ(grid->cell(4, 1), "Position 0/1");
    auto& jobs = *o.page(MainPageId::Jobs);
    clickRow(grid, 1);
    click(jobs, "BitBtnPositionBearbeiten");
    dbf::Table& p = o.firm.db.openTable(store::handles::positions);
    ASSERT_EQ(p.state(), dbf::State::Edit);
    p.setNumber(store::positions::MAT_VK, 5); // the unit price the save works out: material 5, no labour
    enter(child<QLineEdit>(jobs, "DBEdit4"), "4");
    o.prompter.answer(true);
    o.show(MainPageId::Customers);
    EXPECT_EQ(o.prompter.questions(), QStringList{"Änderungen Datensatz Position speichern?"});

    EXPECT_EQ(p.state(), dbf::State::Browse);
    dbf::Table side(p.path());
    side.open();
    side.goTo(grid->cell(7, 1).toInt());
    EXPECT_DOUBLE_EQ(side.number(store::positions::MENGE), 4);
    EXPECT_DOUBLE_EQ(side.number(store::positions::G_PREIS), 20);
    EXPECT_EQ(grid->cell(5, 1), text::fixed(4, 2));
    dbf::Table job(o.firm.db.openTable(store::handles::jobs).path());
    job.open();
    ASSERT_TRUE(job.locate(store::jobs::NR, 1));
    EXPECT_DOUBLE_EQ(job.number(store::jobs::G_BETRAG), 27);

    o.show(MainPageId::Jobs);
    EXPECT_TRUE(child<QPushButton>(jobs, "BitBtnPositionNeu")->isEnabled());
    EXPECT_EQ(o.prompter.unanswered(), 0);
}

TEST(MainWindowPages, HelpTopicsOfThePagesControls) {
    Office o;
    struct Case {
        MainPageId page;
        const char* control;
        int topic;
    };
    const Case cases[] = {
        {MainPageId::Jobs, "FnpNumericEdit1", 32}, {MainPageId::Jobs, "BitBtn2", 32},
        {MainPageId::Customers, "Edit8", 18},      {MainPageId::Customers, "BitBtn15", 18},
        {MainPageId::Materials, "Edit9", 19},      {MainPageId::Materials, "BitBtnEinlesen", 23},
        {MainPageId::ServiceTexts, "DBGrid2", 29}, {MainPageId::ServiceTexts, "BitBtn53", 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        o.show(c.page);
        auto* control = onPage(o.main, c.page, c.control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(app::helpTopicOf(control), c.topic);
        apptest::focus(control);
        QTest::keyClick(control, Qt::Key_F1);
        EXPECT_EQ(app::HelpWindow::instance().currentTopic(), c.topic);
        QApplication::setActiveWindow(o.w.window.get());
    }
    app::HelpWindow::instance().close();
}

} // namespace
