#include "invoicing/money.h"

#include "text/format.h"

#include <cmath>

namespace invoicing {

Cents toCents(double euros) {
    if (!std::isfinite(euros)) return 0;
    return static_cast<Cents>(std::llround(text::round(euros, 2) * 100.0));
}

double toEuros(Cents cents) {
    return double(cents) / 100.0;
}

double vatPercent(double storedPercent) {
    return storedPercent > 0 && std::isfinite(storedPercent) ? storedPercent : 19.0;
}

QString percentText(double percent) {
    const double shown = text::round(percent, 2);
    if (shown == std::floor(shown)) return QString::number(qint64(shown));
    return text::fixed(shown, shown * 10 == std::floor(shown * 10) ? 1 : 2);
}

QString vatCaption(double percent) {
    return QStringLiteral("+ %1 % Mehrwertsteuer").arg(percentText(percent));
}

QString labourVatCaption(double percent) {
    return QStringLiteral("%1 % MWSt").arg(percentText(percent));
}

Cents TotalsBuilder::addLine(double lineTotal) {
    const Cents c = toCents(lineTotal);
    lines_ += c;
    return c;
}

Totals totalsOf(Cents net, double percent, bool reverseCharge) {
    Totals t;
    t.net = net;
    // The VAT of a whole number of cents: rounded once, halves away from zero.
    t.vat = reverseCharge ? 0 : static_cast<Cents>(std::llround(text::round(double(net) * percent / 100.0, 0)));
    t.gross = t.net + t.vat;
    return t;
}

Totals TotalsBuilder::finish(double percent, bool reverseCharge) const {
    return totalsOf(lines_ - deducted_, percent, reverseCharge);
}

} // namespace invoicing
