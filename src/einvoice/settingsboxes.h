#pragma once

// The e-invoice settings on the master-data page (the firm's IBAN, BIC and electronic address) and
// on the customer page (e-mail, buyer reference or Leitweg-ID, VAT id, public buyer, the form the
// customer's invoices take).

#include "dbf/table.h"
#include "einvoice/settings.h"

#include <QGroupBox>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class Database;
class Prompter;
} // namespace store

namespace einvoice {

// The check of what was typed: a German message naming the field, or "" when it may be saved.
QString checkSellerInput(const SellerSettings& s);
QString checkBuyerInput(const BuyerSettings& s);

// "E-Rechnung" on the master-data page: EditIBAN, EditBIC, EditEAdresse. Locked like the page's
// other fields; the page saves it with its own record.
class SellerSettingsBox : public QGroupBox {
    Q_OBJECT
public:
    SellerSettingsBox(store::Database& db, QWidget* parent = nullptr);
    void load();
    void setLocked(bool locked);
    // Checks and writes; on a wrong entry tells the user through the prompter and returns false.
    bool save(store::Prompter& prompter);

private:
    store::Database& db_;
    QLineEdit* iban_;
    QLineEdit* bic_;
    QLineEdit* address_;
};

// "E-Rechnung" on the customer page, for the customer shown: EditEMail, EditLeitweg, EditUStId,
// CheckBoxOeffentlich, ComboBoxForm and its own button "E-Rechnung speichern" (BitBtnERechnung).
//
// The box belongs to the current record of the customer handle it follows, under the key that
// record carries at the moment: whatever moves the handle (a search, a click in the list, a save)
// or changes the key shows that customer's settings, and "E-Rechnung speichern" writes them under
// the key the shown record carries when it is pressed. While the record is being entered or changed
// (its key not saved yet) the box is disabled.
class BuyerSettingsBox : public QGroupBox {
    Q_OBJECT
public:
    BuyerSettingsBox(store::Database& db, dbf::Table* customers, QWidget* parent = nullptr);
    // The key the box shows and saves under; empty when the box is disabled.
    QString customer() const { return customer_; }
    bool save(store::Prompter& prompter);

private:
    // Follows the handle: reloads when another record or key is current or its state changed.
    void follow();
    void showCustomer(const QString& customer);

    store::Database& db_;
    QPointer<dbf::Table> table_;
    int record_ = -1;
    dbf::State state_ = dbf::State::Inactive;
    QString customer_;
    QLineEdit* email_;
    QLineEdit* reference_;
    QLineEdit* vatId_;
    QCheckBox* publicBuyer_;
    QComboBox* form_;
    QPushButton* save_;
};

} // namespace einvoice
