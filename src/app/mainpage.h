#pragma once

#include "app/pagerules.h"

#include <QDate>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace store {
class Database;
}
namespace orders {
struct JobState;
}

namespace app {

// What a tab page's content gets from the main window: the handles, the state of the job being
// worked on, and the hooks through which the main window's page rules reach the page's buttons.
struct MainContext {
    store::Database& db;
    orders::JobState& job;
    PageRuleHooks& hooks;
    QDate today;
    // A booking added an open item: "Summe unbezahlte Rechnungen" grows by the amount (kept up to
    // date instead of summing every open item again). Set by the main window.
    std::function<void(double added)> unpaidAdded;
};

// One tab page of the main window.
//
// How a subsystem supplies the content of its page: derive a class from MainPage in the
// subsystem's folder, build the page's controls in its constructor (naming them as the program
// names them), fill the hooks of the context that belong to the page, and return it from
// createMainPage() in src/app/pages.cpp for its MainPageId. The grids the main window sets up at
// creation (headings, widths, alignment, row counts) are found by objectName among the page's
// children: a page that places a StringGrid with that name itself gets it set up where it stands;
// otherwise the main window adds the grid to the page's layout. The names are in mainwindow.h.
class MainPage : public QWidget {
    Q_OBJECT
public:
    MainPage(MainPageId id, MainContext& context, QWidget* parent = nullptr);

    MainPageId pageId() const { return id_; }
    MainContext& context() const { return context_; }
    // The page's vertical layout, where the main window puts what the page did not place itself.
    QVBoxLayout* pageLayout() const { return layout_; }

private:
    MainPageId id_;
    MainContext& context_;
    QVBoxLayout* layout_;
};

// The identity of the sub-pages of "Sonstiges", for createSubPage().
enum class SubPageId { Evaluations, MasterData, StandardTexts, ReminderTexts, System, Personnel, Machines };

// The content of a tab page of the main window (see MainPage). Pages without content yet are plain
// MainPages; the grids of the main window are added to them all the same.
MainPage* createMainPage(MainPageId id, MainContext& context, QWidget* parent);
// The content of a sub-page of "Sonstiges".
QWidget* createSubPage(SubPageId id, MainContext& context, QWidget* parent);

} // namespace app
