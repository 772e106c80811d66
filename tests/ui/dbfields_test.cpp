/*
 * Checks the data-aware edit, memo and check-box controls against a live dbf table handle. Each
 * test binds controls to fields of the fixture's two-record table and shows them in one window. It
 * then drives focus and keystrokes through QTest and reads back both the widget text and the field
 * values, often through a second handle that sees only what was posted. The fixture installs the
 * Enter-key filter and a scripted prompter, so error boxes are recorded for the tests to inspect
 * instead of blocking. The controls are expected to follow record moves, edit-state changes,
 * cancel, close and display formats set on the handle or on the control.
 */
#include "dbf/table.h"
#include "qstring_printer.h"
#include "support/tempdir.h"
#include "ui/dbfields.h"
#include "ui/displayformat.h"
#include "ui/enterkey.h"
#include "ui/prompter.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A small table with one field of every kind the controls bind to, and two records.
class BoundFields : public ::testing::Test {
protected:
    // Creates the file fresh in the temp directory, appends two records and moves back to the
    // first. Every test therefore starts browsing a first record with all of NAME, KUNDE, BETRAG,
    // MENGE, DATUM, TITEL and NOTIZ filled. The second record has only NAME and TITEL set, so its
    // numbers, date and memo are blank.
    void SetUp() override {
        path = dir.file(QStringLiteral("KUNDEN.DBF"));
        dbf::Table::create(path,
                           {dbf::charField("NAME", 20), dbf::charField("KUNDE", 10),
                            dbf::numField("BETRAG", 14, 6), dbf::numField("MENGE", 12, 3),
                            dbf::dateField("DATUM"), dbf::charField("TITEL", 1), dbf::memoField("NOTIZ"),
                            dbf::logicalField("OK"), dbf::charField("ZEILEN", 12)},
                           dbf::TableLevel::DBase4);
        table.setPath(path);
        table.open();
        table.append();
        table.setText("NAME", "Meier");
        table.setText("KUNDE", "MEIER");
        table.setNumber("BETRAG", 1234.5);
        table.setNumber("MENGE", 2.675);
        table.setDate("DATUM", QDate(2026, 3, 5));
        table.setText("TITEL", "J");
        // The memo is stored with CR LF; the memo control is expected to show it with a plain line
        // feed, as FollowTheRecordAndItsChanges checks.
        table.setText("NOTIZ", "Erste Zeile\r\nZweite Zeile");
        table.post();
        table.append();
        table.setText("NAME", "Schulze");
        table.setText("TITEL", "N");
        table.post();
        table.first();
        // Enter in a bound field must move focus and Ctrl+Return must break lines in a memo, which
        // EnterInABoundFieldMovesOnAndKeepsTheValue and the memo typing rely on.
        ui::EnterKeyFilter::install();
    }

