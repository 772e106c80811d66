/*
 * Sends a laid-out page model to paper or to a PDF file, without a preview. printDirectly prints
 * on the chosen or default printer when one exists. Otherwise it writes into the "Ausdrucke"
 * folder of the data folder, under a name from pdfFileName, with a counter added when that name is
 * taken. For an invoice not yet booked, it stamps every page through markedAsDraft, writes the
 * file under the name from draftFileName and reports the final name separately.
 */
#include "report/direct.h"

#include "report/fonts.h"
#include "report/render.h"
#include "text/clock.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

namespace report {

namespace {

// Control characters and the characters forbidden in Windows file names become underscores.
// simplified() then trims and collapses whitespace, and leading dots are stripped, so "..\x"
// becomes "_x".
QString safePart(QString s) {
    for (QChar& c : s)
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c)) c = QLatin1Char('_');
    s = s.simplified();
    while (s.startsWith(QLatin1Char('.')))
        s.remove(0, 1); // no hidden files, no ".."
    return s;
}

} // namespace

// Uses "Ausdruck" when the kind is empty after cleaning and leaves out the number when it is
// empty; an invalid date becomes text::today(). For example, kind "Angebot" with number "12/3"
// starts "Angebot 12_3 vom ".
QString pdfFileName(const QString& kind, const QString& number, const QDate& date) {
    QStringList parts;
    const QString k = safePart(kind), n = safePart(number);
    parts << (k.isEmpty() ? QStringLiteral("Ausdruck") : k);
    if (!n.isEmpty()) parts << n;
    const QDate d = date.isValid() ? date : text::today();
    parts << QStringLiteral("vom") << d.toString(QStringLiteral("dd.MM.yyyy"));
    return parts.join(QLatin1Char(' ')) + QStringLiteral(".pdf");
}

QString draftMark() {
    return QStringLiteral("ENTWURF – nicht gebucht");
}

PageModel markedAsDraft(PageModel model) {
    TextMeasure measure;
    const Font font = Font::points(16, true);
    const QString mark = draftMark();
    // Width and metrics are measured once and reused for the run on every page. The model is taken
    // by value, so the caller's pages stay unmarked.
    const double width = measure.width(font, mark);
    const TextMeasure::Metrics m = measure.metrics(font);
    for (Page& page : model.pages) {
        TextRun run;
        run.text = mark;
        run.font = font;
        run.width = width;
        run.ascent = m.ascent;
        run.descent = m.descent;
        // In the top margin, centred, where no band of a document stands.
        run.x = (model.setup.size.width() - width) / 2;
        // The run's box starts 4 mm below the top edge of the sheet, and the baseline lies one
        // ascent lower.
        run.baseline = 4 + m.ascent;
        run.box = QRectF(run.x, run.baseline - m.ascent, width, m.ascent + m.descent);
        run.align = Align::Center;
        run.band = BandKind::PageHeader;
        run.element = QStringLiteral("Entwurf");
        run.color = QColor(200, 0, 0);
        page.items.push_back(run);
    }
    return model;
}

QString draftFileName(const QString& path) {
    // completeBaseName keeps every dot except the last, so a name that contains a date keeps it
    // whole and only "pdf" is taken as the suffix.
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(" (ENTWURF - nicht gebucht).") +
                               info.suffix());
}

PrintOutcome printDirectly(const PageModel& model, const DirectPrint& job, const Progress& progress) {
    PrintOutcome outcome;
    if (model.empty()) return outcome; // nothing to print, and nothing to tell

    // An unset printer means the system default. A null QPrinterInfo, whether given by the caller
    // or returned by defaultPrinter() when no printer exists, leads to the PDF branch.
    const QPrinterInfo printerInfo = job.printer ? *job.printer : QPrinterInfo::defaultPrinter();
    if (!printerInfo.isNull()) {
        QPrinter printer(printerInfo, QPrinter::HighResolution);
        // chopped(4) drops ".pdf", so the print job is named after the document alone.
        printer.setDocName(pdfFileName(job.kind, job.number, job.date).chopped(4));
        QString error;
        // A failed print ends here and returns the error; no PDF file is written as a fallback.
        if (print(model, printer, &error, progress)) {
            outcome.result = PrintOutcome::Result::Printer;
            return outcome;
        }
        outcome.result = PrintOutcome::Result::Failed;
        outcome.message = error;
        return outcome;
    }

    // An empty data folder falls back to the current working directory of the process.
    const QDir data(job.dataFolder.isEmpty() ? QDir::currentPath() : job.dataFolder);
    const QString folder = data.filePath(QStringLiteral("Ausdrucke"));
    if (!QDir().mkpath(folder)) {
        outcome.result = PrintOutcome::Result::Failed;
        outcome.message = QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.")
                              .arg(QDir::toNativeSeparators(folder));
        return outcome;
    }
    const QString name = pdfFileName(job.kind, job.number, job.date);
    // If "X.pdf" and "X (2).pdf" both exist, the loop tries n=2 and then n=3 and settles on "X
    // (3).pdf". The check runs on the final name, even when a draft name is what gets written.
    QString path = QDir(folder).filePath(name);
    // A file of that name is kept (an earlier draft of the same invoice is replaced by the new one).
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(name.chopped(4) + QStringLiteral(" (%1).pdf").arg(n));

    QString error;
    const QString written = job.untilBooked ? draftFileName(path) : path;
    // The PDF is titled with the plain name, without the counter or the draft suffix.
    if (!writePdf(job.untilBooked ? markedAsDraft(model) : model, written, &error, name.chopped(4), progress)) {
        outcome.result = PrintOutcome::Result::Failed;
        outcome.message = error;
        return outcome;
    }
    outcome.result = PrintOutcome::Result::PdfFile;
    outcome.path = written;
    // A draft returns without a message; finalPath holds the non-draft name the file takes once
    // its invoice is booked.
    if (job.untilBooked) {
        outcome.draft = true;
        outcome.finalPath = path;
        // The user hears where the file is once the booking is decided.
        return outcome;
    }
    outcome.message = QStringLiteral("Es ist kein Drucker eingerichtet. Der Ausdruck wurde als PDF-Datei "
                                     "gespeichert:\n%1")
                          .arg(QDir::toNativeSeparators(path));
    return outcome;
}

} // namespace report
