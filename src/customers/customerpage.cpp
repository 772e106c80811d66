/*
 * Builds the customer page (a search row, data fields bound to the customer table, an e-invoice
 * buyer box, four buttons and three list grids) and routes each click to the customerfile
 * functions. Results come back as row structs that the show methods write from row 1 down, each
 * row's record number kept in a hidden last column that recordOfRow reads back on a click. The
 * data fields start locked and are unlocked only by "&Neu"; the buttons' enabled states follow
 * whether a customer has been chosen or is being entered. Leaving or changing the page cancels, or
 * asks about, a pending change of the customer record.
 */
#include "customers/customerpage.h"

#include "einvoice/settingsboxes.h"

#include "customers/customerwindows.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "ui/dbfields.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace customers {

namespace {

struct PageField {
    // name becomes the widget's object name, field is the customer field it edits, and label is
    // the caption beside it, empty for ORT, which shares the PLZ row.
    const char* name;
    QString field;
    const char* label;
};

// The data fields of the page with their names, in the order they are laid out.
const PageField pageFields[] = {{"DBEdit6", store::customers::KUNDE, "Suchbegriff"},
                                {"DBEdit18", store::customers::ANREDE, "Anrede"},
                                {"DBEdit13", store::customers::NAME1, "Name"},
                                {"DBEdit14", store::customers::NAME2, "Zusatz"},
                                {"DBEdit15", store::customers::PLZ, "PLZ / Ort"},
                                {"DBEdit16", store::customers::ORT, ""},
                                {"DBEdit19", store::customers::STRASSE, "Strasse"},
                                {"DBEdit17", store::customers::K_NUMMER, "Kunden-Nr"},
                                {"DBEdit20", store::customers::TELEFON, "Telefon"},
                                {"DBEdit21", store::customers::TELEFAX, "Telefax"},
                                {"DBEdit22", store::customers::KU_SEIT, "Kunde seit"},
                                {"DBEdit23", store::customers::UMSATZ_DM, "Umsatz €"},
                                {"DBEdit24", store::customers::LETZTER_UM, "letzter Umsatz"}};

int recordOfRow(ui::StringGrid* grid, int column, int row) {
    // Row 0 is the heading and rows at or past the row count do not exist, so both give 0; a cell
    // that is no number also gives 0 through toInt, which every caller treats as no record.
    if (row < 1 || row >= grid->rowCount()) return 0;
    return grid->cell(column, row).trimmed().toInt();
}

} // namespace

