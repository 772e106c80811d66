#include "report/layout.h"

#include "report/fonts.h"
#include "report/picture.h"
#include "text/clock.h"

#include <algorithm>
#include <map>
#include <optional>

namespace report {

namespace {

constexpr double eps = 1e-6;

// A band laid out on its own: items with x on the page and y from the band's top.
struct Block {
    std::vector<Item> items;
    double height = 0;
    std::vector<double> cuts; // where it may be split: below a memo line, ascending
    bool keepTogether = false;
};

double itemTop(const Item& item) {
    return std::visit(
        [](const auto& i) -> double {
            using T = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<T, TextRun>)
                return i.box.top();
            else if constexpr (std::is_same_v<T, LineItem>)
                return std::min(i.line.y1(), i.line.y2());
            else
                return i.rect.top();
        },
        item);
}

double itemBottom(const Item& item) {
    return std::visit(
        [](const auto& i) -> double {
            using T = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<T, TextRun>)
                return i.box.bottom();
            else if constexpr (std::is_same_v<T, LineItem>)
                return std::max(i.line.y1(), i.line.y2());
            else
                return i.rect.bottom();
        },
        item);
}

void moveItem(Item& item, double dy) {
    std::visit(
        [dy](auto& i) {
            using T = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<T, TextRun>) {
                i.baseline += dy;
                i.box.translate(0, dy);
            } else if constexpr (std::is_same_v<T, LineItem>) {
                i.line.translate(0, dy);
            } else {
                i.rect.translate(0, dy);
            }
        },
        item);
}

bool keepsWhole(const Item& item) {
    return std::holds_alternative<TextRun>(item) || std::holds_alternative<PictureItem>(item);
}

// Height of the part above `cut`: a text or picture that starts above the cut stays there whole
// (a line's amount stays beside the first line of its memo).
double firstPartHeight(const Block& block, double cut) {
    double height = cut;
    for (const Item& item : block.items)
        if (keepsWhole(item) && itemTop(item) < cut - eps) height = std::max(height, itemBottom(item));
    return height;
}

// Splits a block below `cut`: what starts above it stays, the rest moves up to start at 0.
// Frames, bars and lines that cross the cut are drawn in both parts, each up to the cut.
std::pair<Block, Block> split(const Block& block, double cut) {
    Block first, rest;
    first.height = firstPartHeight(block, cut);
    rest.height = block.height - cut;
    rest.keepTogether = block.keepTogether;
    for (const Item& item : block.items) {
        const double top = itemTop(item), bottom = itemBottom(item);
        if (bottom <= cut + eps || (keepsWhole(item) && top < cut - eps)) {
            first.items.push_back(item);
        } else if (top >= cut - eps) {
            rest.items.push_back(item);
            moveItem(rest.items.back(), -cut);
        } else if (const auto* rect = std::get_if<RectItem>(&item)) {
            RectItem upper = *rect, lower = *rect;
            upper.rect.setBottom(cut);
            lower.rect.setTop(cut);
            lower.rect.translate(0, -cut);
            first.items.push_back(upper);
            rest.items.push_back(lower);
        } else if (const auto* line = std::get_if<LineItem>(&item)) {
            // A vertical (or slanted) line crossing the cut: both parts up to the cut.
            const QLineF& l = line->line;
            const double t = (cut - l.y1()) / (l.y2() - l.y1());
            const QPointF at = l.pointAt(t);
            LineItem upper = *line, lower = *line;
            const bool down = l.y2() > l.y1();
            upper.line = down ? QLineF(l.p1(), at) : QLineF(at, l.p2());
            lower.line = down ? QLineF(at, l.p2()) : QLineF(l.p1(), at);
            lower.line.translate(0, -cut);
            first.items.push_back(upper);
            rest.items.push_back(lower);
        }
    }
    for (double c : block.cuts)
        if (c > cut + eps) rest.cuts.push_back(c - cut);
    return {std::move(first), std::move(rest)};
}

// Wrapped lines with their measured widths (mm), so that no line is measured twice.
struct Wrapped {
    QStringList lines;
    std::vector<double> widths;
    qsizetype size() const { return lines.size(); }
};

