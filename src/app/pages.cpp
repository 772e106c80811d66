// The contents of the main window's pages. A subsystem that supplies the content of a page
// returns its class here (see MainPage in mainpage.h).
#include "app/contentpages.h"
#include "app/mainpage.h"
#include "app/masterdatapages.h"
#include "app/systempage.h"
#include "staff/staffpages.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

QDateEdit* datePicker(const QString& name, QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setMinimumWidth(110);
    return d;
}

// "Auswertungen": the date fields that the main window sets at its creation and the boxes whose
// buttons have no function. The lists and printouts of the page come with the evaluation and
// daily-report windows.
QWidget* evaluationsPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);

    auto* register_ = new QGroupBox(QStringLiteral("Rechnungsausgangs-Liste"), page);
    auto* r = new QGridLayout(register_);
    r->addWidget(new QLabel(QStringLiteral("vom:"), register_), 0, 0);
    r->addWidget(datePicker(QStringLiteral("DateTimePicker1"), register_), 0, 1);
    r->addWidget(new QLabel(QStringLiteral("bis:"), register_), 1, 0);
    r->addWidget(datePicker(QStringLiteral("DateTimePicker2"), register_), 1, 1);
    r->setColumnStretch(2, 1);

    auto* calc = new QGroupBox(QStringLiteral("Nach-Kalkulation"), page);
    auto* c = new QGridLayout(calc);
    c->addWidget(new QLabel(QStringLiteral("von"), calc), 0, 0);
    c->addWidget(datePicker(QStringLiteral("DateTimePicker3"), calc), 0, 1);
    c->addWidget(new QLabel(QStringLiteral("bis"), calc), 1, 0);
    c->addWidget(datePicker(QStringLiteral("DateTimePicker4"), calc), 1, 1);
    c->setColumnStretch(2, 1);

    auto* reports = new QGroupBox(QStringLiteral("Tages-Rapport drucken"), page);
    auto* d = new QGridLayout(reports);
    d->addWidget(new QLabel(QStringLiteral("von:"), reports), 0, 0);
    d->addWidget(datePicker(QStringLiteral("DateTimePicker5"), reports), 0, 1);
    d->addWidget(new QLabel(QStringLiteral("bis"), reports), 1, 0);
    d->addWidget(datePicker(QStringLiteral("DateTimePicker6"), reports), 1, 1);
    d->setColumnStretch(2, 1);

    grid->addWidget(register_, 0, 0);
    grid->addWidget(calc, 0, 1);
    grid->addWidget(reports, 0, 2);

    // Boxes the firm asked for and that never got a function: their buttons do nothing.
    int column = 0;
    for (const char* caption : {"Kunden-Statistik", "Jahres-Abschluß", "Telefon-Liste"}) {
        auto* box = new QGroupBox(QString::fromUtf8(caption), page);
        auto* l = new QVBoxLayout(box);
        l->addWidget(new QPushButton(QStringLiteral("Drucken"), box));
        l->addStretch();
        grid->addWidget(box, 1, column++);
    }
    grid->setRowStretch(2, 1);
    return page;
}

} // namespace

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
    case MainPageId::Other:
        break;
    }
    // Pages whose content comes with their subsystem are plain pages until then.
    return new MainPage(id, context, parent);
}

QWidget* createSubPage(SubPageId id, MainContext& context, QWidget* parent) {
    switch (id) {
    case SubPageId::Evaluations:
        return evaluationsPage(parent);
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
