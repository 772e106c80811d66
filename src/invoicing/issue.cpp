/*
 * Turns a printed invoice into a booked one. bookPrinted runs the caller's book() inside one
 * transaction and requires it to return the printed number. It then archives the printed pages
 * through archiveBooked, and for a file printout it writes the unmarked invoice file before the
 * commit and removes the draft after it. archiveBooked takes the kind and date from the invoice's
 * register entry, with archiveKind naming the kind. notBookedMessage covers the case where the
 * booking did not happen.
 */
#include "invoicing/issue.h"

#include "dbf/error.h"
#include "files/syscalls.h"
#include "report/render.h"
#include "store/auditlog.h"
#include "store/database.h"
#include "store/registerkind.h"
#include "store/sidehandle.h"
#include "text/clock.h"

#include <QDir>
#include <QFile>

namespace invoicing {

QString archiveKind(store::RegisterKind kind) {
    // Advance kinds are tested first; every kind that is neither an advance nor Interim is filed
    // as a final invoice.
    if (store::isAdvance(kind)) return store::archiveKinds::advanceInvoice;
    if (kind == store::RegisterKind::Interim) return store::archiveKinds::interimInvoice;
    return store::archiveKinds::finalInvoice;
}

void archiveBooked(store::Database& db, qint64 number, const report::PageModel& pages, const QString& title) {
    // Kind and date as the register has them, so that the archive files the invoice as it was booked.
    store::SideHandle reg(db, store::handles::invoiceRegister);
    const std::vector<int> found = reg.matching(store::invoiceRegister::RNR, number);
    if (found.empty())
        throw dbf::Error(QStringLiteral("Die Rechnung %1 steht nicht im Rechnungsausgangsbuch.").arg(number));
    // Where several register entries carry the same number, the last match is used.
    reg->goTo(found.back());
    const QDate date = reg->date(store::invoiceRegister::DATUM);
    // An invalid register date falls back to today's date.
    store::archiveDocument(db, archiveKind(store::registerKind(*reg)), number,
                           date.isValid() ? date : text::today(), report::pdfBytes(pages, title),
                           QStringLiteral("pdf"));
}

Booked bookPrinted(store::Database& db, qint64 number, const Printout& printed, const std::function<Booked()>& book,
                   QString* message) {
    store::Transaction tx(db, QStringLiteral("Die Buchung der Rechnung %1").arg(number));
    const Booked booked = book();
    // The pages already carry the printed number, so a booking under another number is refused;
    // the throw comes before the commit, so the booking is not kept.
    if (booked.number != number)
        throw dbf::Error(QStringLiteral("Die Rechnung wurde mit der Nummer %1 gedruckt, die Buchung hätte ihr die "
                                        "Nummer %2 gegeben; sie wurde nicht verbucht.")
                             .arg(number)
                             .arg(booked.number));
    archiveBooked(db, booked.number, printed.pages, printed.title);
    const report::PrintOutcome& out = printed.outcome;
    if (out.draft) {
        // The final path is announced to the transaction before the file is written, so that
        // undoing the transaction covers the file as well.
        tx.willCreate(out.finalPath);
        QString error;
        if (!report::writePdf(printed.pages, out.finalPath, &error, printed.title, {}, report::PdfKind::Standard, false))
            throw dbf::Error(error);
    }
    tx.commit();
    if (out.draft) {
        // The booked file stands; the draft of the same invoice goes (a draft left over is harmless).
        (void)files::sys::unlink(out.path);
        if (message)
            *message = QStringLiteral("Es ist kein Drucker eingerichtet. Die Rechnung wurde als PDF-Datei "
                                      "gespeichert:\n%1")
                           .arg(QDir::toNativeSeparators(out.finalPath));
    }
    return booked;
}

QString notBookedMessage(const Printout& printed) {
    // A paper printout has no draft, so the message is empty.
    if (!printed.outcome.draft) return {};
    return QStringLiteral("Die Rechnung wurde nicht verbucht. Ihr Ausdruck ist als Entwurf gespeichert:\n%1")
        .arg(QDir::toNativeSeparators(printed.outcome.path));
}

} // namespace invoicing
