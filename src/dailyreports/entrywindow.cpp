/*
 * A Qt dialog front end for ReportEntry, plus the two modal pickers it opens for choosing a
 * material, employee or machine. Each handler of DailyReportWindow passes the user's action to
 * ReportEntry, then refills the day list from rows() and calls applyControls, so which buttons and
 * fields are enabled always follows the entry's state. The job and number fields act when editing
 * finishes; the busy_ flag stops those handlers from starting again while another handler is
 * running. Each picker is run modally and sends the chosen record back through a callback, which
 * calls ReportEntry::takeRecord while the picker is still open.
 */
#include "dailyreports/entrywindow.h"

#include "materials/materialfile.h"
#include "orders/jobwindows.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/sidehandle.h"
#include "text/format.h"
#include "ui/datefield.h"
#include "ui/dbfields.h"
#include "ui/guard.h"
#include "ui/helptopic.h"
#include "ui/modal.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dailyreports {

namespace R = store::dailyReports;

namespace {

// Busy while a handler runs: a focus change inside it (a message box) starts no exit handler.
struct Busy {
    // The shared window flag; was keeps its value from before this handler, so a nested Busy
    // restores true rather than clearing the flag too early.
    bool& flag;
    bool was;
    explicit Busy(bool& f) : flag(f), was(f) { flag = true; }
    ~Busy() { flag = was; }
};

// Creates the line edit as a child of parent, so Qt's parent ownership deletes it with the window.
QLineEdit* edit(QWidget* parent, const QString& name, bool readOnly = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

using materials::Match;
using materials::SearchRule;
// The searches of the daily report's material window: no not-found messages, up to 1000 rows, the
// number left matches the whole number and the short-text button searches in short-text order.
const SearchRule numberButtonRule{
    QStringLiteral("MATNR"), store::materials::MAT_NR, Match::Prefix, 1000, true, false};
// The exit rules use Match::Whole where the button rules use Match::Prefix. The number field's
// exit handler and its button therefore differ only in how much of the number has to match.
const SearchRule numberExitRule{
    QStringLiteral("MATNR"), store::materials::MAT_NR, Match::Whole, 1000, true, false};
const SearchRule wordButtonRule{
    QStringLiteral("SUCHWORT"), store::materials::SUCHWORT, Match::Prefix, 1000, true, false};
const SearchRule wordExitRule{
    QStringLiteral("SUCHWORT"), store::materials::SUCHWORT, Match::Whole, 1000, true, false};
const SearchRule shortButtonRule{
    QStringLiteral("MATTEXT"), store::materials::TEXT_S, Match::Prefix, 1000, true, false};
// The row count of the material grid, header row included, so fill lists at most materialRows - 1
// results.
constexpr int materialRows = 200;

} // namespace

// entry_ is built in the initializer list before any widget, because the bound fields below take a
// reference to its lines() table and their record condition calls back into it.
DailyReportWindow::DailyReportWindow(store::Database& db, const QDate& today, QWidget* parent)
    : QDialog(parent), db_(db), entry_(std::make_unique<ReportEntry>(db, ui::prompter(), today)) {
    setObjectName(QStringLiteral("TForm43"));
    ui::setHelpTopic(this, ui::helptopic::dailyReport);
    setWindowTitle(QStringLiteral("Tagesrapport erfassen"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(ui::makeHeading(this, QStringLiteral("Tagesrapport erfassen")));

    auto* head = new QHBoxLayout;
    date_ = ui::makeDatePicker(this, QStringLiteral("DateTimePicker1"));
    date_->setDate(today);
    job_ = edit(this, QStringLiteral("Edit1"));
    // The validator keeps the job field numeric for toLongLong in onJobLeft; an empty field still
    // reads as 0.
    job_->setValidator(new QIntValidator(0, 999999999, job_));
    job_->setMaximumWidth(90);
    jobSearch_ = ui::makeButton(this, QStringLiteral("BitBtn8"), QStringLiteral("..."),
                                QStringLiteral("Auftrag suchen"));
    customer_ = edit(this, QStringLiteral("Edit2"), true);
    // The customer is only shown; it is filled from ReportEntry after a job is chosen.
    customer_->setFocusPolicy(Qt::NoFocus);
    head->addWidget(new QLabel(QStringLiteral("Datum:"), this));
    head->addWidget(date_);
    head->addSpacing(12);
    head->addWidget(new QLabel(QStringLiteral("Auftrag:"), this));
    head->addWidget(job_);
    head->addWidget(jobSearch_);
    head->addSpacing(12);
    head->addWidget(new QLabel(QStringLiteral("Kunde:"), this));
    head->addWidget(customer_, 1);
    v->addLayout(head);

    // Row 0 holds the titles, and rows 1 to dayRowLimit take rows(), which returns at most
    // dayRowLimit lines, so a full day fits.
    grid_ = ui::makeListGrid(this, QStringLiteral("StringAlignGrid1"), 9, dayRowLimit + 1);
    grid_->setColumn(0, QStringLiteral("A"), 20);
    grid_->setColumn(1, QStringLiteral("A2"), 20);
    grid_->setColumn(2, QStringLiteral("Mat-Nr / Pers.-Nr"), 120);
    grid_->setColumn(3, QStringLiteral("Text"), 320);
    grid_->setColumn(4, QStringLiteral("       Menge"), 80, Qt::AlignRight);
    grid_->setColumn(5, QStringLiteral("         E-Preis"), 90, Qt::AlignRight);
    grid_->setColumn(6, QStringLiteral("Tit"), 40, Qt::AlignRight);
    grid_->setColumn(7, QStringLiteral("Pos"), 40, Qt::AlignRight);
    // Width 0 keeps the record number out of sight; onRow reads it from column 8 to find the
    // record behind a clicked row.
    grid_->setColumn(8, QStringLiteral("  DS"), 0);
    v->addWidget(grid_, 1);

    auto* row = new QGridLayout;
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("ComboBox1"));
    // The item order must follow LineKind: kind() turns index 0, 1, 2 into Material, Personnel and
    // Machine by adding 1.
    kind_->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    kind_->setToolTip(QStringLiteral("1=Material  2=Personal  3=Maschinen"));
    number_ = edit(this, QStringLiteral("Edit3"));
    number_->setMaxLength(20);
    search_ = ui::makeButton(this, QStringLiteral("BitBtn6"), QStringLiteral("..."),
                             QStringLiteral("Material, Personal oder Maschine suchen"));
    timeKind_ = new QComboBox(this);
    timeKind_->setObjectName(QStringLiteral("ComboBox2"));
    // The list order comes from timeKinds(); showLine looks up the line's time kind by its index
    // in the same list.
    timeKind_->addItems(timeKinds());
    timeKind_->setToolTip(
        QStringLiteral("A=Arbeitszeit  R=Rüstzeit  W=Wegezeit  K=Krank  F=Feiertag  U=Urlaub"));
    dbf::Table& t = entry_->lines();
    // The order of specs fixes the order of fields_, and focusQuantity relies on fields_[1] being
    // the MENGE field.
    const struct {
        const char* name;
        QString field;
        const char* label;
        int width;
    } specs[] = {{"DBEdit1", R::TEXT, "Text", 0},
                 {"DBEdit2", R::MENGE, "Menge", 80},
                 {"DBEdit3", R::E_PREIS, "E-Preis", 80},
                 {"DBEdit4", R::TITEL, "Tit.", 40},
                 {"DBEdit5", R::POSIT, "Pos.", 40}};
    row->addWidget(new QLabel(QStringLiteral("Art"), this), 0, 0);
    row->addWidget(kind_, 1, 0);
    row->addWidget(new QLabel(QStringLiteral("Material-/Pers.-Nr."), this), 0, 1);
    auto* numberBox = new QHBoxLayout;
    numberBox->addWidget(number_);
    numberBox->addWidget(search_);
    row->addLayout(numberBox, 1, 1);
    row->addWidget(new QLabel(QStringLiteral("Art"), this), 0, 2);
    row->addWidget(timeKind_, 1, 2);
    int col = 3;
    for (const auto& s : specs) {
        auto* e = new ui::DbEdit(&t, s.field, this);
        e->setObjectName(QString::fromLatin1(s.name));
        // Width 0 means no limit; the Text field is in grid column 3, which setColumnStretch below
        // lets grow.
        if (s.width > 0) e->setMaximumWidth(s.width);
        // The fields show the chosen line or the one being entered, never a record the list does
        // not show.
        e->setRecordCondition([this](dbf::Table& table) {
            return entry_->lineRecord() > 0 && table.recNo() == entry_->lineRecord();
        });
        row->addWidget(new QLabel(QString::fromUtf8(s.label), this), 0, col);
        row->addWidget(e, 1, col++);
        fields_.push_back(e);
    }
    row->setColumnStretch(3, 1);
    v->addLayout(row);

    new_ = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("&Neu"));
    edit_ = ui::makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("&Bearbeiten"));
    save_ = ui::makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("&Speichern"));
    delete_ = ui::makeButton(this, QStringLiteral("BitBtn4"), QStringLiteral("&Löschen"));
    end_ = ui::makeButton(this, QStringLiteral("BitBtn5"), QStringLiteral("&Ende"));
    v->addLayout(ui::makeButtonRow({new_, edit_, save_, delete_, end_}));

    // Only the two exit handlers check busy_. A message box shown during onJobLeft, onNumberLeft
    // or onSave takes the focus and finishes editing, and this check keeps that from starting the
    // handler again.
    connect(job_, &QLineEdit::editingFinished, this, ui::slot([this] {
                if (!busy_) onJobLeft();
            }));
    connect(jobSearch_, &QPushButton::clicked, this, ui::slot([this] { onJobSearch(); }));
    // The day is listed as soon as the date changes: Tab inside the date field moves between its
    // day, month and year, so leaving it is no moment to wait for.
    connect(date_, &ui::DateField::dateChanged, this, ui::slot([this] { onDateChanged(); }));
    connect(number_, &QLineEdit::editingFinished, this, ui::slot([this] {
                if (!busy_) onNumberLeft();
            }));
    connect(search_, &QPushButton::clicked, this, ui::slot([this] { onSearch(); }));
    connect(new_, &QPushButton::clicked, this, ui::slot([this] { onNew(); }));
    connect(edit_, &QPushButton::clicked, this, ui::slot([this] { onEdit(); }));
    connect(save_, &QPushButton::clicked, this, ui::slot([this] { onSave(); }));
    connect(delete_, &QPushButton::clicked, this, ui::slot([this] { onDelete(); }));
    connect(end_, &QPushButton::clicked, this, ui::slot([this] { onEnd(); }));
    connect(grid_, &ui::StringGrid::rowChosen, this, ui::slot([this](int r) { onRow(r); }));

    resize(1000, 560);
    // Sets the first enabled state from the entry, which starts without a job, before the user can
    // act.
    applyControls();
    job_->setFocus();
}

