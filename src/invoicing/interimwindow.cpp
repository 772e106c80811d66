/*
 * Presents an InterimEntry as a dialog: a head with the job, customer, order sum and the net
 * already invoiced as advance and interim invoices; a grid of the unsettled advances; a grid of
 * the job's positions with an edit row below it; and the sum of what is to deliver. Choosing a
 * grid row or moving the navigator loads the edit row, leaving the deliver field checks the
 * quantity through entry_.check, and "Speichern" writes through entry_.save and then refreshes
 * that grid row and the sum. "Drucken" confirms the e-invoice delivery, prints through
 * entry_.print, hands a booked invoice on for delivery and accepts the dialog. Every other way out
 * goes through reject, which sets the quantities to deliver back to 0.
 */
#include "invoicing/interimwindow.h"

#include "dbf/filter.h"
#include "einvoice/einvoice.h"
#include "einvoice/settings.h"
#include "invoicing/printwindows.h"
#include "report/preview.h"
#include "store/database.h"
#include "store/sidehandle.h"
#include "text/clock.h"
#include "text/format.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/navigator.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace invoicing {

namespace {

constexpr int interimHelpTopic = 51;

// Grid columns of the positions.
enum PositionColumn { cTitle, cPosition, cText, cQuantity, cPrice, cDelivered, cRest, cDeliver, cRecord };

// Three decimals, the same precision as the quantity fields of the edit row, so grid and edit row
// show the same figures.
QString quantityText(double q) {
    return text::fixed(q, 3);
}

// A read-only edit also takes no focus, so tabbing only reaches the fields the user may change and
// the buttons.
ui::NumericEdit* numeric(QWidget* parent, const char* name, int decimals, bool readOnly) {
    auto* e = new ui::NumericEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDecimals(decimals);
    e->setReadOnly(readOnly);
    if (readOnly) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Like numeric, but for text; the value is shown as given and cannot be changed by the user.
QLineEdit* readOnlyEdit(QWidget* parent, const char* name, const QString& value = {}) {
    auto* e = new QLineEdit(value, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

// entry_ is built before the body runs, so the job's LIEFERN are already set back to 0 and the
// register and positions read when the widgets are filled; a job that does not exist throws here,
// before any widget is made.
InterimWindow::InterimWindow(store::Database& db, qint64 job, const FinalOptions& additions,
                             const QDate& today, QWidget* parent)
    : QDialog(parent), db_(db), entry_(db, ui::prompter(), job), additions_(additions), today_(today) {
    setObjectName(QStringLiteral("TForm19"));
    setWindowTitle(QStringLiteral("Zwischen-Rechnung erstellen"));
    setProperty("helpContext", interimHelpTopic);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui::makeHeading(this, QStringLiteral("Zwischen-Rechnung erstellen")));

    // The job and what was invoiced so far.
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Auftrag Nr.:"), this), 0, 0);
    head->addWidget(readOnlyEdit(this, "DBEdit1", QString::number(job)), 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Kunde:"), this), 0, 2);
    head->addWidget(readOnlyEdit(this, "DBEdit2", entry_.customer()), 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Auftrags-Summe:"), this), 0, 4);
    auto* orderSum = readOnlyEdit(this, "DBEdit3", text::money(entry_.orderSum()));
    orderSum->setAlignment(Qt::AlignRight);
    head->addWidget(orderSum, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("bisherige Abschl.-Re.:"), this), 1, 0);
    auto* advancesBooked = numeric(this, "FnpNumericEdit1", 2, true);
    advancesBooked->setValue(entry_.advancesBooked().euros());
    head->addWidget(advancesBooked, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("bish. Zwischen-Rech.:"), this), 1, 2);
    auto* interimBooked = numeric(this, "FnpNumericEdit2", 2, true);
    interimBooked->setValue(entry_.interimBooked().euros());
    head->addWidget(interimBooked, 1, 3);
    settle_ = new QCheckBox(QStringLiteral("Abschlags-Rechnungen verrechnen"), this);
    settle_->setObjectName(QStringLiteral("CheckBox1"));
    // The box starts unchecked and is only enabled when there is an advance to settle; print may
    // still ask the settlement question and report the choice back.
    settle_->setEnabled(entry_.canSettle());
    head->addWidget(settle_, 1, 4, 1, 2);
    layout->addLayout(head);

    auto* advanceBox = new QGroupBox(QStringLiteral("Abschlags-Rechnungen (noch nicht verrechnet)"), this);
    auto* advanceLayout = new QVBoxLayout(advanceBox);
    advances_ = ui::makeListGrid(advanceBox, QStringLiteral("StringAlignGrid1"), 4, 6);
    advances_->setColumn(0, QStringLiteral("Re-Nr"), 70);
    advances_->setColumn(1, QStringLiteral("Datum"), 80);
    advances_->setColumn(2, QStringLiteral("     Netto"), 90, Qt::AlignRight);
    advances_->setColumn(3, QStringLiteral("  Brutto"), 90, Qt::AlignRight);
    advances_->setFocusPolicy(Qt::NoFocus);
    // Row 0 holds the column headings, so the advances start at row 1, in the order
    // entry_.unsettled() gives them.
    int row = 1;
    for (const UnsettledAdvance& a : entry_.unsettled())
        advances_->setRowTexts(row++,
                               {QString::number(a.number), text::date(a.date), money(a.net), money(a.gross)});
    // The height is fixed at six rows plus a small margin, so the box keeps its size however many
    // advances there are.
    advances_->setFixedHeight(advances_->verticalHeader()->defaultSectionSize() * 6 + 4);
    advanceLayout->addWidget(advances_);
    layout->addWidget(advanceBox);

    auto* positionBox = new QGroupBox(QStringLiteral("Positionen"), this);
    auto* positionLayout = new QVBoxLayout(positionBox);
    positions_ = ui::makeListGrid(positionBox, QStringLiteral("StringAlignGrid2"), 9, 2);
    positions_->setColumn(cTitle, QStringLiteral("T"), 20);
    positions_->setColumn(cPosition, QStringLiteral("Po"), 20);
    positions_->setColumn(cText, QStringLiteral("Bezeichnung"), 210);
    positions_->setColumn(cQuantity, QStringLiteral("Menge"), 60, Qt::AlignRight);
    positions_->setColumn(cPrice, QStringLiteral("Preis"), 70, Qt::AlignRight);
    positions_->setColumn(cDelivered, QStringLiteral("gelief."), 60, Qt::AlignRight);
    positions_->setColumn(cRest, QStringLiteral("Rest"), 60, Qt::AlignRight);
    positions_->setColumn(cDeliver, QStringLiteral("liefern"), 60, Qt::AlignRight);
    // Width 0 hides the column; it carries each row's physical record number.
    positions_->setColumn(cRecord, QString(), 0);
    positions_->setProperty("helpContext", interimHelpTopic);
    positions_->setMinimumHeight(220);
    positionLayout->addWidget(positions_);

    // The edit row of the chosen position.
    auto* edit = new QGridLayout;
    edit->addWidget(new QLabel(QStringLiteral("Tit/Pos"), positionBox), 0, 0, 1, 2);
    edit->addWidget(new QLabel(QStringLiteral("Bezeichnung"), positionBox), 0, 2);
    edit->addWidget(new QLabel(QStringLiteral("Menge"), positionBox), 0, 3);
    edit->addWidget(new QLabel(QStringLiteral("Geliefert"), positionBox), 0, 4);
    edit->addWidget(new QLabel(QStringLiteral("Rest"), positionBox), 0, 5);
    edit->addWidget(new QLabel(QStringLiteral("Liefern"), positionBox), 0, 6);
    title_ = readOnlyEdit(positionBox, "DBEdit4");
    position_ = readOnlyEdit(positionBox, "DBEdit5");
    text_ = readOnlyEdit(positionBox, "DBEdit6");
    // The ordered quantity is read-only; the delivered quantity and the rest may be edited and are
    // written with "Speichern".
    quantity_ = numeric(positionBox, "DBEdit7", 3, true);
    delivered_ = numeric(positionBox, "DBEdit8", 3, false);
    rest_ = numeric(positionBox, "DBEdit9", 3, false);
    deliver_ = numeric(positionBox, "FnpNumericEdit7", 3, false);
    for (QWidget* w : {static_cast<QWidget*>(title_), static_cast<QWidget*>(position_)})
        w->setMaximumWidth(40);
    text_->setMinimumWidth(200);
    edit->addWidget(title_, 1, 0);
    edit->addWidget(position_, 1, 1);
    edit->addWidget(text_, 1, 2);
    edit->addWidget(quantity_, 1, 3);
    edit->addWidget(delivered_, 1, 4);
    edit->addWidget(rest_, 1, 5);
    edit->addWidget(deliver_, 1, 6);
    save_ = ui::makeButton(positionBox, QStringLiteral("BitBtn4"), QStringLiteral("Speichern"));
    // Disabled until a row is chosen: chooseRow enables it and a successful onSave disables it
    // again.
    save_->setEnabled(false);
    edit->addWidget(save_, 1, 7);
    navigator_ = new ui::Navigator(positionBox);
    navigator_->setObjectName(QStringLiteral("DBNavigator1"));
    edit->addWidget(navigator_, 1, 8);
    for (QWidget* w : {static_cast<QWidget*>(delivered_), static_cast<QWidget*>(rest_),
                       static_cast<QWidget*>(deliver_), static_cast<QWidget*>(save_)})
        w->setProperty("helpContext", interimHelpTopic);
    positionLayout->addLayout(edit);
    layout->addWidget(positionBox, 1);

    auto* foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("Summe Zwischen-Rechnung (o.MWSt):"), this));
    sum_ = numeric(this, "FnpNumericEdit3", 2, true);
    foot->addWidget(sum_);
    // What the document printed, for the booking.
    net_ = numeric(this, "FnpNumericEdit4", 2, true);
    vat_ = numeric(this, "FnpNumericEdit5", 2, true);
    gross_ = numeric(this, "FnpNumericEdit6", 2, true);
    // The ordinal has no decimals; it is the n of "n. Zwischen-Rechnung".
    ordinal_ = numeric(this, "FnpNumericEdit8", 0, true);
    for (QWidget* hidden : {static_cast<QWidget*>(net_), static_cast<QWidget*>(vat_),
                            static_cast<QWidget*>(gross_), static_cast<QWidget*>(ordinal_)}) {
        hidden->setVisible(false);
        foot->addWidget(hidden);
    }
    foot->addStretch();
    QPushButton* print = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("Drucken"));
    QPushButton* cancel = ui::makeCancelButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Abbruch"));
    print->setProperty("helpContext", interimHelpTopic);
    foot->addWidget(print);
    foot->addWidget(cancel);
    layout->addLayout(foot);

