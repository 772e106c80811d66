/*
 * Builds and drives the "O P" tab: a grid and eight field editors over the open-items handle, six
 * buttons and the read-only unpaid total. The state shared by the handlers is the chosen record in
 * chosen_ and the optional Correction in correction_. setChosen enables "&Zahlung", "&bearbeiten"
 * and "&löschen" only when a row is chosen and no correction is open. Each finished payment,
 * deletion or correction goes through apply. apply adds the Change's delta to the total, locks the
 * fields, puts the handle back on its first record and clears the choice, so a row must be picked
 * again before the next action.
 */
#include "openitems/openitemspage.h"

#include "dbf/table.h"
#include "openitems/openitemwindows.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "ui/datagrid.h"
#include "ui/dbfields.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/widgets.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace openitems {

using text::Money;

OpenItemPage::OpenItemPage(store::Database& db, QWidget* parent) : QWidget(parent), db_(db) {
    dbf::Table& op = db_.op();
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Liste Offene-Posten"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    layout->addWidget(title);

    grid_ = new ui::DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setRowSelect(true);
    // Every field in table order, wide enough for what it holds.
    grid_->setColumns({{store::openItems::RNR, {}, 70},
                       {store::openItems::RDAT, {}, 85},
                       {store::openItems::KUNDE, {}, 170},
                       {store::openItems::RBETRAG, {}, 100, Qt::AlignRight},
                       {store::openItems::RZAHL, {}, 100, Qt::AlignRight},
                       {store::openItems::ROFFEN, {}, 100, Qt::AlignRight},
                       {store::openItems::MS, {}, 40},
                       {store::openItems::LMAHN, {}, 85}});
    grid_->setTable(&op);
    layout->addWidget(grid_, 1);

    auto* fields = new QGridLayout;
    layout->addLayout(fields);
    using namespace store::openItems;
    // Captions follow the grid's column order, and the loop index below picks which editors get
    // the amount format, so reordering this table means changing that index check too.
    const struct {
        const QString& field;
        const char* caption;
    } shown[] = {{RNR, "Rech.-Nr"},    {RDAT, "Datum"},     {KUNDE, "Kunde"}, {RBETRAG, "Betrag €"},
                 {RZAHL, "bezahlt €"}, {ROFFEN, "offen €"}, {MS, "MS"},       {LMAHN, "le.Mahnu."}};
    int i = 0;
    for (const auto& s : shown) {
        auto* e = new ui::DbEdit(&op, s.field, this);
        e->setObjectName(QStringLiteral("DBEdit%1").arg(i + 1));
        // Indices 3 to 5 are RBETRAG, RZAHL and ROFFEN, the three amounts, shown with two
        // decimals.
        if (i >= 3 && i <= 5) e->setDisplayFormat(QStringLiteral("0.00"));
        fields->addWidget(new QLabel(QString::fromUtf8(s.caption), this), 0, i);
        fields->addWidget(e, 1, i);
        fields_.push_back(e);
        ++i;
    }
    // The fields stay locked until "&bearbeiten" opens a correction.
    setFieldsEnabled(false);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    payment_ = ui::makeButton(this, QStringLiteral("BitBtn31"), QStringLiteral("&Zahlung"));
    edit_ = ui::makeButton(this, QStringLiteral("BitBtn32"), QStringLiteral("&bearbeiten"));
    delete_ = ui::makeButton(this, QStringLiteral("BitBtn33"), QStringLiteral("&löschen"));
    save_ = ui::makeButton(this, QStringLiteral("BitBtn47"), QStringLiteral("&speichern"));
    customer_ = ui::makeButton(this, QStringLiteral("BitBtn34"), QStringLiteral("&Kunde"));
    reminder_ = ui::makeButton(this, QStringLiteral("BitBtn35"), QStringLiteral("&Mahnung"));
    for (QPushButton* b : {payment_, edit_, delete_, save_, customer_, reminder_})
        buttons->addWidget(b);
    buttons->addStretch();
    // Nothing is chosen yet, so the three record buttons start disabled.
    setChosen(0);
    save_->setEnabled(false);

    auto* total = new QHBoxLayout;
    layout->addLayout(total);
    total->addWidget(new QLabel(QStringLiteral("Summe unbezahlte Rechnungen"), this));
    unpaid_ = new ui::NumericEdit(this);
    unpaid_->setObjectName(QStringLiteral("FnpNumericEdit4"));
    unpaid_->setDecimals(2);
    unpaid_->setReadOnly(true);
    unpaid_->setAlignment(Qt::AlignRight);
    unpaid_->setMaximumWidth(140);
    total->addWidget(unpaid_);
    total->addStretch();

    // Only onRowChosen takes a new record number into chosen_; every other caller of setChosen
    // passes 0 or the current choice.
    connect(grid_, &ui::DataGrid::recordChosen, this, ui::slot([this] { onRowChosen(); }));
    connect(payment_, &QPushButton::clicked, this, ui::slot([this] { onPayment(); }));
    connect(edit_, &QPushButton::clicked, this, ui::slot([this] { onEdit(); }));
    connect(save_, &QPushButton::clicked, this, ui::slot([this] { onSave(); }));
    connect(delete_, &QPushButton::clicked, this, ui::slot([this] { onDelete(); }));
    connect(customer_, &QPushButton::clicked, this, ui::slot([this] { onCustomer(); }));
    connect(reminder_, &QPushButton::clicked, this, ui::slot([this] { onReminder(); }));
}

OpenItemPage::~OpenItemPage() = default;

