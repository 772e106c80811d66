/*
 * Turns a booked invoice into its e-invoice and into the paper it matches. writeEInvoice reads the
 * booking with readBooked, returns the check's messages when anything is missing, and writes the
 * CII XML. For XRechnung it saves that XML alone; for ZUGFeRD it embeds the XML into the pages it
 * was given, or into pages that layoutBooked rebuilds from the invoice copy tables. deliverBooked
 * wraps this for the print run: it builds the file path, creates the folder, reports through the
 * prompter and, for an original sending, archives the written bytes. The payment-code functions
 * draw a GiroCode over either a given amount or the invoice's open items.
 */
#include "einvoice/einvoice.h"

#include "dbf/error.h"
#include "einvoice/girocode.h"
#include "einvoice/hybridpdf.h"
#include "einvoice/preflight.h"
#include "files/outputfile.h"
#include "invoicing/advance.h"
#include "invoicing/jobdocument.h"
#include "store/auditlog.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "store/prompter.h"
#include "store/sidehandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace einvoice {

using invoicing::InvoiceKind;

namespace {

// Reads the layout extras from the copy's head record. Retention and labour count as set only when
// their column holds exactly "J" after trimming; reverse charge comes from the document instead.
// When no head record carries the number, default options are returned.
invoicing::FinalOptions additionsOf(const Document& d, store::Database& db) {
    store::SideHandle head(db, store::handles::invoiceCopies);
    invoicing::FinalOptions o;
    const std::vector<int> found = head.matching(store::invoiceCopies::RNR, d.number);
    if (found.empty()) return o;
    head->goTo(found.front());
    o.reverseCharge = d.reverseCharge;
    o.retention = head->text(store::invoiceCopies::PRIVAT).trimmed() == QLatin1String("J");
    o.labour = head->text(store::invoiceCopies::LOHN).trimmed() == QLatin1String("J");
    return o;
}

} // namespace

// The transfer reference reads "Rechnung <number>", e.g. "Rechnung 315".
bool addPaymentCode(report::PageModel& pages, store::Database& db, qint64 number, Money amount) {
    return addPaymentCode(pages, db, QStringLiteral("Rechnung %1").arg(number), amount);
}

// girocodePayload returns empty bytes for an invalid IBAN, an amount outside its range or an empty
// firm name; in that case nothing is drawn and false comes back.
bool addPaymentCode(report::PageModel& pages, store::Database& db, const QString& reference, Money amount) {
    Transfer t;
    t.beneficiary = store::MasterData(db).firma().trimmed();
    t.iban = sellerIban(db);
    t.bic = readSellerSettings(db).bic;
    t.amount = amount;
    t.reference = reference;
    const QByteArray payload = girocodePayload(t);
    if (payload.isEmpty()) return false;
    return addGirocode(pages, payload);
}

// An empty page model returns false before any table is read.
bool addOpenItemPaymentCode(report::PageModel& pages, store::Database& db, qint64 number) {
    if (pages.empty()) return false;
    store::SideHandle items(db, store::handles::openItems);
    Money open;
    // One invoice may have several open-item records. Each open amount is rounded half away from
    // zero to cents before it is added to the sum.
    for (int r : items.matching(store::openItems::RNR, number)) {
        items->goTo(r);
        open +=
            text::Money::fromEuros(items->number(store::openItems::ROFFEN), text::Rounding::HalfAwayFromZero);
    }
    // A zero or negative sum draws nothing, and the payment code is not built at all then.
    return open.isPositive() && addPaymentCode(pages, db, number, open);
}