    // The navigator walks the job's positions through a handle of its own; the grid follows it.
    navigated_ = std::make_unique<store::SideHandle>(db, store::handles::positions);
    (*navigated_)->setFilter(dbf::Filter::equals(store::positions::AUF_NR, job));
    (*navigated_)->setFiltered(true);
    (*navigated_)->first();
    navigator_->setTable(&**navigated_);

    connect(positions_, &ui::StringGrid::rowChosen, this, ui::slot([this](int r) { chooseRow(r); }));
    connect(deliver_, &QLineEdit::editingFinished, this, ui::slot([this] { onDeliverLeft(); }));
    connect(save_, &QPushButton::clicked, this, ui::slot([this] { onSave(); }));
    connect(navigator_, &ui::Navigator::moved, this, ui::slot([this] { onNavigated(); }));
    connect(print, &QPushButton::clicked, this, ui::slot([this] { onPrint(); }));
    connect(cancel, &QPushButton::clicked, this, ui::slot([this] { reject(); }));

    // The grid and sum are filled last, after every widget they touch exists.
    fillPositions();
    showSum();
    positions_->setFocus();
}

InterimWindow::~InterimWindow() = default;

std::optional<Booked> InterimWindow::open(store::Database& db, qint64 job, const FinalOptions& additions,
                                          const QDate& today, QWidget* parent) {
    InterimWindow window(db, job, additions, today, parent);
    ui::runModal(window);
    return window.result().booked;
}

