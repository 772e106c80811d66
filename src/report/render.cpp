/*
 * Draws the laid-out page model onto paged devices and images: a PDF writer over a file or a
 * memory buffer, a printer, or a QImage for one page. Every path converts millimetres to device
 * dots with one dotsPerMm factor taken from the device's resolution, and paintPage does the
 * drawing for all of them, item by item. paintAll walks the pages, starting a new device page
 * before each page but the first and asking the progress callback after each one. writePdf goes
 * through files::OutputFile in the order begin, render, then commit or discard; run lays the
 * report out first and calls the target only for a non-empty model.
 */
#include "report/render.h"

#include "files/outputfile.h"
#include "report/fonts.h"
#include "report/picture.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace report {

namespace {

// Converts the millimetre width to device dots but never below one dot, so a 0.05 mm hairline at
// 300 dpi (0.59 dots) still shows as 1 dot; flat caps end rules exactly at their endpoints.
QPen pen(const QColor& color, double widthMm, double dotsPerMm) {
    QPen p(color);
    p.setWidthF(std::max(widthMm * dotsPerMm, 1.0));
    p.setCapStyle(Qt::FlatCap);
    return p;
}

// Orientation follows the sheet: 297 × 210 mm is landscape, while a square sheet counts as
// portrait.
QPageLayout pageLayout(const PageSetup& setup) {
    // The model holds whole sheets with their margins; the device gets no margins of its own.
    return QPageLayout(QPageSize(setup.size, QPageSize::Millimeter),
                       setup.size.width() > setup.size.height() ? QPageLayout::Landscape
                                                                : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Draws every page on a painter that is already active on a paged device.
bool paintAll(const PageModel& model, QPainter& painter, QPagedPaintDevice& device, double dotsPerMm,
              const Progress& progress) {
    const int total = int(model.pages.size());
    for (int i = 0; i < total; ++i) {
        // newPage is called only between pages, because the device already holds a first page once
        // the painter is active; if it fails, the run ends with false.
        if (i > 0 && !device.newPage()) return false;
        paintPage(painter, model.pages[i], dotsPerMm);
        // The callback gets the pages done and the total, for example 3 and 7 after the third
        // page; returning false cancels the rest.
        if (progress && !progress(i + 1, total)) return false;
    }
    return true;
}

} // namespace

// Saves and restores the painter state, so the caller's transform, pen and font are unchanged
// afterwards.
void paintPage(QPainter& painter, const Page& page, double dotsPerMm) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Text is drawn with the font at its reference size under a scaled transform, so that every
    // point size comes out exactly as it was measured (see referenceFont).
    const QTransform base = painter.transform();
    // The font is set again only when a run's font differs from the previous one; haveFont forces
    // the first run to set it even when its font equals a default Font.
    Font lastFont;
    bool haveFont = false;
    double scale = 1;
    for (const Item& item : page.items) {
        if (const auto* t = std::get_if<TextRun>(&item)) {
            if (!haveFont || !(t->font == lastFont)) {
                painter.setFont(referenceFont(t->font));
                lastFont = t->font;
                haveFont = true;
                // The point size in device dots divided by the reference pixel size: 10 pt at 1200
                // dpi (47.24 dots/mm) is 10 × 47.24 × 25.4 / 72 ≈ 166.7 dots, and that divided by
                // referencePixelSize is the scale.
                scale = t->font.pointSize * dotsPerMm * 25.4 / 72.0 / referencePixelSize;
            }
            // Moves the origin to the run's x and baseline in dots and scales around it, so
            // drawing at (0,0) puts the text on the baseline; multiplying by base keeps the
            // caller's transform in effect.
            painter.setTransform(QTransform(scale, 0, 0, scale, t->x * dotsPerMm, t->baseline * dotsPerMm) *
                                 base);
            painter.setPen(t->color);
            painter.drawText(QPointF(0, 0), t->text);
            // Reset after every run so that lines, boxes and pictures are drawn unscaled.
            painter.setTransform(base);
        } else if (const auto* l = std::get_if<LineItem>(&item)) {
            painter.setPen(pen(l->color, l->width, dotsPerMm));
            painter.drawLine(QLineF(l->line.p1() * dotsPerMm, l->line.p2() * dotsPerMm));
        } else if (const auto* r = std::get_if<RectItem>(&item)) {
            const QRectF rect(r->rect.topLeft() * dotsPerMm, r->rect.size() * dotsPerMm);
            // The fill is drawn first and the frame on top; an invalid colour skips that part, and
            // NoBrush keeps drawRect from filling again with a leftover brush.
            if (r->fill.isValid()) painter.fillRect(rect, r->fill);
            if (r->pen.isValid()) {
                painter.setPen(pen(r->pen, r->penWidth, dotsPerMm));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
            }
        } else if (const auto* p = std::get_if<PictureItem>(&item)) {
            // A picture item without a loaded picture draws nothing.
            if (p->picture)
                p->picture->paint(painter, QRectF(p->rect.topLeft() * dotsPerMm, p->rect.size() * dotsPerMm));
        }
    }
    painter.restore();
}

namespace {

// Draws the model as a PDF onto an open device; false when the painter could not start on it or the
// progress callback cancelled.
bool renderPdf(const PageModel& model, QIODevice& device, const QString& title, const Progress& progress,
               PdfKind kind) {
    ensureFonts();
    QPdfWriter writer(&device);
    // At 1200 dpi a millimetre is about 47.24 dots, the factor passed to paintAll.
    writer.setResolution(1200);
    writer.setPageLayout(pageLayout(model.setup));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Orbantis"));
    if (kind == PdfKind::Archival) writer.setPdfVersion(QPdfWriter::PdfVersion_A1b);
    QPainter painter;
    // When begin fails nothing was painted, and false is returned without calling end.
    if (!painter.begin(&writer)) return false;
    const bool ok = paintAll(model, painter, writer, writer.resolution() / 25.4, progress);
    // end is called even after a cancel so the writer can finish; the result is false when either
    // step failed.
    return painter.end() && ok;
}

} // namespace

bool writePdf(const PageModel& model, const QString& path, QString* error, const QString& title,
              const Progress& progress, PdfKind kind, bool replaceExisting) {
    // Stores the message only when the caller passed an error pointer, and always yields false.
    auto fail = [&](const QString& message) {
        if (error) *error = message;
        return false;
    };
    if (model.empty()) return fail(QStringLiteral("Der Bericht enthält keine Daten."));
    // Written through the program's one writer: a cancelled or failed run, a full disk or a target
    // that is a file of the data folder leave the target as it was.
    files::OutputFile file(path, replaceExisting ? files::OutputFile::Replace::Allowed : files::OutputFile::Replace::Never);
    if (!file.begin()) return fail(file.error());
    // A render failure while the file itself reports none is taken as a cancel: the file is
    // discarded and the cancel message set. When the file did fail, the code goes on to commit and
    // returns file.error() if commit fails.
    if (!renderPdf(model, file, title, progress, kind) && !file.failed()) {
        file.discard();
        return fail(QStringLiteral("Die PDF-Datei „%1“ wurde nicht geschrieben (abgebrochen).")
                        .arg(QDir::toNativeSeparators(path)));
    }
    if (!file.commit()) return fail(file.error());
    return true;
}

// Runs without a progress callback, so it cannot be cancelled; any failure gives an empty array,
// just as an empty model does.
QByteArray pdfBytes(const PageModel& model, const QString& title, PdfKind kind) {
    if (model.empty()) return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!renderPdf(model, buffer, title, {}, kind)) return {};
    return buffer.data();
}

