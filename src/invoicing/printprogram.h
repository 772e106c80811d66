#pragma once

// The print program: the one entry to every printed document of the job shown on the first page.
// This is its logic without widgets; the window "Druckprogramm" (printwindows.h) shows the choices
// and supplies the seams below.

#include "invoicing/booking.h"
#include "invoicing/jobdocument.h"
#include "report/direct.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <functional>
#include <optional>

namespace store {
class Database;
class Prompter;
} // namespace store

namespace invoicing {

// The document list, in the order the user sees it.
const QStringList& printEntries();
// Entries that print the job document itself; the others open a window of their own.
bool printsJobDocument(const QString& entry);

// The job's stage as far as printing has taken it: "" nothing, "1" quote printed, "2" order
// confirmation printed, "4" final invoice booked. A stage never goes back.
int stageRank(const QString& stage);

struct PrintSeams {
    // Sends the document to the printer (or its PDF file, a draft for a final invoice); says where it
    // went. Nothing is booked and no stage changes when it got nowhere.
    std::function<report::PrintOutcome(const report::PageModel&, const JobDocument&)> output;
    // Asks for the time of service before a final invoice of a job that has none; returns the
    // statement entered (it may be empty).
    std::function<QString()> askServiceTime;
    // Opens the window of an entry that is no job document ("Abschlags-Rechnung", …).
    std::function<void(const QString& entry)> openWindow;
    // Before a final invoice is printed: false stops there, nothing is printed or booked (the
    // customer wants an e-invoice and something it needs is missing).
    std::function<bool(const FinalOptions& additions)> beforeFinalInvoice;
    // Adds to the pages of a final invoice before they are printed (the payment code).
    std::function<void(report::PageModel& pages, const JobDocument& document)> finishPages;
    // After a final invoice was booked, with the pages that were printed (the e-invoice is written
    // from what was booked).
    std::function<void(const Booked& booked, const report::PageModel& printed)> afterBooking;
};

struct PrintResult {
    bool printed = false;        // the document reached the printer or its file
    bool stageChanged = false;   // the job's stage and its date were written
    std::optional<Booked> booked; // the final invoice was booked
    bool serviceTimeWritten = false;
};

class PrintProgram {
public:
    PrintProgram(store::Database& db, store::Prompter& prompter, qint64 job);

    qint64 job() const { return job_; }
    QString customer() const { return customer_; }
    // The additions as the window opens: reverse charge for a job without VAT, else the retention
    // notice.
    const FinalOptions& initialAdditions() const { return initial_; }

    // "Drucken" with the list's text as it stands (a typed text prints like a quote under that
    // heading and changes nothing).
    PrintResult print(const QString& entry, const FinalOptions& additions, const PrintSeams& seams,
                      const QDate& today, const QDateTime& printTime);

private:
    void writeServiceTime(const QString& statement);
    bool advanceStage(const QString& stage, const QString& dateField, const QDate& today);

    store::Database& db_;
    store::Prompter& prompter_;
    qint64 job_;
    QString customer_;
    FinalOptions initial_;
};

} // namespace invoicing
