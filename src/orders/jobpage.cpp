/*
 * Builds the job part of the first page and connects its controls to handlers that load, browse,
 * search, create and title jobs. Every load goes through showJob, which puts the number in the
 * field, runs displayJob with the shared JobState and hands the resulting JobDisplay to apply;
 * apply copies it into the widgets and emits jobDisplayed. The bound DbEdit fields read the job
 * table's handle directly and show a value only while that record's NR equals the field's number,
 * so each change of the number must be followed by refreshBoundFields. The search window hands its
 * choice back through the hidden exchange_ field, the creation window through its customerTaken
 * signal.
 */
#include "orders/jobpage.h"

#include "orders/jobwindows.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/sidehandle.h"
#include "ui/dbfields.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace orders {

namespace {

// Creates a read-only line edit with the objectName that the class comment lists for it.
QLineEdit* readOnlyLine(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

// Same as readOnlyLine for a numeric figure with a fixed count of decimals, 0 for the invoice
// counts and 2 for money.
ui::NumericEdit* numeric(QWidget* parent, const char* name, int decimals) {
    auto* e = new ui::NumericEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDecimals(decimals);
    e->setReadOnly(true);
    return e;
}

// A DbEdit on field of table t that shows its value only while shown(t) is true; it is set locked
// and read-only, so it only displays the job record.
ui::DbEdit* boundReadOnly(QWidget* parent, dbf::Table* t, const char* name, const QString& field,
                          const std::function<bool(dbf::Table&)>& shown) {
    auto* e = new ui::DbEdit(t, field, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setRecordCondition(shown);
    e->setLocked(true);
    e->setReadOnly(true);
    return e;
}

} // namespace

// Builds the layout top to bottom (number row, header grid, invoice boxes, positions grid), then
// connects each control to its handler through ui::slot.
JobView::JobView(store::Database& db, JobState& state, QWidget* parent)
    : QWidget(parent), db_(db), state_(state) {
    dbf::Table* jobs = &db_.table(store::handles::jobs);
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Auftrags-Nr"), this));
    number_ = new ui::NumericEdit(this);
    number_->setObjectName(QStringLiteral("FnpNumericEdit1"));
    number_->setDecimals(0);
    number_->setMaxLength(6);
    number_->setToolTip(QStringLiteral("Auftrags-Nummer eingeben"));
    number_->setMaximumWidth(90); // six digits
    top->addWidget(number_);
    previous_ = ui::makeButton(this, "SpeedButton2", QStringLiteral("<"), QStringLiteral("Auftrag zurück"));
    next_ = ui::makeButton(this, "SpeedButton1", QStringLiteral(">"), QStringLiteral("Auftrag vor"));
    search_ = ui::makeButton(this, "BitBtn1", QStringLiteral("..."), QStringLiteral("Auftrag suchen"));
    top->addWidget(previous_);
    top->addWidget(next_);
    top->addWidget(search_);
    auto* newJob = ui::makeButton(this, "BitBtn2", QStringLiteral("&Neuer Auftrag"),
                                  QStringLiteral("Neuen Auftrag anlegen"));
    titles_ = ui::makeButton(this, "BitBtn7", QStringLiteral("&Titel"));
    top->addWidget(newJob);
    top->addWidget(titles_);
    // Hidden field through which JobSearchWindow returns the chosen job number; onSearch clears it
    // before the window and reads it afterwards.
    exchange_ = new QLineEdit(this);
    exchange_->setObjectName(QStringLiteral("Edit36"));
    exchange_->hide();
    top->addStretch();
    layout->addLayout(top);
    // Browsing needs a shown job: apply enables "<" and ">" once a job is displayed, and "&Titel"
    // only when that job is titled.
    next_->setEnabled(false);
    previous_->setEnabled(false);
    titles_->setEnabled(false);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Kunde:"), this), 0, 0);
    const char* lineNames[] = {"Edit31", "Edit32", "Edit33"};
    for (int i = 0; i < 3; ++i) {
        lines_[i] = readOnlyLine(this, lineNames[i]);
        head->addWidget(lines_[i], i, 1);
    }
    head->addWidget(new QLabel(QStringLiteral("Objekt:"), this), 3, 0);
    object_ = readOnlyLine(this, "Edit34");
    head->addWidget(object_, 3, 1);
    measured_ = new QCheckBox(QStringLiteral("Mengen aus Aufmass übernehm."), this);
    measured_->setObjectName(QStringLiteral("CheckBox1"));
    noVat_ = new QCheckBox(QStringLiteral("keine MWSt (gem. § 13b UStG)"), this);
    noVat_->setObjectName(QStringLiteral("CheckBox2"));
    titled_ = new QCheckBox(QStringLiteral("nach Titeln unterteilt"), this);
    titled_->setObjectName(QStringLiteral("CheckBox3"));
    for (auto* c : {measured_, noVat_, titled_})
        c->setEnabled(false); // they show the job's marks; "Auftrag &ändern" changes them
    head->addWidget(measured_, 0, 2);
    head->addWidget(noVat_, 1, 2);
    head->addWidget(titled_, 2, 2);
    auto* weekRow = new QHBoxLayout;
    weekRow->addWidget(new QLabel(QStringLiteral("Ausführung ca."), this));
    week_ = readOnlyLine(this, "Edit35");
    weekRow->addWidget(week_);
    weekRow->addWidget(new QLabel(QStringLiteral("KW"), this));
    head->addLayout(weekRow, 3, 2);
    // The customer lines and the object carry the longest texts of the header.
    for (QLineEdit* e : {lines_[0], lines_[1], lines_[2], object_})
        e->setMinimumWidth(260);
    // Column 1 (customer lines and object) takes three shares of extra width, columns 4 (sums) and
    // 6 (dates) one share each.
    head->setColumnStretch(1, 3);
    head->setColumnStretch(4, 1);
    head->setColumnStretch(6, 1);

    // The bound fields show the job whose number stands in "Auftrags-Nr", or nothing: the handle
    // is moved by lists, searches and deletions as well.
    const auto shown = [this](dbf::Table& t) {
        const qint64 n = jobNumber();
        // A field number of 0 means no job, so the bound fields stay empty even when the handle
        // stands on a record.
        return n != 0 && t.integer(store::jobs::NR) == n;
    };
    head->addWidget(new QLabel(QStringLiteral("Summe:"), this), 0, 3);
    sum_ = boundReadOnly(this, jobs, "DBEdit25", store::jobs::G_BETRAG, shown);
    sum_->setDisplayFormat(QStringLiteral("0.00"));
    head->addWidget(sum_, 0, 4);
    head->addWidget(new QLabel(QStringLiteral("Ertrag:"), this), 1, 3);
    margin_ = numeric(this, "FnpNumericEdit5", 2);
    head->addWidget(margin_, 1, 4);
    head->addWidget(new QLabel(QStringLiteral("Angebot am:"), this), 0, 5);
    head->addWidget(boundReadOnly(this, jobs, "DBEdit26", store::jobs::ANG_DAT, shown), 0, 6);
    head->addWidget(new QLabel(QStringLiteral("Auftrag am:"), this), 1, 5);
    head->addWidget(boundReadOnly(this, jobs, "DBEdit27", store::jobs::AUF_DAT, shown), 1, 6);
    head->addWidget(new QLabel(QStringLiteral("Rechnung am:"), this), 2, 5);
    head->addWidget(boundReadOnly(this, jobs, "DBEdit28", store::jobs::RE_DAT, shown), 2, 6);
    layout->addLayout(head);

    auto* boxes = new QHBoxLayout;
    // Builds one invoice box: "Anzahl:" and "Summe:" fields over a grid; with settled the grid
    // gets the fourth column "Verr." and narrower other columns. The widgets are returned through
    // the reference parameters into the members.
    auto makeBox = [&](const QString& title, ui::NumericEdit*& count, ui::NumericEdit*& total,
                       const char* countName, const char* sumName, ui::StringGrid*& grid,
                       const char* gridName, bool settled) {
        auto* box = new QGroupBox(title, this);
        auto* l = new QGridLayout(box);
        l->addWidget(new QLabel(QStringLiteral("Anzahl:"), box), 0, 0);
        count = numeric(box, countName, 0);
        l->addWidget(count, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Summe:"), box), 0, 2);
        total = numeric(box, sumName, 2);
        l->addWidget(total, 0, 3);
        grid = new ui::StringGrid(settled ? 4 : 3, 20, box);
        grid->setObjectName(QString::fromLatin1(gridName));
        if (settled) {
            grid->setColumn(0, QStringLiteral("Re-Nr"), 59);
            grid->setColumn(1, QStringLiteral("Datum"), 69);
            grid->setColumn(2, QStringLiteral("          Netto €"), 84);
            grid->setColumn(3, QStringLiteral("Verr."), 30);
            grid->alignRight({2, 3});
        } else {
            grid->setColumn(0, QStringLiteral("Re-Nr"), 60);
            grid->setColumn(1, QStringLiteral("Datum"), 70);
            grid->setColumn(2, QStringLiteral("          Netto €"), 90);
            grid->alignRight({2});
        }
        grid->setEditable(false);
        grid->setMaximumHeight(70); // the positions below get the height
        l->addWidget(grid, 1, 0, 1, 4);
        boxes->addWidget(box);
    };
    // Interim invoices have no "Verr." column and advance invoices do, matching
    // InvoiceLine::cells(false) and cells(true) in apply.
    makeBox(QStringLiteral("Zwischen-Rechnungen"), interimCount_, interimSum_, "FnpNumericEdit6",
            "FnpNumericEdit7", interim_, "StringAlignGrid6", false);
    makeBox(QStringLiteral("á-cto-Rechnungen"), advanceCount_, advanceSum_, "FnpNumericEdit8",
            "FnpNumericEdit9", advance_, "StringAlignGrid7", true);
    layout->addLayout(boxes);

    // Nine columns in the order of JobDisplay::positionRows; column 7 holds the record number and
    // has no heading and width 0, so it does not show.
    positions_ = ui::makeListGrid(this, QStringLiteral("StringAlignGrid2"), 9, 100);
    positions_->setColumn(0, QStringLiteral("Tit"), 40);
    positions_->setColumn(1, QStringLiteral("Pos"), 40);
    positions_->setColumn(2, QStringLiteral("A"), 20);
    positions_->setColumn(3, QStringLiteral("Einh"), 80);
    positions_->setColumn(4, QStringLiteral("Text"), 460);
    positions_->setColumn(5, QStringLiteral("          Menge"), 100);
    positions_->setColumn(6, QStringLiteral("         E-Preis"), 100);
    positions_->setColumn(7, QString(), 0);
    positions_->setColumn(8, QStringLiteral("      Geliefert"), 100);
    positions_->alignRight({5, 6, 8});
    layout->addWidget(positions_, 1);

    // editingFinished fires on Return and when the field loses focus, so leaving the number field
    // loads the job it holds.
    connect(number_, &QLineEdit::editingFinished, this, ui::slot([this] { onJobNumberLeft(); }));
    connect(next_, &QPushButton::clicked, this, ui::slot([this] { onNextJob(); }));
    connect(previous_, &QPushButton::clicked, this, ui::slot([this] { onPreviousJob(); }));
    connect(search_, &QPushButton::clicked, this, ui::slot([this] { onSearch(); }));
    connect(newJob, &QPushButton::clicked, this, ui::slot([this] { onNewJob(); }));
    connect(titles_, &QPushButton::clicked, this, ui::slot([this] { onTitles(); }));
}

QStringList JobView::customerLines() const {
    return {lines_[0]->text(), lines_[1]->text(), lines_[2]->text()};
}

// The field keeps a double; with 0 decimals the cast gives the whole number shown.
qint64 JobView::jobNumber() const {
    return qint64(number_->value());
}

// The refresh is needed because the bound fields' condition compares against this number, so they
// switch between showing and empty without the handle moving.
void JobView::setJobNumber(qint64 number) {
    number_->setValue(double(number));
    refreshBoundFields();
}

void JobView::refreshBoundFields() {
    for (ui::DbEdit* e : findChildren<ui::DbEdit*>())
        e->refresh();
}

void JobView::showYield(double yield) {
    margin_->setValue(yield);
}

// Looks the job up by NR through a SideHandle and takes the first match; when no record has the
// number, "Ertrag:" keeps its value.
void JobView::showStoredYield() {
    store::SideHandle jobs(db_, store::handles::jobs);
    const std::vector<int> found = jobs.matching(store::jobs::NR, jobNumber());
    if (found.empty()) return;
    jobs->goTo(found.front());
    margin_->setValue(jobs->number(store::jobs::MARGE));
}

void JobView::refreshJobSum() {
    sum_->refresh();
}

// The number goes to 0 first, so the refreshBoundFields at the end empties the bound sum and dates
// through their condition.
void JobView::clearJob() {
    number_->setValue(0);
    for (QLineEdit* e : {lines_[0], lines_[1], lines_[2], object_, week_})
        e->clear();
    for (QCheckBox* c : {measured_, noVat_, titled_})
        c->setChecked(false);
    for (ui::NumericEdit* e : {margin_, interimCount_, interimSum_, advanceCount_, advanceSum_})
        e->setValue(0);
    positions_->clearRows();
    refreshBoundFields();
    search_->setFocus();
}

// Missing lines are cleared and lines past the third are ignored: a list of two leaves the third
// line empty.
void JobView::setCustomerLines(const QStringList& lines) {
    for (int i = 0; i < 3; ++i)
        lines_[i]->setText(i < lines.size() ? lines[i] : QString());
}

// last_ takes every result, Ignored included, so lastDisplay reports the latest call even when the
// screen did not change. Ignored changes nothing; NotFound only zeroes the number, empties the
// bound fields and focuses the number field, leaving the other widgets as they were.
void JobView::apply(const JobDisplay& d) {
    last_ = d;
    switch (d.outcome) {
    case JobDisplay::Outcome::Ignored:
        return;
    case JobDisplay::Outcome::NotFound:
        number_->setValue(0);
        refreshBoundFields();
        number_->setFocus();
        return;
    case JobDisplay::Outcome::Shown:
        break;
    }
    // The number is set before the refresh so the bound fields compare against the displayed job.
    number_->setValue(double(d.jobNumber));
    refreshBoundFields();
    object_->setText(d.object);
    measured_->setChecked(d.measured);
    noVat_->setChecked(d.noVat);
    titled_->setChecked(d.titled);
    week_->setText(QString::number(d.week));

    // Rows are filled from 1 because row 0 is the heading; each grid is cleared first so rows of
    // the job before do not remain.
    interim_->clearRows();
    int r = 1;
    for (const auto& line : d.interim)
        interim_->setRowTexts(r++, line.cells(false));
    advance_->clearRows();
    r = 1;
    for (const auto& line : d.advance)
        advance_->setRowTexts(r++, line.cells(true));
    interimCount_->setValue(d.interimCount);
    interimSum_->setValue(d.interimSum);
    advanceCount_->setValue(d.advanceCount);
    advanceSum_->setValue(d.advanceSum);

    positions_->clearRows();
    r = 1;
    for (const auto& cells : d.positionRows)
        positions_->setRowTexts(r++, cells);
    // The row count includes the heading, so a count of 1 leaves only the heading row.
    positions_->setRowCount(d.positionRowCount);
    if (d.customerLines) setCustomerLines(*d.customerLines);
    margin_->setValue(d.margin);
    titles_->setEnabled(d.titled);
    // Browsing stays enabled from the first shown job on; only a Shown outcome reaches these
    // lines.
    next_->setEnabled(true);
    previous_->setEnabled(true);
    // Emitted last, so receivers find every widget already showing the job.
    emit jobDisplayed(d);
}

// The field shows the requested number while displayJob runs; apply then replaces it with the
// result, 0 when the job is not found.
void JobView::showJob(qint64 number, JobEntry entry) {
    number_->setValue(double(number));
    apply(displayJob(db_, ui::prompter(), state_, number, entry));
}

// The edit is committed first, then whatever number the field holds is loaded, 0 and negatives
// included.
void JobView::onJobNumberLeft() {
    number_->commit();
    showJob(qint64(number_->value()), JobEntry::ByNumber);
}

// neighbourJob returns 0 when the job table stands on no job, and nothing happens then; with no
// further job of the customer it returns the same job, which is displayed again.
void JobView::onNextJob() {
    const qint64 n = neighbourJob(db_, true);
    if (n > 0) showJob(n, JobEntry::NextJob);
}

void JobView::onPreviousJob() {
    const qint64 n = neighbourJob(db_, false);
    if (n > 0) showJob(n, JobEntry::PreviousJob);
}

// Opens every table the search window and the later display use, and cancels a position being
// edited so its unsaved entries are dropped before the search. The window is destroyed at the end
// of its block, before its answer is read from exchange_.
void JobView::onSearch() {
    exchange_->clear();
    for (const QString& h :
         {store::handles::customers, store::handles::jobs, store::handles::materials,
          store::handles::positions, store::handles::masterData, store::handles::serviceTexts,
          store::handles::openItems, store::handles::titles, store::handles::measureLines})
        db_.openTable(h);
    dbf::Table& pos = db_.position();
    if (pos.editing()) pos.cancel();
    {
        JobSearchWindow window(db_, exchange_, this);
        ui::runModal(window);
    }
    // The search window reads through handles of its own, so the position table still shows the
    // page's job when nothing was chosen.
    const qint64 n = exchange_->text().trimmed().toLongLong();
    // Text such as " 1234 " gives 1234; an empty or non-numeric text converts to 0 and the page
    // stays as it was.
    if (n == 0) return;
    showJob(n, JobEntry::Search);
}

// The shown customer lines and number are kept so a cancelled creation can restore them.
void JobView::onNewJob() {
    if (!askNewJob(ui::prompter())) return;
    const QStringList shownLines{lines_[0]->text(), lines_[1]->text(), lines_[2]->text()};
    const double shownNumber = number_->value();
    // The cleared first line serves as the mark: customerTaken fills it, so a line still empty
    // after the window means no job was created.
    lines_[0]->clear();
    openTablesForNewJob(db_);
    {
        JobCreateWindow window(db_, this);
        connect(&window, &JobCreateWindow::customerTaken, this, [this](qint64 n, const QStringList& lines) {
            number_->setValue(double(n));
            setCustomerLines(lines);
        });
        ui::runModal(window);
    }
    if (lines_[0]->text().isEmpty()) {
        // No job was created: the page goes on showing its job, customer included.
        if (number_->value() == shownNumber) setCustomerLines(shownLines);
        number_->setFocus();
        return;
    }
    // From here a job was created: the grid is emptied, the head shows the new job, and
    // prepareNewJob sets the job state and returns the marks that the check boxes and "&Titel"
    // mirror.
    positions_->clearRows();
    // The page shows the new job from here on: what was entered for it, nothing of the job before.
    showNewJobHead(qint64(number_->value()));
    const NewJobMarks marks = prepareNewJob(db_, state_, qint64(number_->value()));
    titled_->setChecked(marks.titled);
    titles_->setEnabled(marks.titled);
    measured_->setChecked(marks.measured);
    noVat_->setChecked(marks.noVat);
    emit newJobPrepared(marks);
}

// Clears the figures and invoice boxes, then takes OBJEKT and KW from the job table. While the
// table is in edit, the current record is read without a locate; otherwise the job is located by
// NR. Either way the values are used only when the record's NR equals the number.
void JobView::showNewJobHead(qint64 number) {
    for (ui::NumericEdit* e : {margin_, interimCount_, interimSum_, advanceCount_, advanceSum_})
        e->setValue(0);
    interim_->clearRows();
    advance_->clearRows();
    object_->clear();
    week_->clear();
    dbf::Table& jobs = db_.openTable(store::handles::jobs);
    // The short-circuit skips locate while editing, so the handle is not moved off the record
    // being entered.
    if (jobs.editing() || jobs.locate(store::jobs::NR, number)) {
        if (jobs.integer(store::jobs::NR) == number) {
            object_->setText(jobs.text(store::jobs::OBJEKT));
            week_->setText(QString::number(jobs.integer(store::jobs::KW)));
        }
    }
    refreshBoundFields();
}

// Opens the title window modally for the number in the field.
void JobView::onTitles() {
    TitleWindow window(db_, qint64(number_->value()), this);
    ui::runModal(window);
}

} // namespace orders
