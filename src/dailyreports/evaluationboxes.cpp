/*
 * Two boxes of the evaluation page: one opens the daily report entry window modally, the other
 * gathers a job, a date range and the price choice and shows the printout in a preview. In the
 * print box a job number arrives either by leaving the job field or through the job search window,
 * and both routes go through takeJob. takeJob clears the previous job, looks the new one up with
 * jobReports and, when it has dated report lines, sets the range to their first and last day and
 * enables printing. job_ holds the accepted job (0 when none) and gates both the print button and
 * onPrint, while busy_ keeps the field's handler from running during a lookup or modal window.
 */
#include "dailyreports/evaluationboxes.h"

#include "dailyreports/entrywindow.h"
#include "dailyreports/printout.h"
#include "orders/jobwindows.h"
#include "report/preview.h"
#include "text/clock.h"
#include "ui/datefield.h"
#include "ui/guard.h"
#include "ui/helptopic.h"
#include "ui/modal.h"
#include "ui/prompter.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dailyreports {

namespace {} // namespace

// The box holds a single button; the stretch below keeps it at the top.
ReportEntryBox::ReportEntryBox(store::Database& db, const QDate& today, QWidget* parent)
    : QGroupBox(QStringLiteral("Tages-Rapport"), parent), db_(db), today_(today) {
    auto* l = new QVBoxLayout(this);
    auto* open = ui::makeButton(this, QStringLiteral("BitBtn64"), QStringLiteral("Erfassen / Bearbeiten"));
    l->addWidget(open);
    l->addStretch();
    connect(open, &QPushButton::clicked, this, ui::slot([this] { onOpen(); }));
}

// The window is built on the stack for each click and runs modally, so it always starts from the
// current database and date.
void ReportEntryBox::onOpen() {
    DailyReportWindow window(db_, today_, this);
    ui::runModal(window);
}

ReportPrintBox::ReportPrintBox(store::Database& db, const QDate& today, QWidget* parent)
    : QGroupBox(QStringLiteral("Tages-Rapport drucken"), parent), db_(db), today_(today) {
    ui::setHelpTopic(this, ui::helptopic::reportPrintout);
    auto* g = new QGridLayout(this);
    jobField_ = new QLineEdit(this);
    jobField_->setObjectName(QStringLiteral("Edit20"));
    // Only digits are accepted, so toLongLong later reads either a number or 0 for an empty field.
    jobField_->setValidator(new QIntValidator(0, 999999999, jobField_));
    jobField_->setMaximumWidth(90);
    search_ = ui::makeButton(this, QStringLiteral("BitBtn65"), QStringLiteral("..."),
                             QStringLiteral("Auftrag suchen"));
    customer_ = new QLineEdit(this);
    customer_->setObjectName(QStringLiteral("Edit21"));
    // Filled only by takeJob from the job record; the user cannot type or tab into it.
    customer_->setReadOnly(true);
    customer_->setFocusPolicy(Qt::NoFocus);
    from_ = ui::makeDatePicker(this, QStringLiteral("DateTimePicker5"), today);
    to_ = ui::makeDatePicker(this, QStringLiteral("DateTimePicker6"), today);
    withPrices_ = new QRadioButton(QStringLiteral("mit E-Preis"), this);
    withPrices_->setObjectName(QStringLiteral("RadioButton5"));
    withPrices_->setChecked(true);
    withoutPrices_ = new QRadioButton(QStringLiteral("ohne E-Preis"), this);
    withoutPrices_->setObjectName(QStringLiteral("RadioButton6"));
    print_ = ui::makeButton(this, QStringLiteral("BitBtn66"), QStringLiteral("Drucken"));
    // Stays off until takeJob accepts a job that has dated report lines.
    print_->setEnabled(false);

    auto* jobRow = new QHBoxLayout;
    jobRow->addWidget(jobField_);
    jobRow->addWidget(search_);
    jobRow->addStretch();
    g->addWidget(new QLabel(QStringLiteral("Auftrag:"), this), 0, 0);
    g->addLayout(jobRow, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Kunde:"), this), 1, 0);
    g->addWidget(customer_, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("von:"), this), 2, 0);
    g->addWidget(from_, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("bis"), this), 3, 0);
    g->addWidget(to_, 3, 1);
    g->addWidget(withPrices_, 4, 0, 1, 2);
    g->addWidget(withoutPrices_, 5, 0, 1, 2);
    g->addWidget(print_, 6, 0, 1, 2);
    g->setColumnStretch(1, 1);

    // editingFinished also fires when focus leaves the field for a message box or the search
    // window opened from here; busy_ drops those nested calls.
    connect(jobField_, &QLineEdit::editingFinished, this, ui::slot([this] {
                if (!busy_) onJobLeft();
            }));
    connect(search_, &QPushButton::clicked, this, ui::slot([this] { onJobSearch(); }));
    // Changing either date enables printing again after a print turned it off, but only once a job
    // has been accepted.
    for (ui::DateField* d : {from_, to_})
        connect(d, &ui::DateField::dateChanged, this, [this] {
            if (job_ > 0) print_->setEnabled(true);
        });
    connect(print_, &QPushButton::clicked, this, ui::slot([this] { onPrint(); }));
}

