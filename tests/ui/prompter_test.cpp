/*
 * Tests how the program shows its message boxes and dialogs. ScriptedPrompter records each box and
 * takes answers from a queue, and ScopedPrompter installs a prompter behind ui::prompter() for one
 * scope. MessageBoxPrompter shows real QMessageBoxes, which the tests answer from a zero timer
 * that fires inside the box's own event loop. ui::guarded and ui::slot turn exceptions into the
 * standard error box. ScriptedModalRunner replaces the modal loop of ui::runModal with scripts
 * that act on the shown dialog.
 */
#include "dbf/error.h"
#include "qstring_printer.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/prompter.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(ScriptedPrompter, RecordsEveryBoxAndAnswersFromTheQueue) {
    store::ScriptedPrompter p;
    // Answers are used in the order given, one per ask, and notices and messages take none.
    p.answers({true, false});
    EXPECT_TRUE(p.ask(QStringLiteral("Auftrag 12 löschen ?")));
    p.notice(QStringLiteral("Bitte Kunde eingeben"));
    EXPECT_FALSE(p.ask(QStringLiteral("Rechnung verbuchen ?")));
    p.information(QStringLiteral("Fertig"));
    p.error(QStringLiteral("Datei fehlt"));
    p.message(QStringLiteral("Gespeichert"));
    // No answer left: "Nein", and the test sees that a question went unanswered.
    EXPECT_FALSE(p.ask(QStringLiteral("Noch eine Frage ?")));

    // Only asks are listed, the unanswered one included.
    EXPECT_EQ(p.questions(),
              QStringList({QStringLiteral("Auftrag 12 löschen ?"), QStringLiteral("Rechnung verbuchen ?"),
                           QStringLiteral("Noch eine Frage ?")}));
    EXPECT_EQ(p.unanswered(), 1);
    EXPECT_EQ(p.pendingAnswers(), 0);
    const auto& e = p.entries();
    ASSERT_EQ(e.size(), 7u);
    struct Kind {
        bool question;
        store::Icon icon;
        store::Button button;
    };
    // A notice is recorded like a question, Confirmation with Ja, and message has no icon; a
    // question's button is not compared (see below).
    const Kind expected[] = {
        {true, store::Icon::Confirmation, store::Button::Ja}, {false, store::Icon::Confirmation, store::Button::Ja},
        {true, store::Icon::Confirmation, store::Button::Ja}, {false, store::Icon::Information, store::Button::Ok},
        {false, store::Icon::Error, store::Button::Ok},       {false, store::Icon::None, store::Button::Ok},
        {true, store::Icon::Confirmation, store::Button::Ja}};
    for (size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e[i].question, expected[i].question) << i;
        EXPECT_EQ(e[i].icon, expected[i].icon) << i;
        if (!e[i].question) {
            EXPECT_EQ(e[i].button, expected[i].button) << i;
        }
    }
}

// Nested installs form a stack: leaving b's scope brings back outer, not the prompter from before
// a.
TEST(ScriptedPrompter, ScopedInstallRestoresThePreviousPrompter) {
    store::Prompter* before = &ui::prompter();
    {
        store::ScriptedPrompter outer;
        ui::ScopedPrompter a(outer);
        EXPECT_EQ(&ui::prompter(), &outer);
        {
            store::ScriptedPrompter inner;
            ui::ScopedPrompter b(inner);
            ui::prompter().notice(QStringLiteral("innen"));
            EXPECT_EQ(inner.texts(), QStringList{QStringLiteral("innen")});
        }
        EXPECT_EQ(&ui::prompter(), &outer);
        EXPECT_TRUE(outer.texts().isEmpty());
    }
    EXPECT_EQ(&ui::prompter(), before);
}

