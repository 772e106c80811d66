/*
 * Builds the Qt windows of the service-text feature: the "Leistungstexte" tab page, the
 * material-list window TForm31, the machine picker TForm68, the copy-number window TForm38, the
 * take-over picker TForm56 and the search chooser TForm53. The windows only gather input, set
 * focus and switch buttons on and off. Searches, totals, saving, deleting and copying are done by
 * the servicetexts functions and by MaterialList. Every window works on the database's current
 * service text (db.text()), so TForm31, TForm38 and TForm56 act on whatever record the page or a
 * search made current. TForm38 is opened only from inside copyText, through the callback onCopy
 * passes to it.
 */
#include "servicetexts/servicetextwindows.h"

#include "dbf/table.h"
#include "materials/materialwindows.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "text/marks.h"
#include "ui/datagrid.h"
#include "ui/dbfields.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/navigator.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace servicetexts {

namespace {
using ui::makeButton;
// Makes an edit bound to one field of t, owned by parent. The object name is set so that the
// page's name lookups and lockFields can find the edit later.
ui::DbEdit* bound(QWidget* parent, dbf::Table& t, const QString& field, const QString& name) {
    auto* e = new ui::DbEdit(&t, field, parent);
    e->setObjectName(name);
    return e;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TForm38

TextCopyWindow::TextCopyWindow(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    // Only the dialog flag and CustomizeWindowHint are set, so the title bar gets none of the
    // default buttons. The window is meant to be left through "Weiter".
    setObjectName(QStringLiteral("TForm38"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setStyleSheet(QStringLiteral("QDialog { background: yellow; }"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Geben Sie bitte die neue"), this));
    v->addWidget(new QLabel(QStringLiteral("Text-Nummer ein..."), this));
    number_ = new QLineEdit(this);
    number_->setObjectName("Edit1");
    v->addWidget(number_);
    auto* next = makeButton(this, "BitBtn1", QStringLiteral("Weiter"));
    v->addWidget(next);
    v->addWidget(new QLabel(QStringLiteral("Prüfung"), this));
    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar1");
    v->addWidget(progress_);
    // Each click checks the number as it reads at that moment, so a taken number can be changed
    // and tried again without reopening the window.
    connect(next, &QPushButton::clicked, this, ui::slot([this] { this->next(); }));
}

// takeNewTextNumber compares the entry with every text number and reports how far it has got. The
// range uses max(1, total) so an empty table (total 0) still gives a valid 0..1 bar. Taken sends
// focus back to the entry. Created accepts the dialog, which is what makes copyText's numberWindow
// callback return true. Empty leaves the window open with nothing changed.
void TextCopyWindow::next() {
    const NewNumber r = takeNewTextNumber(db_, ui::prompter(), number_->text(), [this](int done, int total) {
        progress_->setRange(0, std::max(1, total));
        progress_->setValue(done);
    });
    if (r == NewNumber::Taken) number_->setFocus();
    if (r == NewNumber::Created) accept();
}

// ---------------------------------------------------------------------------------------------
// TForm68

MachinePickWindow::MachinePickWindow(store::Database& db, MaterialList& list, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TForm68"));
    setWindowTitle(QStringLiteral("Maschinen-Datei"));
    // The table comes from the database, so the reference the chosen-record lambda keeps stays
    // valid after this constructor returns.
    dbf::Table& machines = db.openTable(store::handles::machines);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Maschinen-Datei"), this));
    grid_ = new ui::DataGrid(this);
    grid_->setObjectName("DBGrid1");
    grid_->setColumns({{store::machines::NR, {}},
                       {store::machines::KENNZEI, QStringLiteral("Kennzeichen")},
                       {store::machines::TEXT, QStringLiteral("Bezeichnung")},
                       {store::machines::STD_VK, QStringLiteral("Preis Std. €")}});
    grid_->setTable(&machines);
    grid_->setRowSelect(true);
    v->addWidget(grid_);
    auto* cancel = ui::makeCancelButton(this, "BitBtn1", QStringLiteral("Abbruch"));
    v->addWidget(cancel);
    // A chosen row writes the current machine into the current line of the caller's MaterialList
    // and then closes the picker. The caller sees the result only through that list.
    connect(grid_, &ui::DataGrid::recordChosen, this, ui::slot([this, &list, &machines] {
                list.takeMachine(machines);
                accept();
            }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// ---------------------------------------------------------------------------------------------
// TForm31

MaterialListWindow::MaterialListWindow(store::Database& db, QWidget* parent)
    : QDialog(parent), db_(db), list_(std::make_unique<MaterialList>(db)) {
    // list_ is built in the initialiser list, before this body runs, so its own TEXT2 handle,
    // already limited to the current text, is ready for the grid below.
    setObjectName(QStringLiteral("TForm31"));
    setWindowTitle(QStringLiteral("Material"));
    dbf::Table& text = db_.text();
    dbf::Table& lines = list_->lines();
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Leistungstext:"), this), 0, 0);
    // The number and short text come from the main text handle and are locked, so they only show
    // which text the list belongs to.
    auto* nr = bound(this, text, store::serviceTexts::TEXT_NR, "DBEdit1");
    auto* such = bound(this, text, store::serviceTexts::SUCH_TEX1, "DBEdit2");
    nr->setLocked(true);
    such->setLocked(true);
    g->addWidget(nr, 0, 1);
    g->addWidget(such, 0, 2, 1, 3);
    grid_ = new ui::DataGrid(this);
    grid_->setObjectName("DBGrid1");
    grid_->setColumns({{store::serviceTextMaterials::ART, {}},
                       {store::serviceTextMaterials::MAT_NR, QStringLiteral("Mat-/Masch-Nr")},
                       {store::serviceTextMaterials::TEXT, QStringLiteral("Text / Bezeichnung")},
                       {store::serviceTextMaterials::MENGE, QStringLiteral("Menge")},
                       {store::serviceTextMaterials::EINHEIT, QStringLiteral("ME")},
                       {store::serviceTextMaterials::EINKAUF, QStringLiteral("Einkauf")},
                       {store::serviceTextMaterials::PREIS, QStringLiteral("VK-Preis")}});
    grid_->setTable(&lines);
    grid_->setRowSelect(true);
    g->addWidget(grid_, 1, 0, 1, 6);
    // Art is kept apart from lineFields_ because it stays unlocked and decides whether the search
    // button is enabled. Upper case turns "m" into "M", the form searchEnabledFor and onSearch
    // compare with.
    art_ = bound(this, lines, store::serviceTextMaterials::ART, "DBEdit9");
    art_->setUpperCase(true);
    struct Def {
        QString field;
        const char* label;
        const char* name;
    };
    const Def defs[] = {{store::serviceTextMaterials::MAT_NR, "Mat-/Masch-Nr", "DBEdit3"},
                        {store::serviceTextMaterials::TEXT, "Bezeichnung", "DBEdit4"},
                        {store::serviceTextMaterials::MENGE, "Menge", "DBEdit5"},
                        {store::serviceTextMaterials::EINHEIT, "Einheit", "DBEdit6"},
                        {store::serviceTextMaterials::EINKAUF, "E-Einkauf", "DBEdit7"},
                        {store::serviceTextMaterials::PREIS, "E-Preis", "DBEdit8"}};
    g->addWidget(new QLabel(QStringLiteral("Art"), this), 2, 0);
    g->addWidget(art_, 3, 0);
    // Labels go in row 2 and edits in row 3, in columns 1 to 6. lineFields_ keeps the order of
    // defs, so index 2 is MENGE; the quantity handler and the focus calls rely on that index.
    int c = 1;
    for (const Def& d : defs) {
        auto* e = bound(this, lines, d.field, QString::fromLatin1(d.name));
        g->addWidget(new QLabel(QString::fromLatin1(d.label), this), 2, c);
        g->addWidget(e, 3, c++);
        lineFields_.push_back(e);
    }
    searchBtn_ = makeButton(this, "BitBtn6", QStringLiteral("..."));
    g->addWidget(searchBtn_, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Gesamt (netto / brutto)"), this), 5, 0);
    ek_ = new ui::NumericEdit(this);
    ek_->setObjectName("FnpNumericEdit1");
    vk_ = new ui::NumericEdit(this);
    vk_->setObjectName("FnpNumericEdit2");
    ek_->setReadOnly(true);
    vk_->setReadOnly(true);
    g->addWidget(ek_, 5, 1);
    g->addWidget(vk_, 5, 2);
    auto* row = new QHBoxLayout;
    endBtn_ = makeButton(this, "BitBtn1", QStringLiteral("&Ende"));
    newBtn_ = makeButton(this, "BitBtn2", QStringLiteral("&Neu"));
    editBtn_ = makeButton(this, "BitBtn3", QStringLiteral("&bearbeiten"));
    saveBtn_ = makeButton(this, "BitBtn4", QStringLiteral("&speichern"));
    deleteBtn_ = makeButton(this, "BitBtn5", QStringLiteral("&löschen"));
    for (auto* b : {endBtn_, newBtn_, editBtn_, saveBtn_, deleteBtn_})
        row->addWidget(b);
    g->addLayout(row, 6, 0, 1, 6);
    // Start state: line fields locked and Art open. Only Ende can be used, plus Neu when canAdd
    // allows it. The sums are shown with fallback, so a line without a sales price counts at EK x
    // factor.
    setLineFieldsLocked(true);
    art_->setLocked(false);
    editBtn_->setEnabled(false);
    saveBtn_->setEnabled(false);
    deleteBtn_->setEnabled(false);
    searchBtn_->setEnabled(false);
    newBtn_->setEnabled(list_->canAdd());
    showSums(list_->sums(true));

    // When searchEnabledFor gives no value, the search button keeps whatever state it had.
    connect(art_, &QLineEdit::editingFinished, this, [this] {
        if (const auto on = MaterialList::searchEnabledFor(art_->text().trimmed()))
            searchBtn_->setEnabled(*on);
    });
    // The quantity is committed first so that quantityLeft reads the new MENGE from the record and
    // not the previous value.
    connect(lineFields_[2], &QLineEdit::editingFinished, this, ui::slot([this] {
                lineFields_[2]->commit();
                list_->quantityLeft();
            }));
    // Picking a line allows bearbeiten and löschen. speichern and the search stay off until a line
    // is opened with Neu or bearbeiten.
    connect(grid_, &ui::DataGrid::recordChosen, this, [this] {
        editBtn_->setEnabled(true);
        deleteBtn_->setEnabled(true);
        endBtn_->setEnabled(true);
        newBtn_->setEnabled(true);
        saveBtn_->setEnabled(false);
        searchBtn_->setEnabled(false);
    });
    connect(newBtn_, &QPushButton::clicked, this, ui::slot([this] { onNew(); }));
    connect(editBtn_, &QPushButton::clicked, this, ui::slot([this] { onEdit(); }));
    connect(saveBtn_, &QPushButton::clicked, this, ui::slot([this] { onSave(); }));
    connect(deleteBtn_, &QPushButton::clicked, this, ui::slot([this] { onDelete(); }));
    connect(searchBtn_, &QPushButton::clicked, this, ui::slot([this] { onSearch(); }));
    connect(endBtn_, &QPushButton::clicked, this, ui::slot([this] { onEnd(); }));
}

// grid_ is a child widget and is deleted only by the QWidget destructor. That runs after list_,
// and the lines table it owns, has already been destroyed. Detaching here keeps the grid from
// holding a table that no longer exists during that gap.
MaterialListWindow::~MaterialListWindow() {
    grid_->setTable(nullptr);
}

double MaterialListWindow::shownEk() const {
    return ek_->value();
}
double MaterialListWindow::shownVk() const {
    return vk_->value();
}

void MaterialListWindow::showSums(const Totals& t) {
    ek_->setValue(t.ek);
    vk_->setValue(t.vk);
}

void MaterialListWindow::setLineFieldsLocked(bool locked) {
    for (auto* e : lineFields_)
        e->setLocked(locked);
}

// While a line is being entered, only Ende, speichern and the search button can be used.
void MaterialListWindow::lineButtons() {
    endBtn_->setEnabled(true);
    saveBtn_->setEnabled(true);
    searchBtn_->setEnabled(true);
    newBtn_->setEnabled(false);
    editBtn_->setEnabled(false);
    deleteBtn_->setEnabled(false);
}

void MaterialListWindow::onNew() {
    list_->newLine();
    setLineFieldsLocked(false);
    lineButtons();
}

// Focus goes to Menge (lineFields_[2]) because the quantity is the usual value to change on an
// existing line.
void MaterialListWindow::onEdit() {
    list_->editLine();
    setLineFieldsLocked(false);
    lineButtons();
    lineFields_[2]->setFocus();
}

// The first field that refuses its value stops the save. In that case nothing is posted, and the
// fields and buttons stay as they are so the entry can be corrected. Art is committed after the
// line fields, and the sums saveLine returns replace the shown totals.
void MaterialListWindow::onSave() {
    for (auto* e : lineFields_)
        if (!e->commit()) return;
    art_->commit();
    showSums(list_->saveLine());
    setLineFieldsLocked(true);
    endBtn_->setEnabled(true);
    newBtn_->setEnabled(true);
    editBtn_->setEnabled(false);
    saveBtn_->setEnabled(false);
    deleteBtn_->setEnabled(false);
    searchBtn_->setEnabled(false);
}

// deleteLine gives no value when the question is declined; the sums and buttons then stay
// unchanged.
void MaterialListWindow::onDelete() {
    if (const auto sums = list_->deleteLine(ui::prompter())) {
        showSums(*sums);
        endBtn_->setEnabled(true);
        newBtn_->setEnabled(true);
        editBtn_->setEnabled(false);
        saveBtn_->setEnabled(false);
        deleteBtn_->setEnabled(false);
        searchBtn_->setEnabled(false);
    }
}

// Art is committed so the record holds what was typed. "M" opens the material picker, whose choice
// goes into takeMaterial. "G" opens the machine picker. Any other Art opens nothing. In every case
// focus then moves to Menge.
void MaterialListWindow::onSearch() {
    art_->commit();
    const QString art = art_->text().trimmed();
    if (art == QLatin1String("M")) {
        materials::MaterialPickWindow w(
            db_, [this](dbf::Table& m) { list_->takeMaterial(m); }, this);
        ui::runModal(w);
    } else if (art == QLatin1String("G")) {
        MachinePickWindow w(db_, *list_, this);
        ui::runModal(w);
    }
    lineFields_[2]->setFocus();
}

// finish gives a value only for a text opened with "&bearbeiten". result_ keeps it for the page,
// which reads it after the modal run.
void MaterialListWindow::onEnd() {
    result_ = list_->finish();
    accept();
}

// ---------------------------------------------------------------------------------------------
// TForm56

ServiceTextPickWindow::ServiceTextPickWindow(store::Database& db, QWidget* parent,
                                             std::function<void(const materials::PositionValues&)> takeOver)
    : QDialog(parent), db_(db), takeOver_(std::move(takeOver)) {
    setObjectName(QStringLiteral("TForm56"));
    setWindowTitle(QStringLiteral("Leistungstexte"));
    db_.text().close(); // the grid stays empty until a search opens the table again
    auto* g = new QGridLayout(this);
    number_ = new QLineEdit(this);
    number_->setObjectName("Edit1");
    // The entry is forced to upper case as it is typed. textEdited is not emitted by setText, so
    // the replacement does not call this handler again.
    connect(number_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) number_->setText(t.toUpper());
    });
    short_ = new QLineEdit(this);
    short_->setObjectName("Edit2");
    auto* numberBtn = makeButton(this, "BitBtn3", QStringLiteral("Suchen"));
    auto* shortBtn = makeButton(this, "BitBtn4", QStringLiteral("Suchen"));
    g->addWidget(new QLabel(QStringLiteral("Text-Nummer:"), this), 0, 0);
    g->addWidget(number_, 0, 1);
    g->addWidget(numberBtn, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Kurz-Text:"), this), 1, 0);
    g->addWidget(short_, 1, 1);
    g->addWidget(shortBtn, 1, 2);
    grid_ = new ui::DataGrid(this);
    grid_->setObjectName("DBGrid1");
    grid_->setColumns({{store::serviceTexts::TEXT_NR, QStringLiteral("Nummer")},
                       {store::serviceTexts::ME, {}},
                       {store::serviceTexts::SUCH_TEX1, QStringLiteral("Text1")},
                       {store::serviceTexts::SUCH_TEX2, QStringLiteral("Text2")}});
    grid_->setTable(&db_.text());
    grid_->setEnabled(false);
    g->addWidget(grid_, 2, 0, 1, 3);
    auto* take = makeButton(this, "BitBtn1", QStringLiteral("&Übernahme"));
    auto* cancel = ui::makeCancelButton(this, "BitBtn2", QStringLiteral("Abbrechen"));
    g->addWidget(take, 3, 1);
    g->addWidget(cancel, 3, 2);
    connect(numberBtn, &QPushButton::clicked, this, ui::slot([this] { searchNumber(); }));
    connect(shortBtn, &QPushButton::clicked, this, ui::slot([this] { searchShortText(); }));
    connect(take, &QPushButton::clicked, this, ui::slot([this] { this->takeOver(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// found_ is only ever set to true here. Once a search has succeeded, a later search that fails
// leaves it set.
void ServiceTextPickWindow::searchNumber() {
    if (pickerSearch(db_, store::serviceTexts::TEXT_NR, number_->text())) found_ = true;
}

void ServiceTextPickWindow::searchShortText() {
    if (pickerSearch(db_, store::serviceTexts::SUCH_TEX1, short_->text())) found_ = true;
}

// Nothing is taken unless some search succeeded and takeOverServiceText yields values. With a
// callback, the values go to it; without one, they are written into the positions handle. The
// dialog is accepted in every case, including when nothing was taken.
void ServiceTextPickWindow::takeOver() {
    if (found_)
        if (const auto v = takeOverServiceText(db_.text())) {
            if (takeOver_)
                takeOver_(*v);
            else
                v->writeInto(db_.openTable(store::handles::positions));
        }
    accept();
}

// ---------------------------------------------------------------------------------------------
// TForm53

SearchChooserWindow::SearchChooserWindow(store::Database& db, QWidget* parent) : QDialog(parent) {
    // Each button runs its search window modally and then closes the chooser, whatever that window
    // returned. db is captured by reference, so it has to outlive the chooser.
    setObjectName(QStringLiteral("TForm53"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Suchen nach..."), this));
    auto* material = makeButton(this, "BitBtn1", QStringLiteral("&Material"));
    auto* text = makeButton(this, "BitBtn2", QStringLiteral("&Leistungstext"));
    v->addWidget(material);
    v->addWidget(text);
    connect(material, &QPushButton::clicked, this, ui::slot([this, &db] {
                materials::MaterialSearchWindow w(db, this);
                ui::runModal(w);
                accept();
            }));
    connect(text, &QPushButton::clicked, this, ui::slot([this, &db] {
                // No callback is passed, so a take-over from here writes straight into the
                // positions handle.
                ServiceTextPickWindow w(db, this);
                ui::runModal(w);
                accept();
            }));
}

// ---------------------------------------------------------------------------------------------
// Tab page "Leistungstexte"

ServiceTextPage::ServiceTextPage(store::Database& db, QWidget* parent) : QWidget(parent), db_(db) {
    // Both the service-text handle and the material-list handle are opened before any widget is
    // bound to them.
    dbf::Table& t = db_.openTable(store::handles::serviceTexts);
    db_.openTable(store::handles::serviceTextMaterials);
    auto* v = new QVBoxLayout(this);
    auto* s = new QHBoxLayout;
    number_ = new QLineEdit(this);
    number_->setObjectName("Edit10");
    searchBtn_ = makeButton(this, "BitBtn25", QStringLiteral("Suchen"));
    short_ = new QLineEdit(this);
    short_->setObjectName("Edit7");
    shortBtn_ = makeButton(this, "BitBtn49", QStringLiteral("Suchen"));
    s->addWidget(new QLabel(QStringLiteral("Text-Nr"), this));
    s->addWidget(number_);
    s->addWidget(searchBtn_);
    s->addWidget(new QLabel(QStringLiteral("Kurz-Text"), this));
    s->addWidget(short_);
    s->addWidget(shortBtn_);
    v->addLayout(s);
    grid_ = new ui::DataGrid(this);
    grid_->setObjectName("DBGrid2");
    grid_->setColumns({{store::serviceTexts::TEXT_NR, QStringLiteral("Text-Nr.")},
                       {store::serviceTexts::ME, {}, 45},
                       {store::serviceTexts::SUCH_TEX1, QStringLiteral("Kurz-Text"), 220},
                       {store::serviceTexts::LO_VOR, QStringLiteral("Zeit-Vorg.")},
                       {store::serviceTexts::LOHN_VK, QStringLiteral("VK (Lohn)")},
                       {store::serviceTexts::LOHN_EK, QStringLiteral("EK (Lohn)")},
                       {store::serviceTexts::MAT_VK, QStringLiteral("VK (Mat.)")},
                       {store::serviceTexts::MAT_EK, QStringLiteral("EK (Mat.)")},
                       {store::serviceTexts::MASCH_VK, QStringLiteral("VK (Masch.)")},
                       {store::serviceTexts::MASCH_EK, QStringLiteral("EK (Masch.)")},
                       {store::serviceTexts::FREMD_VK, QStringLiteral("VK (Fremdl.)")},
                       {store::serviceTexts::FREMD_EK, QStringLiteral("EK (Fremdl.)")}});
    grid_->setTable(&t);
    grid_->setRowSelect(true);
    v->addWidget(grid_, 1);

    auto* f = new QGridLayout;
    struct Def {
        QString field;
        const char* name;
        int row, col;
    };
    // fields_ keeps the order of defs. fields_.front() is the text number (TEXT_NR), and
    // fields_[6] is the material cost (MAT_EK), which onMaterial focuses.
    const Def defs[] = {
        {store::serviceTexts::TEXT_NR, "DBEdit67", 0, 1},  {store::serviceTexts::SUCH_TEX1, "DBEdit74", 0, 3},
        {store::serviceTexts::ME, "DBEdit68", 1, 1},       {store::serviceTexts::LO_VOR, "DBEdit69", 2, 1},
        {store::serviceTexts::LOHN_EK, "DBEdit70", 4, 1},  {store::serviceTexts::LOHN_VK, "DBEdit71", 4, 2},
        {store::serviceTexts::MAT_EK, "DBEdit72", 5, 1},   {store::serviceTexts::MAT_VK, "DBEdit73", 5, 2},
        {store::serviceTexts::MASCH_EK, "DBEdit94", 6, 1}, {store::serviceTexts::MASCH_VK, "DBEdit95", 6, 2},
        {store::serviceTexts::FREMD_EK, "DBEdit96", 7, 1}, {store::serviceTexts::FREMD_VK, "DBEdit97", 7, 2}};
    for (const Def& d : defs) {
        auto* e = bound(this, t, d.field, QString::fromLatin1(d.name));
        // All twelve fields start locked. The entry unlocks only the eight listed in lockFields.
        e->setLocked(true);
        f->addWidget(e, d.row, d.col);
        fields_.push_back(e);
    }
    f->addWidget(new QLabel(QStringLiteral("Text-Nr."), this), 0, 0);
    f->addWidget(new QLabel(QStringLiteral("Such-Text"), this), 0, 2);
    f->addWidget(new QLabel(QStringLiteral("ME / Lang-Text"), this), 1, 0);
    f->addWidget(new QLabel(QStringLiteral("Vorgabe"), this), 2, 0);
    f->addWidget(new QLabel(QStringLiteral("Minuten/Einheit"), this), 2, 2);
    f->addWidget(new QLabel(QStringLiteral("Netto  /  Brutto"), this), 3, 1);
    const char* rows[] = {"Lohn", "Material", "Maschinen", "Fremdleistungen", "Gesamt"};
    for (int i = 0; i < 5; ++i)
        f->addWidget(new QLabel(QString::fromLatin1(rows[i]), this), 4 + i, 0);
    ekTotal_ = new ui::NumericEdit(this);
    ekTotal_->setObjectName("FnpNumericEdit2");
    vkTotal_ = new ui::NumericEdit(this);
    vkTotal_->setObjectName("FnpNumericEdit3");
    ekTotal_->setReadOnly(true);
    vkTotal_->setReadOnly(true);
    f->addWidget(ekTotal_, 8, 1);
    f->addWidget(vkTotal_, 8, 2);
    memo_ = new ui::DbMemo(&t, store::serviceTexts::TEXT2, this);
    memo_->setObjectName("DBMemo3");
    memo_->setLocked(true);
    memo_->setMaximumHeight(90);     // the list above keeps the height
    f->addWidget(memo_, 1, 2, 1, 2); // "Minuten/Einheit" stands below it, after the minutes
    jumbo_ = new QRadioButton(QStringLiteral("JUMBO (Material usw. hinterlegt)"), this);
    jumbo_->setObjectName("RadioButton1");
    // With auto-exclusion off, this single radio button is not tied to any other button. The click
    // handler always sets it checked, so a click never clears it; only selectText, from the
    // record's MATERIAL mark, can uncheck it.
    jumbo_->setAutoExclusive(false);
    f->addWidget(jumbo_, 9, 0, 1, 3);
    v->addLayout(f);
    auto* b = new QHBoxLayout;
    navigator_ = new ui::Navigator(this);
    navigator_->setObjectName("DBNavigator4");
    navigator_->setTable(&t);
    b->addWidget(navigator_);
    newBtn_ = makeButton(this, "BitBtn26", QStringLiteral("&neu"));
    editBtn_ = makeButton(this, "BitBtn27", QStringLiteral("&bearbeiten"));
    saveBtn_ = makeButton(this, "BitBtn28", QStringLiteral("&speichern"));
    deleteBtn_ = makeButton(this, "BitBtn29", QStringLiteral("&löschen"));
    materialBtn_ = makeButton(this, "BitBtn30", QStringLiteral("&Material"));
    copyBtn_ = makeButton(this, "BitBtn53", QStringLiteral("&Kopieren"));
    for (auto* x : {newBtn_, editBtn_, saveBtn_, deleteBtn_, materialBtn_, copyBtn_}) {
        b->addWidget(x);
        // Only "&neu" starts enabled; the other buttons wait for a text to be chosen or entered.
        x->setEnabled(x == newBtn_);
    }
    v->addLayout(b);
    scratch_ = new ui::StringGrid(6, 2, this);
    scratch_->setObjectName("StringAlignGrid5");
    scratch_->hide();

    connect(number_, &QLineEdit::editingFinished, this, ui::slot([this] { numberLeft(); }));
    connect(searchBtn_, &QPushButton::clicked, this, ui::slot([this] { numberButton(); }));
    connect(short_, &QLineEdit::editingFinished, this, ui::slot([this] { shortTextLeft(); }));
    connect(grid_, &ui::DataGrid::recordChosen, this, ui::slot([this] { selectText(); }));
    // Looks a field up by object name and returns the first field, the text number, when no name
    // matches.
    auto field = [this](const char* name) {
        for (auto* e : fields_)
            if (e->objectName() == QLatin1String(name)) return e;
        return fields_.front();
    };
    // The minutes are committed first so that minutesLeft reads them from the record. minutesLeft
    // returns nothing, so the shown totals are not changed here.
    connect(field("DBEdit69"), &QLineEdit::editingFinished, this, ui::slot([this, field] {
                field("DBEdit69")->commit();
                minutesLeft(db_);
            }));
    // labourCostLeft may give no totals; in that case the shown "Gesamt" stays as it was.
    connect(field("DBEdit70"), &QLineEdit::editingFinished, this, ui::slot([this, field] {
                field("DBEdit70")->commit();
                if (const auto t = labourCostLeft(db_)) showTotals(*t);
            }));
    // Both material fields share one handler. n points to a string literal, so capturing it by
    // value stays valid for the life of the connection.
    for (const char* n : {"DBEdit72", "DBEdit73"})
        connect(field(n), &QLineEdit::editingFinished, this, ui::slot([this, field, n] {
                    field(n)->commit();
                    showTotals(materialLeft(db_));
                }));
    connect(jumbo_, &QRadioButton::clicked, this, [this] {
        jumbo_->setChecked(true);
        // The button has just been set checked, so this always enables "&Material".
        materialBtn_->setEnabled(jumbo_->isChecked());
    });
    connect(newBtn_, &QPushButton::clicked, this, ui::slot([this] { onNew(); }));
    connect(editBtn_, &QPushButton::clicked, this, ui::slot([this] { onEdit(); }));
    connect(saveBtn_, &QPushButton::clicked, this, ui::slot([this] { onSave(); }));
    connect(deleteBtn_, &QPushButton::clicked, this, ui::slot([this] { onDelete(); }));
    connect(materialBtn_, &QPushButton::clicked, this, ui::slot([this] { onMaterial(); }));
    connect(copyBtn_, &QPushButton::clicked, this, ui::slot([this] { onCopy(); }));
    // "Gesamt" follows the text the page shows, however it became current (list, navigator,
    // search, "&neu").
    connect(&db_.text(), &dbf::Table::cursorMoved, this, [this] { ui::guarded([this] { showCurrentTotals(); }); });
    // Shows the totals once at start, because no cursor move may follow before the page is first
    // seen.
    ui::guarded([this] { showCurrentTotals(); });
}

double ServiceTextPage::ekTotal() const {
    return ekTotal_->value();
}
double ServiceTextPage::vkTotal() const {
    return vkTotal_->value();
}

void ServiceTextPage::showTotals(const Totals& t) {
    ekTotal_->setValue(t.ek);
    vkTotal_->setValue(t.vk);
}

// Each field is also enabled, so the fields onCopy disabled become usable again on the next entry
// or lock.
void ServiceTextPage::lockFields(bool locked) {
    // The eight fields the entry unlocks; the machine and subcontract values stay as they are.
    static const QStringList names{"DBEdit67", "DBEdit68", "DBEdit69", "DBEdit70",
                                   "DBEdit71", "DBEdit72", "DBEdit73", "DBEdit74"};
    for (auto* e : fields_)
        if (names.contains(e->objectName())) {
            e->setLocked(locked);
            e->setEnabled(true);
        }
    memo_->setLocked(locked);
    memo_->setEnabled(true);
}

// Back to the start state: all fields locked and only "&neu" usable.
void ServiceTextPage::setControlsAfterPageChange() {
    lockFields(true);
    for (auto* b : {newBtn_, editBtn_, saveBtn_, deleteBtn_, materialBtn_, copyBtn_})
        b->setEnabled(b == newBtn_);
}

// An empty entry is ignored. "&Material" is enabled before the search, so it stays on even when no
// text matches. A failed whole-number search moves focus to the search button.
void ServiceTextPage::numberLeft() {
    if (number_->text().isEmpty()) return;
    materialBtn_->setEnabled(true);
    if (!findTextNumber(db_, number_->text())) searchBtn_->setFocus();
    showCurrentTotals();
}

// Unlike leaving the field, the button also searches with an empty entry, which goes to the first
// text. On failure, focus returns to the entry.
void ServiceTextPage::numberButton() {
    if (!number_->text().isEmpty()) materialBtn_->setEnabled(true);
    if (!searchTextNumber(db_, number_->text())) number_->setFocus();
    showCurrentTotals();
}

void ServiceTextPage::shortTextLeft() {
    if (short_->text().isEmpty()) return;
    if (!findShortText(db_, short_->text())) shortBtn_->setFocus();
    showCurrentTotals();
}

// Zeros are shown when the handle is closed, as TForm56 leaves it, and when the table is neither
// being edited nor on a record number above zero. A new text being entered is in edit mode, so its
// totals are computed even before it has a record number.
void ServiceTextPage::showCurrentTotals() {
    // "Gesamt" belongs to the text the page shows, whichever way it became current.
    dbf::Table& t = db_.text();
    showTotals(t.isOpen() && (t.editing() || t.recNo() > 0) ? allTotals(t) : Totals{});
}

// The JUMBO mark is read from the record's MATERIAL field through text::isYes. Choosing a text
// enables bearbeiten, löschen, Material and Kopieren.
void ServiceTextPage::selectText() {
    dbf::Table& t = db_.text();
    if (!t.isOpen()) return;
    jumbo_->setChecked(text::isYes(t.text(store::serviceTexts::MATERIAL)));
    showTotals(allTotals(t));
    for (auto* b : {editBtn_, deleteBtn_, materialBtn_, copyBtn_})
        b->setEnabled(true);
}

// newText comes first so that the totals and the unlocked fields refer to the new record. The
// other buttons are left as they were.
void ServiceTextPage::onNew() {
    newText(db_);
    showCurrentTotals();
    lockFields(false);
    saveBtn_->setEnabled(true);
    materialBtn_->setEnabled(true);
    fields_.front()->setFocus();
}

// bearbeiten and löschen are switched off while the text is open, so they cannot act on a record
// that is half changed.
void ServiceTextPage::onEdit() {
    editText(db_);
    lockFields(false);
    saveBtn_->setEnabled(true);
    materialBtn_->setEnabled(true);
    editBtn_->setEnabled(false);
    deleteBtn_->setEnabled(false);
    fields_.front()->setFocus();
}

// All twelve bound fields are committed, and the first one that refuses stops the save with
// everything still open. saveText stores the JUMBO mark from the radio button. It returns labour
// plus material totals, which replace the shown "Gesamt".
void ServiceTextPage::onSave() {
    for (auto* e : fields_)
        if (!e->commit()) return;
    showTotals(saveText(db_, jumbo_->isChecked()));
    lockFields(true);
    newBtn_->setEnabled(true);
    editBtn_->setEnabled(false);
    saveBtn_->setEnabled(false);
    materialBtn_->setEnabled(false);
}

// Whether the text was deleted is not used here; update() only repaints, and the buttons keep
// their state.
void ServiceTextPage::onDelete() {
    deleteText(db_, ui::prompter());
    update();
}

// The window gives totals only for a text opened with bearbeiten. When the text is still in Edit
// state, focus goes to the material cost field (fields_[6]) so the values the list wrote can be
// checked.
void ServiceTextPage::onMaterial() {
    MaterialListWindow w(db_, this);
    ui::runModal(w);
    if (const auto t = w.result()) showTotals(*t);
    if (db_.text().state() == dbf::State::Edit) fields_[6]->setFocus();
}

// The callback opens TForm38 and reports true only when that window accepted, that is when a new
// text was created. focusEdit receives copyText's answer to its closing question.
void ServiceTextPage::onCopy() {
    bool focusEdit = false;
    const bool copied = copyText(
        db_, ui::prompter(),
        [this] {
            TextCopyWindow w(db_, this);
            return ui::runModal(w) == QDialog::Accepted;
        },
        &focusEdit);
    if (!copied) return;
    // After a copy, every button except speichern is usable.
    for (auto* b : {newBtn_, editBtn_, deleteBtn_, copyBtn_, materialBtn_})
        b->setEnabled(true);
    saveBtn_->setEnabled(false);
    lockFields(true);
    static const QStringList names{"DBEdit67", "DBEdit68", "DBEdit69", "DBEdit70",
                                   "DBEdit71", "DBEdit72", "DBEdit73", "DBEdit74"};
    // The eight entry fields and the memo are disabled on top of being locked; the next lockFields
    // call enables them again.
    for (auto* e : fields_)
        if (names.contains(e->objectName())) e->setEnabled(false);
    memo_->setEnabled(false);
    if (focusEdit) editBtn_->setFocus();
}

} // namespace servicetexts
