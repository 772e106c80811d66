/*
 * Builds the four dialogs for finding a customer, finding a job, creating a job and keeping a
 * job's titles, and wires their buttons to handlers that hand the work to JobSearch, JobCreation
 * and Titles. Grids are filled from the rows those classes return, written from grid row 1 on, and
 * the handlers treat row 0 as no choice. Fields bound to a table handle show a record only while
 * their record condition holds, so they stay empty while the handle stands on some other record.
 * Button handlers are connected through ui::slot, and event and constructor work runs through
 * ui::guarded.
 */
#include "orders/jobwindows.h"

#include "customers/customerwindows.h"
#include "orders/jobsearch.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "ui/dbfields.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orders {

namespace {

// Writes each entry's cells into the grid from row 1 on, one grid row per entry; row 0 is never
// written here, and an empty vector writes nothing. Rows beyond the entries are not touched, so
// callers clear the grid first.
void fillRows(ui::StringGrid* grid, const std::vector<QStringList>& rows) {
    int r = 1;
    for (const auto& cells : rows)
        grid->setRowTexts(r++, cells);
}

} // namespace

// The fifth column has width 0, so its cell is not seen; JobCreateWindow::onRow reads it to tell a
// filled row from a blank one.
ui::StringGrid* makeCustomerList(QWidget* parent) {
    auto* grid = ui::makeListGrid(parent, QStringLiteral("StringAlignGrid1"), 5, 51);
    grid->setToolTip(QStringLiteral("Anklicken um Kunde auszuwählen"));
    grid->setColumn(0, QStringLiteral("SUCH"), 100);
    grid->setColumn(1, QStringLiteral("KUNDE"), 230);
    grid->setColumn(2, QStringLiteral("PLZ"), 50);
    grid->setColumn(3, QStringLiteral("ORT"), 170);
    grid->setColumn(4, QString(), 0);
    return grid;
}

// Each field comes from the caller's maker, so the same layout serves windows whose fields carry
// different conditions. Objekt spans columns 1 to 3 on row 0, its second line sits unlabelled on
// row 1, and KW takes column 1 of row 3 with its label in column 2. The object field is returned
// so the caller can put focus on it.
ui::DbEdit* addJobFields(QGridLayout* form, QWidget* parent, const JobFieldMaker& edit) {
    auto label = [parent](const char* text) { return new QLabel(QString::fromUtf8(text), parent); };
    ui::DbEdit* object = edit("DBEdit1", store::jobs::OBJEKT);
    form->addWidget(label("Objekt"), 0, 0);
    form->addWidget(object, 0, 1, 1, 3);
    form->addWidget(edit("DBEdit2", store::jobs::OBJEKT2), 1, 1, 1, 3);
    form->addWidget(label("Zahlung"), 2, 0);
    form->addWidget(edit("DBEdit3", store::jobs::ZA_BED), 2, 1, 1, 3);
    form->addWidget(label("Ausführung ca."), 3, 0);
    form->addWidget(edit("DBEdit4", store::jobs::KW), 3, 1);
    form->addWidget(label("KW"), 3, 2);
    return object;
}

// Rows 8 to 10, below the rows the window adds itself; on row 10 the postcode takes column 1 and
// the town columns 2 and 3.
void addDeliveryAddress(QGridLayout* form, QWidget* parent, const JobFieldMaker& edit) {
    auto label = [parent](const char* text) { return new QLabel(QString::fromUtf8(text), parent); };
    form->addWidget(label("Name"), 8, 0);
    form->addWidget(edit("DBEdit5", store::jobs::L_NAME), 8, 1, 1, 3);
    form->addWidget(label("Strasse"), 9, 0);
    form->addWidget(edit("DBEdit6", store::jobs::L_STRASSE), 9, 1, 1, 3);
    form->addWidget(label("PLZ / Ort"), 10, 0);
    form->addWidget(edit("DBEdit7", store::jobs::L_PLZ), 10, 1);
    form->addWidget(edit("DBEdit8", store::jobs::L_ORT), 10, 2, 1, 2);
}

// ---------------------------------------------------------------------------------------------
// TForm3

