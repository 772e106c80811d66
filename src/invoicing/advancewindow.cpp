/*
 * Shows the "Abschlag anfordern" dialog for one job and books what it requests. The constructor
 * reads the job's request once and lays out the customer, job, order sum and sum of earlier
 * advances as fields that cannot be edited, plus a grid of the unsettled advances, so only the
 * amount can be typed. onPrint rounds that amount to cents, collects the invoice, confirms the
 * e-invoice delivery, lays the invoice out and prints it, then asks whether to book; the booking
 * runs through bookPrinted and its result is kept in booked_. requestAdvance runs the dialog
 * modally and returns booked_, which stays empty unless a booking went through.
 */
#include "invoicing/advancewindow.h"

#include "einvoice/einvoice.h"
#include "einvoice/settings.h"
#include "invoicing/issue.h"
#include "invoicing/printwindows.h"
#include "store/database.h"
#include "store/prompter.h"
#include "text/clock.h"
#include "text/format.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace invoicing {

namespace {

// Names the edit so it can be found by objectName, and takes it out of the focus chain so Tab
// passes over it.
QLineEdit* readOnlyField(QWidget* parent, const char* name, const QString& value) {
    auto* e = new QLineEdit(value, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

// request_ is filled in the initializer list, so a job number with no job throws from
// readAdvanceRequest before any widget exists.
AdvanceWindow::AdvanceWindow(store::Database& db, qint64 job, const FinalOptions& additions,
                             const QDate& today, QWidget* parent)
    : QDialog(parent), db_(db), request_(readAdvanceRequest(db, job)), additions_(additions), today_(today) {
    setObjectName(QStringLiteral("TForm18"));
    setWindowTitle(QStringLiteral("Abschlag anfordern"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Abschlag anfordern"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    heading->setFont(headingFont);
    layout->addWidget(heading);

    auto* blocks = new QHBoxLayout;
    auto* left = new QGridLayout;
    left->addWidget(new QLabel(QStringLiteral("Kunde"), this), 0, 0);
    left->addWidget(readOnlyField(this, "Edit1", request_.customer), 0, 1);
    left->addWidget(new QLabel(QStringLiteral("Auftrag"), this), 1, 0);
    left->addWidget(readOnlyField(this, "Edit2", QString::number(job)), 1, 1);
    left->addWidget(new QLabel(QStringLiteral("Auftr.-Summe"), this), 2, 0);
    QLineEdit* orderSum = readOnlyField(this, "Edit3", text::fixed(request_.orderSum, 2));
    orderSum->setAlignment(Qt::AlignRight);
    left->addWidget(orderSum, 2, 1);
    left->addWidget(new QLabel(QStringLiteral("Sum.b.Abschl."), this), 3, 0);
    auto* earlierSum = new ui::NumericEdit(this);
    earlierSum->setObjectName(QStringLiteral("FnpNumericEdit1"));
    earlierSum->setReadOnly(true);
    earlierSum->setFocusPolicy(Qt::NoFocus);
    earlierSum->setAlignment(Qt::AlignRight);
    // Shows request_.earlierSum as it was read, not a sum of the grid rows below.
    earlierSum->setValue(request_.earlierSum.euros());
    left->addWidget(earlierSum, 3, 1);
    left->setRowStretch(4, 1);
    blocks->addLayout(left);

    auto* box = new QGroupBox(QStringLiteral("Bisherige á-cto-Anforderungen"), this);
    auto* boxLayout = new QVBoxLayout(box);
    auto* grid = new ui::StringGrid(3, 20, box);
    grid->setObjectName(QStringLiteral("StringAlignGrid1"));
    grid->setColumn(0, QStringLiteral("Re-Nr"), 60);
    grid->setColumn(1, QStringLiteral("Datum"), 75);
    grid->setColumn(2, QStringLiteral(" netto"), 75, Qt::AlignRight);
    grid->setEditable(false);
    grid->setFocusPolicy(Qt::NoFocus);
    // Entries are written from row 1 on, below the column headings; the grid has 20 rows, so at
    // most 19 earlier advances are listed and any further ones are not shown.
    int row = 1;
    for (const AdvanceEntry& e : request_.earlier)
        if (row < 20)
            grid->setRowTexts(row++,
                              {QString::number(e.number), text::date(e.date), text::fixed(e.net.euros(), 2)});
    grid->setMinimumWidth(230);
    boxLayout->addWidget(grid);
    blocks->addWidget(box, 1);
    layout->addLayout(blocks);

    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(new QLabel(QStringLiteral("Heutige Abschlags-Anforderung:"), this));
    amount_ = new ui::NumericEdit(this);
    amount_->setObjectName(QStringLiteral("FnpNumericEdit2"));
    amount_->setDecimals(2);
    amount_->setAlignment(Qt::AlignRight);
    amountRow->addWidget(amount_);
    amountRow->addStretch();
    layout->addLayout(amountRow);

    QPushButton* print = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("Drucken"));
    QPushButton* cancel = ui::makeCancelButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Abbrechen"));
    layout->addLayout(ui::makeButtonRow({print, cancel}));
    connect(print, &QPushButton::clicked, this, ui::slot([this] { onPrint(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Leaving the amount goes to "Drucken".
    connect(amount_, &QLineEdit::editingFinished, this, [print] { print->setFocus(); });
    // Tab goes from the amount to "Drucken" and on to "Abbrechen"; the read-only fields are
    // skipped because they take no focus.
    setTabOrder(amount_, print);
    setTabOrder(print, cancel);
    amount_->setFocus();
}

void AdvanceWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Told once the window stands, so the message box sits over it; the request still works.
    if (request_.finalInvoiceExists && !std::exchange(told_, true))
        QTimer::singleShot(0, this, [] {
            ui::prompter().information(
                QStringLiteral("Für diesen Auftrag ist bereits die Abschluß-Rechnung erstellt worden!"));
        });
}

void AdvanceWindow::onPrint() {
    amount_->commit();
    // Rounds to cents half away from zero, e.g. 0.125 becomes 0.13 and -0.125 becomes -0.13.
    const Money amount = Money::fromEuros(amount_->value(), Rounding::HalfAwayFromZero);
    // Nothing to request (a negative amount included): nothing is printed or booked.
    if (!amount.isPositive()) {
        // Closing with accept leaves booked_ empty, so requestAdvance returns no booking.
        accept();
        return;
    }
    // From here every return (declined delivery, failed print, refused booking, finished booking)
    // closes the window through this guard.
    const auto closeAfter = qScopeGuard([this] { accept(); });
    const AdvanceInvoice advance = collectAdvanceInvoice(db_, request_.job, amount, additions_);
    // A customer who wants e-invoices: checked before anything is printed (or printed on paper only).
    einvoice::Delivery delivery = additions_.delivery.isEmpty()
                                      ? einvoice::readBuyerSettings(db_, advance.customer).delivery
                                      : einvoice::deliveryFromLetter(additions_.delivery);
    // Declining here leaves nothing printed and nothing booked.
    if (!einvoice::confirmDelivery(db_, ui::prompter(), advance.customer, additions_.reverseCharge, delivery))
        return;
    report::PageModel model = layoutAdvanceInvoice(db_, advance, text::now());
    // For an advance, amountDue is always the gross total, so the payment code carries the gross
    // amount.
    einvoice::addPaymentCode(model, db_, advance.number, amountDue(InvoiceKind::Advance, advance.totals));
    const QString kind = QStringLiteral("%1. Abschlags-Rechnung").arg(advance.ordinal);
    const report::PrintOutcome out = printInvoice(db_, model, kind, advance.number, today_, this);
    // A print that failed or was cancelled ends here, before the question about booking.
    if (!report::printed(out)) return;
    const Printout printout{model, QStringLiteral("%1 %2").arg(kind).arg(advance.number), out};
    // Answering no books nothing; notBookedMessage may produce a text about the printout, which is
    // shown only when it is not empty.
    if (!ui::prompter().ask(QStringLiteral("Rechnung verbuchen ?"))) {
        if (const QString draft = notBookedMessage(printout); !draft.isEmpty())
            ui::prompter().information(draft);
        return;
    }
    QString where;
    // bookPrinted is given the expected invoice number and a callback that does the booking; a
    // message about where the printout went comes back in where.
    booked_ = bookPrinted(
        db_, advance.number, printout, [&] { return bookAdvance(db_, advance, today_); }, &where);
    if (!where.isEmpty()) ui::prompter().information(where);
    // The e-invoice is sent only after a booking, under the number the booking actually gave.
    if (booked_) einvoice::deliverBooked(db_, ui::prompter(), booked_->number, delivery, &model,
                                               einvoice::Sending::Original);
}

std::optional<Booked> requestAdvance(store::Database& db, qint64 job, const FinalOptions& additions,
                                     const QDate& today, QWidget* parent) {
    // The window lives on the stack, so booked_ is copied out before it is destroyed.
    AdvanceWindow window(db, job, additions, today, parent);
    ui::runModal(window);
    return window.booked();
}

} // namespace invoicing
