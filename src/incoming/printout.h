#pragma once

// A received invoice as a readable German document on the report engine: the invoice's own data
// (the supplier's name and address at the head, not the firm's letterhead), the result of the check
// at the top, the lines with their units in German words, the totals, the payment and the list of
// attached documents.

#include "incoming/check.h"
#include "incoming/invoice.h"
#include "report/pagemodel.h"

#include <QDateTime>
#include <QString>

namespace incoming {

report::PageModel layoutInvoice(const Invoice& invoice, const CheckResult& check, const Source& source,
                                const QDateTime& printTime);

// "Rechnung 4711 von Muster GmbH": the document's title (window, PDF metadata).
QString documentTitle(const Invoice& invoice);

// "DE02 1203 0000 0000 2020 51": an IBAN in groups of four, as it is printed.
QString ibanText(const QString& iban);
// "12,3 KB", "1,2 MB".
QString sizeText(qsizetype bytes);

} // namespace incoming
