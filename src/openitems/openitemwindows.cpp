/*
 * Provides the three modal dialogs the "O P" page opens. PaymentWindow shows the chosen item
 * read-only, prefills its open amount and checks the typed amount both when the field loses focus
 * and on OK. It then books the amount through bookPayment and keeps the resulting Change for the
 * page. CustomerItemsWindow and ReminderWindow find a customer by exact key, by prefix or by
 * stepping through a browser, filter a side handle over the open items to that customer and show
 * its items with their open total. "Drucken" leads to a preview of the customer's item list or of
 * a reminder that raises the items' levels. Both windows put the open-items handle back unfiltered
 * on its first record before they close.
 */
#include "openitems/openitemwindows.h"

#include "dbf/table.h"
#include "report/preview.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/sidehandle.h"
#include "text/clock.h"
#include "text/format.h"
#include "ui/datagrid.h"
#include "ui/datefield.h"
#include "ui/dbfields.h"
#include "ui/displayformat.h"
#include "ui/guard.h"
#include "ui/helptopic.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/widgets.h"

#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace openitems {

namespace {

// The help of the page "O P" describes the reminder window too.

QLabel* heading(const QString& text, QWidget* parent) {
    // Bold title at 1.4 times the label's default size.
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    label->setFont(f);
    return label;
}

// Right-aligned two-decimal amount editor, at most 140 pixels wide, used by all three windows.
ui::NumericEdit* amountField(const QString& name, QWidget* parent) {
    auto* e = new ui::NumericEdit(parent);
    e->setObjectName(name);
    e->setDecimals(2);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(140);
    return e;
}

} // namespace

