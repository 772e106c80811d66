#include "dbf/table.h"
#include "qstring_printer.h"
#include "support/tempdir.h"
#include "ui/datefield.h"
#include "ui/dbfields.h"
#include "ui/enterkey.h"
#include "ui/prompter.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QDate shown(2026, 12, 14);

// A window with the program's date field, a data-aware date field, a plain field after them and a
// cancel button.
class DateFields : public ::testing::Test {
protected:
    void SetUp() override {
        ui::EnterKeyFilter::install();
        path = dir.file(QStringLiteral("RAPPORT.DBF"));
        dbf::Table::create(path, {dbf::dateField("DATUM")}, dbf::TableLevel::DBase4);
        table.setPath(path);
        table.open();
        table.append();
        table.setDate("DATUM", shown);
        table.post();
        table.edit();
        auto* layout = new QVBoxLayout(&window);
        field = ui::makeDatePicker(&window, QStringLiteral("DateTimePicker1"), shown);
        bound = new ui::DbEdit(&table, QStringLiteral("DATUM"), &window);
        other = new QLineEdit(&window);
        cancel = ui::makeCancelButton(&window, QStringLiteral("BitBtn2"), QStringLiteral("Abbrechen"));
        for (QWidget* w : std::initializer_list<QWidget*>{field, bound, other, cancel})
            layout->addWidget(w);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }

    // The date a field holds: the date field's own, the bound field's in the record.
    QDate dateOf(QLineEdit* w) { return w == field ? field->date() : table.date("DATUM"); }

    testsupport::TempDir dir;
    QString path;
    dbf::Table table;
    QWidget window;
    ui::DateField* field = nullptr;
    ui::DbEdit* bound = nullptr;
    QLineEdit* other = nullptr;
    QPushButton* cancel = nullptr;
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter installPrompter{prompter};
};

// Coming into a date field selects the whole date, however the user comes in; a typed date
// replaces it (never "14.04.2026" from "05.04.2026" typed over "14.12.2026").
TEST_F(DateFields, ADateTypedIntoAFocusedOrClickedFieldReplacesTheWholeDate) {
    struct Way {
        const char* name;
        std::function<void(QLineEdit*)> enter;
    };
    const auto clickAt = [](const char* before) {
        return [before](QLineEdit* w) {
            const int x = w->fontMetrics().horizontalAdvance(QString::fromLatin1(before)) + 4;
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(x, w->height() / 2));
        };
    };
    const Way ways[] = {
        {"Tab from the field before",
         [this](QLineEdit* w) {
             (w == field ? cancel : static_cast<QWidget*>(field))->setFocus(Qt::OtherFocusReason);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), w);
         }},
        {"Shift+Tab from the field after",
         [this](QLineEdit* w) {
             (w == field ? static_cast<QWidget*>(bound) : other)->setFocus(Qt::OtherFocusReason);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
             ASSERT_EQ(QApplication::focusWidget(), w);
         }},
        {"focus set by the program", [](QLineEdit* w) { w->setFocus(Qt::OtherFocusReason); }},
        {"click into the day", clickAt("1")},
        {"click into the month", clickAt("14.1")},
        {"click into the year", clickAt("14.12.20")},
        {"click behind the date", clickAt("14.12.2026   ")},
    };
    const std::pair<const char*, QDate> typed[] = {
        {"05.04.2026", QDate(2026, 4, 5)}, {"5.4.26", QDate(2026, 4, 5)}, {"01.01.2027", QDate(2027, 1, 1)}};
    for (QLineEdit* w : {static_cast<QLineEdit*>(field), static_cast<QLineEdit*>(bound)})
        for (const Way& way : ways)
            for (const auto& [text, date] : typed) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                                 .arg(w == field ? QStringLiteral("DateField") : QStringLiteral("DbEdit"),
                                      QString::fromLatin1(way.name), QString::fromLatin1(text))
                                 .toStdString());
                other->setFocus();
                field->setDate(shown);
                table.setDate("DATUM", shown);
                bound->refresh();
                way.enter(w);
                EXPECT_EQ(w->selectedText(), w->text());
                QTest::keyClicks(w, text);
                EXPECT_EQ(w->text(), QString::fromLatin1(text));
                QTest::keyClick(w, Qt::Key_Return); // Enter moves on and takes the date
                EXPECT_NE(QApplication::focusWidget(), w);
                EXPECT_EQ(dateOf(w), date);
            }
    // A second click places the cursor in the date; a date typed there still replaces it, while a
    // single digit typed after a deleted one corrects just that place.
    for (QLineEdit* w : {static_cast<QLineEdit*>(field), static_cast<QLineEdit*>(bound)}) {
        SCOPED_TRACE(w == field ? "DateField" : "DbEdit");
        other->setFocus();
        field->setDate(shown);
        table.setDate("DATUM", shown);
        bound->refresh();
        const int x = w->fontMetrics().horizontalAdvance(QStringLiteral("14.1")) + 4;
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(x, w->height() / 2));
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(x, w->height() / 2));
        ASSERT_FALSE(w->hasSelectedText());
        QTest::keyClicks(w, "05.04.2026");
        EXPECT_EQ(w->text(), QStringLiteral("05.04.2026"));
        w->setCursorPosition(2); // "05|.04.2026": the day's second digit deleted and typed anew
        QTest::keyClick(w, Qt::Key_Backspace);
        QTest::keyClicks(w, "7");
        QTest::keyClick(w, Qt::Key_Tab);
        EXPECT_EQ(dateOf(w), QDate(2026, 4, 7));
    }
    EXPECT_EQ(prompter.entries().size(), 0u);
}

