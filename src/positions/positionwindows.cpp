/*
 * Builds four dialogs over the jobs and positions tables: the per-position calculation (TForm7),
 * the job editor with its repricing boxes (TForm12), the customer step of a job copy (TForm35) and
 * the small insert-position prompt (TForm55). Controls are either bound to a table field, writing
 * into the record the handle stands on, or free numeric edits. Before any action a window commits
 * its bound edits and stops if one refuses. The calculation window passes each input it leaves to
 * a Calculation and redraws every number from it. The copy window leaves choosing the customer to
 * CopyCustomer and unlocks Übernehmen only once a customer is taken.
 */
#include "positions/positionwindows.h"

#include "customers/customerwindows.h"
#include "orders/jobwindows.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "text/marks.h"
#include "ui/dbfields.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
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

namespace positions {

namespace {

// Creates an edit bound to one field of the given table; without a name it is called "DBEdit"
// followed by the field name.
ui::DbEdit* bound(QWidget* parent, dbf::Table* table, const QString& field, const QString& name = {}) {
    auto* e = new ui::DbEdit(table, field, parent);
    e->setObjectName(name.isEmpty() ? QStringLiteral("DBEdit") + field : name);
    return e;
}

// Same as bound for memo fields, with the object name prefix "DBMemo" and the height capped at 70
// so a long text does not stretch the window.
ui::DbMemo* boundMemo(QWidget* parent, dbf::Table* table, const QString& field, const QString& name = {}) {
    auto* m = new ui::DbMemo(table, field, parent);
    m->setObjectName(name.isEmpty() ? QStringLiteral("DBMemo") + field : name);
    m->setMaximumHeight(70);
    return m;
}

// An unbound numeric edit; the decimals default to 2, which every caller in this file uses.
ui::NumericEdit* numeric(QWidget* parent, const QString& name, int decimals = 2) {
    auto* e = new ui::NumericEdit(parent);
    e->setObjectName(name);
    e->setDecimals(decimals);
    return e;
}

// Commits every DbEdit child in the order findChildren returns them and stops at the first that
// refuses, so edits after it stay uncommitted and the caller abandons its action.
bool commitAll(QWidget* window) {
    for (auto* e : window->findChildren<ui::DbEdit*>())
        if (!e->commit()) return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TForm7

namespace {

// The controls of one row: "Netto €", "Faktor", "Deck. €", "Selbstko. €", "Brutto €", "Diff. €", "in %".
struct RowNumbers {
    // Row caption shown in column 0 of the number grid.
    const char* label;
    // Keys into fields_ for the seven columns, in the order of the headings row.
    int net, factor, cover, prime, gross, diff, percent;
};
// Order must match the rows array in showValues (labour, material, machines, foreign, total),
// which pairs both by index; e.g. index 1 sends material net to field 9 and its factor to field
// 10.
constexpr RowNumbers kRows[] = {
    {"Lohn", 3, 4, 5, 33, 6, 7, 8},
    {"Material", 9, 10, 11, 34, 12, 13, 14},
    {"Maschinen", 21, 22, 23, 35, 24, 25, 26},
    {"Fremdleistungen", 27, 28, 29, 36, 30, 31, 32},
    {"Gesamt", 15, 16, 17, 37, 18, 19, 20},
};

} // namespace

// Lays out a read-only head showing the current position, then a grid of 37 numeric edits keyed 1
// to 37: minutes and wage as 1 and 2, and five rows of seven as listed in kRows.
CalculationWindow::CalculationWindow(store::Database& db, QWidget* parent)
    : QDialog(parent), db_(db), calc_(Calculation::open(db)) {
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(QStringLiteral("Kalkulation Position"));
    // The head edits are bound to whatever position record the positions handle stands on when the
    // window opens.
    dbf::Table* p = &db_.openTable(store::handles::positions);
    auto* layout = new QVBoxLayout(this);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Tit./Pos."), this), 0, 0);
    auto* pair = new QHBoxLayout;
    // Created before the number pair but placed only in grid row 2, below them.
    auto* memo = boundMemo(this, p, store::positions::TEXT);
    memo->setLocked(true);
    memo->setReadOnly(true);
    for (const QString& f : {store::positions::TIT_NR, store::positions::POSITION}) {
        auto* e = bound(this, p, f);
        e->setLocked(true);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        pair->addWidget(e);
    }
    head->addLayout(pair, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Mat./Text-Nr"), this), 1, 0);
    auto* number = bound(this, p, store::positions::TEXT_NR);
    number->setLocked(true);
    number->setReadOnly(true);
    number->setFocusPolicy(Qt::NoFocus);
    head->addWidget(number, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Text"), this), 2, 0);
    memo->setFocusPolicy(Qt::NoFocus);
    head->addWidget(memo, 2, 1);
    layout->addLayout(head);

    auto* work = new QGridLayout;
    // Each numeric edit is stored in fields_ under its number; every later access goes through
    // that number, so a number missing from kRows would leave its slot unset.
    auto addField = [&](int n, int row, int column, int decimals = 2) {
        auto* e = numeric(this, QStringLiteral("FnpNumericEdit%1").arg(n), decimals);
        fields_[n] = e;
        work->addWidget(e, row, column);
        return e;
    };
    work->addWidget(new QLabel(QStringLiteral("Vorgabe je Einheit"), this), 0, 0);
    addField(1, 0, 1);
    work->addWidget(new QLabel(QStringLiteral("Minuten"), this), 0, 2);
    work->addWidget(new QLabel(QStringLiteral("Stunden-Lohn"), this), 1, 0);
    addField(2, 1, 1);
    work->addWidget(new QLabel(QStringLiteral("€"), this), 1, 2);
    const QStringList headings{QStringLiteral("Netto €"),  QStringLiteral("Faktor"),
                               QStringLiteral("Deck. €"),  QStringLiteral("Selbstko. €"),
                               QStringLiteral("Brutto €"), QStringLiteral("Diff. €"),
                               QStringLiteral("in %")};
    for (int c = 0; c < headings.size(); ++c)
        work->addWidget(new QLabel(headings[c], this), 2, c + 1);
    // Number rows start at grid row 3, under the minutes row, the wage row and the headings in row
    // 2.
    int row = 3;
    for (const RowNumbers& r : kRows) {
        work->addWidget(new QLabel(QString::fromUtf8(r.label), this), row, 0);
        // Same order as the headings, so column c + 1 of each row lines up with heading c.
        const int numbers[] = {r.net, r.factor, r.cover, r.prime, r.gross, r.diff, r.percent};
        for (int c = 0; c < 7; ++c)
            addField(numbers[c], row, c + 1);
        ++row;
    }
    layout->addLayout(work);
    // Computed fields of the labour, material and total rows (other than the prime cost) are
    // read-only and skipped by Tab.
    for (int n : {5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}) {
        fields_[n]->setReadOnly(true);
        fields_[n]->setFocusPolicy(Qt::NoFocus);
    }

    auto* take = ui::makeButton(this, QStringLiteral("BitBtnUebernehmen"), QStringLiteral("&Übernehmen"));
    auto* cancel =
        ui::makeCancelButton(this, QStringLiteral("BitBtnAbbrechen"), QStringLiteral("&Abbrechen"));
    layout->addLayout(ui::makeButtonRow({take, cancel}));

    // Only these ten fields run a rule when left: minutes, wage and the net and factor inputs of
    // labour, material, machines and foreign work; all other fields change only through
    // showValues.
    for (int n : {1, 2, 3, 4, 9, 10, 21, 22, 27, 28})
        connect(fields_[n], &QLineEdit::editingFinished, this, ui::slot([this, n] { fieldLeft(n); }));
    connect(take, &QPushButton::clicked, this, ui::slot([this] { onTakeOver(); }));
    connect(cancel, &QPushButton::clicked, this, ui::slot([this] { onCancel(); }));

    // Fills every field from the calculation before the first focus lands on the minutes field.
    showValues();
    fields_[1]->setFocus();
}

// Returns nullptr for a number that has no field, which fieldLeft treats as nothing to do.
ui::NumericEdit* CalculationWindow::field(int number) const {
    auto it = fields_.find(number);
    return it == fields_.end() ? nullptr : it->second;
}

// Commits the left field, hands its value to the matching rule of calc_, then redraws every field,
// so derived values such as cover, gross and difference follow at once.
void CalculationWindow::fieldLeft(int number) {
    ui::NumericEdit* f = field(number);
    if (!f) return;
    f->commit();
    const double v = f->value();
    switch (number) {
    case 1:
        calc_.minutesLeft(v);
        break;
    case 2:
        calc_.wageLeft(v);
        break;
    case 3:
        calc_.labourNetLeft(v);
        break;
    case 4:
        calc_.labourFactorLeft(v);
        break;
    case 9:
        calc_.materialNetLeft(v);
        break;
    case 10:
        calc_.materialFactorLeft(v);
        break;
    // Field 24 has no rule of its own when left, so its typed gross is copied into calc_.machine
    // here, together with the factor, before the net rule runs.
    case 21:
        // The machine rule reads the factor and the (typed) gross as their fields hold them.
        fields_[22]->commit();
        fields_[24]->commit();
        calc_.machine.factor = fields_[22]->value();
        calc_.machine.gross = fields_[24]->value();
        calc_.machineNetLeft(v);
        break;
    case 22:
        calc_.machineFactorLeft(v);
        break;
    // Foreign work takes net and factor together, so leaving either commits both and passes the
    // pair.
    case 27:
    case 28:
        fields_[27]->commit();
        fields_[28]->commit();
        calc_.foreignLeft(fields_[27]->value(), fields_[28]->value());
        break;
    default:
        // Unknown numbers return before showValues, so nothing is redrawn.
        return;
    }
    showValues();
}

// Overwrites every field, typed ones included, with the values held in calc_; kRows[i] gives the
// field numbers for rows[i].
void CalculationWindow::showValues() {
    fields_[1]->setValue(calc_.minutes);
    fields_[2]->setValue(calc_.wage);
    const CalcRow* rows[] = {&calc_.labour, &calc_.material, &calc_.machine, &calc_.foreign, &calc_.total};
    for (int i = 0; i < 5; ++i) {
        const RowNumbers& n = kRows[i];
        const CalcRow& r = *rows[i];
        fields_[n.net]->setValue(r.net);
        fields_[n.factor]->setValue(r.factor);
        fields_[n.cover]->setValue(r.cover);
        fields_[n.prime]->setValue(r.prime);
        fields_[n.gross]->setValue(r.gross);
        fields_[n.diff]->setValue(r.diff);
        fields_[n.percent]->setValue(r.percent);
    }
    // Fields 4 and 10 take the factors from calc_.factors, replacing the row factors the loop has
    // just written.
    fields_[4]->setValue(calc_.factors.lk);
    fields_[10]->setValue(calc_.factors.mk);
    // Field 16 is the total row's factor slot, filled by the loop above and emptied here.
    fields_[16]->clear(); // the total row has no factor
}

// Writes the calculation into the current position record, then closes accepted; cancelling closes
// without calling takeOver.
void CalculationWindow::onTakeOver() {
    calc_.takeOver(db_.openTable(store::handles::positions));
    done(Accepted);
}

void CalculationWindow::onCancel() {
    done(Rejected);
}

// ---------------------------------------------------------------------------------------------
// TForm12

JobEditWindow::JobEditWindow(store::Database& db, qint64 jobNumber, QWidget* parent)
    : QDialog(parent), db_(db), job_(jobNumber) {
    // Puts the jobs handle on the job, binds the job fields, builds both repricing boxes and
    // leaves the record in edit state for the life of the window.
    setObjectName(QStringLiteral("TForm12"));
    setWindowTitle(QStringLiteral("Auftrag bearbeiten"));
    dbf::Table& jobs = db_.openTable(store::handles::jobs);
    // Locates only when the handle stands on another job; the result of locate is not checked.
    if (jobs.integer(store::jobs::NR) != job_) jobs.locate(store::jobs::NR, job_);
    dbf::Table* j = &jobs;
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    int row = 0;
    auto label = [&](const QString& text, int r, int c = 0) {
        form->addWidget(new QLabel(text, this), r, c);
    };
    // Job edits enter edit mode themselves when typed into, and carry no tooltip.
    auto edit = [&](const QString& field) {
        auto* e = bound(this, j, field);
        e->setAutoEdit(true);
        e->setToolTip(QString());
        return e;
    };

    label(QStringLiteral("Auftrags-Nr"), row);
    auto* nr = edit(store::jobs::NR);
    // Number and customer are shown but cannot be changed here.
    nr->setEnabled(false);
    form->addWidget(nr, row, 1);
    label(QStringLiteral("Kunde"), row, 2);
    auto* customer = edit(store::jobs::KUNDE);
    customer->setEnabled(false);
    form->addWidget(customer, row++, 3);
    label(QStringLiteral("Objekt"), row);
    form->addWidget(edit(store::jobs::OBJEKT), row++, 1, 1, 3);
    form->addWidget(edit(store::jobs::OBJEKT2), row++, 1, 1, 3);
    label(QStringLiteral("Zahlung"), row);
    form->addWidget(edit(store::jobs::ZA_BED), row++, 1, 1, 3);
    label(QStringLiteral("Ausführung ca."), row);
    auto* week = edit(store::jobs::KW);
    week->setToolTip(QStringLiteral("Kalenderwoche, wann die Ausführung erfolgen soll"));
    form->addWidget(week, row, 1);
    label(QStringLiteral("KW"), row++, 2);
    label(QStringLiteral("Zusatztext"), row);
    auto* extra = boundMemo(this, j, store::jobs::ZU_TEXT);
    extra->setAutoEdit(true);
    form->addWidget(extra, row++, 1, 1, 3);
    label(QStringLiteral("Name"), row);
    form->addWidget(edit(store::jobs::L_NAME), row++, 1, 1, 3);
    label(QStringLiteral("Strasse"), row);
    form->addWidget(edit(store::jobs::L_STRASSE), row++, 1, 1, 3);
    label(QStringLiteral("PLZ / Ort"), row);
    form->addWidget(edit(store::jobs::L_PLZ), row, 1);
    form->addWidget(edit(store::jobs::L_ORT), row++, 2, 1, 2);
    label(QStringLiteral("Angebot am:"), row);
    form->addWidget(edit(store::jobs::ANG_DAT), row, 1);
    label(QStringLiteral("Auftrag erteilt:"), row, 2);
    form->addWidget(edit(store::jobs::AUF_DAT), row++, 3);
    label(QStringLiteral("End-Rechnung am:"), row);
    form->addWidget(edit(store::jobs::RE_DAT), row++, 1);
    label(QStringLiteral("Ausführung:"), row);
    auto* execution = boundMemo(this, j, store::jobs::AUSFUEHR);
    execution->setAutoEdit(true);
    form->addWidget(execution, row++, 1, 1, 3);
    measured_ = new QCheckBox(QStringLiteral("Aufmass"), this);
    measured_->setObjectName(QStringLiteral("CheckBoxAufmass"));
    measured_->setToolTip(QStringLiteral("Übernahme der Mengen aus dem Aufmaß bei den Positionen"));
    titled_ = new QCheckBox(QStringLiteral("Titel"), this);
    titled_->setObjectName(QStringLiteral("CheckBoxTitel"));
    titled_->setToolTip(QStringLiteral("Angebot / Rechnung nach Titeln unterteilen"));
    noVat_ = new QCheckBox(QStringLiteral("o.MWSt (§13b)"), this);
    noVat_->setObjectName(QStringLiteral("CheckBoxMwst"));
    noVat_->setToolTip(QStringLiteral("Steuerschuldnerschaft des Leistungsempfängers gem. § 13b UStG"));
    form->addWidget(measured_, row, 1);
    form->addWidget(titled_, row, 2);
    form->addWidget(noVat_, row++, 3);
    layout->addLayout(form);

    auto* box = new QGroupBox(QStringLiteral("Gesamt-Kalkulation ändern"), this);
    auto* boxLayout = new QHBoxLayout(box);
    auto* percent = new QGroupBox(QStringLiteral("Auf-/Abschlag in %"), box);
    auto* pl = new QGridLayout(percent);
    markup_ = numeric(percent, QStringLiteral("FnpNumericEditAufschlag"));
    discount_ = numeric(percent, QStringLiteral("FnpNumericEditAbschlag"));
    pl->addWidget(new QLabel(QStringLiteral("Aufschlag"), percent), 0, 0);
    pl->addWidget(markup_, 0, 1);
    pl->addWidget(new QLabel(QStringLiteral("%"), percent), 0, 2);
    pl->addWidget(new QLabel(QStringLiteral("Abschlag"), percent), 1, 0);
    pl->addWidget(discount_, 1, 1);
    pl->addWidget(new QLabel(QStringLiteral("%"), percent), 1, 2);
    auto* byPercent =
        ui::makeButton(percent, QStringLiteral("BitBtnAusfuehrenProzent"), QStringLiteral("Ausführen"));
    pl->addWidget(byPercent, 2, 1);
    auto* euro = new QGroupBox(QStringLiteral("Auf-/Abschlag in €"), box);
    auto* el = new QGridLayout(euro);
    oldTotal_ = numeric(euro, QStringLiteral("FnpNumericEditAlteSumme"));
    oldTotal_->setReadOnly(true);
    newTotal_ = numeric(euro, QStringLiteral("FnpNumericEditNeueSumme"));
    el->addWidget(new QLabel(QStringLiteral("Alte Gesamt-Summe"), euro), 0, 0);
    el->addWidget(oldTotal_, 0, 1);
    el->addWidget(new QLabel(QStringLiteral("€"), euro), 0, 2);
    el->addWidget(new QLabel(QStringLiteral("Neue Gesamt-Summe"), euro), 1, 0);
    el->addWidget(newTotal_, 1, 1);
    el->addWidget(new QLabel(QStringLiteral("€"), euro), 1, 2);
    auto* byTotal = ui::makeButton(euro, QStringLiteral("BitBtnAusfuehrenEuro"), QStringLiteral("Ausführen"));
    el->addWidget(byTotal, 2, 1);
    boxLayout->addWidget(percent);
    boxLayout->addWidget(euro);
    layout->addWidget(box);

    auto* confirm = ui::makeButton(this, QStringLiteral("BitBtnUebernehmen"), QStringLiteral("Übernehmen"));
    auto* cancel = ui::makeCancelButton(this, QStringLiteral("BitBtnAbbrechen"), QStringLiteral("Abbrechen"));
    layout->addLayout(ui::makeButtonRow({confirm, cancel}));

    connect(byPercent, &QPushButton::clicked, this, ui::slot([this] { onRepriceByPercent(); }));
    connect(byTotal, &QPushButton::clicked, this, ui::slot([this] { onRepriceToTotal(); }));
    connect(confirm, &QPushButton::clicked, this, ui::slot([this] { onConfirm(); }));
    connect(cancel, &QPushButton::clicked, this, ui::slot([this] { onCancel(); }));

    // Opening: the marks from the job, the old total, and the record in edit state.
    measured_->setChecked(jobs.integer(store::jobs::AUFMASS) == 1);
    // AUFMASS is read as the integer 1, while TITEL and MWST are yes/no texts read through
    // text::isYes.
    titled_->setChecked(text::isYes(jobs.text(store::jobs::TITEL)));
    noVat_->setChecked(text::isYes(jobs.text(store::jobs::MWST)));
    oldTotal_->setValue(jobs.number(store::jobs::G_BETRAG));
    // Bound edits write into this open edit; onCancel reverts it and onConfirm posts it.
    if (!jobs.editing()) jobs.edit();
}

// Puts the handle back on the job and reopens the edit after a repricing, restoring what the
// constructor set up for the bound edits and onConfirm.
void JobEditWindow::editAgain() {
    dbf::Table& jobs = db_.openTable(store::handles::jobs);
    if (jobs.integer(store::jobs::NR) != job_) jobs.locate(store::jobs::NR, job_);
    if (!jobs.editing()) jobs.edit();
}

// Commits both percentages, then every bound edit so typed job data is stored before the positions
// are repriced.
void JobEditWindow::onRepriceByPercent() {
    markup_->commit();
    discount_->commit();
    if (!commitAll(this)) return;
    const RepriceResult r = repriceByPercent(db_, ui::prompter(), job_, markup_->value(), discount_->value());
    // On refusal or No the focus returns to the markup and the job is not reopened.
    if (!r.done) {
        markup_->setFocus();
        return;
    }
    // Hands the repriced position rows to whoever shows the positions.
    emit positionsRepriced(r.rows);
    editAgain();
}

// The reprice is called even for a new total of 0; the check below only decides where focus goes
// afterwards.
void JobEditWindow::onRepriceToTotal() {
    newTotal_->commit();
    if (!commitAll(this)) return;
    const RepriceResult r = repriceToTotal(db_, ui::prompter(), job_, oldTotal_->value(), newTotal_->value());
    if (newTotal_->value() == 0) {
        newTotal_->setFocus();
        return;
    }
    if (r.done) {
        emit positionsRepriced(r.rows);
        // The new G_BETRAG becomes the old total, so a second run scales from it; e.g. 1000 raised
        // to 1200 shows 1200 as the old total next time.
        oldTotal_->setValue(r.total);
    }
    editAgain();
}

// Commits the bound edits, writes the three marks into the job and posts; if the job cannot be
// found the window closes rejected without posting.
void JobEditWindow::onConfirm() {
    if (!commitAll(this)) return;
    dbf::Table& jobs = db_.openTable(store::handles::jobs);
    if (jobs.integer(store::jobs::NR) != job_ && !jobs.locate(store::jobs::NR, job_)) {
        done(Rejected);
        return;
    }
    if (!jobs.editing()) jobs.edit();
    // AUFMASS is stored as 1 or 0, TITEL and MWST as yes/no texts, mirroring how the constructor
    // reads them.
    jobs.setInteger(store::jobs::AUFMASS, measured_->isChecked() ? 1 : 0);
    jobs.setText(store::jobs::TITEL, text::yesNo(titled_->isChecked()));
    jobs.setText(store::jobs::MWST, text::yesNo(noVat_->isChecked()));
    jobs.post();
    done(Accepted);
}

// Discards the open edit of the job, undoing typed changes, then closes rejected.
void JobEditWindow::onCancel() {
    dbf::Table& jobs = db_.openTable(store::handles::jobs);
    if (jobs.editing()) jobs.cancel();
    done(Rejected);
}

// Routes Escape and the close box through onCancel, so the edit is cancelled there as well.
void JobEditWindow::reject() {
    onCancel();
}

// ---------------------------------------------------------------------------------------------
// TForm35

JobCopyWindow::JobCopyWindow(store::Database& db, qint64 newJob, QWidget* parent)
    : QDialog(parent), db_(db), customer_(db, ui::prompter(), newJob) {
    // Binds the job fields to the new job and starts the check boxes from its marks; the customer
    // is chosen through customer_.
    setObjectName(QStringLiteral("TForm35"));
    setWindowTitle(QStringLiteral("Auftrag kopieren"));
    dbf::Table& jobs = db_.openTable(store::handles::jobs);
    // Locates only when the handle stands on another job; the result is not checked.
    if (jobs.integer(store::jobs::NR) != newJob) jobs.locate(store::jobs::NR, newJob);
    dbf::Table* j = &jobs;
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Kunde:"), this));
    search_ =
        ui::makeUpperCaseEdit(this, QStringLiteral("Edit1"), QStringLiteral("Name des Kunden eingeben"));
    top->addWidget(search_);
    auto* list = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("..."),
                                QStringLiteral("Suchmaske aufrufen"));
    auto* newCustomer = ui::makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("neu"),
                                       QStringLiteral("Neuen Kunden anlegen"));
    top->addWidget(list);
    top->addWidget(newCustomer);
    top->addStretch();
    layout->addLayout(top);

    grid_ = orders::makeCustomerList(this);
    layout->addWidget(grid_);

    auto* form = new QGridLayout;
    auto edit = [&](const char* name, const QString& field) {
        auto* e = bound(this, j, field, QString::fromLatin1(name));
        e->setAutoEdit(true); // the new job is posted; typing changes it again
        return e;
    };
    // addJobFields returns the edit that receives focus once a customer is taken.
    object_ = orders::addJobFields(form, this, edit);
    titled_ = new QCheckBox(QStringLiteral("Titel"), this);
    titled_->setObjectName(QStringLiteral("CheckBox2"));
    measured_ = new QCheckBox(QStringLiteral("Aufmass"), this);
    measured_->setObjectName(QStringLiteral("CheckBox1"));
    noVat_ = new QCheckBox(QStringLiteral("Keine MWSt"), this);
    noVat_->setObjectName(QStringLiteral("CheckBox3"));
    form->addWidget(titled_, 4, 0);
    form->addWidget(measured_, 5, 0);
    form->addWidget(new QLabel(QStringLiteral("(Übernahme als Menge bei den Auftrags-Positionen)"), this), 5,
                    1, 1, 3);
    form->addWidget(noVat_, 6, 0);
    form->addWidget(new QLabel(QStringLiteral("Zusatztext"), this), 7, 0);
    auto* memo = boundMemo(this, j, store::jobs::ZU_TEXT, QStringLiteral("DBMemo1"));
    memo->setAutoEdit(true);
    form->addWidget(memo, 7, 1, 1, 3);
    orders::addDeliveryAddress(form, this, edit);
    layout->addLayout(form);

    confirm_ = ui::makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Übernehmen"));
    // Stays disabled until afterTaking runs, so confirm is only reachable after a customer was
    // taken.
    confirm_->setEnabled(false);
    auto* cancel = ui::makeCancelButton(this, QStringLiteral("BitBtn4"), QStringLiteral("Abbrechen"));
    layout->addLayout(ui::makeButtonRow({confirm_, cancel}));

    // The check boxes start with the source's marks, which the copy wrote into the new job.
    measured_->setChecked(jobs.integer(store::jobs::AUFMASS) == 1);
    // Read the same way as in TForm12: TITEL and MWST as yes/no texts.
    titled_->setChecked(text::isYes(jobs.text(store::jobs::TITEL)));
    noVat_->setChecked(text::isYes(jobs.text(store::jobs::MWST)));

    // The search field, the row click and the new-customer button are the three ways to take a
    // customer; each ends in afterTaking.
    connect(search_, &QLineEdit::editingFinished, this, ui::slot([this] { onSearchFieldLeft(); }));
    connect(list, &QPushButton::clicked, this, ui::slot([this] { onListButton(); }));
    connect(newCustomer, &QPushButton::clicked, this, ui::slot([this] { onNewCustomer(); }));
    connect(grid_, &ui::StringGrid::rowChosen, this, ui::slot([this](int row) { onRow(row); }));
    connect(confirm_, &QPushButton::clicked, this, ui::slot([this] { onConfirm(); }));
    connect(cancel, &QPushButton::clicked, this, ui::slot([this] { onCancel(); }));
}

// Does nothing unless CopyCustomer reports a customer taken; then publishes its lines, unlocks
// Übernehmen and moves the focus on.
void JobCopyWindow::afterTaking() {
    if (!customer_.taken()) return;
    emit customerTaken(customer_.customerLines());
    confirm_->setEnabled(true);
    object_->setFocus();
}

void JobCopyWindow::onSearchFieldLeft() {
    // A blank search field is ignored; the untrimmed text is passed on.
    if (search_->text().trimmed().isEmpty()) return;
    if (customer_.searchLeft(search_->text())) afterTaking();
}

void JobCopyWindow::onListButton() {
    // Rows are written from 1 on, so row 0 is never filled by the search.
    grid_->clearRows();
    int r = 1;
    for (const QStringList& row : customer_.list(search_->text()))
        grid_->setRowTexts(r++, row);
}

void JobCopyWindow::onRow(int row) {
    // Column 0 holds KUNDE, the first cell of each row from CopyCustomer::list.
    const QString key = grid_->cell(0, row);
    if (key.trimmed().isEmpty()) return;
    if (customer_.rowClicked(key)) afterTaking();
}

void JobCopyWindow::onNewCustomer() {
    // Nothing happens unless the question is answered Yes.
    if (!ui::prompter().ask(QStringLiteral("Neuen Kunden anlegen ?"))) return;
    dbf::Table& k = db_.openTable(store::handles::customers);
    {
        // Scoped so the window is destroyed before the customers handle is read below.
        customers::NewCustomerWindow window(db_, this);
        ui::runModal(window);
    }
    // The key is taken from the record the customers handle stands on after the window, and is
    // empty when it stands on no record or past the end.
    const QString key = k.recNo() > 0 && !k.eof() ? k.text(store::customers::KUNDE).trimmed() : QString();
    search_->setText(key);
    // No key clears the search field and returns the focus to it.
    if (key.isEmpty()) {
        search_->setFocus();
        return;
    }
    // If the key cannot be located, no customer is offered.
    if (!k.locate(store::customers::KUNDE, key, {false, true})) return;
    if (customer_.offer(key)) afterTaking();
}

void JobCopyWindow::onConfirm() {
    // Commits the bound edits first; a refusal keeps the window open. confirm then posts the three
    // marks to the new job.
    if (!commitAll(this)) return;
    customer_.confirm(measured_->isChecked(), titled_->isChecked(), noVat_->isChecked());
    done(Accepted);
}

void JobCopyWindow::onCancel() {
    // The new job keeps what was written so far; a change typed but not posted is posted.
    dbf::Table& jobs = db_.openTable(store::handles::jobs);
    // Posts only when the job is being edited and every bound edit commits; otherwise the window
    // closes with nothing posted.
    if (jobs.editing() && commitAll(this)) jobs.post();
    done(Rejected);
}

// Escape and the close box take the same path as Abbrechen.
void JobCopyWindow::reject() {
    onCancel();
}

// ---------------------------------------------------------------------------------------------
// TForm55

InsertPositionWindow::InsertPositionWindow(store::Database& db, PositionEntryLogic& logic, int record,
                                           QWidget* parent)
    : QDialog(parent), logic_(logic), record_(record) {
    setObjectName(QStringLiteral("TForm55"));
    // Yellow background with autofill so the small prompt stands out.
    setPalette(QPalette(QColor(Qt::yellow)));
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Nummer der zwischenzufügenden Position:"), this));
    // Bound to POSITION of the current position record, so the typed number is written into that
    // record on commit.
    number_ = bound(this, &db.openTable(store::handles::positions), store::positions::POSITION);
    number_->setAutoEdit(true);
    layout->addWidget(number_);
    auto* ok = ui::makeButton(this, QStringLiteral("BitBtnOK"), QStringLiteral("OK"));
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, ui::slot([this] { onOk(); }));
    number_->setFocus();
}

// Commits the typed number, moves the logic's position handle to record_ if needed and reads
// POSITION back from there; if insertAt refuses, the window stays open with focus on the number.
void InsertPositionWindow::onOk() {
    if (!number_->commit()) return;
    dbf::Table& p = logic_.position();
    if (p.recNo() != record_) p.goTo(record_);
    // The integer field is narrowed to int before it is handed to insertAt.
    const int n = int(p.integer(store::positions::POSITION));
    if (!logic_.insertAt(record_, n)) {
        number_->setFocus();
        return;
    }
    done(Accepted);
}

} // namespace positions
