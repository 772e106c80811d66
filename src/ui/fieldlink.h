#pragma once

#include "dbf/table.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace ui {

// The connection of one control to one field of a handle, shared by the data-aware controls. It
// listens to the handle (record moved or read again, field written, state changed), knows whether
// the control may change the field, and puts a browsing record into edit state when the control
// is one of the fields that are "editable at all times".
//
// Controls write into the record as the user types (while the record is being entered or changed),
// so a post of the handle, whoever triggers it, always carries what the user sees.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);

    void bind(dbf::Table* table, const QString& field);
    dbf::Table* table() const { return table_; }
    QString fieldName() const { return field_; }
    int fieldIndex() const; // -1 when the handle is closed or does not know the field

    // Locked is the read-only state the entry pages set while browsing.
    void setLocked(bool locked);
    bool locked() const { return locked_; }
    // Typing puts a browsing record into edit state.
    void setAutoEdit(bool on);
    bool autoEdit() const { return autoEdit_; }

    // A record the control shows only when the condition holds (a window that shows one job shows
    // nothing of the record another handler left current); without one every current record.
    void setRecordCondition(std::function<bool(dbf::Table&)> condition);

    // The handle is open, knows the field and has a current record the control may show.
    bool hasRecord() const;
    bool editing() const; // the record is in edit or insert state
    // The user may change the field now.
    bool canModify() const;

    // Call before writing a user's change: puts a browsing record into edit state when the field
    // is editable at all times. Returns false when the field cannot be written now.
    bool prepareWrite();

    // Marks the control's own write, so that the change signal it causes does not reload the
    // control while the user types.
    class WriteScope {
    public:
        explicit WriteScope(FieldLink& link) : link_(link) { ++link_.writing_; }
        ~WriteScope() { --link_.writing_; }
        WriteScope(const WriteScope&) = delete;
        WriteScope& operator=(const WriteScope&) = delete;

    private:
        FieldLink& link_;
    };
    bool writing() const { return writing_ > 0; }

signals:
    void reload();          // the control shows the field again
    void editableChanged(); // canModify() may have changed

private:
    void onFieldChanged(int index);
    void onStateChanged();

    QPointer<dbf::Table> table_;
    QString field_;
    bool locked_ = false;
    bool autoEdit_ = false;
    int writing_ = 0;
    std::function<bool(dbf::Table&)> condition_;
    QMetaObject::Connection moved_, changed_, state_;
};

} // namespace ui
