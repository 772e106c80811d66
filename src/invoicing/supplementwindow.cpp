/*
 * Lists the job's positions from supplementRows in a grid, lets the user step to one (navigator or
 * list click), type a supplementary quantity and save it into quantities_ under the position's
 * record number, then lays out and prints the supplement. show() is the only place that moves
 * current_ and fills the edit fields. onSave touches only quantities_, the list's "Nachtr." column
 * and the sum, never the positions. The list fills rows 1 to 100; positions past the hundredth are
 * reached only through the navigator, which works on rows_ directly.
 */
#include "invoicing/supplementwindow.h"

#include "invoicing/printwindows.h"
#include "store/database.h"
#include "store/sidehandle.h"
#include "text/clock.h"
#include "text/format.h"
#include "ui/guard.h"
#include "ui/helptopic.h"
#include "ui/numericedit.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace invoicing {

namespace {

// The hidden column (width 0) holds each row's record number; choose and onSave find a position
// through it rather than by row index.
constexpr int recordColumn = 6;

QLineEdit* readOnlyField(QWidget* parent, const char* name, const QString& value = {}) {
    auto* e = new QLineEdit(value, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QString quantityText(double q) {
    return text::fixed(q, 3);
}

} // namespace

SupplementWindow::SupplementWindow(store::Database& db, qint64 job, const QString& heading,
                                   const FinalOptions& additions, const QDate& today, QWidget* parent)
    : QDialog(parent), db_(db), job_(job), heading_(heading), additions_(additions), today_(today),
      rows_(supplementRows(db, job)) {
    setObjectName(QStringLiteral("TForm47"));
    ui::setHelpTopic(this, ui::helptopic::supplement);
    setWindowTitle(QStringLiteral("Nachtrags-Angebot / -AB erstellen"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("Nachtrags-Angebot / -AB erstellen"), this);
    QFont f = caption->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    caption->setFont(f);
    layout->addWidget(caption);

    // The customer comes from the first job record with this number; when none matches, "Kunde:"
    // stays empty.
    store::SideHandle jobs(db, store::handles::jobs);
    QString customer;
    if (const std::vector<int> found = jobs.matching(store::jobs::NR, job); !found.empty()) {
        jobs->goTo(found.front());
        customer = jobs->text(store::jobs::KUNDE).trimmed();
    }
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Auftrags Nr.:"), this));
    top->addWidget(readOnlyField(this, "Edit1", QString::number(job)));
    top->addWidget(new QLabel(QStringLiteral("Kunde:"), this));
    top->addWidget(readOnlyField(this, "Edit2", customer), 1);
    layout->addLayout(top);

    layout->addWidget(new QLabel(QStringLiteral("Positionen"), this));
    grid_ = ui::makeListGrid(this, QStringLiteral("StringAlignGrid1"), 7, 101);
    grid_->setColumn(0, QStringLiteral("T"), 20);
    grid_->setColumn(1, QStringLiteral("Po"), 20);
    grid_->setColumn(2, QStringLiteral("Bezeichnung"), 330);
    grid_->setColumn(3, QStringLiteral("Menge"), 60, Qt::AlignRight);
    grid_->setColumn(4, QStringLiteral("Preis"), 70, Qt::AlignRight);
    grid_->setColumn(5, QStringLiteral("Nachtr."), 60, Qt::AlignRight);
    grid_->setColumn(recordColumn, QString(), 0);
    int r = 1;
    for (const SupplementRow& row : rows_) {
        // Only 100 list rows exist, so further positions get no row but stay in rows_ for the
        // navigator.
        if (r > 100) break;
        grid_->setRowTexts(r++,
                           {QString::number(row.title), QString::number(row.position),
                            row.text.section(QLatin1Char('\n'), 0, 0).trimmed(), quantityText(row.quantity),
                            text::money(row.unitPrice), QString(), QString::number(row.record)});
    }
    grid_->setMinimumHeight(220);
    layout->addWidget(grid_, 1);
    connect(grid_, &ui::StringGrid::rowChosen, this, ui::slot([this](int row) { choose(row); }));

    auto* edit = new QGridLayout;
    edit->addWidget(new QLabel(QStringLiteral("Tit/Pos"), this), 0, 0);
    edit->addWidget(new QLabel(QStringLiteral("Bezeichnung"), this), 0, 1);
    edit->addWidget(new QLabel(QStringLiteral("Menge"), this), 0, 2);
    edit->addWidget(new QLabel(QStringLiteral("Nachtrag"), this), 0, 3);
    titlePosition_ = readOnlyField(this, "Edit3");
    titlePosition_->setEnabled(false);
    text_ = readOnlyField(this, "Edit4");
    text_->setEnabled(false);
    entry_ = new ui::NumericEdit(this);
    entry_->setObjectName(QStringLiteral("FnpNumericEdit1"));
    entry_->setDecimals(3);
    entry_->setAlignment(Qt::AlignRight);
    saved_ = readOnlyField(this, "Edit5");
    saved_->setAlignment(Qt::AlignRight);
    edit->addWidget(titlePosition_, 1, 0);
    edit->addWidget(text_, 1, 1);
    edit->addWidget(entry_, 1, 2);
    edit->addWidget(saved_, 1, 3);
    edit->setColumnStretch(1, 1);
    layout->addLayout(edit);

    auto* navigation = new QHBoxLayout;
    const std::pair<const char*, const char*> buttons[] = {
        {"first", "|<"}, {"prior", "<"}, {"next", ">"}, {"last", ">|"}};
    for (const auto& [name, label] : buttons) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(label));
        navigation->addWidget(b);
        const QString which = QString::fromLatin1(name);
        // With no positions every button does nothing. "next" goes through onNext, which also
        // moves focus to "Speichern". "prior" stops at 0: from nothing shown yet (current_ -1),
        // max(0, -2) gives the first position.
        connect(b, &QToolButton::clicked, this, ui::slot([this, which] {
                    if (rows_.empty()) return;
                    if (which == QLatin1String("next")) return onNext();
                    const int last = int(rows_.size()) - 1;
                    const int to = which == QLatin1String("first")   ? 0
                                   : which == QLatin1String("prior") ? std::max(0, current_ - 1)
                                                                     : last;
                    show(to);
                }));
    }
    save_ = ui::makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Speichern"));
    // Stays disabled until show() has filled the fields, so "Speichern" cannot fire before a
    // position is chosen.
    save_->setEnabled(false);
    navigation->addWidget(save_);
    navigation->addStretch();
    navigation->addWidget(new QLabel(QStringLiteral("Summe Nachtrags-Ang./AB:"), this));
    sum_ = new ui::NumericEdit(this);
    sum_->setObjectName(QStringLiteral("FnpNumericEdit2"));
    sum_->setReadOnly(true);
    sum_->setFocusPolicy(Qt::NoFocus);
    sum_->setAlignment(Qt::AlignRight);
    navigation->addWidget(sum_);
    layout->addLayout(navigation);

    QPushButton* print = ui::makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("Drucken"));
    QPushButton* cancel = ui::makeCancelButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Abbruch"));
    layout->addLayout(ui::makeButtonRow({print, cancel}));
    connect(save_, &QPushButton::clicked, this, ui::slot([this] { onSave(); }));
    connect(print, &QPushButton::clicked, this, ui::slot([this] { onPrint(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter after the quantity goes on to "Speichern".
    setTabOrder(entry_, save_);
    setTabOrder(save_, print);
    resize(760, 560);
}

void SupplementWindow::show(int index) {
    // An index out of range is ignored and current_ keeps its value.
    if (index < 0 || index >= int(rows_.size())) return;
    current_ = index;
    // The list shows the position the fields show, so that "Speichern" never goes to another line.
    if (index < 100) grid_->setRow(index + 1);
    const SupplementRow& r = rows_[size_t(index)];
    titlePosition_->setText(QStringLiteral("%1 / %2").arg(r.title).arg(r.position));
    text_->setText(r.text.section(QLatin1Char('\n'), 0, 0).trimmed());
    text_->setCursorPosition(0);
    // The ordered quantity is proposed; a saved supplement shows beside it.
    entry_->setValue(r.quantity);
    // Empty when nothing is saved for this record; a saved 0 still shows here, while the list
    // column leaves it blank.
    const auto q = quantities_.find(r.record);
    saved_->setText(q != quantities_.end() ? quantityText(q->second) : QString());
    // Each shown position re-enables "Speichern"; onSave disables it again until the next show().
    save_->setEnabled(true);
}

void SupplementWindow::choose(int row) {
    // Rows after the last position hold no record number, so they read as 0 and the click is
    // ignored.
    const int record = grid_->cell(recordColumn, row).toInt();
    if (record <= 0) return; // an empty row
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].record == record) show(int(i));
    // Focus goes to "Speichern" so that Enter saves the proposed quantity at once.
    save_->setFocus();
}

void SupplementWindow::onNext() {
    // Stops at the last position: with 5 positions and current_ 4, min(5, 4) shows index 4 again.
    show(std::min(current_ + 1, int(rows_.size()) - 1));
    save_->setFocus();
}

void SupplementWindow::onSave() {
    if (current_ < 0) return;
    // The entry is committed before value() is read, so the quantity saved is the one in the
    // field.
    entry_->commit();
    const SupplementRow& r = rows_[size_t(current_)];
    // A quantity of 0 or below is stored too, overwriting an earlier one; since only quantities
    // above 0 count, saving 0 withdraws the position from the supplement.
    quantities_[r.record] = entry_->value();
    // The list row is found by record number among rows 1 to min(positions, 100); a quantity of 0
    // or below blanks its "Nachtr." cell.
    for (int row = 1; row <= int(rows_.size()) && row <= 100; ++row)
        if (grid_->cell(recordColumn, row).toInt() == r.record)
            grid_->setCell(5, row, entry_->value() > 0 ? quantityText(entry_->value()) : QString());
    saved_->setText(quantityText(entry_->value()));
    // The total is recomputed over every saved quantity, each line rounded to the cent as printed.
    sum_->setValue((supplementValue(rows_, quantities_)).euros());
    save_->setEnabled(false);
    // Focus returns to the list for choosing the next position.
    grid_->setFocus();
}

void SupplementWindow::onPrint() {
    const report::PageModel model =
        layoutSupplement(db_, job_, heading_, quantities_, additions_, text::now());
    // Nothing to offer closes without a document; a print that failed or was cancelled keeps the
    // window and its quantities, so that the user can try again.
    if (!model.empty() && !printDocument(db_, model, heading_, job_, today_, this)) return;
    // Also reached when no quantity is above 0 (empty model): the window closes without printing,
    // and quantities() can still be read afterwards.
    accept();
}

} // namespace invoicing
