#pragma once

// The data export for a tax audit ("Datenträgerüberlassung"): the booked data of a period as CSV
// files with an index.xml in the "Beschreibungsstandard" (DOCTYPE gdpdu-01-09-2004.dtd, the DTD
// beside it), and a readme with the row counts and the sums of the register and the open items.
// Reads through handles of its own; writes only into the chosen folder, every file through
// files::OutputFile.

#include "text/money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace store {
class Database;
}

namespace evaluations {

struct ExportedTable {
    QString file; // "Rechnungsausgangsbuch.csv"
    int rows = 0;
};

struct AuditExport {
    std::vector<ExportedTable> tables;
    // Sums of the exported register (NETTO, MWST, BRUTTO) and open items (RBETRAG, RZAHL, ROFFEN),
    // to the cent, as the readme names them.
    text::Money registerNet, registerVat, registerGross;
    text::Money openAmount, openPaid, openOpen;
};

// Writes the export of the period [from, to] into `folder` (created when missing): index.xml,
// gdpdu-01-09-2004.dtd, one CSV per table (register, open items, payments, change log, invoice
// copy heads and lines, customers, archive log) and liesmich.txt. progress(done, total), when
// given, is called per table. Throws dbf::Error with a German message when a file cannot be written
// or a folder's own table is named as the target.
AuditExport writeAuditExport(store::Database& db, const QDate& from, const QDate& to, const QString& folder,
                             const std::function<void(int, int)>& progress = {});

} // namespace evaluations
