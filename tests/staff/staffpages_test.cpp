/*
 * Tests the staff::StaffPage widget for both kinds. Page builds a temporary database, posts the
 * given records through a StaffFile, then shows the page, makes it the active window and processes
 * pending events, so focus and button states are settled before any check. A ScopedPrompter routes
 * the page's delete questions to the ScriptedPrompter, which answers them from its script and
 * records them. The tests click the New, Edit, Save and Delete buttons. After each step they
 * compare the four enabled flags, which fields are locked, where the focus sits, and the grid's
 * headings and column widths.
 */
#include "../ui/qstring_printer.h"
#include "staff/staffpages.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "support/tempdir.h"
#include "ui/datagrid.h"
#include "ui/dbfields.h"
#include "ui/prompter.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the page goes first, before the prompter scope, the
// prompter and the database it uses.
struct Page {
    testsupport::TempDir dir;
    store::Database db{dir.path()};
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scope{prompter};
    std::unique_ptr<staff::StaffPage> page;

    // Records are written through the file's own number and name fields, so one loop serves both
    // kinds. The local StaffFile ends before the page builds its own.
    explicit Page(staff::StaffKind kind, const std::vector<std::pair<qint64, QString>>& records = {}) {
        db.open();
        staff::StaffFile file(db, kind);
        for (const auto& [n, name] : records) {
            file.table().append();
            file.table().setInteger(file.numberField(), n);
            file.table().setText(file.nameField(), name);
            file.table().post();
        }
        page = std::make_unique<staff::StaffPage>(db, kind);
        page->resize(900, 500);
        page->show();
        QApplication::setActiveWindow(page.get());
        QApplication::processEvents();
    }
    ui::DbEdit* field(const QString& name) { return page->findChild<ui::DbEdit*>(name); }
    // The flags come in the fixed order New, Edit, Save, Delete, which every expected list in the
    // tests follows.
    QList<bool> states() {
        return {page->newButton()->isEnabled(), page->editButton()->isEnabled(),
                page->saveButton()->isEnabled(), page->deleteButton()->isEnabled()};
    }
};

TEST(StaffPages, ButtonNamesGridColumnsAndStartStates) {
    struct Case {
        staff::StaffKind kind;
        QStringList buttons;
        QStringList headings;
        std::vector<int> widths; // -1: not fixed
    };
    const Case cases[] = {
        {staff::StaffKind::Personnel,
         {"BitBtn56", "BitBtn57", "BitBtn58", "BitBtn59"},
         {"Nr.", "Name", "Std.Lohn", "Anz.Std.", "Gesamt €"},
         {28, -1, 65, 67, 80}},
        {staff::StaffKind::Machines,
         {"BitBtn60", "BitBtn61", "BitBtn62", "BitBtn63"},
         {"Nr.", "Bezeichnung", "Kennzeichen", "Ansch.-Kost.", "VK (Std.)", "EK (Std.)", "Nutz.-Std."},
         {-1, 272, 125, -1, 69, 69, 72}},
    };
    for (const auto& c : cases) {
        Page p(c.kind);
        QStringList names, captions;
        for (auto* b :
             {p.page->newButton(), p.page->editButton(), p.page->saveButton(), p.page->deleteButton()}) {
            names << b->objectName();
            captions << b->text();
        }
        EXPECT_EQ(names, c.buttons);
        EXPECT_EQ(captions, (QStringList{"&Neu", "&Bearbeiten", "&Speichern", "&Löschen"}));
        EXPECT_EQ(p.states(), (QList<bool>{true, false, false, false}));
        auto* model = p.page->grid()->gridModel();
        ASSERT_EQ(model->columnCount(), int(c.headings.size()));
        for (int i = 0; i < model->columnCount(); ++i) {
            EXPECT_EQ(model->headerData(i, Qt::Horizontal).toString(), c.headings[i]);
            // A width of -1 means only the column heading is checked.
            if (c.widths[size_t(i)] >= 0) {
                EXPECT_EQ(p.page->grid()->columnWidth(i), c.widths[size_t(i)]) << i;
            }
        }
        // At start every data field is locked, so nothing can be typed before New or Edit is
        // pressed.
        for (auto* e : p.page->findChildren<ui::DbEdit*>())
            EXPECT_TRUE(e->isLocked()) << e->objectName().toStdString();
    }
}

