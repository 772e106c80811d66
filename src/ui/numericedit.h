#pragma once

#include <QLineEdit>

namespace ui {

// The numeric edit field of the system: a value with a fixed number of decimals, shown with a
// decimal comma, optionally read-only. Only digits, sign and separators can be typed; the value is
// taken when the field is left (or commit() is called) and shown again rounded to its decimals.
// Text that is no number leaves the value as it was.
class NumericEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumericEdit(QWidget* parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);
    int decimals() const { return decimals_; }
    void setDecimals(int decimals);

    // Takes the typed text as the value; false when it is no number (the value stays).
    bool commit();

signals:
    void valueChanged(double value);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();

    double value_ = 0;
    int decimals_ = 2;
};

} // namespace ui
