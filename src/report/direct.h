#pragma once

// "Printed directly": the document goes to the default printer without a preview; on a machine
// without a printer it is written as a PDF file into the folder "Ausdrucke" of the data folder
// and the user is told where (the caller shows `message` through its Prompter).

#include "report/layout.h"

#include <QDate>
#include <QPrinterInfo>
#include <optional>

namespace report {

struct DirectPrint {
    QString dataFolder;
    QString kind;   // "Angebot", "End-Rechnung", ...
    QString number; // the document's number
    QDate date;     // invalid: today
    // The printer to use; unset means the system's default printer. A null QPrinterInfo means
    // that there is no printer (then the PDF file is written).
    std::optional<QPrinterInfo> printer;
    // An invoice printed before its booking: a PDF file is written as a draft (marked on every
    // page and in its name) and becomes the invoice's file only with the booking (see
    // invoicing/issue.h). Paper from a printer cannot be taken back and is printed as it is.
    bool untilBooked = false;
};

struct PrintOutcome {
    enum class Result { Nothing, Printer, PdfFile, Failed };
    Result result = Result::Nothing;
    QString path;      // the PDF file written (the draft's, for a draft)
    QString finalPath; // a draft's name once its invoice is booked
    bool draft = false;
    QString message; // German text for the user; empty when there is nothing to say
};

// What a print on a printer gave: it reached the printer, or it failed.
inline PrintOutcome onPaper(bool reached) {
    PrintOutcome o;
    o.result = reached ? PrintOutcome::Result::Printer : PrintOutcome::Result::Failed;
    return o;
}

// Whether the document reached the printer or its file.
inline bool printed(const PrintOutcome& o) {
    return o.result == PrintOutcome::Result::Printer || o.result == PrintOutcome::Result::PdfFile;
}

// The mark of an invoice printed but not booked.
QString draftMark();
// The pages with the draft mark at the top of each one.
PageModel markedAsDraft(PageModel model);
// "End-Rechnung 322 vom 14.12.2026.pdf" -> "End-Rechnung 322 vom 14.12.2026 (ENTWURF - nicht gebucht).pdf"
QString draftFileName(const QString& path);

// The file name of a document written as PDF: kind, number and date, e.g.
// "End-Rechnung 1024 vom 05.03.2026.pdf"; characters a file name cannot hold become "_".
QString pdfFileName(const QString& kind, const QString& number, const QDate& date);

// Sends the model to the printer or the PDF file. An empty model prints nothing (Result::Nothing,
// no message). An existing file of the same name is kept: the new one gets " (2)", " (3)", ...
PrintOutcome printDirectly(const PageModel& model, const DirectPrint& job, const Progress& progress = {});

} // namespace report