DailyReportWindow::~DailyReportWindow() = default;

LineKind DailyReportWindow::kind() const {
    return LineKind(kind_->currentIndex() + 1);
}

// clearSelection stops a row from the previous list from staying highlighted after the rows are
// rewritten; data rows start at 1 below the titles.
void DailyReportWindow::refill() {
    grid_->clearRows();
    grid_->clearSelection();
    int r = 1;
    for (const QStringList& row : entry_->rows())
        grid_->setRowTexts(r++, row);
}

// The bound fields are locked, not disabled, so they still show their values while no line is
// being entered. refreshFields comes last so the fields show the lineRecord that matches the new
// state.
void DailyReportWindow::applyControls() {
    const Controls c = entry_->controls();
    new_->setEnabled(c.newLine);
    edit_->setEnabled(c.edit);
    save_->setEnabled(c.save);
    delete_->setEnabled(c.remove);
    for (QWidget* w : std::initializer_list<QWidget*>{kind_, timeKind_, search_, number_})
        w->setEnabled(c.choices);
    for (ui::DbEdit* e : fields_)
        e->setLocked(!c.fields);
    for (QWidget* w : std::initializer_list<QWidget*>{grid_, date_, job_, jobSearch_})
        w->setEnabled(c.head);
    refreshFields();
}

