/*
 * A modal preview dialog that shows each page of a PageModel as an image from renderPage, with
 * zoom buttons and a print button. Every zoom change goes through setZoom, which clamps the value
 * and calls rebuild to render every page again. printDocument prints through print and closes the
 * dialog once printing succeeds. showPreview and printDirectlyWithProgress refuse an empty model
 * and route the render callback into a progress dialog whose cancel button stops the job.
 */
#include "report/preview.h"

#include "report/render.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace report {

namespace {
// Pixels per inch at 100 %: an A4 width of 210 mm becomes 210 / 25.4 * 96 ≈ 794 px.
constexpr double screenDpi = 96.0;
// Zoom steps are factors of 1.25 from 1.0: 1.25, 1.5625, and so on, stopping at these bounds.
constexpr double minZoom = 0.25, maxZoom = 4.0;
} // namespace

PreviewWindow::PreviewWindow(PageModel model, const QString& title, QWidget* parent)
    : QDialog(parent), model_(std::move(model)) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Seitenansicht") : title);
    // A page and a half of A4 in height where the screen has room; never larger than the screen
    // (the firm's screens are 1024 x 768), with room for the window frame.
    QSize size(900, 1000);
    if (const QScreen* s = (parent ? parent->screen() : screen())) {
        const QRect room = s->availableGeometry();
        // Each dimension is bounded on its own: an available area of 1024 x 738 gives 900 x 698.
        size = size.boundedTo(QSize(room.width() - 16, room.height() - 40));
    }
    resize(size);

    auto* buttons = new QHBoxLayout;
    auto add = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // autoDefault is off so that Enter does not press the first button, Drucken.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* print = add(QStringLiteral("&Drucken"), "PrintButton");
    QPushButton* zoomOut = add(QStringLiteral("Verkleinern"), "ZoomOutButton");
    QPushButton* zoomIn = add(QStringLiteral("Vergrößern"), "ZoomInButton");
    QPushButton* fit = add(QStringLiteral("Seitenbreite"), "FitWidthButton");
    zoomLabel_ = new QLabel(this);
    zoomLabel_->setObjectName(QStringLiteral("ZoomLabel"));
    buttons->addWidget(zoomLabel_);
    buttons->addStretch();
    // The count is fixed at construction; the model does not change afterwards.
    auto* pages = new QLabel(QStringLiteral("%1 Seite(n)").arg(model_.pages.size()), this);
    buttons->addWidget(pages);
    QPushButton* close = add(QStringLiteral("&Schließen"), "CloseButton");

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("PageArea"));
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    pagesWidget_ = new QWidget;
    pagesLayout_ = new QVBoxLayout(pagesWidget_);
    pagesLayout_->setSpacing(12);
    scroll_->setWidget(pagesWidget_);
    // The page widget keeps the size set by adjustSize in rebuild, so the scroll bars appear
    // instead of the pages being squeezed.
    scroll_->setWidgetResizable(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(scroll_, 1);

    connect(print, &QPushButton::clicked, this, [this] { printDocument(); });
    connect(zoomIn, &QPushButton::clicked, this, &PreviewWindow::zoomIn);
    connect(zoomOut, &QPushButton::clicked, this, &PreviewWindow::zoomOut);
    connect(fit, &QPushButton::clicked, this, &PreviewWindow::fitWidth);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    rebuild();
}

void PreviewWindow::setZoom(double zoom) {
    zoom = std::clamp(zoom, minZoom, maxZoom);
    // With no pages the count is 0, so an unchanged zoom still rebuilds.
    if (std::abs(zoom - zoom_) < 1e-9 && pagesLayout_->count() > 0) return;
    zoom_ = zoom;
    rebuild();
}

void PreviewWindow::zoomIn() {
    setZoom(zoom_ * 1.25);
}
void PreviewWindow::zoomOut() {
    setZoom(zoom_ / 1.25);
}

void PreviewWindow::fitWidth() {
    // The page width in pixels at zoom 1 comes from millimetres at screenDpi. A viewport of 834 px
    // leaves 794 px, giving a zoom of about 1.0.
    const double available = scroll_->viewport()->width() - 40;
    const double pageWidth = model_.setup.size.width() / 25.4 * screenDpi;
    if (available > 0 && pageWidth > 0) setZoom(available / pageWidth);
}

void PreviewWindow::rebuild() {
    // Every page label is deleted and replaced, so a rebuild never keeps old images.
    while (QLayoutItem* item = pagesLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Drawn at the screen's pixel ratio, so that text stays sharp on high-resolution screens.
    const double ratio = devicePixelRatioF();
    for (int i = 0; i < int(model_.pages.size()); ++i) {
        // Zoom 1.25 at pixel ratio 2 renders at 240 dpi; the device pixel ratio then shows the
        // image at 120 dpi in logical size.
        QImage image = renderPage(model_, i, screenDpi * zoom_ * ratio);
        image.setDevicePixelRatio(ratio);
        auto* label = new QLabel(pagesWidget_);
        label->setObjectName(QStringLiteral("Page%1").arg(i + 1));
        label->setPixmap(QPixmap::fromImage(image));
        label->setFrameShape(QFrame::Box);
        pagesLayout_->addWidget(label, 0, Qt::AlignHCenter);
        // Shown now, not later from the event loop: the layout leaves hidden pages out of the size
        // below, and a shown window would be left with an empty page area after zooming.
        label->show();
    }
    pagesWidget_->adjustSize();
    // Rounded: a zoom of 1.5625 is shown as 156 %.
    zoomLabel_->setText(QStringLiteral("%1 %").arg(qRound(zoom_ * 100)));
}

bool PreviewWindow::printDocument() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    // A cancelled print dialog prints nothing and returns false.
    if (dialog.exec() != QDialog::Accepted) return false;
    QString error;
    QProgressDialog progress(QStringLiteral("Seiten werden gedruckt ..."), QStringLiteral("Abbrechen"), 0,
                             int(model_.pages.size()), this);
    progress.setWindowTitle(QStringLiteral("Drucken"));
    progress.setWindowModality(Qt::WindowModal);
    printed_ = print(model_, printer, &error, [&](int done, int) {
        progress.setValue(done);
        // processEvents lets the cancel button be clicked during printing; returning false from
        // the callback cancels the job.
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    // Printed, the preview has done its work and closes.
    if (printed_) accept();
    return printed_;
}

bool showPreview(const PageModel& model, const QString& title, QWidget* parent) {
    if (model.empty()) return false;
    // The model is copied into the window, and exec blocks until the dialog closes.
    PreviewWindow window(model, title, parent);
    window.exec();
    return window.printed();
}

PrintOutcome printDirectlyWithProgress(const PageModel& model, const DirectPrint& job, QWidget* parent) {
    // An empty model prints nothing and gives a default outcome.
    if (model.empty()) return PrintOutcome{};
    QProgressDialog progress(QStringLiteral("Seiten werden erzeugt ..."), QStringLiteral("Abbrechen"), 0,
                             int(model.pages.size()), parent);
    progress.setObjectName(QStringLiteral("PrintProgress"));
    progress.setWindowTitle(QStringLiteral("Drucken"));
    progress.setWindowModality(Qt::ApplicationModal);
    // A minimum duration of 0 with setValue(0) shows the dialog at once rather than after the
    // usual delay.
    progress.setMinimumDuration(0);
    progress.setValue(0);
    PrintOutcome outcome = printDirectly(model, job, [&](int done, int) {
        progress.setValue(done);
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    // reset hides the dialog before the outcome is returned.
    progress.reset();
    return outcome;
}

} // namespace report
