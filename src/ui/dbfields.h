#pragma once

#include "datefield.h"
#include "displayformat.h"
#include "fieldlink.h"
#include "text/marks.h"

#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace dbf {
class Table;
}

namespace ui {

// A data-aware edit field over a character, numeric or date field. It shows the field of the handle's current
// record: character fields as they are, numeric fields in their display format (the handle's, or one set on
// the control) while the field does not have the focus and as a plain number while it is typed in, date
// fields as dd.MM.yyyy. What the user types goes into the record at once while the record is being entered or
// changed; a number or date that is not complete yet is written when it becomes one, and leaving the field
// with text that is no number or date shows the standard error box.
class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);
    DbEdit(dbf::Table* table, const QString& field, QWidget* parent = nullptr);

    void bind(dbf::Table* table, const QString& field);
    dbf::Table* table() const { return link_.table(); }
    QString fieldName() const { return link_.fieldName(); }

    // The read-only state of an entry page that locks its fields while browsing.
    void setLocked(bool locked) { link_.setLocked(locked); }
    bool isLocked() const { return link_.locked(); }
    // Typing puts the record into edit state (fields that are editable at all times).
    void setAutoEdit(bool on) { link_.setAutoEdit(on); }
    bool autoEdit() const { return link_.autoEdit(); }
    // Letters typed appear and are stored in capitals.
    void setUpperCase(bool on);
    bool upperCase() const { return upperCase_; }
    // A display format of this control, used instead of the handle's.
    void setDisplayFormat(const QString& pattern);

    // The control shows (and writes) the record only while the condition holds.
    void setRecordCondition(std::function<bool(dbf::Table&)> condition) {
        link_.setRecordCondition(std::move(condition));
    }

    // Shows the record's value again, discarding text that was not written.
    void refresh();
    // Writes the text into the record now. Shows the standard error box and returns false when the
    // text is no value of the field; true when nothing needed writing.
    bool commit();
    // The text is not a value of the field (and was therefore not written).
    bool hasInvalidInput() const { return invalid_; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onTextEdited(const QString& text);
    void updateEditable();
    void updateKind();
    bool write(const QString& text, bool finishing);
    QString editText() const;

    FieldLink link_;
    DisplayFormat format_;
    bool upperCase_ = false;
    bool invalid_ = false;
    // The value the field had when the control last loaded it: text that is no value puts it back,
    // so that a post never stores a half-typed number.
    bool originBlank_ = true;
    double originNumber_ = 0;
    QDate originDate_;
    char kind_ = 0; // field type letter of the bound field, 0 when unknown
    WholeTextEntry wholeEntry_;
};

// A data-aware memo over a memo or character field. Line breaks are stored as CR LF, as the
// files of the system hold them (memo fields get them from the table component, character fields
// from here); a character field takes no more text than its width.
class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);
    DbMemo(dbf::Table* table, const QString& field, QWidget* parent = nullptr);

    void bind(dbf::Table* table, const QString& field);
    dbf::Table* table() const { return link_.table(); }
    QString fieldName() const { return link_.fieldName(); }
    void setLocked(bool locked) { link_.setLocked(locked); }
    bool isLocked() const { return link_.locked(); }
    void setAutoEdit(bool on) { link_.setAutoEdit(on); }
    bool autoEdit() const { return link_.autoEdit(); }

    // The text as stored (CR LF line breaks) and as shown.
    static QString toStored(const QString& shown);
    static QString toShown(const QString& stored);

    void setRecordCondition(std::function<bool(dbf::Table&)> condition) {
        link_.setRecordCondition(std::move(condition));
    }
    void refresh();

private:
    void onContentsChanged();
    void updateEditable();

    FieldLink link_;
    bool loading_ = false;
    QString shown_; // the text last loaded or written, to undo what does not fit
};

// A data-aware check box over a logical field or a character mark ("J"/"N" by default).
class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget* parent = nullptr);
    DbCheckBox(const QString& caption, dbf::Table* table, const QString& field, QWidget* parent = nullptr);

    void bind(dbf::Table* table, const QString& field);
    dbf::Table* table() const { return link_.table(); }
    QString fieldName() const { return link_.fieldName(); }
    void setLocked(bool locked) { link_.setLocked(locked); }
    bool isLocked() const { return link_.locked(); }
    void setAutoEdit(bool on) { link_.setAutoEdit(on); }
    // The texts written into a character field for checked and unchecked.
    void setValues(const QString& checked, const QString& unchecked);

    void setRecordCondition(std::function<bool(dbf::Table&)> condition) {
        link_.setRecordCondition(std::move(condition));
    }
    void refresh();

protected:
    void nextCheckState() override;

private:
    FieldLink link_;
    QString checkedValue_ = text::yesNo(true);
    QString uncheckedValue_ = text::yesNo(false);
};

} // namespace ui
