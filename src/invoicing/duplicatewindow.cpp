/*
 * Shows the booked copy of one invoice and prints it again as a duplicate. The constructor reads
 * the duplicate, then opens its own handles: the copy head, positioned on this invoice number, and
 * the copy lines, filtered to that number. Both tabs bind their editors to those handles. Only the
 * address and a line's text can be unlocked; each save posts the record inside a transaction and
 * writes a change-log entry with the values from before and after. Printing and the e-invoice
 * first save any pending edit, then work from the copy as it stands. Printing re-reads the
 * duplicate and sends it to one of the two callbacks in output_.
 */
#include "invoicing/duplicatewindow.h"

#include "dbf/table.h"
#include "einvoice/einvoice.h"
#include "einvoice/settings.h"
#include "report/direct.h"
#include "report/preview.h"
#include "store/auditlog.h"
#include "store/database.h"
#include "store/sidehandle.h"
#include "ui/datagrid.h"
#include "ui/dbfields.h"
#include "ui/displayformat.h"
#include "ui/guard.h"
#include "ui/helptopic.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace invoicing {

// Builds the two output callbacks the window uses. Preview runs a modal preview and returns
// whether the user printed from it. Direct prints without a preview, labelling the job with the
// heading plus " Duplikat" and the invoice number, and returns whether anything was printed.
DuplicateOutput standardDuplicateOutput(store::Database& db, QWidget* parent) {
    DuplicateOutput out;
    out.preview = [parent](const report::PageModel& model, const QString& title) {
        report::PreviewWindow preview(model, title, parent);
        ui::runModal(preview);
        return preview.printed();
    };
    // db is captured by reference, so the Database must outlive the returned callbacks.
    out.direct = [&db, parent](const report::PageModel& model, const Duplicate& d) {
        report::DirectPrint job;
        job.dataFolder = db.folder();
        job.kind = d.heading() + QStringLiteral(" Duplikat");
        job.number = QString::number(d.number);
        const report::PrintOutcome outcome = report::printDirectlyWithProgress(model, job, parent);
        // A failed print is reported as an error; any other outcome that carries a message is
        // shown as information, and an outcome without a message is shown not at all.
        if (outcome.result == report::PrintOutcome::Result::Failed)
            ui::prompter().error(outcome.message);
        else if (!outcome.message.isEmpty())
            ui::prompter().information(outcome.message);
        return report::printed(outcome);
    };
    return out;
}

