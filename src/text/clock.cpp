/*
 * Returns the system time unless a valid moment is fixed. FixedClock saves the fixed moment and
 * restores it when destroyed, so nested fixes unwind in order.
 */
#include "text/clock.h"

namespace text {

namespace {
QDateTime fixed;
}

QDateTime now() {
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

QDate today() {
    return now().date();
}

void setNow(const QDateTime& moment) {
    fixed = moment;
}

FixedClock::FixedClock(const QDateTime& moment) : previous_(fixed) {
    fixed = moment;
}

FixedClock::~FixedClock() {
    fixed = previous_;
}

} // namespace text
