/*
 * Binds line edits, plain-text memos and check boxes to one field of a dbf::Table through one
 * FieldLink each. The link's reload signal makes a control load the field of the current record,
 * and editableChanged makes it read-only or editable. User input is written back inside guarded()
 * after prepareWrite() has put the record into edit state. DbEdit writes on every edit, checks
 * numbers and dates against the field kind and keeps the value it loaded last to put back when the
 * text is no value; commit() on leaving the field shows the error box. DbMemo converts line breaks
 * and refuses text beyond a character field's width, and DbCheckBox maps its check state to a
 * logical value or to a pair of texts.
 */
#include "dbfields.h"

#include "datefield.h"
#include "dbf/table.h"
#include "guard.h"
#include "text/format.h"
#include "widgets.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QValidator>

namespace ui {

namespace {

// Lets through what can become a value of the field while it is typed; turns letters into capitals
// for fields entered in capitals.
class FieldValidator : public QValidator {
public:
    FieldValidator(char kind, bool upper, QObject* parent) : QValidator(parent), kind_(kind), upper_(upper) {}

    // For numeric kinds each character must be a digit, one of , . - + and space, the euro sign or
    // a no-break space, the characters a formatted number can show. Their order is not checked, so
    // a text such as "1-," is Acceptable and the parse in DbEdit::write decides.
    State validate(QString& input, int&) const override {
        if (kind_ == 'N' || kind_ == 'F') {
            for (QChar c : input)
                if (!c.isDigit() && !QStringLiteral(",.-+ ").contains(c) && c != QChar(0x20AC) &&
                    c != QChar(0x00A0))
                    return Invalid;
            return Acceptable;
        }
        // Dates allow only digits and points: "5.4.26" passes, "5/4" is Invalid.
        if (kind_ == 'D') {
            for (QChar c : input)
                if (!c.isDigit() && c != QLatin1Char('.')) return Invalid;
            return Acceptable;
        }
        // Other kinds are never refused; with upper set the text is changed in place, so the edit
        // shows the capitals as they are typed.
        if (upper_) input = input.toUpper();
        return Acceptable;
    }

private:
    // The type letter of the bound field, 0 when there is none; 0 falls through to the character
    // branch.
    char kind_;
    bool upper_;
};

} // namespace

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent) {
    connect(&link_, &FieldLink::reload, this, &DbEdit::refresh);
    connect(&link_, &FieldLink::editableChanged, this, &DbEdit::updateEditable);
    connect(this, &QLineEdit::textEdited, this, &DbEdit::onTextEdited);
    // Without a table canModify() is false, so an unbound edit starts read-only.
    updateEditable();
}

DbEdit::DbEdit(dbf::Table* table, const QString& field, QWidget* parent) : DbEdit(parent) {
    bind(table, field);
}

void DbEdit::bind(dbf::Table* table, const QString& field) {
    link_.bind(table, field);
}

void DbEdit::setUpperCase(bool on) {
    upperCase_ = on;
    // Deleting the validator makes updateKind() build a new one with the changed upper flag even
    // when the kind is the same, because its early return needs an existing validator.
    delete validator();
    setValidator(nullptr);
    updateKind();
    refresh();
}

void DbEdit::setDisplayFormat(const QString& pattern) {
    format_ = DisplayFormat::parse(pattern);
    refresh();
}

void DbEdit::updateKind() {
    const int index = link_.fieldIndex();
    char kind = 0;
    int width = 0;
    if (index >= 0) {
        // The field type's enum value is used as the type letter that the code compares below.
        const dbf::FieldDef& def = link_.table()->fields()[static_cast<size_t>(index)];
        kind = static_cast<char>(def.type);
        width = def.width;
    }
    // The validator is rebuilt only when the kind changes or none exists, since refresh() calls
    // this on every reload.
    if (kind == kind_ && validator()) return;
    kind_ = kind;
    delete validator();
    setValidator(new FieldValidator(kind_, upperCase_, this));
    // A character field takes no more than its width; numbers and dates are checked when written.
    setMaxLength(kind_ == 'C' && width > 0 ? width : 32767);
    setAlignment((kind_ == 'N' || kind_ == 'F') ? Qt::AlignRight | Qt::AlignVCenter
                                                : Qt::AlignLeft | Qt::AlignVCenter);
}

