#pragma once

#include "dbf/field.h"
#include "dbf/table.h"
#include "store/fieldnames.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace store {

// A named order of a table: selecting it by name makes navigation follow the key.
struct OrderSpec {
    QString name;
    QString key;
};

// One table of the data folder: the main window's handle name, the file name exactly as the
// program spells it, the dBase level files are created with, exclusive use, the fields a new file
// gets, the named orders and the separate index files kept beside it.
struct TableSpec {
    QString handle;
    QString fileName;
    dbf::TableLevel level = dbf::TableLevel::DBase3;
    bool exclusive = false;
    dbf::FieldList fields;
    std::vector<OrderSpec> orders;
    QStringList indexFiles; // separate index files (opened by file name)
    QString activeOrder;    // order or index file selected whenever the handle is opened

    const dbf::FieldDef* field(const QString& name) const; // nullptr when not a field of the table
};

// Every table of the program, in the order of the main window's handles; the two DATANORM group
// tables, which have no main-window handle, come last under the names "wgruppe" and "rgruppe",
// followed by the e-invoice settings "erechnung" and the backup settings "sicherung".
const std::vector<TableSpec>& catalogue();

// Look-ups; nullptr when there is no such table. The file name is compared without regard to case.
const TableSpec* specByHandle(const QString& handle);
const TableSpec* specByFileName(const QString& fileName);

// The tables of booked data: the master data with its counters, the invoice register, the open items
// and the invoice copies. Their numbers and dates are read strictly (see dbf::Table::setStrict).
bool holdsBookedData(const QString& handle);

// Key of the separate title index: job number, then title number.
inline constexpr const char* titleIndexFile = "TITNR.NDX";
inline const QString titleIndexKey = titles::AUF_NR + QLatin1Char('+') + titles::TIT_NR;

} // namespace store
