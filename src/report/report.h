#pragma once

// The banded report engine: a document describes its bands and their elements once, supplies its
// detail lines through a need-data callback and fills texts in before-print callbacks; layout()
// (layout.h) turns that into a page model that the renderers (render.h) send to a PDF file, a
// printer or the preview, and that tests query (capture.h).
//
// All positions and sizes are millimetres. An element's x is measured from the left margin, its y
// from the top of its band. Fonts are given in points (or in pixels of the 96-dpi forms the
// documents were designed on, see Font::pixels).

#include "text/money.h"

#include <QColor>
#include <QDateTime>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace report {

struct Font {
    QString family = QStringLiteral("Arial"); // drawn with Liberation Sans, its metric twin
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    static Font points(double size, bool bold = false);
    // Sizes of the forms are pixels on a 96-dpi screen: 13 px are 9.75 pt.
    static Font pixels(double size, bool bold = false);
    Font withBold(bool on = true) const;
    Font withUnderline(bool on = true) const;
    Font withSize(double points) const;
    bool operator==(const Font&) const = default;
};

enum class Align { Left, Center, Right };

enum class BandKind { Title, PageHeader, ColumnHeader, Detail, Child, Summary, PageFooter };
QString bandName(BandKind kind);

class Band;
class Context;

// One thing drawn in a band. Documents keep references to the elements they change per line
// (the references stay valid as long as the report lives).
class Element {
public:
    enum class Kind { Text, Memo, Line, Box, Picture };
    Element(Kind kind, QString name, const QRectF& rect);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    Kind kind() const { return kind_; }
    const QString& name() const { return name_; }

    QRectF rect;         // in the band, mm
    bool visible = true; // stays as set until changed again

private:
    Kind kind_;
    QString name_;
};

// A single line of text, aligned inside its rectangle (it is not cut when it is wider).
class TextElement : public Element {
public:
    TextElement(QString name, const QRectF& rect, QString text, Font font, Align align);
    TextElement& setText(const QString& value) {
        text = value;
        return *this;
    }
    QString text;
    Font font;
    Align align;
    QColor color = Qt::black; // greyed headings of columns that stay empty

protected:
    TextElement(Kind kind, QString name, const QRectF& rect, QString text, Font font, Align align);
};

// Text wrapped at the width of its rectangle. When it needs more lines than the rectangle holds,
// the band grows (elements below the memo move down with it), and a band that does not fit on
// the page any more continues on the next page after its last whole line that fits.
class MemoElement : public TextElement {
public:
    MemoElement(QString name, const QRectF& rect, QString text, Font font, Align align);
    double lineSpacing = 1.0; // factor on the font's line height
};

// A straight line from the top-left to the bottom-right corner of its rectangle: a horizontal
// rule has height 0, a vertical one width 0. A double rule draws two lines 0.6 mm apart.
class LineElement : public Element {
public:
    LineElement(QString name, const QRectF& rect, double width, bool doubleRule);
    double width; // pen width, mm
    bool doubleRule;
    QColor color = Qt::black;
};

// A frame (pen only), a shaded bar (fill only) or both.
class BoxElement : public Element {
public:
    BoxElement(QString name, const QRectF& rect);
    QColor fill; // invalid: not filled
    QColor pen;  // invalid: no frame
    double penWidth = 0.2;
};

// A picture file (.wmf, .svg, .png, .jpg, ...) stretched over the rectangle.
class PictureElement : public Element {
public:
    PictureElement(QString name, const QRectF& rect, QString file);
    QString file;
};

// Called just before a band is laid out. The callback may change texts, hide elements or skip the
// band this time (band.visible = false); it reads the page number and running sums from the
// context.
using BeforePrint = std::function<void(Band&, Context&)>;

