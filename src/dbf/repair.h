#pragma once

#include <QString>

namespace dbf {

// What the header of a table file promises and what the file holds.
struct TableCheck {
    bool readable = false; // a dBase file whose header and field list fit together
    bool cut = false;      // the header counts more records than the file holds
    qint64 promised = 0;   // records the header counts
    qint64 present = 0;    // whole records in the file
    QString problem;       // German, when not readable or cut
};

// Looks at a table file's header without opening it as a table.
TableCheck checkTableFile(const QString& path);

// Repairs a table whose file was cut: the header is set to the records the file holds and a partly
// written last record is dropped, in one transaction of the folder. Before that the whole file is
// copied to backupPath (which must not exist yet). Throws dbf::Error when the file is not a cut
// table (nothing to repair, or damage of another kind), when it is open in this program, or when the
// copy or the repair cannot be written; the table file is then unchanged.
void repairCutTable(const QString& path, const QString& backupPath);

} // namespace dbf