// One more row than positions for the heading row, and at least one data row, so a job without
// positions still shows an empty line; with 3 positions the grid gets 4 rows. clearRows empties
// old texts before the rows are refilled from 1.
void InterimWindow::fillPositions() {
    const auto& rows = entry_.positions();
    positions_->setRowCount(int(std::max<size_t>(rows.size(), 1)) + 1);
    positions_->clearRows();
    int r = 1;
    for (const InterimPosition& p : rows) {
        positions_->setRowTexts(r++, {QString::number(p.title), QString::number(p.position),
                                      p.text.simplified(), quantityText(p.quantity), text::money(p.unitPrice),
                                      quantityText(p.delivered), quantityText(p.remaining()),
                                      quantityText(p.toDeliver), QString::number(p.record)});
    }
}

void InterimWindow::showSum() {
    sum_->setValue(entry_.sum().euros());
}

// Grid rows are 1-based, matching the list index plus one; 0 means the record is not among the
// listed positions, and onNavigated then leaves the edit row as it is.
int InterimWindow::gridRowOfRecord(int record) const {
    const auto& rows = entry_.positions();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].record == record) return int(i) + 1;
    return 0;
}

// Rows outside 1..number of positions, such as the heading or the empty line, are ignored. The
// proposed quantity to deliver is the remaining quantity, never below 0: MENGE 10, GELIEFERT 4,
// REST 0 proposes 6, while an over-delivered position proposes 0. The rest field shows REST as
// stored, not the remaining quantity.
void InterimWindow::chooseRow(int row) {
    const auto& rows = entry_.positions();
    if (row < 1 || row > int(rows.size())) return;
    current_ = row;
    positions_->setRow(row);
    const InterimPosition& p = rows[size_t(row - 1)];
    title_->setText(QString::number(p.title));
    position_->setText(QString::number(p.position));
    text_->setText(p.text.simplified());
    text_->setCursorPosition(0);
    quantity_->setValue(p.quantity);
    delivered_->setValue(p.delivered);
    rest_->setValue(p.rest);
    deliver_->setValue(std::max(0.0, p.remaining()));
    deliver_->setModified(false);
    // The navigator's handle is moved only when it stands on another record, so choosing from the
    // grid and moving the navigator stay on the same position.
    if ((*navigated_)->recNo() != p.record) store::findRecord(**navigated_, p.record);
    save_->setEnabled(true);
    // Focus goes to "Speichern", so Enter saves the proposal unless the user changes it first.
    save_->setFocus();
}

