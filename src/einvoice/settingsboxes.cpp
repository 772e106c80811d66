/*
 * Holds the two "E-Rechnung" group boxes and the input checks they run before writing.
 * SellerSettingsBox shows the firm's record with hints from the master data, and its page saves
 * it. BuyerSettingsBox follows the customers table: it reloads whenever the current record, its
 * state or its key changes, and its own button saves under the key current at that moment. Both
 * validate through checkSellerInput or checkBuyerInput and write through the settings functions,
 * which normalise the values.
 */
#include "einvoice/settingsboxes.h"

#include "einvoice/iban.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "store/prompter.h"
#include "ui/guard.h"
#include "ui/helptopic.h"
#include "ui/prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace einvoice {

// Only the first problem is returned, in the order IBAN, BIC, address; empty fields always pass.
QString checkSellerInput(const SellerSettings& s) {
    if (!s.iban.trimmed().isEmpty() && !ibanValid(s.iban))
        return QStringLiteral(
                   "Die IBAN „%1“ ist ungültig: Länge oder Prüfziffern stimmen nicht (E-Rechnung: „IBAN“).")
            .arg(s.iban.trimmed());
    if (!s.bic.trimmed().isEmpty() && !bicValid(s.bic))
        return QStringLiteral("Die BIC „%1“ ist ungültig: sie hat 8 oder 11 Zeichen (E-Rechnung: „BIC“).")
            .arg(s.bic.trimmed());
    // The address check looks only for an "@" anywhere in the text.
    if (!s.address.trimmed().isEmpty() && !s.address.contains(QLatin1Char('@')))
        return QStringLiteral(
                   "Die elektronische Adresse „%1“ ist keine E-Mail-Adresse (E-Rechnung: „Elektronische "
                   "Adresse“).")
            .arg(s.address.trimmed());
    return {};
}

QString checkBuyerInput(const BuyerSettings& s) {
    if (!s.email.trimmed().isEmpty() && !s.email.contains(QLatin1Char('@')))
        return QStringLiteral("„%1“ ist keine E-Mail-Adresse (E-Rechnung: „E-Mail“).").arg(s.email.trimmed());
    // The pattern is applied to the compacted text: "de 123456789" becomes "DE123456789", two
    // letters then nine characters, within the 2 to 12 allowed.
    static const QRegularExpression vatId(QStringLiteral("^[A-Z]{2}[0-9A-Z+*.]{2,12}$"));
    if (!s.vatId.trimmed().isEmpty() && !vatId.match(compactIban(s.vatId)).hasMatch())
        return QStringLiteral("„%1“ ist keine USt-IdNr. (Länderkennzeichen und Nummer, z. B. DE123456789; "
                              "E-Rechnung: „USt-IdNr.“).")
            .arg(s.vatId.trimmed());
    // A public buyer who receives invoices on paper may go without a Leitweg-ID; only electronic
    // delivery needs one.
    if (s.publicBuyer && s.reference.trimmed().isEmpty() && s.delivery != Delivery::Paper)
        return QStringLiteral("Ein öffentlicher Auftraggeber braucht für E-Rechnungen seine Leitweg-ID "
                              "(E-Rechnung: „Leitweg-ID / Käuferreferenz“).");
    return {};
}