void DailyReportWindow::refreshFields() {
    for (ui::DbEdit* e : fields_)
        e->refresh();
}

// A time kind not in the list, for example the empty one a material line may have, falls back to
// the first entry instead of leaving the combo box without a selection.
void DailyReportWindow::showLine() {
    kind_->setCurrentIndex(int(entry_->lineKind()) - 1);
    number_->setText(entry_->lineNumber());
    const int t = timeKinds().indexOf(entry_->lineTimeKind());
    timeKind_->setCurrentIndex(t < 0 ? 0 : t);
}

// While a line is being entered the head is disabled and nothing is changed. Leaving the field
// with the job that is already chosen does not reload the list, but a number entered while in
// NoJob is tried again.
void DailyReportWindow::onJobLeft() {
    Busy busy(busy_);
    if (!entry_->controls().head) return;
    const qint64 number = job_->text().toLongLong();
    if (number == entry_->job() && entry_->state() != ReportEntry::State::NoJob) return;
    entry_->chooseJob(number);
    customer_->setText(entry_->customer());
    refill();
    applyControls();
}

// The job search writes the chosen number into the temporary line edit; a cancelled search leaves
// it empty, which reads as 0 and is ignored.
void DailyReportWindow::onJobSearch() {
    Busy busy(busy_);
    QLineEdit exchange;
    orders::JobSearchWindow window(db_, &exchange, this);
    ui::runModal(window);
    const qint64 number = exchange.text().toLongLong();
    if (number <= 0) return;
    job_->setText(QString::number(number));
    entry_->chooseJob(number);
    customer_->setText(entry_->customer());
    refill();
    applyControls();
    date_->setFocus();
}

