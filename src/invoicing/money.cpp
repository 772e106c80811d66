/*
 * Computes VAT rates, their printed captions and document totals in whole cents.
 */
#include "invoicing/money.h"

#include "text/format.h"

#include <cmath>

namespace invoicing {

double vatPercent(double storedPercent) {
    // A rate of zero, a negative rate, an infinite rate or NaN gives 19 %.
    return storedPercent > 0 && std::isfinite(storedPercent) ? storedPercent : 19.0;
}

std::optional<double> bookedVatPercent(Money net, Money vat, double masterPercent) {
    if (net.isZero()) return std::nullopt;
    const auto gives = [&](double percent) {
        return net.percent(percent, Rounding::HalfAwayFromZero) == vat;
    };
    for (const double p : {19.0, 7.0, 16.0, 5.0})
        if (gives(p)) return p;
    if (std::isfinite(masterPercent) && gives(masterPercent)) return masterPercent;
    // Example: net 100.00 with VAT 6.00 fails 19, 7, 16 and 5, and a master rate of 19 also fails.
    // The shown rate is then 6.00, whose VAT is 6.00, so 6 is returned.
    const double shown = text::round(100.0 * double(vat.cents()) / double(net.cents()), 2);
    if (gives(shown)) return shown;
    return std::nullopt;
}

QString percentText(double percent) {
    const double shown = text::round(percent, 2);
    if (shown == std::floor(shown)) return QString::number(qint64(shown));
    // 16.5 gets one decimal because 165 is whole; 16.25 keeps two decimals.
    return text::fixed(shown, shown * 10 == std::floor(shown * 10) ? 1 : 2);
}

QString vatCaption(double percent) {
    return QStringLiteral("+ %1 % Mehrwertsteuer").arg(percentText(percent));
}

QString labourVatCaption(double percent) {
    return QStringLiteral("%1 % MWSt").arg(percentText(percent));
}

Totals totalsOf(Money net, double percent, bool reverseCharge) {
    Totals t;
    t.net = net;
    // The VAT of a whole number of cents: rounded once, halves away from zero.
    t.vat = reverseCharge ? Money() : net.percent(percent, Rounding::HalfAwayFromZero);
    t.gross = t.net + t.vat;
    return t;
}

Totals TotalsBuilder::finish(double percent, bool reverseCharge) const {
    return totalsOf(lines_ - deducted_, percent, reverseCharge);
}

} // namespace invoicing
