#pragma once

// Supplementary quotes and order confirmations ("Nachtrags-Angebot", "Nachtrags-Auftragsbestätigung"):
// additional quantities of a job's existing positions, offered or confirmed on paper. A supplement is
// a printout only: it changes neither the positions nor the job, and nothing is booked.
//
// The supplementary quantities live in the window while it is open (keyed by the position's record
// number); they are never written into the positions, so an interrupted supplement leaves nothing
// behind that an interim invoice could take for a delivery.

#include "invoicing/documentframe.h"
#include "invoicing/finalinvoice.h"
#include "report/pagemodel.h"

#include <QDateTime>
#include <map>
#include <vector>

namespace store {
class Database;
}

namespace invoicing {

// One position of the job as the supplement window lists it.
struct SupplementRow {
    int record = 0;
    int title = 0;
    int position = 0;
    QString text;
    double quantity = 0;  // MENGE
    double unitPrice = 0; // E_PREIS
};
// The job's positions in the window's order: untitled in the order of the table; titled title by
// title up to the highest title number of the job's titles, each title in position order (deleted
// records left out).
std::vector<SupplementRow> supplementRows(store::Database& db, qint64 job);

// Supplementary quantity by record number; only quantities above 0 count.
using SupplementQuantities = std::map<int, double>;
// The value of the supplement: Σ quantity × unit price of the positions with a quantity above 0,
// each line to the cent as it is printed.
Money supplementValue(const std::vector<SupplementRow>& rows, const SupplementQuantities& quantities);

// Lays out the supplementary document (untitled or titled layout after the job's TITEL) for the
// heading chosen in the print program. Empty when no quantity is above 0.
report::PageModel layoutSupplement(store::Database& db, qint64 job, const QString& heading,
                                   const SupplementQuantities& quantities, const FinalOptions& additions,
                                   const QDateTime& printTime);

} // namespace invoicing
