/*
 * Shows a built job list in a dialog: a grid with one row per job, a summary of the job count and
 * the four totals, and buttons to print or close. The list is built once in the constructor and
 * kept in list_. onPrint lays out that same list again, stamped with the current time, for
 * printing.
 */
#include "evaluations/listwindows.h"

#include "invoicing/printwindows.h"
#include "text/clock.h"
#include "text/format.h"
#include "ui/guard.h"
#include "ui/numericedit.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace evaluations {

JobListWindow::JobListWindow(store::Database& db, JobListKind kind, const JobRange& range, QWidget* parent)
    : QDialog(parent), db_(db) {
    // Quotes get the name TForm63; Orders and AllJobs both get TForm62.
    setObjectName(kind == JobListKind::Quotes ? QStringLiteral("TForm63") : QStringLiteral("TForm62"));
    setWindowTitle(listHeading(kind));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui::makeHeading(this, listHeading(kind)));

    // The grid has nine columns and starts with 50 rows; row 0 holds the headings, so jobs begin
    // at row 1.
    grid_ = ui::makeListGrid(this, QStringLiteral("StringAlignGrid1"), 9, 50);
    const char* headings[] = {"vom",
                              "NR",
                              "Kunde",
                              "         Auftrags-Summe",
                              "    bereits abgerechnet",
                              "     noch abzurechnen",
                              "                         Marge",
                              "Ausf.KW",
                              ""};
    // The last column has width 0: it carries the record number without showing it.
    const int widths[] = {110, 80, 250, 120, 120, 120, 120, 50, 0};
    for (int c = 0; c < 9; ++c)
        grid_->setColumn(c, QString::fromUtf8(headings[c]), widths[c],
                         c >= 3 && c <= 7 ? Qt::AlignRight : Qt::AlignLeft);
    layout->addWidget(grid_, 1);

    list_ = buildJobList(db, kind, range);
    // Every listed job gets its row: a list that counts jobs it does not show cannot be checked.
    grid_->setRowCount(std::max(50, list_.count() + 1));
    // 60 jobs need 61 rows, while 10 jobs still get the 50 rows.
    int row = 1;
    for (const JobListRow& r : list_.rows) {
        // Unlike the printout, the grid shows every amount and the week even when they are zero.
        grid_->setRowTexts(row++,
                           {text::date(r.date), QString::number(r.number), r.name, text::money(r.amount),
                            text::money(r.invoiced), text::money(r.remaining()), text::money(r.margin),
                            QString::number(r.week), QString::number(r.record)});
    }

    auto* summary = new QGroupBox(QStringLiteral("Zusammenstellung"), this);
    auto* s = new QGridLayout(summary);
    // Each field puts its label in row 0 and its read-only value in row 1 of its column, with a €
    // label in the next column when euro is set.
    auto field = [&](const QString& name, const QString& label, int decimals, double value, int column,
                     bool euro) {
        auto* e = new ui::NumericEdit(summary);
        e->setObjectName(name);
        e->setDecimals(decimals);
        e->setReadOnly(true);
        e->setValue(value);
        e->setMinimumWidth(110);
        e->setAlignment(Qt::AlignRight);
        s->addWidget(new QLabel(label, summary), 0, column);
        s->addWidget(e, 1, column);
        if (euro) s->addWidget(new QLabel(QStringLiteral("€"), summary), 1, column + 1);
        return e;
    };
    count_ =
        field(QStringLiteral("FnpNumericEdit1"), QStringLiteral("Anz. Aufträge"), 0, list_.count(), 0, false);
    // The fields sit in columns 0, 1, 3, 5 and 7, which leaves columns 2, 4, 6 and 8 for the €
    // labels of the four money fields.
    amount_ = field(QStringLiteral("FnpNumericEdit2"), QStringLiteral("Auftrags-Wert"), 2,
                    list_.amount.euros(), 1, true);
    margin_ = field(QStringLiteral("FnpNumericEdit3"), QStringLiteral("Roh-Ertrag"), 2, list_.margin.euros(),
                    3, true);
    invoiced_ = field(QStringLiteral("FnpNumericEdit4"), QStringLiteral("bereits abgerechnet"), 2,
                      list_.invoiced.euros(), 5, true);
    remaining_ = field(QStringLiteral("FnpNumericEdit5"), QStringLiteral("noch auszuführen"), 2,
                       list_.remaining.euros(), 7, true);
    // The stretch on column 9 keeps the fields packed to the left.
    s->setColumnStretch(9, 1);
    layout->addWidget(summary);

    print_ = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("Drucken"));
    print_->setEnabled(list_.count() > 0); // an empty list is not printed
    auto* close = ui::makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Ende"));
    layout->addLayout(ui::makeButtonRow({print_, close}));
    connect(print_, &QPushButton::clicked, this, ui::slot([this] { onPrint(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(1010, 600);
}

void JobListWindow::onPrint() {
    // The check is repeated here, so a call made while the button is disabled prints nothing.
    if (list_.rows.empty()) return;
    // The printout gets the current time as its print time, which can differ from the time the
    // list was built.
    invoicing::printDocument(db_, layoutJobList(list_, text::now()), QStringLiteral("Auftrags-Liste"), 0,
                             text::today(), this);
}

} // namespace evaluations
