#pragma once

#include <QObject>

class QWidget;

namespace ui {

// The Enter-key rule of every window of the program: Enter (Return or the keypad's Enter) is swallowed
// and moves the focus to the next control in tab order, as Tab would; it never presses a default
// button and never closes a window. In a memo Enter moves on as well; Ctrl+Enter or Shift+Enter there
// starts a new line, so multi-line texts can still be typed.
//
// Installed once on the application, it covers every window. Windows that are not the program's own
// (message boxes, Qt's file, print, page set-up, input, colour and font dialogs, popups such as an
// open combo list) keep their usual Enter,
// and a window can opt out with setEnterMovesFocus(window, false).
class EnterKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit EnterKeyFilter(QObject* parent = nullptr) : QObject(parent) {}

    // Installs one filter on the running application (a second call does nothing).
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

void setEnterMovesFocus(QWidget* window, bool on);

// Moves the focus from the focused control of this window to the next one in tab order.
void focusNextControl(QWidget* from);

} // namespace ui
