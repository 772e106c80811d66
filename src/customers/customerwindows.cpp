/*
 * Builds three customer dialogs: one appends and fills a new customer record, one edits the
 * current record, and one lists customers so a key can be picked. The first two share
 * customerFields and addCustomerFields, so both show the same edits in the same layout, bound to
 * the shared customer table handle. Each constructor puts that handle into append or edit state,
 * and its save or cancel must end that state before the window closes; reject goes through the
 * same cancel path. The pick window lists from wherever its search left the handle and writes the
 * chosen key into the caller's field.
 */
#include "customers/customerwindows.h"

#include "customers/customerfile.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/sidehandle.h"
#include "text/marks.h"
#include "ui/dbfields.h"
#include "ui/guard.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace customers {

using store::findRecord;

// The order matters: addCustomerFields puts the first seven entries in the left column and the
// rest in the right, names the edits DBEdit1 to DBEdit13 by position, and makes index 0 the
// upper-case key. ORT must directly follow PLZ because it is placed on the row PLZ just took.
const std::vector<CustomerFieldLabel>& customerFields() {
    // A function-local static, built on the first call and then shared by every window.
    static const std::vector<CustomerFieldLabel> fields = {{store::customers::KUNDE, "Suchbegriff"},
                                                           {store::customers::ANREDE, "Anrede"},
                                                           {store::customers::NAME1, "Name"},
                                                           {store::customers::NAME2, "Zusatz"},
                                                           {store::customers::PLZ, "PLZ / Ort"},
                                                           {store::customers::ORT, ""},
                                                           {store::customers::STRASSE, "Strasse"},
                                                           {store::customers::K_NUMMER, "Kunden-Nr"},
                                                           {store::customers::TELEFON, "Telefon"},
                                                           {store::customers::TELEFAX, "Telefax"},
                                                           {store::customers::KU_SEIT, "Kunde seit"},
                                                           {store::customers::UMSATZ_DM, "Umsatz €"},
                                                           {store::customers::LETZTER_UM, "letzter Umsatz"}};
    return fields;
}

namespace {

// Lays out the thirteen fields in two columns (key to street left, the rest right); the labels end in
// the given suffix. The edits are named DBEdit1 ... DBEdit13 in field order.
std::vector<ui::DbEdit*> addCustomerFields(QWidget* window, QGridLayout* grid, dbf::Table* table,
                                           const QString& labelSuffix) {
    std::vector<ui::DbEdit*> edits;
    const auto& fields = customerFields();
    int leftRow = 0, rightRow = 0;
    // Example: PLZ (index 4) goes to left row 4, so leftRow becomes 5. ORT (index 5) then goes to
    // row 4, column 2, beside the postcode, without advancing. The street takes row 5, and index 7
    // onward starts the right column at row 0.
    for (size_t i = 0; i < fields.size(); ++i) {
        auto* edit = new ui::DbEdit(table, fields[i].field, window);
        edit->setObjectName(QStringLiteral("DBEdit%1").arg(i + 1));
        if (i == 0) edit->setUpperCase(true);
        if (fields[i].field == store::customers::UMSATZ_DM) edit->setDisplayFormat("0.00");
        edits.push_back(edit);
        const bool left = i < 7;
        const QString label = QString::fromUtf8(fields[i].label);
        if (fields[i].field == store::customers::ORT) {
            // Postcode and town share one line.
            grid->addWidget(edit, leftRow - 1, 2);
            // Skips both the label and the row advance, so the next left field takes the following
            // row.
            continue;
        }
        int& row = left ? leftRow : rightRow;
        const int col = left ? 0 : 3;
        QString caption = label + labelSuffix;
        // The edit window passes ":", which would give "Kunden-Nr:". This is the one label that is
        // not simply label plus suffix.
        if (fields[i].field == store::customers::K_NUMMER && labelSuffix == QLatin1String(":"))
            caption = QStringLiteral("Kunden-Nr.:");
        grid->addWidget(new QLabel(caption, window), row, col);
        // Right-hand edits span columns 4 and 5 while left-hand ones take only column 1, which
        // keeps column 2 free for the town edit.
        grid->addWidget(edit, row, col + 1, 1, left ? 1 : 2);
        ++row;
    }
    return edits;
}

} // namespace

NewCustomerWindow::NewCustomerWindow(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TForm33"));
    setWindowTitle(QStringLiteral("Kunden anlegen"));
    // The shared customer handle: after the dialog the caller sees it standing on the new record,
    // or back where it was after a cancel.
    dbf::Table& k = db_.openTable(store::handles::customers);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    edits_ = addCustomerFields(this, grid, &k, QString());
    auto* save = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("&Speichern"));
    auto* cancel = ui::makeCancelButton(this, QStringLiteral("BitBtn2"), QStringLiteral("&Abbrechen"));
    layout->addLayout(ui::makeButtonRow({save, cancel}));
    connect(save, &QPushButton::clicked, this, ui::slot([this] { onSave(); }));
    connect(cancel, &QPushButton::clicked, this, ui::slot([this] { onCancel(); }));
    // A pending change left on the handle is cancelled, not posted, before the empty record is
    // appended.
    ui::guarded([&] {
        if (k.editing()) k.cancel();
        k.append();
    });
    edits_.front()->setFocus();
}

// Each edit writes its text into the record in turn. The first edit that refuses stops the save,
// with the window open and the record still being appended, so the user can correct the entry.
void NewCustomerWindow::onSave() {
    dbf::Table& k = db_.openTable(store::handles::customers);
    for (auto* e : edits_)
        if (!e->commit()) return;
    if (k.editing()) k.post();
    // answer_ keeps its initial "no" value unless save or cancel sets it.
    answer_ = text::yesNo(true);
    done(Accepted);
}

