/*
 * Builds one of three pages over the master-data record, chosen by Kind: the firm's data with its
 * e-invoice settings, the standard texts, or the reminder texts. Each builder creates bound fields
 * and records them in controls_ with a lockable flag, and the constructor then locks the lockable
 * ones and unlocks the rest. startEditing frees the lockable fields, puts the record into edit
 * state and swaps which of the two buttons is enabled. save posts the record and locks the fields
 * again. Every page also has a button for the archive check, and the firm page adds one for the
 * backup window.
 */
#include "masterdatapages.h"

#include "backup/backupwindow.h"
#include "einvoice/settingsboxes.h"

#include "store/auditlog.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "ui/dbfields.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/prompter.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// Joins a control kind and a field name into an objectName, e.g. "DBMemo" and a field "X" give
// "DBMemoX".
QString controlName(const char* kind, const QString& field) {
    return QString::fromLatin1(kind) + field;
}

} // namespace

MasterDataPage::MasterDataPage(Kind kind, store::Database& db, QWidget* parent)
    : QWidget(parent), kind_(kind), db_(db) {
    // The prefix only feeds the objectNames of the two buttons, e.g. Kind::StandardTexts gives
    // "BitBtnTexteBearbeiten" and "BitBtnTexteSpeichern".
    const QString prefix = kind == Kind::Firm            ? QStringLiteral("Stammdaten")
                           : kind == Kind::StandardTexts ? QStringLiteral("Texte")
                                                         : QStringLiteral("Mahnung");
    // On the standard-text page the captions carry no '&' and so no Alt shortcut, while the other
    // two pages get Alt+B and Alt+S.
    edit_ = new QPushButton(kind == Kind::StandardTexts ? QStringLiteral("Bearbeiten")
                                                        : QStringLiteral("&Bearbeiten"));
    save_ = new QPushButton(kind == Kind::StandardTexts ? QStringLiteral("Speichern")
                                                        : QStringLiteral("&Speichern"));
    edit_->setObjectName(QStringLiteral("BitBtn") + prefix + QStringLiteral("Bearbeiten"));
    save_->setObjectName(QStringLiteral("BitBtn") + prefix + QStringLiteral("Speichern"));
    edit_->setMinimumWidth(110);
    save_->setMinimumWidth(110);
    // Both buttons are created without a parent; each builder adds them to its button column, and
    // the layout set on this page takes them over. Saving needs the record in edit state first, so
    // Speichern starts disabled.
    save_->setEnabled(false);

    switch (kind) {
    case Kind::Firm:
        buildFirm();
        break;
    case Kind::StandardTexts:
        buildStandardTexts();
        break;
    case Kind::ReminderTexts:
        buildReminderTexts();
        break;
    }
    // This sets the state at rest: lockable controls are locked, and those added as not lockable
    // (logo, F_KALK, the four supplement texts) are explicitly unlocked. It has to run after the
    // builder, because controls_ is only filled there.
    for (const auto& c : controls_)
        setLocked(c.widget, c.lockable);

    // Because this page is the context object, Qt drops both connections when the page is
    // destroyed, so the lambdas never run on a dead page.
    connect(edit_, &QPushButton::clicked, this, ui::slot([this] { startEditing(); }));
    connect(save_, &QPushButton::clicked, this, ui::slot([this] { save(); }));
}

void MasterDataPage::checkArchive() {
    const store::ArchiveCheck check = store::checkArchive(db_);
    // When the check finds a break, only its firstBreak text is shown and the counts are left out.
    if (!check.whole) {
        ui::prompter().error(QStringLiteral("Das Archiv ist nicht unversehrt.\n\n%1").arg(check.firstBreak));
        return;
    }
    ui::prompter().information(QStringLiteral("Das Archiv ist unversehrt.\n\nEinträge im Archiv-Protokoll: %1\n"
                                              "Dateien gegen ihre Prüfsumme geprüft: %2\n"
                                              "Einträge im Änderungsprotokoll: %3")
                                   .arg(check.archiveEntries)
                                   .arg(check.files)
                                   .arg(check.changeEntries));
}

void MasterDataPage::addControl(QWidget* widget, bool lockable) {
    controls_.push_back({widget, lockable});
}

