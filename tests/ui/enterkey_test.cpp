/*
 * Exercises the application-wide Enter-key filter on plain Qt widgets. Return and keypad Enter
 * move focus to the next control in tab order instead of editing, pressing a button or accepting a
 * dialog. Ctrl or Shift with Return still breaks lines in a plain-text memo. Each test builds its
 * own window, installs the filter, activates the window and drives keys through QTest. A dialog
 * can opt out per window, and Qt's own print dialog keeps its usual handling.
 */
#include "qstring_printer.h"
#include "ui/enterkey.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A window with two line edits around a memo, and a button at the end.
struct Form {
    // Declared first so it exists before the children that take it as parent; window owns and
    // deletes them.
    QWidget window;
    QLineEdit* first = new QLineEdit(&window);
    QPlainTextEdit* memo = new QPlainTextEdit(&window);
    QLineEdit* second = new QLineEdit(&window);
    QPushButton* button = new QPushButton(QStringLiteral("&Speichern"), &window);

    // The children were created in the order first, memo, second, button, which is the tab order
    // the tests expect focus to follow.
    Form() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(memo);
        layout->addWidget(second);
        layout->addWidget(button);
        ui::EnterKeyFilter::install();
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

// processEvents delivers the focus change before the next key click.
void focus(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

TEST(EnterKey, MovesFromEditFieldToNextControlInTabOrder) {
    Form f;
    focus(f.first);
    ASSERT_EQ(QApplication::focusWidget(), f.first);
    f.first->setText(QStringLiteral("Meier"));
    // Both the main Return key and keypad Enter, which carries KeypadModifier, must move on; focus
    // is reset to first before each key.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        focus(f.first);
        QTest::keyClick(f.first, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(QApplication::focusWidget(), f.memo) << key;
        EXPECT_EQ(f.first->text(), QStringLiteral("Meier"));
    }
    // The memo, too, hands the focus on and keeps its text unchanged.
    f.memo->setPlainText(QStringLiteral("Zeile"));
    QTest::keyClick(f.memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.second);
    EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("Zeile"));
}

// Both modifiers must insert a line break and keep focus in the memo.
TEST(EnterKey, CtrlOrShiftEnterStartsANewLineInAMemo) {
    Form f;
    focus(f.memo);
    QTest::keyClicks(f.memo, QStringLiteral("Erste"));
    QTest::keyClick(f.memo, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(f.memo, QStringLiteral("Zweite"));
    QTest::keyClick(f.memo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(f.memo, QStringLiteral("Dritte"));
    EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("Erste\nZweite\nDritte"));
    EXPECT_EQ(QApplication::focusWidget(), f.memo);
}

// Return on a focused button neither clicks it nor leaves focus there; the button is last, so
// focus wraps to first.
TEST(EnterKey, OnAButtonMovesOnWithoutPressingIt) {
    Form f;
    int clicks = 0;
    QObject::connect(f.button, &QPushButton::clicked, [&] { ++clicks; });
    focus(f.button);
    ASSERT_EQ(QApplication::focusWidget(), f.button);
    QTest::keyClick(f.button, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(QApplication::focusWidget(), f.first); // wraps round to the first control
}

// With OK as the default button, Return and keypad Enter on the fields and on the buttons only
// move focus, so the dialog stays open and its result stays Rejected.
TEST(EnterKey, NeverClosesADialogOrPressesItsDefaultButton) {
    ui::EnterKeyFilter::install();
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* name = new QLineEdit(&dialog);
    auto* city = new QLineEdit(&dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(name);
    layout->addWidget(city);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    focus(name);

    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), city);
    QTest::keyClick(city, Qt::Key_Return);
    ASSERT_TRUE(dialog.isVisible());
    // Focus must be somewhere in the dialog for the next key click to have a target.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // on the OK button
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Escape still closes it, as before.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(EnterKey, AWindowThatOptsOutKeepsItsDefaultButton) {
    ui::EnterKeyFilter::install();
    QDialog dialog;
    // Opting out before the children exist restores plain Enter for this window: Return in the
    // line edit triggers the default OK button, which accepts the dialog.
    ui::setEnterMovesFocus(&dialog, false);
    auto* layout = new QVBoxLayout(&dialog);
    auto* name = new QLineEdit(&dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    layout->addWidget(name);
    layout->addWidget(ok);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    focus(name);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Qt's own dialogs keep Qt's meaning of Enter: in the print dialog's file field as in the file
// dialog, the key reaches the dialog instead of moving the focus; the program's own windows keep
// the rule.
TEST(EnterKey, QtsOwnPrintDialogKeepsItsEnter) {
    ui::EnterKeyFilter::install();
    // Counts Return presses that reach the field itself; returning false lets every event go on.
    struct Seen : QObject {
        int returns = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return)
                ++returns;
            return false;
        }
    };
    QPrinter printer;
    QPrintDialog print(&printer);
    QDialog own;
    auto* ownField = new QLineEdit(&own);
    // A second field gives the dialog a control to move focus to.
    new QLineEdit(&own);
    for (QDialog* d : {static_cast<QDialog*>(&print), &own}) {
        SCOPED_TRACE(d == &own ? "own window" : "print dialog");
        // findChild returns the first line edit found in the print dialog.
        QLineEdit* field = d == &own ? ownField : d->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        Seen seen;
        field->installEventFilter(&seen);
        QTest::keyClick(field, Qt::Key_Return);
        // In the dialog that keeps the rule, the filter takes Return before the field sees it; in
        // the print dialog the field receives it once.
        EXPECT_EQ(seen.returns, d == &own ? 0 : 1);
        field->removeEventFilter(&seen);
    }
}

} // namespace
