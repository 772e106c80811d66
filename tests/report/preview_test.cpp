/*
 * Tests the print preview window built from a laid-out sample report. It checks that the window
 * shows one named page label per page plus a print button, fits the available screen and enlarges
 * pages on zoom. It checks that zooming an already shown window keeps the first page visible
 * inside its container. It also checks that an empty page model neither opens a preview nor prints
 * anything.
 */
#include "report/layout.h"
#include "report/preview.h"
#include "sample.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

using namespace report;

namespace {

TEST(ReportPreview, ShowsEveryPageAndZooms) {
    sample::Document doc;
    doc.lines = sample::makeLines(80);
    sample::build(doc);
    const PageModel model = layout(doc.report);
    // Eighty sample lines spill onto at least a second page, which the per-page label checks below
    // need.
    ASSERT_GE(model.pages.size(), 2u);
    PreviewWindow window(model, "Angebot 4711");
    EXPECT_EQ(window.windowTitle(), "Angebot 4711");
    EXPECT_EQ(window.pageCount(), int(model.pages.size()));
    for (int i = 1; i <= window.pageCount(); ++i)
        EXPECT_TRUE(window.findChild<QLabel*>(QString("Page%1").arg(i))) << i;
    EXPECT_TRUE(window.findChild<QPushButton*>("PrintButton"));
    // The window fits the screen (the firm's screens are 1024 x 768).
    const QRect room = window.screen()->availableGeometry();
    EXPECT_LE(window.width(), room.width());
    EXPECT_LE(window.height(), room.height());

    // Page1's pixmap width before zooming is the baseline that the zoomed width must exceed.
    auto* page = window.findChild<QLabel*>("Page1");
    const int width = page->pixmap().width();
    window.zoomIn();
    // The label is looked up again after zooming, so the check does not depend on the earlier
    // pointer.
    page = window.findChild<QLabel*>("Page1");
    EXPECT_GT(page->pixmap().width(), width);
    // A single zoomIn from the starting zoom is expected to land on exactly 1.25.
    EXPECT_NEAR(window.zoom(), 1.25, 1e-9);
}

TEST(ReportPreview, PagesStayInSightWhenTheShownWindowZooms) {
    sample::Document doc;
    doc.lines = sample::makeLines(10);
    sample::build(doc);
    PreviewWindow window(layout(doc.report), "Mahnung");
    window.show();
    // Processing events lets the shown window lay itself out before the first zoom, and again
    // after each zoom so the geometry checks see the result.
    QApplication::processEvents();
    // Each zoom action is called through a member-function pointer, so all three run the same
    // visibility checks.
    for (auto zoom : {&PreviewWindow::zoomOut, &PreviewWindow::zoomIn, &PreviewWindow::fitWidth}) {
        (window.*zoom)();
        QApplication::processEvents();
        auto* page = window.findChild<QLabel*>("Page1");
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->isVisible());
        // The widget holding the pages is as large as they are, so the scroll area shows them.
        EXPECT_GE(page->parentWidget()->height(), page->pixmap().deviceIndependentSize().height());
        // A negative bottom edge would put the whole page above the top of its container.
        EXPECT_GE(page->geometry().bottom(), 0);
        EXPECT_GT(page->height(), 100);
    }
}

TEST(ReportPreview, EmptyReportShowsNothing) {
    // An empty model yields false from showPreview and the Nothing result from direct printing.
    EXPECT_FALSE(showPreview(PageModel{}, "leer"));
    EXPECT_EQ(printDirectlyWithProgress(PageModel{}, DirectPrint{}).result, PrintOutcome::Result::Nothing);
}

} // namespace
