#pragma once

#include <QPushButton>
#include <QString>

namespace ui {

// A button of a window under the program's control name. Buttons are never "default": Enter
// moves to the next control and never presses a button or closes a window.
inline QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text,
                               const QString& hint = {}) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

} // namespace ui
