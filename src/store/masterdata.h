#pragma once

#include "dbf/table.h"
#include "store/fieldnames.h"

#include <QString>

namespace store {

class Database;

// Where a job number is taken. Job creation right after entering a new customer once tested the
// counter for emptiness only; it is kept as its own path so that callers say which one they are.
enum class JobNumberPath { Standard, AfterNewCustomer };

// The master-data record (RECHN_NR.DBF, handle Dbf5): the firm's data, the job and invoice
// counters, calculation factors, overhead rates, VAT rate and the standard texts. The file holds
// exactly one record; every read stands on it.
class MasterData {
public:
    explicit MasterData(Database& db);

    // The handle, opened when needed and standing on the one record.
    dbf::Table& record();

    QString text(const QString& field) { return record().text(field); }
    double number(const QString& field) { return record().number(field); }
    qint64 integer(const QString& field) { return record().integer(field); }

    QString firma() { return text(store::masterData::FIRMA); }
    QString zahlung() { return text(store::masterData::ZAHLUNG); }
    double vatPercent() { return number(store::masterData::MWSTSATZ); }

    // Gives out the next job number: AUFNR + 1, or 1 when AUFNR is empty or below 1. The number is
    // written and posted before the caller creates the job, and it is never given back.
    qint64 takeJobNumber(JobNumberPath path = JobNumberPath::Standard);

    // The number the next booked invoice gets: RECHNR (1 while the counter is empty or below 1).
    // Documents print it before booking; it does not change anything.
    qint64 invoiceNumber();
    // Completes a booking that used invoiceNumber(): writes that number + 1 into RECHNR and posts.
    // Returns the number the booking used.
    qint64 advanceInvoiceNumber();

    // The values a new master-data record starts with: VAT rate 19 per cent, counters 0.
    static void writeDefaults(dbf::Table& record);

    // The counter rules on their own, for the record's values as read.
    static qint64 nextJobNumber(bool blank, qint64 aufnr, JobNumberPath path);
    static qint64 invoiceNumberFrom(bool blank, qint64 rechnr);

private:
    Database& db_;
};

} // namespace store
