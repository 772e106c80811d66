/*
 * Builds the Qt dialogs and the tab page that work on the material file: the search window of the
 * position entry, a pick window, the number window for copies, the DATANORM options, discount and
 * import windows, and the tab page "Material". All of them read and move the database's material
 * table handle, so a record found by one search becomes the current record for the memo, the bound
 * edits and the take-over. Search fields search when left and their buttons search on click,
 * through the rules in materialfile. Long scans and imports pump events from progress callbacks.
 * The tab page keeps button states and field locks in step with the table's edit state.
 */
#include "materials/materialwindows.h"

#include "backup/backupwindow.h"
#include "dbf/table.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "text/format.h"
#include "ui/datagrid.h"
#include "ui/dbfields.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/navigator.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace materials {

namespace {

using ui::makeButton;
QLineEdit* makeEdit(QWidget* parent, const QString& name, bool upper = false, const QString& hint = {}) {
    // For upper, ui::makeUpperCaseEdit takes the name and hint itself. A plain edit gets a tool
    // tip only when the hint is not empty.
    if (upper) return ui::makeUpperCaseEdit(parent, name, hint);
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (!hint.isEmpty()) e->setToolTip(hint);
    return e;
}

// A field left by the user (editingFinished also fires on Enter, which moves on anyway).
template <class F> void onLeave(QLineEdit* e, QObject* ctx, F f) {
    // The connection uses ctx as its context, so Qt drops it when ctx is destroyed.
    QObject::connect(e, &QLineEdit::editingFinished, ctx, ui::slot(f));
}

// A search field whose leaving searches the whole text, beside its own search button for the
// beginning of it. A click on that button leaves the field too: then the button's search runs
// alone, and no "not found" of the leaving search swallows the click.
template <class F> void onLeaveUnlessTo(QLineEdit* e, QPushButton* ownButton, QObject* ctx, F f) {
    QObject::connect(e, &QLineEdit::editingFinished, ctx, ui::slot([ownButton, f] {
                         // This relies on the own button already holding focus when the field
                         // reports being left; leaving toward any other widget still searches.
                         if (QApplication::focusWidget() == ownButton) return;
                         f();
                     }));
}

// The override cursor is restored whenever the scope ends, including when an exception unwinds it.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TForm5

MaterialSearchWindow::MaterialSearchWindow(store::Database& db, QWidget* parent,
                                           std::function<void(const PositionValues&)> takeOver)
    : QDialog(parent), db_(db), takeOver_(std::move(takeOver)) {
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Material-Datei"));
    auto* g = new QGridLayout(this);
    number_ =
        makeEdit(this, "Edit1", true,
                 QStringLiteral("Anfang Material-Nummer eingeben und dann auf Such-Button klicken, oder kpl. "
                                "Material-Nr eingeben und TAB-Taste drücken."));
    word_ = makeEdit(this, "Edit2", true,
                     QStringLiteral("Anfang SUCHWORT eingeben und auf nebenstehenden SUCH-Button klicken."));
    shortText_ = makeEdit(this, "Edit4");
    longText_ =
        makeEdit(this, "Edit3", false,
                 QStringLiteral("Text nach dem gesucht werden soll eingeben und auf rechten Such-Button "
                                "klicken. ACHTUNG! Die Suche ist sehr zeitaufwendig, da alle Texte "
                                "durchsucht werden müssen!"));
    numberButton_ = makeButton(this, "BitBtn3", QStringLiteral("Suchen"));
    wordButton_ = makeButton(this, "BitBtn4", QStringLiteral("Suchen"));
    shortButton_ = makeButton(this, "BitBtn6", QStringLiteral("Suchen"));
    longButton_ = makeButton(this, "BitBtn5", QStringLiteral("Suchen"));
    const QStringList labels{QStringLiteral("Material-Nr.:"), QStringLiteral("Suchwort:"),
                             QStringLiteral("Kurz-Text:"), QStringLiteral("Lang-Text:")};
    // The three arrays are read together: grid row i gets label i, edit i and button i.
    QLineEdit* edits[] = {number_, word_, shortText_, longText_};
    QPushButton* buttons[] = {numberButton_, wordButton_, shortButton_, longButton_};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(new QLabel(labels[i], this), i, 0);
        g->addWidget(edits[i], i, 1);
        g->addWidget(buttons[i], i, 2);
    }
    // The read-only memo shows TEXT_M of the current record. It spans rows 1 to 3 of column 3,
    // beside the search fields.
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("Memo1");
    memo_->setReadOnly(true);
    g->addWidget(new QLabel(QStringLiteral("Lang-Text"), this), 0, 3);
    g->addWidget(memo_, 1, 3, 3, 1);
    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar1");
    g->addWidget(new QLabel(QStringLiteral("Fortschritt:"), this), 4, 0);
    g->addWidget(progress_, 4, 1, 1, 3);
    grid_ = ui::makeListGrid(this, "StringAlignGrid1", 5, 200);
    grid_->setColumn(0, QStringLiteral("NR"), 110);
    grid_->setColumn(1, QStringLiteral("Bezeichnung"), 395);
    grid_->setColumn(2, QStringLiteral("VK-Preis"), 70, Qt::AlignRight);
    grid_->setColumn(3, QStringLiteral("EK-Preis"), 70, Qt::AlignRight);
    grid_->setColumn(4, QStringLiteral("Suchwort"), 105);
    g->addWidget(grid_, 5, 0, 1, 4);
    takeButton_ = makeButton(this, "BitBtn1", QStringLiteral("&Übernahme"));
    // Stays disabled until chooseRow finds the material of a clicked row.
    takeButton_->setEnabled(false);
    auto* cancel = ui::makeCancelButton(this, "BitBtn2", QStringLiteral("&Abbrechen"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(takeButton_);
    row->addWidget(cancel);
    g->addLayout(row, 6, 0, 1, 4);

    connect(numberButton_, &QPushButton::clicked, this, ui::slot([this] { searchNumber(true); }));
    connect(wordButton_, &QPushButton::clicked, this, ui::slot([this] { searchWord(true); }));
    connect(shortButton_, &QPushButton::clicked, this, ui::slot([this] { searchShortText(true); }));
    connect(longButton_, &QPushButton::clicked, this, ui::slot([this] { searchLongText(); }));
    // Unlike the other two fields, leaving toward the number button still runs the whole-number
    // search. A miss there only moves focus to the button, with no message, so the click that
    // follows still runs the button's search.
    onLeave(number_, this, [this] {
        if (!number_->text().isEmpty()) searchNumber(false);
    });
    onLeaveUnlessTo(word_, wordButton_, this, [this] {
        if (!word_->text().isEmpty()) searchWord(false);
    });
    onLeaveUnlessTo(shortText_, shortButton_, this, [this] {
        if (!shortText_->text().isEmpty()) searchShortText(false);
    });
    // Typing a long text empties the other search fields, so leaving them afterwards starts no
    // search of their own.
    connect(longText_, &QLineEdit::textEdited, this, [this] {
        number_->clear();
        word_->clear();
        shortText_->clear();
    });
    connect(grid_, &ui::StringGrid::rowChosen, this, ui::slot([this](int r) { chooseRow(r); }));
    connect(takeButton_, &QPushButton::clicked, this, ui::slot([this] { takeOverSelected(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Row 0 holds the headings, so rows start at 1. The description column shows TEXT_S when
// shortTextAsDescription is set, which only the long-text search does, and TEXT_M otherwise.
void MaterialSearchWindow::fill(const std::vector<MaterialRow>& rows, bool shortTextAsDescription) {
    grid_->clearRows();
    int r = 1;
    for (const MaterialRow& m : rows)
        grid_->setRowTexts(r++, {m.matNr, shortTextAsDescription ? m.textS : m.textM, text::money(m.vk),
                                 text::money(m.ek), m.suchwort});
}

// Reads the handle at its current record, so it must run after a search or a row choice has
// positioned it.
void MaterialSearchWindow::showMemo() {
    memo_->setPlainText(db_.material().text(store::materials::TEXT_M));
}

bool MaterialSearchWindow::run(const SearchRule& rule, const QString& text) {
    // rowCount() - 1 leaves out the heading row. For a rule with limit 0, such as
    // entry::shortTextExit, the list is left alone and only the memo follows the found record.
    const SearchResult r = search(db_, rule, text, grid_->rowCount() - 1);
    if (!r.found) return false;
    if (rule.limit > 0) fill(r.rows);
    showMemo();
    return true;
}

void MaterialSearchWindow::searchNumber(bool button) {
    // The button uses a prefix match and moves focus into the list on a hit. Leaving the field
    // uses a prefix match too, through entry::numberExit.
    if (run(button ? entry::numberButton : entry::numberExit, number_->text())) {
        if (button) grid_->setFocus();
    } else if (button) {
        ui::prompter().error(notFoundText());
    } else {
        // A missed exit search moves focus to the button without a message, so the user can go on
        // with the button's prefix search.
        numberButton_->setFocus();
    }
}

void MaterialSearchWindow::searchWord(bool button) {
    if (!run(button ? entry::searchWordButton : entry::searchWordExit, word_->text()))
        ui::prompter().error(notFoundText());
}

void MaterialSearchWindow::searchShortText(bool button) {
    if (!run(button ? entry::shortTextButton : entry::shortTextExit, shortText_->text()))
        ui::prompter().error(notFoundText());
}

void MaterialSearchWindow::searchLongText() {
    // An empty long text starts no scan.
    if (longText_->text().isEmpty()) return;
    WaitCursor wait;
    // The button stays disabled while the scan pumps events. Only non-input events are processed,
    // so clicks made during the scan are not handled until it ends.
    longButton_->setEnabled(false);
    // std::max keeps the range valid for an empty table. done from searchLongText is on the same
    // record scale.
    progress_->setRange(0, std::max(1, db_.openTable(store::handles::materials).recordCount()));
    const LongTextResult r = materials::searchLongText(
        db_, QStringLiteral("MATNR"), longText_->text(), grid_->rowCount() - 1, [this](int done, int) {
            progress_->setValue(done);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        });
    progress_->reset();
    longButton_->setEnabled(true);
    fill(r.rows, true);
    // matches counts every hit, so the message appears only when nothing matched at all, not when
    // the list merely filled up.
    if (r.matches == 0) ui::prompter().error(notFoundText());
}

void MaterialSearchWindow::chooseRow(int row) {
    // Column 0 holds the material number. An empty cell finds nothing and disables the take-over.
    const QString nr = grid_->cell(0, row);
    const bool found = selectMaterialRow(db_, nr);
    takeButton_->setEnabled(found);
    if (found) showMemo();
}

void MaterialSearchWindow::takeOverSelected() {
    // grid_->row() is the row last chosen. The dialog closes in every case, but values are handed
    // over only when that number is found and the located record has a number.
    const QString nr = grid_->cell(0, grid_->row());
    dbf::Table& m = db_.openTable(store::handles::materials);
    m.selectOrder(QStringLiteral("MATNR.NDX"));
    if (!nr.isEmpty() && m.locate(store::materials::MAT_NR, nr, {true, false}) &&
        !m.text(store::materials::MAT_NR).isEmpty()) {
        // Built after the locate has moved the handle, so it reflects the chosen material. Without
        // a takeOver_ callback, the values go straight into the positions table.
        const PositionValues v = takeOverMaterial(db_);
        if (takeOver_)
            takeOver_(v);
        else
            v.writeInto(db_.openTable(store::handles::positions));
    }
    accept();
}

// ---------------------------------------------------------------------------------------------
// TForm32

MaterialPickWindow::MaterialPickWindow(store::Database& db, std::function<void(dbf::Table&)> onOk,
                                       QWidget* parent)
    : QDialog(parent), db_(db), onOk_(std::move(onOk)) {
    setObjectName(QStringLiteral("TForm32"));
    setWindowTitle(QStringLiteral("Material suchen"));
    // The grid and the locked DbEdits below all get this same handle, so every locate here changes
    // the record they show.
    dbf::Table& m = db_.openTable(store::handles::materials);
    auto* g = new QGridLayout(this);
    number_ = makeEdit(this, "Edit1");
    word_ = makeEdit(this, "Edit2");
    short_ = makeEdit(this, "Edit3");
    numberBtn_ = makeButton(this, "BitBtn3", QStringLiteral("Suchen"));
    wordBtn_ = makeButton(this, "BitBtn4", QStringLiteral("Suchen"));
    shortBtn_ = makeButton(this, "BitBtn5", QStringLiteral("Suchen"));
    g->addWidget(new QLabel(QStringLiteral("Mat.-Nr.:"), this), 0, 0);
    g->addWidget(number_, 0, 1);
    g->addWidget(numberBtn_, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Suchwort:"), this), 1, 0);
    g->addWidget(word_, 1, 1);
    g->addWidget(wordBtn_, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Kurz-Text:"), this), 2, 0);
    g->addWidget(short_, 2, 1);
    g->addWidget(shortBtn_, 2, 2);
    grid_ = new ui::DataGrid(this);
    grid_->setObjectName("DBGrid1");
    grid_->setColumns({{store::materials::MAT_NR, QStringLiteral("Mat.-Nr.")},
                       {store::materials::TEXT_S, QStringLiteral("Text")},
                       {store::materials::EK_PREIS, QStringLiteral("EK o.MWSt")},
                       {store::materials::VK_PREIS, QStringLiteral("VK o.MWSt")},
                       {store::materials::LIEFER, QStringLiteral("Lieferant")}});
    grid_->setTable(&m);
    grid_->setRowSelect(true);
    g->addWidget(grid_, 3, 0, 1, 3);
    int col = 0;
    for (const QString& f : {store::materials::MAT_NR, store::materials::TEXT_S, store::materials::EK_PREIS,
                             store::materials::VK_PREIS}) {
        auto* e = new ui::DbEdit(&m, f, this);
        // Names run DBEdit1 to DBEdit4 in the order of the four fields.
        e->setObjectName(QStringLiteral("DBEdit%1").arg(col + 1));
        e->setLocked(true);
        g->addWidget(e, 4, col++);
    }
    okBtn_ = makeButton(this, "BitBtn1", QStringLiteral("OK"));
    okBtn_->setEnabled(false);
    auto* cancel = ui::makeCancelButton(this, "BitBtn2", QStringLiteral("Abbruch"));
    g->addWidget(okBtn_, 5, 1);
    g->addWidget(cancel, 5, 2);
    onLeave(number_, this, [this] { numberLeft(); });
    onLeave(word_, this, [this] { wordLeft(); });
    onLeave(short_, this, [this] { shortLeft(); });
    connect(numberBtn_, &QPushButton::clicked, this, ui::slot([this] { numberButton(); }));
    connect(wordBtn_, &QPushButton::clicked, this, ui::slot([this] { wordButton(); }));
    connect(shortBtn_, &QPushButton::clicked, this, ui::slot([this] { shortButton(); }));
    connect(okBtn_, &QPushButton::clicked, this, ui::slot([this] { ok(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // OK becomes usable either by choosing a grid record or by a successful locate. Only a missed
    // number exit disables it again.
    connect(grid_, &ui::DataGrid::recordChosen, this, [this] { okBtn_->setEnabled(true); });
}

// The text is trimmed before matching. fromFirst moves to the first record before locating, and
// only the short-text button passes it. A hit enables OK; a miss leaves OK as it was.
bool MaterialPickWindow::locate(const QString& order, const QString& field, const QString& text, Match match,
                                bool fromFirst) {
    dbf::Table& m = db_.openTable(store::handles::materials);
    m.selectOrder(order);
    if (fromFirst) m.first();
    const bool found = m.locate(field, text.trimmed(), {match == Match::Prefix, match == Match::Whole});
    if (found) okBtn_->setEnabled(true);
    return found;
}

void MaterialPickWindow::numberLeft() {
    // Empty fields just pass focus along, in the order number, search word, short text.
    if (number_->text().isEmpty()) {
        word_->setFocus();
        return;
    }
    if (locate(QStringLiteral("MATNR"), store::materials::MAT_NR, number_->text(), Match::Whole)) {
        okBtn_->setFocus();
    } else {
        ui::prompter().error(notFoundText());
        // Only this path takes OK back, so a wrong number cannot be confirmed with a record left
        // over from an earlier search.
        okBtn_->setEnabled(false);
        numberBtn_->setFocus();
    }
}

void MaterialPickWindow::numberButton() {
    if (locate(QStringLiteral("MATNR"), store::materials::MAT_NR, number_->text(), Match::Prefix)) {
        grid_->setFocus();
    } else {
        ui::prompter().error(notFoundText());
        number_->setFocus();
    }
}

void MaterialPickWindow::wordLeft() {
    if (word_->text().isEmpty()) {
        short_->setFocus();
        return;
    }
    // The search-word field name also serves as the name of its order.
    if (locate(store::materials::SUCHWORT, store::materials::SUCHWORT, word_->text(), Match::Whole)) {
        okBtn_->setFocus();
    } else {
        ui::prompter().error(notFoundText());
        wordBtn_->setFocus();
    }
}

void MaterialPickWindow::wordButton() {
    if (locate(store::materials::SUCHWORT, store::materials::SUCHWORT, word_->text(), Match::Prefix)) {
        grid_->setFocus();
    } else {
        ui::prompter().error(notFoundText());
        word_->setFocus();
    }
}

void MaterialPickWindow::shortLeft() {
    // An empty field or an empty table returns silently, with no "not found" message.
    if (short_->text().isEmpty() || db_.openTable(store::handles::materials).recordCount() == 0) return;
    if (locate(QStringLiteral("MATTEXT"), store::materials::TEXT_S, short_->text(), Match::Whole)) {
        grid_->setFocus();
    } else {
        ui::prompter().error(notFoundText());
        shortBtn_->setFocus();
    }
}

void MaterialPickWindow::shortButton() {
    if (locate(QStringLiteral("MATTEXT"), store::materials::TEXT_S, short_->text(), Match::Prefix, true)) {
        grid_->setFocus();
    } else {
        ui::prompter().error(notFoundText());
        short_->setFocus();
    }
}

void MaterialPickWindow::ok() {
    // The callback receives the handle at its current record, which is the one last located or
    // chosen in the grid.
    if (onOk_) onOk_(db_.openTable(store::handles::materials));
    accept();
}

// ---------------------------------------------------------------------------------------------
// TForm36

MaterialCopyWindow::MaterialCopyWindow(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TForm36"));
    // CustomizeWindowHint without further hints drops the default title-bar buttons, so the window
    // is left through "Weiter".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setStyleSheet(QStringLiteral("QDialog { background: yellow; }"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Geben Sie bitte die neue"), this));
    v->addWidget(new QLabel(QStringLiteral("Material-Nummer ein:"), this));
    number_ = makeEdit(this, "Edit1");
    number_->setMaxLength(15);
    v->addWidget(number_);
    auto* next = makeButton(this, "BitBtn1", QStringLiteral("Weiter"));
    v->addWidget(next);
    v->addWidget(new QLabel(QStringLiteral("Prüfung"), this));
    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar1");
    v->addWidget(progress_);
    connect(next, &QPushButton::clicked, this, ui::slot([this] { this->next(); }));
}

void MaterialCopyWindow::next() {
    // takeNewMaterialNumber has already shown the notice for a taken number. Empty input does
    // nothing and keeps the window open.
    switch (takeNewMaterialNumber(db_, ui::prompter(), number_->text())) {
    case NewNumber::Empty:
        return;
    case NewNumber::Taken:
        number_->setFocus();
        return;
    case NewNumber::Created:
        // On Created, a record has been appended in insert state. Accepting lets copyMaterial's
        // numberWindow return true and fill that record.
        progress_->setValue(progress_->maximum());
        accept();
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// TForm42 / TForm49

DatanormOptionsWindow::DatanormOptionsWindow(const datanorm::Header& h, QWidget* parent) : QDialog(parent) {
    // The header's kind decides both the object name and whether the supplier field exists.
    const bool articles = h.kind == datanorm::FileKind::Articles;
    setObjectName(articles ? QStringLiteral("TForm42") : QStringLiteral("TForm49"));
    setWindowTitle(QStringLiteral("DATANORM 4.0"));
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Bitte unbedingt vor dem Einlesen der Daten"), this), 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("eine Datensicherung machen!"), this), 1, 0, 1, 2);
    // Builds read-only rows 2 to 4 showing the file's header values.
    auto ro = [&](int row, const QString& label, const QString& name, const QString& value) {
        auto* e = makeEdit(this, name);
        e->setReadOnly(true);
        e->setText(value);
        g->addWidget(new QLabel(label, this), row, 0);
        g->addWidget(e, row, 1);
    };
    ro(2, QStringLiteral("Datenstand:"), "Edit1", h.dataDate);
    ro(3, QStringLiteral("Beschreibung:"), "Edit2", h.description);
    ro(4, QStringLiteral("Anz. Datensätze:"), "Edit3", QString::number(h.recordCount));
    int row = 5;
    // Only article files get a supplier field; the go handler checks supplier_ before reading it.
    if (articles) {
        supplier_ = makeEdit(this, "Edit4");
        g->addWidget(new QLabel(QStringLiteral("Lieferant:"), this), row, 0);
        g->addWidget(supplier_, row++, 1);
    }
    prefix_ = makeEdit(this, "Edit5");
    prefix_->setMaxLength(3);
    auto* prefixLabel = new QLabel(QStringLiteral("Vorsatz-Buchstabe\nvor Mat.-Nummer"), this);
    g->addWidget(prefixLabel, row, 0);
    g->addWidget(prefix_, row++, 1);
    // For discount groups the prefix field is hidden but still read when "Einlesen" is clicked,
    // which gives its empty text.
    if (h.kind == datanorm::FileKind::DiscountGroups) {
        prefixLabel->hide();
        prefix_->hide();
    }
    auto* go = makeButton(this, "BitBtn1", QStringLiteral("Einlesen"));
    auto* cancel = ui::makeCancelButton(this, "BitBtn2", QStringLiteral("Abbrechen"));
    g->addWidget(go, row, 0);
    g->addWidget(cancel, row, 1);
    connect(go, &QPushButton::clicked, this, [this] {
        // The options are taken from the fields only on "Einlesen". importFile also forces go to
        // false when the dialog ends any other way.
        options_.go = true;
        options_.prefix = prefix_->text();
        if (supplier_) options_.supplier = supplier_->text();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        options_.go = false;
        reject();
    });
}

// ---------------------------------------------------------------------------------------------
// TForm52

DiscountWindow::DiscountWindow(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TForm52"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Rabatte verarbeiten"), this));
    auto* box = new QGroupBox(QStringLiteral("Rabatte umrechnen bei "), this);
    box->setObjectName("RadioGroup1");
    auto* bv = new QVBoxLayout(box);
    all_ = new QRadioButton(QStringLiteral("allen Material-Datensätzen"), box);
    all_->setObjectName("RadioButton1");
    auto* without = new QRadioButton(QStringLiteral("nur Material-Datensätze ohne EK"), box);
    without->setObjectName("RadioButton2");
    // The second choice is preselected, so start passes true, meaning only materials without EK,
    // unless "allen" is picked.
    without->setChecked(true);
    bv->addWidget(all_);
    bv->addWidget(without);
    v->addWidget(box);
    auto* start = makeButton(this, "BitBtn1", QStringLiteral("&Start Rabatt-Verarbeitung"));
    v->addWidget(start);
    v->addWidget(new QLabel(QStringLiteral("Fortschritt:"), this));
    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar1");
    v->addWidget(progress_);
    auto* end = makeButton(this, "BitBtn2", QStringLiteral("&Ende"));
    v->addWidget(end);
    connect(start, &QPushButton::clicked, this, ui::slot([this] { this->start(); }));
    connect(end, &QPushButton::clicked, this, &QDialog::accept);
}

void DiscountWindow::start() {
    WaitCursor wait;
    // The range is reset on each call, since only the callback knows the total. Returning true
    // means the run cannot be stopped from here.
    datanorm::applyDiscounts(db_, ui::prompter(), !all_->isChecked(), [this](int done, int total) {
        progress_->setRange(0, std::max(1, total));
        progress_->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// TForm28

DatanormWindow::DatanormWindow(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TForm28"));
    setWindowTitle(QStringLiteral("DATANORM 4.0"));
    db_.openTable(store::handles::productGroups);
    db_.openTable(store::handles::discountGroups);
    dbf::Table& m = db_.openTable(store::handles::materials);
    auto* v = new QVBoxLayout(this);
    grid_ = new ui::DataGrid(this);
    grid_->setObjectName("DBGrid1");
    grid_->setColumns({{store::materials::MAT_NR, {}},
                       {store::materials::SUCHWORT, {}, 75},
                       {store::materials::TEXT_S, {}, 300},
                       {store::materials::VK_PREIS, {}, 70, Qt::AlignRight},
                       {store::materials::EK_PREIS, {}, 70, Qt::AlignRight}});
    grid_->setTable(&m);
    v->addWidget(grid_);
    auto* row = new QHBoxLayout;
    auto* read = new QGroupBox(QStringLiteral("Daten einlesen:"), this);
    auto* rl = new QHBoxLayout(read);
    auto* datanormBtn = makeButton(read, "BitBtn1", QStringLiteral("DATANORM"));
    auto* preisBtn = makeButton(read, "BitBtn2", QStringLiteral("DATPREIS"));
    auto* setBtn = makeButton(read, "BitBtn3", QStringLiteral("DATASET"));
    auto* groupBtn = makeButton(read, "BitBtn4", QStringLiteral("Warengru."));
    auto* discountBtn = makeButton(read, "BitBtn5", QStringLiteral("Rabattgru."));
    for (auto* b : {datanormBtn, preisBtn, setBtn, groupBtn, discountBtn})
        rl->addWidget(b);
    auto* rab = new QGroupBox(QStringLiteral("Rabatte:"), this);
    auto* rb = new QHBoxLayout(rab);
    auto* editBtn = makeButton(rab, "BitBtn6", QStringLiteral("bearbeiten"));
    auto* applyBtn = makeButton(rab, "BitBtn7", QStringLiteral("verarbeiten"));
    rb->addWidget(editBtn);
    rb->addWidget(applyBtn);
    auto* endBtn = makeButton(this, "BitBtn8", QStringLiteral("Ende"));
    // Before a wholesaler's catalogue replaces thousands of materials: the backup of the whole folder.
    auto* backupBtn = makeButton(this, "BitBtnDatensicherung", QStringLiteral("Datensicherung"));
    backupBtn->setToolTip(QStringLiteral("Vor dem Einlesen den ganzen Datenordner sichern"));
    row->addWidget(read);
    row->addWidget(rab);
    row->addWidget(backupBtn);
    row->addWidget(endBtn);
    v->addLayout(row);
    auto* prow = new QHBoxLayout;
    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar1");
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    cancelButton_ = ui::makeCancelButton(this, "BitBtn9", QStringLiteral("Abbrechen"));
    cancelButton_->setEnabled(false);
    status_ = new QLabel(this);
    status_->setObjectName("Label1");
    prow->addWidget(progress_);
    prow->addWidget(cancelButton_);
    v->addLayout(prow);
    v->addWidget(status_);

    // Opens in the database folder and returns an empty path on cancel, which each caller checks
    // before reading.
    chooser_ = [this](const QString& title) {
        return QFileDialog::getOpenFileName(this, title, db_.folder());
    };
    connect(datanormBtn, &QPushButton::clicked, this,
            ui::slot([this] { importFile(datanorm::FileKind::Articles); }));
    connect(preisBtn, &QPushButton::clicked, this,
            ui::slot([this] { importFile(datanorm::FileKind::Prices); }));
    connect(groupBtn, &QPushButton::clicked, this,
            ui::slot([this] { importFile(datanorm::FileKind::ProductGroups); }));
    connect(discountBtn, &QPushButton::clicked, this,
            ui::slot([this] { importFile(datanorm::FileKind::DiscountGroups); }));
    connect(setBtn, &QPushButton::clicked, this, ui::slot([this] { readDataSet(); }));
    connect(applyBtn, &QPushButton::clicked, this, ui::slot([this] {
                DiscountWindow w(db_, this);
                ui::runModal(w);
                // The discount run changes material records, so the grid is reattached to show
                // them.
                refreshGrid();
            }));
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
    connect(endBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(backupBtn, &QPushButton::clicked, this, ui::slot([this] {
                // No backup is started while an import runs; its progress callback processes
                // events, so this button stays clickable.
                if (running_) return;
                backup::BackupWindow w(db_, this);
                ui::runModal(w);
            }));
}

DatanormWindow::~DatanormWindow() = default;

void DatanormWindow::refreshGrid() {
    // Detaching and reattaching makes the grid read the table again.
    grid_->setTable(nullptr);
    grid_->setTable(&db_.openTable(store::handles::materials));
}

void DatanormWindow::readDataSet() {
    const QString path = chooser_(QStringLiteral("DATASET"));
    if (path.isEmpty()) return;
    // The importer shares session_ with importFile's importers. readOnly's result is kept in last_
    // and shown in the status line.
    datanorm::Importer im(db_, ui::prompter(), session_);
    last_ = im.readOnly(path);
    status_->setText(last_.text());
}

void DatanormWindow::importFile(datanorm::FileKind kind) {
    // The progress callback processes all events, user input included, so another read button
    // could be clicked mid-import; running_ turns that click away.
    if (running_) return;
    bool deleteGroups = false;
    // Asked before the file is chosen, and only when discount groups already exist. Otherwise the
    // existing groups are kept.
    if (kind == datanorm::FileKind::DiscountGroups &&
        db_.openTable(store::handles::discountGroups).recordCount() > 0)
        deleteGroups = ui::prompter().askToDelete(QStringLiteral("Vorhandene Rabatt-Gruppen löschen ?"));
    static const QString titles[] = {QStringLiteral("DATANORM"), QStringLiteral("DATPREIS"),
                                     QStringLiteral("Warengruppen"), QStringLiteral("Rabattgruppen")};
    // The title comes from int(kind), so the titles array follows FileKind's order Articles,
    // Prices, ProductGroups, DiscountGroups. DATASET does not use this path.
    const QString path = chooser_(titles[int(kind)]);
    if (path.isEmpty()) return;
    QString backup;
    // Only article and price files, which rewrite materials, offer the backup, and only after a
    // yes.
    if ((kind == datanorm::FileKind::Articles || kind == datanorm::FileKind::Prices) &&
        ui::prompter().ask(datanorm::backupQuestion()))
        backup = datanorm::backupMaterialFile(db_);

    datanorm::Importer im(db_, ui::prompter(), session_);
    im.setOptionsDialog([this](const datanorm::Header& h) {
        DatanormOptionsWindow w(h, this);
        const int result = ui::runModal(w);
        datanorm::Options o = w.options();
        // Escape or closing the window forces go to false, whatever the fields held.
        if (result != QDialog::Accepted) o.go = false;
        return o;
    });
    dbf::Table& m = db_.openTable(store::handles::materials);
    // Resetting the state here keeps a cancel from an earlier run from stopping this one.
    cancelled_ = false;
    running_ = true;
    progress_->setValue(0);
    cancelButton_->setEnabled(true);
    // The grid reads the table a few times a second instead of after every record.
    grid_->setTable(nullptr);
    im.setProgress([this, &m](qint64 done, qint64 total) {
        // Scales to the bar's 0–1000 range in 64-bit arithmetic: 1000 of 4000 gives 250. A total
        // of 0 shows 0.
        progress_->setValue(total > 0 ? int(done * 1000 / total) : 0);
        // The grid is attached only while events are processed, so it repaints from the table but
        // does not follow each record written in between.
        grid_->setTable(&m);
        QCoreApplication::processEvents();
        grid_->setTable(nullptr);
        // The cancel button's handler sets cancelled_, and this return stops the importer at its
        // next progress report.
        return !cancelled_;
    });
    // Its destructor runs on every way out of this scope, including exceptions. It clears
    // running_, disables cancel, fills the bar unless cancelled, and reattaches the grid.
    struct Done {
        DatanormWindow* w;
        ~Done() {
            w->running_ = false;
            w->cancelButton_->setEnabled(false);
            // A file read to its end shows 100 %; a cancelled one where it stopped.
            if (!w->cancelled_) w->progress_->setValue(w->progress_->maximum());
            w->refreshGrid();
        }
    } done{this};
    switch (kind) {
    case datanorm::FileKind::Articles:
        last_ = im.importArticles(path);
        break;
    case datanorm::FileKind::Prices:
        last_ = im.importPrices(path);
        break;
    case datanorm::FileKind::ProductGroups:
        last_ = im.importProductGroups(path);
        break;
    case datanorm::FileKind::DiscountGroups:
        last_ = im.importDiscountGroups(path, deleteGroups);
        break;
    }
    // The backup path, empty when none was made, is stored with the result before it is shown and
    // reported.
    last_.backupPath = backup;
    status_->setText(last_.text());
    im.showEndMessages(last_);
}

// ---------------------------------------------------------------------------------------------
// Tab page "Material"

MaterialPage::MaterialPage(store::Database& db, QWidget* parent) : QWidget(parent), db_(db) {
    dbf::Table& m = db_.openTable(store::handles::materials);
    auto* v = new QVBoxLayout(this);
    auto* s = new QGridLayout;
    number_ = makeEdit(this, "Edit9", true, QStringLiteral("Material-Nummer eingeben"));
    word_ = makeEdit(this, "Edit11", true, QStringLiteral("SUCHWORT eingeben"));
    short_ = makeEdit(this, "Edit12");
    long_ = makeEdit(this, "Edit13");
    auto* numberBtn =
        makeButton(this, "BitBtn16", QStringLiteral("Suchen"), QStringLiteral("Material-Nr suchen"));
    auto* wordBtn = makeButton(this, "BitBtn41", QStringLiteral("Suchen"));
    auto* shortBtn = makeButton(this, "BitBtn42", QStringLiteral("Suchen"));
    longButton_ = makeButton(this, "BitBtn43", QStringLiteral("Suchen"));
    const QStringList labels{QStringLiteral("Material-Nr:"), QStringLiteral("Suchwort:"),
                             QStringLiteral("Kurz-Text:"), QStringLiteral("Lang-Text:")};
    QLineEdit* edits[] = {number_, word_, short_, long_};
    QPushButton* buttons[] = {numberBtn, wordBtn, shortBtn, longButton_};
    for (int i = 0; i < 4; ++i) {
        // All four searches share grid row 0, three columns each: search i = 2 takes columns 6, 7
        // and 8. The progress bar under them spans columns 1 to 11.
        s->addWidget(new QLabel(labels[i], this), 0, 3 * i);
        s->addWidget(edits[i], 0, 3 * i + 1);
        s->addWidget(buttons[i], 0, 3 * i + 2);
    }
    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar3");
    s->addWidget(new QLabel(QStringLiteral("Fortschritt:"), this), 1, 0);
    s->addWidget(progress_, 1, 1, 1, 11);
    v->addLayout(s);
    grid_ = ui::makeListGrid(this, "StringAlignGrid4", 6, 1000);
    grid_->setColumn(0, QStringLiteral("NR"), 110);
    grid_->setColumn(1, QStringLiteral("Kurz-Text"), 220);
    grid_->setColumn(2, QStringLiteral("Bezeichnung"), 380);
    grid_->setColumn(3, QStringLiteral("VK-Preis"), 70, Qt::AlignRight);
    grid_->setColumn(4, QStringLiteral("EK-Preis"), 70, Qt::AlignRight);
    grid_->setColumn(5, QStringLiteral("Suchwort"), 105);
    v->addWidget(grid_, 1);

    auto* f = new QGridLayout;
    struct Def {
        QString field;
        const char* label;
    };
    // Laid out four per row at (i / 4, (i % 4) * 2). SUCHWORT, with i = 5, lands in row 1 at
    // columns 2 and 3. The twelve entries fill rows 0 to 2, leaving row 3 for PE and row 4 for the
    // memo.
    const Def defs[] = {
        {store::materials::MAT_NR, "Mat.-Nr."},       {store::materials::ME, "ME / Text"},
        {store::materials::EK_PREIS, "EK"},           {store::materials::VK_PREIS, "VK"},
        {store::materials::LIEFER, "Lieferant"},      {store::materials::SUCHWORT, "Suchwort"},
        {store::materials::RAB_GR, "Rab.-Gruppe"},    {store::materials::H_WARENG, "H-Warengr."},
        {store::materials::CU_ME, "CU-ME"},           {store::materials::CU_PREIS, "CU-Preis"},
        {store::materials::CU_GEWICHT, "CU-Gewicht"}, {store::materials::LO_MINUTEN, "Lohn-Minuten:"}};
    int i = 0;
    for (const Def& d : defs) {
        auto* e = new ui::DbEdit(&m, d.field, this);
        e->setObjectName(QStringLiteral("DBEdit_") + d.field);
        e->setLocked(true);
        f->addWidget(new QLabel(QString::fromUtf8(d.label), this), i / 4, (i % 4) * 2);
        f->addWidget(e, i / 4, (i % 4) * 2 + 1);
        // fields_ keeps the order of defs, so fields_.front() is the material number edit that
        // gets focus after new, edit and copy.
        fields_.push_back(e);
        ++i;
    }
    // PE is kept outside fields_ so lock changes it only when asked, which only onCopy does.
    pe_ = new ui::DbEdit(&m, store::materials::PE, this);
    pe_->setObjectName("DBEdit_PE");
    pe_->setLocked(true);
    f->addWidget(new QLabel(QStringLiteral("PE"), this), 3, 0);
    f->addWidget(pe_, 3, 1);
    memo_ = new ui::DbMemo(&m, store::materials::TEXT_M, this);
    memo_->setObjectName("DBMemo_TEXT_M");
    memo_->setLocked(true);
    memo_->setMaximumHeight(110); // the list above keeps the height
    f->addWidget(memo_, 4, 0, 1, 8);
    // The first column holds the long entries (number, supplier).
    f->setColumnStretch(1, 2);
    for (int c : {3, 5, 7})
        f->setColumnStretch(c, 1);
    v->addLayout(f);

    auto* b = new QHBoxLayout;
    navigator_ = new ui::Navigator(this);
    navigator_->setObjectName("DBNavigator3");
    navigator_->setTable(&m);
    b->addWidget(navigator_);
    newBtn_ = makeButton(this, "BitBtnNeu", QStringLiteral("&Neu"),
                         QStringLiteral("Datensatz Material neu anlegen"));
    saveBtn_ = makeButton(this, "BitBtnSpeichern", QStringLiteral("&Speichern"),
                          QStringLiteral("neu angelegten oder geänderten Datensatz speichern"));
    deleteBtn_ = makeButton(this, "BitBtnLoeschen", QStringLiteral("&Löschen"),
                            QStringLiteral("angezeigten Datensatz löschen"));
    editBtn_ = makeButton(this, "BitBtnBearbeiten", QStringLiteral("&Bearbeiten"));
    copyBtn_ = makeButton(this, "BitBtnKopieren", QStringLiteral("&Kopieren"));
    importBtn_ = makeButton(this, "BitBtnEinlesen", QStringLiteral("&Einlesen"));
    for (auto* x : {newBtn_, saveBtn_, deleteBtn_, editBtn_, copyBtn_, importBtn_})
        b->addWidget(x);
    v->addLayout(b);
    // Saving is enabled only after "&Neu", "&Bearbeiten" or a copy.
    saveBtn_->setEnabled(false);

    connect(numberBtn, &QPushButton::clicked, this, ui::slot([this] { searchNumber(true); }));
    connect(wordBtn, &QPushButton::clicked, this, ui::slot([this] { searchWord(true); }));
    connect(shortBtn, &QPushButton::clicked, this, ui::slot([this] { searchShortText(true); }));
    connect(longButton_, &QPushButton::clicked, this, ui::slot([this] { searchLongText(); }));
    onLeave(number_, this, [this] {
        if (!number_->text().isEmpty()) searchNumber(false);
    });
    onLeaveUnlessTo(word_, wordBtn, this, [this] {
        if (!word_->text().isEmpty()) searchWord(false);
    });
    onLeaveUnlessTo(short_, shortBtn, this, [this] {
        if (!short_->text().isEmpty()) searchShortText(false);
    });
    // Leaving the long-text field only moves focus to its button; the slow scan starts only on a
    // click.
    onLeave(long_, this, [this] {
        if (!long_->text().isEmpty()) longButton_->setFocus();
    });
    connect(grid_, &ui::StringGrid::rowChosen, this, ui::slot([this](int r) { chooseRow(r); }));
    connect(newBtn_, &QPushButton::clicked, this, ui::slot([this] { onNew(); }));
    connect(saveBtn_, &QPushButton::clicked, this, ui::slot([this] { onSave(); }));
    connect(deleteBtn_, &QPushButton::clicked, this, ui::slot([this] { onDelete(); }));
    connect(editBtn_, &QPushButton::clicked, this, ui::slot([this] { onEdit(); }));
    connect(copyBtn_, &QPushButton::clicked, this, ui::slot([this] { onCopy(); }));
    connect(importBtn_, &QPushButton::clicked, this, ui::slot([this] { onImport(); }));
}

void MaterialPage::fill(const std::vector<MaterialRow>& rows, bool clear, int firstRow) {
    if (clear) grid_->clearRows();
    int r = firstRow;
    for (const MaterialRow& m : rows)
        grid_->setRowTexts(r++,
                           {m.matNr, m.textS, m.textM, text::money(m.vk), text::money(m.ek), m.suchwort});
}

void MaterialPage::searchNumber(bool button) {
    const SearchRule& rule = button ? page::numberButton : page::numberExit;
    // A hit replaces the list. A miss is reported only for the button search and only when the
    // table holds records.
    const SearchResult r = search(db_, rule, number_->text(), grid_->rowCount() - 1);
    if (r.found)
        fill(r.rows, true);
    else if (button && db_.material().recordCount() > 0)
        ui::prompter().error(notFoundText());
}

void MaterialPage::searchWord(bool button) {
    const SearchRule& rule = button ? page::searchWordButton : page::searchWordExit;
    const SearchResult r = search(db_, rule, button ? word_->text() : word_->text(), grid_->rowCount() - 1);
    // The exit rule has limit 0, so a hit only moves the record and leaves the list as it was. A
    // miss is reported on both paths when the table holds records.
    if (r.found && rule.limit > 0)
        fill(r.rows, true);
    else if (!r.found && db_.material().recordCount() > 0)
        ui::prompter().error(notFoundText());
}

void MaterialPage::searchShortText(bool button) {
    const SearchRule& rule = button ? page::shortTextButton : page::shortTextExit;
    const SearchResult r = search(db_, rule, short_->text(), grid_->rowCount() - 1);
    // The short-text exit rule has clearFirst false, so its rows overwrite the list from row 1 and
    // rows left from a longer earlier list stay below them.
    if (r.found)
        fill(r.rows, rule.clearFirst);
    else if (db_.material().recordCount() > 0)
        ui::prompter().error(notFoundText());
}

void MaterialPage::searchLongText() {
    // A pending change is dropped before the scan moves the record. The null order keeps the order
    // last selected.
    db_.openTable(store::handles::materials).cancel();
    WaitCursor wait;
    longButton_->setEnabled(false);
    progress_->setRange(0, std::max(1, db_.material().recordCount()));
    const LongTextResult r = materials::searchLongText(
        db_, QString(), long_->text(), grid_->rowCount() - 1, [this](int done, int) {
            progress_->setValue(done);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        });
    // No message is shown when nothing matched; the list is just emptied.
    fill(r.rows, true);
    progress_->reset();
    longButton_->setEnabled(true);
}

void MaterialPage::chooseRow(int row) {
    // A row without a material (the list is shorter than the grid) chooses nothing and leaves the
    // record alone, also while it is being changed.
    if (grid_->cell(0, row).isEmpty()) return;
    // The buttons are enabled only when the number is found again in MATNR order, so they act on
    // the record shown in that row.
    if (selectMaterialRow(db_, grid_->cell(0, row))) {
        editBtn_->setEnabled(true);
        copyBtn_->setEnabled(true);
        deleteBtn_->setEnabled(true);
        editBtn_->setFocus();
    }
}

void MaterialPage::lock(bool locked, bool withPe) {
    // The edits and the memo always follow locked. PE follows it only when withPe is set.
    for (auto* e : fields_)
        e->setLocked(locked);
    memo_->setLocked(locked);
    if (withPe) pe_->setLocked(locked);
}

void MaterialPage::browseButtons() {
    saveBtn_->setEnabled(false);
    newBtn_->setEnabled(true);
    deleteBtn_->setEnabled(true);
    editBtn_->setEnabled(true);
    copyBtn_->setEnabled(true);
}

void MaterialPage::onNew() {
    // Any pending change is cancelled before the empty record is appended. "&Kopieren" keeps its
    // state here.
    newMaterial(db_);
    lock(false);
    saveBtn_->setEnabled(true);
    newBtn_->setEnabled(false);
    deleteBtn_->setEnabled(false);
    editBtn_->setEnabled(false);
    fields_.front()->setFocus();
}

void MaterialPage::onEdit() {
    // The fields are unlocked and the buttons set before the table enters edit state.
    lock(false);
    newBtn_->setEnabled(false);
    deleteBtn_->setEnabled(false);
    editBtn_->setEnabled(false);
    saveBtn_->setEnabled(true);
    editMaterial(db_);
    fields_.front()->setFocus();
}

void MaterialPage::onSave() {
    // The first edit whose commit fails ends the save, leaving the record being changed and the
    // buttons unchanged.
    for (auto* e : fields_)
        if (!e->commit()) return;
    saveMaterial(db_);
    lock(true);
    browseButtons();
    newBtn_->setFocus();
}

void MaterialPage::onDelete() {
    // The grid row is taken before deleting. Row 0 holds the headings, so only a list row is ever
    // cleared.
    const int row = grid_->row();
    if (deleteMaterial(db_, ui::prompter()) && row > 0) grid_->clearRow(row);
}

void MaterialPage::onCopy() {
    // The number window runs modally inside copyMaterial. Its accept means takeNewMaterialNumber
    // has appended the record that copyMaterial then fills.
    const bool copied = copyMaterial(db_, ui::prompter(), [this] {
        MaterialCopyWindow w(db_, this);
        return ui::runModal(w) == QDialog::Accepted;
    });
    if (!copied) return;
    newBtn_->setEnabled(false);
    deleteBtn_->setEnabled(false);
    editBtn_->setEnabled(false);
    copyBtn_->setEnabled(false);
    saveBtn_->setEnabled(true);
    // The copy is saved; the notice invites changes to it before "&Speichern", so the record is
    // opened for them as "&Bearbeiten" does (the unlocked fields alone would not take input).
    editMaterial(db_);
    // PE is unlocked here as well, unlike "&Neu" and "&Bearbeiten".
    lock(false, true);
    fields_.front()->setFocus();
}

void MaterialPage::onImport() {
    db_.openTable(store::handles::materials);
    // The import window runs modally, using the same material handle as this page.
    DatanormWindow w(db_, this);
    ui::runModal(w);
}

void MaterialPage::pageExit() {
    // The controls change only when leaving actually cancelled a change in progress.
    if (!leaveMaterialPage(db_)) return;
    setControlsAfterPageExit();
}

void MaterialPage::setControlsAfterPageExit() {
    lock(true);
    saveBtn_->setEnabled(false);
    newBtn_->setEnabled(true);
    deleteBtn_->setEnabled(true);
    // Copy keeps its state, and delete and edit stay usable for the record still current.
    editBtn_->setEnabled(true);
}

void MaterialPage::setControlsAfterPageChange() {
    lock(true);
    newBtn_->setEnabled(true);
    saveBtn_->setEnabled(false);
    // After a page change no row has been chosen, so delete, edit and copy wait for chooseRow to
    // enable them again.
    deleteBtn_->setEnabled(false);
    editBtn_->setEnabled(false);
    copyBtn_->setEnabled(false);
}

} // namespace materials
