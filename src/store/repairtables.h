#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace store {

// What the check of one table of the data folder found, and what its repair did.
struct TableRepair {
    QString fileName;
    enum class State { Whole, Repaired, Damaged, Missing } state = State::Whole;
    QString detail; // German: what was wrong, where the copy of the damaged file lies
};

// Checks the tables of a data folder (all of the catalogue, or those named by file name) and
// repairs every table whose file was cut short (see dbf::repairCutTable): a copy of the damaged file
// goes into the folder "Sicherung" first. Damage of another kind is reported, not touched. The
// caller holds the folder (store::FolderClaim) and has no table of it open.
std::vector<TableRepair> repairTables(const QString& folder, const QStringList& fileNames = {});

// One line per table for the user: "RECHNUNG.DBF: repariert (…)".
QString repairReport(const std::vector<TableRepair>& repairs);

} // namespace store
