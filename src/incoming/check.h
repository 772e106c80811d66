#pragma once

// The program's own check of a received invoice: every sum recomputed to the cent from what the
// invoice states (line amounts from quantity and price, the sum of the lines, allowances and
// charges, the VAT of each category, the totals and the amount due), each difference named in
// German, and the fields the rules of e-invoices demand named when they are missing. It needs no
// rule kit and no Java: the arithmetic is amount.h's.

#include "incoming/invoice.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace incoming {

struct Finding {
    enum class Kind { Difference, Missing };
    Kind kind = Kind::Difference;
    QString text; // "Summe der Positionen 1.234,56 €, angegeben 1.234,65 €"
};

struct CheckResult {
    std::vector<Finding> findings;
    bool addsUp() const { return findings.empty(); }
    QStringList texts() const;
    // One line for the top of the document and the command: "Geprüft: alle Beträge stimmen." or
    // "Geprüft: 2 Abweichungen, 1 fehlende Angabe."
    QString headline() const;
};

CheckResult check(const Invoice& invoice);

} // namespace incoming