PaymentWindow::PaymentWindow(store::Database& db, int record, QWidget* parent)
    : QDialog(parent), db_(db), record_(record) {
    setObjectName(QStringLiteral("TForm15"));
    ui::setHelpTopic(this, ui::helptopic::payment);
    setWindowTitle(QStringLiteral("Zahlung erfassen"));
    // The handle is moved to the chosen record so the bound editors below show that item.
    dbf::Table& op = db_.openTable(store::handles::openItems);
    ui::guarded([&] { op.goTo(record_); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("Zahlung erfassen"), this));
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    // Rows 0 to 3; from row 2 on the fields hold amounts and are right-aligned.
    for (const auto& [field, caption, name] : {std::tuple{&store::openItems::RNR, "Rech.-Nr.", "DBEdit1"},
                                               {&store::openItems::KUNDE, "Kunde", "DBEdit2"},
                                               {&store::openItems::RBETRAG, "Rech.-Betrag", "DBEdit3"},
                                               {&store::openItems::ROFFEN, "Offener Betrag", "DBEdit4"}}) {
        auto* edit = new ui::DbEdit(&op, *field, this);
        edit->setObjectName(QString::fromLatin1(name));
        // Display only: these editors cannot be typed into or tabbed to, so focus goes straight to
        // the amount.
        edit->setReadOnly(true);
        edit->setLocked(true);
        edit->setFocusPolicy(Qt::NoFocus);
        if (row >= 2) edit->setAlignment(Qt::AlignRight);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        grid->addWidget(edit, row++, 1);
    }
    amount_ = amountField(QStringLiteral("FnpNumericEdit1"), this);
    grid->addWidget(new QLabel(QStringLiteral("Zu buchende Zahlung:"), this), row, 0);
    grid->addWidget(amount_, row, 1);
    // What is still open, unrounded: accepting it pays the item to the last fraction of a cent.
    ui::guarded([&] { amount_->setValue(op.number(store::openItems::ROFFEN)); });

    auto* ok = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("OK"));
    auto* cancel = ui::makeCancelButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Abbrechen"));
    layout->addLayout(ui::makeButtonRow({ok, cancel}));
    connect(ok, &QPushButton::clicked, this, ui::slot([this] { onOk(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The window watches the amount's focus loss; see eventFilter.
    amount_->installEventFilter(this);
    amount_->setFocus();
    // The prefilled amount is selected so that typing replaces it.
    amount_->selectAll();
}

bool PaymentWindow::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the amount with text that is no number puts the old value back into the field; the
    // payment must not then go out with that value unnoticed, so the text is kept for "OK".
    if (watched == amount_ && event->type() == QEvent::FocusOut && amount_->isModified()) {
        bool ok = true;
        const QString typed = amount_->text().trimmed();
        // Empty text counts as valid, since ok stays true when nothing is parsed; a valid text
        // clears an earlier refusal.
        if (!typed.isEmpty()) text::parse(typed, &ok);
        refused_ = ok ? QString() : typed;
    }
    // The event is always passed on, so the field still handles its own focus loss.
    return QDialog::eventFilter(watched, event);
}

void PaymentWindow::onOk() {
    // Text typed and confirmed with OK without leaving the field is checked here through commit; a
    // failed commit keeps the typed text as refused.
    if (amount_->isModified()) {
        const QString typed = amount_->text().trimmed();
        refused_ = amount_->commit() ? QString() : typed;
    }
    // A refusal from either check blocks the booking: the message names the text, the refusal is
    // cleared so the next OK is checked afresh, and the amount is selected for correction.
    if (!refused_.isEmpty()) {
        ui::prompter().error(QStringLiteral("'%1' ist kein gültiger Betrag.").arg(refused_));
        refused_.clear();
        amount_->setFocus();
        amount_->selectAll();
        return;
    }
    // Should bookPayment throw, accept() is not reached and the window stays open.
    change_ = bookPayment(db_, record_, amount_->value());
    accept();
}

CustomerItemsWindow::CustomerItemsWindow(store::Database& db, QWidget* parent)
    : QDialog(parent), db_(db), browser_(db),
      items_(std::make_unique<store::SideHandle>(db, store::handles::openItems)) {
    setObjectName(QStringLiteral("TForm23"));
    ui::setHelpTopic(this, ui::helptopic::customerItems);
    setWindowTitle(QStringLiteral("Offene Rechnungen Kunde"));
    // The three amount columns of the side handle are shown with two decimals.
    for (const QString* amount :
         {&store::openItems::RBETRAG, &store::openItems::RZAHL, &store::openItems::ROFFEN})
        ui::setDisplayFormat(**items_, *amount, QStringLiteral("0.00"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("Offene Rechnungen Kunde"), this));

    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("Kunde:"), this));
    key_ = ui::makeUpperCaseEdit(this, QStringLiteral("Edit1"));
    key_->setMinimumWidth(160);
    top->addWidget(key_);
    search_ =
        ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("Suchen"),
                       QStringLiteral("Geben Sie den Anfang des Namens des Kunden ein, den Sie suchen..."));
    top->addWidget(search_);
    previous_ = ui::makeButton(this, QStringLiteral("BitBtn5"), QStringLiteral("vorheriger Kunde"),
                               QStringLiteral("vorheriger Kunde"));
    next_ = ui::makeButton(this, QStringLiteral("BitBtn4"), QStringLiteral("nächster Kunde"),
                           QStringLiteral("nächster Kunde"));
    // Stepping stays disabled until a customer has been shown, so the browser moves from a known
    // position.
    previous_->setEnabled(false);
    next_->setEnabled(false);
    top->addWidget(previous_);
    top->addWidget(next_);
    top->addStretch();

    grid_ = new ui::DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setRowSelect(true);
    grid_->setMinimumSize(640, 260);
    grid_->setColumns({{store::openItems::RNR, QStringLiteral("Re.Nr"), 70},
                       {store::openItems::RDAT, {}, 85},
                       {store::openItems::RBETRAG, QStringLiteral("Re.-Betrag €"), 100, Qt::AlignRight},
                       {store::openItems::RZAHL, QStringLiteral("Zahlung €"), 100, Qt::AlignRight},
                       {store::openItems::ROFFEN, QStringLiteral("Offen €"), 100, Qt::AlignRight},
                       {store::openItems::MS, {}, 40},
                       {store::openItems::LMAHN, QStringLiteral("Letzte Mahn."), 85}});
    layout->addWidget(grid_, 1);

    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    bottom->addWidget(new QLabel(QStringLiteral("Summe nicht bezahlt:"), this));
    sum_ = amountField(QStringLiteral("FnpNumericEdit1"), this);
    sum_->setReadOnly(true);
    bottom->addWidget(sum_);
    bottom->addStretch();
    print_ = ui::makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Drucken"));
    // "Drucken" waits for a customer.
    print_->setEnabled(false);
    auto* cancel = ui::makeCancelButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Abbruch"));
    bottom->addWidget(print_);
    bottom->addWidget(cancel);

    connect(key_, &QLineEdit::editingFinished, this, ui::slot([this] { onCustomerLeft(); }));
    connect(search_, &QPushButton::clicked, this, ui::slot([this] { onSearch(); }));
    connect(previous_, &QPushButton::clicked, this, ui::slot([this] { onPrevious(); }));
    connect(next_, &QPushButton::clicked, this, ui::slot([this] { onNext(); }));
    connect(print_, &QPushButton::clicked, this, ui::slot([this] { onPrint(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    key_->setFocus();
}

// The grid is a child widget that only the QDialog base destructor deletes, after items_ has
// already been destroyed; detaching it here keeps it from pointing at a handle that no longer
// exists.
CustomerItemsWindow::~CustomerItemsWindow() {
    grid_->setTable(nullptr);
}

void CustomerItemsWindow::showCustomer(const Customer& customer) {
    customer_ = customer;
    // The field shows the key trimmed, while the filter below uses the key as the customer file
    // holds it.
    key_->setText(customer.key.trimmed());
    previous_->setEnabled(true);
    next_->setEnabled(true);
    // The items of the key as the customer file holds it, whatever letters were typed.
    const text::Money open = filterToCustomer(**items_, customer.key);
    sum_->setValue(open.euros());
    // The list reads the items once: set up with the first customer, it follows the new filter
    // when the handle moves onto it.
    if (!grid_->table()) grid_->setTable(&**items_);
    print_->setEnabled(true);
    print_->setFocus();
}

void CustomerItemsWindow::onCustomerLeft() {
    if (const auto found = browser_.findKey(key_->text())) {
        showCustomer(*found);
        return;
    }
    // An unknown key that is not empty sends the focus to "Suchen" for a prefix search; empty text
    // leaves the focus where it went.
    if (!key_->text().trimmed().isEmpty()) search_->setFocus();
}

void CustomerItemsWindow::onSearch() {
    if (const auto found = browser_.findPrefix(key_->text())) {
        showCustomer(*found);
        return;
    }
    // Nothing found leaves the list as it is; with no customer at all there is nothing to owe.
    if (!customer_) sum_->setValue(0);
}

// At either end a notice is shown and the current customer and list stay.
void CustomerItemsWindow::onPrevious() {
    if (const auto found = browser_.previous())
        showCustomer(*found);
    else
        ui::prompter().notice(QStringLiteral("Datei-Anfang erreicht..."));
}

void CustomerItemsWindow::onNext() {
    if (const auto found = browser_.next())
        showCustomer(*found);
    else
        ui::prompter().notice(QStringLiteral("Datei-Ende erreicht..."));
}

void CustomerItemsWindow::onPrint() {
    // Guard for direct calls; the button is only enabled once a customer has been shown.
    if (!customer_) return;
    // The printed list is built for the customer from the database, not from the grid's rows.
    const CustomerItems list = collectCustomerItems(db_, *customer_);
    const report::PageModel model = layoutOpenItemsList(list, text::now());
    if (model.empty()) {
        // Nothing to print is said, and the window stays for another customer.
        ui::prompter().information(
            QStringLiteral("Der Kunde %1 hat keine offenen Rechnungen; es gibt nichts zu drucken.")
                .arg(customer_->key.trimmed()));
        return;
    }
    {
        report::PreviewWindow preview(model, QStringLiteral("Offene-Posten-Liste"), this);
        ui::runModal(preview);
    }
    // Printing closes the window as accepted; the page then reloads its list either way.
    leaveItemsAsFound();
    done(Accepted);
}

// Escape and "Abbruch" both end here, since the cancel button's connection to QDialog::reject
// reaches this override through virtual dispatch; the handle is reset before the dialog closes.
void CustomerItemsWindow::reject() {
    ui::guarded([this] { leaveItemsAsFound(); });
    QDialog::reject();
}

// Discards an unposted edit on the open-items handle, removes any filter and returns to the first
// record, so the page finds the handle unfiltered and on its first record.
void CustomerItemsWindow::leaveItemsAsFound() {
    dbf::Table& op = db_.openTable(store::handles::openItems);
    if (op.editing()) op.cancel();
    op.setFiltered(false);
    op.first();
}

// ---------------------------------------------------------------------------------------------

ReminderWindow::ReminderWindow(store::Database& db, QWidget* parent)
    : QDialog(parent), db_(db), browser_(db),
      items_(std::make_unique<store::SideHandle>(db, store::handles::openItems)) {
    setObjectName(QStringLiteral("TForm16"));
    setWindowTitle(QStringLiteral("Mahnung schreiben"));
    ui::setHelpTopic(this, ui::helptopic::reminder);
    for (const QString* amount :
         {&store::openItems::RBETRAG, &store::openItems::RZAHL, &store::openItems::ROFFEN})
        ui::setDisplayFormat(**items_, *amount, QStringLiteral("0.00"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("Mahnung schreiben"), this));

    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("Kunde:"), this));
    key_ = ui::makeUpperCaseEdit(this, QStringLiteral("Edit1"));
    key_->setMinimumWidth(160);
    top->addWidget(key_);
    search_ =
        ui::makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Suchen"),
                       QStringLiteral("Geben Sie den Anfang des Namens des Kunden ein, den Sie suchen..."));
    top->addWidget(search_);
    previous_ = ui::makeButton(this, QStringLiteral("BitBtn5"), QStringLiteral("vorheriger Kunde"),
                               QStringLiteral("vorheriger Kunde"));
    next_ = ui::makeButton(this, QStringLiteral("BitBtn4"), QStringLiteral("nächster Kunde"),
                           QStringLiteral("nächster Kunde"));
    previous_->setEnabled(false);
    next_->setEnabled(false);
    top->addWidget(previous_);
    top->addWidget(next_);
    top->addStretch();

    auto* due = new QHBoxLayout;
    layout->addLayout(due);
    due->addWidget(new QLabel(QStringLiteral("Datum Fälligkeit:"), this));
    // The due date starts at today and stays disabled until showCustomer finds items for a
    // customer.
    dueBy_ = ui::makeDatePicker(this, QStringLiteral("DateTimePicker1"), text::today());
    dueBy_->setEnabled(false);
    due->addWidget(dueBy_);
    due->addSpacing(24);
    // Set by showCustomer to the level the next reminder will carry, or to a note that nothing is
    // open.
    level_ = new QLabel(this);
    level_->setObjectName(QStringLiteral("Label5"));
    due->addWidget(level_);
    due->addStretch();

    grid_ = new ui::DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setRowSelect(true);
    grid_->setMinimumSize(660, 260);
    grid_->setFocusPolicy(Qt::NoFocus); // display only
    grid_->setColumns({{store::openItems::RNR, QStringLiteral("Re-Nr"), 70},
                       {store::openItems::RDAT, QStringLiteral("Datum"), 85},
                       {store::openItems::RBETRAG, QStringLiteral("Betrag"), 100, Qt::AlignRight},
                       {store::openItems::RZAHL, QStringLiteral("Zahlung"), 100, Qt::AlignRight},
                       {store::openItems::ROFFEN, QStringLiteral("offen"), 100, Qt::AlignRight},
                       {store::openItems::MS, {}, 40},
                       {store::openItems::LMAHN, QStringLiteral("letzte Mahnung"), 100}});
    layout->addWidget(grid_, 1);

    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    bottom->addWidget(new QLabel(QStringLiteral("Gesamt offen:"), this));
    sum_ = amountField(QStringLiteral("FnpNumericEdit1"), this);
    sum_->setReadOnly(true);
    sum_->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(sum_);
    bottom->addStretch();
    print_ = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("Drucken"));
    print_->setEnabled(false);
    auto* cancel = ui::makeCancelButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Abbrechen"));
    bottom->addWidget(print_);
    bottom->addWidget(cancel);

    connect(key_, &QLineEdit::editingFinished, this, ui::slot([this] { onCustomerLeft(); }));
    connect(search_, &QPushButton::clicked, this, ui::slot([this] { onSearch(); }));
    connect(previous_, &QPushButton::clicked, this, ui::slot([this] { onPrevious(); }));
    connect(next_, &QPushButton::clicked, this, ui::slot([this] { onNext(); }));
    connect(print_, &QPushButton::clicked, this, ui::slot([this] { onPrint(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    key_->setFocus();
}

// Detached for the same reason as in CustomerItemsWindow: items_ is gone before the base
// destructor deletes the grid.
ReminderWindow::~ReminderWindow() {
    grid_->setTable(nullptr);
}

void ReminderWindow::showCustomer(const Customer& customer) {
    customer_ = customer;
    key_->setText(customer.key.trimmed());
    previous_->setEnabled(true);
    next_->setEnabled(true);
    // The items of the key as the customer file holds it, whatever letters were typed.
    const text::Money open = filterToCustomer(**items_, customer.key);
    sum_->setValue(open.euros());
    // Bound on the first customer only; later customers change the filter on the same handle.
    if (!grid_->table()) grid_->setTable(&**items_);
    // A reminder needs items to list; the due date and "Drucken" wait for a customer who has some,
    // however the customer was chosen.
    const CustomerItems items = collectCustomerItems(db_, customer);
    // The same item collection decides the level shown, and the enabled state of "Drucken" set
    // here is what onPrint checks.
    const bool any = !items.items.empty();
    dueBy_->setEnabled(any);
    print_->setEnabled(any);
    level_->setText(any ? QStringLiteral("Gedruckt wird die %1. Mahnung.").arg(nextReminderLevel(items.items))
                        : QStringLiteral("Keine offenen Posten."));
    // Focus goes to "Drucken" when there is something to print, otherwise back to the key for
    // another customer.
    if (any)
        print_->setFocus();
    else
        key_->setFocus();
}

void ReminderWindow::onCustomerLeft() {
    if (const auto found = browser_.findKey(key_->text())) {
        showCustomer(*found);
        return;
    }
    if (!key_->text().trimmed().isEmpty()) search_->setFocus();
}

// Unlike the customer-items window, a failed search never clears the sum.
void ReminderWindow::onSearch() {
    // Nothing found leaves the window as it is.
    if (const auto found = browser_.findPrefix(key_->text())) showCustomer(*found);
}

void ReminderWindow::onPrevious() {
    if (const auto found = browser_.previous())
        showCustomer(*found);
    else
        ui::prompter().notice(QStringLiteral("Datei-Anfang erreicht..."));
}

void ReminderWindow::onNext() {
    if (const auto found = browser_.next())
        showCustomer(*found);
    else
        ui::prompter().notice(QStringLiteral("Datei-Ende erreicht..."));
}

void ReminderWindow::onPrint() {
    // The button's state is checked too, so a direct call for a customer without items prints
    // nothing and writes no levels.
    if (!customer_ || !print_->isEnabled()) return;
    // The levels are raised once the reminder is laid out; printing from the preview prints the
    // same pages and writes nothing more.
    produced_ = produceReminder(db_, *customer_, dueBy_->date(), text::now());
    // With no pages no preview opens, but the handle is still reset and the window closes as
    // accepted.
    if (!produced_->pages.empty()) {
        report::PreviewWindow preview(
            produced_->pages,
            QStringLiteral("%1. Mahnung %2").arg(produced_->reminder.level).arg(customer_->key.trimmed()),
            this);
        ui::runModal(preview);
    }
    leaveItemsAsFound();
    done(Accepted);
}

void ReminderWindow::reject() {
    // Reached by Escape and "Abbrechen" alike; the handle is reset before the dialog closes.
    ui::guarded([this] { leaveItemsAsFound(); });
    QDialog::reject();
}

// Discards an unposted edit, removes the customer filter and returns the open-items handle to its
// first record for the page.
void ReminderWindow::leaveItemsAsFound() {
    dbf::Table& op = db_.openTable(store::handles::openItems);
    if (op.editing()) op.cancel();
    op.setFiltered(false);
    op.first();
}

} // namespace openitems
