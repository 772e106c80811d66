#pragma once

// The payment code on invoices (GiroCode, EPC069-12): a QR code a banking app scans to fill in a
// SEPA transfer with the firm as beneficiary, its IBAN and BIC, the amount due and the invoice
// number as reference.

#include "invoicing/money.h"
#include "report/pagemodel.h"

#include <QString>
#include <vector>

namespace einvoice {

struct Transfer {
    QString beneficiary; // the firm, at most 70 characters are sent
    QString iban;
    QString bic; // may be empty (allowed within the EEA)
    text::Money amount;
    QString reference; // "Rechnung 315"
};

// The EPC text (version 002, UTF-8, SEPA credit transfer), lines separated by LF. Empty when the
// IBAN is not valid or the amount is not between 0,01 and 999.999.999,99 euros: a code that pays
// the wrong account or amount is worse than none.
QByteArray girocodePayload(const Transfer& t);

// The modules of the QR code (error correction level M, as the EPC asks), row by row, true = dark.
// Empty when the text does not fit into a QR code.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;
    bool at(int x, int y) const { return dark[size_t(y) * size_t(size) + size_t(x)]; }
};
QrMatrix qrMatrix(const QByteArray& data);

// Draws the code with the caption "Zahlen mit Code" on the last page of the document, below
// everything on it; when that page has no room left, on a page of its own at the end. The code is
// made of filled rectangles, so it stays sharp on paper and in the PDF. Returns false (and draws
// nothing) when there is no payload.
bool addGirocode(report::PageModel& model, const QByteArray& payload);

} // namespace einvoice