void NewCustomerWindow::onCancel() {
    dbf::Table& k = db_.openTable(store::handles::customers);
    if (k.editing()) k.cancel();
    answer_ = text::yesNo(false);
    done(Rejected);
}

// Closing the window goes through onCancel, so the appended record is never left pending on the
// shared handle.
void NewCustomerWindow::reject() {
    ui::guarded([this] { onCancel(); });
}

CustomerEditWindow::CustomerEditWindow(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TForm66"));
    setWindowTitle(QStringLiteral("Kunden-Datei bearbeiten"));
    dbf::Table& k = db_.openTable(store::handles::customers);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const auto edits = addCustomerFields(this, grid, &k, QStringLiteral(":"));
    auto* save = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("&speichern"));
    auto* cancel = ui::makeCancelButton(this, QStringLiteral("BitBtn2"), QStringLiteral("&abbrechen"));
    layout->addLayout(ui::makeButtonRow({save, cancel}));
    connect(save, &QPushButton::clicked, this, ui::slot([this] { onSave(); }));
    connect(cancel, &QPushButton::clicked, this, ui::slot([this] { onCancel(); }));
    ui::guarded([&] {
        // Edit state starts only on an existing record. On an empty table or past the end nothing
        // is edited, and oldKey_ stays empty.
        if (k.recNo() > 0 && !k.eof()) {
            // The key is read before editing starts, so saveEditedCustomer can tell whether it was
            // changed.
            oldKey_ = k.text(store::customers::KUNDE);
            k.edit();
        }
    });
    edits.front()->setFocus();
}

void CustomerEditWindow::onSave() {
    // The constructor keeps no list of its edits, so they are found as children here.
    for (auto* e : findChildren<ui::DbEdit*>())
        if (!e->commit()) return;
    // A changed key takes the customer's jobs, invoices and settings along; a key that cannot be
    // taken keeps the window open for the correction.
    if (!saveEditedCustomer(db_, ui::prompter(), oldKey_)) {
        // DBEdit1 is the key edit, as named by addCustomerFields.
        if (auto* key = findChild<ui::DbEdit*>(QStringLiteral("DBEdit1"))) key->setFocus();
        return;
    }
    done(Accepted);
}

void CustomerEditWindow::onCancel() {
    dbf::Table& k = db_.openTable(store::handles::customers);
    if (k.editing()) k.cancel();
    done(Rejected);
}

void CustomerEditWindow::reject() {
    ui::guarded([this] { onCancel(); });
}

CustomerPickWindow::CustomerPickWindow(store::Database& db, QLineEdit* target, QWidget* parent)
    : QDialog(parent), db_(db), target_(target) {
    setObjectName(QStringLiteral("TForm67"));
    setWindowTitle(QStringLiteral("Kunden"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Suchbegriff:"), this));
    search_ = ui::makeUpperCaseEdit(this, QStringLiteral("Edit1"));
    top->addWidget(search_);
    auto* find = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("..."));
    top->addWidget(find);
    layout->addLayout(top);
    grid_ = ui::makeListGrid(this, QStringLiteral("StringAlignGrid1"), 5, 20);
    grid_->setColumn(0, QStringLiteral("Suchwort"), 100);
    grid_->setColumn(1, QStringLiteral("Name"), 195);
    grid_->setColumn(2, QStringLiteral("PLZ"), 49);
    grid_->setColumn(3, QStringLiteral("Ort"), 195);
    grid_->setColumn(4, QString(), 0);
    layout->addWidget(grid_);
    auto* ok = ui::makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("OK"));
    auto* cancel = ui::makeCancelButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Abbrechen"));
    layout->addLayout(ui::makeButtonRow({ok, cancel}));
    connect(find, &QPushButton::clicked, this, ui::slot([this] { onSearch(); }));
    connect(ok, &QPushButton::clicked, this, ui::slot([this] { onOk(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A pending change on the customer handle is cancelled before the search moves its position. If
// nothing is found, the grid stays cleared at 20 empty rows.
void CustomerPickWindow::onSearch() {
    dbf::Table& k = db_.openTable(store::handles::customers);
    if (k.editing()) k.cancel();
    grid_->clearRows();
    grid_->setRowCount(20);
    const QString text = search_->text().trimmed();
    bool found = true;
    if (text.isEmpty())
        k.first();
    else
        found = k.locate(store::customers::KUNDE, text, {true, false});
    if (!found) return;
    const auto rows = listCustomersFromCurrent(db_, rowLimit);
    // Row 0 is the header, so results start at row 1. Column 4 is zero-width and holds the record
    // number that onOk reads back.
    int r = 1;
    for (const auto& row : rows)
        grid_->setRowTexts(r++, {row.key, row.name, row.postcode, row.town, QString::number(row.record)});
}

void CustomerPickWindow::onOk() {
    const int row = grid_->row();
    // The header row, or a cell that does not parse as a number, gives 0. OK then closes without
    // writing anything.
    const int record = row > 0 ? grid_->cell(4, row).toInt() : 0;
    if (record > 0) {
        dbf::Table& k = db_.openTable(store::handles::customers);
        if (findRecord(k, record)) {
            const QString key = k.text(store::customers::KUNDE);
            // target_ is a QPointer, so a field destroyed while the window was open reads as null
            // and is skipped. An empty key is never written.
            if (!key.isEmpty() && target_) target_->setText(key);
        }
    }
    done(Accepted);
}

} // namespace customers