// The pages are rebuilt from the copy tables, not from the Document's lines. The Document supplies
// only kind, totals, percent, deductions, ordinal and date.
report::PageModel layoutBooked(store::Database& db, const Document& d) {
    // The copy's own lines, as the booking wrote them.
    invoicing::FinalOptions additions = additionsOf(d, db);
    store::SideHandle head(db, store::handles::invoiceCopies);
    head->goTo(head.matching(store::invoiceCopies::RNR, d.number).front());
    // Name and address come from the copy, not from the current customer record, so a later change
    // of address does not alter the reprint.
    invoicing::Recipient recipient{{},
                                   head->text(store::invoiceCopies::NAME),
                                   head->text(store::invoiceCopies::STRASSE),
                                   head->text(store::invoiceCopies::PLZ),
                                   head->text(store::invoiceCopies::ORT)};
    QString object;
    {
        // Salutation and object come from the job while it still exists; when the job is missing,
        // both stay empty.
        store::SideHandle jobs(db, store::handles::jobs);
        const std::vector<int> found = jobs.matching(store::jobs::NR, d.job);
        if (!found.empty()) {
            jobs->goTo(found.front());
            recipient.salutation = jobs->text(store::jobs::ANREDE);
            object = jobs->text(store::jobs::OBJEKT).trimmed();
        }
    }
    // The booking day at midnight stands in as the print time, so a reprint shows the booked date
    // and not today's.
    const QDateTime printed(d.date, QTime(0, 0));
    report::PageModel pages;
    // An advance invoice carries a single text, taken from the first copy line. Every other kind
    // goes through the job document layout.
    if (d.kind == InvoiceKind::Advance) {
        invoicing::AdvanceInvoice a;
        a.job = d.job;
        a.number = d.number;
        a.ordinal = d.ordinal;
        a.customer = d.buyer.id;
        a.recipient = recipient;
        store::SideHandle lines(db, store::handles::invoiceCopyLines);
        const std::vector<int> found = lines.matching(store::invoiceCopyLines::RNR, d.number);
        if (!found.empty()) {
            lines->goTo(found.front());
            a.text = lines->text(store::invoiceCopyLines::TEXT);
        }
        a.additions = additions;
        a.percent = d.percent;
        a.totals = d.totals;
        a.bookedDay = d.date;
        pages = invoicing::layoutAdvanceInvoice(db, a, printed);
    } else {
        invoicing::JobDocument j;
        // Final invoices get the fixed heading; interim invoices use heading(), e.g. "2.
        // Zwischen-Rechnung".
        j.heading = d.kind == InvoiceKind::Final ? QStringLiteral("End-Rechnung") : d.heading();
        j.kind = invoicing::DocumentKind::FinalInvoice;
        j.titled = head->text(store::invoiceCopies::TIT).trimmed() == QLatin1String("J");
        j.additions = additions;
        j.job = d.job;
        j.number = d.number;
        j.recipient = recipient;
        j.object = object;
        j.serviceTime = head->text(store::invoiceCopies::AUSFUEHR);
        j.bookedDay = d.date;
        invoicing::Invoice& inv = j.invoice.invoice;
        inv.kind = d.kind;
        inv.totals = d.totals;
        j.invoice.percent = d.percent;
        store::SideHandle titles(db, store::handles::invoiceCopyTitles);
        for (int r : titles.matching(store::invoiceCopyTitles::AUF_NR, d.number)) {
            titles->goTo(r);
            inv.titles.push_back({int(titles->integer(store::invoiceCopyTitles::TIT_NR)),
                                  titles->text(store::invoiceCopyTitles::TIT_TEXT)});
        }
        store::SideHandle lines(db, store::handles::invoiceCopyLines);
        invoicing::TotalsBuilder sum;
        double labour = 0;
        for (int r : lines.matching(store::invoiceCopyLines::RNR, d.number)) {
            lines->goTo(r);
            invoicing::CopyLine l;
            l.title = int(lines->integer(store::invoiceCopyLines::TIT));
            l.position = int(lines->integer(store::invoiceCopyLines::POS));
            l.mark = lines->text(store::invoiceCopyLines::E_P).trimmed();
            l.text = lines->text(store::invoiceCopyLines::TEXT);
            l.unit = lines->text(store::invoiceCopyLines::EINH);
            l.quantity = lines->number(store::invoiceCopyLines::ME);
            l.unitPrice = lines->number(store::invoiceCopyLines::E_PREIS);
            l.total = lines->number(store::invoiceCopyLines::G_PREIS);
            l.labour = lines->number(store::invoiceCopyLines::LOHN);
            l.material = lines->number(store::invoiceCopyLines::MAT);
            // The advances an interim invoice settled are printed among the deductions.
            if (d.kind == InvoiceKind::Interim && l.position == 0 && !d.deductions.empty()) continue;
            // Lines marked "A" are printed but do not count toward the subtotal or the labour
            // share. Labour is stored per unit, e.g. 12.50 labour × 4 units adds 50.00.
            if (l.mark != QLatin1String("A")) {
                sum.addLine(text::Money::fromEuros(l.total, text::Rounding::HalfAwayFromZero));
                labour += l.labour * l.quantity;
            }
            inv.lines.push_back(std::move(l));
        }
        j.labour = text::Money::fromEuros(labour, text::Rounding::HalfAwayFromZero);
        j.invoice.deductions = d.deductions;
        for (const invoicing::Deduction& x : d.deductions)
            if (x.letter != QLatin1String("Z")) j.advanceDeducted = true;
        j.invoice.subtotal = sum.lines();
        pages = invoicing::layoutJobDocument(db, j, printed);
    }
    // The code is drawn over the gross total. Its result is ignored, so without a valid firm IBAN
    // the pages come back without a code.
    addPaymentCode(pages, db, d.number, d.totals.gross);
    return pages;
}