// An impossible date is refused with the standard error box, and the focus stays for the correction;
// on the way to "Abbrechen" nothing is checked.
TEST_F(DateFields, AnImpossibleDateIsRefusedButNeverKeepsTheUserFromCancelling) {
    for (QLineEdit* w : {static_cast<QLineEdit*>(field), static_cast<QLineEdit*>(bound)}) {
        SCOPED_TRACE(w == field ? "DateField" : "DbEdit");
        prompter.clear();
        field->setDate(shown);
        other->setFocus(Qt::TabFocusReason);
        w->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(w, "31.02.2026");
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(prompter.entries().size(), 1u);
        EXPECT_EQ(prompter.entries()[0].text, QStringLiteral("'31.02.2026' ist kein gültiges Datum."));
        EXPECT_EQ(prompter.entries()[0].icon, store::Icon::Error);
        EXPECT_EQ(QApplication::focusWidget(), w);
        EXPECT_EQ(w->text(), QStringLiteral("31.02.2026"));
        EXPECT_EQ(dateOf(w), shown);

        // Cancelling: the wrong text goes, no second error box.
        QTest::mouseClick(cancel, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(prompter.entries().size(), 1u);
        EXPECT_EQ(dateOf(w), shown);
        EXPECT_EQ(w->text(), QStringLiteral("14.12.2026"));
    }
    // An emptied date field shows its date again.
    other->setFocus(Qt::TabFocusReason);
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_Delete);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(field->text(), QStringLiteral("14.12.2026"));
    EXPECT_EQ(prompter.entries().size(), 1u);
}

TEST_F(DateFields, ArrowKeysMoveByADayAndTheCalendarPicksOne) {
    QSignalSpy changed(field, &ui::DateField::dateChanged);
    other->setFocus(Qt::TabFocusReason);
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(field->date(), QDate(2026, 12, 15));
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(field->date(), QDate(2026, 12, 13));
    EXPECT_EQ(changed.count(), 3);

    QSignalSpy left(field, &QLineEdit::editingFinished);
    QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
    QCalendarWidget* calendar = field->calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 13));
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    QWidget* days = calendar->focusWidget() ? calendar->focusWidget() : calendar;
    QTest::keyClick(days, Qt::Key_Down); // a week later
    QTest::keyClick(days, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(field->date(), QDate(2026, 12, 20));
    EXPECT_EQ(field->text(), QStringLiteral("20.12.2026"));
    EXPECT_GE(left.count(), 1); // closing the calendar counts as leaving the field
    EXPECT_EQ(field->calendar(), nullptr);

    // Escape closes the calendar and keeps the date.
    field->showCalendar();
    ASSERT_NE(field->calendar(), nullptr);
    QTest::keyClick(field->calendar(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(field->calendar(), nullptr);
    EXPECT_EQ(field->date(), QDate(2026, 12, 20));
}

} // namespace