// Wraps text at maxWidth (mm): at blanks, inside a word only when the word alone is too wide.
Wrapped wrap(TextMeasure& measure, const Font& font, QString text, double maxWidth) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    while (!text.isEmpty() && (text.back() == QLatin1Char('\n') || text.back() == QLatin1Char(' ')))
        text.chop(1);
    Wrapped out;
    if (text.isEmpty()) return out;
    double lastWidth = 0; // width of the string fits() measured last
    auto fits = [&](const QString& s) {
        lastWidth = measure.width(font, s);
        return lastWidth <= maxWidth + eps;
    };
    auto add = [&](const QString& line, double width) {
        out.lines << line;
        out.widths.push_back(width);
    };
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (fits(paragraph)) { // the usual case: one measurement per paragraph
            add(paragraph, lastWidth);
            continue;
        }
        QString line;
        double lineWidth = 0;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fits(candidate)) {
                line = candidate;
                lineWidth = lastWidth;
                continue;
            }
            if (!line.isEmpty()) add(line, lineWidth);
            line = word;
            // A word wider than the column is broken where it must be.
            while (!fits(line) && line.size() > 1) {
                qsizetype n = line.size() - 1;
                while (n > 1 && !fits(line.left(n)))
                    --n;
                add(line.left(n), lastWidth);
                line = line.mid(n);
            }
            lineWidth = measure.width(font, line);
        }
        add(line, lineWidth);
    }
    return out;
}

} // namespace

class Layouter {
public:
    Layouter(Report& report, const Progress& progress) : r_(report), progress_(progress) {
        model_.setup = report.page;
        ctx_.printTime_ = report.printTime.isValid() ? report.printTime : text::now();
    }

    PageModel run() {
        if (r_.onStart) r_.onStart(ctx_);
        Band* detail = r_.detail();
        if (!detail || !r_.needData) return PageModel{r_.page, {}, {}};
        bool started = false;
        while (r_.needData(ctx_)) {
            ++ctx_.lines_;
            if (!started) {
                startPage();
                started = true;
            }
            if (auto block = prepare(*detail)) placeBody(*block);
            for (const auto& child : detail->children())
                if (auto block = prepare(*child)) placeBody(*block);
            commit(); // a line whose bands were all skipped still counts where it stands
            if (cancelled_) return PageModel{r_.page, {}, {}};
        }
        if (!started) return PageModel{r_.page, {}, {}}; // no detail line: nothing is printed
        placeSummary();
        finishPage(true);
        if (cancelled_) return PageModel{r_.page, {}, {}};
        return std::move(model_);
    }

private:
    double pageBottom() const { return r_.page.size.height() - r_.page.margins.bottom(); }
    bool hasFooter() const { return r_.pageFooter() && r_.pageFooter()->enabled; }
    double footerRoom() const { return hasFooter() ? r_.pageFooter()->height : 0.0; }
    double bodyLimit() const { return pageBottom() - footerRoom(); }

    void commit() {
        for (const auto& [name, amount] : ctx_.pending_)
            ctx_.placed_[name] += amount;
        ctx_.pending_.clear();
    }

    // Runs the band's beforePrint and lays it out; nothing when the band is off or skipped.
    std::optional<Block> prepare(Band& band) {
        if (!band.enabled) return std::nullopt;
        band.visible = true;
        if (band.beforePrint) band.beforePrint(band, ctx_);
        if (!band.visible) return std::nullopt;
        return build(band);
    }