QString DbEdit::editText() const {
    dbf::Table* t = link_.table();
    // This is the field's own text without display format; it is empty without a current record.
    if (!link_.hasRecord()) return {};
    return t->field(link_.fieldIndex()).text();
}

void DbEdit::refresh() {
    updateKind();
    invalid_ = false;
    dbf::Table* t = link_.table();
    QString shown;
    // It starts as blank, so a control with no record puts an empty value back on invalid input.
    originBlank_ = true;
    if (t && link_.hasRecord()) {
        // With the focus the plain field text is shown, so a reload while typing does not put a
        // formatted number into the text being edited.
        shown = hasFocus() ? editText() : ui::displayText(*t, link_.fieldName(), format_);
        const dbf::Field field = t->field(link_.fieldIndex());
        originBlank_ = field.isBlank();
        // A damaged field keeps the previous origin values, so invalid text never puts back a
        // value made of damaged data.
        if (!field.isDamaged()) {
            if (kind_ == 'N' || kind_ == 'F') originNumber_ = field.number();
            if (kind_ == 'D') originDate_ = field.date();
        }
    }
    // Comparing first keeps the cursor and selection when the text is the same.
    if (shown != text()) {
        setText(shown);
        // A text longer than the field shows its beginning ("Nordhessische …"), not its end.
        if (!hasFocus()) setCursorPosition(0);
    }
    // The text now matches the record, so commit() has nothing to write until the user types
    // again.
    setModified(false);
    updateEditable();
}

void DbEdit::updateEditable() {
    setReadOnly(!link_.canModify());
}

void DbEdit::onTextEdited(const QString& text) {
    write(text, false);
}

// finishing is false for the write on each keystroke and true from commit(); only then does
// invalid text show the error box. Example: a numeric field holds 12.5 and the user types a text
// that text::parse rejects. Each keystroke puts 12.5 back into the record and sets invalid_.
// Leaving the field calls commit(), which writes with finishing true, shows the box and returns
// false.
bool DbEdit::write(const QString& value, bool finishing) {
    // Without a current record there is nothing to write, and that counts as success.
    if (!link_.hasRecord()) return true;
    dbf::Table* t = link_.table();
    const int index = link_.fieldIndex();
    bool written = true;
    const bool ok = guarded([&] {
        // prepareWrite() refuses when the field may not be changed or edit state was not reached;
        // written then becomes false while ok stays true.
        if (!link_.prepareWrite()) {
            written = false;
            return;
        }
        FieldLink::WriteScope scope(link_);
        dbf::Field field = t->field(index);
        // Numbers and dates are judged trimmed, but character text is written untrimmed.
        const QString trimmed = value.trimmed();
        if (kind_ == 'N' || kind_ == 'F') {
            // An emptied numeric field becomes blank, not 0.
            if (trimmed.isEmpty()) {
                field.clear();
            } else {
                bool number = false;
                const double v = text::parse(trimmed, &number);
                if (!number) {
                    invalid_ = true;
                    // The record gets the value loaded last, blank or number, so a post never
                    // stores half-typed text.
                    if (originBlank_)
                        field.clear();
                    else
                        field.setNumber(originNumber_);
                    if (finishing)
                        prompter().error(
                            QStringLiteral("'%1' ist kein gültiger Gleitkommawert.").arg(trimmed));
                    written = false;
                    return;
                }
                field.setNumber(v);
            }
        } else if (kind_ == 'D') {
            if (trimmed.isEmpty()) {
                // An invalid QDate stores an empty date.
                field.setDate(QDate());
            } else {
                const QDate date = text::parseDate(trimmed);
                if (!date.isValid()) {
                    invalid_ = true;
                    field.setDate(originDate_);
                    if (finishing) prompter().error(invalidDateMessage(trimmed));
                    written = false;
                    return;
                }
                field.setDate(date);
            }
        } else {
            field.setText(upperCase_ ? value.toUpper() : value);
        }
        // This is reached only when a value was written; every earlier return leaves invalid_
        // true.
        invalid_ = false;
    });
    // When guarded() reports failure the text is also marked invalid, so leaving the field tries
    // the write again.
    if (!ok) invalid_ = true;
    // prepareWrite() may have changed the record's state, and the state decides read-only.
    updateEditable();
    return ok && written;
}