// The head check also skips date changes made while a line is open. The list is only refilled when
// a customer is shown, that is, when the last job number was found.
void DailyReportWindow::onDateChanged() {
    if (!entry_->controls().head || date_->date() == entry_->day()) return;
    entry_->setDay(date_->date());
    if (!customer_->text().isEmpty()) refill();
    applyControls();
}

// Clears the number so the next exit from the number field does not take the previous line's
// material or person again.
void DailyReportWindow::onNew() {
    entry_->startNew();
    number_->clear();
    applyControls();
    kind_->setFocus();
}

// The focus after the call depends on the result. A material that is not found moves the focus to
// the search button, so the picker can be opened. An unknown employee moves it back to the kind,
// and an unknown machine leaves it in the number field. An empty number also goes back to the
// kind.
void DailyReportWindow::onNumberLeft() {
    Busy busy(busy_);
    if (!entry_->controls().choices) return;
    const LineKind k = kind();
    switch (entry_->numberLeft(k, number_->text())) {
    case ReportEntry::Taken::Yes:
        applyControls();
        focusQuantity();
        break;
    case ReportEntry::Taken::NotFound:
        if (k == LineKind::Material)
            search_->setFocus();
        else if (k == LineKind::Personnel)
            kind_->setFocus();
        else
            number_->setFocus();
        break;
    case ReportEntry::Taken::Empty:
        kind_->setFocus();
        break;
    case ReportEntry::Taken::NotEntering:
        break;
    }
}

// taken is captured by reference and set inside the picker's callback while the modal window runs.
// The window is local to each branch, so the references stay valid for the whole modal run.
void DailyReportWindow::onSearch() {
    Busy busy(busy_);
    const LineKind k = kind();
    bool taken = false;
    if (k == LineKind::Material) {
        ReportMaterialWindow window(
            db_,
            [&](int record, const QString& number) {
                number_->setText(number);
                taken = entry_->takeRecord(k, record) == ReportEntry::Taken::Yes;
            },
            this);
        ui::runModal(window);
    } else {
        StaffPickWindow window(
            db_, k, [&](int record) { taken = entry_->takeRecord(k, record) == ReportEntry::Taken::Yes; },
            this);
        ui::runModal(window);
    }
    // After a successful take, the number field shows the number as stored in the line, replacing
    // what the picker passed. applyControls runs even when the picker was cancelled.
    if (taken) number_->setText(entry_->lineNumber());
    applyControls();
    if (taken) focusQuantity();
}

void DailyReportWindow::focusQuantity() {
    // The quantity is typed over whatever the field shows.
    fields_[1]->setFocus();
    fields_[1]->selectAll();
}

// The bound fields are committed into the record before ReportEntry::save books the line and its
// hours. A field that fails to commit stops the save and leaves the line open.
void DailyReportWindow::onSave() {
    Busy busy(busy_);
    for (ui::DbEdit* e : fields_)
        if (!e->isLocked() && !e->commit()) return;
    // A failed save means the employee or machine number is wrong, so the focus goes back to the
    // number to correct it.
    if (!entry_->save(kind(), timeKind_->currentText())) {
        number_->setFocus();
        return;
    }
    number_->clear();
    refill();
    applyControls();
    new_->setFocus();
}