// The real boxes: German buttons, the answer of the button pressed.
TEST(MessageBoxPrompter, ShowsGermanButtonsAndReturnsTheAnswer) {
    ui::MessageBoxPrompter real;
    QStringList seen;
    // The click is queued before the blocking call; the zero timer only fires once the box's modal
    // loop runs, so activeModalWidget is that box. Captions lose their '&' mnemonic and are
    // sorted, so the record does not depend on button order.
    auto press = [&seen](const QString& caption) {
        QTimer::singleShot(0, [&seen, caption] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QStringList labels;
            for (QAbstractButton* b : box->buttons())
                labels << b->text().remove(QLatin1Char('&'));
            labels.sort();
            seen << box->text() + " | " + labels.join(',') + " | " + QString::number(int(box->icon()));
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove(QLatin1Char('&')) == caption) b->click();
        });
    };
    press(QStringLiteral("Nein"));
    EXPECT_FALSE(real.ask(QStringLiteral("Position löschen ?")));
    press(QStringLiteral("Ja"));
    EXPECT_TRUE(real.ask(QStringLiteral("Position löschen ?")));
    press(QStringLiteral("Ja"));
    real.notice(QStringLiteral("Keine Daten"));
    press(QStringLiteral("OK"));
    real.error(QStringLiteral("Datei fehlt"));
    // notice shows a Question icon with a single "Ja" button; error shows Critical with "OK".
    EXPECT_EQ(seen, QStringList(
                        {QStringLiteral("Position löschen ? | Ja,Nein | %1").arg(int(QMessageBox::Question)),
                         QStringLiteral("Position löschen ? | Ja,Nein | %1").arg(int(QMessageBox::Question)),
                         QStringLiteral("Keine Daten | Ja | %1").arg(int(QMessageBox::Question)),
                         QStringLiteral("Datei fehlt | OK | %1").arg(int(QMessageBox::Critical))}));
}

// Enter is "next field" throughout the program; on a question that deletes it must answer "Nein".
TEST(MessageBoxPrompter, EnterOnADeleteQuestionAnswersNein) {
    ui::MessageBoxPrompter real;
    QString preset;
    // Records the caption of the box's preset button, then sends Return to the focused widget, or
    // to the box itself, as a key press from the user would reach it.
    auto pressEnter = [&preset] {
        QTimer::singleShot(0, [&preset] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box->defaultButton(), nullptr);
            preset = box->defaultButton()->text().remove(QLatin1Char('&'));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &enter);
        });
    };
    struct Case {
        bool destructive;
        const char* presetButton;
        bool answer;
    };
    // askToDelete presets "Nein", so Enter answers false; ask presets "Ja", so Enter answers true.
    for (const Case c : {Case{true, "Nein", false}, Case{false, "Ja", true}}) {
        SCOPED_TRACE(c.destructive);
        pressEnter();
        const QString q = QStringLiteral("Auftrag 241 löschen ?");
        EXPECT_EQ(c.destructive ? real.askToDelete(q) : real.ask(q), c.answer);
        EXPECT_EQ(preset, QString::fromLatin1(c.presetButton));
    }

    store::ScriptedPrompter scripted;
    scripted.answers({true, true});
    EXPECT_TRUE(scripted.askToDelete(QStringLiteral("Kunde A löschen ?")));
    EXPECT_TRUE(scripted.ask(QStringLiteral("Position zwischenfügen ?")));
    // The scripted prompter answers from its queue either way, but still records which question
    // preset "Nein".
    EXPECT_TRUE(scripted.entries()[0].defaultNo);
    EXPECT_FALSE(scripted.entries()[1].defaultNo);
}

