#pragma once

// The check before an invoice goes out as an e-invoice: everything the rules ask for that the firm
// or the customer may not have entered yet. Each message is German and names the field to fill in
// and where it is.

#include "einvoice/document.h"

#include <QStringList>

namespace store {
class Database;
}

namespace einvoice {

// The messages for a document about to be written; empty when nothing is missing.
QStringList preflight(const Document& document);

// The same check before a booking, for the job's customer: nothing is booked while it finds
// something, unless the user chooses paper.
// What the booked copy itself must hold for an e-invoice: its date, the dates of the invoices it
// deducts, numbers in every line. Each missing or unreadable value is named with its table and field.
QStringList checkBookedFields(const Document& document);

QStringList preflightBooking(store::Database& db, const QString& customer, bool reverseCharge);

} // namespace einvoice
