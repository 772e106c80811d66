/*
 * Builds the two dialogs of the print program and the printing path that invoicing windows share.
 * Entry windows live in a process-wide map filled through setEntryWindow, and
 * registerInvoicingWindows puts in the windows that invoicing builds itself. printDocument and
 * printInvoice both go through one local output function, which either calls the test override or
 * prints directly and shows the outcome's message. PrintProgramWindow turns the user's choices
 * into the PrintSeams of a PrintProgram, runs print once and then closes. ServiceTimeWindow is the
 * dialog that its askServiceTime seam shows.
 */
#include "invoicing/printwindows.h"

#include "einvoice/einvoice.h"
#include "einvoice/settings.h"
#include "invoicing/advancewindow.h"
#include "invoicing/blankformwindow.h"
#include "invoicing/interimwindow.h"
#include "invoicing/supplementwindow.h"
#include "report/preview.h"
#include "store/database.h"
#include "text/clock.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/prompter.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <map>
#include <memory>

namespace invoicing {

namespace {

// The help context id that setHelp stores on the document list, the addition controls and
// "Drucken".
constexpr int printHelpTopic = 39;
constexpr int serviceTimeWidth = 254; // the job's AUSFUEHR

std::map<QString, EntryWindow>& entryWindows() {
    // Function-local static: created on first use and shared by every caller.
    static std::map<QString, EntryWindow> windows;
    return windows;
}

DocumentOutput& outputOverride() {
    // Empty until a test sets it; while it is empty, output prints directly.
    static DocumentOutput output;
    return output;
}

void setHelp(QWidget* w) {
    w->setProperty("helpContext", printHelpTopic);
}

} // namespace

void setEntryWindow(const QString& entry, EntryWindow open) {
    // Replaces any window already set for the same text. The key must equal the entry as
    // openWindow receives it, which is the list text after trimming.
    entryWindows()[entry] = std::move(open);
}

void registerInvoicingWindows() {
    setEntryWindow(QStringLiteral("Abschlags-Rechnung"), requestAdvance);
    setEntryWindow(QStringLiteral("Blankett"),
                   [](store::Database& db, qint64 job, const FinalOptions&, const QDate& today,
                      QWidget* parent) -> std::optional<Booked> {
                       // The blank form window books nothing, so the caller gets no Booked.
                       BlankFormWindow window(db, job, today, parent);
                       ui::runModal(window);
                       return std::nullopt;
                   });
    // The supplement window prints the kind chosen in the print program; it books nothing.
    for (const QString& kind :
         {QStringLiteral("Nachtrags-Angebot"), QStringLiteral("Nachtrags-Auftragsbestätigung")})
        setEntryWindow(kind,
                       [kind](store::Database& db, qint64 job, const FinalOptions& additions,
                              const QDate& today, QWidget* parent) -> std::optional<Booked> {
                           // kind is captured by value, so each lambda keeps its own heading after
                           // the loop over the temporary list has ended.
                           SupplementWindow window(db, job, kind, additions, today, parent);
                           ui::runModal(window);
                           return std::nullopt;
                       });
    // The member function is stored directly as the window, so its signature has to fit
    // EntryWindow.
    setEntryWindow(QStringLiteral("Teil-Rechnung"), &InterimWindow::open);
}

void setDocumentOutputForTests(DocumentOutput output) {
    outputOverride() = std::move(output);
}

namespace {

report::PrintOutcome output(store::Database& db, const report::PageModel& model, const QString& kind,
                            qint64 number, const QDate& today, QWidget* parent, bool untilBooked) {
    // With a test override nothing is printed and no message is shown. Its bool becomes an outcome
    // through report::onPaper.
    if (outputOverride()) {
        return report::onPaper(outputOverride()(model, kind));
    }
    report::DirectPrint job;
    job.dataFolder = db.folder();
    job.kind = kind;
    // A list has no number of its own: its file is named by kind and date only.
    job.number = number > 0 ? QString::number(number) : QString();
    job.date = today;
    // true only on the printInvoice path; printDocument passes false.
    job.untilBooked = untilBooked;
    const report::PrintOutcome outcome = report::printDirectlyWithProgress(model, job, parent);
    // A failed print is reported as an error; any other outcome that carries a message is reported
    // as information.
    if (!outcome.message.isEmpty()) {
        if (outcome.result == report::PrintOutcome::Result::Failed)
            ui::prompter().error(outcome.message);
        else
            ui::prompter().information(outcome.message);
    }
    return outcome;
}

} // namespace

bool printDocument(store::Database& db, const report::PageModel& model, const QString& kind, qint64 number,
                   const QDate& today, QWidget* parent) {
    // Reduces the outcome to printed or not; output has already shown its message.
    return report::printed(output(db, model, kind, number, today, parent, false));
}

report::PrintOutcome printInvoice(store::Database& db, const report::PageModel& model, const QString& kind,
                                  qint64 number, const QDate& today, QWidget* parent) {
    // The whole outcome is returned because PrintProgram::print puts it into the Printout that
    // bookPrinted receives.
    return output(db, model, kind, number, today, parent, true);
}

// ---------------------------------------------------------------------------------------------

ServiceTimeWindow::ServiceTimeWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm65"));
    setWindowTitle(QStringLiteral("Zeitpunkt der Lieferung oder Leistung"));
    // Title bar only, with no close button. Together with the empty reject, this leaves "ok" as
    // the only way to close.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 192));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    auto* text =
        new QLabel(QStringLiteral("Zu den Pflichtangaben einer Rechnung gehört u.a. der Zeitpunkt der "
                                  "Lieferung oder Leistung. Bitte eingeben."),
                   this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* examples = new QLabel(QStringLiteral("(z.B. \"vom 01.04. - 31.05.2008\", \"i.d.Woche vom "
                                               "08.09.-12.09.2008\", \"im Monat August 2008\")"),
                                this);
    examples->setWordWrap(true);
    layout->addWidget(examples);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("DBMemo1"));
    memo_->setTabChangesFocus(true);
    const QFontMetrics fm(memo_->font());
    // Two lines of text plus 12 pixels. The memo still accepts more lines, which statement joins
    // into one.
    memo_->setFixedHeight(fm.lineSpacing() * 2 + 12);
    // About 60 average characters wide.
    memo_->setMinimumWidth(fm.averageCharWidth() * 60);
    layout->addWidget(memo_);
    QPushButton* ok = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("ok"));
    layout->addLayout(ui::makeButtonRow({ok}));
    connect(ok, &QPushButton::clicked, this, ui::slot([this] { onOk(); }));
    memo_->setFocus();
}

