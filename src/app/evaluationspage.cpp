// "Auswertungen" with the boxes of the evaluations and the duplicate invoice.
#include "app/evaluationspage.h"

#include "dailyreports/evaluationboxes.h"
#include "evaluations/evaluationboxes.h"
#include "incoming/incomingwindow.h"
#include "invoicing/duplicatewindow.h"
#include "store/database.h"
#include "text/clock.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

EvaluationsPage::EvaluationsPage(store::Database& db, QWidget* parent) : QWidget(parent), db_(db) {
    QWidget* page = this;
    // The grid has three columns: row 0 holds register list, post-calculation and report printout;
    // row 1 quote list, order list and the boxes without a function; row 2 duplicate invoice,
    // report entry and e-invoices; row 3 the audit export in column 2.
    auto* grid = new QGridLayout(page);

    auto* register_ = new evaluations::RegisterListBox(db, page);
    auto* calc = new evaluations::PostCalculationBox(db, page);

    // The daily reports: their entry window and their printout.
    auto* reports = new dailyreports::ReportPrintBox(db_, text::today(), page);

    grid->addWidget(register_, 0, 0);
    grid->addWidget(calc, 0, 1);
    grid->addWidget(reports, 0, 2);
    // The report boxes take the date text::today() gives while the page is built.
    grid->addWidget(new dailyreports::ReportEntryBox(db_, text::today(), page), 2, 1);

    grid->addWidget(new evaluations::JobListBox(db, evaluations::JobListKind::Quotes, page), 1, 0);
    grid->addWidget(new evaluations::JobListBox(db, evaluations::JobListKind::Orders, page), 1, 1);

    // Boxes the firm asked for and that never got a function: their buttons do nothing.
    auto* rest = new QVBoxLayout;
    // Each pair gives a box caption and its button's text.
    for (auto [caption, button] :
         {std::pair{"Telefon-Liste", "Anzeigen"}, std::pair{"Kunden-Statistik", "Ausführen"},
          std::pair{"Jahres-Abschluß", "Ausführen"}}) {
        // fromUtf8 because the captions are UTF-8 literals, "Jahres-Abschluß" with a non-ASCII
        // letter.
        auto* box = new QGroupBox(QString::fromUtf8(caption), page);
        auto* l = new QHBoxLayout(box);
        l->addWidget(new QPushButton(QString::fromUtf8(button), box));
        l->addStretch();
        rest->addWidget(box);
    }
    rest->addStretch();
    grid->addLayout(rest, 1, 2);

    // An invoice printed again from its copy.
    auto* duplicate = new QGroupBox(QStringLiteral("Duplikat-Rechnung"), page);
    auto* u = new QHBoxLayout(duplicate);
    u->addWidget(new QLabel(QStringLiteral("Rechnungs-Nr."), duplicate));
    duplicateNumber_ = new ui::NumericEdit(duplicate);
    duplicateNumber_->setObjectName(QStringLiteral("FnpNumericEdit12"));
    // No decimals: the field holds whole invoice numbers.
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
        // Only a button disabled by a failed search is given back and focused; otherwise leaving
        // the field moves no focus.
        if (duplicatePrint_->isEnabled()) return;
        duplicatePrint_->setEnabled(true);
        duplicatePrint_->setFocus();
    });

    // Suppliers' e-invoices: opened, checked, read and filed (a file dropped onto the main window
    // opens the same way).
    auto* incomingBox = new QGroupBox(QStringLiteral("E-Rechnungen von Lieferanten"), page);
    auto* v = new QHBoxLayout(incomingBox);
    auto* openIncoming =
        ui::makeButton(incomingBox, QStringLiteral("BtnEingang"), QStringLiteral("Eingangsrechnung öffnen"),
                       QStringLiteral("XRechnung oder ZUGFeRD-PDF eines Lieferanten lesen und prüfen"));
    v->addWidget(openIncoming);
    v->addStretch();
    grid->addWidget(incomingBox, 2, 2);
    // The booked data of a period for a tax audit.
    grid->addWidget(new evaluations::AuditExportBox(db_, page), 3, 2);
    // The chooser gets the page as parent and works on the same database.
    connect(openIncoming, &QPushButton::clicked, this,
            ui::slot([this] { incoming::chooseIncomingInvoice(db_, this); }));
    // Row 4 takes the spare height, keeping the boxes at the top.
    grid->setRowStretch(4, 1);
}

void EvaluationsPage::onDuplicatePrint() {
    // The field is committed before value() is read, so the number typed is the one looked up.
    duplicateNumber_->commit();
    // value() is a double; the cast drops any fraction.
    const qint64 number = qint64(duplicateNumber_->value());
    if (!invoicing::hasInvoiceCopy(db_, number)) {
        ui::prompter().notice(
            QStringLiteral("Unter der eingegebenen Rechnungs-Nummer konnten keine Daten gefunden werden..."));
        // The button stays disabled until the field's editingFinished enables it again.
        duplicatePrint_->setEnabled(false);
        return;
    }
    invoicing::DuplicateWindow window(db_, number, this);
    // The window can still find nothing; then nothing is shown.
    if (window.found()) ui::runModal(window);
}

void EvaluationsPage::openDuplicate(qint64 invoiceNumber) {
    // The number goes into the field so that a later "Drucken" looks up the same invoice.
    duplicateNumber_->setValue(double(invoiceNumber));
    // No hasInvoiceCopy check and no notice here: found() alone decides whether the window opens.
    invoicing::DuplicateWindow window(db_, invoiceNumber, this);
    if (window.found()) ui::runModal(window);
}

} // namespace app
