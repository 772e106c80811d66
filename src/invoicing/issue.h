#pragma once

// How a printed invoice becomes a booked one. An invoice is printed before it is booked (nothing is
// booked that was not printed); where it went to a file, that file is a draft until the booking
// stands: marked "ENTWURF – nicht gebucht" on every page and in its name. The booking writes the
// invoice's own file, unmarked, inside its transaction, so that the file and the booking exist
// together or not at all, and an invoice number is never found on two different invoices.

#include "invoicing/booking.h"
#include "report/direct.h"
#include "store/registerkind.h"

#include <functional>

namespace store {
class Database;
}

namespace invoicing {

// An invoice as it was printed, before its booking.
struct Printout {
    report::PageModel pages; // as printed, without the draft mark
    QString title;           // the title of its PDF file
    report::PrintOutcome outcome;
};

// The archive's name for the kind of a booked invoice.
QString archiveKind(store::RegisterKind kind);

// Keeps the pages of the booked invoice `number` as its PDF in the archive (store::archiveDocument),
// under the kind and in the year folder of its register entry; inside the caller's transaction.
void archiveBooked(store::Database& db, qint64 number, const report::PageModel& pages, const QString& title);

// Books the printed invoice in one transaction named "Die Buchung der Rechnung <number>": book()
// writes the booking, and the pages as printed go to the archive (archiveBooked); a draft file is written once more, unmarked and under the invoice's own name,
// before the commit, and the draft is removed after it. A failure anywhere undoes all of it (also
// after a crash, at the next start) and throws dbf::Error; the draft then stays. *message tells
// where the invoice's file is, when it went to one.
Booked bookPrinted(store::Database& db, qint64 number, const Printout& printed, const std::function<Booked()>& book,
                   QString* message = nullptr);

// What to tell the user when a printed invoice was not booked: where its draft lies (empty for paper).
QString notBookedMessage(const Printout& printed);

} // namespace invoicing
