/*
 * Builds the "Blankett schreiben" dialog: the job's number, customer and sum as read-only fields,
 * four recipient fields, the opening and closing texts, and a grid of the job's positions from
 * blankFormRows. A hidden grid column carries each row's record number. chosen_ refers to the set
 * kept by blankFormChoice, so rows toggled through choose change the choice that a later window
 * for the same folder and job starts with. onPrint builds a BlankFormLetter from the fields,
 * checks the choice when "Positionen auswählen" is ticked, lays the letter out and prints it. It
 * clears the choice only after a successful print.
 */
#include "invoicing/blankformwindow.h"

#include "invoicing/printwindows.h"
#include "store/database.h"
#include "store/prompter.h"
#include "store/sidehandle.h"
#include "text/clock.h"
#include "text/format.h"
#include "ui/guard.h"
#include "ui/helptopic.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace invoicing {

namespace {

// The hidden column (width 0) holds the record number, so choose finds the position from a grid
// row whatever order the rows are in.
constexpr int recordColumn = 6;
constexpr int markColumn = 5;
// Text shown in the "Liefern" column of a chosen row; it is only shown and never read back.
const QString chosenMark = QStringLiteral("   1");

QLineEdit* field(QWidget* parent, const char* name, const QString& value = {}, bool readOnly = false) {
    auto* e = new QLineEdit(value, parent);
    e->setObjectName(QString::fromLatin1(name));
    if (readOnly) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

} // namespace

BlankFormWindow::BlankFormWindow(store::Database& db, qint64 job, const QDate& today, QWidget* parent)
    : QDialog(parent), db_(db), job_(job), today_(today), chosen_(blankFormChoice(db.folder(), job)) {
    setObjectName(QStringLiteral("TForm21"));
    ui::setHelpTopic(this, ui::helptopic::blankForm);
    setWindowTitle(QStringLiteral("Blankett schreiben"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("Blankett schreiben"), this);
    QFont f = caption->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    caption->setFont(f);
    layout->addWidget(caption);

    store::SideHandle jobs(db, store::handles::jobs);
    QString customer;
    double orderSum = 0;
    // A missing job leaves customer and sum blank here; blankFormRows further down throws for it.
    if (const std::vector<int> found = jobs.matching(store::jobs::NR, job); !found.empty()) {
        jobs->goTo(found.front());
        customer = jobs->text(store::jobs::KUNDE).trimmed();
        orderSum = jobs->number(store::jobs::G_BETRAG);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Auftrag:"), this));
    top->addWidget(field(this, "EditAuftrag", QString::number(job), true));
    top->addWidget(new QLabel(QStringLiteral("Kunde:"), this));
    top->addWidget(field(this, "EditKunde", customer, true), 1);
    top->addWidget(new QLabel(QStringLiteral("Auftrags-Summe:"), this));
    QLineEdit* sum = field(this, "EditSumme", text::fixed(orderSum, 2), true);
    sum->setAlignment(Qt::AlignRight);
    top->addWidget(sum);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* address = new QGridLayout;
    address->addWidget(new QLabel(QStringLiteral("Blankett schreiben an:"), this), 0, 0, 1, 2);
    const char* captions[] = {"Anrede:", "Name:", "Strasse:", "PLZ / Ort:"};
    for (int i = 0; i < 4; ++i) {
        address->addWidget(new QLabel(QString::fromUtf8(captions[i]), this), i + 1, 0);
        // The temporary QByteArray lives until the end of the full expression, and field copies
        // the name inside that expression.
        address_[i] = field(this, QStringLiteral("Edit%1").arg(i + 1).toLatin1().constData());
        address->addWidget(address_[i], i + 1, 1);
    }
    middle->addLayout(address, 1);
    auto* hints = new QVBoxLayout;
    select_ = new QCheckBox(QStringLiteral("Positionen auswählen"), this);
    select_->setObjectName(QStringLiteral("CheckBox1"));
    // The box starts ticked when an earlier window left a choice for this job.
    select_->setChecked(!chosen_.empty());
    hints->addWidget(select_);
    for (const char* hint :
         {"Geben Sie im Feld 'LIEFERN' bei allen Positionen, die gedruckt werden sollen, eine '1' ein.",
          "Klicken Sie zum Schluß unten auf den DRUCKEN-Button."}) {
        auto* l = new QLabel(QString::fromUtf8(hint), this);
        l->setWordWrap(true);
        hints->addWidget(l);
    }
    hints->addStretch();
    middle->addLayout(hints, 1);
    layout->addLayout(middle);

    const std::vector<BlankFormRow> rows = blankFormRows(db, job);
    // One row more than the positions for the headings, and at least 2 rows, so an empty job still
    // gets one body row.
    grid_ =
        ui::makeListGrid(this, QStringLiteral("StringAlignGrid1"), 7, std::max<int>(2, int(rows.size()) + 1));
    grid_->setColumn(0, QStringLiteral("Tit"), 30);
    grid_->setColumn(1, QStringLiteral("Pos"), 30);
    grid_->setColumn(2, QStringLiteral("Text-Nr"), 80);
    grid_->setColumn(3, QStringLiteral("Bezeichnung"), 450);
    grid_->setColumn(4, QStringLiteral("          Menge"), 70, Qt::AlignRight);
    grid_->setColumn(markColumn, QStringLiteral("        Liefern"), 70, Qt::AlignRight);
    grid_->setColumn(recordColumn, QString(), 0);
    int r = 1;
    for (const BlankFormRow& row : rows)
        grid_->setRowTexts(r++,
                           {QString::number(row.title), QString::number(row.position), row.number.trimmed(),
                            row.text.section(QLatin1Char('\n'), 0, 0).trimmed(), text::fixed(row.quantity, 3),
                            chosen_.count(row.record) ? chosenMark : QString(), QString::number(row.record)});
    grid_->setMinimumHeight(200);
    layout->addWidget(grid_, 1);
    connect(grid_, &ui::StringGrid::rowToggled, this, ui::slot([this](int row) { choose(row); }));

    auto* texts = new QGridLayout;
    texts->addWidget(new QLabel(QStringLiteral("Anf.-Text:"), this), 0, 0);
    opening_ = field(this, "Edit5", QStringLiteral("Wir bitten um Ihr Angebot für:"));
    texts->addWidget(opening_, 0, 1);
    texts->addWidget(new QLabel(QStringLiteral("End-Text:"), this), 1, 0);
    closing_ = field(this, "Edit6");
    texts->addWidget(closing_, 1, 1);
    layout->addLayout(texts);

    QPushButton* print = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("Drucken"));
    QPushButton* cancel = ui::makeCancelButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Abrechen"));
    layout->addLayout(ui::makeButtonRow({print, cancel}));
    connect(print, &QPushButton::clicked, this, ui::slot([this] { onPrint(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    address_[0]->setFocus();
    resize(860, 600);
}

void BlankFormWindow::choose(int row) {
    // Empty rows give a record of 0 from toInt and are ignored.
    const int record = grid_->cell(recordColumn, row).toInt();
    if (record <= 0) return;
    // A record not chosen yet is added, marked, and ticks the box. One already chosen is removed
    // and unmarked. Removing the last one leaves the box ticked.
    if (chosen_.insert(record).second) {
        grid_->setCell(markColumn, row, chosenMark);
        select_->setChecked(true);
    } else {
        chosen_.erase(record);
        grid_->setCell(markColumn, row, QString());
    }
}

void BlankFormWindow::onPrint() {
    BlankFormLetter letter;
    // The recipient is filled by position: the salutation, name and street fields first, the
    // fourth member left empty, and "PLZ / Ort:" as the fifth.
    letter.to = {address_[0]->text().trimmed(), address_[1]->text().trimmed(), address_[2]->text().trimmed(),
                 QString(), address_[3]->text().trimmed()};
    letter.opening = opening_->text();
    letter.closing = closing_->text();
    // When the box is not ticked, letter.only stays empty, so every position is printed and the
    // kept choice is neither used nor cleared.
    if (select_->isChecked()) {
        if (chosen_.empty()) {
            ui::prompter().information(QStringLiteral(
                "Sie haben die Option einzelne Positionen gewählt, aber keine Positionen ausgewählt!"));
            return;
        }
        letter.only = chosen_;
    }
    // When there is no position to print, the window closes with nothing printed.
    const report::PageModel model = layoutBlankForm(db_, job_, letter, text::now());
    // No position closes without a document; a print that failed or was cancelled keeps the window
    // and the choice.
    if (!model.empty()) {
        if (!printDocument(db_, model, QStringLiteral("Blankett"), job_, today_, this)) return;
        if (select_->isChecked()) chosen_.clear(); // printed: the choice is done with
    }
    accept();
}

} // namespace invoicing