CustomerPage::CustomerPage(store::Database& db, QWidget* parent) : QWidget(parent), db_(db) {
    dbf::Table* k = &db_.table(store::handles::customers);

    auto* layout = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Suchbegriff:"), this));
    // Customer keys are kept in capitals; the search field takes them as every key field does.
    search_ = ui::makeUpperCaseEdit(this, QStringLiteral("Edit8"), QStringLiteral("Suchname eingeben"));
    searchRow->addWidget(search_);
    searchButton_ = ui::makeButton(this, "BitBtn12", QString(), QStringLiteral("Kunde suchen"));
    searchButton_->setText(QStringLiteral("..."));
    searchRow->addWidget(searchButton_);
    searchRow->addStretch();
    layout->addLayout(searchRow);

    auto* record = new QGridLayout;
    int leftRow = 0, rightRow = 0;
    for (const auto& f : pageFields) {
        // Every field starts locked; onNew unlocks them and onSave locks them again.
        auto* edit = new ui::DbEdit(k, f.field, this);
        edit->setObjectName(QString::fromLatin1(f.name));
        edit->setLocked(true);
        // The key field takes capitals like the search field, so keys are stored the way they are
        // searched.
        if (f.field == store::customers::KUNDE) edit->setUpperCase(true);
        if (f.field == store::customers::UMSATZ_DM) edit->setDisplayFormat(QStringLiteral("0.00"));
        fields_.push_back(edit);
        // ORT goes into column 2 of the previous row, beside PLZ; this relies on ORT directly
        // following PLZ in pageFields, since leftRow - 1 is the row PLZ took.
        if (f.field == store::customers::ORT) {
            record->addWidget(edit, leftRow - 1, 2);
            continue;
        }
        // The size includes this field: the first seven, KUNDE to STRASSE with ORT beside PLZ, go
        // left in columns 0 to 2, and K_NUMMER onward go right in columns 3 to 5.
        const bool left = fields_.size() <= 7;
        int& row = left ? leftRow : rightRow;
        const int col = left ? 0 : 3;
        record->addWidget(new QLabel(QString::fromUtf8(f.label), this), row, col);
        // Name, salutation, addition and street have the width of postcode and town together, so
        // that a firm's name is seen whole.
        const bool wide = !left || f.field != store::customers::PLZ;
        // PLZ spans one column, leaving column 2 free for ORT; every other field spans two.
        record->addWidget(edit, row, col + 1, 1, wide ? 2 : 1);
        ++row;
    }
    einvoice_ = new einvoice::BuyerSettingsBox(db_, k, this);
    einvoice_->setMaximumWidth(380); // the customer's own fields keep their room
    auto* recordRow = new QHBoxLayout;
    recordRow->addLayout(record, 1);
    recordRow->addWidget(einvoice_);
    layout->addLayout(recordRow);

    auto* buttons = new QHBoxLayout;
    newButton_ =
        ui::makeButton(this, "BitBtn13", QStringLiteral("&Neu"), QStringLiteral("Neuen Kunden anlegen"));
    saveButton_ =
        ui::makeButton(this, "BitBtn14", QStringLiteral("&Speichern"),
                       QStringLiteral("Neuen Kunden bzw. Änderungen bei angelegtem Kunden speichern"));
    deleteButton_ = ui::makeButton(this, "BitBtn15", QStringLiteral("&Löschen"),
                                   QStringLiteral("Angezeigten Kunden löschen"));
    editButton_ = ui::makeButton(this, "BitBtn48", QStringLiteral("&bearbeiten"));
    for (auto* b : {newButton_, saveButton_, deleteButton_, editButton_})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    saveButton_->setEnabled(false);
    deleteButton_->setEnabled(false);
    editButton_->setEnabled(false);

    customers_ = ui::makeListGrid(this, QStringLiteral("StringAlignGrid1"), 6, 50);
    customers_->setToolTip(QStringLiteral("Kunde durch Anklicken auswählen"));
    customers_->setColumn(0, QStringLiteral("Suchwort"), 170); // a key of 20 capitals
    customers_->setColumn(1, QStringLiteral("Name"), 260);
    customers_->setColumn(2, QStringLiteral("PLZ"), 49);
    customers_->setColumn(3, QStringLiteral("Ort"), 195);
    customers_->setColumn(4, QStringLiteral("Strasse"), 195);
    // The sixth column, with width 0, holds the record number that onCustomerRow reads from column
    // 5.
    customers_->setColumn(5, QString(), 0);
    layout->addWidget(customers_, 2);

    layout->addWidget(new QLabel(QStringLiteral("Angebote / Aufträge"), this));
    jobs_ = ui::makeListGrid(this, QStringLiteral("StringAlignGrid3"), 8, 12);
    jobs_->setToolTip(QStringLiteral("Angebote / Aufträge des angezeigten Kunden"));
    jobs_->setColumn(0, QStringLiteral("Nr"), 70);
    jobs_->setColumn(1, QStringLiteral("Angebot"), 100);
    jobs_->setColumn(2, QStringLiteral("Auftrag"), 100);
    jobs_->setColumn(3, QStringLiteral("Rechnung"), 100);
    jobs_->setColumn(4, QStringLiteral("              Betrag €"), 120);
    jobs_->setColumn(5, QStringLiteral("         Abschlag €"), 120);
    jobs_->setColumn(6, QStringLiteral("Teil-Rechnung.€"), 120);
    // Column 7 of the job grid, and likewise of the invoice grid, holds the record number read by
    // onJobRow and onInvoiceRow.
    jobs_->setColumn(7, QString(), 0);
    jobs_->alignRight({4, 5, 6});
    layout->addWidget(jobs_, 1);

    layout->addWidget(new QLabel(QStringLiteral("Rechnungen"), this));
    invoices_ = ui::makeListGrid(this, QStringLiteral("StringAlignGrid8"), 8, 12);
    invoices_->setColumn(0, QStringLiteral("Auftr.-Nr"), 85);
    invoices_->setColumn(1, QStringLiteral("Datum"), 95);
    invoices_->setColumn(2, QStringLiteral("Re-Nr"), 85);
    invoices_->setColumn(3, QStringLiteral("                  Netto €"), 145);
    invoices_->setColumn(4, QStringLiteral("                   MWSt €"), 145);
    invoices_->setColumn(5, QStringLiteral("                 Brutto €"), 145);
    invoices_->setColumn(6, QStringLiteral("Art"), 30);
    invoices_->setColumn(7, QString(), 0);
    invoices_->alignRight({3, 4, 5});
    layout->addWidget(invoices_, 1);

    connect(searchButton_, &QPushButton::clicked, this, ui::slot([this] { onSearchButton(); }));
    connect(search_, &QLineEdit::editingFinished, this, ui::slot([this] { onSearchFieldLeft(); }));
    connect(customers_, &ui::StringGrid::rowChosen, this, ui::slot([this](int row) { onCustomerRow(row); }));
    connect(jobs_, &ui::StringGrid::rowChosen, this, ui::slot([this](int row) { onJobRow(row); }));
    connect(invoices_, &ui::StringGrid::rowChosen, this, ui::slot([this](int row) { onInvoiceRow(row); }));
    connect(newButton_, &QPushButton::clicked, this, ui::slot([this] { onNew(); }));
    connect(saveButton_, &QPushButton::clicked, this, ui::slot([this] { onSave(); }));
    connect(deleteButton_, &QPushButton::clicked, this, ui::slot([this] { onDelete(); }));
    connect(editButton_, &QPushButton::clicked, this, ui::slot([this] { onEdit(); }));
}

