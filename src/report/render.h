#pragma once

// Renderers of the page model: PDF file, printer, images for the preview. They draw the model as
// laid out, in the device's own resolution; nothing is measured again.

#include "report/layout.h"

#include <QImage>

class QPainter;
class QPrinter;

namespace report {

// Draws one page; the painter's device must be at least `dotsPerMm` * 25.4 dpi logically (the
// renderers below take care of it). Fonts keep their point size relative to the device's dpi.
void paintPage(QPainter& painter, const Page& page, double dotsPerMm);

// Writes the model as a PDF file (fonts embedded, text extractable). An empty model writes no
// file and returns false. On failure returns false with a German message in *error. An archival
// file is PDF/A (colour profile and metadata as the archive standard asks), the base of an invoice
// that carries its e-invoice.
enum class PdfKind { Standard, Archival };
// With replaceExisting false, a file that is there already is kept and the write fails.
bool writePdf(const PageModel& model, const QString& path, QString* error = nullptr,
              const QString& title = QString(), const Progress& progress = {}, PdfKind kind = PdfKind::Standard,
              bool replaceExisting = true);

// The PDF of the model in memory (for a file that is built from it, as a PDF carrying an e-invoice);
// empty for an empty model.
QByteArray pdfBytes(const PageModel& model, const QString& title = QString(), PdfKind kind = PdfKind::Standard);

// Prints the model on a printer set up by the caller (printer name, copies); returns false when
// the model is empty, the printer cannot start or the progress callback cancels.
bool print(const PageModel& model, QPrinter& printer, QString* error = nullptr,
           const Progress& progress = {});

// One page as an image at the given resolution (preview, tests), white background.
QImage renderPage(const PageModel& model, int pageIndex, double dpi);

// Where a document goes. Documents take a Target so that the same code prints, writes a PDF or
// hands its pages to a test (CaptureTarget in capture.h).
class Target {
public:
    virtual ~Target();
    // Receives the laid-out document; never called for an empty one.
    virtual bool output(const PageModel& model) = 0;
};

class PdfTarget : public Target {
public:
    explicit PdfTarget(QString path, QString title = QString());
    bool output(const PageModel& model) override;
    QString error;

private:
    QString path_, title_;
};

class PrinterTarget : public Target {
public:
    explicit PrinterTarget(QPrinter& printer) : printer_(printer) {}
    bool output(const PageModel& model) override;
    QString error;

private:
    QPrinter& printer_;
};

// Lays out the report and sends it to the target. A report without detail lines produces
// nothing: the target is not called and false is returned.
bool run(Report& report, Target& target, const Progress& progress = {});

} // namespace report