bool print(const PageModel& model, QPrinter& printer, QString* error, const Progress& progress) {
    auto fail = [&](const QString& message) {
        if (error) *error = message;
        return false;
    };
    if (model.empty()) return fail(QStringLiteral("Der Bericht enthält keine Daten."));
    ensureFonts();
    // Full page plus the zero-margin layout put the printer's origin at the sheet corner, matching
    // model coordinates that already include the margins.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(model.setup));
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(QStringLiteral("Der Drucker \"%1\" kann nicht drucken.").arg(printer.printerName()));
    const bool ok = paintAll(model, painter, printer, printer.resolution() / 25.4, progress);
    // On a cancel or a failed newPage the job is aborted before end is called.
    if (!ok) printer.abort();
    painter.end();
    // True on success; otherwise fail sets the cancel message and yields false.
    return ok || fail(QStringLiteral("Der Druck wurde abgebrochen."));
}

// An out-of-range index gives a null image. The size is the sheet in dots: A4 at 96 dpi is 210 ×
// 3.78 ≈ 794 by 297 × 3.78 ≈ 1123 pixels.
QImage renderPage(const PageModel& model, int pageIndex, double dpi) {
    if (pageIndex < 0 || pageIndex >= int(model.pages.size())) return QImage();
    const double dotsPerMm = dpi / 25.4;
    QImage image(qRound(model.setup.size.width() * dotsPerMm), qRound(model.setup.size.height() * dotsPerMm),
                 QImage::Format_RGB32);
    // Dots per metre carry the dpi into the image: 96 dpi gives 3780.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // RGB32 has no alpha, so this white fill is the page background.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, model.pages[pageIndex], dotsPerMm);
    return image;
}

Target::~Target() = default;

PdfTarget::PdfTarget(QString path, QString title) : path_(std::move(path)), title_(std::move(title)) {}

// Forwards without progress, as a standard PDF that may replace an existing file; the message
// lands in the public error field.
bool PdfTarget::output(const PageModel& model) {
    return writePdf(model, path_, &error, title_);
}

bool PrinterTarget::output(const PageModel& model) {
    return print(model, printer_, &error);
}

// An empty model returns false without calling the target, so output never receives an empty
// model.
bool run(Report& report, Target& target, const Progress& progress) {
    const PageModel model = layout(report, progress);
    if (model.empty()) return false;
    return target.output(model);
}

} // namespace report
