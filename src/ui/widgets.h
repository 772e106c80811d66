#pragma once

#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <initializer_list>

class QAbstractButton;
class QLabel;

namespace ui {

class DateField;
class StringGrid;

// A button of a window under the program's control name. Buttons are never "default": Enter
// moves to the next control and never presses a button or closes a window.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, const QString& hint = {});

// The button that cancels its window ("Abbrechen", "Abbruch"). Leaving a field for it never
// checks what was typed there: a wrong entry is dropped with the rest, never shown as an error
// that keeps the user from cancelling.
QPushButton* makeCancelButton(QWidget* parent, const QString& name, const QString& text,
                              const QString& hint = {});
void markAsCancel(QAbstractButton* button);
// Whether the control is such a button (the focus is going to it).
bool cancels(const QWidget* control);

// A search field whose letters appear in capitals as they are typed, the cursor staying where it
// was (the keys it is compared with are kept in capitals).
QLineEdit* makeUpperCaseEdit(QWidget* parent, const QString& name, const QString& hint = {});

// A list of found records: a click chooses a whole row, nothing is typed into it.
StringGrid* makeListGrid(QWidget* parent, const QString& name, int columns, int rows);

// A window's heading: its text in bold, four points above the window's font.
QLabel* makeHeading(QWidget* parent, const QString& text);

// A date field (DateField: typed as a whole, or picked from its calendar) under the program's
// control name; without a date it stays empty until one is set.
DateField* makeDatePicker(QWidget* parent, const QString& name, const QDate& date = {});

// The buttons at the foot of a window, right-aligned in the given order.
QHBoxLayout* makeButtonRow(std::initializer_list<QPushButton*> buttons);

} // namespace ui
