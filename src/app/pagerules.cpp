#include "pagerules.h"

#include "dbf/table.h"
#include "store/database.h"
#include "ui/prompter.h"

namespace app {

namespace {

bool editing(const dbf::Table& table) {
    return table.editing();
}

void call(const std::function<void()>& hook) {
    if (hook) hook();
}

// Asks whether the pending change of a record is to be kept; posts it on "Ja", cancels on "Nein".
// Returns false (asking nothing) when the record is not being changed.
bool settle(dbf::Table& table, store::Prompter& prompter, const QString& question) {
    if (!editing(table)) return false;
    if (prompter.ask(question))
        table.post();
    else
        table.cancel();
    return true;
}

} // namespace

void confirmPendingChanges(store::Database& db, store::Prompter& prompter, MainPageId shown,
                           const PageRuleHooks& hooks) {
    if (shown != MainPageId::Jobs) {
        dbf::Table& p = db.position();
        if (editing(p)) {
            if (!prompter.ask(QStringLiteral("Änderungen Datensatz Position speichern?")))
                p.cancel();
            else if (hooks.positionSave)
                hooks.positionSave(); // the same save as the button: prices, totals and the grid
            else
                p.post();
            call(hooks.positionsAsked);
        }
        settle(db.auftrag(), prompter, QStringLiteral("Änderungen Datensatz Auftrag speichern?"));
    }
    if (shown != MainPageId::Customers &&
        settle(db.kunden(), prompter, QStringLiteral("Änderungen Datensatz Kunde speichern?")))
        call(hooks.customerAsked);
    if (shown != MainPageId::Materials &&
        settle(db.material(), prompter, QStringLiteral("Änderungen Datensatz Material speichern?")))
        call(hooks.materialAsked);
    // The service-text page has always asked with the material page's text.
    if (shown != MainPageId::ServiceTexts &&
        settle(db.text(), prompter, QStringLiteral("Änderungen Datensatz Material speichern?")))
        call(hooks.serviceTextAsked);
    if (shown != MainPageId::OpenItems &&
        settle(db.op(), prompter, QStringLiteral("Änderungen Datensatz OP speichern?")))
        call(hooks.openItemAsked);
}

void discardOnPageExit(store::Database& db, store::Prompter& prompter, MainPageId page,
                       const PageRuleHooks& hooks) {
    auto cancel = [](dbf::Table& table) {
        if (editing(table)) table.cancel();
    };
    switch (page) {
    case MainPageId::Jobs:
        cancel(db.auftrag());
        cancel(db.titel());
        break;
    case MainPageId::Customers:
        // What was typed for a customer is not thrown away unasked.
        settle(db.kunden(), prompter, QStringLiteral("Änderungen Datensatz Kunde speichern?"));
        cancel(db.auftrag());
        call(hooks.customerExited);
        break;
    case MainPageId::Materials:
        if (editing(db.material())) {
            db.material().cancel();
            call(hooks.materialExited);
        }
        break;
    case MainPageId::ServiceTexts:
        break;
    case MainPageId::OpenItems:
        cancel(db.op());
        call(hooks.openItemExited);
        break;
    case MainPageId::Other:
        break;
    }
}

} // namespace app