namespace {

QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

SellerSettingsBox::SellerSettingsBox(store::Database& db, QWidget* parent)
    : QGroupBox(QStringLiteral("E-Rechnung"), parent), db_(db) {
    setObjectName(QStringLiteral("GroupBoxERechnung"));
    ui::setHelpTopic(this, ui::helptopic::einvoiceSettings);
    auto* form = new QFormLayout(this);
    iban_ = lineEdit(this, "EditIBAN");
    bic_ = lineEdit(this, "EditBIC");
    address_ = lineEdit(this, "EditEAdresse");
    // Wide enough for the longest IBAN with its spaces and the one proposed from the bank account.
    iban_->setMinimumWidth(iban_->fontMetrics().horizontalAdvance(
                               QStringLiteral("aus der Bankverbindung: DE00 0000 0000 0000 0000 00")) +
                           16);
    address_->setMinimumWidth(iban_->minimumWidth());
    form->addRow(QStringLiteral("IBAN"), iban_);
    form->addRow(QStringLiteral("BIC"), bic_);
    form->addRow(QStringLiteral("Elektronische Adresse"), address_);
    load();
    // The fields are filled before locking, so the box starts read-only with the stored values;
    // setLocked(false) makes them editable.
    setLocked(true);
}

void SellerSettingsBox::load() {
    const SellerSettings s = readSellerSettings(db_);
    iban_->setText(readableIban(s.iban));
    bic_->setText(s.bic);
    address_->setText(s.address);
    // Without an IBAN of its own the firm's account in the master data gives one.
    store::MasterData m(db_);
    // This uses accountIban, not sellerIban, so the hint shows the master data's IBAN even when
    // one is entered; it is empty only when the bank fields give none.
    const QString derived = accountIban(db_);
    iban_->setPlaceholderText(
        derived.isEmpty() ? QString() : QStringLiteral("aus der Bankverbindung: ") + readableIban(derived));
    // Like the IBAN hint, this shows only while the field is empty: here, the master data's MAIL.
    address_->setPlaceholderText(m.text(store::masterData::MAIL).trimmed());
}

void SellerSettingsBox::setLocked(bool locked) {
    for (QLineEdit* e : {iban_, bic_, address_})
        e->setReadOnly(locked);
}

bool SellerSettingsBox::save(store::Prompter& prompter) {
    const SellerSettings s{iban_->text(), bic_->text(), address_->text()};
    const QString problem = checkSellerInput(s);
    if (!problem.isEmpty()) {
        prompter.error(problem);
        // Focus goes to the IBAN field whichever field the message names.
        iban_->setFocus();
        return false;
    }
    writeSellerSettings(db_, s);
    // Reloading shows the stored, normalised form: an IBAN typed without blanks comes back in
    // groups of four.
    load();
    return true;
}

BuyerSettingsBox::BuyerSettingsBox(store::Database& db, dbf::Table* customers, QWidget* parent)
    : QGroupBox(QStringLiteral("E-Rechnung"), parent), db_(db), table_(customers) {
    setObjectName(QStringLiteral("GroupBoxERechnung"));
    ui::setHelpTopic(this, ui::helptopic::einvoiceSettings);
    auto* form = new QFormLayout(this);
    email_ = lineEdit(this, "EditEMail");
    reference_ = lineEdit(this, "EditLeitweg");
    vatId_ = lineEdit(this, "EditUStId");
    publicBuyer_ = new QCheckBox(QStringLiteral("öffentlicher Auftraggeber"), this);
    publicBuyer_->setObjectName(QStringLiteral("CheckBoxOeffentlich"));
    form_ = new QComboBox(this);
    form_->setObjectName(QStringLiteral("ComboBoxForm"));
    // Each entry carries its Delivery as int data, so showCustomer selects by findData and save
    // casts currentData back.
    form_->addItem(QStringLiteral("Papier"), int(Delivery::Paper));
    form_->addItem(QStringLiteral("PDF mit E-Rechnung (ZUGFeRD)"), int(Delivery::Hybrid));
    form_->addItem(QStringLiteral("XRechnung-Datei"), int(Delivery::XRechnung));
    save_ = new QPushButton(QStringLiteral("E-Rechnung speichern"), this);
    save_->setObjectName(QStringLiteral("BitBtnERechnung"));
    form->addRow(QStringLiteral("E-Mail"), email_);
    form->addRow(QStringLiteral("Leitweg-ID / Käuferreferenz"), reference_);
    form->addRow(QStringLiteral("USt-IdNr."), vatId_);
    form->addRow(QString(), publicBuyer_);
    form->addRow(QStringLiteral("Rechnungen als"), form_);
    form->addRow(QString(), save_);
    connect(save_, &QPushButton::clicked, this, ui::slot([this] { save(ui::prompter()); }));
    // The box starts empty and disabled; without a table nothing else fills it.
    showCustomer({});
    if (table_) {
        // A cursor move, a state change and a data change all run follow, which decides for itself
        // whether anything differs.
        const auto followSlot = ui::slot([this] { follow(); });
        connect(table_, &dbf::Table::cursorMoved, this, followSlot);
        connect(table_, &dbf::Table::stateChanged, this, followSlot);
        connect(table_, &dbf::Table::dataChanged, this, followSlot);
        follow();
    }
}

void BuyerSettingsBox::follow() {
    dbf::Table* t = table_;
    // The table must exist, be open and stand on a real record that is not past the end and not
    // deleted; otherwise the box shows no customer.
    const bool shown = t && t->isOpen() && t->recNo() > 0 && !t->eof() && !t->isDeleted();
    const int record = shown ? t->recNo() : 0;
    const dbf::State state = shown ? t->state() : dbf::State::Inactive;
    // The key of a record being entered or changed is not the customer's yet.
    const QString key =
        shown && state == dbf::State::Browse ? t->text(store::customers::KUNDE).trimmed() : QString();
    // record_ starts at -1, so the first call always loads. Later signals with the same record,
    // state and key leave the values the user typed in place.
    if (record == record_ && state == state_ && key == customer_) return; // typed values stay
    record_ = record;
    state_ = state;
    showCustomer(key);
}

void BuyerSettingsBox::showCustomer(const QString& customer) {
    customer_ = customer.trimmed();
    const BuyerSettings s = readBuyerSettings(db_, customer_);
    email_->setText(s.email);
    reference_->setText(s.reference);
    vatId_->setText(s.vatId);
    publicBuyer_->setChecked(s.publicBuyer);
    // findData looks up the int stored with each combo item; each Delivery value has one, so an
    // index is found.
    form_->setCurrentIndex(form_->findData(int(s.delivery)));
    for (QLineEdit* e : {email_, reference_, vatId_})
        e->setCursorPosition(0); // a long address shows its beginning
    // An empty key (no record, or a record not in Browse state) disables the whole box, including
    // its save button.
    setEnabled(!customer_.isEmpty());
}

bool BuyerSettingsBox::save(store::Prompter& prompter) {
    // Reading the handle again here makes customer_ name the record shown at the moment the button
    // is pressed.
    follow(); // the key of the record shown now, never one remembered from before
    // With no key to save under, save returns false without a message.
    if (customer_.isEmpty()) return false;
    const BuyerSettings s{email_->text(), reference_->text(), vatId_->text(), publicBuyer_->isChecked(),
                          Delivery(form_->currentData().toInt())};
    const QString problem = checkBuyerInput(s);
    if (!problem.isEmpty()) {
        prompter.error(problem);
        return false;
    }
    writeBuyerSettings(db_, customer_, s);
    return true;
}

} // namespace einvoice
