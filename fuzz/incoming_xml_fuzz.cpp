// Reads arbitrary bytes as a received e-invoice's XML and checks what it read: every input gives an
// invoice or a German message, never a crash, a hang, unbounded memory or undefined behaviour.
#include "incoming/check.h"
#include "incoming/reader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto invoice = incoming::readInvoiceXml(bytes, &error);
    if (!invoice) {
        if (error.isEmpty()) std::abort(); // a refusal always says why
        return 0;
    }
    const incoming::CheckResult result = incoming::check(*invoice);
    if (result.headline().isEmpty()) std::abort();
    for (const incoming::Line& line : invoice->lines)
        if (line.quantity) (void)incoming::decimalText(*line.quantity);
    return 0;
}