// Only the three bound field types take a lock, so any other widget passed here is left as it is.
void MasterDataPage::setLocked(QWidget* widget, bool locked) {
    if (auto* e = qobject_cast<ui::DbEdit*>(widget)) e->setLocked(locked);
    if (auto* m = qobject_cast<ui::DbMemo*>(widget)) m->setLocked(locked);
    if (auto* c = qobject_cast<ui::DbCheckBox*>(widget)) c->setLocked(locked);
}

void MasterDataPage::buildFirm() {
    dbf::Table* t = &db_.rechnNr();
    // Every field made by this lambda is bound to the rechnNr table and is lockable unless false
    // is passed. The lambda captures t by reference, which holds because it is only called inside
    // this method.
    auto edit = [&](const QString& field, bool lockable = true) {
        auto* e = new ui::DbEdit(t, field, this);
        e->setObjectName(controlName("DBEdit", field));
        addControl(e, lockable);
        return e;
    };
    auto* firm = new QGroupBox(QStringLiteral("Firma"), this);
    auto* left = new QFormLayout(firm);
    const std::pair<QString, const char*> texts[] = {
        {store::masterData::FIRMA, "Firma"}, {store::masterData::STRASSE, "Strasse"},
        {store::masterData::ORT, "PLZ/Ort"}, {store::masterData::TEL, "Telefon"},
        {store::masterData::FAX, "FAX"},     {store::masterData::MAIL, "E-Mail"},
        {store::masterData::BANK, "Bank"},   {store::masterData::BLZ, "BLZ"},
        {store::masterData::KONTO, "Konto"}};
    for (const auto& [field, label] : texts) {
        auto* e = edit(field);
        // firstField_ ends up as the first firm field, FIRMA, which gets the focus when editing
        // starts.
        if (!firstField_) firstField_ = e;
        left->addRow(QString::fromUtf8(label), e);
    }
    // LOGO is editable at all times until the page is saved for the first time; from then on it
    // is locked at rest like the other fields.
    auto* logo = new ui::DbEdit(t, store::masterData::LOGO, this);
    logo->setObjectName(QStringLiteral("DBEditLOGO"));
    // With auto-edit on, typing into the logo starts the edit of the record itself. Because it is
    // added as not lockable, the constructor leaves it unlocked until save() turns it lockable.
    logo->setAutoEdit(true);
    logo_ = logo;
    addControl(logo, false);
    left->addRow(QStringLiteral("Logo"), logo);
    auto* bb = new ui::DbCheckBox(QStringLiteral("Briefbogen"), t, store::masterData::BB, this);
    bb->setObjectName(QStringLiteral("DBCheckBoxBB"));
    addControl(bb, true);
    left->addRow(QString(), bb);
    left->addRow(QStringLiteral("Steuernummer"), edit(store::masterData::STEUER_NR));
    left->addRow(QStringLiteral("USt-Id.Nummer"), edit(store::masterData::STEUER_ID));

    auto* numbers = new QGroupBox(QStringLiteral("Nummern und Kalkulation"), this);
    auto* numberForm = new QFormLayout(numbers);
    const std::pair<QString, const char*> values[] = {{store::masterData::AUFNR, "Auftrags-Nr"},
                                                      {store::masterData::RECHNR, "Rechnungs-Nr"},
                                                      {store::masterData::MWSTSATZ, "MWSt-Satz %"},
                                                      {store::masterData::LOHN, "Std.-Lohn Ø"},
                                                      {store::masterData::M_KALK, "Kalk.-Fak. Material"},
                                                      {store::masterData::L_KALK, "Kalk.-Fak. Lohn"},
                                                      {store::masterData::F_KALK, "Kalk.-Fak. Fremdleistung"},
                                                      {store::masterData::GKO_LO, "Gemeinko. Lohn"},
                                                      {store::masterData::GKO_MA, "Gemeinko. Material"},
                                                      {store::masterData::GKO_VERW, "Gemeinko. Verwalt."}};
    for (const auto& [field, label] : values) {
        // F_KALK can be changed at any time; typing into it starts the edit of the record.
        const bool always = field == store::masterData::F_KALK;
        // F_KALK goes in with lockable false, so it stays open at rest, while every other number
        // field is locked until "Bearbeiten".
        auto* e = edit(field, !always);
        if (always) e->setAutoEdit(true);
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(130);
        numberForm->addRow(QString::fromUtf8(label), e);
    }

    // The check of the archive and the logs, for the firm or its tax advisor at any time.
    auto* check = new QPushButton(QStringLiteral("&Archiv prüfen"), this);
    check->setObjectName(QStringLiteral("BitBtnArchivPruefen"));
    check->setMinimumWidth(110);
    connect(check, &QPushButton::clicked, this, ui::slot([this] { checkArchive(); }));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(edit_);
    buttons->addWidget(save_);
    buttons->addSpacing(20);
    buttons->addWidget(check);
    buttons->addStretch();
    // The backup of the whole data folder: settings, "Jetzt sichern", check and restore.
    auto* backupButton = new QPushButton(QStringLiteral("Datensicherung"), this);
    backupButton->setObjectName(QStringLiteral("BitBtnDatensicherung"));
    backupButton->setToolTip(QStringLiteral("Den ganzen Datenordner sichern, eine Sicherung prüfen oder "
                                            "wiederherstellen"));
    backupButton->setMinimumWidth(110);
    connect(backupButton, &QPushButton::clicked, this, ui::slot([this] {
                // The backup window lives on the stack for the span of the modal run and is
                // destroyed when the click handler returns.
                backup::BackupWindow w(db_, this);
                ui::runModal(w);
            }));
    buttons->addWidget(backupButton);

    // The firm's data and its e-invoice settings one below the other, so that bank, account and
    // IBAN have the width they need; the numbers beside them.
    seller_ = new einvoice::SellerSettingsBox(db_, this);
    auto* firmColumn = new QVBoxLayout;
    firmColumn->addWidget(firm);
    firmColumn->addWidget(seller_);
    firmColumn->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(numbers);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    // Stretch factors 3 and 2 split spare width 3:2 between the firm column and the numbers; the
    // button column gets none.
    layout->addLayout(firmColumn, 3);
    layout->addLayout(right, 2);
    layout->addLayout(buttons);
}

