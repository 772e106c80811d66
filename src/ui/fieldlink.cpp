/*
 * Ties a control to one field of a table by name. It turns the table's cursor, field and state
 * signals into reload and editableChanged. It also decides whether there is a current record to
 * show and whether that record may be written. Signals raised while writing() holds cause no
 * reload.
 */
#include "fieldlink.h"

#include "dbf/table.h"

namespace ui {

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::bind(dbf::Table* table, const QString& field) {
    // The connections of an earlier binding are dropped, so the control never reloads for two
    // tables.
    disconnect(moved_);
    disconnect(changed_);
    disconnect(state_);
    table_ = table;
    field_ = field.toUpper();
    if (table) {
        moved_ = connect(table, &dbf::Table::cursorMoved, this, [this] {
            if (!writing()) emit reload();
        });
        changed_ = connect(table, &dbf::Table::fieldChanged, this, &FieldLink::onFieldChanged);
        state_ = connect(table, &dbf::Table::stateChanged, this, &FieldLink::onStateChanged);
    }
    emit reload();
    emit editableChanged();
}

int FieldLink::fieldIndex() const {
    if (!table_ || !table_->isOpen()) return -1;
    return table_->fieldIndex(field_);
}

void FieldLink::setLocked(bool locked) {
    if (locked_ == locked) return;
    locked_ = locked;
    emit editableChanged();
}

void FieldLink::setAutoEdit(bool on) {
    if (autoEdit_ == on) return;
    autoEdit_ = on;
    emit editableChanged();
}

void FieldLink::setRecordCondition(std::function<bool(dbf::Table&)> condition) {
    condition_ = std::move(condition);
    emit editableChanged();
    emit reload();
}

bool FieldLink::hasRecord() const {
    if (fieldIndex() < 0) return false;
    // A current record is one being edited or inserted, or a positioned record while browsing.
    const bool current = table_->editing() || (table_->state() == dbf::State::Browse && table_->recNo() > 0);
    return current && (!condition_ || condition_(*table_));
}

bool FieldLink::editing() const {
    if (!table_) return false;
    return table_->editing();
}

bool FieldLink::canModify() const {
    if (locked_ || !hasRecord()) return false;
    return editing() || autoEdit_;
}

bool FieldLink::prepareWrite() {
    if (!canModify()) return false;
    // edit() runs under a write scope, so its signals do not reload the control that is writing;
    // the result tells whether edit state was reached.
    if (!editing()) {
        WriteScope scope(*this);
        table_->edit();
    }
    return editing();
}

void FieldLink::onFieldChanged(int index) {
    if (writing()) return;
    // A negative index stands for every field.
    if (index < 0 || index == fieldIndex()) emit reload();
}

void FieldLink::onStateChanged() {
    // After post and cancel the record is shown as stored; after open and close it appears or goes.
    if (!writing()) emit reload();
    // This is emitted even while writing, because the state decides read-only.
    emit editableChanged();
}

} // namespace ui