TEST(Guarded, ShowsTheErrorInTheStandardErrorBoxAndStopsTheHandler) {
    store::ScriptedPrompter p;
    int reached = 0;
    struct Case {
        std::function<void()> fail;
        QString shown;
    };
    // A dbf::Error and a std::exception show their own message; anything else thrown shows the
    // fixed text "Unerwarteter Fehler.".
    const Case cases[] = {
        {[] { throw dbf::Error(QStringLiteral("Datei KUNDEN.DBF nicht gefunden")); },
         QStringLiteral("Datei KUNDEN.DBF nicht gefunden")},
        {[] { throw std::runtime_error("Ungültiger Wert"); }, QStringLiteral("Ungültiger Wert")},
        {[] { throw 42; }, QStringLiteral("Unerwarteter Fehler.")},
    };
    for (const Case& c : cases) {
        // Entries from the case before are dropped, so each case must find exactly one box.
        p.clear();
        reached = 0;
        const bool ok = ui::guarded(p, [&] {
            ++reached;
            c.fail();
            ++reached; // never runs
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(reached, 1);
        ASSERT_EQ(p.entries().size(), 1u);
        EXPECT_EQ(p.entries()[0].text, c.shown);
        EXPECT_EQ(p.entries()[0].icon, store::Icon::Error);
        EXPECT_EQ(p.entries()[0].button, store::Button::Ok);
    }
    p.clear();
    // Without an exception, guarded returns true and shows nothing.
    EXPECT_TRUE(ui::guarded(p, [&] { ++reached; }));
    EXPECT_TRUE(p.entries().empty());
}

TEST(Guarded, SlotWrapsAConnectedHandler) {
    store::ScriptedPrompter p;
    // ui::slot takes no prompter, so the error reaches p only through the one installed here.
    ui::ScopedPrompter install(p);
    QPushButton button;
    bool afterThrow = false;
    QObject::connect(&button, &QPushButton::clicked, &button, ui::slot([&] {
        throw dbf::Error(QStringLiteral("Feld NAME2 unbekannt"));
        afterThrow = true;
    }));
    button.click();
    EXPECT_FALSE(afterThrow);
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("Feld NAME2 unbekannt")});
}

// A dialog as the windows open them: a field and OK/cancel buttons.
class NameDialog : public QDialog {
public:
    // The object names are the ones the scripts look up with findChild. name and ok come from
    // default member initializers, which run before this body, so both already exist with the
    // dialog as parent.
    explicit NameDialog(QWidget* parent = nullptr) : QDialog(parent) {
        setObjectName(QStringLiteral("TForm7"));
        auto* layout = new QVBoxLayout(this);
        name->setObjectName(QStringLiteral("Edit1"));
        ok->setObjectName(QStringLiteral("BitBtn1"));
        layout->addWidget(name);
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    QLineEdit* name = new QLineEdit(this);
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), this);
};

// What a window does when its button is pressed: open the dialog, take its field on OK.
QString askName() {
    NameDialog d;
    // ui::runModal goes through whichever runner is installed; any result but Accepted counts as
    // cancelled.
    if (ui::runModal(d) != QDialog::Accepted) return QStringLiteral("<abgebrochen>");
    return d.name->text();
}

TEST(ScriptedModalRunner, RunsTheScriptOnTheDialogInsteadOfAModalLoop) {
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner install(runner);
    // Scripts are used one per opened dialog, in order: the first fills the field and presses OK,
    // the second only types and leaves the dialog open.
    runner
        .then([](QDialog& d) {
            EXPECT_TRUE(d.isVisible());
            d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("MEIER"));
            d.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        })
        .then([](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("X"));
        });
    EXPECT_EQ(askName(), QStringLiteral("MEIER"));
    EXPECT_EQ(askName(), QStringLiteral("<abgebrochen>")); // left open by the script: rejected
    EXPECT_EQ(askName(), QStringLiteral("<abgebrochen>")); // no script left
    // Each opened dialog is recorded by object name, whether a script ran on it or not; the third
    // had none and counts as unscripted.
    EXPECT_EQ(runner.opened(), QStringList({"TForm7", "TForm7", "TForm7"}));
    EXPECT_EQ(runner.unscripted(), 1);
    EXPECT_EQ(runner.pendingScripts(), 0);
}

} // namespace
