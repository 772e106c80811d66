/*
 * Builds the position entry area as a widget of database-bound edits and buttons, and switches it
 * between browsing the shown job and entering one position. Button handlers and field exit
 * handlers hand the record work to PositionEntryLogic. They then set which buttons are enabled and
 * move focus to the Focus value the logic returns. When an orders::JobView is given, the page
 * follows its jobDisplayed, newJobPrepared and rowChosen signals, and writes refilled rows, yield
 * and job sum back to it; without a view those updates are skipped and the job number comes from
 * JobState. The busy_ flag, held through BusyMark, keeps focus moves made inside one handler from
 * starting the exit handler of another field.
 */
#include "positions/entrypage.h"

#include "measure/measurewindows.h"
#include "orders/jobpage.h"
#include "positions/jobedit.h"
#include "positions/positionwindows.h"
#include "servicetexts/servicetextwindows.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/sidehandle.h"
#include "ui/dbfields.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace positions {

namespace {

// Runs a handler with the busy mark set, so that focus moves done by it or by its boxes start no
// exit handler of another field.
class BusyMark {
public:
    // Keeps the previous value, so a mark made inside another mark's handler leaves busy_ true
    // when it ends, and only the outermost mark clears it.
    explicit BusyMark(bool& busy) : busy_(busy), was_(busy) { busy_ = true; }
    ~BusyMark() { busy_ = was_; }

private:
    // Bound to the page's flag by reference, so a mark lives only inside one handler call of that
    // page.
    bool& busy_;
    bool was_;
};

} // namespace

