/*
 * Drives printing for one job. print sends entries that print the job document through collect,
 * layout and the output seam, and hands every other entry to the openWindow seam. For a final
 * invoice, it first writes a missing time of service and lets beforeFinalInvoice stop the run.
 * After a successful print, it asks whether to book and reports where the file went. A printed
 * quote or order confirmation may raise the job's stage and set its date. Every read and write of
 * the job goes through a fresh JobRecord, so each step sees what the step before it wrote.
 */
#include "invoicing/printprogram.h"

#include "invoicing/issue.h"

#include "dbf/error.h"
#include "store/database.h"
#include "store/prompter.h"
#include "store/sidehandle.h"

namespace invoicing {

const QStringList& printEntries() {
    static const QStringList entries{QStringLiteral("Angebot"),
                                     QStringLiteral("Nachtrags-Angebot"),
                                     QStringLiteral("Auftragsbestätigung"),
                                     QStringLiteral("Nachtrags-Auftragsbestätigung"),
                                     QStringLiteral("End-Rechnung"),
                                     QStringLiteral("Abschlags-Rechnung"),
                                     QStringLiteral("Teil-Rechnung"),
                                     QStringLiteral("Blankett"),
                                     QStringLiteral("Tages-Rapport (SOLL)")};
    return entries;
}

bool printsJobDocument(const QString& entry) {
    const QString k = entry.trimmed();
    // A typed heading that is not in the list prints as a job document. A listed entry prints only
    // when documentKind gives it a kind other than Other; otherwise it opens a window.
    return documentKind(k) != DocumentKind::Other || !printEntries().contains(k);
}

int stageRank(const QString& stage) {
    bool ok = false;
    const int n = stage.trimmed().toInt(&ok);
    // Anything that is not a positive whole number ranks 0: "" and "abc" give 0, "-1" gives 0, and
    // " 2 " gives 2.
    return ok && n > 0 ? n : 0;
}

namespace {

// The job record, read and written through a handle of its own: the main window's job handle
// keeps its record and state.
struct JobRecord {
    store::SideHandle handle;
    int record = 0;
    // Throws dbf::Error when no job record has the number. With several matching records, the
    // first one is used.
    JobRecord(store::Database& db, qint64 job) : handle(db, store::handles::jobs) {
        const std::vector<int> found = handle.matching(store::jobs::NR, job);
        if (found.empty()) throw dbf::Error(QStringLiteral("Den Auftrag %1 gibt es nicht.").arg(job));
        record = found.front();
        handle->goTo(record);
    }
    dbf::Table& operator*() { return *handle; }
};

} // namespace

PrintProgram::PrintProgram(store::Database& db, store::Prompter& prompter, qint64 job)
    : db_(db), prompter_(prompter), job_(job) {
    // An unknown job throws here, so no PrintProgram exists for it.
    JobRecord j(db, job);
    customer_ = (*j).text(store::jobs::KUNDE).trimmed();
    initial_ = defaultAdditions(db, job);
}

PrintResult PrintProgram::print(const QString& entry, const FinalOptions& additions, const PrintSeams& seams,
                                const QDate& today, const QDateTime& printTime) {
    PrintResult result;
    const QString k = entry.trimmed();
    if (!printsJobDocument(k)) {
        if (seams.openWindow) seams.openWindow(k);
        return result;
    }
    const DocumentKind kind = documentKind(k);
    if (kind == DocumentKind::FinalInvoice) {
        // The time of service is part of every invoice; it is asked for once and kept with the job.
        JobRecord j(db_, job_);
        // Asked only when the field is empty. The answer is written as entered, even when it is
        // empty, and before beforeFinalInvoice runs, so an invoice stopped there still keeps the
        // statement.
        if ((*j).text(store::jobs::AUSFUEHR).isEmpty() && seams.askServiceTime) {
            writeServiceTime(seams.askServiceTime());
            result.serviceTimeWritten = true;
        }
        if (seams.beforeFinalInvoice && !seams.beforeFinalInvoice(additions)) return result;
    }

    DocumentOptions options;
    options.heading = k;
    options.additions = additions;
    const JobDocument document = collectJobDocument(db_, job_, options);
    report::PageModel model = layoutJobDocument(db_, document, printTime);
    // finishPages runs before output, so what it adds is on the printed pages. An empty model is
    // neither finished nor sent.
    if (kind == DocumentKind::FinalInvoice && seams.finishPages && !model.empty())
        seams.finishPages(model, document);
    // Without pages or an output seam, a default-constructed outcome is used. Nothing below runs
    // unless report::printed accepts the outcome.
    const report::PrintOutcome out = !model.empty() && seams.output ? seams.output(model, document)
                                                                     : report::PrintOutcome{};
    result.printed = report::printed(out);
    if (!result.printed) return result;

    switch (kind) {
    case DocumentKind::FinalInvoice: {
        const Printout printout{model, QStringLiteral("%1 %2").arg(document.heading).arg(document.number), out};
        // Booking is offered only after printing. bookPrinted runs the booking lambda and may fill
        // where with a message about the file, which is shown when it is not empty.
        if (prompter_.ask(QStringLiteral("Rechnung verbuchen ?"))) {
            QString where;
            result.booked = bookPrinted(db_, document.number, printout,
                                        [&] { return bookFinalInvoice(db_, document.invoice, today); }, &where);
            if (!where.isEmpty()) prompter_.information(where);
        } else if (const QString draft = notBookedMessage(printout); !draft.isEmpty()) {
            prompter_.information(draft);
        }
        // afterBooking gets the pages as printed, including what finishPages added.
        if (result.booked && seams.afterBooking) seams.afterBooking(*result.booked, model);
        break;
    }
    case DocumentKind::Quote:
        // The stage is offered only when it would rise. With ART "2" this compares 1 > 2 and
        // nothing is asked; with ART "" it compares 1 > 0. The record is read afresh at this
        // point.
        if (stageRank(QStringLiteral("1")) > stageRank((*JobRecord(db_, job_)).text(store::jobs::ART)) &&
            prompter_.ask(QStringLiteral("Angebot Druck ok ?")))
            result.stageChanged = advanceStage(QStringLiteral("1"), store::jobs::ANG_DAT, today);
        break;
    case DocumentKind::OrderConfirmation:
        if (stageRank(QStringLiteral("2")) > stageRank((*JobRecord(db_, job_)).text(store::jobs::ART)) &&
            prompter_.ask(QStringLiteral("Auftragsbestätigung Druck ok ?")))
            result.stageChanged = advanceStage(QStringLiteral("2"), store::jobs::AUF_DAT, today);
        break;
    case DocumentKind::Other:
        break; // a heading of the user's own changes nothing
    }
    return result;
}

void PrintProgram::writeServiceTime(const QString& statement) {
    // Commit follows only once edit, setText and post have returned.
    store::Transaction tx(db_);
    JobRecord j(db_, job_);
    (*j).edit();
    (*j).setText(store::jobs::AUSFUEHR, statement);
    (*j).post();
    tx.commit();
}

bool PrintProgram::advanceStage(const QString& stage, const QString& dateField, const QDate& today) {
    store::Transaction tx(db_);
    JobRecord j(db_, job_);
    (*j).edit();
    (*j).setText(store::jobs::ART, stage);
    (*j).setDate(dateField, today);
    (*j).post();
    tx.commit();
    // Returns true once the commit has returned.
    return true;
}

} // namespace invoicing
