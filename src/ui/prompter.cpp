#include "prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace ui {

namespace {

QMessageBox::Icon boxIcon(Icon icon) {
    switch (icon) {
    case Icon::Confirmation:
        return QMessageBox::Question;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Window titles as the German message boxes of the system carry them.
QString boxTitle(Icon icon) {
    switch (icon) {
    case Icon::Confirmation:
        return QStringLiteral("Bestätigen");
    case Icon::Information:
        return QStringLiteral("Information");
    case Icon::Warning:
        return QStringLiteral("Warnung");
    case Icon::Error:
        return QStringLiteral("Fehler");
    case Icon::None:
        break;
    }
    return QApplication::applicationDisplayName();
}

QWidget* boxParent() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    return w;
}

MessageBoxPrompter& messageBoxPrompter() {
    static MessageBoxPrompter instance;
    return instance;
}

Prompter* current = nullptr;

bool askYesNo(const QString& text, Icon icon, bool defaultNo) {
    QMessageBox box(boxIcon(icon), boxTitle(icon), text, QMessageBox::NoButton, boxParent());
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(defaultNo ? no : yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

bool MessageBoxPrompter::ask(const QString& text, Icon icon) {
    return askYesNo(text, icon, false);
}

bool MessageBoxPrompter::askToDelete(const QString& text, Icon icon) {
    return askYesNo(text, icon, true);
}

void MessageBoxPrompter::inform(const QString& text, Icon icon, Button button) {
    QMessageBox box(boxIcon(icon), boxTitle(icon), text, QMessageBox::NoButton, boxParent());
    QPushButton* only = button == Button::Ja ? box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole)
                                             : box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(only);
    box.setEscapeButton(only);
    box.exec();
}

bool ScriptedPrompter::askToDelete(const QString& text, Icon icon) {
    const bool yes = ask(text, icon);
    entries_.back().defaultNo = true;
    return yes;
}

bool ScriptedPrompter::ask(const QString& text, Icon icon) {
    entries_.push_back({true, text, icon, Button::Ja, false});
    if (answers_.empty()) {
        ++unanswered_;
        return false;
    }
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

void ScriptedPrompter::inform(const QString& text, Icon icon, Button button) {
    entries_.push_back({false, text, icon, button});
}

QStringList ScriptedPrompter::texts() const {
    QStringList list;
    for (const Entry& e : entries_)
        list << e.text;
    return list;
}

QStringList ScriptedPrompter::questions() const {
    QStringList list;
    for (const Entry& e : entries_)
        if (e.question) list << e.text;
    return list;
}

QStringList ScriptedPrompter::notices() const {
    QStringList list;
    for (const Entry& e : entries_)
        if (!e.question) list << e.text;
    return list;
}

void ScriptedPrompter::clear() {
    answers_.clear();
    entries_.clear();
    unanswered_ = 0;
}

Prompter& prompter() {
    return current ? *current : messageBoxPrompter();
}

void setPrompter(Prompter* prompter) {
    current = prompter;
}

ScopedPrompter::ScopedPrompter(Prompter& p) : previous_(current) {
    current = &p;
}

ScopedPrompter::~ScopedPrompter() {
    current = previous_;
}

} // namespace ui
