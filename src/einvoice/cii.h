#pragma once

// The e-invoice as XML in the syntax of the Cross Industry Invoice (UN/CEFACT D16B), in the
// European norm's core profile: as an XRechnung 3.0 file of its own, or as the XML a hybrid PDF
// (ZUGFeRD 2.x / Factur-X, profile EN 16931) carries.

#include "einvoice/document.h"

#include <QByteArray>

namespace einvoice {

enum class Format { XRechnung, Zugferd };

// The identifier of the rules the XML follows (BT-24).
QString guideline(Format format);

// Writes the document as UTF-8 XML. Every amount is the one the paper and the register carry.
QByteArray writeCii(const Document& document, Format format);

// Amounts and quantities as the XML writes them: a decimal point, no thousands separator.
QString ciiAmount(Money cents);  // 1234567 -> "12345.67", -105 -> "-1.05"
QString ciiNumber(double value); // at most six decimals, no trailing zeros: 1.125 -> "1.125"

} // namespace einvoice