void InterimWindow::onNavigated() {
    const int row = gridRowOfRecord((*navigated_)->recNo());
    if (row > 0) chooseRow(row);
}

// Nothing is checked before a row is chosen. Both edits are committed first so value() holds what
// was typed; the check uses the delivered quantity as it stands in the edit row, not as stored.
void InterimWindow::onDeliverLeft() {
    if (current_ < 1) return;
    deliver_->commit();
    delivered_->commit();
    if (entry_.check(size_t(current_ - 1), deliver_->value(), delivered_->value())) return;
    // A refused quantity is cleared to 0 and the field gets the focus back.
    deliver_->setValue(0);
    // Back to the field once the focus change that left it is over.
    QTimer::singleShot(0, deliver_, [e = deliver_] {
        e->setFocus();
        e->selectAll();
    });
}

// All three editable fields are committed, as the navigator may have been used without leaving the
// field. On refusal nothing is written and the deliver field is cleared and focused again.
void InterimWindow::onSave() {
    if (current_ < 1) return;
    for (ui::NumericEdit* e : {deliver_, delivered_, rest_})
        e->commit();
    const size_t index = size_t(current_ - 1);
    if (!entry_.save(index, deliver_->value(), delivered_->value(), rest_->value())) {
        deliver_->setValue(0);
        deliver_->setFocus();
        return;
    }
    // Only the three changed cells are refreshed, from what entry_ now holds; the rest column
    // shows the remaining quantity, not the stored REST.
    const InterimPosition& p = entry_.positions()[index];
    positions_->setCell(cDelivered, current_, quantityText(p.delivered));
    positions_->setCell(cRest, current_, quantityText(p.remaining()));
    positions_->setCell(cDeliver, current_, quantityText(p.toDeliver));
    showSum();
    save_->setEnabled(false);
    positions_->setFocus();
}

