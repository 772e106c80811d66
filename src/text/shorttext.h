#pragma once

#include <QString>
#include <algorithm>

namespace text {

// A short text cut from a long one: its first line, at most width characters. Short texts are
// one-line fields (lists, searches, documents); a line break in them would show as a broken row.
inline QString shortText(const QString& longText, int width = 40) {
    qsizetype end = longText.size();
    for (qsizetype i = 0; i < longText.size(); ++i) {
        if (longText[i] == QLatin1Char('\r') || longText[i] == QLatin1Char('\n')) {
            end = i;
            break;
        }
    }
    return longText.left(std::min<qsizetype>(end, width)).trimmed();
}

} // namespace text