// Builds three rows: the entry fields with their labels above them, the price chain, and the
// position and job buttons. Every button starts disabled and the editable fields start locked
// until a job is displayed or a new job is prepared. The logic gets the same database and
// JobState, so record changes it makes show in the bound edits.
PositionEntry::PositionEntry(store::Database& db, orders::JobState& state, orders::JobView* view,
                             QWidget* parent)
    : QWidget(parent), db_(db), state_(state), view_(view),
      logic_(std::make_unique<PositionEntryLogic>(db, ui::prompter(), state)) {
    setObjectName(QStringLiteral("PositionEntry"));
    // Every edit and the memo bind to this positions table, so they show and write whatever record
    // the logic or a window moves it to.
    dbf::Table* p = &db_.openTable(store::handles::positions);
    auto* layout = new QVBoxLayout(this);

    auto* fields = new QGridLayout;
    // The name is a fixed objectName set on the edit. A width of 0 leaves the field without a
    // maximum width.
    auto field = [&](const char* name, const QString& f, int width = 0) {
        auto* e = new ui::DbEdit(p, f, this);
        e->setObjectName(QString::fromLatin1(name));
        if (width > 0) e->setMaximumWidth(width);
        return e;
    };
    title_ = field("DBEdit1", store::positions::TIT_NR, 40);
    number_ = field("DBEdit2", store::positions::POSITION, 50);
    mark_ = field("DBEdit3", store::positions::E_POS, 25);
    mark_->setUpperCase(true);
    textNumber_ = field("DBEdit9", store::positions::TEXT_NR);
    unit_ = field("DBEdit5", store::positions::EINHEIT, 80);
    text_ = new ui::DbMemo(p, store::positions::TEXT, this);
    text_->setObjectName(QStringLiteral("DBMemo1"));
    text_->setMaximumHeight(80);
    quantity_ = field("DBEdit4", store::positions::MENGE);
    quantity_->setDisplayFormat(QStringLiteral("0.000"));
    material_ = field("DBEdit7", store::positions::MAT_VK);
    labour_ = field("DBEdit8", store::positions::LOHN_VK);
    machine_ = field("DBEdit98", store::positions::MASCH_VK);
    foreign_ = field("DBEdit99", store::positions::FREMD_VK);
    unitPrice_ = field("DBEdit10", store::positions::E_PREIS);
    margin_ = field("DBEdit12", store::positions::G_MARGE);
    total_ = field("DBEdit11", store::positions::G_PREIS);
    for (ui::DbEdit* e : {material_, labour_, machine_, foreign_, unitPrice_, margin_, total_})
        e->setDisplayFormat(QStringLiteral("0.00"));
    // The machine and subcontracting prices can be typed at any time.
    machine_->setAutoEdit(true);
    foreign_->setAutoEdit(true);

    search_ =
        ui::makeButton(this, "BitBtnSuchen", QStringLiteral("..."), QStringLiteral("Material / Text suchen"));
    // c is the next free grid column. column() puts the label in row 0 and the widget in row 1,
    // then advances c by the span. For example, the memo at c = 5 takes columns 5 to 7 and the
    // quantity lands in column 8.
    int c = 0;
    auto column = [&](const QString& label, QWidget* w, int span = 1) {
        fields->addWidget(new QLabel(label, this), 0, c);
        fields->addWidget(w, 1, c, 1, span);
        c += span;
    };
    column(QStringLiteral("Tit"), title_);
    column(QStringLiteral("Pos"), number_);
    column(QStringLiteral("A"), mark_);
    // The number edit and its search button share one grid column through a margin-free box.
    auto* numberBox = new QWidget(this);
    auto* nb = new QHBoxLayout(numberBox);
    nb->setContentsMargins(0, 0, 0, 0);
    nb->addWidget(textNumber_);
    nb->addWidget(search_);
    column(QStringLiteral("Mat-/Text-Nr"), numberBox);
    column(QStringLiteral("Einh"), unit_);
    column(QStringLiteral("Text / Beschreibung"), text_, 3);
    column(QStringLiteral("Menge"), quantity_);
    layout->addLayout(fields);

    auto* prices = new QGridLayout;
    // Restarts at column 0 for the price grid; the caption label alone takes column 0, so the
    // first price goes to column 1.
    c = 0;
    auto price = [&](const QString& label, QWidget* w) {
        prices->addWidget(new QLabel(label, this), 0, c);
        prices->addWidget(w, 1, c++);
    };
    prices->addWidget(new QLabel(QStringLiteral("Preis je Einheit"), this), 0, c++);
    price(QStringLiteral("Material"), material_);
    price(QStringLiteral("+ Lohn"), labour_);
    price(QStringLiteral("+ Maschinen"), machine_);
    price(QStringLiteral("+ Fremdleistung"), foreign_);
    price(QStringLiteral("= je Einheit"), unitPrice_);
    price(QStringLiteral("Ertrag"), margin_);
    price(QStringLiteral("Gesamt-Preis"), total_);
    layout->addLayout(prices);

    auto* positionButtons = new QHBoxLayout;
    new_ = ui::makeButton(this, "BitBtnPositionNeu", QStringLiteral("&Position neu"),
                          QStringLiteral("Neue Position für dieses Angebot anlegen"));
    edit_ = ui::makeButton(this, "BitBtnPositionBearbeiten", QStringLiteral("Position &bearbeiten"),
                           QStringLiteral("angezeigte Position ändern"));
    save_ = ui::makeButton(this, "BitBtnPositionSpeichern", QStringLiteral("Position &speichern"),
                           QStringLiteral("neue oder geänderte Position speichern"));
    copy_ = ui::makeButton(this, "BitBtnPositionKopieren", QStringLiteral("Position k&opieren"));
    delete_ = ui::makeButton(this, "BitBtnPositionLoeschen", QStringLiteral("Position &löschen"),
                             QStringLiteral("angezeigte Position löschen"));
    calculation_ = ui::makeButton(this, "BitBtnKalkulation", QStringLiteral("&Kalkulation"));
    measurement_ = ui::makeButton(this, "BitBtnAufmass", QStringLiteral("&Aufmass"));
    for (QPushButton* b : {new_, edit_, save_, copy_, delete_, calculation_, measurement_})
        positionButtons->addWidget(b);
    positionButtons->addStretch();
    layout->addLayout(positionButtons);

    auto* jobButtons = new QHBoxLayout;
    // Kept so addJobButton can insert further buttons into this row before its stretch.
    jobButtonRow_ = jobButtons;
    editJob_ = ui::makeButton(this, "BitBtnAuftragAendern", QStringLiteral("Auftrag &ändern"),
                              QStringLiteral("Den engezeigten Auftrag ändern"));
    deleteJob_ = ui::makeButton(this, "BitBtnAuftragLoeschen", QStringLiteral("Auftrag l&öschen"),
                                QStringLiteral("Den angezeugten Auftrag löschen"));
    copyJob_ = ui::makeButton(
        this, "BitBtnAuftragKopieren", QStringLiteral("Auftrag &kopieren"),
        QStringLiteral(
            "Den angezeigten Auftrag kopieren (Positionen usw. in einen neuen Auftrag übernehmen)"));
    for (QPushButton* b : {editJob_, deleteJob_, copyJob_})
        jobButtons->addWidget(b);
    jobButtons->addStretch();
    layout->addLayout(jobButtons);

    // Nothing is usable before onJobDisplayed or onNewJobPrepared enables the buttons. The search
    // button stays off until a position is being entered.
    for (QPushButton* b : {new_, edit_, save_, copy_, delete_, search_, calculation_, measurement_, editJob_,
                           deleteJob_, copyJob_})
        b->setEnabled(false);
    setLocked(true);

    // editingFinished also fires when a field loses focus, which is why every exit handler checks
    // busy_ and entering_ before doing anything.
    connect(new_, &QPushButton::clicked, this, ui::slot([this] { onNewPosition(); }));
    connect(edit_, &QPushButton::clicked, this, ui::slot([this] { onEditPosition(); }));
    connect(save_, &QPushButton::clicked, this, ui::slot([this] { onSavePosition(); }));
    connect(copy_, &QPushButton::clicked, this, ui::slot([this] { onCopyPosition(); }));
    connect(delete_, &QPushButton::clicked, this, ui::slot([this] { onDeletePosition(); }));
    connect(search_, &QPushButton::clicked, this, ui::slot([this] { onSearch(); }));
    connect(calculation_, &QPushButton::clicked, this, ui::slot([this] { onCalculation(); }));
    connect(measurement_, &QPushButton::clicked, this, ui::slot([this] { onMeasurement(); }));
    connect(editJob_, &QPushButton::clicked, this, ui::slot([this] { onEditJob(); }));
    connect(deleteJob_, &QPushButton::clicked, this, ui::slot([this] { onDeleteJob(); }));
    connect(copyJob_, &QPushButton::clicked, this, ui::slot([this] { onCopyJob(); }));
    connect(title_, &QLineEdit::editingFinished, this, ui::slot([this] { onTitleLeft(); }));
    connect(number_, &QLineEdit::editingFinished, this, ui::slot([this] { onPositionLeft(); }));
    connect(textNumber_, &QLineEdit::editingFinished, this, ui::slot([this] { onNumberLeft(); }));
    // Material, labour and unit price share one exit handler. Machine, subcontracting, quantity
    // and total have none of their own.
    for (ui::DbEdit* e : {material_, labour_, unitPrice_})
        connect(e, &QLineEdit::editingFinished, this, ui::slot([this] { onPriceLeft(); }));
    connect(margin_, &QLineEdit::editingFinished, this, ui::slot([this] { onMarginLeft(); }));

    // Without a view, the page never learns that a job was displayed, so its buttons stay
    // disabled.
    if (view_) {
        connect(view_, &orders::JobView::jobDisplayed, this,
                ui::slot([this](const orders::JobDisplay& d) { onJobDisplayed(d); }));
        connect(view_, &orders::JobView::newJobPrepared, this, ui::slot([this] { onNewJobPrepared(); }));
        connect(view_->positionGrid(), &ui::StringGrid::rowChosen, this,
                ui::slot([this](int row) { onRowChosen(row); }));
    }
}