    Block build(Band& band) {
        Block block;
        block.keepTogether = band.keepTogether;
        const double left = r_.page.margins.left();

        // Memos first: how much each grows, and how far everything below it moves.
        struct Growth {
            const Element* memo;
            double shift; // own move down caused by memos above
            double grow;  // extra height beyond its rectangle
            Wrapped lines;
            double lineHeight;
        };
        std::vector<Growth> memos;
        for (const auto& e : band.elements()) {
            if (e->kind() != Element::Kind::Memo || !e->visible) continue;
            const auto& memo = static_cast<const MemoElement&>(*e);
            Growth g{&memo, 0, 0, wrap(measure_, memo.font, memo.text, memo.rect.width()), 0};
            g.lineHeight = measure_.metrics(memo.font).lineHeight * std::max(0.5, memo.lineSpacing);
            g.grow = std::max(0.0, g.lines.size() * g.lineHeight - memo.rect.height());
            memos.push_back(std::move(g));
        }
        std::sort(memos.begin(), memos.end(),
                  [](const Growth& a, const Growth& b) { return a.memo->rect.top() < b.memo->rect.top(); });
        auto shiftAt = [&](double y) {
            double shift = 0;
            for (const Growth& g : memos)
                if (g.memo->rect.bottom() <= y + eps) shift = std::max(shift, g.shift + g.grow);
            return shift;
        };
        for (Growth& g : memos)
            g.shift = shiftAt(g.memo->rect.top());

        double height = band.height + shiftAt(band.height);
        for (const auto& e : band.elements()) {
            if (!e->visible) continue;
            const double dy = e->kind() == Element::Kind::Memo ? 0 : shiftAt(e->rect.top());
            QRectF rect = e->rect.translated(left, dy);
            switch (e->kind()) {
            case Element::Kind::Text: {
                const auto& t = static_cast<const TextElement&>(*e);
                QString s = t.text;
                s.replace(QLatin1Char('\n'), QLatin1Char(' '));
                if (!s.isEmpty()) {
                    block.items.push_back(run(s, t.font, t.align, rect, band.kind(), t.name()));
                    std::get<TextRun>(block.items.back()).color = t.color;
                }
                break;
            }
            case Element::Kind::Memo: {
                const auto& m = static_cast<const MemoElement&>(*e);
                const Growth& g =
                    *std::find_if(memos.begin(), memos.end(), [&](const Growth& x) { return x.memo == &m; });
                const double top = rect.top() + g.shift;
                for (qsizetype i = 0; i < g.lines.size(); ++i) {
                    const QRectF lineBox(rect.left(), top + i * g.lineHeight, rect.width(), g.lineHeight);
                    if (!g.lines.lines[i].isEmpty()) {
                        block.items.push_back(run(g.lines.lines[i], m.font, m.align, lineBox, band.kind(),
                                                  m.name(), g.lines.widths[i]));
                        std::get<TextRun>(block.items.back()).color = m.color;
                    }
                    if (i + 1 < g.lines.size()) block.cuts.push_back(lineBox.bottom());
                }
                height = std::max(height, top + g.lines.size() * g.lineHeight);
                break;
            }
            case Element::Kind::Line: {
                const auto& l = static_cast<const LineElement&>(*e);
                const QLineF line(rect.topLeft(), rect.bottomRight());
                block.items.push_back(LineItem{line, l.width, l.color});
                if (l.doubleRule) {
                    // The second line beside the first: below a horizontal rule, right of a vertical one.
                    const bool vertical = std::abs(rect.width()) < std::abs(rect.height());
                    block.items.push_back(LineItem{
                        vertical ? line.translated(0.6, 0) : line.translated(0, 0.6), l.width, l.color});
                }
                break;
            }
            case Element::Kind::Box: {
                const auto& b = static_cast<const BoxElement&>(*e);
                block.items.push_back(RectItem{rect, b.fill, b.pen, b.penWidth});
                break;
            }
            case Element::Kind::Picture: {
                const auto& p = static_cast<const PictureElement&>(*e);
                if (auto picture = loadPicture(p.file))
                    block.items.push_back(PictureItem{rect, picture, p.name()});
                break;
            }
            }
            if (e->kind() != Element::Kind::Memo)
                height = std::max(height, std::max(rect.bottom(), rect.top()));
        }
        block.height = height;
        std::sort(block.cuts.begin(), block.cuts.end());
        return block;
    }

    // One text run; `width` < 0 means it still has to be measured.
    TextRun run(const QString& text, const Font& font, Align align, const QRectF& box, BandKind band,
                const QString& element, double width = -1) {
        const TextMeasure::Metrics m = measure_.metrics(font);
        TextRun t;
        t.text = text;
        t.font = font;
        t.width = width >= 0 ? width : measure_.width(font, text);
        t.ascent = m.ascent;
        t.descent = m.descent;
        t.box = box;
        t.align = align;
        t.band = band;
        t.element = element;
        t.baseline = box.top() + m.ascent;
        switch (align) {
        case Align::Left:
            t.x = box.left();
            break;
        case Align::Center:
            t.x = box.left() + (box.width() - t.width) / 2;
            break;
        case Align::Right:
            t.x = box.right() - t.width;
            break;
        }
        return t;
    }

