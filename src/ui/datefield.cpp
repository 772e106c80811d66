/*
 * Provides a date entry in dd.MM.yyyy form with a popup calendar. Typed text is checked only in
 * commit, which runs on focus loss, on the up and down arrows and before the calendar opens. show
 * writes text without marking it modified, and takeDate stores the date and signals a change.
 * WholeTextEntry holds the select-all behaviour the field uses on focus, on mouse release and
 * before typing.
 */
#include "ui/datefield.h"

#include "text/clock.h"
#include "text/format.h"
#include "ui/prompter.h"
#include "ui/widgets.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTimer>

namespace ui {

namespace {

// Ten characters long, which matches the validator's limit of ten digits or dots.
const QString dateFormat = QStringLiteral("dd.MM.yyyy");

// The calendar behind a date field's button: a popup that closes on Escape and on a click outside;
// a click on a day or Enter takes that day.
class CalendarPopup : public QCalendarWidget {
public:
    // As a Qt::Popup it closes when the user clicks outside it, and WA_DeleteOnClose deletes it
    // once closed, so each opening builds a new one.
    explicit CalendarPopup(QWidget* parent) : QCalendarWidget(parent) {
        setWindowFlags(Qt::Popup);
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("Kalender"));
        setFirstDayOfWeek(Qt::Monday);
        setGridVisible(true);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QCalendarWidget::keyPressEvent(event);
    }
};

} // namespace

QString invalidDateMessage(const QString& typed) {
    return QStringLiteral("'%1' ist kein gültiges Datum.").arg(typed.trimmed());
}

void WholeTextEntry::focusIn(QLineEdit& edit, Qt::FocusReason reason) {
    // A mouse press would place the cursor and undo a selection made now, so selecting waits for
    // the release. Coming back from another window or a popup leaves the selection as it was.
    if (reason == Qt::MouseFocusReason)
        selectOnRelease_ = true;
    else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        edit.selectAll();
}

void WholeTextEntry::mouseReleased(QLineEdit& edit) {
    // Only the first release after a mouse focus selects; later clicks place the cursor as usual.
    if (!selectOnRelease_) return;
    selectOnRelease_ = false;
    edit.selectAll();
}

void WholeTextEntry::beforeKey(QLineEdit& edit, const QKeyEvent& key) {
    const QString typed = key.text();
    if (typed.size() != 1 || !(typed[0].isDigit() || typed[0] == QLatin1Char('.'))) return;
    if (edit.hasSelectedText() || edit.isReadOnly()) return;
    // With a full valid date in the field and no selection, the validator would refuse an eleventh
    // character, so selecting all lets the key replace the date. Example: "01.02.2024" followed by
    // typing "5" becomes "5".
    if (edit.text().size() >= 10 && text::parseDate(edit.text()).isValid()) edit.selectAll();
}

DateField::DateField(QWidget* parent) : QLineEdit(parent) {
    // Accepts only digits and dots, at most ten of them; whether they form a date is checked in
    // commit.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,10}")), this));
    QAction* open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("KalenderButton"));
    open->setToolTip(QStringLiteral("Kalender (Alt+Pfeil unten)"));
    connect(open, &QAction::triggered, this, &DateField::showCalendar);
    // Room for the whole date beside the calendar button.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 40);
}

void DateField::show(const QDate& date) {
    setText(date.isValid() ? date.toString(dateFormat) : QString());
    // Clearing the modified flag means commit does not parse this text again.
    setModified(false);
}

void DateField::takeDate(const QDate& date) {
    show(date);
    // The text is rewritten even when the date is unchanged, which undoes any typing; dateChanged
    // fires only for a new date.
    if (date == date_) return;
    date_ = date;
    emit dateChanged(date_);
}

void DateField::setDate(const QDate& date) {
    if (!date.isValid()) return;
    takeDate(date);
}

bool DateField::commit() {
    // Text set by show counts as unmodified and needs no check.
    if (!isModified()) return true;
    const QString typed = text().trimmed();
    if (typed.isEmpty()) {
        show(date_); // a date field always holds a date
        return true;
    }
    const QDate date = text::parseDate(typed);
    if (!date.isValid()) {
        prompter().error(invalidDateMessage(typed));
        // The wrong text stays in the field, and date_ keeps the last good date.
        return false;
    }
    takeDate(date);
    return true;
}

void DateField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    entry_.focusIn(*this, event->reason());
}

void DateField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Focus moving to another window or a popup does not count as leaving the field, so nothing is
    // checked yet.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    if (cancels(QApplication::focusWidget())) {
        show(date_); // on the way to "Abbrechen": nothing typed is checked
        return;
    }
    if (!commit()) {
        // The wrong text stays for the user to correct, and so does the focus, given back once the
        // focus change under way has ended.
        QTimer::singleShot(0, this, [this] {
            // Skipped if the field was hidden or disabled in the meantime, or if its text has
            // already been reset.
            if (isVisible() && isEnabled() && isModified()) setFocus(Qt::OtherFocusReason);
        });
    }
}

void DateField::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    entry_.mouseReleased(*this);
}

void DateField::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier is dropped so the arrow keys of the number pad work as well.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Down && mods == Qt::AltModifier) ||
        (event->key() == Qt::Key_F4 && mods == Qt::NoModifier)) {
        showCalendar();
        return;
    }
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && mods == Qt::NoModifier) {
        // The typed text is committed first, so the step starts from it; for example 28.02.2024
        // with Up becomes 29.02.2024. A field that never held a date does not step.
        if (commit() && date_.isValid()) {
            setDate(date_.addDays(event->key() == Qt::Key_Up ? 1 : -1));
            selectAll();
        }
        return;
    }
    WholeTextEntry::beforeKey(*this, *event);
    QLineEdit::keyPressEvent(event);
}

QCalendarWidget* DateField::calendar() const {
    // Only a visible popup counts, so once a calendar has closed a new one can open.
    auto* c = qobject_cast<QCalendarWidget*>(calendar_.data());
    return c && c->isVisible() ? c : nullptr;
}

void DateField::showCalendar() {
    if (!isEnabled() || isReadOnly() || calendar()) return;
    // Committing first lets the calendar open on the date just typed, and an invalid entry keeps
    // it closed.
    if (!commit()) return;
    auto* popup = new CalendarPopup(this);
    popup->setSelectedDate(date_.isValid() ? date_ : text::today());
    const auto take = [this, popup](const QDate& date) {
        popup->close();
        // PopupFocusReason keeps focusIn from selecting, so the selectAll below runs after the new
        // date is shown.
        setFocus(Qt::PopupFocusReason);
        takeDate(date);
        selectAll();
        emit editingFinished(); // closing the calendar counts as leaving the field
    };
    // Both a mouse click and activated, which Enter sends, take the day.
    connect(popup, &QCalendarWidget::clicked, this, take);
    connect(popup, &QCalendarWidget::activated, this, take);
    popup->adjustSize();
    // Opens just below the field's left edge, in screen coordinates because the popup is a window
    // of its own.
    popup->move(mapToGlobal(rect().bottomLeft()));
    calendar_ = popup;
    popup->show();
    popup->setFocus(Qt::PopupFocusReason);
}

} // namespace ui
