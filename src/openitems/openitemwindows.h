#pragma once

#include "openitems/customeritems.h"
#include "openitems/dunning.h"
#include "openitems/openitemfile.h"

#include <QDialog>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Database;
class SideHandle;
} // namespace store
namespace ui {
class DateField;
class DataGrid;
class NumericEdit;
} // namespace ui

namespace openitems {

// TForm15 "Zahlung erfassen": the chosen open item and the payment to book, preset with what is
// still open. "OK" books it; "Abbrechen" and Escape close without a change.
class PaymentWindow : public QDialog {
    Q_OBJECT
public:
    PaymentWindow(store::Database& db, int record, QWidget* parent = nullptr);

    void onOk();
    // What the booked payment did; unset when nothing was booked.
    const std::optional<Change>& change() const { return change_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    store::Database& db_;
    int record_;
    ui::NumericEdit* amount_;
    QString refused_; // text that was no amount when the field was left
    std::optional<Change> change_;
};

// TForm23 "Offene Rechnungen Kunde": a customer looked up by key or browsed to, the customer's open
// items with their sum, and "Drucken" for the open-items list in the preview. The window lists the
// items through a handle of its own; however it is closed, the main window's open items are left
// open, unfiltered and on their first record.
class CustomerItemsWindow : public QDialog {
    Q_OBJECT
public:
    CustomerItemsWindow(store::Database& db, QWidget* parent = nullptr);
    ~CustomerItemsWindow() override;

    // Handlers, callable from tests as the controls call them.
    void onCustomerLeft();  // Edit1 left: the whole key, any letter case
    void onSearch();        // BitBtn1: the beginning of the key, letters as typed
    void onPrevious();      // BitBtn5
    void onNext();          // BitBtn4
    void onPrint();         // BitBtn2
    void reject() override; // "Abbruch", Escape, the close box

    // The customer whose items are listed; unset before one was found.
    const std::optional<Customer>& customer() const { return customer_; }

private:
    void showCustomer(const Customer& customer);
    void leaveItemsAsFound();

    store::Database& db_;
    CustomerBrowser browser_;
    std::unique_ptr<store::SideHandle> items_;
    std::optional<Customer> customer_;
    QLineEdit* key_;
    QPushButton* search_;
    QPushButton* previous_;
    QPushButton* next_;
    QPushButton* print_;
    ui::DataGrid* grid_;
    ui::NumericEdit* sum_;
};

// TForm16 "Mahnung schreiben": a customer looked up by key or browsed to, the customer's open items
// with what they still owe, the due date and the level of the reminder that "Drucken" produces. The
// reminder is shown in the preview; producing it raises the levels of its due items. However the
// window is closed, the main window's open items are left open, unfiltered and on their first record.
class ReminderWindow : public QDialog {
    Q_OBJECT
public:
    ReminderWindow(store::Database& db, QWidget* parent = nullptr);
    ~ReminderWindow() override;

    // Handlers, callable from tests as the controls call them.
    void onCustomerLeft();  // Edit1 left: the whole key, any letter case
    void onSearch();        // BitBtn3: the beginning of the key, letters as typed
    void onPrevious();      // BitBtn5
    void onNext();          // BitBtn4
    void onPrint();         // BitBtn1
    void reject() override; // "Abbrechen", Escape, the close box

    const std::optional<Customer>& customer() const { return customer_; }
    // What the last "Drucken" produced; unset before.
    const std::optional<ProducedReminder>& produced() const { return produced_; }

private:
    void showCustomer(const Customer& customer);
    void leaveItemsAsFound();

    store::Database& db_;
    CustomerBrowser browser_;
    std::unique_ptr<store::SideHandle> items_;
    std::optional<Customer> customer_;
    std::optional<ProducedReminder> produced_;
    QLineEdit* key_;
    QPushButton* search_;
    QPushButton* previous_;
    QPushButton* next_;
    ui::DateField* dueBy_;
    QLabel* level_;
    ui::DataGrid* grid_;
    ui::NumericEdit* sum_;
    QPushButton* print_;
};

} // namespace openitems
