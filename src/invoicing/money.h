#pragma once

#include <QString>
#include <QtGlobal>

namespace invoicing {

// Money on documents and in bookings is counted in whole cents, so that what is printed, booked,
// carried as an open item and sent as an e-invoice is the same number everywhere.
using Cents = qint64;

// An amount of euros to whole cents (15 significant digits first, then halves away from zero, as
// the program shows amounts): 47,8125 -> 4781, 0,005 -> 1, -1,005 -> -101.
Cents toCents(double euros);
double toEuros(Cents cents);

// The VAT rate a document charges: the master data's MWSTSATZ in per cent when it is above 0,
// else 19 %.
double vatPercent(double storedPercent);
// The rate as the documents write it: whole rates without decimals ("19", "7"), others with a
// decimal comma ("16,5").
QString percentText(double percent);
// "+ 19 % Mehrwertsteuer" of the summary block.
QString vatCaption(double percent);
// "19 % MWSt" of the labour note.
QString labourVatCaption(double percent);

// The three numbers of a document and its booking: net is the sum of the printed line totals less
// the deductions, VAT is net times the rate rounded once, gross is net plus VAT.
struct Totals {
    Cents net = 0;
    Cents vat = 0;
    Cents gross = 0;
    double netEuros() const { return toEuros(net); }
    double vatEuros() const { return toEuros(vat); }
    double grossEuros() const { return toEuros(gross); }
    bool operator==(const Totals&) const = default;
};

// Adds up a document the way it is printed.
class TotalsBuilder {
public:
    // A printed line total (quantity times unit price as stored); it counts with the cents it is
    // printed with. Returns them.
    Cents addLine(double lineTotal);
    // An amount already in cents, as a deduction's booked net amount.
    void deduct(Cents amount) { deducted_ += amount; }

    Cents lines() const { return lines_; }      // the "Zwischen-Summe" before the deductions
    Cents deducted() const { return deducted_; }
    // Under reverse charge the customer owes the VAT: VAT 0, gross = net.
    Totals finish(double percent, bool reverseCharge) const;

private:
    Cents lines_ = 0;
    Cents deducted_ = 0;
};

// The totals of a net amount at a rate (VAT rounded once, gross = net + VAT).
Totals totalsOf(Cents net, double percent, bool reverseCharge);

} // namespace invoicing
