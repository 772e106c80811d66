#pragma once

#include "store/prompter.h"

class QWidget;

namespace ui {

// The real message boxes: QMessageBox with German button texts, over the active window.
class MessageBoxPrompter : public store::Prompter {
public:
    bool ask(const QString& text, store::Icon icon = store::Icon::Confirmation) override;
    bool askToDelete(const QString& text, store::Icon icon = store::Icon::Confirmation) override;
    void inform(const QString& text, store::Icon icon, store::Button button) override;
};

// The prompter the windows use. By default the message-box one; tests install their own.
store::Prompter& prompter();
void setPrompter(store::Prompter* prompter); // nullptr restores the message-box prompter

// Installs a prompter for the lifetime of the object and restores the previous one.
class ScopedPrompter {
public:
    explicit ScopedPrompter(store::Prompter& p);
    ~ScopedPrompter();
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

private:
    store::Prompter* previous_;
};

} // namespace ui