void MasterDataPage::buildStandardTexts() {
    dbf::Table* t = &db_.rechnNr();
    auto* grid = new QGridLayout;
    struct Entry {
        QString field;
        const char* label;
        bool memo;
        bool always;
    };
    const Entry entries[] = {
        {store::masterData::ANG_ANF1, "Angebot (Anfang)", true, false},
        {store::masterData::ANG_END1, "Angebot (Ende)", true, false},
        {store::masterData::AUF_ANF1, "Auftrag (Anfang)", true, false},
        {store::masterData::AUF_END1, "Auftrag (Ende)", true, false},
        {store::masterData::RE_ANF1, "Rechnung (Anfang)", true, false},
        {store::masterData::RE_END1, "Rechnung (Ende)", true, false},
        {store::masterData::ZAHLUNG, "Stand.-Zahlungsb.", false, false},
        {store::masterData::ABSCH_T1, "Abschlags-\nRechnung", true, false},
        {store::masterData::TEIL1, "Teil-Rechn. (Anf.)", true, false},
        {store::masterData::TEIL2, "Teil-Rechn. (End)", true, false},
        {store::masterData::TEILZAH, "Zahlungsb.TeilRe.", false, false},
        {store::masterData::NT_ANG_ANF, "Nachtr.-Ang.(Anf.)", true, true},
        {store::masterData::NT_ANG_END, "Nachtr.-Ang.(End)", true, true},
        {store::masterData::NT_AUF_ANF, "Nachtr.-Auf.(Anf.)", true, true},
        {store::masterData::NT_AUF_END, "Nachtr.-Auf.(End)", true, true},
    };
    int i = 0;
    for (const auto& e : entries) {
        const QString& field = e.field;
        QWidget* w;
        if (e.memo) {
            auto* m = new ui::DbMemo(t, field, this);
            m->setObjectName(controlName("DBMemo", field));
            // Memos marked always get auto-edit and are added below as not lockable, so they stay
            // writable at rest like F_KALK.
            m->setAutoEdit(e.always);
            m->setMinimumHeight(44);
            w = m;
        } else {
            auto* d = new ui::DbEdit(t, field, this);
            d->setObjectName(controlName("DBEdit", field));
            w = d;
        }
        addControl(w, !e.always);
        if (!firstField_) firstField_ = w;
        // Two columns of label and text; the four texts of the supplements stand together at the end.
        const int row = i % 8, column = (i / 8) * 2;
        auto* label = new QLabel(QString::fromUtf8(e.label), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(label, row, column);
        grid->addWidget(w, row, column + 1);
        ++i;
    }
    // Only the text columns 1 and 3 take spare width, so the label columns stay as narrow as their
    // labels.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The check of the archive and the logs, for the firm or its tax advisor at any time.
    auto* check = new QPushButton(QStringLiteral("&Archiv prüfen"), this);
    check->setObjectName(QStringLiteral("BitBtnArchivPruefen"));
    check->setMinimumWidth(110);
    connect(check, &QPushButton::clicked, this, ui::slot([this] { checkArchive(); }));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(edit_);
    buttons->addWidget(save_);
    buttons->addSpacing(20);
    buttons->addWidget(check);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
}

void MasterDataPage::buildReminderTexts() {
    dbf::Table* t = &db_.rechnNr();
    auto* column = new QVBoxLayout;
    const std::pair<QString, const char*> entries[] = {{store::masterData::MAHN1, "1.Mahnung"},
                                                       {store::masterData::MAHN2, "2.Mahnung"},
                                                       {store::masterData::MAHN3, "3.Mahnung"}};
    for (const auto& [field, label] : entries) {
        auto* m = new ui::DbMemo(t, field, this);
        m->setObjectName(controlName("DBMemo", field));
        // All three reminder texts are lockable, so this page has no field editable at rest; each
        // memo shares the height equally with stretch 1.
        addControl(m, true);
        if (!firstField_) firstField_ = m;
        column->addWidget(new QLabel(QString::fromLatin1(label), this));
        column->addWidget(m, 1);
    }
    // The check of the archive and the logs, for the firm or its tax advisor at any time.
    auto* check = new QPushButton(QStringLiteral("&Archiv prüfen"), this);
    check->setObjectName(QStringLiteral("BitBtnArchivPruefen"));
    check->setMinimumWidth(110);
    connect(check, &QPushButton::clicked, this, ui::slot([this] { checkArchive(); }));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(edit_);
    buttons->addWidget(save_);
    buttons->addSpacing(20);
    buttons->addWidget(check);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(column, 1);
    layout->addLayout(buttons);
}

void MasterDataPage::startEditing() {
    // The record put into edit state here is the one reached through store::MasterData, and save()
    // posts that same record.
    dbf::Table& record = store::MasterData(db_).record();
    for (const auto& c : controls_)
        if (c.lockable || c.widget == logo_) setLocked(c.widget, false);
    if (seller_) seller_->setLocked(false);
    save_->setEnabled(true);
    edit_->setEnabled(false);
    // The fields are unlocked before the record enters edit state. Focus then goes to the first
    // field so typing can start at once; when firstField_ is null, no focus is set.
    record.edit();
    if (firstField_) firstField_->setFocus();
}

void MasterDataPage::save() {
    // A wrong IBAN or BIC keeps the page in editing, so it can be corrected.
    if (seller_ && !seller_->save(ui::prompter())) return;
    // This is only reached when the seller box accepted its values, or when there is none, as on
    // the two text pages. The record is posted before the seller box reloads, so the reload sees
    // the saved BLZ and KONTO.
    dbf::Table& record = store::MasterData(db_).record();
    record.post();
    if (seller_) {
        seller_->load(); // the IBAN derived from BLZ and KONTO as they are now
        seller_->setLocked(true);
    }
    if (logo_) {
        // From the first save on, the logo is one of the locked fields.
        for (auto& c : controls_)
            if (c.widget == logo_) c.lockable = true;
        // Auto-edit is switched off too, so typing into the locked logo no longer starts an edit.
        // From now on it follows Bearbeiten and Speichern like the other fields.
        if (auto* e = qobject_cast<ui::DbEdit*>(logo_)) e->setAutoEdit(false);
    }
    // This runs after the logo's flag was flipped, so the logo is locked here as well. The fields
    // added as not lockable keep that flag and stay open.
    for (const auto& c : controls_)
        if (c.lockable) setLocked(c.widget, true);
    // The buttons return to rest, with only Bearbeiten enabled, matching the state after
    // construction.
    save_->setEnabled(false);
    edit_->setEnabled(true);
}

} // namespace app
