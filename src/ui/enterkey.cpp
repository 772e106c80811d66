#include "enterkey.h"

#include <QApplication>
#include <QColorDialog>
#include <QErrorMessage>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTextEdit>
#include <QWizard>

namespace ui {

namespace {

const char* const optOutProperty = "orbantisEnterKeepsDefault";

bool ownWindow(const QWidget* window) {
    if (!window) return false;
    if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip) return false;
    // Qt's own dialogs keep Qt's meaning of Enter (the print dialog's file field as the file
    // dialog's); the print support classes are named, the widget kit does not link them.
    if (qobject_cast<const QMessageBox*>(window) || qobject_cast<const QFileDialog*>(window) ||
        qobject_cast<const QInputDialog*>(window) || qobject_cast<const QColorDialog*>(window) ||
        qobject_cast<const QFontDialog*>(window) || qobject_cast<const QProgressDialog*>(window) ||
        qobject_cast<const QErrorMessage*>(window) || qobject_cast<const QWizard*>(window) ||
        window->inherits("QAbstractPrintDialog") || window->inherits("QPageSetupDialog") ||
        window->inherits("QPrintPreviewDialog"))
        return false;
    return !window->property(optOutProperty).toBool();
}

bool isMemo(QWidget* w) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return !plain->isReadOnly();
    if (auto* rich = qobject_cast<QTextEdit*>(w)) return !rich->isReadOnly();
    return false;
}

void newLine(QWidget* w) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->textCursor().insertBlock();
        plain->ensureCursorVisible();
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        rich->textCursor().insertBlock();
        rich->ensureCursorVisible();
    }
}

} // namespace

void EnterKeyFilter::install() {
    auto* app = QCoreApplication::instance();
    if (!app || app->findChild<EnterKeyFilter*>(QString(), Qt::FindDirectChildrenOnly)) return;
    app->installEventFilter(new EnterKeyFilter(app));
}

void setEnterMovesFocus(QWidget* window, bool on) {
    window->setProperty(optOutProperty, !on);
}

void focusNextControl(QWidget* from) {
    if (!from) return;
    // A Tab press on the window is what the Tab key would do: QWidget moves the focus to the next
    // control of its focus chain that takes the focus by Tab.
    QWidget* window = from->window();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &tab);
}

bool EnterKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Key events arrive at the focused control (or the window when nothing has the focus); handled
    // here, they never travel on to the window and its default button.
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || !ownWindow(target->window())) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the key so that no shortcut of the window takes it.
        event->accept();
        return true;
    }
    if ((key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) && isMemo(target)) {
        newLine(target);
        return true;
    }
    focusNextControl(target);
    return true;
}

} // namespace ui