void ReportPrintBox::takeJob(qint64 number) {
    // Everything is reset first, so a failed lookup leaves neither the previous job nor its
    // customer nor an enabled print button.
    job_ = 0;
    customer_->clear();
    print_->setEnabled(false);
    // A zero or negative number clears the box without any message.
    if (number <= 0) return;
    const JobReports r = jobReports(db_, number);
    if (!r.jobFound) {
        ui::prompter().inform(jobMissingText(), store::Icon::Error, store::Button::Ja);
        return;
    }
    job_ = number;
    customer_->setText(r.customer);
    // first is valid only when the job has a dated report line, and then last is valid too.
    if (r.first.isValid()) {
        {
            // The dates are set with their signals blocked; the button is enabled explicitly
            // below.
            const QSignalBlocker a(from_), b(to_);
            from_->setDate(r.first);
            to_->setDate(r.last);
        }
        print_->setEnabled(true);
    } else {
        // The job stays accepted with its customer shown, but printing stays off until a date is
        // changed.
        ui::prompter().inform(noReportsText(), store::Icon::Error, store::Button::Ja);
    }
}

void ReportPrintBox::onJobLeft() {
    // The previous flag is kept and restored, so a nested call does not clear the flag of the call
    // around it.
    const bool was = busy_;
    busy_ = true;
    const qint64 number = jobField_->text().toLongLong();
    // Re-leaving the field with the number already accepted does nothing; with 4711 accepted,
    // leaving it showing 4711 repeats no lookup and no message.
    if (number > 0 && number != job_) {
        takeJob(number);
        search_->setFocus();
    }
    busy_ = was;
}

void ReportPrintBox::onJobSearch() {
    const bool was = busy_;
    busy_ = true;
    // The search window writes the chosen number into this hidden line edit; a cancelled search
    // leaves it empty, which reads as 0 and changes nothing.
    QLineEdit exchange;
    orders::JobSearchWindow window(db_, &exchange, this);
    ui::runModal(window);
    const qint64 number = exchange.text().toLongLong();
    if (number > 0) {
        // Unlike leaving the field, a number equal to the current job is looked up again.
        jobField_->setText(QString::number(number));
        takeJob(number);
        search_->setFocus();
    }
    busy_ = was;
}

void ReportPrintBox::onPrint() {
    if (job_ <= 0) return;
    const auto print = collectReportPrint(db_, job_, from_->date(), to_->date(), withPrices_->isChecked());
    // collectReportPrint yields message text instead of data when the job is gone or has no lines
    // in the range.
    if (const QString* message = std::get_if<QString>(&print)) {
        ui::prompter().inform(*message, store::Icon::Error, store::Button::Ja);
        return;
    }
    report::PreviewWindow preview(layoutReportPrint(std::get<ReportPrint>(print), text::now()),
                                  QStringLiteral("RAPPORT"), this);
    ui::runModal(preview);
    // After the preview, printing stays off until a date changes or another job is taken.
    print_->setEnabled(false);
}

} // namespace dailyreports
