#pragma once

// The big data folder of the benchmarks: 50,000 customers, 100,000 jobs, 200,000 invoice-register
// records with their open items, 1,000,000 positions, and in it one measured job (titled, 500
// positions in 5 titles) of a measured customer with 100 jobs, and a customer with 1,000 open items
// (500 jobs of two invoices each) spread among the others. The same measured work can be added
// to a small folder (the demo firm's), so that a benchmark's ratio big/small shows what the size of
// the tables costs.
//
// The big folder is generated once and kept under /tmp (ORBANTIS_BENCH_DIR overrides the place).

#include <QString>

namespace store {
class Database;
}

namespace benchfolder {

inline constexpr int measuredPositions = 500;
inline constexpr int measuredTitles = 5;
inline constexpr int openItemsCustomerItems = 1000;
extern const QString measuredCustomer;
extern const QString openItemsCustomer;

// The folder that holds the big and the demo folder.
QString root();
// Generates the big folder when it is not complete yet; returns the measured job's number.
qint64 ensureBig(const QString& folder);
// Adds the measured job and the measured customer's 100 jobs (with two register records and open
// items each) to a folder that has them not yet; returns the measured job's number.
qint64 addMeasuredWork(store::Database& db, qint64 firstNumber);
// Adds the customer with 1,000 open items (jobs from firstNumber on, invoice numbers from
// firstInvoice on) to a folder that has it not yet.
void addOpenItemsCustomer(store::Database& db, qint64 firstNumber, qint64 firstInvoice);

} // namespace benchfolder