bool DbEdit::commit() {
    // There is nothing to do when the text is unchanged since the last load or commit and is not
    // marked invalid.
    if (!link_.hasRecord() || (!isModified() && !invalid_)) return true;
    // A read-only field cannot hold user text, so there is nothing to refuse.
    if (!link_.canModify()) return true;
    const bool ok = write(text(), true);
    // The flag is cleared only on success, so a refused text still counts as modified for
    // focusOutEvent and the next commit.
    if (ok) setModified(false);
    return ok;
}

void DbEdit::focusInEvent(QFocusEvent* event) {
    // While typed in, a number shows without its display format.
    if (!invalid_ && link_.hasRecord() && !isModified()) {
        const QString plain = editText();
        if (plain != text()) setText(plain);
    }
    QLineEdit::focusInEvent(event);
    // A date is typed as a whole, as in every date field of the program.
    if (kind_ == 'D' && !isReadOnly()) wholeEntry_.focusIn(*this, event->reason());
}

void DbEdit::keyPressEvent(QKeyEvent* event) {
    // This runs before QLineEdit sees the key, so the key can begin a new date before QLineEdit
    // inserts or refuses it.
    if (kind_ == 'D') WholeTextEntry::beforeKey(*this, *event);
    QLineEdit::keyPressEvent(event);
}

void DbEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    wholeEntry_.mouseReleased(*this);
}

void DbEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Switching to another window or opening a popup such as a menu does not count as leaving the
    // field, so text and state stay for when the focus returns.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    if (cancels(QApplication::focusWidget())) {
        refresh(); // on the way to "Abbrechen": what was typed goes with the rest, unchecked
        return;
    }
    // Only text the user changed, or text already marked invalid, is written.
    if (invalid_ || isModified()) {
        if (!commit()) {
            // The text stays for the user to correct, and so does the focus: after the error box
            // the user types on where the wrong text is.
            // Given back once the focus change under way has ended.
            QTimer::singleShot(0, this, [this] {
                // The focus is taken back only while the control can hold it and the text is still
                // invalid; a refresh in between clears invalid_.
                if (isVisible() && isEnabled() && invalid_) setFocus(Qt::OtherFocusReason);
            });
            return;
        }
    }
    // After a successful commit the field shows its stored value again.
    refresh();
}

// ---------------------------------------------------------------------------------------------

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent) {
    connect(&link_, &FieldLink::reload, this, &DbMemo::refresh);
    connect(&link_, &FieldLink::editableChanged, this, &DbMemo::updateEditable);
    // textChanged also fires for setPlainText; loading_ tells those loads apart from typing.
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::onContentsChanged);
    setTabChangesFocus(true);
    updateEditable();
}

DbMemo::DbMemo(dbf::Table* table, const QString& field, QWidget* parent) : DbMemo(parent) {
    bind(table, field);
}

void DbMemo::bind(dbf::Table* table, const QString& field) {
    link_.bind(table, field);
}

// CR LF is first folded to LF so that existing pairs are not doubled: "a\r\nb\nc" becomes
// "a\nb\nc" and then "a\r\nb\r\nc".
QString DbMemo::toStored(const QString& shown) {
    QString s = shown;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return s;
}

