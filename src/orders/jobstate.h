#pragma once

#include <QString>

namespace orders {

// The state of the job being worked on, kept by the main window: set by the job display and by job
// creation, used by the position work.
struct JobState {
    qint64 jobNumber = 0; // NR of the job shown on the first page
    QString titleMode;    // the job's TITEL mark: positions are grouped by titles when "J"
    int titleNumber = 0;  // title into which the next new position goes
    int nextPosition = 0; // position number proposed for the next new position

    bool titled() const { return titleMode == QLatin1String("J"); }
};

} // namespace orders
