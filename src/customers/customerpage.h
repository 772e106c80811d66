#pragma once

#include "customers/customerfile.h"

#include <QWidget>
#include <vector>

class QLineEdit;
class QPushButton;

namespace store {
class Database;
}
namespace store {
class Prompter;
}
namespace ui {
class DbEdit;
class StringGrid;
}

namespace einvoice {
class BuyerSettingsBox;
}

namespace customers {

// The content of the main window's tab page "Kunden": the customer search, the customer record, the
// customer list, the customer's jobs and invoices, and the buttons "&Neu", "&Speichern", "&Löschen"
// and "&bearbeiten". Controls carry the program's names (Edit8, BitBtn12, DBEdit6, StringAlignGrid1,
// StringAlignGrid3, StringAlignGrid8, BitBtn13, BitBtn14, BitBtn15, BitBtn48, ...).
//
// The page shows a job or an invoice through the main window: it announces the click with a signal.
class CustomerPage : public QWidget {
    Q_OBJECT
public:
    explicit CustomerPage(store::Database& db, QWidget* parent = nullptr);

    // Handlers, callable from tests as the controls call them.
    void onSearchButton();       // BitBtn12: beginning of the key, letters as typed
    void onSearchFieldLeft();    // Edit8 left: whole key, any letter case
    void onCustomerRow(int row); // StringAlignGrid1
    void onJobRow(int row);      // StringAlignGrid3
    void onInvoiceRow(int row);  // StringAlignGrid8
    void onNew();                // BitBtn13
    void onSave();               // BitBtn14
    void onDelete();             // BitBtn15
    void onEdit();               // BitBtn48

    // The focus left the page (TabSheet2Exit): pending changes of the customer and the job record are
    // cancelled, the fields locked, "&Speichern" disabled and "&Neu" enabled.
    void leavePage();
    // The main window changes to another page while the customer record is being edited: asks
    // "Änderungen Datensatz Kunde speichern?", posts or cancels, and sets the buttons back.
    void pageChangedAway(store::Prompter& prompter);
    // The buttons after that question was answered: "&Speichern", "&Löschen" and "&bearbeiten"
    // disabled, "&Neu" enabled.
    void setButtonsAfterPageChange();

    void setFieldsLocked(bool locked);

signals:
    // A job of the list was chosen: the main window shows its first page with this job (customer-page
    // variant of the job display).
    void jobRequested(qint64 jobNumber);
    // An invoice of the list was chosen: the main window opens the duplicate-invoice window for it.
    void duplicateInvoiceRequested(qint64 invoiceNumber);
    // "&Löschen" has run, whatever was answered: the first page's position buttons are set back.
    void deletionFinished(bool deleted);

private:
    void runSearch(SearchMode mode);
    void showCustomers(const std::vector<CustomerRow>& rows, int rowCount);
    void showJobs(const std::vector<JobRow>& rows, int rowCount);
    void showInvoices(const std::vector<InvoiceRow>& rows, int rowCount);
    void setBrowsingButtons(bool canChange);

    store::Database& db_;
    QLineEdit* search_;
    ui::StringGrid* customers_;
    ui::StringGrid* jobs_;
    ui::StringGrid* invoices_;
    std::vector<ui::DbEdit*> fields_;
    QPushButton* searchButton_;
    QPushButton* newButton_;
    QPushButton* saveButton_;
    QPushButton* deleteButton_;
    QPushButton* editButton_;
    einvoice::BuyerSettingsBox* einvoice_; // the shown customer's e-invoice settings
};

} // namespace customers
