/*
 * Opens a second dbf::Table on the file of a main handle and finds records by their physical
 * number. The main handle is opened through the database first, and the side handle takes over its
 * read-only and strict settings. matching switches a filter on and off on the side handle only.
 * findRecord jumps straight to the record when no filter applies and otherwise walks there with
 * walkToRecord.
 */
#include "store/sidehandle.h"

#include "store/database.h"

namespace store {

SideHandle::SideHandle(store::Database& db, const QString& handle) {
    dbf::Table& main = db.openTable(handle);
    table_ = std::make_unique<dbf::Table>(main.path());
    table_->setReadOnly(main.readOnly());
    table_->setStrict(main.strict());
    table_->open();
}

std::vector<int> SideHandle::matching(const QString& field, const QVariant& value) {
    std::vector<int> out;
    table_->setFilter(dbf::Filter::equals(field, value));
    table_->setFiltered(true);
    for (table_->first(); !table_->eof(); table_->next())
        out.push_back(table_->recNo());
    table_->setFiltered(false);
    return out;
}

bool findRecord(dbf::Table& table, int recordNumber) {
    if (recordNumber <= 0) return false;
    if (!table.filtered()) {
        // Without a filter every record that is not deleted is visible in any order.
        if (recordNumber > table.recordCount()) {
            // On a miss the handle is moved past its last record, so eof shows that no record is
            // current.
            table.last();
            if (!table.eof()) table.next();
            return false;
        }
        if (table.goTo(recordNumber) && !table.isDeleted()) return true;
        table.last();
        if (!table.eof()) table.next();
        return false;
    }
    return walkToRecord(table, recordNumber);
}

bool walkToRecord(dbf::Table& table, int recordNumber) {
    table.first();
    while (!table.eof()) {
        if (table.recNo() == recordNumber) return true;
        table.next();
    }
    return false;
}

} // namespace store
