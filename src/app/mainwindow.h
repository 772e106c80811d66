#pragma once

#include "app/mainpage.h"
#include "app/pagerules.h"
#include "app/startup.h"
#include "orders/jobstate.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QTabWidget;

namespace store {
class Database;
}
namespace ui {
class StringGrid;
class NumericEdit;
} // namespace ui

namespace app {

// objectNames of the controls the main window sets up at its creation, for the pages that fill them.
namespace names {
inline constexpr const char* pageControl = "PageControl1";              // the six tab pages
inline constexpr const char* otherPageControl = "PageControl2";         // the sub-pages of "Sonstiges"
inline constexpr const char* positionsGrid = "StringAlignGrid2";        // page 1
inline constexpr const char* interimGrid = "StringAlignGrid6";          // page 1, "Zwischen-Rechnungen"
inline constexpr const char* advanceGrid = "StringAlignGrid7";          // page 1, "á-cto-Rechnungen"
inline constexpr const char* customerGrid = "StringAlignGrid1";         // page 2
inline constexpr const char* customerJobsGrid = "StringAlignGrid3";     // page 2
inline constexpr const char* customerInvoicesGrid = "StringAlignGrid8"; // page 2
inline constexpr const char* materialGrid = "StringAlignGrid4";         // page 3
inline constexpr const char* unpaidTotal = "FnpNumericEdit4";  // page 5, "Summe unbezahlte Rechnungen"
inline constexpr const char* registerFrom = "DateTimePicker1"; // "Auswertungen", "vom:"
} // namespace names

struct MainWindowOptions {
    QDate today; // the day the program starts on; invalid: the machine's date
};

// The main window TForm1: the top bar, the six tab pages and the sub-pages of "Sonstiges". It owns
// the state of the job being worked on and works through the handles of the database, which it
// opens, orders and partly closes again while it is created.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(store::Database& db, const MainWindowOptions& options = {},
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    store::Database& database() { return db_; }
    orders::JobState& jobState() { return job_; }
    PageRuleHooks& ruleHooks() { return hooks_; }
    MainContext& context() { return context_; }
    const StartValues& startValues() const { return start_; }

    QTabWidget* pageControl() const { return pages_; }
    QTabWidget* otherPageControl() const { return otherPages_; }
    MainPage* page(MainPageId id) const;
    // Shows a tab page as the program does from a handler; the page rules run as for the user's
    // change.
    void showPage(MainPageId id);
    // The grid with this objectName, nullptr when there is none.
    ui::StringGrid* grid(const QString& objectName) const;

    void showHelpContents();
    void showInfo();

protected:
    // A supplier's e-invoice (.xml, .pdf) dropped onto the window opens in "Eingangsrechnung".
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // At the end the program offers a backup when the last one is older than the days set for it.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildTopBar(QWidget* parent, class QVBoxLayout* layout);
    void buildPages();
    void connectPages();
    void setUpGrids();
    void start();
    void onPageChanged(int index);
    void onFocusChanged(QWidget* old, QWidget* now);

    store::Database& db_;
    orders::JobState job_;
    PageRuleHooks hooks_;
    MainContext context_;
    StartValues start_;
    QTabWidget* pages_ = nullptr;
    QTabWidget* otherPages_ = nullptr;
    std::vector<MainPage*> mainPages_;
    // The last control of this window that had the focus: a page is left when the focus comes to a
    // control outside it, also when it was cleared on the way (a page being hidden clears it).
    QPointer<QWidget> lastFocus_;
    QMetaObject::Connection focusConnection_;
};

} // namespace app