// The booking is read and both checks run before anything is written, so no file is created when a
// field is missing.
Outcome writeEInvoice(store::Database& db, qint64 number, Format format, const QString& path,
                      const report::PageModel* pages) {
    Outcome out;
    Document d;
    try {
        d = readBooked(db, number);
    } catch (const dbf::Error& e) {
        out.messages << e.message();
        return out;
    }
    // The messages of both checks are joined, so the user sees everything that is missing at once.
    out.messages = checkBookedFields(d) + preflight(d);
    if (!out.messages.isEmpty()) return out;
    const QByteArray xml = writeCii(d, format);
    if (format == Format::XRechnung) {
        QString error;
        if (!files::writeFile(path, xml, &error)) {
            out.messages << error;
            return out;
        }
        out.ok = true;
        return out;
    }
    // Rebuilt pages get their own payment code from layoutBooked. Given pages are used exactly as
    // they were printed.
    const report::PageModel laid = pages ? *pages : layoutBooked(db, d);
    // Title and time derive only from the booking, e.g. "End-Rechnung 315" at noon of the booked
    // day, so writing the file again gives the same metadata.
    HybridInfo info{QStringLiteral("%1 %2").arg(d.heading()).arg(d.number), d.seller.name,
                    QDateTime(d.date, QTime(12, 0))};
    QString error;
    if (!writeHybridPdf(laid, xml, path, info, &error)) {
        out.messages << error;
        return out;
    }
    out.ok = true;
    return out;
}

// Paper delivery skips the check. An empty list from preflightBooking lets printing go on with
// delivery unchanged.
bool confirmDelivery(store::Database& db, store::Prompter& prompter, const QString& customer,
                     bool reverseCharge, Delivery& delivery) {
    if (delivery == Delivery::Paper) return true;
    const QStringList missing = preflightBooking(db, customer, reverseCharge);
    if (missing.isEmpty()) return true;
    const QString question = QStringLiteral("Für die E-Rechnung fehlt noch:\n\n• ") +
                             missing.join(QStringLiteral("\n• ")) +
                             QStringLiteral("\n\nDie Rechnung nur auf Papier drucken und verbuchen?");
    // Declining returns false and leaves delivery as it was. Agreeing switches it to paper, so
    // deliveryFile later yields no path.
    if (!prompter.ask(question, store::Icon::Warning)) return false;
    delivery = Delivery::Paper;
    return true;
}

// E.g. number 315 with XRechnung gives <data folder>/E-Rechnungen/Rechnung_315.xml; any other
// e-delivery gives Rechnung_315.pdf.
QString deliveryFile(store::Database& db, qint64 number, Delivery delivery) {
    if (delivery == Delivery::Paper) return {};
    return QDir(db.folder())
        .filePath(QStringLiteral("E-Rechnungen/Rechnung_%1.%2")
                      .arg(number)
                      .arg(delivery == Delivery::XRechnung ? QStringLiteral("xml") : QStringLiteral("pdf")));
}

// Each failure is reported through the prompter and returns false. Paper returns true at once with
// nothing written.
bool deliverBooked(store::Database& db, store::Prompter& prompter, qint64 number, Delivery delivery,
                   const report::PageModel* printed, Sending sending) {
    const QString path = deliveryFile(db, number, delivery);
    if (path.isEmpty()) return true;
    // The folder is created on first use. mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        prompter.error(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.")
                           .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
        return false;
    }
    const Outcome o = writeEInvoice(
        db, number, delivery == Delivery::XRechnung ? Format::XRechnung : Format::Zugferd, path, printed);
    if (!o.ok) {
        prompter.error(QStringLiteral("Die E-Rechnung zur Rechnung %1 wurde nicht geschrieben:\n\n• %2")
                           .arg(number)
                           .arg(o.messages.join(QStringLiteral("\n• "))));
        return false;
    }
    if (sending == Sending::Original) {
        // What was sent goes to the archive byte for byte, beside the invoice's PDF.
        try {
            QFile sent(path);
            // A file that cannot be read back is handled like an archive failure, so the message
            // names the archive.
            if (!sent.open(QIODevice::ReadOnly)) throw dbf::Error(QStringLiteral("Die Datei kann nicht gelesen werden."));
            const QByteArray bytes = sent.readAll();
            // The booking is read again only for its date, which is stored with the bytes. The
            // suffix, xml or pdf, records the kind of file.
            const Document d = readBooked(db, number);
            store::archiveDocument(db, store::archiveKinds::einvoice, number, d.date, bytes,
                                   QFileInfo(path).suffix().toLower());
        } catch (const dbf::Error& e) {
            prompter.error(QStringLiteral("Die E-Rechnung zur Rechnung %1 wurde nicht im Archiv abgelegt:\n%2")
                               .arg(number)
                               .arg(e.message()));
            return false;
        }
    }
    prompter.information(QStringLiteral("Die E-Rechnung zur Rechnung %1 wurde gespeichert in\n%2")
                             .arg(number)
                             .arg(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace einvoice