PositionEntry::~PositionEntry() = default;

// With a view, the view's job number is used; JobState's jobNumber is the fallback only for a page
// without a view.
qint64 PositionEntry::jobNumberField() const {
    if (view_) return view_->jobNumber();
    return state_.jobNumber;
}

// Unit price, margin and total are locked even when the others are unlocked. The machine and
// subcontracting prices are not touched here at all.
void PositionEntry::setLocked(bool locked) {
    for (ui::DbEdit* e : {title_, number_, mark_, textNumber_, unit_, quantity_, material_, labour_})
        e->setLocked(locked);
    text_->setLocked(locked);
    // Computed by the save, the take-overs and the calculation.
    for (ui::DbEdit* e : {unitPrice_, margin_, total_})
        e->setLocked(true);
}

// Disables the view's grid while entering, so no other row can be chosen under an open record. It
// then reapplies jobShown_, so buttons from addJobButton follow entering_ at once.
void PositionEntry::setEntering(bool on) {
    entering_ = on;
    if (view_) view_->positionGrid()->setEnabled(!on);
    setLocked(!on);
    setJobShown(jobShown_);
}

// Only the buttons added by addJobButton follow this state. The three built-in job buttons are
// switched by the handlers themselves.
void PositionEntry::setJobShown(bool shown) {
    jobShown_ = shown;
    for (QPushButton* b : jobButtons_)
        b->setEnabled(jobShown_ && !entering_);
}

