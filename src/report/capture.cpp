/*
 * Records the one page model handed to output() and answers questions about its text runs, page by
 * page. runs() is the base of every query: it collects a page's TextRun items, leaving out lines,
 * boxes and pictures, and orders them by baseline and then by x. This gives texts, column, find
 * and lineWith the same reading order. Each output() call replaces the stored model and raises
 * outputs by one, and it returns whatever succeed holds.
 */
#include "report/capture.h"

#include <algorithm>
#include <cmath>

namespace report {

bool CaptureTarget::output(const PageModel& model) {
    ++outputs;
    model_ = model;
    return succeed;
}

std::vector<TextRun> CaptureTarget::runs(int page) const {
    std::vector<TextRun> result;
    // Page numbers outside 1..pageCount() give an empty list rather than an out-of-range index; on
    // a model without pages, every page number is out of range.
    if (page < 1 || page > pageCount()) return result;
    for (const Item& item : model_.pages[page - 1].items)
        if (const auto* t = std::get_if<TextRun>(&item)) result.push_back(*t);
    // Reading order; runs whose baselines differ by less than 0.5 mm stand on one line.
    std::stable_sort(result.begin(), result.end(), [](const TextRun& a, const TextRun& b) {
        // Baselines 0.3 mm apart count as one line and are ordered by x, while baselines 0.5 mm or
        // more apart go top to bottom. The stable sort keeps the model's order for runs with equal
        // x on one line.
        if (std::abs(a.baseline - b.baseline) >= 0.5) return a.baseline < b.baseline;
        return a.x < b.x;
    });
    return result;
}

QStringList CaptureTarget::texts(int page) const {
    QStringList out;
    for (const TextRun& t : runs(page))
        out << t.text;
    return out;
}

QStringList CaptureTarget::texts(int page, BandKind band) const {
    QStringList out;
    for (const TextRun& t : runs(page))
        if (t.band == band) out << t.text;
    return out;
}

QStringList CaptureTarget::elementTexts(int page, const QString& element) const {
    QStringList out;
    for (const TextRun& t : runs(page))
        if (t.element == element) out << t.text;
    return out;
}

QString CaptureTarget::text(int page, const QString& element) const {
    const QStringList all = elementTexts(page, element);
    return all.isEmpty() ? QString() : all.first();
}

QStringList CaptureTarget::column(int page, double fromMm, double toMm) const {
    QStringList out;
    for (const TextRun& t : runs(page))
        if (t.box.left() >= fromMm - 1e-6 && t.box.left() < toMm) out << t.text;
    return out;
}

std::optional<TextRun> CaptureTarget::find(int page, const QString& text) const {
    for (const TextRun& t : runs(page))
        if (t.text == text) return t;
    return std::nullopt;
}

QString CaptureTarget::lineWith(int page, const QString& text) const {
    const std::optional<TextRun> anchor = find(page, text);
    if (!anchor) return QString();
    QStringList parts;
    for (const TextRun& t : runs(page))
        if (std::abs(t.baseline - anchor->baseline) < 0.5) parts << t.text;
    return parts.join(QStringLiteral(" | "));
}

bool CaptureTarget::hasBand(int page, BandKind band) const {
    if (page < 1 || page > pageCount()) return false;
    for (const Item& item : model_.pages[page - 1].items)
        if (const auto* t = std::get_if<TextRun>(&item); t && t->band == band) return true;
    return false;
}

} // namespace report
