/*
 * Dialogs of the measurement sheet. MeasureWindow shows a job's measurement lines in a grid and
 * edits the current line through data-bound fields. It hands the record logic to a MeasureSheet
 * and only switches field locks, button states and focus according to what the sheet reports.
 * TakeOverWindow lets the user pick a measured title/position pair and copies its quantity through
 * takeOverQuantity. previewMeasurement builds the printout model and shows it in a modal preview.
 * The zero-width ninth grid column carries each row's record number, which onRow passes to the
 * sheet to select the line.
 */
#include "measure/measurewindows.h"

#include "measure/printout.h"
#include "report/preview.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "text/clock.h"
#include "ui/dbfields.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace measure {

namespace {} // namespace

MeasureWindow::MeasureWindow(store::Database& db, qint64 jobNumber, QWidget* parent)
    : QDialog(parent), db_(db), today_(text::today()) {
    setObjectName(QStringLiteral("TForm9"));
    setWindowTitle(QStringLiteral("Aufmass-Berechnung"));
    sheet_ = std::make_unique<MeasureSheet>(db_, ui::prompter(), jobNumber);
    dbf::Table& jobs = db_.openTable(store::handles::jobs);
    // The jobs table is placed on the job so that the header can show its customer from KUNDE.
    jobs.locate(store::jobs::NR, jobNumber);

    auto* v = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* job = new QLineEdit(QString::number(jobNumber), this);
    job->setObjectName(QStringLiteral("Edit1"));
    job->setReadOnly(true);
    auto* customer = new QLineEdit(jobs.text(store::jobs::KUNDE), this);
    customer->setObjectName(QStringLiteral("Edit2"));
    customer->setReadOnly(true);
    head->addWidget(new QLabel(QStringLiteral("Auftrag"), this));
    head->addWidget(job);
    head->addWidget(new QLabel(QStringLiteral("Kunde"), this));
    head->addWidget(customer);
    v->addLayout(head);

    // Row 0 holds the headings, so the grid has one row more than the sheet limit and refill
    // writes data from row 1.
    grid_ = ui::makeListGrid(this, QStringLiteral("StringAlignGrid1"), 9, sheetRowLimit + 1);
    grid_->setColumn(0, QStringLiteral(" TIT"), 28, Qt::AlignRight);
    grid_->setColumn(1, QStringLiteral(" POS"), 28, Qt::AlignRight);
    grid_->setColumn(2, QStringLiteral("E-PO"), 36); // the heading needs more than the mark
    grid_->setColumn(3, QStringLiteral("KZ"), 20);
    grid_->setColumn(4, QStringLiteral("Text / Berechnung"), 350);
    grid_->setColumn(5, QStringLiteral("= Ergebnis"), 105, Qt::AlignRight);
    grid_->setColumn(6, QStringLiteral("Einh."), 50);
    grid_->setColumn(7, QStringLiteral("+/-"), 28);
    // This zero-width column holds each row's record number, which onRow reads to select the line.
    grid_->setColumn(8, QString(), 0);
    v->addWidget(grid_);

    dbf::Table& t = sheet_->lines();
    struct Spec {
        const char* name;
        QString field;
        const char* label;
        const char* hint;
    };
    // The order of specs sets the fields_ indexes used in the rest of the window: 1 is the
    // position, 3 the kind, 4 the formula, 5 the result, 6 the unit and 7 the sign.
    const Spec specs[] = {
        {"DBEdit1", store::measureLines::TITEL, "Tit", "zugehörige Titel-Nummer eingeben"},
        {"DBEdit2", store::measureLines::POSITION, "Pos", "zugehörige Positions-Nummer eingeben"},
        {"DBEdit3", store::measureLines::E_POS, "E", "zugehörige E_POS eingeben"},
        {"DBEdit4", store::measureLines::KZ, "T/B", "T = Textzeile / B = Berechnung"},
        {"DBEdit5", store::measureLines::AUFMASS, "Text / Berechnung", "Text oder Berechnung eingeben"},
        {"DBEdit6", store::measureLines::MENGE, "= (Ergebnis)", ""},
        {"DBEdit7", store::measureLines::ME, "Einh.", ""},
        {"DBEdit8", store::measureLines::POS_NEG, "+ / -", ""}};
    auto* entry = new QGridLayout;
    int col = 0;
    for (const Spec& s : specs) {
        auto* e = new ui::DbEdit(&t, s.field, this);
        e->setObjectName(QString::fromLatin1(s.name));
        e->setToolTip(QString::fromUtf8(s.hint));
        entry->addWidget(new QLabel(QString::fromUtf8(s.label), this), 0, col);
        entry->addWidget(e, 1, col++);
        fields_.push_back(e);
    }
    // The kind field takes T or B, so typed letters are upper-cased.
    fields_[3]->setUpperCase(true);
    fields_[5]->setFocusPolicy(Qt::ClickFocus); // the result is no tab stop
    fields_[5]->setLocked(true);
    fields_[7]->setAutoEdit(true); // "+ / -" is never locked
    v->addLayout(entry);

    auto* buttons = new QHBoxLayout;
    end_ = ui::makeButton(this, "BitBtn1", QStringLiteral("&Ende"),
                          QStringLiteral("Aufmass-Berechnung beenden"));
    new_ = ui::makeButton(this, "BitBtn2", QStringLiteral("&neu"),
                          QStringLiteral("Aufmassberechnung zur obigen Position anlegen"));
    edit_ = ui::makeButton(this, "BitBtn3", QStringLiteral("&bearbeiten"),
                           QStringLiteral("Aufmassberechnung bearbeiten / ändern"));
    save_ = ui::makeButton(this, "BitBtn4", QStringLiteral("&speichern"),
                           QStringLiteral("Aufmassberechnung speichern"));
    delete_ = ui::makeButton(this, "BitBtn5", QStringLiteral("&löschen"),
                             QStringLiteral("Aufmassberechnung löschen"));
    quantities_ =
        ui::makeButton(this, "BitBtn6", QStringLiteral("&Mengen Aufmass in Angebot übernehmen"),
                       QStringLiteral("Mengen aus Aufmass in Positionen Angebot/Rechnung übernehmen"));
    takeOver_ = ui::makeButton(this, "BitBtn7", QStringLiteral("&Übernahme"),
                               QStringLiteral("Menge von anderer Position übernehmen"));
    print_ =
        ui::makeButton(this, "BitBtn8", QStringLiteral("&Drucken"), QStringLiteral("Das Aufmass ausdrucken"));
    for (QPushButton* b : {end_, new_, edit_, save_, delete_, quantities_, takeOver_, print_})
        buttons->addWidget(b);
    v->addLayout(buttons);
    // Until a row is chosen there is no current line to edit, save or delete.
    edit_->setEnabled(false);
    save_->setEnabled(false);
    delete_->setEnabled(false);

    connect(end_, &QPushButton::clicked, this, ui::slot([this] { onEnd(); }));
    connect(new_, &QPushButton::clicked, this, ui::slot([this] { onNew(); }));
    connect(edit_, &QPushButton::clicked, this, ui::slot([this] { onEdit(); }));
    connect(save_, &QPushButton::clicked, this, ui::slot([this] { onSave(); }));
    connect(delete_, &QPushButton::clicked, this, ui::slot([this] { onDelete(); }));
    connect(quantities_, &QPushButton::clicked, this, ui::slot([this] { onQuantitiesIntoPositions(); }));
    connect(takeOver_, &QPushButton::clicked, this, ui::slot([this] { onTakeOver(); }));
    connect(print_, &QPushButton::clicked, this, ui::slot([this] { onPrint(); }));
    connect(grid_, &ui::StringGrid::rowChosen, this, ui::slot([this](int row) { onRow(row); }));
    // Leaving the position field enables the quantity take-over again, after onNew and onEdit
    // disabled it.
    connect(fields_[1], &QLineEdit::editingFinished, this, [this] { takeOver_->setEnabled(true); });
    connect(fields_[3], &QLineEdit::editingFinished, this, ui::slot([this] { onKindLeft(); }));
    // The formula is evaluated each time the field loses the focus to another control of the
    // window, not only when Qt reports a finished edit: after an error box the corrected formula
    // must be evaluated as well.
    fields_[4]->installEventFilter(this);

    // The entry starts locked; onNew, onEdit and onTakeOver unlock it, and save unlocks it again
    // after a rejected save only by staying unlocked.
    setEntryLocked(true);
    refill();
}