    std::shared_ptr<const Picture> loadPicture(const QString& file) {
        if (file.isEmpty()) return nullptr;
        const auto it = pictures_.find(file);
        if (it != pictures_.end()) return it->second;
        QString error;
        auto picture = Picture::load(file, &error);
        if (!picture) model_.problems << error; // once per file: failures are cached as nullptr
        pictures_.emplace(file, picture);
        return picture;
    }

    void put(const Block& block, double top) {
        Page& page = model_.pages.back();
        for (const Item& item : block.items) {
            page.items.push_back(item);
            moveItem(page.items.back(), top);
        }
    }

    void startPage() {
        ++ctx_.page_;
        ctx_.lastPage_ = false;
        model_.pages.push_back(Page{ctx_.page_, {}});
        y_ = r_.page.margins.top();
        auto header = [&](Band* band) {
            if (!band) return;
            if (auto block = prepare(*band)) {
                put(*block, y_);
                y_ += block->height;
            }
        };
        if (ctx_.page_ == 1 || r_.titlePages() == TitlePages::Every) header(r_.title());
        if (ctx_.page_ > 1) header(r_.pageHeader());
        header(r_.columnHeader());
        bodyTop_ = y_;
    }

    void finishPage(bool last) {
        if (hasFooter() && (r_.footerPages() == FooterPages::Every || !last)) {
            ctx_.lastPage_ = last;
            if (auto block = prepare(*r_.pageFooter())) put(*block, pageBottom() - block->height);
        }
        if (progress_ && !progress_(int(model_.pages.size()), 0)) cancelled_ = true;
    }

    // Places a detail, child or summary band, splitting it or moving on to the next page.
    void placeBody(Block block) {
        for (;;) {
            const double avail = bodyLimit() - y_;
            if (block.height <= avail + eps) {
                put(block, y_);
                y_ += block.height;
                commit();
                return;
            }
            const bool fresh = y_ <= bodyTop_ + eps;
            double cut = -1;
            if (!block.keepTogether || fresh)
                for (double c : block.cuts)
                    if (c > eps && firstPartHeight(block, c) <= avail + eps) cut = c;
            if (cut > 0) {
                auto [first, rest] = split(block, cut);
                put(first, y_);
                commit(); // the line is counted on the page where it starts
                finishPage(false);
                startPage();
                block = std::move(rest);
                continue;
            }
            if (fresh) { // taller than a page and nothing to split: it runs over the bottom
                put(block, y_);
                y_ += block.height;
                commit();
                return;
            }
            finishPage(false);
            startPage();
        }
    }

    void placeSummary() {
        Band* summary = r_.summary();
        if (!summary) return;
        const bool atBottom = r_.summaryPlacement() == SummaryPlacement::BottomOfLastPage;
        // On the last page a footer printed "on all pages but the last" leaves its room free.
        const double limit =
            pageBottom() - (hasFooter() && r_.footerPages() == FooterPages::Every ? footerRoom() : 0.0);
        ctx_.lastPage_ = true;
        std::optional<Block> block = prepare(*summary);
        if (!block) return;
        if (block->height > limit - y_ + eps) {
            finishPage(false);
            startPage();
            ctx_.lastPage_ = true;
            block = prepare(*summary); // again: it may show the page number
            if (!block) return;
            if (block->height > limit - y_ + eps) { // longer than a page: split like a detail line
                placeBody(*block);
                ctx_.lastPage_ = true;
                return;
            }
        }
        const double top = atBottom ? limit - block->height : y_;
        put(*block, top);
        y_ = top + block->height;
        commit();
    }

    Report& r_;
    const Progress& progress_;
    PageModel model_;
    TextMeasure measure_;
    Context ctx_;
    std::map<QString, std::shared_ptr<const Picture>> pictures_;
    double y_ = 0;
    double bodyTop_ = 0;
    bool cancelled_ = false;
};

PageModel layout(Report& report, const Progress& progress) {
    ensureFonts();
    return Layouter(report, progress).run();
}

} // namespace report