void CustomerPage::setFieldsLocked(bool locked) {
    for (auto* f : fields_)
        f->setLocked(locked);
}

void CustomerPage::showCustomers(const std::vector<CustomerRow>& rows, int rowCount) {
    int r = 1;
    // Rows start at 1, below the heading.
    for (const auto& row : rows)
        customers_->setRowTexts(r++, row.cells());
    // A count of 0 means the list was cut at its limit, so the grid keeps the count it had before.
    if (rowCount > 0) customers_->setRowCount(rowCount);
}

void CustomerPage::showJobs(const std::vector<JobRow>& rows, int rowCount) {
    int r = 1;
    for (const auto& row : rows)
        jobs_->setRowTexts(r++, row.cells());
    if (rowCount > 0) jobs_->setRowCount(rowCount);
}

void CustomerPage::showInvoices(const std::vector<InvoiceRow>& rows, int rowCount) {
    int r = 1;
    for (const auto& row : rows)
        invoices_->setRowTexts(r++, row.cells());
    if (rowCount > 0) invoices_->setRowCount(rowCount);
}

void CustomerPage::runSearch(SearchMode mode) {
    if (mode == SearchMode::WholeKey) {
        // The whole-key search first sets both grids to customerListLimit rows, so a list cut at
        // its limit, which leaves the count unchanged, still has those rows; the prefix search
        // keeps the counts the grids have.
        customers_->setRowCount(customerListLimit);
        jobs_->setRowCount(customerListLimit);
    }
    customers_->clearRows();
    jobs_->clearRows();
    const CustomerSearch result = searchCustomers(db_, search_->text(), mode);
    if (!result.found) {
        // When nothing is found, both grids shrink to the heading row.
        customers_->setRowCount(1);
        jobs_->setRowCount(1);
        return;
    }
    showCustomers(result.customers, result.customerRowCount);
    showJobs(result.jobs, result.jobRowCount);
}

void CustomerPage::onSearchButton() {
    runSearch(SearchMode::Prefix);
}

void CustomerPage::onSearchFieldLeft() {
    runSearch(SearchMode::WholeKey);
}

void CustomerPage::onCustomerRow(int row) {
    // Column 5 is the hidden record-number column; a heading or an empty row gives 0 and is
    // ignored.
    const int record = recordOfRow(customers_, 5, row);
    if (record <= 0) return;
    jobs_->clearRows();
    invoices_->clearRows();
    // The invoice grid is set to its limit first, since a cut invoice list leaves the row count
    // unchanged.
    invoices_->setRowCount(invoiceListLimit);
    const CustomerChoice choice = chooseCustomer(db_, record);
    if (!choice.found) {
        // A customer removed since the list was filled leaves only the job grid's heading; the
        // buttons stay as they were.
        jobs_->setRowCount(1);
        return;
    }
    // Choosing a customer is what enables editing and deletion.
    newButton_->setEnabled(true);
    editButton_->setEnabled(true);
    deleteButton_->setEnabled(true);
    showJobs(choice.jobs, choice.jobRowCount);
    showInvoices(choice.invoices, choice.invoiceRowCount);
}