// An empty grid row, or the title row, has no number in column 8, so toInt fails and the click is
// ignored; a record that chooseRow refuses is ignored too.
void DailyReportWindow::onRow(int row) {
    bool ok = false;
    const int record = grid_->cell(8, row).toInt(&ok);
    if (!ok || !entry_->chooseRow(record)) return;
    showLine();
    applyControls();
}

void DailyReportWindow::onEdit() {
    entry_->startEdit();
    applyControls();
    kind_->setFocus();
}

void DailyReportWindow::onDelete() {
    Busy busy(busy_);
    if (!entry_->remove()) return;
    number_->clear();
    refill();
    applyControls();
}

// Returns true when the window may close. Answering no drops the line, since close() will drop it.
// Answering yes saves the line, and the window may then close only if the save left the New or
// Editing state.
bool DailyReportWindow::keepLineBeingEntered() {
    // A line that was taken (or is being changed) is not dropped without asking.
    const ReportEntry::State state = entry_->state();
    if (state != ReportEntry::State::New && state != ReportEntry::State::Editing) return true;
    if (!ui::prompter().ask(QStringLiteral("Änderungen Datensatz Rapport speichern?"))) return true;
    onSave();
    return entry_->state() != ReportEntry::State::New && entry_->state() != ReportEntry::State::Editing;
}

void DailyReportWindow::onEnd() {
    if (!keepLineBeingEntered()) return; // the line could not be saved: the window stays for it
    entry_->close();
    accept();
}

// Runs for Escape and the title-bar close. close starts as true and only keepLineBeingEntered can
// make it false, so a line that fails to save keeps the dialog open.
void DailyReportWindow::reject() {
    bool close = true;
    ui::guarded([this, &close] {
        close = keepLineBeingEntered();
        if (close) entry_->close();
    });
    if (close) QDialog::reject();
}

// ---------------------------------------------------------------------------------------------

