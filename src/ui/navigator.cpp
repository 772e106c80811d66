/*
 * Builds four tool buttons that move a table handle to its first, prior, next or last record and
 * keeps their enabled state in line with the handle. setTable rewires the handle's cursor and
 * state signals to updateButtons. move runs the handle's move inside guarded, so an error shows
 * the error box. It then refreshes the buttons and emits moved only when no error stopped the
 * move.
 */
#include "navigator.h"

#include "dbf/table.h"
#include "guard.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace ui {

Navigator::Navigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    struct Spec {
        Button which;
        const char* name;
        QStyle::StandardPixmap icon;
        const char* hint;
    };
    const Spec specs[] = {
        {Button::First, "first", QStyle::SP_MediaSkipBackward, "Erster Datensatz"},
        {Button::Prior, "prior", QStyle::SP_MediaSeekBackward, "Vorheriger Datensatz"},
        {Button::Next, "next", QStyle::SP_MediaSeekForward, "Nächster Datensatz"},
        {Button::Last, "last", QStyle::SP_MediaSkipForward, "Letzter Datensatz"},
    };
    for (const Spec& s : specs) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setIcon(style()->standardIcon(s.icon));
        b->setToolTip(QString::fromUtf8(s.hint));
        b->setAutoRaise(false);
        b->setMinimumSize(28, 24);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        // buttons_ is indexed by the enum's value, which button() reads back; the four enum values
        // fill all four slots.
        buttons_[static_cast<int>(s.which)] = b;
        const Button which = s.which;
        // which is copied into the lambda because s refers to an element of the constructor's
        // local array.
        connect(b, &QToolButton::clicked, this, [this, which] { move(which); });
    }
    updateButtons();
}

QToolButton* Navigator::button(Button which) const {
    return buttons_[static_cast<int>(which)];
}

void Navigator::setTable(dbf::Table* table) {
    // Dropping the old connections first means a handle set earlier no longer drives these
    // buttons; disconnecting a connection that was never made does nothing.
    disconnect(moved_);
    disconnect(state_);
    table_ = table;
    if (table) {
        moved_ = connect(table, &dbf::Table::cursorMoved, this, &Navigator::updateButtons);
        state_ = connect(table, &dbf::Table::stateChanged, this, &Navigator::updateButtons);
    }
    updateButtons();
}

void Navigator::move(Button which) {
    if (!table_ || !table_->isOpen()) return;
    const bool ok = guarded([&] {
        switch (which) {
        case Button::First:
            table_->first();
            break;
        case Button::Prior:
            table_->prior();
            break;
        case Button::Next:
            table_->next();
            break;
        case Button::Last:
            table_->last();
            break;
        }
    });
    // The buttons are refreshed whether or not the move succeeded.
    updateButtons();
    if (ok) emit moved(which);
}

void Navigator::updateButtons() {
    const bool open = table_ && table_->isOpen() && table_->state() != dbf::State::Inactive;
    const bool pending = open && table_->editing();
    // A record being edited or inserted counts as a record even while recNo() is 0. With no record
    // and no edit, any is false and all four buttons are disabled.
    const bool any = open && (table_->recNo() > 0 || pending);
    const bool atStart = !any || table_->bof();
    const bool atEnd = !any || table_->eof();
    button(Button::First)->setEnabled(any && !atStart);
    button(Button::Prior)->setEnabled(any && !atStart);
    button(Button::Next)->setEnabled(any && !atEnd);
    button(Button::Last)->setEnabled(any && !atEnd);
}

} // namespace ui
