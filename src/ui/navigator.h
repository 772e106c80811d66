#pragma once

#include "dbf/table.h"

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace ui {

// The record navigator: first, prior, next and last record of a handle. A record being entered or
// changed is posted by the move, as the handle does on every move. The buttons are named "first",
// "prior", "next" and "last"; those that cannot move are disabled.
class Navigator : public QWidget {
    Q_OBJECT
public:
    enum class Button { First, Prior, Next, Last };

    explicit Navigator(QWidget* parent = nullptr);

    void setTable(dbf::Table* table);
    dbf::Table* table() const { return table_; }
    QToolButton* button(Button which) const;

    // Moves as the button would (the button's click does the same).
    void move(Button which);

signals:
    // After a button moved the handle.
    void moved(ui::Navigator::Button which);

private:
    void updateButtons();

    QPointer<dbf::Table> table_;
    QToolButton* buttons_[4] = {};
    QMetaObject::Connection moved_, state_;
};

} // namespace ui