QString ServiceTimeWindow::statement() const {
    // The field holds one line; line breaks typed into the memo become blanks.
    return memo_->toPlainText().split(QLatin1Char('\n')).join(QLatin1Char(' ')).trimmed();
}

void ServiceTimeWindow::onOk() {
    // Measured on the joined and trimmed statement, which is the text that gets stored. A
    // statement of 255 characters is refused, and the window stays open with focus back in the
    // memo.
    if (statement().size() > serviceTimeWidth) {
        ui::prompter().error(
            QStringLiteral("Die Angabe ist zu lang: höchstens %1 Zeichen.").arg(serviceTimeWidth));
        memo_->setFocus();
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------------------------

PrintProgramWindow::PrintProgramWindow(store::Database& db, qint64 job, const QDate& today, QWidget* parent)
    : QDialog(parent), db_(db), program_(db, ui::prompter(), job), today_(today) {
    // program_ is built in the initializer list, so an unknown job throws from PrintProgram before
    // any widget exists.
    setObjectName(QStringLiteral("TForm13"));
    setWindowTitle(QStringLiteral("Druckprogramm"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Druckprogramm"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    heading->setFont(headingFont);
    layout->addWidget(heading);

    auto* grid = new QGridLayout;
    auto readOnly = [this](const char* name, const QString& value) {
        auto* e = new QLineEdit(value, this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus); // Tab passes them by
        return e;
    };
    grid->addWidget(new QLabel(QStringLiteral("Auftrag:"), this), 0, 0);
    grid->addWidget(readOnly("DBEdit1", QString::number(job)), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Kunde:"), this), 1, 0);
    grid->addWidget(readOnly("DBEdit2", program_.customer()), 1, 1);
    layout->addLayout(grid);

    list_ = new QComboBox(this);
    list_->setObjectName(QStringLiteral("ComboBox1"));
    list_->setEditable(true); // a heading of one's own may be typed
    // NoInsert keeps typed text out of the list, while currentText still returns it for onPrint.
    list_->setInsertPolicy(QComboBox::NoInsert);
    list_->addItems(printEntries());
    // Shows every entry at once without scrolling.
    list_->setMaxVisibleItems(int(printEntries().size()));
    list_->setCurrentIndex(0);
    setHelp(list_);
    layout->addWidget(list_);

    layout->addWidget(new QLabel(QStringLiteral("Zusätze für Rechnungen:"), this));
    retention_ =
        new QRadioButton(QStringLiteral("Die Aufbewahrungsfrist von Handwerkerrechnungen beträgt"), this);
    retention_->setObjectName(QStringLiteral("RadioButton1"));
    layout->addWidget(retention_);
    auto* continued = new QLabel(QStringLiteral("bei Privatpersonen zwei Jahre"), this);
    continued->setIndent(24);
    layout->addWidget(continued);
    reverseCharge_ = new QRadioButton(QStringLiteral("USt schuldet nach § 13b UStG der Auftraggeber"), this);
    reverseCharge_->setObjectName(QStringLiteral("RadioButton2"));
    layout->addWidget(reverseCharge_);
    labour_ = new QCheckBox(QStringLiteral("Material- und Lohnkosten getrennt ausweisen"), this);
    labour_->setObjectName(QStringLiteral("CheckBox1"));
    layout->addWidget(labour_);
    auto* deliveryRow = new QHBoxLayout;
    deliveryRow->addWidget(new QLabel(QStringLiteral("End-Rechnung als:"), this));
    delivery_ = new QComboBox(this);
    delivery_->setObjectName(QStringLiteral("ComboBoxERechnung"));
    delivery_->addItem(QStringLiteral("Papier"), int(einvoice::Delivery::Paper));
    delivery_->addItem(QStringLiteral("PDF mit E-Rechnung (ZUGFeRD)"), int(einvoice::Delivery::Hybrid));
    delivery_->addItem(QStringLiteral("XRechnung-Datei"), int(einvoice::Delivery::XRechnung));
    // Starts on the delivery stored in the buyer settings for this customer, matched by the enum
    // value kept as item data.
    delivery_->setCurrentIndex(
        delivery_->findData(int(einvoice::readBuyerSettings(db, program_.customer()).delivery)));
    deliveryRow->addWidget(delivery_, 1);
    layout->addLayout(deliveryRow);
    const FinalOptions& initial = program_.initialAdditions();
    // Exactly one radio button starts checked: reverse charge when the initial additions have it,
    // otherwise the retention notice.
    reverseCharge_->setChecked(initial.reverseCharge);
    retention_->setChecked(!initial.reverseCharge);
    for (QWidget* w : {static_cast<QWidget*>(retention_), static_cast<QWidget*>(reverseCharge_),
                       static_cast<QWidget*>(labour_)})
        setHelp(w);

    QPushButton* print = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("Drucken"));
    QPushButton* close = ui::makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Schließen"));
    setHelp(print);
    layout->addLayout(ui::makeButtonRow({print, close}));
    connect(print, &QPushButton::clicked, this, ui::slot([this] { onPrint(); }));
    // "Schließen" rejects without printing, so result_ keeps its default values.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    list_->setFocus();
}

FinalOptions PrintProgramWindow::additions() const {
    // Read from the widgets at the moment of the call, so openWindow and print both get the
    // choices as they stand when "Drucken" is pressed.
    FinalOptions o;
    o.reverseCharge = reverseCharge_->isChecked();
    o.retention = retention_->isChecked();
    o.labour = labour_->isChecked();
    // The combo's item data is the Delivery value, which deliveryLetter turns into the form that
    // FinalOptions keeps.
    o.delivery = einvoice::deliveryLetter(einvoice::Delivery(delivery_->currentData().toInt()));
    return o;
}

void PrintProgramWindow::onPrint() {
    // The seams are built anew on each click and are used only while print runs inside this
    // method.
    PrintSeams seams;
    seams.askServiceTime = [this] {
        ServiceTimeWindow window(this);
        ui::runModal(window);
        return window.statement();
    };
    // Filled by openWindow when an entry window books something. Capturing it by reference holds
    // because print calls the seam before onPrint returns.
    std::optional<Booked> bookedByWindow;
    seams.openWindow = [this, &bookedByWindow](const QString& entry) {
        // Looked up with the trimmed entry. An entry with no window, or with an empty function,
        // gets an information message and books nothing.
        const auto it = entryWindows().find(entry);
        if (it == entryWindows().end() || !it->second) {
            ui::prompter().information(
                QStringLiteral("Der Ausdruck „%1“ ist in diesem Programmstand noch nicht eingerichtet.")
                    .arg(entry));
            return;
        }
        bookedByWindow = it->second(db_, program_.job(), additions(), today_, this);
    };
    seams.output = [this](const report::PageModel& model, const JobDocument& document) {
        // A final invoice is booked after it was printed: its file stays a draft until then.
        if (documentKind(document.heading) == DocumentKind::FinalInvoice)
            return printInvoice(db_, model, document.heading, document.number, today_, this);
        // Every other document is printed directly, and its bool is wrapped into an outcome by
        // report::onPaper.
        return report::onPaper(printDocument(db_, model, document.heading, document.number, today_, this));
    };
    // A final invoice for a customer who wants e-invoices: checked before printing, the payment code
    // on its pages, the e-invoice written from what was booked.
    auto delivery =
        std::make_shared<einvoice::Delivery>(einvoice::Delivery(delivery_->currentData().toInt()));
    // The delivery is read once per click and shared by this check and afterBooking, so both use
    // the form chosen when "Drucken" was pressed.
    seams.beforeFinalInvoice = [this, delivery](const FinalOptions& chosen) {
        return einvoice::confirmDelivery(db_, ui::prompter(), program_.customer(), chosen.reverseCharge,
                                         *delivery);
    };
    seams.finishPages = [this](report::PageModel& pages, const JobDocument& document) {
        // The payment code is built from the document's number and its gross total.
        einvoice::addPaymentCode(pages, db_, document.number, document.totals().gross);
    };
    seams.afterBooking = [this, delivery](const Booked& booked, const report::PageModel& printed) {
        // Delivers from the booked number with the printed pages, as Sending::Original.
        einvoice::deliverBooked(db_, ui::prompter(), booked.number, *delivery, &printed,
                                einvoice::Sending::Original);
    };
    const QString entry = list_->currentText();
    // The window closes after "Drucken", whatever happened; a failure is reported by the guard.
    const auto closeAfter = qScopeGuard([this] { accept(); });
    // text::now() is taken at the click and becomes the print time passed to the layout.
    result_ = program_.print(entry, additions(), seams, today_, text::now());
    // An entry window's booking is copied in here. print returns right after openWindow, so for
    // such entries it books nothing itself.
    if (bookedByWindow) result_.booked = bookedByWindow;
}

} // namespace invoicing