MeasureWindow::~MeasureWindow() = default;

// Clears the grid and redraws every row from the sheet's current rows, starting below the heading
// row.
void MeasureWindow::refill() {
    grid_->clearRows();
    int r = 1;
    for (const QStringList& row : sheet_->rows())
        grid_->setRowTexts(r++, row);
}

// The result field stays locked in both states, and the sign field is left out because it switches
// to edit mode by itself.
void MeasureWindow::setEntryLocked(bool locked) {
    for (int i : {0, 1, 2, 3, 4, 6})
        fields_[size_t(i)]->setLocked(locked);
    fields_[5]->setLocked(true);
}

void MeasureWindow::refreshFields() {
    for (ui::DbEdit* e : fields_)
        e->refresh();
}

// The sheet creates the line before refreshFields so that the fields show the new record; new,
// edit, delete and take-over stay disabled until the line is saved or deleted.
void MeasureWindow::onNew() {
    setEntryLocked(false);
    for (QPushButton* b : {new_, edit_, delete_, takeOver_})
        b->setEnabled(false);
    save_->setEnabled(true);
    sheet_->newLine();
    refreshFields();
    fields_[0]->setFocus();
}

// Unlike onNew, the fields are not reloaded, because editLine works on the record already shown.
void MeasureWindow::onEdit() {
    setEntryLocked(false);
    for (QPushButton* b : {new_, edit_, delete_, takeOver_})
        b->setEnabled(false);
    save_->setEnabled(true);
    sheet_->editLine();
    fields_[0]->setFocus();
}