TEST(StaffPages, NewEditSaveAndDeleteOnThePersonnelPage) {
    Page p(staff::StaffKind::Personnel, {{1, "Brandt"}, {2, "Yilmaz"}, {7, "Kowalski"}});
    p.page->newButton()->click();
    EXPECT_EQ(p.states(), (QList<bool>{false, false, true, false}));
    // The proposed number is 8 because the last record entered holds 7.
    EXPECT_EQ(p.page->file().table().integer(store::personnel::NR), 8);
    EXPECT_EQ(p.field(QStringLiteral("DBEdit52"))->text(), QStringLiteral("8"));
    // New moves focus to the number field DBEdit52 and unlocks it, so a proposed number can be
    // overwritten.
    EXPECT_EQ(QApplication::focusWidget(), p.field(QStringLiteral("DBEdit52")));
    EXPECT_FALSE(p.field(QStringLiteral("DBEdit52"))->isLocked());
    p.field(QStringLiteral("DBEdit53"))->setFocus();
    QTest::keyClicks(p.field(QStringLiteral("DBEdit53")), QStringLiteral("Neumann"));
    p.page->saveButton()->click();
    // After save the buttons return to their start state and the new record stays current, so its
    // name can be read directly.
    EXPECT_EQ(p.states(), (QList<bool>{true, false, false, false}));
    EXPECT_EQ(p.page->file().table().recordCount(), 4);
    EXPECT_EQ(p.page->file().table().text(store::personnel::NAME), QStringLiteral("Neumann"));

    // A row click frees "&Bearbeiten" and "&Löschen"; editing keeps the personnel number locked.
    p.page->onRowChosen();
    // Only Save stays disabled until editing starts.
    EXPECT_EQ(p.states(), (QList<bool>{true, true, false, true}));
    p.page->editButton()->click();
    EXPECT_EQ(p.states(), (QList<bool>{false, false, true, false}));
    EXPECT_TRUE(p.field(QStringLiteral("DBEdit52"))->isLocked());
    EXPECT_FALSE(p.field(QStringLiteral("DBEdit53"))->isLocked());
    p.page->saveButton()->click();

    // The row click selects the current record, Neumann, so the delete question names it. The
    // false answer keeps the record and puts the buttons back into their start state.
    p.page->onRowChosen();
    p.prompter.answer(false);
    p.page->deleteButton()->click();
    EXPECT_EQ(p.prompter.questions(), QStringList{QStringLiteral("Neumann löschen ?")});
    EXPECT_FALSE(p.page->file().table().isDeleted());
    EXPECT_EQ(p.states(), (QList<bool>{true, false, false, false}));
}

TEST(StaffPages, MachineNumberEditableAndYearCostsLeadToSave) {
    Page p(staff::StaffKind::Machines, {{1, "Minibagger"}});
    p.page->file().table().first();
    p.page->onRowChosen();
    p.page->editButton()->click();
    // Unlike the personnel number, the machine number field DBEdit57 stays unlocked while editing.
    EXPECT_FALSE(p.field(QStringLiteral("DBEdit57"))->isLocked());
    auto* costs = p.field(QStringLiteral("DBEdit64"));
    costs->setFocus();
    QApplication::processEvents();
    // Tab focus arriving at DBEdit58 just after DBEdit64 must end on the Save button. The
    // processEvents calls let the page react to each focus change before the next step.
    p.field(QStringLiteral("DBEdit58"))->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), p.page->saveButton());
}

} // namespace