// The delivery letter given with the additions wins; without one the customer's own e-invoice
// settings decide. The confirmation is only asked when something is to deliver; declining leaves
// everything as entered.
void InterimWindow::onPrint() {
    // A customer who wants e-invoices: checked before anything is printed (or printed on paper only).
    einvoice::Delivery delivery = additions_.delivery.isEmpty()
                                      ? einvoice::readBuyerSettings(db_, entry_.customer()).delivery
                                      : einvoice::deliveryFromLetter(additions_.delivery);
    if (entry_.hasDeliveries() && !einvoice::confirmDelivery(db_, ui::prompter(), entry_.customer(),
                                                             additions_.reverseCharge, delivery))
        return;
    report::PageModel printed;
    // Called by entry_.print once the document is laid out: it adds the payment code for the
    // invoice number the booking will give and the amount due, keeps a copy of the pages in
    // printed, and prints under the title "n. Zwischen-Rechnung". printed is captured by reference
    // so deliverBooked gets exactly what was printed.
    const InterimOutput output = [this, &printed](report::PageModel& model, const InterimDocument& document) {
        einvoice::addPaymentCode(model, db_, document.number,
                                 amountDue(InvoiceKind::Interim, document.totals));
        printed = model;
        return printInvoice(db_, model, QStringLiteral("%1. Zwischen-Rechnung").arg(document.ordinal),
                            document.number, today_, this);
    };
    // The check box is set to what print reports, so a settlement chosen by the question shows in
    // the window.
    result_ = entry_.print(settle_->isChecked(), additions_, output, today_, text::now());
    settle_->setChecked(result_.settled);
    if (!result_.closes()) return; // nothing printed: the quantities stay for another try
    // Only a booked invoice is delivered electronically, with the pages kept by the output and the
    // booked number.
    if (result_.booked)
        einvoice::deliverBooked(db_, ui::prompter(), result_.booked->number, delivery, &printed,
                                einvoice::Sending::Original);
    // The printed totals and ordinal fill the hidden fields before the dialog is accepted.
    const Totals& t = result_.document->totals;
    net_->setValue(t.netEuros());
    vat_->setValue(t.vatEuros());
    gross_->setValue(t.grossEuros());
    ordinal_->setValue(result_.document->ordinal);
    // accept() does not pass through reject, so no reset runs here; after a print the booking, or
    // the reset on "Nein" inside entry_.print, has already dealt with LIEFERN.
    positions_->clearRows();
    accept();
}

// Cancel, the close box and Escape all end in reject, so each of them resets the job's quantities
// to deliver before the dialog closes.
void InterimWindow::reject() {
    // Whatever way the window is left without a print, the quantities to deliver go back to 0.
    ui::guarded([this] { entry_.reset(); });
    QDialog::reject();
}

} // namespace invoicing