// A row with no valid record number, such as an empty row, or a record the sheet cannot select, is
// ignored and leaves the buttons as they are.
void MeasureWindow::onRow(int row) {
    bool ok = false;
    const int record = grid_->cell(8, row).toInt(&ok);
    if (!ok || !sheet_->selectRecord(record)) return;
    refreshFields();
    for (QPushButton* b : {edit_, delete_, new_, takeOver_})
        b->setEnabled(true);
}

// The kind is committed to the record before kindLeft so that the sheet sees the typed value; the
// fields are then reloaded with whatever the sheet changed.
void MeasureWindow::onKindLeft() {
    fields_[3]->commit();
    sheet_->kindLeft();
    refreshFields();
}

bool MeasureWindow::eventFilter(QObject* watched, QEvent* event) {
    // Focus lost because the window deactivated or a popup opened is ignored, so switching to
    // another application does not evaluate the formula. formulaPending_ stops several focus-outs
    // before the timer runs from queuing more than one evaluation.
    if (watched == fields_[4] && event->type() == QEvent::FocusOut && !formulaPending_) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Evaluated once the focus change has ended: an error box and the focus going back to
        // the formula in the middle of a focus change leave Qt's focus chain pointing elsewhere,
        // and the corrected formula would never be evaluated when left again.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            formulaPending_ = true;
            QTimer::singleShot(0, this, [this] {
                formulaPending_ = false;
                // By the time the timer fires, the line may have been saved or the entry locked,
                // so the formula is evaluated only while the field is unlocked and the lines table
                // is still in edit state.
                if (!fields_[4]->isLocked() && sheet_->lines().editing()) ui::guarded([this] { onFormulaLeft(); });
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A failed commit skips the evaluation and leaves the focus where it is; otherwise the Next value
// from the sheet decides where the focus goes.
void MeasureWindow::onFormulaLeft() {
    if (!fields_[4]->commit()) return;
    const MeasureSheet::Next next = sheet_->formulaLeft();
    refreshFields();
    switch (next) {
    case MeasureSheet::Next::Save:
        save_->setFocus();
        break;
    case MeasureSheet::Next::Unit:
        fields_[6]->setFocus();
        break;
    case MeasureSheet::Next::Formula:
        fields_[4]->setFocus();
        break;
    case MeasureSheet::Next::Stay:
        break;
    }
}

// Every field must commit before saving, and the first one that fails stops the save. NoPosition
// sends the focus to the position field, BadFormula reloads the fields and returns to the formula,
// and only Yes locks the entry and redraws the grid.
void MeasureWindow::onSave() {
    for (ui::DbEdit* e : fields_)
        if (!e->commit()) return;
    switch (sheet_->save()) {
    case MeasureSheet::Saved::NoPosition:
        fields_[1]->setFocus();
        return;
    case MeasureSheet::Saved::BadFormula:
        refreshFields();
        fields_[4]->setFocus();
        return;
    case MeasureSheet::Saved::Yes:
        break;
    }
    setEntryLocked(true);
    new_->setEnabled(true);
    takeOver_->setEnabled(true);
    for (QPushButton* b : {edit_, save_, delete_})
        b->setEnabled(false);
    refill();
}

void MeasureWindow::onDelete() {
    // When the sheet does not remove the line, nothing changes; otherwise the grid is redrawn and
    // the fields show whichever record is current afterwards.
    if (!sheet_->remove()) return;
    new_->setEnabled(true);
    takeOver_->setEnabled(true);
    for (QPushButton* b : {edit_, save_, delete_})
        b->setEnabled(false);
    refill();
    refreshFields();
}

void MeasureWindow::onEnd() {
    sheet_->end();
    accept();
}

// Escape and the close box reach reject, which also ends the sheet, inside ui::guarded, before the
// dialog closes.
void MeasureWindow::reject() {
    ui::guarded([this] { sheet_->end(); });
    QDialog::reject();
}

void MeasureWindow::onQuantitiesIntoPositions() {
    // positionsChanged is emitted only when at least one quantity was written into the positions.
    if (sheet_->quantitiesIntoPositions() > 0) emit positionsChanged();
}

// Whatever the outcome of the take-over dialog, the window then enters edit state on the current
// line with save enabled; the grid is redrawn first so that any line added by the take-over shows.
void MeasureWindow::onTakeOver() {
    TakeOverWindow w(db_, sheet_->jobNumber(), this);
    ui::runModal(w);
    save_->setEnabled(true);
    new_->setEnabled(false);
    takeOver_->setEnabled(false);
    setEntryLocked(false);
    refill();
    sheet_->editLine();
    refreshFields();
    fields_[0]->setFocus();
}

void MeasureWindow::onPrint() {
    // The lines table is moved to its first record before the printout is built.
    sheet_->lines().first();
    previewMeasurement(db_, sheet_->jobNumber(), today_, this);
}

// The grid lists the job's measured title/position pairs; the target title and position fields
// below, together with the sign field (which starts as "+"), say where the quantity goes.
TakeOverWindow::TakeOverWindow(store::Database& db, qint64 jobNumber, QWidget* parent)
    : QDialog(parent), db_(db), job_(jobNumber) {
    setObjectName(QStringLiteral("TForm11"));
    setWindowTitle(QStringLiteral("Position für Übernahme Aufmass auswählen"));
    auto* v = new QVBoxLayout(this);
    grid_ = ui::makeListGrid(this, QStringLiteral("StringAlignGrid1"), 2, pairRowLimit + 1);
    grid_->setColumn(0, QStringLiteral("Tit"), 30, Qt::AlignRight);
    grid_->setColumn(1, QStringLiteral("Pos"), 30, Qt::AlignRight);
    v->addWidget(grid_);
    auto* g = new QGridLayout;
    title_ = new ui::NumericEdit(this);
    title_->setObjectName(QStringLiteral("FnpNumericEdit1"));
    title_->setDecimals(0);
    position_ = new ui::NumericEdit(this);
    position_->setObjectName(QStringLiteral("FnpNumericEdit2"));
    position_->setDecimals(0);
    sign_ = new QLineEdit(QStringLiteral("+"), this);
    sign_->setObjectName(QStringLiteral("Edit1"));
    g->addWidget(new QLabel(QStringLiteral("Neuer Titel:"), this), 0, 0);
    g->addWidget(title_, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Neue Position:"), this), 1, 0);
    g->addWidget(position_, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("+ / - :"), this), 2, 0);
    g->addWidget(sign_, 2, 1);
    v->addLayout(g);
    take_ = ui::makeButton(this, "BitBtn1", QStringLiteral("Übernehmen"));
    cancel_ = ui::makeCancelButton(this, "BitBtn2", QStringLiteral("Abbrechen"));
    auto* h = new QHBoxLayout;
    h->addWidget(take_);
    h->addWidget(cancel_);
    v->addLayout(h);
    int r = 1;
    for (const MeasuredPair& p : measuredPairs(db_, job_))
        grid_->setRowTexts(r++, p.cells());
    connect(grid_, &ui::StringGrid::rowChosen, this, ui::slot([this](int row) { onPair(row); }));
    connect(take_, &QPushButton::clicked, this, ui::slot([this] { onTake(); }));
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// A row with an empty position cell is ignored. choosePair suggests the target numbers; a
// suggested title of 0 or less leaves the title field as it was, while the position is always set.
void TakeOverWindow::onPair(int row) {
    const QString pos = grid_->cell(1, row);
    if (pos.isEmpty()) return;
    sourceTitle_ = grid_->cell(0, row).toInt();
    sourcePosition_ = pos.toInt();
    const PairChoice c = choosePair(db_, job_, sourceTitle_, sourcePosition_);
    if (c.newTitle > 0) title_->setValue(c.newTitle);
    position_->setValue(c.newPosition);
    title_->setFocus();
}

// Both numeric edits are committed first so that value() returns what was typed. A missing
// position sends the focus back to the title, no source or a declined titled take-over moves it to
// the cancel button, and the remaining outcomes close the dialog as accepted.
void TakeOverWindow::onTake() {
    title_->commit();
    position_->commit();
    switch (takeOverQuantity(db_, ui::prompter(), job_, sourceTitle_, sourcePosition_, int(title_->value()),
                             int(position_->value()), sign_->text())) {
    case TakeOverOutcome::NeedPosition:
        title_->setFocus();
        break;
    case TakeOverOutcome::NoSource:
    case TakeOverOutcome::DeclinedTitled:
        cancel_->setFocus();
        break;
    case TakeOverOutcome::Declined:
    case TakeOverOutcome::Added:
    case TakeOverOutcome::Nothing:
        accept();
        break;
    }
}

void previewMeasurement(store::Database& db, qint64 jobNumber, const QDate& today, QWidget* parent) {
    const report::PageModel model = measurementPrintout(db, jobNumber, today);
    // An empty printout opens no preview.
    if (model.empty()) return;
    report::PreviewWindow w(model, QStringLiteral("Aufmass"), parent);
    w.setObjectName(QStringLiteral("TForm30"));
    ui::runModal(w);
}

} // namespace measure