    // Adds each control below the previous one in the shared window; the layout is made on first
    // use, and the window takes ownership of the widget.
    template <class W> W* add(W* w) {
        if (!window.layout()) window.setLayout(new QVBoxLayout);
        window.layout()->addWidget(w);
        return w;
    }
    // The window must be shown and active before focus and key clicks take effect; processEvents
    // lets the show and activation finish.
    void show() {
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    // processEvents delivers the focus-in and the focus-out of the previous widget; that is where
    // bound controls switch between plain and formatted text and check what was typed.
    static void focus(QWidget* w) {
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Always reads the first record, so it only checks changes made while table stands on the
    // first record.
    QString stored(const QString& field) {
        dbf::Table other(path); // a second handle sees what was posted
        other.open();
        other.first();
        return other.text(field);
    }

    // Declared first so it is destroyed last, after the table handle and the window are gone, and
    // only then removes the file.
    testsupport::TempDir dir;
    QString path;
    dbf::Table table;
    // Destroyed before table, since members go in reverse order, so no bound control outlives the
    // handle it watches.
    QWidget window;
    store::ScriptedPrompter prompter;
    // Built after prompter and destroyed before it, so prompts go to that scripted prompter for
    // the whole test and the scope ends while it still exists.
    ui::ScopedPrompter installPrompter{prompter};
};

// Each case clears the handle's formats, sets one pattern, writes the value and rebinds the
// control so it formats anew; focus stays on another control so the formatted text is what shows.
TEST_F(BoundFields, ShowTheDisplayFormatsInTheGermanLocale) {
    struct Case {
        const char* field;
        const char* pattern; // on the handle
        double value;
        QString shown;
    };
    // A no-break space followed by the euro sign: a pattern ending in a space and the euro shows
    // the space as no-break.
    const QString euro = QString(QChar(0x00A0)) + QChar(0x20AC);
    const Case cases[] = {
        {"BETRAG", "0.00", 1234.5, QStringLiteral("1234,50")},
        {"BETRAG", "0.000", 1234.5, QStringLiteral("1234,500")},
        {"BETRAG", "0.00 €", 1234.5, QStringLiteral("1234,50") + euro},
        {"BETRAG", "0.00", 2.675, QStringLiteral("2,68")},  // 15 digits, then half away from zero
        {"BETRAG", "0.00", -0.004, QStringLiteral("0,00")}, // never "-0,00"
        {"BETRAG", "0.00 €", -12.345, QStringLiteral("-12,35") + euro},
        {"MENGE", "0.000", 12.5, QStringLiteral("12,500")},
        {"BETRAG", "", 1234.5, QStringLiteral("1234,5")}, // no format: the number as it is
    };
    auto* other = add(new ui::DbEdit(&table, QStringLiteral("NAME")));
    // Starts bound to no field; bind later attaches it to each case's field.
    auto* edit = add(new ui::DbEdit(&table, QString()));
    show();
    // With focus on the NAME control, edit shows its formatted text; a focused edit would show the
    // plain number.
    focus(other);
    for (const Case& c : cases) {
        // Clearing first stops an earlier case's pattern from applying to a later one.
        ui::clearDisplayFormats(table);
        ui::setDisplayFormat(table, QString::fromLatin1(c.field), QString::fromUtf8(c.pattern));
        table.edit();
        table.setNumber(QString::fromLatin1(c.field), c.value);
        table.post();
        // Rebinding makes the control read the field and its current pattern again.
        edit->bind(&table, QString::fromLatin1(c.field));
        EXPECT_EQ(edit->text(), c.shown) << c.field << " " << c.pattern << " " << c.value;
    }
    // While typed in, the number shows plainly; leaving shows the format again.
    ui::setDisplayFormat(table, "BETRAG", "0.00 €");
    table.edit();
    table.setNumber("BETRAG", 1234.5);
    table.post();
    edit->bind(&table, "BETRAG");
    // Focusing edit switches to the plain 1234,5 for typing; focusing other again formats it back
    // to 1234,50 with the euro suffix.
    focus(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,5"));
    focus(other);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50") + euro);
    // A format on the control wins over the handle's; a blank number shows nothing.
    edit->setDisplayFormat("0.000");
    EXPECT_EQ(edit->text(), QStringLiteral("1234,500"));
    // The second record has BETRAG blank, so the control shows empty text, not 0,000.
    table.next();
    EXPECT_EQ(edit->text(), QString());
}

// Controls must refresh on record moves, on direct field writes in edit state, on cancel, and on
// close and reopen.
TEST_F(BoundFields, FollowTheRecordAndItsChanges) {
    auto* name = add(new ui::DbEdit(&table, "NAME"));
    auto* date = add(new ui::DbEdit(&table, "DATUM"));
    auto* memo = add(new ui::DbMemo(&table, "NOTIZ"));
    auto* mark = add(new ui::DbCheckBox("Titel", &table, "TITEL"));
    show();
    EXPECT_EQ(name->text(), QStringLiteral("Meier"));
    EXPECT_EQ(date->text(), QStringLiteral("05.03.2026"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Erste Zeile\nZweite Zeile"));
    // TITEL holds J on the first record, which shows checked; N on the second record shows
    // unchecked.
    EXPECT_TRUE(mark->isChecked());
    table.next();
    EXPECT_EQ(name->text(), QStringLiteral("Schulze"));
    EXPECT_EQ(date->text(), QString());
    EXPECT_EQ(memo->toPlainText(), QString());
    EXPECT_FALSE(mark->isChecked());
    // A handler writing the field shows at once; cancel shows the stored value again.
    table.edit();
    table.setText("NAME", "Schmidt");
    EXPECT_EQ(name->text(), QStringLiteral("Schmidt"));
    table.cancel();
    EXPECT_EQ(name->text(), QStringLiteral("Schulze"));
    // Closing empties the controls and makes them read-only; after reopening, first brings back
    // the first record's values.
    table.close();
    EXPECT_EQ(name->text(), QString());
    EXPECT_TRUE(name->isReadOnly());
    table.open();
    table.first();
    EXPECT_EQ(name->text(), QStringLiteral("Meier"));
}

// An auto-edit control starts edit state when typed into; a control without auto-edit stays
// read-only while browsing and takes no keys.
TEST_F(BoundFields, TypingPutsTheRecordIntoEditStateOnlyWhereTheFieldAllowsIt) {
    auto* always = add(new ui::DbEdit(&table, "NAME"));
    always->setAutoEdit(true);
    auto* locked = add(new ui::DbEdit(&table, "KUNDE"));
    show();
    ASSERT_EQ(table.state(), dbf::State::Browse);
    EXPECT_FALSE(always->isReadOnly());
    EXPECT_TRUE(locked->isReadOnly()); // browsing, not editable at all times

    focus(locked);
    QTest::keyClicks(locked, "X");
    EXPECT_EQ(table.state(), dbf::State::Browse);
    EXPECT_EQ(locked->text(), QStringLiteral("MEIER"));

    focus(always);
    // Moves the cursor to the end without selecting, so the s is appended: Meier becomes Meiers.
    always->end(false);
    QTest::keyClicks(always, "s");
    EXPECT_EQ(table.state(), dbf::State::Edit);
    EXPECT_EQ(table.text("NAME"), QStringLiteral("Meiers"));
    // Once the record is in edit state, every bound control becomes writable, not only the
    // auto-edit one.
    EXPECT_FALSE(locked->isReadOnly()); // the record is being changed now
    table.post();
    EXPECT_EQ(stored("NAME"), QStringLiteral("Meiers"));

    // Locked fields (an entry page while browsing) refuse typing even in edit state.
    always->setLocked(true);
    table.edit();
    EXPECT_TRUE(always->isReadOnly());
    focus(always);
    QTest::keyClicks(always, "x");
    EXPECT_EQ(table.text("NAME"), QStringLiteral("Meiers"));
    table.cancel();
}

// Typed values must reach the record at post even though focus never leaves the last field, and
// valid input must raise no prompt.
TEST_F(BoundFields, WhatIsTypedIsInTheRecordWhenTheHandlePosts) {
    auto* name = add(new ui::DbEdit(&table, "NAME"));
    auto* amount = add(new ui::DbEdit(&table, "BETRAG"));
    auto* date = add(new ui::DbEdit(&table, "DATUM"));
    auto* memo = add(new ui::DbMemo(&table, "NOTIZ"));
    show();
    table.edit();
    focus(amount);
    amount->selectAll();
    // A thousands dot and a decimal comma, in the German style, parse to 1999.95.
    QTest::keyClicks(amount, "1.999,95");
    focus(date);
    date->selectAll();
    QTest::keyClicks(date, "31.12.2025");
    focus(memo);
    memo->selectAll();
    QTest::keyClicks(memo, "Neu");
    // Ctrl+Return starts a new line instead of moving on; this memo is expected back from the file
    // with a plain line feed.
    QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(memo, "Text");
    focus(name);
    name->selectAll();
    QTest::keyClicks(name, "Neumann");
    // The focus is still in the field: no leaving, no Enter, the handle posts directly.
    table.post();
    EXPECT_EQ(stored("NAME"), QStringLiteral("Neumann"));
    dbf::Table other(path);
    other.open();
    other.first();
    EXPECT_DOUBLE_EQ(other.number("BETRAG"), 1999.95);
    EXPECT_EQ(other.date("DATUM"), QDate(2025, 12, 31));
    EXPECT_EQ(other.text("NOTIZ"), QStringLiteral("Neu\nText"));
    // None of the four values raised an error box.
    EXPECT_TRUE(prompter.entries().empty());
}

// Upper-case mode converts each typed letter, keeps other characters, and cuts input at the
// field's width of 10.
TEST_F(BoundFields, UpperCaseFieldsStoreCapitals) {
    auto* key = add(new ui::DbEdit(&table, "KUNDE"));
    key->setUpperCase(true);
    show();
    table.edit();
    focus(key);
    key->selectAll();
    QTest::keyClicks(key, "o'neil x");
    EXPECT_EQ(key->text(), QStringLiteral("O'NEIL X"));
    EXPECT_EQ(table.text("KUNDE"), QStringLiteral("O'NEIL X"));
    // No more than the field's width can be typed.
    QTest::keyClicks(key, "YZ1234");
    // Eight characters are already in, so only Y and Z fit in the remaining two places.
    EXPECT_EQ(table.text("KUNDE"), QStringLiteral("O'NEIL XYZ"));
    table.post();
}

// Invalid text is caught when focus leaves. The error goes to the scripted prompter, focus returns
// to the control with the text kept, and the field keeps its old value.
TEST_F(BoundFields, TextThatIsNoValueShowsTheErrorBoxAndStoresNothingHalfTyped) {
    auto* amount = add(new ui::DbEdit(&table, "BETRAG"));
    auto* date = add(new ui::DbEdit(&table, "DATUM"));
    auto* name = add(new ui::DbEdit(&table, "NAME"));
    show();
    table.edit();
    focus(amount);
    amount->selectAll();
    QTest::keyClicks(amount, "12,5,3x"); // the letter never gets in
    EXPECT_EQ(amount->text(), QStringLiteral("12,5,3"));
    // Leaving triggers the check that reports 12,5,3 and puts focus back on amount.
    focus(name);
    ASSERT_EQ(prompter.entries().size(), 1u);
    EXPECT_EQ(prompter.entries()[0].text, QStringLiteral("'12,5,3' ist kein gültiger Gleitkommawert."));
    EXPECT_EQ(prompter.entries()[0].icon, store::Icon::Error);
    EXPECT_EQ(amount->text(), QStringLiteral("12,5,3")); // kept for correcting
    EXPECT_EQ(QApplication::focusWidget(), amount);      // where the user corrects it
    EXPECT_DOUBLE_EQ(table.number("BETRAG"), 1234.5);    // not the half-typed 12,5
    amount->selectAll();
    QTest::keyClicks(amount, "1234,5");

    focus(date);
    date->selectAll();
    // A date that does not exist is refused on leaving, the same way as the bad number.
    QTest::keyClicks(date, "31.02.2026");
    focus(name);
    ASSERT_EQ(prompter.entries().size(), 2u);
    EXPECT_EQ(prompter.entries()[1].text, QStringLiteral("'31.02.2026' ist kein gültiges Datum."));
    EXPECT_EQ(date->text(), QStringLiteral("31.02.2026"));
    EXPECT_EQ(QApplication::focusWidget(), date);
    EXPECT_EQ(table.date("DATUM"), QDate(2026, 3, 5));
    date->selectAll();
    QTest::keyClicks(date, "05.03.2026");
    table.post();
    dbf::Table other(path);
    other.open();
    other.first();
    EXPECT_DOUBLE_EQ(other.number("BETRAG"), 1234.5);
    EXPECT_EQ(other.date("DATUM"), QDate(2026, 3, 5));
    // Emptying a number or a date empties the field.
    table.edit();
    focus(amount);
    amount->clear();
    // A single space makes the number text blank, and it is posted as a blank field, not as zero.
    QTest::keyClicks(amount, " ");
    focus(date);
    date->selectAll();
    QTest::keyClick(date, Qt::Key_Delete);
    // Leaving date writes its emptied text as an invalid date before the post.
    focus(name);
    table.post();
    EXPECT_TRUE(table.field("BETRAG").isBlank());
    EXPECT_FALSE(table.date("DATUM").isValid());
}

// A memo bound to a 12-wide character field counts a line break as two places, CR and LF, and
// stops input once the field is full.
TEST_F(BoundFields, MemoOverACharacterFieldTakesNoMoreThanItsWidth) {
    auto* memo = add(new ui::DbMemo(&table, "ZEILEN"));
    show();
    table.edit();
    focus(memo);
    QTest::keyClicks(memo, "abcde");
    // Shift+Return inserts a line break, which the field stores as CR LF and the memo shows as a
    // line feed.
    QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(memo, "fghijklmn"); // 5 + CR LF + 5 fill the 12 places
    EXPECT_EQ(table.text("ZEILEN"), QStringLiteral("abcde\r\nfghij"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("abcde\nfghij"));
    table.post();
    EXPECT_EQ(stored("ZEILEN"), QStringLiteral("abcde\r\nfghij"));
}

// A click while browsing changes neither the box nor the field. In edit state a click writes J or
// N to a character field and true to a logical field.
TEST_F(BoundFields, CheckBoxWritesItsMarkOnlyWhenTheRecordMayChange) {
    auto* mark = add(new ui::DbCheckBox("Titel", &table, "TITEL"));
    auto* flag = add(new ui::DbCheckBox("OK", &table, "OK"));
    show();
    ASSERT_TRUE(mark->isChecked());
    mark->click(); // browsing: nothing changes
    EXPECT_TRUE(mark->isChecked());
    EXPECT_EQ(table.state(), dbf::State::Browse);
    table.edit();
    mark->click();
    flag->click();
    EXPECT_FALSE(mark->isChecked());
    EXPECT_EQ(table.text("TITEL"), QStringLiteral("N"));
    EXPECT_TRUE(table.field("OK").boolean());
    // Locking refuses the click even in edit state.
    mark->setLocked(true);
    mark->click();
    EXPECT_EQ(table.text("TITEL"), QStringLiteral("N"));
    table.post();
    EXPECT_EQ(stored("TITEL"), QStringLiteral("N"));
    // Editable at all times: a click puts the record into edit state.
    mark->setLocked(false);
    // With auto-edit the click itself starts edit state and writes J; cancel drops it, and the box
    // shows the stored N again.
    mark->setAutoEdit(true);
    mark->click();
    EXPECT_EQ(table.state(), dbf::State::Edit);
    EXPECT_EQ(table.text("TITEL"), QStringLiteral("J"));
    table.cancel();
    EXPECT_FALSE(mark->isChecked());
}

TEST_F(BoundFields, EnterInABoundFieldMovesOnAndKeepsTheValue) {
    auto* name = add(new ui::DbEdit(&table, "NAME"));
    auto* amount = add(new ui::DbEdit(&table, "BETRAG"));
    ui::setDisplayFormat(table, "BETRAG", "0.00");
    // refresh is needed because the pattern was set after the control had read the field.
    amount->refresh();
    show();
    table.edit();
    focus(amount);
    amount->selectAll();
    QTest::keyClicks(amount, "7,5");
    // Enter leaves the field; leaving stores 7,5 as 7.5 and formats it with the handle's 0.00
    // pattern as 7,50.
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), amount);
    EXPECT_EQ(amount->text(), QStringLiteral("7,50"));
    EXPECT_DOUBLE_EQ(table.number("BETRAG"), 7.5);
    EXPECT_EQ(name->text(), QStringLiteral("Meier"));
    table.post();
}

} // namespace
