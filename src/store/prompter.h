#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

// How the program's handlers talk to the user: questions and notices as plain texts. The logic of a
// window asks through a Prompter, so it runs without any widget under a scripted one in tests and in
// the builds without windows; the widget kit supplies the message boxes (ui::MessageBoxPrompter).
namespace store {

// The icon of a message box. A confirmation box carries the question mark.
enum class Icon { None, Confirmation, Information, Warning, Error };
// The single button of a notice: "Ja" (most notices and input errors) or "OK".
enum class Button { Ja, Ok };

// Every question and notice of the program goes through a Prompter, so that the windows and their
// handler logic can run under a scripted one in tests.
class Prompter {
public:
    virtual ~Prompter() = default;

    // A question with the buttons "Ja" and "Nein"; true for "Ja".
    virtual bool ask(const QString& text, Icon icon = Icon::Confirmation) = 0;
    // A question whose "Ja" destroys data: "Nein" is the default button, so that Enter, which moves
    // to the next field everywhere else, never deletes.
    virtual bool askToDelete(const QString& text, Icon icon = Icon::Confirmation) { return ask(text, icon); }
    // A notice with one button.
    virtual void inform(const QString& text, Icon icon, Button button) = 0;

    // The kinds the program uses.
    void notice(const QString& text) { inform(text, Icon::Confirmation, Button::Ja); } // "?" icon, "Ja"
    void information(const QString& text) { inform(text, Icon::Information, Button::Ok); }
    void error(const QString& text) { inform(text, Icon::Error, Button::Ok); }  // the standard error box
    void message(const QString& text) { inform(text, Icon::None, Button::Ok); } // plain box with "OK"
};

// A prompter for tests: records every box and answers the questions from a queue. A question with
// no answer left is answered "Nein" and counted in unanswered(), so a test sees it.
class ScriptedPrompter : public Prompter {
public:
    struct Entry {
        bool question = false;
        QString text;
        Icon icon = Icon::None;
        Button button = Button::Ok; // notices only
        bool defaultNo = false;     // questions asked with "Nein" as the default button
    };

    ScriptedPrompter& answer(bool yes) {
        answers_.push_back(yes);
        return *this;
    }
    ScriptedPrompter& answers(std::initializer_list<bool> list) {
        answers_.insert(answers_.end(), list);
        return *this;
    }

    bool ask(const QString& text, Icon icon = Icon::Confirmation) override;
    bool askToDelete(const QString& text, Icon icon = Icon::Confirmation) override;
    void inform(const QString& text, Icon icon, Button button) override;

    const std::vector<Entry>& entries() const { return entries_; }
    // The texts of all boxes in the order they were shown.
    QStringList texts() const;
    QStringList questions() const;
    QStringList notices() const;
    int pendingAnswers() const { return static_cast<int>(answers_.size()); }
    int unanswered() const { return unanswered_; }
    void clear();

private:
    std::deque<bool> answers_;
    std::vector<Entry> entries_;
    int unanswered_ = 0;
};

} // namespace store