void PositionEntry::addJobButton(QPushButton* button) {
    button->setParent(this);
    // count() - 1 is the index of the stretch, so each added button lands after the last button
    // and before the stretch.
    jobButtonRow_->insertWidget(jobButtonRow_->count() - 1, button); // before the stretch
    jobButtons_.push_back(button);
    button->setEnabled(jobShown_ && !entering_);
}

// Maps a Focus value to its widget. None, and TitlesButton when there is no view, leave focus
// where it is.
void PositionEntry::focus(Focus f) {
    QWidget* w = nullptr;
    switch (f) {
    case Focus::None:
        return;
    case Focus::Title:
        w = title_;
        break;
    case Focus::Position:
        w = number_;
        break;
    case Focus::Mark:
        w = mark_;
        break;
    case Focus::Unit:
        w = unit_;
        break;
    case Focus::Quantity:
        w = quantity_;
        break;
    case Focus::SaveButton:
        w = save_;
        break;
    case Focus::NewButton:
        w = new_;
        break;
    case Focus::EditButton:
        w = edit_;
        break;
    case Focus::TitlesButton:
        w = view_ ? view_->titlesButton() : nullptr;
        break;
    }
    if (w) w->setFocus();
}

// Clears the grid and writes the lists from row 1 on; for example, three lists fill rows 1 to 3.
void PositionEntry::showRows(const std::vector<QStringList>& rows) {
    if (!view_) return;
    ui::StringGrid* grid = view_->positionGrid();
    grid->clearRows();
    int r = 1;
    for (const QStringList& cells : rows)
        grid->setRowTexts(r++, cells);
}

void PositionEntry::showYield(double yield) {
    if (view_) view_->showYield(yield);
}

void PositionEntry::refreshJobSum() {
    if (view_) view_->refreshJobSum();
}

// Reloads the job into the view by number. A job number of 0 or below, or a missing view, does
// nothing.
void PositionEntry::refreshView() {
    const qint64 job = jobNumberField();
    if (view_ && job > 0) view_->showJob(job, orders::JobEntry::ByNumber);
}

// ---------------------------------------------------------------------------------------------
// Following the job display

void PositionEntry::onJobDisplayed(const orders::JobDisplay&) {
    // jobShown_ is set before setEntering, so the added job buttons come on together with the grid
    // and the locked fields. Clearing selectedRecord_ means copying needs a new row choice.
    jobShown_ = true;
    setEntering(false);
    selectedRecord_ = 0;
    new_->setEnabled(true);
    edit_->setEnabled(true);
    save_->setEnabled(false);
    delete_->setEnabled(false);
    copy_->setEnabled(false);
    search_->setEnabled(false);
    calculation_->setEnabled(false);
    measurement_->setEnabled(true);
    editJob_->setEnabled(true);
    deleteJob_->setEnabled(true);
    copyJob_->setEnabled(true);
}

