#pragma once

// The e-invoice settings on the master-data page (the firm's IBAN, BIC and electronic address) and
// on the customer page (e-mail, buyer reference or Leitweg-ID, VAT id, public buyer, the form the
// customer's invoices take).

#include "einvoice/settings.h"

#include <QGroupBox>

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
class BuyerSettingsBox : public QGroupBox {
    Q_OBJECT
public:
    BuyerSettingsBox(store::Database& db, QWidget* parent = nullptr);
    // Shows the settings of the customer (empty key: none, the box is disabled).
    void showCustomer(const QString& customer);
    bool save(store::Prompter& prompter);

private:
    store::Database& db_;
    QString customer_;
    QLineEdit* email_;
    QLineEdit* reference_;
    QLineEdit* vatId_;
    QCheckBox* publicBuyer_;
    QComboBox* form_;
    QPushButton* save_;
};

} // namespace einvoice
