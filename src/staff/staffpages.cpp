/*
 * Builds one tab page for either the personnel file or the machine file, with a grid and navigator
 * on the table, data-bound edit fields, and the buttons "&Neu", "&Bearbeiten", "&Speichern" and
 * "&Löschen". The button handlers switch which buttons are enabled and lock or unlock the fields.
 * They hand the record work (append, edit, post, delete) to the StaffFile member, whose table
 * handle the grid, navigator and fields all share. The fields start locked, and choosing a grid
 * row enables editing and deleting. During new or edit only saving is enabled until the post. On
 * the machine page an event filter sends focus from the last field on to "&Speichern".
 */
#include "staffpages.h"

#include "dbf/table.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "ui/datagrid.h"
#include "ui/dbfields.h"
#include "ui/guard.h"
#include "ui/navigator.h"
#include "ui/prompter.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace staff {

StaffPage::StaffPage(store::Database& db, StaffKind kind, QWidget* parent)
    : QWidget(parent), file_(db, kind) {
    const bool personnel = kind == StaffKind::Personnel;
    // The first number in the button object names, counted up by n++ in the loop: BitBtn56 to
    // BitBtn59 for personnel, BitBtn60 to BitBtn63 for machines.
    const int first = personnel ? 56 : 60;
    new_ = new QPushButton(QStringLiteral("&Neu"), this);
    edit_ = new QPushButton(QStringLiteral("&Bearbeiten"), this);
    save_ = new QPushButton(QStringLiteral("&Speichern"), this);
    delete_ = new QPushButton(QStringLiteral("&Löschen"), this);
    int n = first;
    for (QPushButton* b : {new_, edit_, save_, delete_}) {
        b->setObjectName(QStringLiteral("BitBtn%1").arg(n++));
        b->setMinimumWidth(100);
    }
    // With no row chosen yet there is no record to change or delete, so only "&Neu" starts
    // enabled.
    edit_->setEnabled(false);
    save_->setEnabled(false);
    delete_->setEnabled(false);

    grid_ = new ui::DataGrid(this);
    grid_->setObjectName(personnel ? QStringLiteral("DBGrid1") : QStringLiteral("DBGrid2"));
    grid_->setRowSelect(true);
    navigator_ = new ui::Navigator(this);
    navigator_->setObjectName(personnel ? QStringLiteral("DBNavigator1") : QStringLiteral("DBNavigator2"));

    // Both builders fill fields_ through addField, so the locking call after them reaches every
    // field.
    if (personnel)
        buildPersonnel();
    else
        buildMachines();
    setFieldsLocked(true);

    connect(grid_, &ui::DataGrid::recordChosen, this, ui::slot([this] { onRowChosen(); }));
    connect(new_, &QPushButton::clicked, this, ui::slot([this] { onNew(); }));
    connect(edit_, &QPushButton::clicked, this, ui::slot([this] { onEdit(); }));
    connect(save_, &QPushButton::clicked, this, ui::slot([this] { onSave(); }));
    connect(delete_, &QPushButton::clicked, this, ui::slot([this] { onDelete(); }));
}

ui::DbEdit* StaffPage::addField(const QString& field, const QString& objectName) {
    // Every field is bound to the same handle as the grid and navigator, so it shows and writes
    // the current record. fields_ keeps creation order, which the alignment loops rely on by
    // index.
    auto* e = new ui::DbEdit(&file_.table(), field, this);
    e->setObjectName(objectName);
    fields_.push_back(e);
    return e;
}

