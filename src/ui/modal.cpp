#include "modal.h"

#include <QCoreApplication>
#include <QDialog>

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

int runModal(QDialog& dialog) {
    return modalRunner().run(dialog);
}

ScopedModalRunner::ScopedModalRunner(ModalRunner& runner) : previous_(current) {
    current = &runner;
}

ScopedModalRunner::~ScopedModalRunner() {
    current = previous_;
}

} // namespace ui
