#pragma once

#include "text/money.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace invoicing {

// Money on documents and in bookings is counted in whole cents (`text::Money`), so that what is
// printed, booked, carried as an open item and sent as an e-invoice is the same number everywhere.
using text::Money;
using text::Rounding;

// The VAT rate a document charges: the master data's MWSTSATZ in per cent when it is above 0,
// else 19 %.
double vatPercent(double storedPercent);
// The rate a booked invoice charged. Neither the register nor the copy keeps it, and the master
// data's rate may have changed since: it is the rate whose VAT on the booked net is the booked VAT,
// tried in one fixed order that does not depend on today's master data: the rates the firm has
// charged (19, 7, 16, 5), the master data's rate, then the rate the two amounts show to two decimals
// (0 for a booking without VAT). "No rate" (empty) when the net is 0, where every rate fits, or when
// no rate gives the booked VAT. The duplicate and the e-invoice of a booking read it here alone.
std::optional<double> bookedVatPercent(Money net, Money vat, double masterPercent);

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
    Money net;
    Money vat;
    Money gross;
    double netEuros() const { return net.euros(); }
    double vatEuros() const { return vat.euros(); }
    double grossEuros() const { return gross.euros(); }
    bool operator==(const Totals&) const = default;
};

// Adds up a document the way it is printed.
class TotalsBuilder {
public:
    // A printed line total (`text::lineTotal` of its printed quantity and unit price). Returns it.
    Money addLine(Money lineTotal) {
        lines_ += lineTotal;
        return lineTotal;
    }
    // A deduction's booked net amount.
    void deduct(Money amount) { deducted_ += amount; }

    Money lines() const { return lines_; } // the "Zwischen-Summe" before the deductions
    Money deducted() const { return deducted_; }
    // Under reverse charge the customer owes the VAT: VAT 0, gross = net.
    Totals finish(double percent, bool reverseCharge) const;

private:
    Money lines_;
    Money deducted_;
};

// The totals of a net amount at a rate (VAT rounded once, gross = net + VAT).
Totals totalsOf(Money net, double percent, bool reverseCharge);

} // namespace invoicing
