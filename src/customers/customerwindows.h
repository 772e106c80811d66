#pragma once

#include "text/marks.h"

#include <QDialog>
#include <QPointer>
#include <vector>

class QLineEdit;
class QPushButton;

namespace store {
class Database;
}
namespace ui {
class DbEdit;
class StringGrid;
} // namespace ui

namespace customers {

// The thirteen fields of a customer record as the entry windows show them: field name and label
// (without the colon some windows add).
struct CustomerFieldLabel {
    QString field;
    const char* label;
};
const std::vector<CustomerFieldLabel>& customerFields();

// Window TForm33 "Kunden anlegen": entering a customer while a job is created or copied. Its
// creation opens the customer table and appends an empty record; "&Speichern" posts it and answers
// "J", "&Abbrechen" cancels it and answers "N". The customer handle then stands on the new customer
// (or back where it was).
class NewCustomerWindow : public QDialog {
    Q_OBJECT
public:
    explicit NewCustomerWindow(store::Database& db, QWidget* parent = nullptr);
    QString answer() const { return answer_; }

    void onSave();
    void onCancel();

protected:
    void reject() override; // closing the window is "&Abbrechen"

private:
    store::Database& db_;
    QString answer_ = text::yesNo(false);
    std::vector<ui::DbEdit*> edits_;
};

// Window TForm66 "Kunden-Datei bearbeiten": changes the shown customer. Its creation puts the
// customer record into edit state; "&speichern" posts (a changed key takes everything named by the
// old one along, see saveEditedCustomer) and closes, "&abbrechen" cancels and closes.
class CustomerEditWindow : public QDialog {
    Q_OBJECT
public:
    explicit CustomerEditWindow(store::Database& db, QWidget* parent = nullptr);

    void onSave();
    void onCancel();

protected:
    void reject() override;

private:
    store::Database& db_;
    QString oldKey_; // the key the customer had when the window opened
};

// Window TForm67 "Kunden": picks a customer for the invoice register filter. "OK" writes the chosen
// customer's key into the target field the caller gives (the register list's customer field).
class CustomerPickWindow : public QDialog {
    Q_OBJECT
public:
    CustomerPickWindow(store::Database& db, QLineEdit* target, QWidget* parent = nullptr);

    void onSearch();
    void onOk();

    static constexpr int rowLimit = 200;

private:
    store::Database& db_;
    QPointer<QLineEdit> target_;
    QLineEdit* search_;
    ui::StringGrid* grid_;
};

} // namespace customers
