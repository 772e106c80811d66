/*
 * Provides the QMessageBox-based prompter with German button labels, and a process-wide pointer
 * that selects what prompter() returns. Icons map to QMessageBox icons and fixed German titles; a
 * box without an icon takes the application's display name as its title. ScopedPrompter saves the
 * pointer and restores it when it ends, so nested scopes must end in reverse order of creation.
 */
#include "prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace ui {

namespace {

QMessageBox::Icon boxIcon(store::Icon icon) {
    switch (icon) {
    case store::Icon::Confirmation:
        return QMessageBox::Question;
    case store::Icon::Information:
        return QMessageBox::Information;
    case store::Icon::Warning:
        return QMessageBox::Warning;
    case store::Icon::Error:
        return QMessageBox::Critical;
    case store::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Window titles as the German message boxes of the system carry them.
QString boxTitle(store::Icon icon) {
    switch (icon) {
    case store::Icon::Confirmation:
        return QStringLiteral("Bestätigen");
    case store::Icon::Information:
        return QStringLiteral("Information");
    case store::Icon::Warning:
        return QStringLiteral("Warnung");
    case store::Icon::Error:
        return QStringLiteral("Fehler");
    case store::Icon::None:
        break;
    }
    return QApplication::applicationDisplayName();
}

QWidget* boxParent() {
    // The active modal dialog is preferred, so the box opens over an open dialog rather than over
    // the window beneath it; with neither, the box has no parent.
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w;
}

MessageBoxPrompter& messageBoxPrompter() {
    static MessageBoxPrompter instance;
    return instance;
}

store::Prompter* current = nullptr;

bool askYesNo(const QString& text, store::Icon icon, bool defaultNo) {
    QMessageBox box(boxIcon(icon), boxTitle(icon), text, QMessageBox::NoButton, boxParent());
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    // askToDelete makes No the default, so pressing Enter on a delete question does not delete.
    box.setDefaultButton(defaultNo ? no : yes);
    box.setEscapeButton(no);
    box.exec();
    // Only a click on Yes returns true; Escape presses No and so returns false.
    return box.clickedButton() == yes;
}

} // namespace

bool MessageBoxPrompter::ask(const QString& text, store::Icon icon) {
    return askYesNo(text, icon, false);
}

bool MessageBoxPrompter::askToDelete(const QString& text, store::Icon icon) {
    return askYesNo(text, icon, true);
}

void MessageBoxPrompter::inform(const QString& text, store::Icon icon, store::Button button) {
    QMessageBox box(boxIcon(icon), boxTitle(icon), text, QMessageBox::NoButton, boxParent());
    // Enter and Escape both press the single button, so the box closes the same way either way.
    QPushButton* only = button == store::Button::Ja ? box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole)
                                             : box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(only);
    box.setEscapeButton(only);
    box.exec();
}

store::Prompter& prompter() {
    return current ? *current : messageBoxPrompter();
}

void setPrompter(store::Prompter* prompter) {
    current = prompter;
}

ScopedPrompter::ScopedPrompter(store::Prompter& p) : previous_(current) {
    current = &p;
}

ScopedPrompter::~ScopedPrompter() {
    current = previous_;
}

} // namespace ui
