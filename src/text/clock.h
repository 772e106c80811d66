#pragma once

#include <QDate>
#include <QDateTime>

// The program's one clock: every "today" and "now" that ends up in a table, a document or a file
// name comes from here, so that a test sets the day once instead of handing it through every call.
namespace text {

QDateTime now();
QDate today();

// Fixes the clock at a moment (tests); an invalid one lets it run with the system again.
void setNow(const QDateTime& moment);

// Fixes the clock for the life of the object and restores the previous setting.
class FixedClock {
public:
    explicit FixedClock(const QDateTime& moment);
    explicit FixedClock(const QDate& day) : FixedClock(QDateTime(day, QTime(9, 0))) {}
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

private:
    QDateTime previous_;
};

} // namespace text
