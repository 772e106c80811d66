#pragma once

#include <QDate>
#include <QLineEdit>
#include <QPointer>

class QCalendarWidget;
class QKeyEvent;

namespace ui {

// The text of the standard error box for a typed text that is no date.
QString invalidDateMessage(const QString& typed);

// How a field that holds a date is entered: coming into it by a click or by a key selects the whole
// text, so that a date typed there replaces the one shown instead of being mixed into it. The date
// fields of the program (DateField, and the data-aware DbEdit over a date field) use it.
class WholeTextEntry {
public:
    void focusIn(QLineEdit& edit, Qt::FocusReason reason);
    // After the click that brought the focus in: the click would place the cursor, the whole text
    // is selected instead.
    void mouseReleased(QLineEdit& edit);
    // A digit or point typed into a whole date with nothing selected (the cursor was placed by a
    // second click) begins a new date instead of being refused or mixed in.
    static void beforeKey(QLineEdit& edit, const QKeyEvent& key);

private:
    bool selectOnRelease_ = false;
};

// The date field of the program: dd.MM.yyyy, typed as a whole (also 5.4.26) or picked from the
// calendar behind its button (or Alt+Down, F4). A typed date counts when the field is left (Tab,
// Enter, a click elsewhere); a text that is no date is refused with the standard error box and the
// focus stays for the correction, an emptied field shows its date again. The arrow keys Up and Down
// move the date by a day.
class DateField : public QLineEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    QDate date() const { return date_; }
    // Shows the date; dateChanged when it differs from the one shown. An invalid date is ignored.
    void setDate(const QDate& date);
    // Takes what was typed: true when it is a date (or nothing was typed), false after the error box.
    bool commit();
    void showCalendar();
    QCalendarWidget* calendar() const; // while it is shown; else null

signals:
    void dateChanged(const QDate& date);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void show(const QDate& date);
    void takeDate(const QDate& date);

    QDate date_;
    WholeTextEntry entry_;
    QPointer<QWidget> calendar_;
};

} // namespace ui
