#pragma once

// The laid-out document: pages of positioned text runs, lines, rectangles and pictures, all in
// millimetres from the top-left corner of the sheet. Renderers draw it as it stands; tests read it.

#include "report/report.h"

#include <QLineF>
#include <QStringList>
#include <memory>
#include <variant>
#include <vector>

namespace report {

class Picture;

// One line of text as it is drawn: starting at x on the baseline.
struct TextRun {
    QString text;
    Font font;
    double x = 0;        // left end of the text, mm
    double baseline = 0; // mm
    double width = 0;    // advance measured on the reference device, mm
    double ascent = 0;   // mm above the baseline
    double descent = 0;  // mm below the baseline
    QRectF box;          // the element's rectangle on the page (one line of a memo)
    Align align = Align::Left;
    BandKind band = BandKind::Detail;
    QString element; // name of the element it comes from
    QColor color = Qt::black;
};

struct LineItem {
    QLineF line;
    double width = 0.2;
    QColor color = Qt::black;
};

struct RectItem {
    QRectF rect;
    QColor fill; // invalid: none
    QColor pen;  // invalid: none
    double penWidth = 0.2;
};

struct PictureItem {
    QRectF rect;
    std::shared_ptr<const Picture> picture;
    QString element;
};

using Item = std::variant<TextRun, LineItem, RectItem, PictureItem>;

struct Page {
    int number = 0;
    std::vector<Item> items; // in drawing order
};

struct PageModel {
    PageSetup setup;
    std::vector<Page> pages;
    // German messages about things that could not be drawn (a picture that does not load); the
    // rest of the document is complete.
    QStringList problems;
    bool empty() const { return pages.empty(); }
};

} // namespace report
