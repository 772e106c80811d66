/*
 * Builds four group boxes of the evaluations page, each gathering input and handing it to a
 * function that does the work. They cover the invoice register list, the post-calculation by job
 * or period, the lists of quotes or open jobs, and the tax-audit export. Each box enables and
 * focuses its button as fields are left, and reads its fields only when the button is pressed.
 * Printing goes through invoicing::printDocument; the period post-calculation and the audit export
 * show a progress dialog scaled to 1000 steps.
 */
#include "evaluations/evaluationboxes.h"

#include "customers/customerwindows.h"
#include "evaluations/auditexport.h"
#include "evaluations/listwindows.h"
#include "evaluations/postcalc.h"
#include "invoicing/printwindows.h"
#include "orders/jobwindows.h"
#include "report/preview.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/sidehandle.h"
#include "text/clock.h"
#include "ui/datefield.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

namespace evaluations {

namespace {

// A number field for whole numbers only, at most 100 pixels wide; it is used for job numbers and
// calendar weeks.
ui::NumericEdit* wholeNumber(const QString& name, QWidget* parent) {
    auto* e = new ui::NumericEdit(parent);
    e->setObjectName(name);
    e->setDecimals(0);
    e->setMaximumWidth(100);
    return e;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// "Rechnungsausgangs-Liste"

RegisterListBox::RegisterListBox(store::Database& db, QWidget* parent)
    : QGroupBox(QStringLiteral("Rechnungsausgangs-Liste"), parent), db_(db) {
    // Starts on All, so the customer and job rows begin hidden and disabled.
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("für:"), this), 0, 0);
    choice_ = new QComboBox(this);
    choice_->setObjectName(QStringLiteral("RegisterFor"));
    // The item index is cast straight to RegisterSelection, so this order must match that enum's
    // order.
    choice_->addItems({QStringLiteral("Alle Rechnungen"), QStringLiteral("Rechnungen eines Kunden"),
                       QStringLiteral("Rechnungen zu einer Auftrags-Nr")});
    g->addWidget(choice_, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("vom:"), this), 1, 0);
    from_ = ui::makeDatePicker(this, QStringLiteral("DateTimePicker1"));
    g->addWidget(from_, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("bis:"), this), 2, 0);
    to_ = ui::makeDatePicker(this, QStringLiteral("DateTimePicker2"));
    g->addWidget(to_, 2, 1);
    customerLabel_ = new QLabel(QStringLiteral("Kunde:"), this);
    g->addWidget(customerLabel_, 3, 0);
    customer_ = ui::makeUpperCaseEdit(this, QStringLiteral("RegisterCustomer"));
    g->addWidget(customer_, 3, 1);
    customerSearch_ = ui::makeButton(this, QStringLiteral("RegisterCustomerSearch"), QStringLiteral("..."),
                                     QStringLiteral("Kunden suchen"));
    customerSearch_->setMaximumWidth(30);
    g->addWidget(customerSearch_, 3, 2);
    jobLabel_ = new QLabel(QStringLiteral("Auf.-Nr.:"), this);
    g->addWidget(jobLabel_, 4, 0);
    job_ = wholeNumber(QStringLiteral("RegisterJob"), this);
    g->addWidget(job_, 4, 1);
    print_ = ui::makeButton(this, QStringLiteral("BitBtn46"), QStringLiteral("Drucken"));
    g->addWidget(print_, 5, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(6, 1);
    showFieldsFor(RegisterSelection::All);

    connect(choice_, &QComboBox::activated, this, ui::slot([this] { onChoice(); }));
    connect(customerSearch_, &QPushButton::clicked, this, ui::slot([this] { onCustomerSearch(); }));
    connect(print_, &QPushButton::clicked, this, ui::slot([this] { onPrint(); }));
    // Leaving "bis" enables print and moves focus to it; leaving "von" or the customer only
    // enables it, so focus can move on to the next field.
    connect(to_, &ui::DateField::editingFinished, this, [this] { enablePrint(true); });
    connect(from_, &ui::DateField::editingFinished, this, [this] { enablePrint(false); });
    connect(customer_, &QLineEdit::editingFinished, this, [this] { enablePrint(false); });
    connect(job_, &QLineEdit::editingFinished, this, [this] {
        print_->setEnabled(true);
        print_->setFocus();
    });
}