void CustomerPage::onJobRow(int row) {
    const int record = recordOfRow(jobs_, 7, row);
    if (record <= 0) return;
    const qint64 number = chooseJob(db_, record);
    if (number <= 0) return; // the record is gone (or holds no job number): nothing to show
    // Before the job is requested, the customer and job grids are cut down to their headings.
    customers_->clearRows();
    jobs_->clearRows();
    customers_->setRowCount(1);
    jobs_->setRowCount(1);
    emit jobRequested(number);
}

void CustomerPage::onInvoiceRow(int row) {
    const int record = recordOfRow(invoices_, 7, row);
    if (record <= 0) return;
    const qint64 number = chooseInvoice(db_, record);
    if (number > 0) {
        // openAll is called only when an invoice number was found, right before the request is
        // emitted.
        db_.openAll();
        emit duplicateInvoiceRequested(number);
    }
}

void CustomerPage::onNew() {
    newCustomer(db_);
    setFieldsLocked(false);
    saveButton_->setEnabled(true);
    // The first field is Suchbegriff, since pageFields begins with KUNDE.
    fields_.front()->setFocus();
}

void CustomerPage::onSave() {
    for (auto* f : fields_)
        if (!f->commit()) return;
    saveCustomer(db_);
    setFieldsLocked(true);
    // The saved customer stays shown. The focus goes on to "&Neu" before "&Speichern" is disabled
    // under it, so that it does not wander into the customer list and choose the first customer.
    newButton_->setEnabled(true);
    newButton_->setFocus();
    saveButton_->setEnabled(false);
    deleteButton_->setEnabled(false);
    editButton_->setEnabled(false);
    newButton_->setEnabled(true);
}

void CustomerPage::onEdit() {
    dbf::Table& k = db_.openTable(store::handles::customers);
    // A pending change is cancelled before the edit window opens, so the window does not start on
    // an unfinished edit.
    if (k.editing()) k.cancel();
    CustomerEditWindow window(db_, this);
    ui::runModal(window);
}

void CustomerPage::onDelete() {
    bool deleted = false;
    // When ui::guarded reports failure, the buttons are left as they were.
    const bool ok = ui::guarded([&] { deleted = deleteCustomer(db_, ui::prompter()); });
    if (ok && deleted) {
        newButton_->setEnabled(true);
        editButton_->setEnabled(false);
        deleteButton_->setEnabled(false);
        saveButton_->setEnabled(false);
        // The customer list is refreshed by a prefix search with the search field's text.
        runSearch(SearchMode::Prefix);
    }
    // Emitted whether or not anything was deleted, with the result.
    emit deletionFinished(deleted);
    search_->setFocus();
}

void CustomerPage::leavePage() {
    dbf::Table& k = db_.table(store::handles::customers);
    // Pending changes to the customer and job tables are dropped without asking, and only on
    // tables that are open.
    if (k.isOpen() && k.editing()) k.cancel();
    dbf::Table& a = db_.table(store::handles::jobs);
    if (a.isOpen() && a.editing()) a.cancel();
    setFieldsLocked(true);
    saveButton_->setEnabled(false);
    newButton_->setEnabled(true);
}

void CustomerPage::pageChangedAway(store::Prompter& prompter) {
    dbf::Table& k = db_.table(store::handles::customers);
    // Only a customer record in the Edit state is asked about; in any other state the method
    // returns without changing the buttons.
    if (!k.isOpen() || k.state() != dbf::State::Edit) return;
    if (prompter.ask(QStringLiteral("Änderungen Datensatz Kunde speichern?")))
        k.post();
    else
        k.cancel();
    // Whatever the answer, save, delete and edit end up disabled and new enabled.
    setButtonsAfterPageChange();
}

void CustomerPage::setButtonsAfterPageChange() {
    saveButton_->setEnabled(false);
    deleteButton_->setEnabled(false);
    editButton_->setEnabled(false);
    newButton_->setEnabled(true);
}

} // namespace customers
