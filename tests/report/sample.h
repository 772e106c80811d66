#pragma once

// A sample document that uses every band kind the way the firm's documents do: title with logo,
// page header on later pages, column header with the carry-over line, detail lines with a memo
// text and an optional labour child band, summary and the "Übertrag:" footer.

#include "report/report.h"

#include <QString>
#include <vector>

namespace sample {

struct Line {
    QString pos;
    QString text; // memo, may be long
    double total = 0;
    double labour = 0; // 0: no labour line
};

struct Options {
    report::TitlePages titlePages = report::TitlePages::FirstOnly;
    report::FooterPages footerPages = report::FooterPages::AllButLast;
    report::SummaryPlacement summaryPlacement = report::SummaryPlacement::AfterLastLine;
    QString logo;              // picture file for the title band, "" for none
    double summaryHeight = 30; // mm
};

// Column positions of the detail band, measured from the left edge of the sheet (margin 10 mm).
constexpr double posColumn = 10, textColumn = 25, totalColumn = 150;

// Lines with memo texts of 1 to `maxWords` words and amounts with cents.
std::vector<Line> makeLines(int count, int maxWords = 60);

// The document over `lines`. The returned report keeps a pointer to `lines`, and the footer
// records ctx.fetched("carried") per page in `fetchedAtFooter` when given.
struct Document {
    report::Report report;
    std::vector<Line> lines;
    std::size_t next = 0;
    double net = 0;
    std::vector<double> fetchedAtFooter;
    std::vector<double> sumAtFooter;
};
void build(Document& doc, const Options& options = {});

} // namespace sample

// Readable QString values in test failures.
#include <ostream>
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
