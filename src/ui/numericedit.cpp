/*
 * A right-aligned numeric line edit that holds a rounded double and shows it as fixed-decimal
 * text. Typed text is parsed back into the value on commit() or when focus leaves.
 */
#include "numericedit.h"

#include "text/format.h"

#include <QFocusEvent>
#include <QRegularExpressionValidator>

namespace ui {

NumericEdit::NumericEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+]?[0-9.,]*")), this));
    showValue();
}

void NumericEdit::setValue(double value) {
    const double rounded = text::round(value, decimals_);
    // The comparison is made after rounding, so a value that rounds to the one already held emits
    // no valueChanged.
    const bool changed = rounded != value_;
    value_ = rounded;
    showValue();
    if (changed) emit valueChanged(value_);
}

void NumericEdit::setDecimals(int decimals) {
    decimals_ = std::clamp(decimals, 0, 10);
    setValue(value_);
}

bool NumericEdit::commit() {
    if (!isModified()) return true;
    const QString typed = text().trimmed();
    bool ok = true;
    // Empty text is taken as 0, not as an error.
    const double v = typed.isEmpty() ? 0.0 : text::parse(typed, &ok);
    setModified(false);
    if (!ok) {
        showValue();
        return false;
    }
    setValue(v);
    return true;
}

void NumericEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    commit();
}

void NumericEdit::showValue() {
    setText(text::fixed(value_, decimals_));
}

} // namespace ui
