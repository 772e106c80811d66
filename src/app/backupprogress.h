#pragma once

#include "backup/archive.h"

#include <QTextStream>

namespace app {

// The progress of a backup sub-command on a terminal: the percentage on one line of err, rewritten in
// steps of one percent. Nothing when err is no terminal (a script, a log), so its output stays plain.
backup::Progress terminalProgress(QTextStream& err, const QString& what);
// Ends the progress line, when there was one.
void endTerminalProgress(QTextStream& err);

} // namespace app