// A combo with no current item gives -1, which is read as the first item.
RegisterSelection RegisterListBox::selection() const {
    return RegisterSelection(choice_->currentIndex() < 0 ? 0 : choice_->currentIndex());
}

void RegisterListBox::showFieldsFor(RegisterSelection s) {
    const bool customer = s == RegisterSelection::Customer, job = s == RegisterSelection::Job;
    // Hidden rows are also disabled, so they cannot be edited while not shown; their contents stay
    // and go into the request anyway.
    for (QWidget* w : std::initializer_list<QWidget*>{customerLabel_, customer_, customerSearch_}) {
        w->setVisible(customer);
        w->setEnabled(customer);
    }
    jobLabel_->setVisible(job);
    job_->setVisible(job);
    job_->setEnabled(job);
}

void RegisterListBox::enablePrint(bool focus) {
    print_->setEnabled(true);
    if (focus) print_->setFocus();
}

// Shows the rows of the new choice and focuses the field it needs; All needs none, so print is
// enabled and focused.
void RegisterListBox::onChoice() {
    const RegisterSelection s = selection();
    showFieldsFor(s);
    if (s == RegisterSelection::Customer)
        customer_->setFocus();
    else if (s == RegisterSelection::Job)
        job_->setFocus();
    else
        enablePrint(true);
    // The customer and job choices also enable print right away, without focusing it, so printing
    // does not wait for the field to be left.
    if (s != RegisterSelection::All) print_->setEnabled(true);
}

// The pick window is handed customer_; after it closes, print is enabled and focused whatever was
// picked.
void RegisterListBox::onCustomerSearch() {
    customers::CustomerPickWindow window(db_, customer_, this);
    ui::runModal(window);
    enablePrint(true);
}