CustomerSearchWindow::CustomerSearchWindow(store::Database& db, QLineEdit* target, QWidget* parent)
    : QDialog(parent), db_(db), target_(target) {
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("Kunde suchen"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Suchbegriff:"), this));
    search_ = ui::makeUpperCaseEdit(this, "Edit1");
    // The filter catches clicks on the search field, which list the customers without the street
    // column.
    search_->installEventFilter(this);
    top->addWidget(search_);
    layout->addLayout(top);
    grid_ = ui::makeListGrid(this, "StringAlignGrid1", 4, 51);
    grid_->setColumn(0, QStringLiteral("KUNDE"), 205);
    grid_->setColumn(1, QStringLiteral("PLZ"), 60); // five digits and a margin
    grid_->setColumn(2, QStringLiteral("ORT"), 150);
    grid_->setColumn(3, QStringLiteral("STRASSE"), 210);
    layout->addWidget(grid_);
    auto* take = ui::makeButton(this, "BitBtn1", QStringLiteral("Übernehmen"));
    auto* cancel = ui::makeCancelButton(this, "BitBtn2", QStringLiteral("Abbrechen"));
    layout->addLayout(ui::makeButtonRow({take, cancel}));
    // Leaving the field lists the customers with their street; a click on the field lists them
    // without (see fill).
    connect(search_, &QLineEdit::editingFinished, this, ui::slot([this] { onSearchFieldLeft(); }));
    connect(take, &QPushButton::clicked, this, ui::slot([this] { onTake(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs the click handler and still hands the event on to QDialog, so the line edit receives its
// press as usual.
bool CustomerSearchWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::MouseButtonPress)
        ui::guarded([this] { onSearchFieldClicked(); });
    return QDialog::eventFilter(watched, event);
}

// Clears the grid before filling, since fillRows overwrites only the rows it has entries for. The
// search text goes to JobSearch::customersFrom as typed, together with the street flag.
void CustomerSearchWindow::fill(bool withStreet) {
    grid_->clearRows();
    const auto rows = JobSearch(db_).customersFrom(search_->text(), withStreet);
    fillRows(grid_, rows);
}

void CustomerSearchWindow::onSearchFieldLeft() {
    fill(true);
}

void CustomerSearchWindow::onSearchFieldClicked() {
    fill(false);
}

// With no row chosen (row 0 or below) the name is empty, and an empty key from keyOfName leaves
// the target as it was; the dialog is accepted either way. target_ is a QPointer, so a target
// destroyed in the meantime reads as null and is skipped.
void CustomerSearchWindow::onTake() {
    const int row = grid_->row();
    const QString name = row > 0 ? grid_->cell(0, row) : QString();
    const QString key = JobSearch(db_).keyOfName(name);
    if (!key.isEmpty() && target_) target_->setText(key);
    done(Accepted);
}

// ---------------------------------------------------------------------------------------------
// TForm2

JobSearchWindow::JobSearchWindow(store::Database& db, QLineEdit* exchange, QWidget* parent)
    : QDialog(parent), db_(db), exchange_(exchange) {
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Auftrag suchen"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Kunde"), this));
    search_ = ui::makeUpperCaseEdit(this, "Edit1");
    top->addWidget(search_);
    auto* picker = ui::makeButton(this, "BitBtn1", QStringLiteral("..."));
    top->addWidget(picker);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Aufträge"), this));
    jobs_ = ui::makeListGrid(this, "StringAlignGrid1", 5, 50);
    jobs_->setColumn(0, QStringLiteral("NR"), 80);
    jobs_->setColumn(1, QStringLiteral("G-Betrag"), 80, Qt::AlignRight);
    jobs_->setColumn(2, QStringLiteral("Angebot"), 80);
    jobs_->setColumn(3, QStringLiteral("Auftrag"), 80);
    jobs_->setColumn(4, QStringLiteral("Rechnung"), 80);
    layout->addWidget(jobs_);
    layout->addWidget(new QLabel(QStringLiteral("Positionen"), this));
    positions_ = ui::makeListGrid(this, "StringAlignGrid2", 5, 201);
    positions_->setColumn(0, QStringLiteral("Tit"), 40);
    positions_->setColumn(1, QStringLiteral("Pos"), 40);
    positions_->setColumn(2, QStringLiteral("Zu"), 20);
    positions_->setColumn(3, QStringLiteral("Text"), 360);
    positions_->setColumn(4, QStringLiteral("               E-Preis"), 90, Qt::AlignRight);
    layout->addWidget(positions_);
    take_ = ui::makeButton(this, "BitBtn2", QStringLiteral("Übernehmen"));
    // Stays disabled until onJobRow sees a row whose job number is above 0.
    take_->setEnabled(false);
    auto* cancel = ui::makeCancelButton(this, "BitBtn3", QStringLiteral("Abbrechen"));
    layout->addLayout(ui::makeButtonRow({take_, cancel}));
    connect(search_, &QLineEdit::editingFinished, this, ui::slot([this] { onSearchFieldLeft(); }));
    connect(picker, &QPushButton::clicked, this, ui::slot([this] { onPicker(); }));
    connect(jobs_, &ui::StringGrid::rowChosen, this, ui::slot([this](int row) { onJobRow(row); }));
    connect(take_, &QPushButton::clicked, this, ui::slot([this] { onTake(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void JobSearchWindow::listPositions(qint64 job) {
    positions_->clearRows();
    fillRows(positions_, JobSearch(db_).positionsOf(job));
}

// With no jobs the grid is left cleared and the positions list keeps what it showed. Otherwise the
// row count is set to the job count plus row 0, and the first job's positions are listed; its
// number is the first cell of the first row, read with toLongLong, so a cell that is not a number
// gives 0.
void JobSearchWindow::listJobs() {
    jobs_->clearRows();
    const auto rows = JobSearch(db_).jobsOf(search_->text());
    if (rows.empty()) return;
    fillRows(jobs_, rows);
    jobs_->setRowCount(int(rows.size()) + 1);
    listPositions(rows.front().front().toLongLong());
}

void JobSearchWindow::onSearchFieldLeft() {
    listJobs();
}

// The picker writes the chosen customer key straight into search_, so the jobs are listed again
// after it closes, whether it was accepted or not.
void JobSearchWindow::onPicker() {
    CustomerSearchWindow picker(db_, search_, this);
    ui::runModal(picker);
    listJobs();
}

// The first cell is trimmed before parsing. A blank cell or one that is not a number gives 0,
// which leaves the take button as it was and only clears the positions. Once enabled, the button
// is not disabled here again.
void JobSearchWindow::onJobRow(int row) {
    const qint64 number = jobs_->cell(0, row).trimmed().toLongLong();
    if (number > 0) take_->setEnabled(true);
    positions_->clearRows();
    if (number > 0) listPositions(number);
}

// Parses the cell as onJobRow does. For row 0, or a cell without a number above 0, the exchange
// field keeps its text, and the dialog is accepted either way.
void JobSearchWindow::onTake() {
    const int row = jobs_->row();
    const qint64 number = row > 0 ? jobs_->cell(0, row).trimmed().toLongLong() : 0;
    if (number > 0 && exchange_) exchange_->setText(QString::number(number));
    done(Accepted);
}

// ---------------------------------------------------------------------------------------------
// TForm4

JobCreateWindow::JobCreateWindow(store::Database& db, QWidget* parent)
    : QDialog(parent), db_(db), creation_(std::make_unique<JobCreation>(db, ui::prompter())) {
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Auftrag anlegen"));
    // The main job handle; every bound job field below reads and writes it.
    dbf::Table* jobs = &db_.openTable(store::handles::jobs);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Kunde:"), this));
    search_ = ui::makeUpperCaseEdit(this, "Edit1");
    search_->setToolTip(QStringLiteral("Name des Kunden eingeben"));
    top->addWidget(search_);
    listButton_ =
        ui::makeButton(this, "BitBtn1", QStringLiteral("..."), QStringLiteral("Suchmaske aufrufen"));
    top->addWidget(listButton_);
    auto* newCustomer =
        ui::makeButton(this, "BitBtn2", QStringLiteral("neu"), QStringLiteral("Neuen Kunden anlegen"));
    top->addWidget(newCustomer);
    // Hidden line edit that receives the answer of NewCustomerWindow in onNewCustomer.
    flag_ = new QLineEdit(this);
    flag_->setObjectName(QStringLiteral("Edit2"));
    flag_->hide();
    top->addStretch();
    layout->addLayout(top);

    grid_ = makeCustomerList(this);
    layout->addWidget(grid_);

    auto* form = new QGridLayout;
    // The fields belong to the job being created: before a customer is taken they show nothing of
    // the job the main handle happens to stand on.
    const auto beingCreated = [this](dbf::Table& t) { return creation_->taken() && t.editing(); };
    // Each job field is a DbEdit on the jobs handle with the beingCreated condition; the same
    // maker serves the delivery address fields below.
    auto bound = [&](const char* name, const QString& field) {
        auto* e = new ui::DbEdit(jobs, field, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setRecordCondition(beingCreated);
        return e;
    };
    object_ = addJobFields(form, this, bound);
    measured_ = new QCheckBox(QStringLiteral("Aufmass"), this);
    measured_->setObjectName(QStringLiteral("CheckBox1"));
    titled_ = new QCheckBox(QStringLiteral("Titel"), this);
    titled_->setObjectName(QStringLiteral("CheckBox2"));
    noVat_ = new QCheckBox(QStringLiteral("Keine MWSt"), this);
    noVat_->setObjectName(QStringLiteral("CheckBox3"));
    form->addWidget(measured_, 4, 0);
    form->addWidget(
        new QLabel(QStringLiteral("(ggf. Übernahme als Menge bei den Auftrags-Positionen)"), this), 4, 1, 1,
        3);
    form->addWidget(titled_, 5, 0);
    form->addWidget(new QLabel(QStringLiteral("(nach Titeln unterteilen)"), this), 5, 1, 1, 3);
    form->addWidget(noVat_, 6, 0);
    form->addWidget(
        new QLabel(QStringLiteral("(Steuerschuldnerschaft des Leistungsempfängers gem. §13b UStG)"), this), 6,
        1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Zusatztext"), this), 7, 0);
    // The memo carries the same condition as the edits, so it also stays empty until a customer is
    // taken.
    auto* memo = new ui::DbMemo(jobs, store::jobs::ZU_TEXT, this);
    memo->setObjectName(QStringLiteral("DBMemo1"));
    memo->setRecordCondition(beingCreated);
    memo->setMaximumHeight(70);
    form->addWidget(memo, 7, 1, 1, 3);
    addDeliveryAddress(form, this, bound);
    layout->addLayout(form);

    confirm_ =
        ui::makeButton(this, "BitBtn3", QStringLiteral("Übernehmen"), QStringLiteral("Auftrag anlegen"));
    // Enabled by afterTaking once a job exists for the taken customer.
    confirm_->setEnabled(false);
    auto* cancel = ui::makeCancelButton(this, "BitBtn4", QStringLiteral("Abbrechen"),
                                        QStringLiteral("Auftrag anlegen abbrechen"));
    layout->addLayout(ui::makeButtonRow({confirm_, cancel}));

    connect(search_, &QLineEdit::editingFinished, this, ui::slot([this] { onSearchFieldLeft(); }));
    connect(listButton_, &QPushButton::clicked, this, ui::slot([this] { onListButton(); }));
    connect(newCustomer, &QPushButton::clicked, this, ui::slot([this] { onNewCustomer(); }));
    connect(grid_, &ui::StringGrid::rowChosen, this, ui::slot([this](int row) { onRow(row); }));
    connect(confirm_, &QPushButton::clicked, this, ui::slot([this] { onConfirm(); }));
    connect(cancel, &QPushButton::clicked, this, ui::slot([this] { onCancel(); }));
}

// Writes each pick's cells from grid row 1 on; callers clear the grid first.
void JobCreateWindow::showList(const std::vector<CustomerPick>& rows) {
    int r = 1;
    for (const auto& row : rows)
        grid_->setRowTexts(r++, row.cells());
}

// Acts only once JobCreation has taken a customer. Every DbEdit and DbMemo is refreshed so the
// fields show the new job record, whose condition now holds. The main window is then told the new
// number and the customer lines, confirming is allowed, and focus goes to the object field.
void JobCreateWindow::afterTaking() {
    if (!creation_->taken()) return;
    for (auto* e : findChildren<ui::DbEdit*>())
        e->refresh();
    for (auto* m : findChildren<ui::DbMemo*>())
        m->refresh();
    emit customerTaken(creation_->jobNumber(), creation_->customerLines());
    confirm_->setEnabled(true);
    object_->setFocus();
}

// Blank text does nothing. The job number is read before the search because searchFieldLeft may
// take a customer itself; a changed number is the sign that one was taken. When nothing is found,
// the list button is enabled and gets focus so the user can browse instead.
void JobCreateWindow::onSearchFieldLeft() {
    if (search_->text().trimmed().isEmpty()) return;
    const qint64 before = creation_->jobNumber();
    grid_->clearRows();
    const JobCreation::Search s = creation_->searchFieldLeft(search_->text());
    if (!s.found) {
        listButton_->setEnabled(true);
        listButton_->setFocus();
        return;
    }
    showList(s.rows);
    if (creation_->jobNumber() != before) afterTaking();
}

void JobCreateWindow::onListButton() {
    grid_->clearRows();
    showList(creation_->listButton(search_->text()));
}

// A row whose key and hidden column are both empty is blank and is ignored. As in
// onSearchFieldLeft, a changed job number shows that rowClicked took the customer.
void JobCreateWindow::onRow(int row) {
    const QString key = grid_->cell(0, row);
    if (key.isEmpty() && grid_->cell(4, row).isEmpty()) return;
    const qint64 before = creation_->jobNumber();
    creation_->rowClicked(key);
    if (creation_->jobNumber() != before) afterTaking();
}

// Nothing happens when the user declines. The customers handle is opened before the window that
// enters the customer. That window lives in its own block, so it is destroyed before its answer,
// kept in the hidden flag field, is handled. afterNewCustomer may return a key for the search
// field and may ask for search focus, in which case no job is taken here.
void JobCreateWindow::onNewCustomer() {
    if (!creation_->askNewCustomer()) return;
    db_.openTable(store::handles::customers);
    flag_->clear();
    {
        customers::NewCustomerWindow window(db_, this);
        ui::runModal(window);
        flag_->setText(window.answer());
    }
    const qint64 before = creation_->jobNumber();
    bool focusSearch = false;
    const QString key = creation_->afterNewCustomer(flag_->text(), &focusSearch);
    if (!key.isEmpty()) search_->setText(key);
    if (focusSearch) {
        search_->setFocus();
        return;
    }
    if (creation_->jobNumber() != before) afterTaking();
}

// Every DbEdit is committed first; the first one that refuses ends the handler and leaves the
// dialog open. Only then do the three check boxes go to JobCreation::confirm, and the dialog
// closes as accepted.
void JobCreateWindow::onConfirm() {
    for (auto* e : findChildren<ui::DbEdit*>())
        if (!e->commit()) return;
    creation_->confirm(measured_->isChecked(), titled_->isChecked(), noVat_->isChecked());
    done(Accepted);
}

void JobCreateWindow::onCancel() {
    // The job record keeps its state: a job already appended is saved by the table's next move.
    done(Rejected);
}

// Escape and the window's close button go through reject, so they end the same way as Abbrechen.
void JobCreateWindow::reject() {
    onCancel();
}

// ---------------------------------------------------------------------------------------------
// TForm8

TitleWindow::TitleWindow(store::Database& db, qint64 jobNumber, QWidget* parent)
    : QDialog(parent), db_(db), titles_(std::make_unique<Titles>(db, ui::prompter(), jobNumber)) {
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QStringLiteral("TITEL"));
    dbf::Table* jobs = &db_.openTable(store::handles::jobs);
    // Both handles are opened before the bound fields are made on them.
    dbf::Table* titleTable = &db_.openTable(store::handles::titles);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QGridLayout;
    const char* headNames[] = {"DBEdit1", "DBEdit2", "DBEdit3"};
    const QString headFields[] = {store::jobs::NR, store::jobs::KUNDE, store::jobs::OBJEKT};
    const char* headLabels[] = {"Auftrag-Nr", "Kunde", "Objekt"};
    for (int i = 0; i < 3; ++i) {
        auto* e = new ui::DbEdit(jobs, headFields[i], this);
        e->setObjectName(QString::fromLatin1(headNames[i]));
        // The header shows the job only while the jobs handle stands on this job's number; the
        // fields are locked and read-only.
        e->setRecordCondition([jobNumber](dbf::Table& t) { return t.integer(store::jobs::NR) == jobNumber; });
        e->setLocked(true);
        e->setReadOnly(true);
        header->addWidget(new QLabel(QString::fromLatin1(headLabels[i]), this), i, 0);
        header->addWidget(e, i, 1);
    }
    layout->addLayout(header);
    grid_ = ui::makeListGrid(this, "StringAlignGrid1", 2, 101);
    grid_->setColumn(0, QStringLiteral("Tit-Nr"), 100);
    grid_->setColumn(1, QStringLiteral("Text"), 350);
    layout->addWidget(grid_);
    auto* fields = new QGridLayout;
    number_ = new ui::DbEdit(titleTable, store::titles::TIT_NR, this);
    number_->setObjectName(QStringLiteral("DBEdit4"));
    // Title numbers take at most 2 characters and texts at most 40.
    number_->setMaxLength(2);
    text_ = new ui::DbEdit(titleTable, store::titles::TIT_TEXT, this);
    text_->setObjectName(QStringLiteral("DBEdit5"));
    text_->setMaxLength(40);
    // Only this job's titles: the handle may stand on another job's title when the window opens.
    const auto ofThisJob = [jobNumber](dbf::Table& t) {
        return t.editing() || t.integer(store::titles::AUF_NR) == jobNumber;
    };
    // While the handle is in edit state the fields show the record being entered; in browse state
    // they show a title only if it belongs to this job.
    number_->setRecordCondition(ofThisJob);
    text_->setRecordCondition(ofThisJob);
    fields->addWidget(new QLabel(QStringLiteral("Tit-Nr"), this), 0, 0);
    fields->addWidget(number_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Text"), this), 1, 0);
    fields->addWidget(text_, 1, 1);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    new_ = ui::makeButton(this, "BitBtn1", QStringLiteral("&neu"));
    auto* edit = ui::makeButton(this, "BitBtn2", QStringLiteral("&bearbeiten"));
    save_ = ui::makeButton(this, "BitBtn3", QStringLiteral("&speichern"));
    auto* remove = ui::makeButton(this, "BitBtn4", QStringLiteral("&löschen"));
    auto* end = ui::makeButton(this, "BitBtn5", QStringLiteral("&ENDE"));
    for (auto* b : {new_, edit, save_, remove, end})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // The fields stay disabled until neu or bearbeiten starts an entry.
    setFieldsEnabled(false);

    connect(new_, &QPushButton::clicked, this, ui::slot([this] { onNew(); }));
    connect(edit, &QPushButton::clicked, this, ui::slot([this] { onEdit(); }));
    connect(save_, &QPushButton::clicked, this, ui::slot([this] { onSave(); }));
    connect(remove, &QPushButton::clicked, this, ui::slot([this] { onDelete(); }));
    connect(end, &QPushButton::clicked, this, &QDialog::accept);
    // Once the text is entered, focus moves on to speichern.
    connect(text_, &QLineEdit::editingFinished, this, [this] {
        if (text_->hasFocus() || text_->isEnabled()) save_->setFocus();
    });
    // The grid is filled at construction from Titles::open, which also moves the handle onto the
    // last listed title.
    ui::guarded([this] { refill(titles_->open()); });
}

void TitleWindow::setFieldsEnabled(bool on) {
    number_->setEnabled(on);
    text_->setEnabled(on);
}

// Clears and rewrites the grid from row 1 on, with the title number in column 0 and the text in
// column 1.
void TitleWindow::refill(const std::vector<Titles::Row>& rows) {
    grid_->clearRows();
    int r = 1;
    for (const auto& row : rows)
        grid_->setRowTexts(r++, {QString::number(row.number), row.text});
}

void TitleWindow::onNew() {
    titles_->newTitle();
    setFieldsEnabled(true);
    number_->setFocus();
}

// bearbeiten opens the fields only when Titles::edit accepts the record under the handle.
void TitleWindow::onEdit() {
    if (!titles_->edit()) return;
    setFieldsEnabled(true);
    number_->setFocus();
}

// Both fields are committed to the record first; if either refuses, nothing else happens. A
// refused save, such as one without a title number, keeps the fields open with focus on the
// number. A successful save closes the fields and lists the titles again.
void TitleWindow::onSave() {
    if (!number_->commit() || !text_->commit()) return;
    if (!titles_->save()) {
        number_->setFocus();
        return;
    }
    setFieldsEnabled(false);
    refill(titles_->rows());
    new_->setFocus();
}

// The title number comes from the chosen row's first cell. With no row chosen an empty string goes
// to Titles::remove, which reports it as not a number. The grid is repainted whatever the outcome.
void TitleWindow::onDelete() {
    const int row = grid_->row();
    const QString cell = row > 0 ? grid_->cell(0, row) : QString();
    if (titles_->remove(cell)) refill(titles_->rows());
    grid_->viewport()->update();
}

} // namespace orders
