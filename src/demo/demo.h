#pragma once

#include <QDate>
#include <QString>

namespace demo {

// The day the demo firm's data is dated from; every date of the demo lies relative to it, so the
// demo is the same on every machine and every day.
QDate demoReferenceDate();

// Writes a complete demo firm into a folder (created when missing): master data with firm data,
// counters, factors and every standard text; customers, materials with long texts, service texts
// with material lists, employees, machines, and jobs in every stage with titles, positions,
// measurement lines, daily reports and the invoices booked for them. Prices, job totals and
// bookings go through the program's own rules (the cent round-up, the job totals, the booking of
// advance-payment and final invoices), so the demo shows what the program itself would write. The folder must not hold
// any table of the program yet (throws dbf::Error otherwise, leaving it untouched).
void writeDemo(const QString& folder);

} // namespace demo
