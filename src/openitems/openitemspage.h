#pragma once

#include "invoicing/money.h"
#include "openitems/openitemfile.h"

#include <QWidget>
#include <memory>
#include <vector>

class QPushButton;

namespace store {
class Database;
}
namespace ui {
class DataGrid;
class DbEdit;
class NumericEdit;
} // namespace ui

namespace openitems {

// The content of the main window's tab page "O P": the list of all open items (DBGrid1 over the
// main window's handle), the chosen item's fields, the buttons "&Zahlung", "&bearbeiten",
// "&löschen", "&speichern", "&Kunde" and "&Mahnung", and "Summe unbezahlte Rechnungen"
// (FnpNumericEdit4).
//
// "&Zahlung", "&bearbeiten" and "&löschen" act on the row the user chose. A payment, deletion or
// correction leaves the list on its first record; the three buttons then wait until a row is chosen
// again, so that none of them ever acts on a record the user did not pick.
class OpenItemPage : public QWidget {
    Q_OBJECT
public:
    explicit OpenItemPage(store::Database& db, QWidget* parent = nullptr);
    ~OpenItemPage() override;

    // Handlers, callable from tests as the controls call them.
    void onRowChosen(); // DBGrid1 clicked
    void onPayment();   // BitBtn31
    void onEdit();      // BitBtn32
    void onSave();      // BitBtn47
    void onDelete();    // BitBtn33
    void onCustomer();  // BitBtn34
    void onReminder();  // BitBtn35

    // "Summe unbezahlte Rechnungen": set at start, changed by every booking, payment, correction and
    // deletion by what it added or took away.
    void setUnpaid(double total);
    void addUnpaid(text::Money change);
    double unpaid() const;

    // The page-change question posted or discarded a correction; the page sets its buttons as after
    // "&speichern" and lets the total follow what was posted.
    void afterPageChangeQuestion();
    // The focus left the page: a correction is discarded, "&speichern" and the fields disabled.
    void leavePage();

    ui::DataGrid* grid() const { return grid_; }

private:
    void apply(const Change& change);
    void dropCorrection();
    void setChosen(int record);
    void setFieldsEnabled(bool on);

    store::Database& db_;
    ui::DataGrid* grid_;
    std::vector<ui::DbEdit*> fields_;
    ui::NumericEdit* unpaid_;
    QPushButton* payment_;
    QPushButton* edit_;
    QPushButton* delete_;
    QPushButton* save_;
    QPushButton* customer_;
    QPushButton* reminder_;
    int chosen_ = 0; // record of the row the user chose; 0: none
    std::unique_ptr<Correction> correction_;
};

} // namespace openitems
