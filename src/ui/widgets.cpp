/*
 * Builds the program's common controls, each parented to the given widget and findable later by
 * its object name. Cancel buttons are tagged with a dynamic property that cancels reads back.
 */
#include "ui/widgets.h"

#include "ui/datefield.h"
#include "ui/stringgrid.h"

#include <QFont>
#include <QLabel>

namespace ui {

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Without this a push button in a dialog can become the default when focused and take Enter.
    b->setAutoDefault(false);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

namespace {
const char* const cancelProperty = "orbantisCancels";
}

QPushButton* makeCancelButton(QWidget* parent, const QString& name, const QString& text,
                              const QString& hint) {
    QPushButton* b = makeButton(parent, name, text, hint);
    markAsCancel(b);
    return b;
}

void markAsCancel(QAbstractButton* button) {
    button->setProperty(cancelProperty, true);
}

bool cancels(const QWidget* control) {
    // A null control, or one never marked, counts as no cancel button.
    return control && control->property(cancelProperty).toBool();
}

QLineEdit* makeUpperCaseEdit(QWidget* parent, const QString& name, const QString& hint) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (!hint.isEmpty()) e->setToolTip(hint);
    // textEdited fires only for user edits, not for setText, so the setText below does not
    // re-enter this handler.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const QString upper = t.toUpper();
        if (upper == t) return;
        // setText puts the cursor at the end, so the position after the keystroke is saved and
        // restored.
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

QLabel* makeHeading(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    label->setFont(f);
    return label;
}

DateField* makeDatePicker(QWidget* parent, const QString& name, const QDate& date) {
    auto* d = new DateField(parent);
    d->setObjectName(name);
    d->setDate(date);
    return d;
}

QHBoxLayout* makeButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    // The stretch comes first, pushing the buttons to the right edge.
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace ui