namespace {

// The fields of the copy head a duplicate may correct.
QStringList addressFields() {
    // The same four fields, in the same order, as the address editors built in buildOrderTab. The
    // list is used for the before and after snapshots in the change log, so both lists must stay
    // in step.
    return {store::invoiceCopies::NAME, store::invoiceCopies::STRASSE, store::invoiceCopies::PLZ,
            store::invoiceCopies::ORT};
}

// Creates an editor bound to a field of the given table, locked until a caller unlocks it. An
// amount field gets the "0.00" display format and right alignment.
ui::DbEdit* field(dbf::Table& t, const QString& name, const QString& objectName, QWidget* parent,
                  bool amount = false) {
    auto* e = new ui::DbEdit(&t, name, parent);
    e->setObjectName(objectName);
    e->setLocked(true);
    if (amount) {
        e->setDisplayFormat(QStringLiteral("0.00"));
        e->setAlignment(Qt::AlignRight);
    }
    return e;
}

// An amount editor not bound to any table, for values computed from the duplicate rather than
// stored in the head; showTotals fills it.
ui::NumericEdit* shownAmount(const QString& name, QWidget* parent) {
    auto* e = new ui::NumericEdit(parent);
    e->setObjectName(name);
    e->setDecimals(2);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

DuplicateWindow::DuplicateWindow(store::Database& db, qint64 number, QWidget* parent)
    : QDialog(parent), db_(db), number_(number), output_(standardDuplicateOutput(db, this)) {
    setObjectName(QStringLiteral("TForm48"));
    ui::setHelpTopic(this, ui::helptopic::duplicate);
    // With no head for this number the constructor returns after the notice, so head_, lines_ and
    // every widget stay unset. That is why discardEdits tests the handles before using them.
    duplicate_ = readDuplicate(db_, number_);
    if (!duplicate_) {
        ui::prompter().notice(
            QStringLiteral("Unter der eingegebenen Rechnungs-Nummer konnten keine Daten gefunden werden..."));
        return;
    }
    setWindowTitle(duplicate_->windowHeading());
    head_ = std::make_unique<store::SideHandle>(db_, store::handles::invoiceCopies);
    (*head_)->goTo(head_->matching(store::invoiceCopies::RNR, number_).front());
    // Filtering on RNR limits the grid and the line editors to this invoice's lines. first() puts
    // the handle on the first of them, so the editors show a record from the start.
    lines_ = std::make_unique<store::SideHandle>(db_, store::handles::invoiceCopyLines);
    (*lines_)->setFilter(dbf::Filter::equals(store::invoiceCopyLines::RNR, number_));
    (*lines_)->setFiltered(true);
    (*lines_)->first();

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(duplicate_->windowHeading(), this);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont f = heading->font();
    f.setBold(true);
    // The heading is shown in bold at 1.4 times the dialog's font size.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    heading->setFont(f);
    layout->addWidget(heading);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    auto* order = new QWidget(tabs);
    order->setObjectName(QStringLiteral("TabSheet1"));
    auto* lines = new QWidget(tabs);
    lines->setObjectName(QStringLiteral("TabSheet2"));
    tabs->addTab(order, QStringLiteral("Auftrag"));
    tabs->addTab(lines, QStringLiteral("Positionen"));
    layout->addWidget(tabs, 1);
    buildOrderTab(order);
    buildLinesTab(lines);

    print_ = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("Drucken"));
    auto* cancel = ui::makeCancelButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Abbrechen"));
    // The e-invoice of the booked invoice once more (a customer lost it, or wants it now): in the
    // form the customer is set to, XRechnung when he is set to paper.
    einvoiceForm_ = new QComboBox(this);
    einvoiceForm_->setObjectName(QStringLiteral("ComboBoxERechnung"));
    einvoiceForm_->addItem(QStringLiteral("XRechnung-Datei"), int(einvoice::Delivery::XRechnung));
    einvoiceForm_->addItem(QStringLiteral("PDF mit E-Rechnung (ZUGFeRD)"), int(einvoice::Delivery::Hybrid));
    // The buyer's stored delivery form picks the default item. If that form is not one of the two
    // items, for example paper, findData returns -1 and max turns it into index 0, the XRechnung
    // file.
    const einvoice::Delivery preferred =
        einvoice::readBuyerSettings(db_, (*head_)->text(store::invoiceCopies::KUNDE)).delivery;
    einvoiceForm_->setCurrentIndex(std::max(0, einvoiceForm_->findData(int(preferred))));
    einvoice_ = ui::makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("E-Rechnung erstellen"));
    QHBoxLayout* buttons = ui::makeButtonRow({print_, einvoice_, cancel});
    // Places the form chooser directly before the e-invoice button in the button row.
    buttons->insertWidget(buttons->indexOf(einvoice_), einvoiceForm_);
    layout->addLayout(buttons);
    connect(print_, &QPushButton::clicked, this, ui::slot([this] { onPrint(); }));
    connect(einvoice_, &QPushButton::clicked, this, ui::slot([this] { onEInvoice(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the two computed amounts, total and settled sum, which are not head fields.
    showTotals();
    resize(920, 620); // every column of the lines, up to "G-Preis €", without scrolling
}

// The grid is detached first. The handle members are destroyed when this body ends, while the
// QDialog base deletes the child grid only afterwards, so the grid would otherwise still point at
// a destroyed table. Any edit still open is then cancelled.
DuplicateWindow::~DuplicateWindow() {
    if (lineGrid_) lineGrid_->setTable(nullptr);
    ui::guarded([this] { discardEdits(); });
}

void DuplicateWindow::buildOrderTab(QWidget* tab) {
    dbf::Table& h = **head_;
    auto* grid = new QGridLayout(tab);
    auto* address = new QGroupBox(QStringLiteral("Rechnungs-Anschrift:"), tab);
    auto* a = new QVBoxLayout(address);
    // i numbers the editors' object names across both loops: address DBEdit1 to DBEdit4, the
    // numbers DBEdit5 to DBEdit7, and the amounts DBEdit8 to DBEdit10. That leaves DBEdit11 for
    // the payment terms.
    int i = 1;
    // These names must match addressFields(), because onSaveAddress logs exactly those fields.
    for (const char* name : {"NAME", "STRASSE", "PLZ", "ORT"}) {
        ui::DbEdit* e = field(h, QString::fromLatin1(name), QStringLiteral("DBEdit%1").arg(i++), address);
        a->addWidget(e);
        address_.push_back(e);
    }
    auto* addressButtons = new QHBoxLayout;
    editAddress_ = ui::makeButton(address, QStringLiteral("Button4"), QStringLiteral("&Bearbeiten"));
    saveAddress_ = ui::makeButton(address, QStringLiteral("Button5"), QStringLiteral("&Speichern"));
    saveAddress_->setEnabled(false);
    addressButtons->addWidget(editAddress_);
    addressButtons->addWidget(saveAddress_);
    addressButtons->addStretch();
    a->addLayout(addressButtons);
    grid->addWidget(address, 0, 0, 3, 1);

    auto* numbers = new QGridLayout;
    int row = 0;
    for (const auto& [name, caption] :
         {std::pair{"RNR", "Rechnungs-Nr."}, {"AUF_NR", "Auftrags-Nr."}, {"DATUM", "Datum"}}) {
        numbers->addWidget(new QLabel(QString::fromUtf8(caption), tab), row, 0);
        ui::DbEdit* e = field(h, QString::fromLatin1(name), QStringLiteral("DBEdit%1").arg(i++), tab);
        e->setReadOnly(true);
        numbers->addWidget(e, row++, 1);
    }
    // Gesamt and the settled sum come from the duplicate's computed values, not from head fields.
    total_ = shownAmount(QStringLiteral("FnpNumericEdit1"), tab);
    settled_ = shownAmount(QStringLiteral("FnpNumericEdit2"), tab);
    numbers->addWidget(new QLabel(QStringLiteral("Gesamt"), tab), row, 0);
    numbers->addWidget(total_, row++, 1);
    numbers->addWidget(new QLabel(QStringLiteral("- Abschlags-/Zwischen-Rechn."), tab), row, 0);
    numbers->addWidget(settled_, row++, 1);
    // NETTO, MWST and BRUTTO are shown straight from the head record, in the "0.00" amount format.
    for (const auto& [name, caption] :
         {std::pair{"NETTO", "Netto"}, {"MWST", "+ MWSt"}, {"BRUTTO", "Brutto"}}) {
        numbers->addWidget(new QLabel(QString::fromUtf8(caption), tab), row, 0);
        ui::DbEdit* e = field(h, QString::fromLatin1(name), QStringLiteral("DBEdit%1").arg(i++), tab, true);
        e->setReadOnly(true);
        numbers->addWidget(e, row++, 1);
    }
    grid->addLayout(numbers, 0, 1, 3, 1);

    // The job's texts are shown, never changed here.
    auto* texts = new QGridLayout;
    texts->addWidget(new QLabel(QStringLiteral("Zusatztext:"), tab), 0, 0);
    auto* additional = new QPlainTextEdit(ui::DbMemo::toShown(duplicate_->additionalText), tab);
    additional->setObjectName(QStringLiteral("DBMemo1"));
    additional->setReadOnly(true);
    additional->setMaximumHeight(60);
    texts->addWidget(additional, 0, 1);
    texts->addWidget(new QLabel(QStringLiteral("Zahlungs-Bedingung:"), tab), 1, 0);
    auto* terms = new QLineEdit(duplicate_->paymentTerms, tab);
    terms->setObjectName(QStringLiteral("DBEdit11"));
    terms->setReadOnly(true);
    texts->addWidget(terms, 1, 1);
    grid->addLayout(texts, 3, 0, 1, 2);

    // Row 0 of each grid holds the column captions and the data starts at row 1, which is why the
    // row count is the list size plus one. With three titles the grid gets four rows, and the
    // titles fill rows 1 to 3.
    titles_ = new ui::StringGrid(2, 2, tab);
    titles_->setObjectName(QStringLiteral("StringAlignGrid2"));
    titles_->setColumn(0, QStringLiteral("Titel"), 30);
    titles_->setColumn(1, QString(), 230);
    titles_->setEditable(false);
    settlements_ = new ui::StringGrid(2, 2, tab);
    settlements_->setObjectName(QStringLiteral("StringAlignGrid1"));
    settlements_->setColumn(0, QStringLiteral("verrechnete Abschlags- / Zwischen-Rechnungen"), 320);
    settlements_->setColumn(1, QString(), 100, Qt::AlignRight);
    settlements_->setEditable(false);
    grid->addWidget(titles_, 4, 0);
    grid->addWidget(settlements_, 4, 1);
    titles_->setRowCount(int(duplicate_->titles.size()) + 1);
    int r = 1;
    for (const CopyTitle& t : duplicate_->titles)
        titles_->setRowTexts(r++, {QString::number(t.number), t.text});
    settlements_->setRowCount(int(duplicate_->settlements.size()) + 1);
    r = 1;
    // A final invoice ("E") leaves the amount cell empty when the settlement amount is zero or
    // negative. Every other kind shows the formatted amount even when it is zero.
    for (const Settlement& s : duplicate_->settlements)
        settlements_->setRowTexts(r++,
                                  {s.text, s.amount.isPositive() || duplicate_->kind != QLatin1String("E")
                                               ? formatAmount(s.amount.euros(), AmountFormat::Money)
                                               : QString()});

    reverseCharge_ =
        new QRadioButton(QStringLiteral("Steuerschuldnerschaft des Leistungsempfängers gem § 13b UStG"), tab);
    reverseCharge_->setObjectName(QStringLiteral("RadioButton1"));
    retention_ = new QRadioButton(
        QStringLiteral(
            "Die Aufbewahrungspflicht von Handwerksrechnungen beträgt bei Privatpersonen zwei Jahre"),
        tab);
    retention_->setObjectName(QStringLiteral("RadioButton2"));
    // Both buttons share the tab as parent, so as Qt radio buttons they are mutually exclusive.
    // Retention is checked only when reverse charge is not, so reverse charge wins when both were
    // booked.
    reverseCharge_->setChecked(duplicate_->reverseCharge);
    retention_->setChecked(duplicate_->retention && !duplicate_->reverseCharge);
    grid->addWidget(reverseCharge_, 5, 0, 1, 2);
    grid->addWidget(retention_, 6, 0, 1, 2);

    connect(editAddress_, &QPushButton::clicked, this, ui::slot([this] { onEditAddress(); }));
    connect(saveAddress_, &QPushButton::clicked, this, ui::slot([this] { onSaveAddress(); }));
}

void DuplicateWindow::buildLinesTab(QWidget* tab) {
    dbf::Table& l = **lines_;
    // Money in the grid and the fields as the copy's amounts are shown everywhere: "0.00".
    for (const QString& money : {store::invoiceCopyLines::LOHN, store::invoiceCopyLines::MAT,
                                 store::invoiceCopyLines::E_PREIS, store::invoiceCopyLines::G_PREIS})
        ui::setDisplayFormat(l, money, QStringLiteral("0.00"));
    auto* layout = new QVBoxLayout(tab);
    // The grid and the editors below it share the filtered lines handle, so choosing a row changes
    // the record the editors and the memo show.
    lineGrid_ = new ui::DataGrid(tab);
    lineGrid_->setObjectName(QStringLiteral("DBGrid1"));
    lineGrid_->setColumns(
        {{store::invoiceCopyLines::TIT, QStringLiteral("Tit"), 22},
         {store::invoiceCopyLines::POS, QStringLiteral("Pos"), 27},
         {store::invoiceCopyLines::E_P, QStringLiteral("EP"), 19},
         {store::invoiceCopyLines::EINH, QStringLiteral("Einh.")},
         {store::invoiceCopyLines::TEXT_K, QStringLiteral("Kurz-Text"), 263},
         {store::invoiceCopyLines::ME, QStringLiteral("Menge"), 56},
         {store::invoiceCopyLines::LOHN, QStringLiteral("Lohn €"), -1, Qt::AlignRight},
         {store::invoiceCopyLines::MAT, QStringLiteral("Material €"), -1, Qt::AlignRight},
         {store::invoiceCopyLines::E_PREIS, QStringLiteral("E-Preis €"), -1, Qt::AlignRight},
         {store::invoiceCopyLines::G_PREIS, QStringLiteral("G-Preis €"), -1, Qt::AlignRight}});
    lineGrid_->setTable(&l);
    lineGrid_->setRowSelect(true);
    layout->addWidget(lineGrid_, 1);

    // The line's figures are shown, never changed: they are what was booked.
    auto* fields = new QGridLayout;
    int column = 0;
    // The line editors' object names run from DBEdit20 to DBEdit28, one for each of the nine
    // fields.
    int i = 20;
    for (const auto& [name, caption] : {std::pair{store::invoiceCopyLines::TIT, "Tit"},
                                        {store::invoiceCopyLines::POS, "Pos"},
                                        {store::invoiceCopyLines::E_P, "EP"},
                                        {store::invoiceCopyLines::EINH, "Einh."},
                                        {store::invoiceCopyLines::ME, "Menge"},
                                        {store::invoiceCopyLines::LOHN, "Lohn"},
                                        {store::invoiceCopyLines::MAT, "Material"},
                                        {store::invoiceCopyLines::E_PREIS, "E-Preis"},
                                        {store::invoiceCopyLines::G_PREIS, "Gesamt €"}}) {
        // Only the four money fields get the "0.00" format and right alignment.
        const bool amount = name == store::invoiceCopyLines::LOHN || name == store::invoiceCopyLines::MAT ||
                            name == store::invoiceCopyLines::E_PREIS ||
                            name == store::invoiceCopyLines::G_PREIS;
        ui::DbEdit* e = field(l, name, QStringLiteral("DBEdit%1").arg(i++), tab, amount);
        e->setReadOnly(true);
        // The editors only follow the grid's current record, so keyboard focus skips them.
        e->setFocusPolicy(Qt::NoFocus);
        fields->addWidget(new QLabel(QString::fromUtf8(caption), tab), 0, column);
        fields->addWidget(e, 1, column++);
        lineFields_.push_back(e);
    }
    layout->addLayout(fields);
    auto* booked =
        new QLabel(QStringLiteral("Mengen, Preise und Beträge einer gebuchten Rechnung können nicht "
                                  "geändert werden; berichtigt werden können der Text einer Position "
                                  "und die Rechnungs-Anschrift."),
                   tab);
    booked->setObjectName(QStringLiteral("LabelGebucht"));
    booked->setWordWrap(true);
    layout->addWidget(booked);
    layout->addWidget(new QLabel(QStringLiteral("Text"), tab));
    // The memo is the one line editor that setLineLocked unlocks; every figure stays locked.
    lineText_ = new ui::DbMemo(&l, store::invoiceCopyLines::TEXT, tab);
    lineText_->setObjectName(QStringLiteral("DBMemo2"));
    lineText_->setLocked(true);
    lineText_->setMaximumHeight(80);
    layout->addWidget(lineText_);

    editLine_ = ui::makeButton(tab, QStringLiteral("Button1"), QStringLiteral("&Bearbeiten"));
    saveLine_ = ui::makeButton(tab, QStringLiteral("Button2"), QStringLiteral("&Speichern"));
    auto* remove = ui::makeButton(tab, QStringLiteral("Button3"), QStringLiteral("&Löschen"));
    // Bearbeiten stays disabled until a row is chosen in the grid.
    editLine_->setEnabled(false);
    saveLine_->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(editLine_);
    buttons->addWidget(saveLine_);
    buttons->addWidget(remove); // a copied line is never deleted: the button has no function
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(lineGrid_, &ui::DataGrid::recordChosen, this, ui::slot([this] { onLineChosen(); }));
    connect(editLine_, &QPushButton::clicked, this, ui::slot([this] { onEditLine(); }));
    connect(saveLine_, &QPushButton::clicked, this, ui::slot([this] { onSaveLine(); }));
}

void DuplicateWindow::showTotals() {
    // Both values come from duplicate_, so they change only after a re-read, as after a line is
    // saved.
    total_->setValue(duplicate_->total.euros());
    settled_->setValue(duplicate_->settledSum.euros());
}

void DuplicateWindow::setAddressLocked(bool locked) {
    for (ui::DbEdit* e : address_)
        e->setLocked(locked);
}

void DuplicateWindow::setLineLocked(bool locked) {
    // Unlocks or relocks the memo and nothing else.
    lineText_->setLocked(locked); // the text only: the figures are the booked ones
}

void DuplicateWindow::onEditAddress() {
    // The snapshot is taken before edit() so the change log gets the address as it was before the
    // correction.
    addressBefore_ = store::fieldValues(**head_, addressFields());
    (*head_)->edit();
    setAddressLocked(false);
    saveAddress_->setEnabled(true);
    address_.front()->setFocus();
}

// Each editor first writes its value into the record. If one refuses, the method returns with the
// record still in edit mode and Speichern still enabled.
void DuplicateWindow::onSaveAddress() {
    for (ui::DbEdit* e : address_)
        if (!e->commit()) return;
    if ((*head_)->editing()) {
        // A correction of the booked copy: posted with its entry in the change log.
        store::Transaction tx(db_, QStringLiteral("Die Korrektur der Anschrift der Rechnung %1").arg(number_));
        (*head_)->post();
        store::logDifference(db_, db_.spec(store::handles::invoiceCopies).fileName,
                             QStringLiteral("RNR=%1").arg(number_), QStringLiteral("Anschrift im Duplikat"),
                             addressBefore_, store::fieldValues(**head_, addressFields()));
        tx.commit();
    }
    // The address editors are locked again whether or not anything was posted.
    setAddressLocked(true);
    saveAddress_->setEnabled(false);
    print_->setFocus();
}

void DuplicateWindow::onLineChosen() {
    // While a line is being edited, choosing another row does not offer a second edit.
    if (!editingLine_) editLine_->setEnabled(true);
}

void DuplicateWindow::onEditLine() {
    dbf::Table& l = **lines_;
    // Does nothing when the handle has no current line, for example when the invoice has no copy
    // lines.
    if (l.recNo() <= 0 || l.eof()) return;
    // TEXT_K is captured together with TEXT, so the log shows both text fields before and after.
    lineBefore_ = store::fieldValues(l, {store::invoiceCopyLines::TEXT, store::invoiceCopyLines::TEXT_K});
    l.edit();
    editingLine_ = true;
    setLineLocked(false);
    saveLine_->setEnabled(true);
    editLine_->setEnabled(false);
    lineText_->setFocus();
}

// Posts the line and logs it under a key built from the invoice, title and position numbers, such
// as "RNR=1234; TIT=2; POS=5".
void DuplicateWindow::onSaveLine() {
    if (!editingLine_) return;
    dbf::Table& l = **lines_;
    if (l.editing()) {
        store::Transaction tx(db_, QStringLiteral("Die Korrektur eines Textes der Rechnung %1").arg(number_));
        l.post();
        store::logDifference(db_, db_.spec(store::handles::invoiceCopyLines).fileName,
                             QStringLiteral("RNR=%1; TIT=%2; POS=%3")
                                 .arg(number_)
                                 .arg(l.integer(store::invoiceCopyLines::TIT))
                                 .arg(l.integer(store::invoiceCopyLines::POS)),
                             QStringLiteral("Text im Duplikat"), lineBefore_,
                             store::fieldValues(l, {store::invoiceCopyLines::TEXT, store::invoiceCopyLines::TEXT_K}));
        tx.commit();
    }
    editingLine_ = false;
    setLineLocked(true);
    saveLine_->setEnabled(false);
    editLine_->setEnabled(true);
    // The duplicate is read again after saving, so the totals shown reflect the stored copy.
    duplicate_ = readDuplicate(db_, number_);
    showTotals();
    lineGrid_->setFocus();
}

// Cancels whichever handle is in edit mode and clears the line-edit flag. Because it checks the
// handles first, it also works after the constructor's early return.
void DuplicateWindow::discardEdits() {
    if (head_ && (*head_)->editing()) (*head_)->cancel();
    if (lines_ && (*lines_)->editing()) (*lines_)->cancel();
    editingLine_ = false;
}

void DuplicateWindow::onPrint() {
    // What is printed is the copy as it stands now, with the additions chosen here.
    if (editingLine_) onSaveLine();
    if ((*head_)->editing()) onSaveAddress();
    std::optional<Duplicate> d = readDuplicate(db_, number_);
    if (!d) return;
    // The radio choices override the booked flags for this printout only; nothing is written back
    // to the copy.
    d->reverseCharge = reverseCharge_->isChecked();
    d->retention = retention_->isChecked();
    report::PageModel model = layoutDuplicate(db_, *d);
    einvoice::addOpenItemPaymentCode(model, db_, d->number);
    bool printed = false;
    // An empty model, from an unknown kind, prints nothing, and neither does a callback that is
    // unset.
    if (!model.empty()) {
        // An advance-payment duplicate ("A") goes straight to the printer. Every other kind opens
        // the preview, titled for example "End-Rechnung 1234 (Duplikat)".
        if (d->kind == QLatin1String("A")) {
            if (output_.direct) printed = output_.direct(model, *d);
        } else if (output_.preview) {
            printed = output_.preview(model, QStringLiteral("%1 %2 (Duplikat)").arg(d->heading()).arg(number_));
        }
    }
    // A duplicate is a print from the copy, not an original: the archive logs that it was printed.
    if (printed) store::logArchiveEvent(db_, store::archiveKinds::duplicatePrinted, number_);
    // The window closes as accepted whether or not anything was printed.
    discardEdits();
    done(Accepted);
}

void DuplicateWindow::onEInvoice() {
    // Written from the copy as it stands, so a corrected address is saved first.
    if (editingLine_) onSaveLine();
    if ((*head_)->editing()) onSaveAddress();
    // The window stays open after delivery, so another form of the e-invoice can still be chosen.
    einvoice::deliverBooked(db_, ui::prompter(), number_,
                            einvoice::Delivery(einvoiceForm_->currentData().toInt()));
}

// Reached from Abbrechen and from the dialog's own rejection, such as Escape; any open edit is
// cancelled before the window closes.
void DuplicateWindow::reject() {
    ui::guarded([this] { discardEdits(); });
    QDialog::reject();
}

} // namespace invoicing
