// Reads arbitrary bytes as a stored rich-text reminder text: every input gives a plain text no longer
// than the input, never a crash, a hang or undefined behaviour.
#include "text/richtext.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString stored = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString plain = text::plainTextOfRichText(stored);
    if (plain.size() > stored.size()) std::abort();
    if (text::printableText(stored).size() > stored.size() && text::isRichText(stored)) std::abort();
    return 0;
}
