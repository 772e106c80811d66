// orbantis eingang DATEI [--pdf AUSGABE] [--anlagen ORDNER]: a supplier's e-invoice (XRechnung or
// ZUGFeRD/Factur-X, XML or PDF) read and checked without a window, and printed as a German document.
#include "commands.h"
#include "incoming/check.h"
#include "incoming/filing.h"
#include "incoming/printout.h"
#include "incoming/reader.h"
#include "report/render.h"
#include "text/clock.h"
#include "text/format.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Read, but the check found differences or missing fields.
constexpr int exitDoesNotAddUp = 3;

int runIncoming(const QStringList& args, QTextStream& out, QTextStream& err) {
    const app::Command& self = *app::findCommand(QStringLiteral("eingang"));
    const app::Arguments a = app::parseArguments(args, {"--pdf", "--anlagen"}, {}, 1);
    if (!a.ok()) {
        err << QStringLiteral("Unbekanntes oder unvollständiges Argument: %1").arg(a.error) << Qt::endl;
        return app::usageError(self, err);
    }
    // Exactly one invoice file is allowed.
    if (a.positional.size() != 1) return app::usageError(self, err);
    const QString path = a.positional[0];

    const incoming::ReadResult r = incoming::readInvoiceFile(path);
    if (!r.ok()) {
        err << "Die Rechnung " << QDir::toNativeSeparators(path) << " kann nicht gelesen werden: " << r.error
            << Qt::endl;
        return app::exitFailure;
    }
    const incoming::Invoice& inv = *r.invoice;
    // The check runs once; its result feeds the printed lines, the PDF and the exit status.
    const incoming::CheckResult c = incoming::check(inv);

    out << incoming::documentTitle(inv);
    if (inv.issueDate.isValid()) out << " vom " << text::date(inv.issueDate);
    out << Qt::endl;
    // The amount due is printed only when the invoice states one.
    if (inv.totals.due)
        out << "Zu zahlen: " << incoming::moneyText(*inv.totals.due, inv.currency) << Qt::endl;
    out << c.headline() << Qt::endl;
    for (const QString& f : c.texts())
        out << "  " << f << Qt::endl;
    for (const QString& n : inv.readerNotes)
        out << "  Hinweis: " << n << Qt::endl;
    int number = 0;
    for (const incoming::Attachment& at : inv.attachments) {
        ++number;
        // Falls back to the attachment's id when it has no file name.
        out << "Anlage " << number << ": " << (at.fileName.isEmpty() ? at.id : at.fileName);
        if (!at.description.isEmpty()) out << " – " << at.description;
        out << Qt::endl;
    }

    const QString folder = a.value(QStringLiteral("--anlagen"));
    if (!folder.isEmpty()) {
        if (!QDir().mkpath(folder)) {
            err << "Der Ordner " << QDir::toNativeSeparators(folder) << " kann nicht angelegt werden."
                << Qt::endl;
            return app::exitFailure;
        }
        // Counting restarts and also counts attachments that are not embedded, so a saved file's
        // number matches its "Anlage" line above.
        number = 0;
        for (const incoming::Attachment& at : inv.attachments) {
            ++number;
            if (!at.embedded) continue;
            // A name the sender chose never replaces a file that is there.
            const QString name = incoming::attachmentFileName(at, number);
            QString target = QDir(folder).filePath(name);
            // Prefixes a counter until the name is free: when rechnung.xml exists, 2_rechnung.xml,
            // then 3_rechnung.xml.
            for (int n = 2; QFileInfo::exists(target); ++n)
                target = QDir(folder).filePath(QStringLiteral("%1_%2").arg(n).arg(name));
            QString error;
            if (!incoming::writeAttachment(at, target, &error)) {
                err << error << Qt::endl;
                // Stops at the first attachment that cannot be written; files saved before it stay
                // in the folder.
                return app::exitFailure;
            }
            out << "Anlage gespeichert: " << QDir::toNativeSeparators(target) << Qt::endl;
        }
    }

    const QString pdf = a.value(QStringLiteral("--pdf"));
    if (!pdf.isEmpty()) {
        // Lays out the pages with the current time from text::now().
        const report::PageModel pages = incoming::layoutInvoice(inv, c, r.source, text::now());
        QString error;
        if (!report::writePdf(pages, pdf, &error, incoming::documentTitle(inv))) {
            err << "Die PDF-Datei " << QDir::toNativeSeparators(pdf) << " wurde nicht geschrieben: " << error
                << Qt::endl;
            return app::exitFailure;
        }
        out << "Gedruckt in " << QDir::toNativeSeparators(pdf) << Qt::endl;
    }
    // Reading and writing succeeded here, so the check alone chooses between 0 and 3; every
    // earlier failure ended with 1.
    return c.addsUp() ? app::exitOk : exitDoesNotAddUp;
}

const app::CommandRegistration registration{
    {QStringLiteral("eingang"), QStringLiteral("eingang DATEI [--pdf AUSGABE] [--anlagen ORDNER]"),
     QStringLiteral("liest und prüft eine E-Rechnung eines Lieferanten (XRechnung, ZUGFeRD) und druckt sie "
                    "als PDF; Ende 0: stimmt, 3: stimmt nicht, 1: nicht lesbar"),
     runIncoming}};

} // namespace
