// Evaluates arbitrary formula text: every input must give a value or one of the three failures,
// never a crash, a hang or undefined behaviour, and a value is always a finite number.
#include "measure/formula.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const measure::FormulaResult r = measure::evaluateFormula(text);
    if (r.ok() == (r.failure != measure::FormulaFailure::None)) std::abort();
    if (r.ok() && !std::isfinite(*r.value)) std::abort();
    if (!r.ok() && r.message.isEmpty()) std::abort();
    return 0;
}
