#pragma once

// Keeps what a document produced so that tests can ask "which texts on page 2, in which order,
// in which column" and "what does the carry-over line on page 3 say". Pages are numbered from 1.

#include "report/render.h"

#include <optional>

namespace report {

class CaptureTarget : public Target {
public:
    bool output(const PageModel& model) override;

    // Set to false to make the target report a failure (tests of the callers' error paths).
    bool succeed = true;
    int outputs = 0; // how often output() was called

    const PageModel& model() const { return model_; }
    int pageCount() const { return int(model_.pages.size()); }

    // Every text run of the page in reading order: top to bottom, left to right on one line.
    QStringList texts(int page) const;
    // Only the runs of one band kind, in reading order.
    QStringList texts(int page, BandKind band) const;
    // The runs of a named element on the page, in order (every line of a memo, every detail line).
    QStringList elementTexts(int page, const QString& element) const;
    // The first run of a named element ("" when the element printed nothing on that page).
    QString text(int page, const QString& element) const;
    // Runs whose left edge of the element box lies in [fromMm, toMm) measured from the left
    // edge of the sheet, in reading order.
    QStringList column(int page, double fromMm, double toMm) const;
    // The texts that share one baseline with the first run equal to `text`, joined by " | ".
    QString lineWith(int page, const QString& text) const;
    std::optional<TextRun> find(int page, const QString& text) const;
    // Whether the band printed any text on the page.
    bool hasBand(int page, BandKind band) const;
    // All runs of a page in reading order.
    std::vector<TextRun> runs(int page) const;

private:
    PageModel model_;
};

} // namespace report