class Band {
public:
    Band(BandKind kind, double height);
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return kind_; }

    double height;             // minimum height in mm; memo elements may grow it
    bool enabled = true;       // a disabled band is never printed
    bool visible = true;       // set to true before every beforePrint; false skips this one print
    bool keepTogether = false; // never split over two pages, even when a memo would allow it
    BeforePrint beforePrint;

    TextElement& addText(const QString& name, const QRectF& rect, const QString& text = {},
                         const Font& font = {}, Align align = Align::Left);
    MemoElement& addMemo(const QString& name, const QRectF& rect, const QString& text = {},
                         const Font& font = {}, Align align = Align::Left);
    // A horizontal rule at y from x over the given length.
    LineElement& addRule(const QString& name, double x, double y, double length, double width = 0.2);
    LineElement& addDoubleRule(const QString& name, double x, double y, double length, double width = 0.2);
    LineElement& addLine(const QString& name, const QRectF& fromTo, double width = 0.2);
    BoxElement& addFrame(const QString& name, const QRectF& rect, double penWidth = 0.2);
    BoxElement& addBar(const QString& name, const QRectF& rect, const QColor& fill = QColor(217, 217, 217));
    PictureElement& addPicture(const QString& name, const QRectF& rect, const QString& file);

    // Lookup by name; an unknown name is a programming error (std::logic_error).
    Element& element(const QString& name);
    TextElement& text(const QString& name); // text or memo
    Element* find(const QString& name);
    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }

    // Empties every text and memo element ("empty all cells" before a line is filled).
    void clearTexts();
    // Shorthand for text(name).text = value.
    void setText(const QString& name, const QString& value) { text(name).text = value; }

    // Child bands follow each printed detail line in the order they were added (for example an
    // optional labour line or empty space); each has its own beforePrint.
    Band& addChild(double height);
    const std::vector<std::unique_ptr<Band>>& children() const { return children_; }

private:
    template <class T, class... Args> T& add(Args&&... args);

    BandKind kind_;
    std::vector<std::unique_ptr<Element>> elements_;
    std::vector<std::unique_ptr<Band>> children_;
};

// A4 portrait with the margins the document asks for.
struct PageSetup {
    QSizeF size{210.0, 297.0};
    QMarginsF margins{10.0, 10.0, 10.0, 10.0};
    double contentWidth() const { return size.width() - margins.left() - margins.right(); }
};

enum class TitlePages { FirstOnly, Every };
enum class FooterPages { Every, AllButLast };
enum class SummaryPlacement { AfterLastLine, BottomOfLastPage };

// Supplies the next detail line (by setting the texts of the detail band and its children, and
// adding the line's amounts with Context::add); returns false when there is no more data.
using NeedData = std::function<bool(Context&)>;

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    PageSetup page;
    // The time printed as "date and time of printing"; invalid means the time layout starts.
    QDateTime printTime;
    // Called once before the first band: reset the document's running values here.
    std::function<void(Context&)> onStart;
    NeedData needData;

    Band& addTitle(double height, TitlePages pages = TitlePages::FirstOnly);
    Band& addPageHeader(double height);   // every page but the first
    Band& addColumnHeader(double height); // every page
    Band& addDetail(double height);
    Band& addSummary(double height, SummaryPlacement placement = SummaryPlacement::AfterLastLine);
    Band& addPageFooter(double height, FooterPages pages = FooterPages::Every);

    Band* title() const { return title_.get(); }
    Band* pageHeader() const { return pageHeader_.get(); }
    Band* columnHeader() const { return columnHeader_.get(); }
    Band* detail() const { return detail_.get(); }
    Band* summary() const { return summary_.get(); }
    Band* pageFooter() const { return pageFooter_.get(); }
    TitlePages titlePages() const { return titlePages_; }
    FooterPages footerPages() const { return footerPages_; }
    SummaryPlacement summaryPlacement() const { return summaryPlacement_; }

private:
    std::unique_ptr<Band> title_, pageHeader_, columnHeader_, detail_, summary_, pageFooter_;
    TitlePages titlePages_ = TitlePages::FirstOnly;
    FooterPages footerPages_ = FooterPages::Every;
    SummaryPlacement summaryPlacement_ = SummaryPlacement::AfterLastLine;
};

// What callbacks see while the report is laid out.
//
// Running sums: during need-data the document adds the amounts of the line it supplies
// (add("carried", total)), in whole cents, so a page's sum is the sum of the amounts it printed. sum() counts
// a line once it stands on a page, so the column header of page 3 sees exactly the lines of pages 1 and 2 and
// the footer of page 2 those of pages 1 and 2, even when the line fetched last had to move to the next page.
// fetched() counts every line supplied so far.
class Context {
public:
    int page() const { return page_; }
    bool isFirstPage() const { return page_ == 1; }
    // True in the summary and in the footer of the last page.
    bool isLastPage() const { return lastPage_; }
    const QDateTime& printTime() const { return printTime_; }
    // Detail lines supplied so far.
    int lines() const { return lines_; }

    void add(const QString& name, text::Money amount);
    text::Money sum(const QString& name) const;
    text::Money fetched(const QString& name) const;

private:
    friend class Layouter;
    int page_ = 0;
    bool lastPage_ = false;
    int lines_ = 0;
    QDateTime printTime_;
    std::map<QString, text::Money> placed_;  // lines on the pages so far
    std::map<QString, text::Money> fetched_; // every line supplied
    std::map<QString, text::Money> pending_; // the line being supplied or waiting for its page
};

} // namespace report