void StaffPage::buildPersonnel() {
    dbf::Table* t = &file_.table();
    grid_->setTable(t);
    grid_->setColumns({{store::personnel::NR, QStringLiteral("Nr."), 28, Qt::AlignRight},
                       {store::personnel::NAME, QStringLiteral("Name"), -1, Qt::AlignLeft},
                       {store::personnel::LOHN, QStringLiteral("Std.Lohn"), 65, Qt::AlignRight},
                       {store::personnel::ZEIT, QStringLiteral("Anz.Std."), 67, Qt::AlignRight},
                       {store::personnel::FAKTUR, QStringLiteral("Gesamt €"), 80, Qt::AlignRight}});
    navigator_->setTable(t);

    auto* heading = new QLabel(QStringLiteral("Personal"), this);
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    heading->setFont(f);

    auto* form = new QGridLayout;
    int row = 0;
    // Puts the label, the edit and an optional unit in columns 0 to 2 of the next row, then
    // advances row. The call order therefore sets the on-screen order.
    auto line = [&](const QString& label, ui::DbEdit* edit, const QString& unit = {}) {
        form->addWidget(new QLabel(label, this), row, 0);
        form->addWidget(edit, row, 1);
        if (!unit.isEmpty()) form->addWidget(new QLabel(unit, this), row, 2);
        ++row;
    };
    number_ = addField(store::personnel::NR, QStringLiteral("DBEdit52"));
    line(QStringLiteral("Personal-Nummer:"), number_);
    line(QStringLiteral("Name:"), addField(store::personnel::NAME, QStringLiteral("DBEdit53")));
    line(QStringLiteral("Std.-Lohn:"), addField(store::personnel::LOHN, QStringLiteral("DBEdit54")),
         QStringLiteral("€"));
    line(QStringLiteral("Abgerechnet lt.Rapp.:"),
         addField(store::personnel::ZEIT, QStringLiteral("DBEdit55")), QStringLiteral("Std."));
    line(QStringLiteral("Berechnet lt.Rapp.:"),
         addField(store::personnel::FAKTUR, QStringLiteral("DBEdit56")), QStringLiteral("€"));
    // Indices 2 to 4 are LOHN, ZEIT and FAKTUR in the creation order above, while NR and NAME keep
    // their default alignment. Inserting a field earlier would shift these indices.
    for (int i = 2; i < 5; ++i)
        fields_[i]->setAlignment(Qt::AlignRight);
    // The navigator takes the row after the last field, and the stretch on the row after it keeps
    // the form rows together at the top.
    form->addWidget(navigator_, row++, 1, Qt::AlignLeft);
    form->setRowStretch(row, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {new_, edit_, save_, delete_})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(heading);
    left->addLayout(form);
    left->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    // The stretch factors give the form about 2/5 of the width and the grid 3/5.
    layout->addLayout(left, 2);
    layout->addWidget(grid_, 3);
}