void RegisterListBox::onPrint() {
    // Commits the typed job number so value() reflects it, even when the job row is hidden.
    job_->commit();
    RegisterListRequest request;
    request.selection = selection();
    request.from = from_->date();
    request.to = to_->date();
    request.customer = customer_->text();
    request.job = qint64(job_->value());
    // registerList returns either a German error message or the list; a message is shown and
    // nothing is printed.
    const auto result = registerList(db_, request);
    if (const QString* message = std::get_if<QString>(&result)) {
        ui::prompter().error(*message);
        if (request.selection == RegisterSelection::Job) job_->setFocus();
        return;
    }
    const report::PageModel pages = layoutRegisterList(std::get<RegisterList>(result), text::now());
    // A list that did not reach the printer leaves the box as it was, for another try.
    if (!invoicing::printDocument(db_, pages, QStringLiteral("Rechnungsausgangs-Liste"), 0, text::today(),
                                  this))
        return;
    // After a print the box returns to All, with print disabled until the next input.
    choice_->setCurrentIndex(0);
    showFieldsFor(RegisterSelection::All);
    print_->setEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// "Nach-Kalkulation"

PostCalculationBox::PostCalculationBox(store::Database& db, QWidget* parent)
    : QGroupBox(QStringLiteral("Nach-Kalkulation"), parent), db_(db) {
    // Starts in job mode: the date fields and print stay disabled until a job is entered or the
    // period mode is chosen.
    auto* g = new QGridLayout(this);
    byJob_ = new QRadioButton(QStringLiteral("Auftrag"), this);
    byJob_->setObjectName(QStringLiteral("RadioButtonAuftrag"));
    byJob_->setChecked(true);
    byPeriod_ = new QRadioButton(QStringLiteral("Zeitraum"), this);
    byPeriod_->setObjectName(QStringLiteral("RadioButtonZeitraum"));
    g->addWidget(byJob_, 0, 0);
    g->addWidget(byPeriod_, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Auftrag:"), this), 1, 0);
    job_ = wholeNumber(QStringLiteral("NachkalkAuftrag"), this);
    g->addWidget(job_, 1, 1);
    jobSearch_ = ui::makeButton(this, QStringLiteral("NachkalkSuche"), QStringLiteral("..."),
                                QStringLiteral("Auftrag suchen"));
    jobSearch_->setMaximumWidth(30);
    g->addWidget(jobSearch_, 1, 2, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Kunde:"), this), 2, 0);
    customer_ = new QLineEdit(this);
    customer_->setObjectName(QStringLiteral("NachkalkKunde"));
    customer_->setReadOnly(true);
    customer_->setFocusPolicy(Qt::NoFocus);
    g->addWidget(customer_, 2, 1, 1, 2);
    // Never shown. It is handed to the job search window, and its text is read as the chosen job
    // number once that window closes.
    exchange_ = new QLineEdit(this);
    exchange_->setVisible(false);
    g->addWidget(new QLabel(QStringLiteral("von"), this), 3, 0);
    from_ = ui::makeDatePicker(this, QStringLiteral("DateTimePicker3"));
    g->addWidget(from_, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("bis"), this), 4, 0);
    to_ = ui::makeDatePicker(this, QStringLiteral("DateTimePicker4"));
    g->addWidget(to_, 4, 1);
    print_ = ui::makeButton(this, QStringLiteral("NachkalkDrucken"), QStringLiteral("Drucken"));
    print_->setEnabled(false);
    g->addWidget(print_, 5, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(6, 1);
    from_->setEnabled(false);
    to_->setEnabled(false);

    connect(byJob_, &QRadioButton::clicked, this, ui::slot([this] { onJobChosen(); }));
    connect(byPeriod_, &QRadioButton::clicked, this, ui::slot([this] { onPeriodChosen(); }));
    connect(job_, &QLineEdit::editingFinished, this, ui::slot([this] { onJobLeft(); }));
    connect(jobSearch_, &QPushButton::clicked, this, ui::slot([this] { onJobSearch(); }));
    // Leaving "bis" enables print and focuses it; leaving "von" changes nothing.
    connect(to_, &ui::DateField::editingFinished, this, [this] {
        print_->setEnabled(true);
        print_->setFocus();
    });
    connect(print_, &QPushButton::clicked, this, ui::slot([this] { onPrint(); }));
}

// Switches the enabled fields between the two modes; print keeps its state in job mode but is
// enabled at once in period mode.
void PostCalculationBox::onJobChosen() {
    job_->setEnabled(true);
    jobSearch_->setEnabled(true);
    from_->setEnabled(false);
    to_->setEnabled(false);
    job_->setFocus();
}

void PostCalculationBox::onPeriodChosen() {
    job_->setEnabled(false);
    jobSearch_->setEnabled(false);
    from_->setEnabled(true);
    to_->setEnabled(true);
    from_->setFocus();
    print_->setEnabled(true);
}

// Looks the job up through its own side handle, takes the first match and shows its trimmed
// customer. With no match the field is cleared, and false tells the caller.
bool PostCalculationBox::showCustomer(qint64 job) {
    store::SideHandle jobs(db_, store::handles::jobs);
    const std::vector<int> found = jobs.matching(store::jobs::NR, job);
    if (found.empty()) {
        customer_->clear();
        return false;
    }
    jobs->goTo(found.front());
    customer_->setText(jobs->text(store::jobs::KUNDE).trimmed());
    return true;
}

void PostCalculationBox::onJobLeft() {
    // Input that does not commit leaves everything as it was.
    if (!job_->commit()) return;
    const qint64 job = qint64(job_->value());
    // A zero or negative number skips the lookup but still enables print; printJob then rejects it
    // with a message.
    if (job > 0) showCustomer(job);
    print_->setEnabled(true);
    print_->setFocus();
}

void PostCalculationBox::onJobSearch() {
    // Cleared first, so a search closed without a choice reads back as 0 and returns before
    // touching the job field.
    exchange_->clear();
    orders::JobSearchWindow window(db_, exchange_, this);
    ui::runModal(window);
    const qint64 job = exchange_->text().trimmed().toLongLong();
    if (job <= 0) return;
    job_->setValue(double(job));
    // The number is shown even when no job matches, but print is only enabled for a found job.
    if (showCustomer(job)) {
        print_->setEnabled(true);
        print_->setFocus();
    }
}

// The mode is read from the radio button at press time, not from the fields' enabled state.
void PostCalculationBox::onPrint() {
    if (byPeriod_->isChecked())
        runAndShowPeriod();
    else
        printJob();
}

void PostCalculationBox::printJob() {
    job_->commit();
    const qint64 job = qint64(job_->value());
    if (job <= 0) {
        ui::prompter().error(QStringLiteral("Keine Auftrags-Nummer eingegeben..."));
        job_->setFocus();
        return;
    }
    // No calculation means no job with that number; the message says so and focus returns to the
    // field.
    const std::optional<JobPostCalculation> calc = jobPostCalculation(db_, job);
    if (!calc) {
        ui::prompter().error(QStringLiteral("Auftrag nicht gefunden..."));
        job_->setFocus();
        return;
    }
    // Print is disabled only after a print that went through; a false result keeps it enabled for
    // another try.
    if (!invoicing::printDocument(db_, layoutJobPostCalculation(*calc, text::now()),
                                  QStringLiteral("Nachkalkulation"), job, text::today(), this))
        return;
    print_->setEnabled(false);
}

void PostCalculationBox::runAndShowPeriod() {
    const QDate from = from_->date(), to = to_->date();
    QProgressDialog progress(QStringLiteral("Nach-Kalkulation für den Zeitraum ..."),
                             QStringLiteral("Abbrechen"), 0, 1000, this);
    progress.setWindowTitle(QStringLiteral("Nach-Kalkulation"));
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only when the run lasts longer than 300 ms.
    progress.setMinimumDuration(300);
    // The callback scales done of total to 0..1000, e.g. 3 of 12 gives 250, using qint64 so that
    // done times 1000 cannot overflow int. It processes events so the dialog repaints and Cancel
    // is seen, and it returns false once Cancel was pressed, asking runPeriod to stop.
    const PeriodRun run = runPeriod(db_, from, to, [&](int done, int total) {
        progress.setValue(total > 0 ? int(qint64(done) * 1000 / total) : 0);
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    // reset closes the dialog before a message or the preview opens.
    progress.reset();
    if (run.stopped) {
        ui::prompter().information(QStringLiteral(
            "Die Nach-Kalkulation wurde abgebrochen; die gespeicherten Ergebnisse sind unverändert."));
        return;
    }
    // The preview reads the stored results back from the database through storedPeriod, not from
    // the returned run.
    report::PreviewWindow preview(layoutPeriodPostCalculation(storedPeriod(db_), from, to, text::now()),
                                  QStringLiteral("Nachkalkulation"), this);
    ui::runModal(preview);
    print_->setEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// "Liste Angebote" and "Liste offene Aufträge"

JobListBox::JobListBox(store::Database& db, JobListKind kind, QWidget* parent)
    : QGroupBox(kind == JobListKind::Quotes ? QStringLiteral("Liste Angebote")
                                            : QStringLiteral("Liste offene Aufträge"),
                parent),
      db_(db), kind_(kind) {
    // quotes picks the titles and the object-name prefixes; the layout is the same for both kinds.
    const bool quotes = kind == JobListKind::Quotes;
    auto* g = new QGridLayout(this);
    auto* group = new QGroupBox(QStringLiteral(" sortiert nach "), this);
    group->setObjectName(quotes ? QStringLiteral("RadioGroup3") : QStringLiteral("RadioGroup4"));
    auto* gl = new QVBoxLayout(group);
    byDate_ = new QRadioButton(quotes ? QStringLiteral("nach Datum (Angebot)")
                                      : QStringLiteral("nach Datum (Auftragsbestätigung)"),
                               group);
    byWeek_ = new QRadioButton(QStringLiteral("nach KW (Ausführung)"), group);
    gl->addWidget(byDate_);
    gl->addWidget(byWeek_);
    modes_ = new QButtonGroup(this);
    modes_->addButton(byDate_, 0);
    modes_->addButton(byWeek_, 1);
    g->addWidget(group, 0, 0, 1, 2);

    frame_ = new QFrame(this);
    frame_->setFrameShape(QFrame::StyledPanel);
    auto* f = new QGridLayout(frame_);
    title_ = new QLabel(frame_);
    f->addWidget(title_, 0, 0, 1, 2);
    f->addWidget(new QLabel(QStringLiteral("von:"), frame_), 1, 0);
    f->addWidget(new QLabel(QStringLiteral("bis:"), frame_), 2, 0);
    // The date fields and the week fields take the same place; the mode shows one pair.
    auto* fromStack = new QStackedWidget(frame_);
    // Each stack holds the date field at index 0 and the week field at index 1; later code finds a
    // stack as the parent of its date field.
    auto* toStack = new QStackedWidget(frame_);
    const QString n = quotes ? QStringLiteral("Angebote") : QStringLiteral("Auftraege");
    fromDate_ = ui::makeDatePicker(fromStack, QStringLiteral("%1VonDatum").arg(n));
    toDate_ = ui::makeDatePicker(toStack, QStringLiteral("%1BisDatum").arg(n));
    fromWeek_ = wholeNumber(QStringLiteral("%1VonKW").arg(n), fromStack);
    toWeek_ = wholeNumber(QStringLiteral("%1BisKW").arg(n), toStack);
    fromStack->addWidget(fromDate_);
    fromStack->addWidget(fromWeek_);
    toStack->addWidget(toDate_);
    toStack->addWidget(toWeek_);
    f->addWidget(fromStack, 1, 1);
    f->addWidget(toStack, 2, 1);
    // Hidden until a mode was chosen that offered a range.
    frame_->setVisible(false);
    g->addWidget(frame_, 1, 0, 1, 2);

    show_ = ui::makeButton(this, quotes ? QStringLiteral("BitBtn76") : QStringLiteral("BitBtn77"),
                           QStringLiteral("Anzeigen"));
    g->addWidget(show_, 2, 0);
    g->setColumnStretch(1, 1);
    g->setRowStretch(3, 1);

    connect(byDate_, &QRadioButton::clicked, this, ui::slot([this] { onMode(RangeMode::Date); }));
    connect(byWeek_, &QRadioButton::clicked, this, ui::slot([this] { onMode(RangeMode::Week); }));
    connect(show_, &QPushButton::clicked, this, ui::slot([this] { onShow(); }));
}

void JobListBox::onMode(RangeMode mode) {
    // Asks for the range to suggest for this kind and mode as of today; none means there are no
    // matching quotes or jobs.
    const std::optional<JobRange> offered = offeredRange(db_, kind_, mode, text::today());
    if (!offered) {
        ui::prompter().information(kind_ == JobListKind::Quotes
                                       ? QStringLiteral("Es sind keine offenen Angebote vorhanden")
                                       : QStringLiteral("Es sind keine Aufträge vorhanden"));
        // The range stays as it was, and so does the mode it belongs to.
        const bool shown = !frame_->isHidden();
        // The pair the stack shows tells the mode last accepted. With the frame still hidden, no
        // mode was accepted and both buttons end unchecked.
        const bool wasDate = qobject_cast<QStackedWidget*>(fromDate_->parentWidget())->currentIndex() == 0;
        // An exclusive button group does not let a checked button be unchecked, so exclusivity is
        // off while the old state is restored.
        modes_->setExclusive(false);
        byDate_->setChecked(shown && wasDate);
        byWeek_->setChecked(shown && !wasDate);
        modes_->setExclusive(true);
        return;
    }
    const bool byDate = mode == RangeMode::Date;
    title_->setText(byDate ? QStringLiteral("Datum:") : QStringLiteral("Kalenderwoche (KW)"));
    // Both stacks switch together, so "von" and "bis" always show the same kind of field.
    qobject_cast<QStackedWidget*>(fromDate_->parentWidget())->setCurrentIndex(byDate ? 0 : 1);
    qobject_cast<QStackedWidget*>(toDate_->parentWidget())->setCurrentIndex(byDate ? 0 : 1);
    // Only the pair shown gets the offered values; the hidden pair keeps what it held.
    if (byDate) {
        fromDate_->setDate(offered->from);
        toDate_->setDate(offered->to);
    } else {
        fromWeek_->setValue(offered->fromWeek);
        toWeek_->setValue(offered->toWeek);
    }
    show_->setEnabled(true);
    frame_->setVisible(true);
}

JobRange JobListBox::range() const {
    JobRange r;
    // Any state other than the date button checked, including neither being checked, reads the
    // week fields; week values are cut to int.
    if (byDate_->isChecked()) {
        r.mode = RangeMode::Date;
        r.from = fromDate_->date();
        r.to = toDate_->date();
    } else {
        r.mode = RangeMode::Week;
        r.fromWeek = int(fromWeek_->value());
        r.toWeek = int(toWeek_->value());
    }
    return r;
}

void JobListBox::onShow() {
    // Commits typed week numbers so value() sees them; the date fields are read directly.
    fromWeek_->commit();
    toWeek_->commit();
    JobListWindow window(db_, kind_, range(), this);
    ui::runModal(window);
}

AuditExportBox::AuditExportBox(store::Database& db, QWidget* parent)
    : QGroupBox(QStringLiteral("Export für die Betriebsprüfung"), parent), db_(db) {
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("von"), this), 0, 0);
    from_ = ui::makeDatePicker(this, QStringLiteral("GobdVon"));
    const QDate today = text::today();
    // Defaults to the whole previous calendar year: in year Y, 1 January to 31 December of Y − 1.
    from_->setDate(QDate(today.year() - 1, 1, 1));
    g->addWidget(from_, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("bis"), this), 1, 0);
    to_ = ui::makeDatePicker(this, QStringLiteral("GobdBis"));
    to_->setDate(QDate(today.year() - 1, 12, 31));
    g->addWidget(to_, 1, 1);
    export_ = ui::makeButton(this, QStringLiteral("GobdExport"), QStringLiteral("Exportieren …"),
                             QStringLiteral("Daten des Zeitraums für die Betriebsprüfung in einen Ordner schreiben"));
    g->addWidget(export_, 2, 1);
    g->setColumnStretch(2, 1);
    // The folder dialog is held in a callable member, so it can be replaced; an empty callable
    // cancels the export just as a cancelled dialog does.
    askFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Ordner für den Export wählen"));
    };
    connect(export_, &QPushButton::clicked, this, ui::slot([this] { onExport(); }));
}

void AuditExportBox::onExport() {
    const QDate from = from_->date(), to = to_->date();
    // The same check that writeAuditExport makes, here shown as a notice before any folder is
    // asked for.
    if (!from.isValid() || !to.isValid() || from > to) {
        ui::prompter().notice(QStringLiteral("Bitte einen Zeitraum angeben: „von“ vor oder gleich „bis“."));
        return;
    }
    const QString folder = askFolder ? askFolder() : QString();
    if (folder.isEmpty()) return;
    // A null cancel text gives the dialog no cancel button; the export's progress callback returns
    // nothing and cannot stop it.
    QProgressDialog progress(QStringLiteral("Export für die Betriebsprüfung ..."), QString(), 0, 1000, this);
    progress.setWindowTitle(QStringLiteral("Export"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // With the eight tables of the export, each finished table advances 125 of the 1000 steps. A
    // dbf::Error from the export is not caught here, so the summary only appears after a complete
    // export.
    const AuditExport e = writeAuditExport(db_, from, to, folder, [&](int done, int total) {
        progress.setValue(total > 0 ? int(qint64(done) * 1000 / total) : 0);
    });
    progress.reset();
    // The summary lists every written CSV with its row count, under the folder path.
    QStringList rows;
    for (const ExportedTable& t : e.tables)
        rows << QStringLiteral("%1: %2 Zeilen").arg(t.file).arg(t.rows);
    ui::prompter().information(QStringLiteral("Der Export für die Betriebsprüfung wurde geschrieben in\n%1\n\n%2")
                                   .arg(QDir::toNativeSeparators(folder), rows.join(QLatin1Char('\n'))));
}

} // namespace evaluations
