/*
 * Drives CustomerPage, the edit dialog and the picker window through child widgets found by object
 * name. A scripted prompter answers the page's questions, and a scripted modal runner fills in
 * dialogs as they open. The tests check the search grid, the job and invoice grids, which buttons
 * are enabled, the jobRequested and deletionFinished signals, and that the e-invoice box always
 * reads and writes under the key of the customer currently shown.
 */
#include "customers/customerpage.h"
#include "customers/customerwindows.h"
#include "customers/fixture.h"
#include "einvoice/settings.h"
#include "store/fieldnames.h"
#include "ui/modal.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace customers;

namespace {

// Looks up a child widget by object name. A missing widget records a test failure naming it and
// returns nullptr.
template <class T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

} // namespace

TEST(CustomerPage, SearchChooseShowJobAndDeleteThroughTheControls) {
    fixture::Folder f;
    fixture::twoCustomers(f);
    store::ScriptedPrompter prompter;
    // Routes the page's questions and notices to the scripted prompter, so no real dialog opens.
    ui::ScopedPrompter scoped(prompter);
    CustomerPage page(f.db);
    page.show();

    auto* grid = child<ui::StringGrid>(page, "StringAlignGrid1");
    auto* jobs = child<ui::StringGrid>(page, "StringAlignGrid3");
    auto* invoices = child<ui::StringGrid>(page, "StringAlignGrid8");
    auto* edit = child<QPushButton>(page, "BitBtn48");
    auto* remove = child<QPushButton>(page, "BitBtn15");
    // No customer is chosen yet, so editing and deleting are disabled.
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(remove->isEnabled());

    child<QLineEdit>(page, "Edit8")->setText("O'");
    QTest::mouseClick(child<QPushButton>(page, "BitBtn12"), Qt::LeftButton);
    // `cell` takes the column, then the row, and row 0 is a header. One match therefore gives a
    // row count of 2.
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->cell(0, 1), "O'NEIL");
    // Only the header row is shown.
    EXPECT_EQ(jobs->rowCount(), 1); // no job has the key "O'"

    // Choosing row 1 picks O'NEIL. His jobs are listed newest first (12, then 10), and the invoice
    // grid and the name field fill in.
    page.onCustomerRow(1);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_EQ(jobs->rowCount(), 3);
    EXPECT_EQ(jobs->cell(0, 1), "12");
    EXPECT_EQ(jobs->cell(0, 2), "10");
    EXPECT_EQ(invoices->cell(2, 1), "702");
    EXPECT_EQ(child<QLineEdit>(page, "DBEdit13")->text(), "Patrick O'Neil");

    QSignalSpy shown(&page, &CustomerPage::jobRequested);
    // Job row 2 is job 10, so jobRequested carries 10. Showing the job also resets both grids to
    // their header row.
    page.onJobRow(2);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).at(0).toLongLong(), 10);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(jobs->rowCount(), 1);
    // After that reset, row 1 is empty, so no signal is emitted.
    page.onJobRow(1); // an empty list: nothing happens
    EXPECT_EQ(shown.size(), 1);

    // Delete the customer: two questions, the list is searched again with the search text.
    child<QLineEdit>(page, "Edit8")->setText("O");
    page.onSearchButton();
    page.onCustomerRow(1);
    // O'NEIL has jobs and invoices, so deleting him asks twice. Both answers are yes.
    prompter.answers({true, true});
    QSignalSpy finished(&page, &CustomerPage::deletionFinished);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(prompter.questions().size(), 2);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(remove->isEnabled());
    // The list is searched again with "O" and finds nothing, leaving only the header.
    EXPECT_EQ(grid->rowCount(), 1); // nothing begins with "O" any more
}

