// "Auswertungen" with the boxes of the evaluations and the duplicate invoice.
#include "app/evaluationspage.h"

#include "dailyreports/evaluationboxes.h"
#include "invoicing/duplicatewindow.h"
#include "store/database.h"
#include "text/clock.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/widgets.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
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

} // namespace

EvaluationsPage::EvaluationsPage(store::Database& db, QWidget* parent) : QWidget(parent), db_(db) {
    QWidget* page = this;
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

    // The daily reports: their entry window and their printout.
    auto* reports = new dailyreports::ReportPrintBox(db_, text::today(), page);

    grid->addWidget(register_, 0, 0);
    grid->addWidget(calc, 0, 1);
    grid->addWidget(reports, 0, 2);
    grid->addWidget(new dailyreports::ReportEntryBox(db_, text::today(), page), 2, 1);

    // Boxes the firm asked for and that never got a function: their buttons do nothing.
    int column = 0;
    for (const char* caption : {"Kunden-Statistik", "Jahres-Abschluß", "Telefon-Liste"}) {
        auto* box = new QGroupBox(QString::fromUtf8(caption), page);
        auto* l = new QVBoxLayout(box);
        l->addWidget(new QPushButton(QStringLiteral("Drucken"), box));
        l->addStretch();
        grid->addWidget(box, 1, column++);
    }

    // An invoice printed again from its copy.
    auto* duplicate = new QGroupBox(QStringLiteral("Duplikat-Rechnung"), page);
    auto* u = new QHBoxLayout(duplicate);
    u->addWidget(new QLabel(QStringLiteral("Rechnungs-Nr."), duplicate));
    duplicateNumber_ = new ui::NumericEdit(duplicate);
    duplicateNumber_->setObjectName(QStringLiteral("FnpNumericEdit12"));
    duplicateNumber_->setDecimals(0);
    duplicateNumber_->setMaximumWidth(100);
    u->addWidget(duplicateNumber_);
    duplicatePrint_ = ui::makeButton(duplicate, QStringLiteral("BitBtn71"), QStringLiteral("Drucken"));
    u->addWidget(duplicatePrint_);
    u->addStretch();
    grid->addWidget(duplicate, 2, 0);
    connect(duplicatePrint_, &QPushButton::clicked, this, ui::slot([this] { onDuplicatePrint(); }));
    // Leaving the number gives the button back, for the next try.
    connect(duplicateNumber_, &QLineEdit::editingFinished, this, [this] {
        if (duplicatePrint_->isEnabled()) return;
        duplicatePrint_->setEnabled(true);
        duplicatePrint_->setFocus();
    });
    grid->setRowStretch(3, 1);
}

void EvaluationsPage::onDuplicatePrint() {
    duplicateNumber_->commit();
    const qint64 number = qint64(duplicateNumber_->value());
    if (!invoicing::hasInvoiceCopy(db_, number)) {
        ui::prompter().notice(
            QStringLiteral("Unter der eingegebenen Rechnungs-Nummer konnten keine Daten gefunden werden..."));
        duplicatePrint_->setEnabled(false);
        return;
    }
    invoicing::DuplicateWindow window(db_, number, this);
    if (window.found()) ui::runModal(window);
}

void EvaluationsPage::openDuplicate(qint64 invoiceNumber) {
    duplicateNumber_->setValue(double(invoiceNumber));
    invoicing::DuplicateWindow window(db_, invoiceNumber, this);
    if (window.found()) ui::runModal(window);
}


} // namespace app
