// The contents of the main window's pages. A subsystem that supplies the content of a page
// returns its class here (see MainPage in mainpage.h).
#include "app/contentpages.h"
#include "app/evaluationspage.h"
#include "app/mainpage.h"
#include "app/masterdatapages.h"
#include "app/systempage.h"
#include "staff/staffpages.h"

namespace app {

MainPage* createMainPage(MainPageId id, MainContext& context, QWidget* parent) {
    switch (id) {
    case MainPageId::Jobs:
        return new JobsPage(context, parent);
    case MainPageId::Customers:
        return new CustomersPage(context, parent);
    case MainPageId::Materials:
        return new MaterialsPage(context, parent);
    case MainPageId::ServiceTexts:
        return new ServiceTextsPage(context, parent);
    case MainPageId::OpenItems:
        return new OpenItemsPage(context, parent);
    case MainPageId::Other:
        break;
    }
    // Pages whose content comes with their subsystem are plain pages until then.
    return new MainPage(id, context, parent);
}

QWidget* createSubPage(SubPageId id, MainContext& context, QWidget* parent) {
    switch (id) {
    case SubPageId::Evaluations:
        return new EvaluationsPage(context.db, parent);
    case SubPageId::MasterData:
        return new MasterDataPage(MasterDataPage::Kind::Firm, context.db, parent);
    case SubPageId::StandardTexts:
        return new MasterDataPage(MasterDataPage::Kind::StandardTexts, context.db, parent);
    case SubPageId::ReminderTexts:
        return new MasterDataPage(MasterDataPage::Kind::ReminderTexts, context.db, parent);
    case SubPageId::System:
        return new SystemPage(context.db, parent);
    case SubPageId::Personnel:
        return new staff::StaffPage(context.db, staff::StaffKind::Personnel, parent);
    case SubPageId::Machines:
        return new staff::StaffPage(context.db, staff::StaffKind::Machines, parent);
    }
    return new QWidget(parent);
}

} // namespace app
