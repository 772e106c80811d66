#include "app/contentpages.h"

#include "app/help.h"
#include "customers/customerpage.h"
#include "dailyreports/takeover.h"
#include "dailyreports/targetsheetwindow.h"
#include "invoicing/printwindows.h"
#include "materials/materialwindows.h"
#include "openitems/openitemspage.h"
#include "orders/jobpage.h"
#include "positions/entrypage.h"
#include "servicetexts/servicetextwindows.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/prompter.h"
#include "ui/widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace app {

namespace {

// The help topic of the import button; the other controls of the material page share the page's.
constexpr int importHelpTopic = 23;

// The content fills the page; its margins are the page's.
void host(MainPage* page, QWidget* content) {
    content->layout()->setContentsMargins(0, 0, 0, 0);
    page->pageLayout()->addWidget(content, 1);
}

} // namespace

JobsPage::JobsPage(MainContext& context, QWidget* parent)
    : MainPage(MainPageId::Jobs, context, parent), view_(new orders::JobView(context.db, context.job, this)),
      entry_(new positions::PositionEntry(context.db, context.job, view_, this)) {
    host(this, view_);
    pageLayout()->addWidget(entry_);
    // "Ja" to the page-change question saves the position as its button does; afterwards the entry
    // leaves its entry state.
    context.hooks.positionSave = [this] { entry_->saveAsked(); };
    context.hooks.positionsAsked = [this] { entry_->leavePage(); };

    // "&Drucken": the print program for the job shown; afterwards the page shows what printing and
    // booking changed (stage, dates, delivered quantities) and the open items their new total.
    invoicing::registerInvoicingWindows();
    dailyreports::registerDailyReportWindows();
    QPushButton* print = ui::makeButton(this, QStringLiteral("BitBtn9"), QStringLiteral("&Drucken"),
                                        QStringLiteral("Druck-Menü aufrufen"));
    entry_->addJobButton(print);
    connect(print, &QPushButton::clicked, this, ui::slot([this, &context] {
                const qint64 job = view_->jobNumber();
                if (job <= 0) return;
                invoicing::PrintProgramWindow window(context.db, job, context.today, this);
                ui::runModal(window);
                const invoicing::PrintResult& r = window.result();
                if (r.booked && context.unpaidAdded) context.unpaidAdded(r.booked->openAdded.euros());
                // Whatever the print program or the windows it opened wrote, the page shows it.
                view_->showJob(job, orders::JobEntry::ByNumber);
            }));

    // The quantities of the job's daily reports into its positions; the page shows the positions
    // and the job's sums as the take-over left them.
    QPushButton* reports = ui::makeButton(
        this, QStringLiteral("BitBtnRapport"), QStringLiteral("Übernahme Mengen aus Rapporten"),
        QStringLiteral("Mengen aus den Tages-Rapporten in die Positionen übernehmen"));
    entry_->addJobButton(reports);
    connect(reports, &QPushButton::clicked, this, ui::slot([this, &context] {
                const qint64 job = view_->jobNumber();
                if (job <= 0) return;
                if (dailyreports::quantitiesIntoPositions(context.db, ui::prompter(), job) > 0)
                    view_->showJob(job, orders::JobEntry::ByNumber);
            }));
}

CustomersPage::CustomersPage(MainContext& context, QWidget* parent)
    : MainPage(MainPageId::Customers, context, parent),
      content_(new customers::CustomerPage(context.db, this)) {
    host(this, content_);
    // The rules have already saved or discarded the record; the page sets its buttons and fields
    // back to browsing.
    context.hooks.customerAsked = [this] {
        content_->setFieldsLocked(true);
        content_->setButtonsAfterPageChange();
    };
    context.hooks.customerExited = [this] { content_->leavePage(); };
}

MaterialsPage::MaterialsPage(MainContext& context, QWidget* parent)
    : MainPage(MainPageId::Materials, context, parent),
      content_(new materials::MaterialPage(context.db, this)) {
    host(this, content_);
    if (auto* import = content_->findChild<QPushButton*>(QStringLiteral("BitBtnEinlesen")))
        setHelpTopic(import, importHelpTopic);
    context.hooks.materialAsked = [this] { content_->setControlsAfterPageChange(); };
    context.hooks.materialExited = [this] { content_->setControlsAfterPageExit(); };
}

ServiceTextsPage::ServiceTextsPage(MainContext& context, QWidget* parent)
    : MainPage(MainPageId::ServiceTexts, context, parent),
      content_(new servicetexts::ServiceTextPage(context.db, this)) {
    host(this, content_);
    context.hooks.serviceTextAsked = [this] { content_->setControlsAfterPageChange(); };
}

OpenItemsPage::OpenItemsPage(MainContext& context, QWidget* parent)
    : MainPage(MainPageId::OpenItems, context, parent),
      content_(new openitems::OpenItemPage(context.db, this)) {
    host(this, content_);
    context.unpaidAdded = [this](double added) {
        content_->addUnpaid(text::Money::fromEuros(added, text::Rounding::HalfAwayFromZero));
    };
    context.hooks.openItemAsked = [this] { content_->afterPageChangeQuestion(); };
    context.hooks.openItemExited = [this] { content_->leavePage(); };
}

void CustomersPage::showEvent(QShowEvent* event) {
    MainPage::showEvent(event);
    if (std::exchange(shownBefore_, true)) return;
    auto* search = content_->findChild<QLineEdit*>(QStringLiteral("Edit8"));
    if (search && search->text().trimmed().isEmpty()) ui::guarded([this] { content_->onSearchButton(); });
}

void MaterialsPage::showEvent(QShowEvent* event) {
    MainPage::showEvent(event);
    if (std::exchange(shownBefore_, true)) return;
    auto* number = content_->findChild<QLineEdit*>(QStringLiteral("Edit9"));
    if (number && number->text().trimmed().isEmpty()) ui::guarded([this] { content_->searchNumber(true); });
}

void ServiceTextsPage::showEvent(QShowEvent* event) {
    MainPage::showEvent(event);
    // The handlers of the page open the tables they need; the list shows the catalogue at once.
    ui::guarded([this] {
        context().db.openTable(store::handles::serviceTexts);
        context().db.openTable(store::handles::serviceTextMaterials);
    });
}

} // namespace app
