#pragma once

#include "dbf/table.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace store {

class Database;

// A second handle of its own on a table of the data folder, for lists and look-ups that must not
// move the record, order or filter of the main window's handle. It shares the file with the main
// handle (which is opened first, so the file's look-up indexes stay alive between calls) and sees
// everything posted there. It stands in record order and carries no filter unless given one.
class SideHandle {
public:
    SideHandle(store::Database& db, const QString& handle);
    dbf::Table& operator*() { return *table_; }
    dbf::Table* operator->() { return table_.get(); }

    // Record numbers of the records whose field equals the value (text trimmed, exact letters;
    // numbers numerically), in record order. Deleted records are left out.
    std::vector<int> matching(const QString& field, const QVariant& value);

private:
    std::unique_ptr<dbf::Table> table_;
};

// Makes the record with this physical number current, as the lists find the record of a clicked row
// again: visible in the handle's order and filter and not deleted. False when there is none.
bool findRecord(dbf::Table& table, int recordNumber);

// Walks a handle from its first record (in its order and filter) to the record with this physical
// number; false when it is not among them.
bool walkToRecord(dbf::Table& table, int recordNumber);

} // namespace store
