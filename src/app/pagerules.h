#pragma once

#include <functional>

namespace store {
class Database;
}
namespace store {
class Prompter;
}

namespace app {

// The tab pages of the main window whose records the page rules look after.
enum class MainPageId { Jobs, Customers, Materials, ServiceTexts, OpenItems, Other };

// What the pages do with their buttons and fields after a rule has saved or discarded their record.
// The pages' content supplies them; a missing one does nothing. The page-change question and the
// page exit leave the buttons in different states, so each has its own hook.
struct PageRuleHooks {
    // "Ja" to the page-change question about a position: saves it as "Position &speichern" does
    // (prices, totals, grid). Without it the position is merely posted.
    std::function<void()> positionSave;
    // After the page-change question about the page's record was answered.
    std::function<void()> positionsAsked; // disable the five position buttons
    std::function<void()> customerAsked;  // disable "&Speichern", "&Löschen", "&bearbeiten"; enable "&Neu"
    std::function<void()>
        materialAsked; // enable "&Neu"; disable "&Speichern", "&Löschen", "&Bearbeiten", "&Kopieren"
    std::function<void()> serviceTextAsked; // enable "&neu"; disable the other five buttons
    std::function<void()>
        openItemAsked; // enable "&Mahnung"; disable "&bearbeiten", "&löschen", "&Kunde", "&speichern"
    // After the exit rule of the page discarded its record.
    std::function<void()> customerExited; // lock the customer fields; disable "&Speichern", enable "&Neu"
    std::function<void()> materialExited; // lock the fields and memo; disable "&Speichern", enable the others
    std::function<void()> openItemExited; // disable "&speichern" and the eight fields
};

// The questions asked when another tab page is shown: a record of a page that is no longer shown
// and still being changed is saved ("Ja") or discarded ("Nein"), in the order positions, job,
// customer, material, service text, open item.
void confirmPendingChanges(store::Database& db, store::Prompter& prompter, MainPageId shown,
                           const PageRuleHooks& hooks = {});

// The exit rule of a page, when the focus leaves it: pending changes of the page's records are
// discarded without a question, except a customer being entered or changed: that one is asked
// for ("Änderungen Datensatz Kunde speichern?"), as when another tab page is shown.
void discardOnPageExit(store::Database& db, store::Prompter& prompter, MainPageId page,
                       const PageRuleHooks& hooks = {});

} // namespace app
