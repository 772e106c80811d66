#pragma once

#include "text/marks.h"

#include <QString>

namespace orders {

// The state of the job being worked on, kept by the main window: set by the job display and by job
// creation, used by the position work.
struct JobState {
    qint64 jobNumber = 0; // NR of the job shown on the first page
    // The job's TITEL mark, "J" or "N": positions are grouped by titles only when it is "J" (a job
    // whose mark was never set, as after a cancelled creation, is a job without titles).
    QString titleMode = text::yesNo(false);
    int titleNumber = 0;  // title into which the next new position goes
    int nextPosition = 0; // position number proposed for the next new position

    bool titled() const { return text::isYes(titleMode); }
};

} // namespace orders
