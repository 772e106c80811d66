/*
 * Drives ui::NumericEdit through its value setter, typed keys and focus changes, checking the
 * shown text with its decimal comma and the kept value rounded to the set decimals.
 */
#include "qstring_printer.h"
#include "ui/numericedit.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(NumericEdit, ShowsTheValueWithItsDecimalsRoundedAsTheProgramRounds) {
    ui::NumericEdit e;
    struct Case {
        int decimals;
        double value;
        const char* shown;
        double kept;
    };
    // 2.675 has no exact double and lies just below it, yet must show "2,68"; -0.004 rounds to
    // zero and shows no minus sign; -1.005 rounds away from zero to -1,01.
    const Case cases[] = {{2, 2.675, "2,68", 2.68}, {3, 12.5, "12,500", 12.5},
                          {2, -0.004, "0,00", 0.0}, {2, 1234.5, "1234,50", 1234.5},
                          {0, 2.5, "3", 3.0},       {2, -1.005, "-1,01", -1.01}};
    for (const Case& c : cases) {
        e.setDecimals(c.decimals);
        e.setValue(c.value);
        EXPECT_EQ(e.text(), QString::fromUtf8(c.shown)) << c.value;
        EXPECT_DOUBLE_EQ(e.value(), c.kept) << c.value;
    }
}

TEST(NumericEdit, TakesTypedNumbersAndRefusesLetters) {
    QWidget w;
    auto* e = new ui::NumericEdit(&w);
    auto* other = new ui::NumericEdit(&w);
    e->setDecimals(3);
    w.show();
    QApplication::setActiveWindow(&w);
    QSignalSpy changed(e, &ui::NumericEdit::valueChanged);
    e->setFocus();
    e->selectAll();
    // The dot passes as a thousands separator; once the field is left, the text is rebuilt without
    // it and 1234.5678 is rounded to three decimals, 1234.568.
    QTest::keyClicks(e, QStringLiteral("1.234,5678abc"));
    EXPECT_EQ(e->text(), QStringLiteral("1.234,5678")); // letters never get in
    other->setFocus();                                  // leaving the field takes the value
    EXPECT_DOUBLE_EQ(e->value(), 1234.568);
    EXPECT_EQ(e->text(), QStringLiteral("1234,568"));
    EXPECT_EQ(changed.count(), 1);
    // Text that is no number leaves the value as it was.
    e->setText(QStringLiteral("1,2,3"));
    // setText clears QLineEdit's edited flag, so it is set again to make commit treat the text as
    // typed.
    e->setModified(true);
    EXPECT_FALSE(e->commit());
    EXPECT_DOUBLE_EQ(e->value(), 1234.568);
    EXPECT_EQ(e->text(), QStringLiteral("1234,568"));
}

TEST(NumericEdit, ReadOnlyRefusesTyping) {
    QWidget w;
    auto* e = new ui::NumericEdit(&w);
    e->setValue(5);
    e->setReadOnly(true);
    w.show();
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("9"));
    EXPECT_EQ(e->text(), QStringLiteral("5,00"));
    EXPECT_DOUBLE_EQ(e->value(), 5.0);
}

} // namespace
