#pragma once

#include "report/pagemodel.h"

#include <functional>

namespace report {

// Called after each finished page (pages so far, total or 0 while unknown); returning false
// cancels. Renderers use the same type.
using Progress = std::function<bool(int done, int total)>;

// Lays the report out into pages:
//
// - Every page starts with the title band (first page only, or every page), the page header
//   (every page but the first) and the column header; the page footer sits at the bottom of every
//   page, or of every page but the last, and its height is kept free on every page.
// - Each call of needData supplies one detail line, followed by the visible child bands. A band
//   that does not fit continues on the next page after its last memo line that fits, or moves
//   there whole when it has nothing to split (or keepTogether is set).
// - The summary follows the last line, or sits at the bottom of the last page; the last page may
//   use the room of a footer that is not printed there.
// - A report whose needData supplies no line at all gives an empty model: nothing is printed.
//
// Texts are measured on the fixed reference of TextMeasure. A cancelled layout gives an empty
// model.
PageModel layout(Report& report, const Progress& progress = {});

} // namespace report