void OpenItemPage::setChosen(int record) {
    chosen_ = record;
    // Also called with the unchanged record after correction_ changes (onEdit, leavePage) just to
    // refresh the buttons: while a correction is open they stay disabled, so no payment or
    // deletion runs on top of an unsaved edit.
    for (QPushButton* b : {payment_, edit_, delete_})
        b->setEnabled(record > 0 && !correction_);
}

void OpenItemPage::setFieldsEnabled(bool on) {
    for (ui::DbEdit* e : fields_) {
        e->setEnabled(on);
        e->setLocked(!on);
    }
}

void OpenItemPage::onRowChosen() {
    // A row chosen while a correction is open has posted it (the handle moved); the total follows.
    if (correction_) {
        addUnpaid(correction_->save().unpaidDelta);
        // The correction is reset before setChosen below, which checks correction_, so the buttons
        // come back enabled for the newly chosen row.
        correction_.reset();
        setFieldsEnabled(false);
        save_->setEnabled(false);
    }
    setChosen(db_.op().recNo());
}

// The total takes the delta first; setChosen(0) runs only after the handle has been moved, so the
// buttons wait for a fresh click on the reloaded list.
void OpenItemPage::apply(const Change& change) {
    addUnpaid(change.unpaidDelta);
    setFieldsEnabled(false);
    save_->setEnabled(false);
    // The list stands on its first record again: nothing is chosen.
    dbf::Table& op = db_.op();
    // A closed table skips the move, but the choice is still cleared and the grid reloaded.
    if (op.isOpen()) op.first();
    setChosen(0);
    // The model is reread because a payment or deletion can remove or change rows, and the grid is
    // then brought to where the handle stands.
    grid_->gridModel()->reload();
    grid_->followHandle();
}

void OpenItemPage::onPayment() {
    // The button is disabled without a choice, but the handlers are also called directly, hence
    // the check.
    if (chosen_ <= 0) return;
    PaymentWindow window(db_, chosen_, this);
    ui::runModal(window);
    // Only a window that booked a payment reports a change; a cancelled one leaves the list,
    // choice and total untouched.
    if (window.change()) apply(*window.change());
}

void OpenItemPage::onEdit() {
    if (chosen_ <= 0) return;
    // Created before setChosen below, so that call sees an open correction and disables the three
    // record buttons.
    correction_ = std::make_unique<Correction>(db_, chosen_);
    setFieldsEnabled(true);
    save_->setEnabled(true);
    setChosen(chosen_);
    fields_.front()->setFocus();
}

void OpenItemPage::onSave() {
    if (!correction_) return;
    for (ui::DbEdit* e : fields_)
        if (!e->commit()) return;
    const Change change = correction_->save();
    correction_.reset();
    apply(change);
}

void OpenItemPage::onDelete() {
    if (chosen_ <= 0) return;
    dbf::Table& op = db_.op();
    op.goTo(chosen_);
    // goTo is needed to read the invoice number for the question; a declined question leaves the
    // handle on the chosen record and changes nothing else.
    const QString question = QStringLiteral("Rechnung %1 löschen ?").arg(op.integer(store::openItems::RNR));
    if (!ui::prompter().askToDelete(question)) return;
    apply(deleteItem(db_, chosen_));
}

// Does not call setChosen; its callers follow with apply({}), which clears the choice anyway.
void OpenItemPage::dropCorrection() {
    if (!correction_) return;
    correction_->cancel();
    correction_.reset();
    setFieldsEnabled(false);
    save_->setEnabled(false);
}

void OpenItemPage::onCustomer() {
    // A correction not saved is given up, as the window works on the open items itself.
    dropCorrection();
    CustomerItemsWindow window(db_, this);
    ui::runModal(window);
    // An empty Change adds nothing to the total (addUnpaid skips zero) but still moves the handle
    // to its first record, reloads the list and clears the choice.
    apply({});
}

void OpenItemPage::onReminder() {
    // The window raises the levels of items the user may be correcting here.
    dropCorrection();
    ReminderWindow window(db_, this);
    ui::runModal(window);
    // The list shows the raised levels.
    apply({});
}

void OpenItemPage::setUnpaid(double total) {
    // Rounded to whole cents half away from zero: 3.125 becomes 3.13 and -3.125 becomes -3.13.
    unpaid_->setValue((text::Money::fromEuros(total, text::Rounding::HalfAwayFromZero)).euros());
}

void OpenItemPage::addUnpaid(Money change) {
    // The shown value is brought to whole cents first and the change added as Money: 100.00 shown
    // plus a delta of -25.50 gives 74.50.
    if (!change.isZero())
        unpaid_->setValue(
            (text::Money::fromEuros(unpaid_->value(), text::Rounding::HalfAwayFromZero) + change).euros());
}

double OpenItemPage::unpaid() const {
    return unpaid_->value();
}

// A correction still held is posted and applied here. In every case the fields are locked and the
// choice cleared; without a correction the handle is not moved.
void OpenItemPage::afterPageChangeQuestion() {
    if (correction_) {
        const Change change = correction_->save();
        correction_.reset();
        apply(change);
    }
    setFieldsEnabled(false);
    save_->setEnabled(false);
    setChosen(0);
}

// Unlike afterPageChangeQuestion, the choice is kept: after the reset, setChosen(chosen_) sees no
// correction and re-enables the record buttons for the same row. The total is untouched, as
// nothing was posted.
void OpenItemPage::leavePage() {
    if (correction_) {
        correction_->cancel();
        correction_.reset();
        setChosen(chosen_);
    }
    setFieldsEnabled(false);
    save_->setEnabled(false);
}

} // namespace openitems
