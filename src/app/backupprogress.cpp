/*
 * Writes backup progress to a terminal as a percentage redrawn after a carriage return. The shared
 * flag shown records that a line was written, so endTerminalProgress adds a newline only then and
 * clears the flag.
 */
#include "app/backupprogress.h"

#include <unistd.h>

namespace app {

namespace {
bool shown = false;
}

backup::Progress terminalProgress(QTextStream& err, const QString& what) {
    if (!::isatty(STDERR_FILENO)) return {};
    auto last = std::make_shared<int>(-1);
    return [&err, what, last](qint64 done, qint64 total) {
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        if (percent != *last) {
            *last = percent;
            shown = true;
            err << '\r' << what << ' ' << percent << " %" << Qt::flush;
        }
        return true;
    };
}

void endTerminalProgress(QTextStream& err) {
    if (shown) err << Qt::endl;
    shown = false;
}

} // namespace app