void StaffPage::buildMachines() {
    dbf::Table* t = &file_.table();
    grid_->setTable(t);
    grid_->setColumns({{store::machines::NR, QStringLiteral("Nr."), 40, Qt::AlignRight},
                       {store::machines::TEXT, QStringLiteral("Bezeichnung"), 272, Qt::AlignLeft},
                       {store::machines::KENNZEI, QStringLiteral("Kennzeichen"), 125, Qt::AlignLeft},
                       {store::machines::K_PREIS, QStringLiteral("Ansch.-Kost."), 90, Qt::AlignRight},
                       {store::machines::STD_VK, QStringLiteral("VK (Std.)"), 69, Qt::AlignRight},
                       {store::machines::STD_EK, QStringLiteral("EK (Std.)"), 69, Qt::AlignRight},
                       {store::machines::NUTZ_STD, QStringLiteral("Nutz.-Std."), 72, Qt::AlignRight}});
    navigator_->setTable(t);

    auto* heading = new QLabel(QStringLiteral("Maschinen-Datei"), this);
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    heading->setFont(f);

    auto* form = new QGridLayout;
    // Unlike the personnel form, each call gives an explicit row and column, so the machine form
    // has two groups of label, edit and unit: columns 0 to 2 and 3 to 5.
    auto place = [&](int row, int column, const QString& label, ui::DbEdit* edit, const QString& unit = {}) {
        form->addWidget(new QLabel(label, this), row, column);
        form->addWidget(edit, row, column + 1);
        if (!unit.isEmpty()) form->addWidget(new QLabel(unit, this), row, column + 2);
    };
    number_ = addField(store::machines::NR, QStringLiteral("DBEdit57"));
    place(0, 0, QStringLiteral("Nummer:"), number_);
    place(1, 0, QStringLiteral("Bezeichnung:"), addField(store::machines::TEXT, QStringLiteral("DBEdit58")));
    place(2, 0, QStringLiteral("Kennzeichen:"),
          addField(store::machines::KENNZEI, QStringLiteral("DBEdit59")));
    place(3, 0, QStringLiteral("Kaufpreis:"), addField(store::machines::K_PREIS, QStringLiteral("DBEdit60")),
          QStringLiteral("€"));
    place(0, 3, QStringLiteral("Std.-Verrechnungssatz (EK):"),
          addField(store::machines::STD_EK, QStringLiteral("DBEdit61")), QStringLiteral("€"));
    place(1, 3, QStringLiteral("Std.-Verrechnungssatz (VK):"),
          addField(store::machines::STD_VK, QStringLiteral("DBEdit62")), QStringLiteral("€"));
    place(2, 3, QStringLiteral("abgerechnet:"),
          addField(store::machines::NUTZ_STD, QStringLiteral("DBEdit63")), QStringLiteral("Std."));
    yearCosts_ = addField(store::machines::LFD_KO, QStringLiteral("DBEdit64"));
    place(3, 3, QStringLiteral("Kosten lfd. Jahr:"), yearCosts_, QStringLiteral("€"));
    // Indices 0 to 2 are NR, TEXT and KENNZEI. From K_PREIS at index 3 onward, all fields, LFD_KO
    // included, are right aligned.
    for (size_t i = 3; i < fields_.size(); ++i)
        fields_[i]->setAlignment(Qt::AlignRight);
    // Columns 1 and 4 are the edit columns of the two groups.
    form->setColumnStretch(1, 2);
    form->setColumnStretch(4, 1);
    // Leaving "Kosten lfd. Jahr:" goes on to "&Speichern".
    yearCosts_->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(navigator_);
    buttons->addSpacing(20);
    for (QPushButton* b : {new_, edit_, save_, delete_})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(grid_, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

// keepNumberLocked holds number_ locked even when locked is false. For example, (false, true)
// unlocks every field except the number.
void StaffPage::setFieldsLocked(bool locked, bool keepNumberLocked) {
    for (ui::DbEdit* e : fields_)
        e->setLocked(locked || (keepNumberLocked && e == number_));
}

// new_ and save_ are left as they are, so choosing a row during new or edit does not end that
// state's button layout.
void StaffPage::onRowChosen() {
    edit_->setEnabled(true);
    delete_->setEnabled(true);
}

void StaffPage::onNew() {
    // A record being entered cannot be changed or deleted before it is saved.
    new_->setEnabled(false);
    edit_->setEnabled(false);
    delete_->setEnabled(false);
    save_->setEnabled(true);
    // StaffFile::startNew moves the handle to the last record to read its NR, then appends and
    // writes NR + 1 (1 for an empty file) into the new record. The returned number is not used
    // here.
    setFieldsLocked(false);
    file_.startNew();
    number_->setFocus();
}

void StaffPage::onEdit() {
    new_->setEnabled(false);
    edit_->setEnabled(false);
    delete_->setEnabled(false);
    save_->setEnabled(true);
    // An employee keeps the number he was entered with; a machine's number can be changed.
    setFieldsLocked(false, file_.kind() == StaffKind::Personnel);
    file_.startEdit();
    number_->setFocus();
}

void StaffPage::onSave() {
    // After the post, "&Bearbeiten" and "&Löschen" stay disabled until a row is chosen again. The
    // grid model is reloaded so the saved values show, and followHandle is called only after that
    // reload.
    file_.save();
    new_->setEnabled(true);
    save_->setEnabled(false);
    setFieldsLocked(true);
    grid_->gridModel()->reload();
    grid_->followHandle();
}

void StaffPage::onDelete() {
    // The destructor of this local runs when onDelete returns, whether the answer was no or the
    // record was deleted, and also if remove throws. This resets the buttons on every path.
    struct Buttons {
        StaffPage* page;
        ~Buttons() {
            page->new_->setEnabled(true);
            page->edit_->setEnabled(false);
            page->save_->setEnabled(false);
            page->delete_->setEnabled(false);
        }
    } after{this};
    // The grid reloads only after an actual deletion, because on a no answer the table is
    // unchanged.
    if (file_.remove(ui::prompter())) grid_->gridModel()->reload();
}

bool StaffPage::eventFilter(QObject* watched, QEvent* event) {
    // The filter acts only while "&Speichern" is enabled, that is during new or edit. It ignores
    // focus lost to another window or a popup, so focus is moved only when the user leaves the
    // field within the page.
    if (watched == yearCosts_ && event->type() == QEvent::FocusOut && save_->isEnabled() &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Deferred, so the focus change that is under way finishes first.
        QMetaObject::invokeMethod(
            save_, [button = save_] { button->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
    // The event is always passed on and never consumed, so the field still handles its own
    // focus-out.
    return QWidget::eventFilter(watched, event);
}

} // namespace staff