// Only the new-position and measurement buttons are enabled here; the other buttons keep whatever
// state they had.
void PositionEntry::onNewJobPrepared() {
    jobShown_ = true;
    setEntering(false);
    selectedRecord_ = 0;
    new_->setEnabled(true);
    measurement_->setEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Position buttons

void PositionEntry::onNewPosition() {
    BusyMark busy(busy_);
    // When the logic refuses to start a position, the page stays as it was.
    if (!logic_->newPosition(jobNumberField())) return;
    setEntering(true);
    save_->setEnabled(true);
    measurement_->setEnabled(true);
    calculation_->setEnabled(true);
    search_->setEnabled(true);
    new_->setEnabled(false);
    // A titled job starts at the title field, any other job at the position number.
    focus(state_.titled() ? Focus::Title : Focus::Position);
}

void PositionEntry::onEditPosition() {
    BusyMark busy(busy_);
    dbf::Table& p = logic_->position();
    // A record number of 0 or eof means no current position, so there is nothing to edit and
    // nothing changes.
    if (p.recNo() == 0 || p.eof()) return;
    logic_->editPosition();
    setEntering(true);
    save_->setEnabled(true);
    calculation_->setEnabled(true);
    measurement_->setEnabled(true);
    edit_->setEnabled(false);
    delete_->setEnabled(false);
    focus(Focus::Unit);
}

void PositionEntry::onSavePosition() {
    BusyMark busy(busy_);
    // What is typed but not yet written goes into the record first; a field with no valid value
    // keeps the position in edit mode.
    for (ui::DbEdit* e : findChildren<ui::DbEdit*>())
        if (!e->commit()) return;
    // save returns whether it stored the position, plus the rows, totals and focus target for the
    // page. On failure only focus moves, and the page stays in entering.
    const PositionEntryLogic::SaveResult r = logic_->save(jobNumberField());
    if (!r.saved) {
        focus(r.focus);
        return;
    }
    setEntering(false);
    new_->setEnabled(true);
    save_->setEnabled(false);
    edit_->setEnabled(false);
    delete_->setEnabled(false);
    copy_->setEnabled(false);
    measurement_->setEnabled(false);
    calculation_->setEnabled(false);
    search_->setEnabled(false);
    // The titles button follows state_.titled() as it stands after the save.
    if (view_) view_->titlesButton()->setEnabled(state_.titled());
    showRows(r.rows);
    showYield(r.totals.yield.euros());
    refreshJobSum();
    focus(r.focus);
}

// Column 7 holds the record number and column 8 must be filled for a click to count. A cell that
// is empty or not a number gives toInt() 0 and is ignored. With click false, the row is selected
// but copying is not offered.
void PositionEntry::onRowChosen(int row, bool click) {
    if (entering_) return;
    if (!view_ || row < 1) return;
    ui::StringGrid* grid = view_->positionGrid();
    const int record = grid->cell(7, row).toInt();
    if (record <= 0) return;
    if (click && grid->cell(8, row).isEmpty()) return;
    BusyMark busy(busy_);
    // The logic moves to the chosen record. selectedRecord_ keeps that record for onCopyPosition.
    logic_->select(record);
    selectedRecord_ = record;
    search_->setEnabled(false);
    save_->setEnabled(false);
    edit_->setEnabled(true);
    delete_->setEnabled(true);
    if (click) copy_->setEnabled(true);
    focus(Focus::EditButton);
}

void PositionEntry::onCopyPosition() {
    // Needs a row chosen since the last display, delete or job change.
    if (selectedRecord_ <= 0) return;
    BusyMark busy(busy_);
    search_->setEnabled(false);
    new_->setEnabled(false);
    edit_->setEnabled(false);
    delete_->setEnabled(false);
    copy_->setEnabled(false);
    if (!logic_->copy(selectedRecord_)) {
        // Nothing was copied: the page goes back to browsing rather than offering a save of
        // nothing.
        new_->setEnabled(true);
        focus(Focus::NewButton);
        return;
    }
    // Only reached when the copy exists as a record, so saving it is offered.
    setEntering(true);
    save_->setEnabled(true);
    calculation_->setEnabled(true);
    measurement_->setEnabled(true);
    focus(Focus::Title);
}

void PositionEntry::onDeletePosition() {
    BusyMark busy(busy_);
    // When r.deleted is false, the grid, sums and selection stay as they were, but the buttons
    // still go back to browsing with no row chosen.
    const PositionEntryLogic::DeleteResult r = logic_->remove();
    if (r.deleted) {
        showRows(r.rows);
        refreshJobSum();
        showYield(r.yield);
        selectedRecord_ = 0;
    }
    edit_->setEnabled(false);
    delete_->setEnabled(false);
    copy_->setEnabled(false);
    new_->setEnabled(true);
    focus(Focus::NewButton);
}

// ---------------------------------------------------------------------------------------------
// Exit handlers of the entry fields

void PositionEntry::onTitleLeft() {
    // Ignored while another handler runs or when no position is being entered, so focus moves made
    // by handlers do not re-enter the logic.
    if (busy_ || !entering_) return;
    BusyMark busy(busy_);
    // A value that does not commit stops the handler and nothing further happens.
    if (!title_->commit()) return;
    bool cancelled = false;
    // The logic reports through cancelled whether the entry was given up. In that case the page
    // returns to browsing before focus moves.
    const Focus f = logic_->titleLeft(&cancelled);
    if (cancelled) {
        setEntering(false);
        new_->setEnabled(true);
        save_->setEnabled(false);
        calculation_->setEnabled(false);
        search_->setEnabled(false);
    }
    focus(f);
}

void PositionEntry::onPositionLeft() {
    if (busy_ || !entering_) return;
    BusyMark busy(busy_);
    if (!number_->commit()) return;
    // A positive record number opens the insert window for that record. Zero or below lets the
    // entry go on without any window.
    const int record = logic_->positionLeft();
    if (record <= 0) return;
    // The table reference is taken before the window, so the entry can go back to the record
    // afterwards.
    dbf::Table& p = logic_->position();
    {
        // The window is destroyed at the end of this block, before the grid is refilled from the
        // database.
        InsertPositionWindow window(db_, *logic_, record, this);
        ui::runModal(window);
    }
    const qint64 job = jobNumberField();
    showRows(positionRows(db_, job, logic_->jobTitled()));
    // The entry continues on the inserted record (also when the window was closed without a
    // number: the record was posted with number 0 and is changed further).
    store::walkToRecord(p, record);
    // edit() is called only when the record is not already open, because the window may have
    // posted it or left it in edit mode.
    if (!p.editing()) p.edit();
    focus(Focus::Mark);
}

void PositionEntry::onPriceLeft() {
    if (busy_ || !entering_) return;
    BusyMark busy(busy_);
    // All four are committed so the logic sees the typed values in the record. A single invalid
    // value stops the handler before priceLeft runs.
    for (ui::DbEdit* e : {material_, labour_, unitPrice_, quantity_})
        if (!e->commit()) return;
    logic_->priceLeft();
}

void PositionEntry::onNumberLeft() {
    if (busy_ || !entering_) return;
    BusyMark busy(busy_);
    if (!textNumber_->commit()) return;
    focus(logic_->numberLeft());
}

void PositionEntry::onMarginLeft() {
    if (busy_ || !entering_) return;
    // Writes nothing and only moves focus to the save button.
    focus(Focus::SaveButton);
}

// ---------------------------------------------------------------------------------------------
// Windows opened from the entry

void PositionEntry::onSearch() {
    BusyMark busy(busy_);
    {
        servicetexts::SearchChooserWindow window(db_, this);
        ui::runModal(window);
    }
    // afterSearch gives the focus target once the chooser window is closed.
    focus(logic_->afterSearch());
}

void PositionEntry::onCalculation() {
    BusyMark busy(busy_);
    // Typed values go into the record before the window opens. An invalid field aborts the whole
    // handler, and no window is shown.
    for (ui::DbEdit* e : findChildren<ui::DbEdit*>())
        if (!e->commit()) return;
    {
        CalculationWindow window(db_, this);
        ui::runModal(window);
    }
    // Save is enabled and focused after the window closes, whatever was done in it.
    save_->setEnabled(true);
    focus(Focus::SaveButton);
}

void PositionEntry::onMeasurement() {
    BusyMark busy(busy_);
    const qint64 job = jobNumberField();
    if (job <= 0) return;
    dbf::Table& p = logic_->position();
    // Only a position that is open for edit while entering is remembered. Its record number lets
    // the entry reopen it after the sheet closes.
    const bool wasEntering = entering_ && p.editing();
    const int record = wasEntering ? p.recNo() : 0;
    if (wasEntering)
        for (ui::DbEdit* e : findChildren<ui::DbEdit*>())
            if (!e->commit()) return;
    {
        // Connected only while the window exists, so the lambda cannot run after the block ends.
        measure::MeasureWindow window(db_, job, this);
        // The page's "Summe" and "Ertrag" follow the carried quantities at once, not only when the
        // sheet is closed.
        connect(&window, &measure::MeasureWindow::positionsChanged, this, [this] {
            refreshJobSum();
            if (view_) view_->showStoredYield();
        });
        ui::runModal(window);
    }
    if (wasEntering) {
        // Carrying the quantities into the positions posts the position being entered; the entry
        // goes on with it and ends with its save.
        if (!p.editing()) {
            store::walkToRecord(p, record);
            if (!p.editing()) p.edit();
        }
        return;
    }
    // Outside entry, the whole job is shown again from its number.
    refreshView();
}

// ---------------------------------------------------------------------------------------------
// Job buttons

void PositionEntry::onEditJob() {
    BusyMark busy(busy_);
    const qint64 job = jobNumberField();
    // A job number of 0 or below means no job is shown, so nothing opens.
    if (job <= 0) return;
    {
        JobEditWindow window(db_, job, this);
        // Rows repriced in the window reach the grid and the sum while the window is still open.
        connect(&window, &JobEditWindow::positionsRepriced, this,
                [this](const std::vector<QStringList>& rows) {
                    showRows(rows);
                    refreshJobSum();
                });
        ui::runModal(window);
    }
    // The marks, the week and the title mode follow what was changed.
    refreshView();
}

void PositionEntry::onDeleteJob() {
    BusyMark busy(busy_);
    const qint64 job = jobNumberField();
    if (job <= 0) return;
    // deleteJob asks first; a declined question or any false result leaves the page unchanged.
    if (!deleteJob(db_, ui::prompter(), state_, job)) return;
    clearViewAfterDelete();
}

void PositionEntry::clearViewAfterDelete() {
    // jobShown_ is cleared before setEntering, so the added job buttons turn off as well. The
    // built-in buttons are switched off one by one below.
    jobShown_ = false;
    setEntering(false);
    selectedRecord_ = 0;
    editJob_->setEnabled(false);
    deleteJob_->setEnabled(false);
    copyJob_->setEnabled(false);
    new_->setEnabled(false);
    edit_->setEnabled(false);
    delete_->setEnabled(false);
    copy_->setEnabled(false);
    measurement_->setEnabled(false);
    if (!view_) return;
    view_->clearJob();
}

void PositionEntry::onCopyJob() {
    BusyMark busy(busy_);
    const qint64 source = jobNumberField();
    if (source <= 0) return;
    CopySteps steps;
    // copyJob calls this with the new number after the new job record is posted. The view shows
    // that number while the customer window runs.
    steps.customerStep = [this](qint64 newJob) {
        if (view_) view_->setJobNumber(newJob);
        JobCopyWindow window(db_, newJob, this);
        ui::runModal(window);
    };
    const qint64 copied = copyJob(db_, ui::prompter(), state_, source, steps);
    // A result of 0 means the copy was declined or the source was not found. The view gets the
    // source number back, since customerStep may already have set the new one.
    if (copied <= 0) {
        if (view_) view_->setJobNumber(source);
        return;
    }
    // The page shows the copy: its number, customer, positions and marks.
    if (view_) view_->showJob(copied, orders::JobEntry::ByNumber);
    focus(Focus::NewButton);
}

// ---------------------------------------------------------------------------------------------

void PositionEntry::saveAsked() {
    onSavePosition();
}

void PositionEntry::leavePage() {
    dbf::Table& p = logic_->position();
    // An open position is either saved or cancelled, depending on the answer.
    if (p.editing()) {
        if (ui::prompter().ask(QStringLiteral("Änderungen Datensatz Position speichern?")))
            saveAsked();
        else
            p.cancel();
    }
    // A save refused with its message keeps the position being entered.
    if (p.editing()) return;
    setEntering(false);
    for (QPushButton* b : {save_, edit_, delete_, copy_})
        b->setEnabled(false);
    // The job is still shown: a new position can be started when the page is back.
    new_->setEnabled(jobNumberField() > 0);
}

} // namespace positions
