/*
 * Builds a dialog over a TargetSheet and keeps its three grids in step with the sheet's state.
 * Each grid handler calls the sheet first and then rewrites only the affected cell from what the
 * sheet now holds. A date change re-reads the sheet and refills every grid. Grid row 0 is the
 * heading, so grid row r stands for list index r - 1 throughout. A material click that fills a
 * planned quantity opens the "Menge ändern:" editor for that row, and leaving the editor stores
 * the value. "Drucken" first closes any open edit, then writes the marks back, prints the day
 * sheet and accepts the dialog.
 */
#include "dailyreports/targetsheetwindow.h"

#include "invoicing/printwindows.h"
#include "text/format.h"
#include "ui/datefield.h"
#include "ui/guard.h"
#include "ui/helptopic.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace dailyreports {

namespace {

// Text of the "Ausgewählt" columns: "Ja" for a marked row, an empty cell otherwise.
QString mark(bool marked) {
    return marked ? QStringLiteral("Ja") : QString();
}

// Text of the "Übernahme" column: an empty cell when no quantity is planned, otherwise the value
// formatted by text::fixed with 2 decimals.
QString quantity(const std::optional<double>& q) {
    return q ? text::fixed(*q, 2) : QString();
}

} // namespace

// The sheet is read in the initializer list, before any widget exists, so the customer field and
// the row counts of the first two grids can be taken from it.
TargetSheetWindow::TargetSheetWindow(store::Database& db, qint64 job, const QDate& today, QWidget* parent)
    : QDialog(parent), db_(db), sheet_(std::make_unique<TargetSheet>(db, job, today)), today_(today) {
    setObjectName(QStringLiteral("TForm58"));
    ui::setHelpTopic(this, ui::helptopic::targetSheet);
    setWindowTitle(QStringLiteral("Tagesrapport erfassen (Soll)"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(ui::makeHeading(this, QStringLiteral("Tagesrapport erfassen (Soll)")));

    auto* head = new QHBoxLayout;
    date_ = ui::makeDatePicker(this, QStringLiteral("DateTimePicker1"), today);
    auto* jobField = new QLineEdit(QString::number(job), this);
    jobField->setObjectName(QStringLiteral("Edit1"));
    jobField->setReadOnly(true);
    jobField->setFocusPolicy(Qt::NoFocus);
    jobField->setMaximumWidth(90);
    auto* customer = new QLineEdit(sheet_->customer(), this);
    customer->setObjectName(QStringLiteral("Edit2"));
    customer->setReadOnly(true);
    customer->setFocusPolicy(Qt::NoFocus);
    head->addWidget(new QLabel(QStringLiteral("Datum:"), this));
    head->addWidget(date_);
    head->addSpacing(12);
    head->addWidget(new QLabel(QStringLiteral("Auftrag:"), this));
    head->addWidget(jobField);
    head->addSpacing(12);
    head->addWidget(new QLabel(QStringLiteral("Kunde:"), this));
    head->addWidget(customer, 1);
    v->addLayout(head);

    auto* lists = new QGridLayout;
    // Each grid gets one row more than its list for the heading row. People and machines are sized
    // to the lists as read for today; the material grid instead takes sheetPositionLimit + 1 rows
    // whatever the current count.
    people_ = ui::makeListGrid(this, QStringLiteral("StringAlignGrid1"), 3, int(sheet_->people().size()) + 1);
    people_->setColumn(0, QStringLiteral("Nr"), 20, Qt::AlignRight);
    people_->setColumn(1, QStringLiteral("Name"), 260);
    people_->setColumn(2, QStringLiteral("Ausgewählt"), 80, Qt::AlignRight);
    machines_ =
        ui::makeListGrid(this, QStringLiteral("StringAlignGrid2"), 4, int(sheet_->machines().size()) + 1);
    machines_->setColumn(0, QStringLiteral("Nr"), 20, Qt::AlignRight);
    machines_->setColumn(1, QStringLiteral("Bezeichnung"), 230); // "Hubarbeitsbühne 12 m" whole
    machines_->setColumn(2, QStringLiteral("Kennzeichen"), 120);
    machines_->setColumn(3, QStringLiteral("Ausgewählt"), 80, Qt::AlignRight);
    materials_ = ui::makeListGrid(this, QStringLiteral("StringAlignGrid3"), 5, sheetPositionLimit + 1);
    materials_->setColumn(0, QStringLiteral("TIT"), 40, Qt::AlignRight);
    materials_->setColumn(1, QStringLiteral("POS"), 40, Qt::AlignRight);
    materials_->setColumn(2, QStringLiteral("Bezeichnung"), 455);
    materials_->setColumn(3, QStringLiteral("Menge"), 100, Qt::AlignRight);
    materials_->setColumn(4, QStringLiteral("Übernahme"), 100, Qt::AlignRight);
    lists->addWidget(new QLabel(QStringLiteral("Personal"), this), 0, 0);
    lists->addWidget(people_, 1, 0);
    lists->addWidget(new QLabel(QStringLiteral("Maschinen"), this), 0, 1);
    lists->addWidget(machines_, 1, 1);
    lists->addWidget(new QLabel(QStringLiteral("Material"), this), 2, 0, 1, 2);
    lists->addWidget(materials_, 3, 0, 1, 2);
    lists->setRowStretch(1, 1);
    lists->setRowStretch(3, 2);
    v->addLayout(lists, 1);

    auto* foot = new QHBoxLayout;
    quantityLabel_ = new QLabel(QStringLiteral("Menge ändern:"), this);
    quantity_ = new ui::NumericEdit(this);
    quantity_->setObjectName(QStringLiteral("FnpNumericEdit1"));
    quantity_->setDecimals(2);
    quantity_->setMaximumWidth(110);
    foot->addWidget(quantityLabel_);
    foot->addWidget(quantity_);
    foot->addStretch();
    auto* print = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("Drucken"));
    auto* cancel = ui::makeCancelButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Abbrechen"));
    foot->addWidget(print);
    foot->addWidget(cancel);
    v->addLayout(foot);
    // The quantity editor stays hidden until a material click fills a planned quantity;
    // onQuantityLeft relies on its visibility as a guard.
    quantityLabel_->hide();
    quantity_->hide();

    connect(date_, &ui::DateField::dateChanged, this, ui::slot([this] { onDateChanged(); }));
    connect(people_, &ui::StringGrid::rowToggled, this, ui::slot([this](int r) { onPerson(r); }));
    connect(machines_, &ui::StringGrid::rowToggled, this, ui::slot([this](int r) { onMachine(r); }));
    connect(materials_, &ui::StringGrid::rowToggled, this, ui::slot([this](int r) { onMaterial(r); }));
    connect(quantity_, &QLineEdit::editingFinished, this, ui::slot([this] { onQuantityLeft(); }));
    connect(print, &QPushButton::clicked, this, ui::slot([this] { onPrint(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A sheet without a job keeps "Drucken" disabled.
    print->setEnabled(sheet_->valid());
    resize(1000, 640);
    refill();
}

// Every grid is cleared and written from row 1 in the sheet's own order, which keeps row r matched
// to element r - 1 as the handlers expect. A title below 1 is shown as an empty cell, and
// simplified() collapses runs of whitespace in the position text.
void TargetSheetWindow::refill() {
    people_->clearRows();
    int r = 1;
    for (const TargetSheet::Person& p : sheet_->people())
        people_->setRowTexts(r++, {QString::number(p.number), p.name, mark(p.marked)});
    machines_->clearRows();
    r = 1;
    for (const TargetSheet::Machine& m : sheet_->machines())
        machines_->setRowTexts(r++, {QString::number(m.number), m.text, m.plate, mark(m.marked)});
    materials_->clearRows();
    r = 1;
    for (const TargetSheet::Position& p : sheet_->positions())
        materials_->setRowTexts(r++, {p.title < 1 ? QString() : QString::number(p.title),
                                      QString::number(p.position), p.text.simplified(),
                                      text::fixed(p.quantity, 2), quantity(p.planned)});
}

void TargetSheetWindow::onDateChanged() {
    // An invalid date from the picker is ignored, so the sheet keeps its current day and marks.
    if (!date_->date().isValid()) return;
    sheet_->setDay(date_->date());
    refill();
}

// The sheet is toggled before the row is checked. The cell is rewritten only when the row lies
// between 1 and the list size, so a click on the heading row changes no cell.
void TargetSheetWindow::onPerson(int row) {
    sheet_->togglePerson(row - 1);
    if (row >= 1 && row <= int(sheet_->people().size()))
        people_->setCell(2, row, mark(sheet_->people()[size_t(row - 1)].marked));
}

void TargetSheetWindow::onMachine(int row) {
    sheet_->toggleMachine(row - 1);
    if (row >= 1 && row <= int(sheet_->machines().size()))
        machines_->setCell(3, row, mark(sheet_->machines()[size_t(row - 1)].marked));
}

// Unlike the person and machine handlers, the range is checked before the sheet is called.
// Example: row 3 with an empty "Übernahme" calls clickPosition(2), which fills the position's
// quantity and returns it; the cell shows that value and the editor opens prefilled and selected.
// A second click empties the cell and returns nullopt, so the editor is not opened.
void TargetSheetWindow::onMaterial(int row) {
    if (row < 1 || row > int(sheet_->positions().size())) return;
    const std::optional<double> q = sheet_->clickPosition(row - 1);
    materials_->setCell(4, row, quantity(sheet_->positions()[size_t(row - 1)].planned));
    if (!q) return;
    quantityRow_ = row;
    quantity_->setValue(*q);
    quantityLabel_->show();
    quantity_->show();
    quantity_->setFocus();
    quantity_->selectAll();
}

// Runs on editingFinished and from onPrint, and returns at once when no row is being edited or the
// editor is hidden. If commit() refuses the typed text, nothing is stored and the editor stays
// open.
void TargetSheetWindow::onQuantityLeft() {
    if (quantityRow_ < 1 || !quantity_->isVisible()) return;
    if (!quantity_->commit()) return;
    // setPlanned treats 0 as empty, so typing 0 clears the row's "Übernahme" cell.
    sheet_->setPlanned(quantityRow_ - 1, quantity_->value());
    materials_->setCell(4, quantityRow_, quantity(sheet_->positions()[size_t(quantityRow_ - 1)].planned));
    // With the row reset to 0 and the editor hidden, later calls return at the first guard.
    quantityRow_ = 0;
    quantityLabel_->hide();
    quantity_->hide();
}

// Any quantity still being typed is stored before apply writes the lines. apply runs even when the
// typed text was refused, using the value stored before.
void TargetSheetWindow::onPrint() {
    onQuantityLeft();
    // A sheet without a job writes nothing, prints nothing and leaves the window open.
    if (!sheet_->apply()) return;
    // The layout is read after apply, so the printed sheet reflects the lines just written.
    const report::PageModel sheet = layoutDaySheet(db_, sheet_->job(), sheet_->day());
    invoicing::printDocument(db_, sheet, QStringLiteral("Tages-Rapport"), sheet_->job(), today_, this);
    accept();
}

// A job number of 0 or less only shows a notice; otherwise the window runs modally. Both paths
// return nullopt, so this entry never reports a booking.
void registerDailyReportWindows() {
    invoicing::setEntryWindow(QStringLiteral("Tages-Rapport (SOLL)"),
                              [](store::Database& db, qint64 job, const invoicing::FinalOptions&,
                                 const QDate& today, QWidget* parent) -> std::optional<invoicing::Booked> {
                                  if (job <= 0) {
                                      ui::prompter().notice(
                                          QStringLiteral("Bitte zuerst einen Auftrag anzeigen."));
                                      return std::nullopt;
                                  }
                                  TargetSheetWindow window(db, job, today, parent);
                                  ui::runModal(window);
                                  return std::nullopt;
                              });
}

} // namespace dailyreports
