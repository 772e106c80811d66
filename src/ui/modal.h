#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QDialog;
class QWidget;

namespace ui {

// Opens a dialog modally. Windows open their dialogs through runModal(), so that tests can install a
// scripted runner that works on the dialog instead of entering a modal event loop.
class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // Returns the dialog's result (QDialog::Accepted or Rejected, or the code given to done()).
    virtual int run(QDialog& dialog) = 0;
};

// The real one: QDialog::exec().
class ExecModalRunner : public ModalRunner {
public:
    int run(QDialog& dialog) override;
};

// For tests: each dialog opened gets the next script from the queue. The dialog is shown, the script
// fills fields and presses buttons on it, and the dialog's result is returned; a dialog the script
// left open is closed as rejected. A dialog with no script left is rejected and counted.
class ScriptedModalRunner : public ModalRunner {
public:
    using Script = std::function<void(QDialog&)>;

    ScriptedModalRunner& then(Script script) {
        scripts_.push_back(std::move(script));
        return *this;
    }

    int run(QDialog& dialog) override;

    // objectName of every dialog run, in order.
    const QStringList& opened() const { return opened_; }
    int pendingScripts() const { return static_cast<int>(scripts_.size()); }
    int unscripted() const { return unscripted_; }

private:
    std::deque<Script> scripts_;
    QStringList opened_;
    int unscripted_ = 0;
};

ModalRunner& modalRunner();
void setModalRunner(ModalRunner* runner); // nullptr restores the exec() runner

// Sizes a window to what its layout asks for (or keeps the size it set), never larger than the
// screen. runModal() does it for every dialog.
void fitToScreen(QWidget& window);

// Runs the dialog through the installed runner.
int runModal(QDialog& dialog);

class ScopedModalRunner {
public:
    explicit ScopedModalRunner(ModalRunner& runner);
    ~ScopedModalRunner();
    ScopedModalRunner(const ScopedModalRunner&) = delete;
    ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

private:
    ModalRunner* previous_;
};

} // namespace ui
