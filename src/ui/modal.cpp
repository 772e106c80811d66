#include "modal.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLayout>
#include <QScreen>

namespace ui {

namespace {
ModalRunner* current = nullptr;

ExecModalRunner& execRunner() {
    static ExecModalRunner instance;
    return instance;
}
} // namespace

int ExecModalRunner::run(QDialog& dialog) {
    return dialog.exec();
}

int ScriptedModalRunner::run(QDialog& dialog) {
    opened_ << dialog.objectName();
    dialog.setResult(QDialog::Rejected);
    if (scripts_.empty()) {
        ++unscripted_;
        return QDialog::Rejected;
    }
    Script script = std::move(scripts_.front());
    scripts_.pop_front();
    dialog.show();
    QCoreApplication::processEvents();
    if (script) script(dialog);
    if (dialog.isVisible()) dialog.done(QDialog::Rejected);
    return dialog.result();
}

ModalRunner& modalRunner() {
    return current ? *current : execRunner();
}

void setModalRunner(ModalRunner* runner) {
    current = runner;
}

void fitToScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    // Room for the frame the window manager adds.
    const QSize room = screen->availableGeometry().size() - QSize(16, 40);
    QSize size = window.size();
    if (!window.testAttribute(Qt::WA_Resized)) {
        // Qt gives a window that sets no size at most two thirds of the screen, which cuts off
        // the columns of the wider lists: the window gets what its layout asks for instead.
        window.ensurePolished();
        if (window.layout()) window.layout()->activate();
        size = window.sizeHint().expandedTo(window.minimumSizeHint());
    }
    window.resize(size.boundedTo(room));
}

int runModal(QDialog& dialog) {
    fitToScreen(dialog);
    return modalRunner().run(dialog);
}

ScopedModalRunner::ScopedModalRunner(ModalRunner& runner) : previous_(current) {
    current = &runner;
}

ScopedModalRunner::~ScopedModalRunner() {
    current = previous_;
}

} // namespace ui