TEST(CustomerPage, NewSaveAndTheEditWindow) {
    fixture::Folder f;
    f.customer("ALT", "Alter Kunde");
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scoped(prompter);
    CustomerPage page(f.db);
    page.show();
    auto* key = child<QLineEdit>(page, "DBEdit6");
    // The key field is read-only while browsing. "BitBtn13" creates a new record and unlocks it,
    // and "BitBtn14" saves and locks it again.
    EXPECT_TRUE(key->isReadOnly());
    QTest::mouseClick(child<QPushButton>(page, "BitBtn13"), Qt::LeftButton);
    EXPECT_FALSE(key->isReadOnly());
    QTest::keyClicks(key, "neu");
    QTest::keyClicks(child<QLineEdit>(page, "DBEdit13"), "Neuer Kunde");
    QTest::mouseClick(child<QPushButton>(page, "BitBtn14"), Qt::LeftButton);
    EXPECT_TRUE(key->isReadOnly());
    EXPECT_EQ(f.db.kunden().state(), dbf::State::Browse);
    // The key was typed in lower case but is stored in upper case.
    EXPECT_EQ(f.db.kunden().text(store::customers::KUNDE), "NEU");

    // "&bearbeiten": window TForm66 changes the shown customer.
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scopedRunner(runner);
    // The script runs once the dialog opens. It replaces the name and clicks BitBtn1 to save.
    runner.then([](QDialog& d) {
        auto* name = d.findChild<QLineEdit*>("DBEdit3");
        ASSERT_NE(name, nullptr);
        name->selectAll();
        QTest::keyClicks(name, "Anderer Name");
        QTest::mouseClick(d.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    });
    page.onEdit();
    // The runner records each opened dialog by its object name.
    EXPECT_EQ(runner.opened(), QStringList({"TForm66"}));
    EXPECT_EQ(f.db.kunden().text(store::customers::NAME1), "Anderer Name");
    EXPECT_EQ(f.db.kunden().state(), dbf::State::Browse);
}

TEST(CustomerWindows, PickerWritesTheChosenKeyIntoTheTargetField) {
    fixture::Folder f;
    f.customer("MEIER", "Hans Meier");
    f.customer("O'NEIL", "Patrick O'Neil");
    QLineEdit target;
    CustomerPickWindow w(f.db, &target);
    w.findChild<QLineEdit*>("Edit1")->setText("O'N");
    w.onSearch();
    auto* grid = w.findChild<ui::StringGrid*>("StringAlignGrid1");
    EXPECT_EQ(grid->cell(0, 1), "O'NEIL");
    // Row 1 is the first data row under the header, here O'NEIL.
    grid->setRow(1);
    w.onOk();
    EXPECT_EQ(target.text(), "O'NEIL");
}

namespace {

// Groups the e-invoice controls. `enter` sets the address, selects XRechnung by its item data
// rather than by its position, and clicks save.
struct Box {
    QLineEdit* email;
    QComboBox* form;
    QPushButton* save;
    explicit Box(QWidget& page)
        : email(child<QLineEdit>(page, "EditEMail")), form(child<QComboBox>(page, "ComboBoxForm")),
          save(child<QPushButton>(page, "BitBtnERechnung")) {}
    void enter(const QString& address) {
        email->setText(address);
        form->setCurrentIndex(form->findData(int(einvoice::Delivery::XRechnung)));
        QTest::mouseClick(save, Qt::LeftButton);
    }
};

} // namespace

// The "E-Rechnung" box belongs to the customer shown, under the key he carries now: after "Neu" and
// "Speichern" (the saved customer stays shown), after a change of the key in "bearbeiten" and after a
// search.
TEST(CustomerPage, EInvoiceSettingsAlwaysBelongToTheShownCustomersKey) {
    fixture::Folder f;
    f.customer("ALT", "Alter Kunde");
    f.customer("BERG", "Berg GmbH");
    f.customer("CLAUS", "Claus KG");
    f.job(5, "CLAUS");
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scoped(prompter);
    CustomerPage page(f.db);
    page.show();
    // Makes focus changes happen as they would in a real active window.
    QApplication::setActiveWindow(&page);
    Box box(page);
    // A list is shown, so that a focus wandering into it after "Speichern" would choose its first row.
    child<QLineEdit>(page, "Edit8")->setText("A");
    QTest::mouseClick(child<QPushButton>(page, "BitBtn12"), Qt::LeftButton);
    page.onCustomerRow(1);
    EXPECT_EQ(child<QLineEdit>(page, "DBEdit6")->text(), "ALT");

    // (a) A new customer, saved: he stays shown and the box saves for him.
    QTest::mouseClick(child<QPushButton>(page, "BitBtn13"), Qt::LeftButton);
    // The new record has no key yet, so the box cannot save.
    EXPECT_FALSE(box.save->isEnabled()) << "no key yet";
    QTest::keyClicks(child<QLineEdit>(page, "DBEdit6"), "neu");
    QTest::keyClicks(child<QLineEdit>(page, "DBEdit13"), "Neuer Kunde");
    QTest::mouseClick(child<QPushButton>(page, "BitBtn14"), Qt::LeftButton);
    // Lets queued focus events run, so the check below would notice if the first list row (ALT)
    // had been chosen instead.
    QApplication::processEvents();
    EXPECT_EQ(child<QLineEdit>(page, "DBEdit6")->text(), "NEU");
    EXPECT_EQ(child<QLineEdit>(page, "DBEdit13")->text(), "Neuer Kunde");
    EXPECT_EQ(f.db.kunden().text(store::customers::KUNDE), "NEU");
    ASSERT_TRUE(box.save->isEnabled());
    box.enter("neu@example.org");
    EXPECT_EQ(einvoice::readBuyerSettings(f.db, "NEU").email, "neu@example.org");
    // ALT's settings stay empty, which shows the box saved for NEU only.
    EXPECT_EQ(einvoice::readBuyerSettings(f.db, "ALT").email, "");

    // (b) Its key changed in "bearbeiten": the settings went along, and the box saves under the new key.
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scopedRunner(runner);
    runner.then([](QDialog& d) {
        auto* key = d.findChild<QLineEdit*>("DBEdit1");
        ASSERT_NE(key, nullptr);
        // Focus and select-all make the typed text replace the old key.
        key->setFocus();
        key->selectAll();
        QTest::keyClicks(key, "NEUKUNDE");
        QTest::mouseClick(d.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    });
    page.onEdit(); // "&bearbeiten" on the customer shown
    EXPECT_EQ(runner.opened(), QStringList{"TForm66"});
    EXPECT_EQ(child<QLineEdit>(page, "DBEdit6")->text(), "NEUKUNDE");
    // The address saved under NEU is shown again, now under NEUKUNDE.
    EXPECT_EQ(box.email->text(), "neu@example.org");
    box.enter("neukunde@example.org");
    EXPECT_EQ(einvoice::readBuyerSettings(f.db, "NEUKUNDE").email, "neukunde@example.org");
    EXPECT_EQ(einvoice::readBuyerSettings(f.db, "NEU").email, "") << "no settings under a key nobody has";

    // (c) A search shows the found customer's settings, not the previous customer's.
    child<QLineEdit>(page, "Edit8")->setText("BERG");
    QTest::mouseClick(child<QPushButton>(page, "BitBtn12"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(page, "DBEdit6")->text(), "BERG");
    // BERG has no settings, so the box is cleared instead of keeping NEUKUNDE's address.
    EXPECT_EQ(box.email->text(), "");
    box.enter("berg@example.org");
    EXPECT_EQ(einvoice::readBuyerSettings(f.db, "BERG").email, "berg@example.org");
    EXPECT_EQ(einvoice::readBuyerSettings(f.db, "NEUKUNDE").email, "neukunde@example.org");
    // No question or notice was shown anywhere in this test.
    EXPECT_EQ(prompter.texts(), QStringList{});
}
