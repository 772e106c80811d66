/*
 * Implements the scripted test prompter: each ask, askToDelete and inform appends an Entry,
 * questions take their answers from the front of the queue, and the text accessors filter the
 * entries by kind.
 */
#include "store/prompter.h"

namespace store {

bool ScriptedPrompter::askToDelete(const QString& text, Icon icon) {
    const bool yes = ask(text, icon);
    // ask has just appended this question's entry, so back() is it; only the defaultNo flag
    // differs from a plain question.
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

} // namespace store