// Both CR LF and a lone CR become LF: "a\r\nb\rc" shows as "a\nb\nc".
QString DbMemo::toShown(const QString& stored) {
    QString s = stored;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

void DbMemo::refresh() {
    QString shown;
    if (link_.hasRecord()) shown = toShown(link_.table()->field(link_.fieldIndex()).text());
    if (shown != toPlainText()) {
        loading_ = true;
        setPlainText(shown);
        loading_ = false;
    }
    // shown_ is updated even when the text was already the same, because it is the baseline for
    // the next change.
    shown_ = shown;
    updateEditable();
}

void DbMemo::updateEditable() {
    setReadOnly(!link_.canModify());
}

void DbMemo::onContentsChanged() {
    if (loading_ || !link_.hasRecord()) return;
    const QString shown = toPlainText();
    // Nothing new has to be written, for example when the text returns to what was loaded.
    if (shown == shown_) return;
    dbf::Table* t = link_.table();
    const int index = link_.fieldIndex();
    const dbf::FieldDef def = t->fields()[static_cast<size_t>(index)];
    // The table component keeps the line breaks of memo fields itself; a character field holds them
    // as they are written.
    const bool character = def.type == dbf::FieldType::Character;
    // A memo field gets the shown text with LF breaks, and the table converts them.
    const QString stored = character ? toStored(shown) : shown;
    // The width counts stored characters, so each line break takes two. With width 10,
    // "abcd\nefgh" stores 10 characters and fits; one more letter makes 11 and is refused.
    if (character && stored.size() > def.width) {
        // Text beyond the width of the field is refused as it is typed, never cut off later.
        QTextCursor cursor = textCursor();
        // The restored text can be shorter than the cursor position, so the position is clamped to
        // its length.
        const int position = std::min(cursor.position(), static_cast<int>(shown_.size()));
        // loading_ keeps the restore from re-entering this handler.
        loading_ = true;
        setPlainText(shown_);
        loading_ = false;
        cursor = textCursor();
        cursor.setPosition(position);
        setTextCursor(cursor);
        return;
    }
    const bool ok = guarded([&] {
        if (!link_.prepareWrite()) return;
        FieldLink::WriteScope scope(link_);
        t->field(index).setText(stored);
        // shown_ moves on only after the write succeeded.
        shown_ = shown;
    });
    // A refused prepareWrite or a failed guarded() leaves shown_ at the old text, which is put
    // back so the memo never shows text the record does not hold.
    if (!ok || shown_ != shown) {
        loading_ = true;
        setPlainText(shown_);
        loading_ = false;
    }
    updateEditable();
}

// ---------------------------------------------------------------------------------------------

DbCheckBox::DbCheckBox(QWidget* parent) : QCheckBox(parent) {
    connect(&link_, &FieldLink::reload, this, &DbCheckBox::refresh);
}

DbCheckBox::DbCheckBox(const QString& caption, dbf::Table* table, const QString& field, QWidget* parent)
    : DbCheckBox(parent) {
    setText(caption);
    bind(table, field);
}

void DbCheckBox::bind(dbf::Table* table, const QString& field) {
    link_.bind(table, field);
}

void DbCheckBox::setValues(const QString& checked, const QString& unchecked) {
    checkedValue_ = checked;
    uncheckedValue_ = unchecked;
    refresh();
}

void DbCheckBox::refresh() {
    bool on = false;
    if (link_.hasRecord()) {
        dbf::Field field = link_.table()->field(link_.fieldIndex());
        // A logical field gives its boolean. Any other field is checked only when its trimmed text
        // equals the checked text, ignoring case; any other text counts as unchecked.
        if (field.def().type == dbf::FieldType::Logical)
            on = field.boolean();
        else
            on = field.text().trimmed().compare(checkedValue_, Qt::CaseInsensitive) == 0;
    }
    setChecked(on);
}

// This replaces the toggle of QCheckBox, so a click changes the box only through the record.
void DbCheckBox::nextCheckState() {
    if (!link_.canModify()) return; // locked, or the record is not being changed
    const bool on = !isChecked();
    guarded([&] {
        if (!link_.prepareWrite()) return;
        FieldLink::WriteScope scope(link_);
        dbf::Field field = link_.table()->field(link_.fieldIndex());
        if (field.def().type == dbf::FieldType::Logical)
            field.setBoolean(on);
        else
            field.setText(on ? checkedValue_ : uncheckedValue_);
        // The box changes only after the field was set; when prepareWrite() refuses or guarded()
        // fails, it stays as it was.
        setChecked(on);
    });
}

} // namespace ui