ReportMaterialWindow::ReportMaterialWindow(store::Database& db, std::function<void(int, const QString&)> take,
                                           QWidget* parent)
    : QDialog(parent), db_(db), take_(std::move(take)) {
    // Takes the material's record number and its displayed number back to
    // DailyReportWindow::onSearch through take_; the searches work directly on the database's
    // material table.
    setObjectName(QStringLiteral("TForm44"));
    setWindowTitle(QStringLiteral("Material-Datei"));
    auto* g = new QGridLayout(this);
    number_ = ui::makeUpperCaseEdit(
        this, QStringLiteral("Edit1"),
        QStringLiteral(
            "Anfang Material-Nummer eingeben und dann auf Such-Button klicken, oder kpl. Material-Nr "
            "eingeben und TAB-Taste drücken."));
    word_ = ui::makeUpperCaseEdit(
        this, QStringLiteral("Edit2"),
        QStringLiteral("Anfang SUCHWORT eingeben und auf nebenstehenden SUCH-Button klicken."));
    shortText_ = edit(this, QStringLiteral("Edit4"));
    longText_ = edit(this, QStringLiteral("Edit3"));
    longText_->setToolTip(
        QStringLiteral("Text nach dem gesucht werden soll eingeben und auf rechten Such-Button "
                       "klicken. ACHTUNG! Die Suche ist sehr zeitaufwendig, da alle Texte "
                       "durchsucht werden müssen!"));
    numberButton_ = ui::makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Suchen"));
    wordButton_ = ui::makeButton(this, QStringLiteral("BitBtn4"), QStringLiteral("Suchen"));
    shortButton_ = ui::makeButton(this, QStringLiteral("BitBtn6"), QStringLiteral("Suchen"));
    longButton_ = ui::makeButton(this, QStringLiteral("BitBtn5"), QStringLiteral("Suchen"));
    const QStringList labels{QStringLiteral("Material-Nr.:"), QStringLiteral("Suchwort:"),
                             QStringLiteral("Kurz-Text:"), QStringLiteral("Lang-Text:")};
    QLineEdit* edits[] = {number_, word_, shortText_, longText_};
    QPushButton* buttons[] = {numberButton_, wordButton_, shortButton_, longButton_};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(new QLabel(labels[i], this), i, 0);
        g->addWidget(edits[i], i, 1);
        g->addWidget(buttons[i], i, 2);
    }
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    g->addWidget(new QLabel(QStringLiteral("Lang-Text"), this), 0, 3);
    g->addWidget(memo_, 1, 3, 3, 1);
    grid_ = ui::makeListGrid(this, QStringLiteral("StringAlignGrid1"), 5, materialRows);
    grid_->setColumn(0, QStringLiteral("NR"), 110);
    grid_->setColumn(1, QStringLiteral("Bezeichnung"), 395);
    grid_->setColumn(2, QStringLiteral("VK-Preis"), 70, Qt::AlignRight);
    grid_->setColumn(3, QStringLiteral("EK-Preis"), 70, Qt::AlignRight);
    grid_->setColumn(4, QStringLiteral("Suchwort"), 105);
    g->addWidget(grid_, 4, 0, 1, 4);
    takeButton_ = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("&Übernahme"));
    auto* cancel = ui::makeCancelButton(this, QStringLiteral("BitBtn2"), QStringLiteral("&Abbrechen"));
    g->addLayout(ui::makeButtonRow({takeButton_, cancel}), 5, 0, 1, 4);

    connect(numberButton_, &QPushButton::clicked, this, ui::slot([this] { searchNumber(true); }));
    connect(wordButton_, &QPushButton::clicked, this, ui::slot([this] { searchWord(true); }));
    connect(shortButton_, &QPushButton::clicked, this, ui::slot([this] { searchShortText(true); }));
    connect(longButton_, &QPushButton::clicked, this, ui::slot([this] { searchLongText(); }));
    // Leaving the field by clicking its search button is skipped here, so the button's prefix
    // search runs alone instead of a whole-number search running first.
    connect(number_, &QLineEdit::editingFinished, this, ui::slot([this] {
                if (!number_->text().isEmpty() && !numberButton_->hasFocus()) searchNumber(false);
            }));
    connect(word_, &QLineEdit::editingFinished, this, ui::slot([this] {
                if (!word_->text().isEmpty() && !wordButton_->hasFocus()) searchWord(false);
            }));
    // textEdited only fires for typing, so a long-text search starts with the other criteria
    // cleared and only one search is shown as entered.
    connect(longText_, &QLineEdit::textEdited, this, [this] {
        number_->clear();
        word_->clear();
        shortText_->clear();
    });
    // records_[row - 1] holds the material record of grid row row; positioning the material table
    // on it lets the memo show that material's long text.
    connect(grid_, &ui::StringGrid::rowChosen, this, [this](int row) {
        if (row >= 1 && row <= int(records_.size()) &&
            store::findRecord(db_.material(), records_[size_t(row - 1)]))
            memo_->setPlainText(db_.material().text(store::materials::TEXT_M));
    });
    connect(takeButton_, &QPushButton::clicked, this, ui::slot([this] { onTake(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 560);
}

// records_ is rebuilt alongside the grid rows so row r maps to records_[r - 1]. The loop stops at
// the grid's last row, and shortTextAsDescription puts the short text into the description column.
void ReportMaterialWindow::fill(const std::vector<materials::MaterialRow>& rows,
                                bool shortTextAsDescription) {
    grid_->clearRows();
    records_.clear();
    int r = 1;
    for (const materials::MaterialRow& m : rows) {
        if (r >= grid_->rowCount()) break;
        grid_->setRowTexts(r++, {m.matNr, shortTextAsDescription ? m.textS : m.textM, text::money(m.vk),
                                 text::money(m.ek), m.suchwort});
        records_.push_back(m.record);
    }
    // The first result is preselected so "Übernahme" works without clicking a row.
    if (!records_.empty()) grid_->setRow(1);
}

// The result limit is the grid's capacity without its title row; the memo then shows TEXT_M of the
// material table's current record after the search.
bool ReportMaterialWindow::run(const SearchRule& rule, const QString& text) {
    const materials::SearchResult r = materials::search(db_, rule, text, grid_->rowCount() - 1);
    if (!r.found) return false;
    fill(r.rows);
    memo_->setPlainText(db_.material().text(store::materials::TEXT_M));
    return true;
}

void ReportMaterialWindow::searchNumber(bool button) {
    if (run(button ? numberButtonRule : numberExitRule, number_->text()))
        grid_->setFocus();
    else
        numberButton_->setFocus();
}

void ReportMaterialWindow::searchWord(bool button) {
    if (run(button ? wordButtonRule : wordExitRule, word_->text()))
        grid_->setFocus();
    else
        wordButton_->setFocus();
}

// When nothing is found the focus stays where it is, unlike the number and word searches.
void ReportMaterialWindow::searchShortText(bool) {
    if (run(shortButtonRule, shortText_->text())) grid_->setFocus();
}

// Blank input is ignored because this search reads every text. The result is shown even when
// empty, so a search without hits clears the grid.
void ReportMaterialWindow::searchLongText() {
    if (longText_->text().trimmed().isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const materials::LongTextResult r =
        materials::searchLongText(db_, QStringLiteral("MATNR"), longText_->text(), grid_->rowCount() - 1);
    QApplication::restoreOverrideCursor();
    fill(r.rows, true);
}

// Nothing is taken from a row outside the results or one without a number, and the window stays
// open.
void ReportMaterialWindow::onTake() {
    const int row = grid_->row();
    if (row < 1 || row > int(records_.size())) return;
    const QString number = grid_->cell(0, row);
    if (number.trimmed().isEmpty()) return;
    if (take_) take_(records_[size_t(row - 1)], number);
    accept();
}

// ---------------------------------------------------------------------------------------------

StaffPickWindow::StaffPickWindow(store::Database& db, LineKind kind, std::function<void(int)> take,
                                 QWidget* parent)
    : QDialog(parent), take_(std::move(take)) {
    // The title and object name follow the kind, and any kind other than Personnel is treated as
    // machines.
    const bool personnel = kind == LineKind::Personnel;
    setObjectName(personnel ? QStringLiteral("TForm69") : QStringLiteral("TForm70"));
    setWindowTitle(personnel ? QStringLiteral("Personal-Datei") : QStringLiteral("Maschinen-Datei"));
    auto* v = new QVBoxLayout(this);
    store::SideHandle side(db, personnel ? store::handles::personnel : store::handles::machines);
    std::vector<QStringList> rows;
    // All records are read before the grid is made, so the grid can be sized to rows.size() + 1 to
    // fit the title row.
    for (side->first(); !side->eof(); side->next()) {
        const QString record = QString::number(side->recNo());
        if (personnel)
            rows.push_back({side->text(store::personnel::NR), side->text(store::personnel::NAME),
                            text::money(side->number(store::personnel::LOHN)), record});
        else
            rows.push_back({side->text(store::machines::NR), side->text(store::machines::KENNZEI),
                            side->text(store::machines::TEXT),
                            text::money(side->number(store::machines::STD_VK)), record});
    }
    const int columns = personnel ? 4 : 5;
    grid_ = ui::makeListGrid(this, QStringLiteral("StringAlignGrid1"), columns, int(rows.size()) + 1);
    grid_->setColumn(0, QStringLiteral("NR"), 50);
    if (personnel) {
        grid_->setColumn(1, QStringLiteral("Name"), 200);
        grid_->setColumn(2, QStringLiteral("          Std.-Lohn"), 100, Qt::AlignRight);
    } else {
        grid_->setColumn(1, QStringLiteral("Kennzeichen"), 150);
        grid_->setColumn(2, QStringLiteral("Bezeichnung"), 200);
        grid_->setColumn(3, QStringLiteral("     Preis pro Std."), 100, Qt::AlignRight);
    }
    // The last column holds the record number with width 0; onTake reads it back.
    grid_->setColumn(columns - 1, QString(), 0);
    int r = 1;
    for (const QStringList& row : rows)
        grid_->setRowTexts(r++, row);
    if (!rows.empty()) grid_->setRow(1);
    v->addWidget(grid_, 1);
    auto* takeButton = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("Übernehmen"));
    auto* cancel = ui::makeCancelButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Abbruch"));
    v->addLayout(ui::makeButtonRow({takeButton, cancel}));
    connect(takeButton, &QPushButton::clicked, this, ui::slot([this] { onTake(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(personnel ? 420 : 560, 400);
}

// The title row has an empty last cell, so toInt fails there; together with record <= 0, this
// means only a real record is passed to take_.
void StaffPickWindow::onTake() {
    bool ok = false;
    const int record = grid_->cell(grid_->columnCount() - 1, grid_->row()).toInt(&ok);
    if (!ok || record <= 0) return;
    if (take_) take_(record);
    accept();
}

} // namespace dailyreports
