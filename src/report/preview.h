#pragma once

// The widget part of the report engine (target report_preview, built with the windows): the
// preview window and the progress window "Drucken" of direct printing.

#include "report/direct.h"

#include <QDialog>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace report {

// Shows the pages of a document one below the other, with zoom and printing through the print
// dialog. The window title is the document's name.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(PageModel model, const QString& title, QWidget* parent = nullptr);

    double zoom() const { return zoom_; }
    void setZoom(double zoom); // 1.0 = 100 % (the sheet at its real size on a 96-dpi screen)
    int pageCount() const { return int(model_.pages.size()); }
    bool printed() const { return printed_; }

public slots:
    void zoomIn();
    void zoomOut();
    void fitWidth();
    // Asks for the printer and prints every page; true when it was printed.
    bool printDocument();

private:
    void rebuild();

    PageModel model_;
    double zoom_ = 1.0;
    bool printed_ = false;
    QScrollArea* scroll_ = nullptr;
    QWidget* pagesWidget_ = nullptr;
    QVBoxLayout* pagesLayout_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
};

// Shows the preview modally; returns whether the user printed from it. An empty model shows
// nothing and returns false.
bool showPreview(const PageModel& model, const QString& title, QWidget* parent = nullptr);

// printDirectly with the progress window "Drucken" while the pages are produced; the user may
// cancel it.
PrintOutcome printDirectlyWithProgress(const PageModel& model, const DirectPrint& job,
                                       QWidget* parent = nullptr);

} // namespace report
