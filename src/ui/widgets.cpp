#include "ui/widgets.h"

#include "ui/stringgrid.h"

namespace ui {

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

QLineEdit* makeUpperCaseEdit(QWidget* parent, const QString& name, const QString& hint) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (!hint.isEmpty()) e->setToolTip(hint);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const QString upper = t.toUpper();
        if (upper == t) return;
        const int pos = e->cursorPosition();
        e->setText(upper);
        e->setCursorPosition(pos);
    });
    return e;
}

StringGrid* makeListGrid(QWidget* parent, const QString& name, int columns, int rows) {
    auto* g = new StringGrid(columns, rows, parent);
    g->setObjectName(name);
    g->setRowSelect(true);
    g->setEditable(false);
    return g;
}

QHBoxLayout* makeButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace ui
