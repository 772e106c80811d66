/*
 * Builds the report description that layout works from: fonts, elements inside bands, bands inside
 * the report, and the running sums that callbacks read. Bands own their elements and child bands
 * through unique_ptr in vectors, so the references returned by the add methods stay valid while
 * the band lives, even as more are added. Non-empty element names are unique within a band, and
 * lookups by name throw std::logic_error for an unknown name or the wrong kind. Each add method of
 * Report replaces any band of that kind added before.
 */
#include "report/report.h"

#include <stdexcept>

namespace report {

Font Font::points(double size, bool bold) {
    Font f;
    f.pointSize = size;
    f.bold = bold;
    return f;
}

// Converts 96-dpi pixels to points by 72/96: 13 px give 9.75 pt, 16 px give 12 pt.
Font Font::pixels(double size, bool bold) {
    return points(size * 72.0 / 96.0, bold);
}

// Each with-method returns a copy with one field changed and leaves the original as it was.
Font Font::withBold(bool on) const {
    Font f = *this;
    f.bold = on;
    return f;
}

Font Font::withUnderline(bool on) const {
    Font f = *this;
    f.underline = on;
    return f;
}

Font Font::withSize(double points) const {
    Font f = *this;
    f.pointSize = points;
    return f;
}

QString bandName(BandKind kind) {
    switch (kind) {
    case BandKind::Title:
        return QStringLiteral("title");
    case BandKind::PageHeader:
        return QStringLiteral("page header");
    case BandKind::ColumnHeader:
        return QStringLiteral("column header");
    case BandKind::Detail:
        return QStringLiteral("detail");
    case BandKind::Child:
        return QStringLiteral("child");
    case BandKind::Summary:
        return QStringLiteral("summary");
    case BandKind::PageFooter:
        return QStringLiteral("page footer");
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

Element::Element(Kind kind, QString name, const QRectF& rect)
    : rect(rect), kind_(kind), name_(std::move(name)) {}
Element::~Element() = default;

TextElement::TextElement(QString name, const QRectF& rect, QString text, Font font, Align align)
    : TextElement(Kind::Text, std::move(name), rect, std::move(text), std::move(font), align) {}

TextElement::TextElement(Kind kind, QString name, const QRectF& rect, QString text, Font font, Align align)
    : Element(kind, std::move(name), rect), text(std::move(text)), font(std::move(font)), align(align) {}

MemoElement::MemoElement(QString name, const QRectF& rect, QString text, Font font, Align align)
    : TextElement(Kind::Memo, std::move(name), rect, std::move(text), std::move(font), align) {}

LineElement::LineElement(QString name, const QRectF& rect, double width, bool doubleRule)
    : Element(Kind::Line, std::move(name), rect), width(width), doubleRule(doubleRule) {}

BoxElement::BoxElement(QString name, const QRectF& rect) : Element(Kind::Box, std::move(name), rect) {}

PictureElement::PictureElement(QString name, const QRectF& rect, QString file)
    : Element(Kind::Picture, std::move(name), rect), file(std::move(file)) {}

Band::Band(BandKind kind, double height) : height(height), kind_(kind) {}

// Builds the element first, then checks its name. An empty name may occur any number of times,
// while a repeated non-empty name throws before anything is stored, so the band stays unchanged.
// The returned reference stays valid because the vector holds pointers.
template <class T, class... Args> T& Band::add(Args&&... args) {
    auto element = std::make_unique<T>(std::forward<Args>(args)...);
    if (!element->name().isEmpty() && find(element->name()))
        throw std::logic_error("report: element name used twice in a band: " + element->name().toStdString());
    T& ref = *element;
    elements_.push_back(std::move(element));
    return ref;
}

TextElement& Band::addText(const QString& name, const QRectF& rect, const QString& text, const Font& font,
                           Align align) {
    return add<TextElement>(name, rect, text, font, align);
}

MemoElement& Band::addMemo(const QString& name, const QRectF& rect, const QString& text, const Font& font,
                           Align align) {
    return add<MemoElement>(name, rect, text, font, align);
}

// A rule is a line element whose rectangle has height 0, from (x, y) to (x + length, y);
// addRule(n, 0, 5, 190) runs 190 mm long at 5 mm down the band.
LineElement& Band::addRule(const QString& name, double x, double y, double length, double width) {
    return add<LineElement>(name, QRectF(x, y, length, 0), width, false);
}

LineElement& Band::addDoubleRule(const QString& name, double x, double y, double length, double width) {
    return add<LineElement>(name, QRectF(x, y, length, 0), width, true);
}

LineElement& Band::addLine(const QString& name, const QRectF& fromTo, double width) {
    return add<LineElement>(name, fromTo, width, false);
}

// A frame gets a black pen and no fill; addBar sets only a fill and leaves the pen invalid, so no
// frame is drawn.
BoxElement& Band::addFrame(const QString& name, const QRectF& rect, double penWidth) {
    BoxElement& box = add<BoxElement>(name, rect);
    box.pen = Qt::black;
    box.penWidth = penWidth;
    return box;
}

BoxElement& Band::addBar(const QString& name, const QRectF& rect, const QColor& fill) {
    BoxElement& box = add<BoxElement>(name, rect);
    box.fill = fill;
    return box;
}

PictureElement& Band::addPicture(const QString& name, const QRectF& rect, const QString& file) {
    return add<PictureElement>(name, rect, file);
}

// Linear search returning the first match, or nullptr; add keeps non-empty names unique.
Element* Band::find(const QString& name) {
    for (const auto& element : elements_)
        if (element->name() == name) return element.get();
    return nullptr;
}

Element& Band::element(const QString& name) {
    if (Element* e = find(name)) return *e;
    throw std::logic_error("report: no element " + name.toStdString() + " in the " +
                           bandName(kind_).toStdString() + " band");
}

// A memo counts as text because MemoElement derives from TextElement, which makes the static_cast
// valid for both kinds.
TextElement& Band::text(const QString& name) {
    Element& e = element(name);
    if (e.kind() != Element::Kind::Text && e.kind() != Element::Kind::Memo)
        throw std::logic_error("report: element " + name.toStdString() + " is no text");
    return static_cast<TextElement&>(e);
}

// Only the strings are emptied; visibility, fonts and colours stay as they were.
void Band::clearTexts() {
    for (const auto& element : elements_)
        if (element->kind() == Element::Kind::Text || element->kind() == Element::Kind::Memo)
            static_cast<TextElement&>(*element).text.clear();
}

// Throws for any band but the detail band; the new child is a Child-kind band owned by the detail
// band.
Band& Band::addChild(double height) {
    if (kind_ != BandKind::Detail) throw std::logic_error("report: only the detail band has child bands");
    children_.push_back(std::make_unique<Band>(BandKind::Child, height));
    return *children_.back();
}

Report::Report() = default;
Report::~Report() = default;

// A second call replaces the earlier title band, which is destroyed together with its elements.
Band& Report::addTitle(double height, TitlePages pages) {
    title_ = std::make_unique<Band>(BandKind::Title, height);
    titlePages_ = pages;
    return *title_;
}

Band& Report::addPageHeader(double height) {
    pageHeader_ = std::make_unique<Band>(BandKind::PageHeader, height);
    return *pageHeader_;
}

Band& Report::addColumnHeader(double height) {
    columnHeader_ = std::make_unique<Band>(BandKind::ColumnHeader, height);
    return *columnHeader_;
}

Band& Report::addDetail(double height) {
    detail_ = std::make_unique<Band>(BandKind::Detail, height);
    return *detail_;
}

Band& Report::addSummary(double height, SummaryPlacement placement) {
    summary_ = std::make_unique<Band>(BandKind::Summary, height);
    summaryPlacement_ = placement;
    return *summary_;
}

Band& Report::addPageFooter(double height, FooterPages pages) {
    pageFooter_ = std::make_unique<Band>(BandKind::PageFooter, height);
    footerPages_ = pages;
    return *pageFooter_;
}

// The amount goes to pending_, for the line until it is placed, and at once to fetched_; sum reads
// only placed_, which add never touches.
void Context::add(const QString& name, text::Money amount) {
    pending_[name] += amount;
    fetched_[name] += amount;
}

// An unknown name yields a default Money, not an error.
text::Money Context::sum(const QString& name) const {
    const auto it = placed_.find(name);
    return it == placed_.end() ? text::Money() : it->second;
}

text::Money Context::fetched(const QString& name) const {
    const auto it = fetched_.find(name);
    return it == fetched_.end() ? text::Money() : it->second;
}

} // namespace report
