/*
 * Adapts QTableWidget to a grid addressed as (column, row), where row 0 is the heading and data
 * row n is widget row n-1, so rowCount() is one more than the widget's count. widths_ and
 * alignments_ hold each column's set width and alignment and grow or shrink with setColumnCount.
 * setCell grows the grid on demand and widens figure and date columns to fit. Clicks and keyboard
 * moves emit row signals numbered from 1.
 */
#include "stringgrid.h"

#include "dbf/table.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace ui {

// One column and two rows: a heading row and one data row.
StringGrid::StringGrid(QWidget* parent) : StringGrid(1, 2, parent) {}

StringGrid::StringGrid(int columns, int rows, QWidget* parent) : QTableWidget(parent) {
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 2);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setStretchLastSection(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    setColumnCount(columns);
    setRowCount(rows);

    connect(this, &QTableWidget::cellClicked, this, [this](int r, int c) {
        // The widget row is shifted by one, so a click on the first data row is reported as row 1.
        emit gridCellClicked(c, r + 1);
        emit rowChosen(r + 1);
        emit rowToggled(r + 1);
    });
    // The movement keys choose a row as a click does; a row set by the program, or the first row
    // made current when the focus comes in, is no choice.
    connect(this, &QTableWidget::currentCellChanged, this, [this](int r, int, int previous, int) {
        // keyMoving_ is true only inside keyPressEvent, so focus entry and program changes emit
        // nothing. settingRow_ keeps setRow silent even when it runs while a key is being handled.
        if (r >= 0 && r != previous && keyMoving_ && !settingRow_) emit rowChosen(r + 1);
    });
}

void StringGrid::setColumnCount(int columns) {
    columns = std::max(columns, 0);
    const int before = QTableWidget::columnCount();
    QTableWidget::setColumnCount(columns);
    // New columns default to width 64 and left alignment; removed columns drop their stored
    // entries.
    widths_.resize(static_cast<size_t>(columns), 64);
    alignments_.resize(static_cast<size_t>(columns), Qt::AlignLeft);
    for (int c = before; c < columns; ++c) {
        headingItem(c);
        setColumnWidth(c, 64);
        applyAlignment(c);
    }
}

void StringGrid::setRowCount(int rows) {
    // rows includes the heading row: setRowCount(1) or any lower value leaves no data rows.
    QTableWidget::setRowCount(std::max(rows - 1, 0));
}

QTableWidgetItem* StringGrid::headingItem(int column) {
    QTableWidgetItem* item = horizontalHeaderItem(column);
    if (!item) {
        item = new QTableWidgetItem(QString());
        setHorizontalHeaderItem(column, item);
    }
    return item;
}

QString StringGrid::cell(int column, int row) const {
    // Out-of-range coordinates and cells never written both read as an empty string.
    if (column < 0 || column >= columnCount() || row < 0 || row >= rowCount()) return {};
    if (row == 0) {
        const QTableWidgetItem* h = horizontalHeaderItem(column);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem* i = item(row - 1, column);
    return i ? i->text() : QString();
}

void StringGrid::setCell(int column, int row, const QString& text) {
    if (column < 0 || row < 0) return;
    // For example, setCell(3, 5, text) on a 2-column, 3-row grid first makes 4 columns, then 6
    // rows (heading plus 5 data rows).
    if (column >= columnCount()) setColumnCount(column + 1);
    if (row == 0) {
        headingItem(column)->setText(text);
        return;
    }
    if (row >= rowCount()) setRowCount(row + 1);
    QTableWidgetItem* i = item(row - 1, column);
    if (!i) {
        i = new QTableWidgetItem(text);
        // A new item takes the column's stored alignment, vertically centred.
        i->setTextAlignment(alignments_[static_cast<size_t>(column)] | Qt::AlignVCenter);
        setItem(row - 1, column, i);
    } else {
        i->setText(text);
    }
    fitFigure(column, text);
}

QSize StringGrid::sizeHint() const {
    QSize hint = QTableWidget::sizeHint();
    // Sums frame, scroll bar and the live widths of shown columns, which fitFigure may have
    // widened beyond widths_.
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < columnCount(); ++c)
        if (!isColumnHidden(c)) width += QTableWidget::columnWidth(c);
    // Capped at the screen width less 40 pixels, but never below the width QTableWidget itself
    // suggests.
    if (const QScreen* s = screen()) width = std::min(width, s->availableGeometry().width() - 40);
    hint.setWidth(std::max(hint.width(), width));
    return hint;
}

void StringGrid::fitFigure(int column, const QString& text) {
    // Right-aligned columns hold amounts and numbers: a cut-off figure ("1.183,3…") is a wrong
    // figure, and so is a cut-off date ("14.12.2…"); such a column grows to its widest text (its set
    // width stays what columnWidth() reports). Text columns keep their width.
    const size_t c = static_cast<size_t>(column);
    static const QRegularExpression date(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{2,4}$"));
    // A column set to width 0 is left alone, so no live width is given to a hidden column.
    if (text.isEmpty() || widths_[c] == 0) return;
    // Text shaped like d.m.yy, such as 1.2.25, widens even a left-aligned column; other
    // left-aligned text never does.
    if (!(alignments_[c] & Qt::AlignRight) && !date.match(text).hasMatch()) return;
    const int margin = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    const int needed = fontMetrics().horizontalAdvance(text) + margin;
    // Columns only grow here: a later shorter text leaves the column at its widest.
    if (needed > QTableWidget::columnWidth(column)) {
        QTableWidget::setColumnWidth(column, needed);
        updateGeometry();
    }
}

QStringList StringGrid::rowTexts(int row) const {
    QStringList texts;
    for (int c = 0; c < columnCount(); ++c)
        texts << cell(c, row);
    return texts;
}

void StringGrid::setRowTexts(int row, const QStringList& texts) {
    // Writes as many cells as the list holds; setCell adds missing columns, and cells past the
    // list keep their text.
    for (int c = 0; c < texts.size(); ++c)
        setCell(c, row, texts[c]);
}

void StringGrid::setColumn(int column, const QString& heading, int width, Qt::Alignment alignment) {
    if (column >= columnCount()) setColumnCount(column + 1);
    headingItem(column)->setText(heading);
    setColumnWidth(column, width);
    setColumnAlignment(column, alignment);
}

int StringGrid::columnWidth(int column) const {
    if (column < 0 || column >= columnCount()) return 0;
    return widths_[static_cast<size_t>(column)];
}

void StringGrid::setColumnWidth(int column, int width) {
    if (column < 0 || column >= columnCount()) return;
    width = std::max(width, 0);
    widths_[static_cast<size_t>(column)] = width;
    // A column of width 0 keeps its cells but is never shown, not even as a sliver the user could
    // widen.
    setColumnHidden(column, width == 0);
    if (width > 0) QTableWidget::setColumnWidth(column, width);
    updateGeometry();
}

Qt::Alignment StringGrid::columnAlignment(int column) const {
    if (column < 0 || column >= columnCount()) return Qt::AlignLeft;
    return alignments_[static_cast<size_t>(column)];
}

void StringGrid::setColumnAlignment(int column, Qt::Alignment alignment) {
    if (column < 0 || column >= columnCount()) return;
    // Vertical flags are dropped here and AlignVCenter is added when the alignment is applied.
    alignments_[static_cast<size_t>(column)] = alignment & Qt::AlignHorizontal_Mask;
    applyAlignment(column);
}

void StringGrid::alignRight(std::initializer_list<int> columns) {
    for (int c : columns)
        setColumnAlignment(c, Qt::AlignRight);
}

void StringGrid::applyAlignment(int column) {
    const Qt::Alignment a = alignments_[static_cast<size_t>(column)] | Qt::AlignVCenter;
    headingItem(column)->setTextAlignment(a);
    for (int r = 0; r < QTableWidget::rowCount(); ++r)
        if (QTableWidgetItem* i = item(r, column)) i->setTextAlignment(a);
}

void StringGrid::setRowSelect(bool on) {
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void StringGrid::setEditable(bool on) {
    setEditTriggers(on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
}

int StringGrid::row() const {
    const int r = currentRow();
    return r < 0 ? 0 : r + 1;
}

void StringGrid::setRow(int row) {
    // Row 0, the heading, and rows past the end clear the current cell instead of selecting.
    if (row < 1 || row >= rowCount()) {
        settingRow_ = true;
        setCurrentCell(-1, -1);
        settingRow_ = false;
        return;
    }
    // Keeps the current column, or the next shown one to its right; if every later column is
    // hidden it lands on the last column.
    int column = std::max(currentColumn(), 0);
    while (column < columnCount() - 1 && isColumnHidden(column))
        ++column;
    settingRow_ = true;
    setCurrentCell(row - 1, column);
    settingRow_ = false;
    scrollTo(model()->index(row - 1, column));
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    // Space, with no modifier other than keypad, toggles only in a non-editable grid, so a space
    // can still be typed into an editable one.
    if (event->key() == Qt::Key_Space && !(event->modifiers() & ~Qt::KeypadModifier) &&
        editTriggers() == QAbstractItemView::NoEditTriggers) {
        if (currentRow() >= 0) emit rowToggled(currentRow() + 1);
        event->accept();
        return;
    }
    keyMoving_ = true;
    QTableWidget::keyPressEvent(event);
    keyMoving_ = false;
}

int StringGrid::col() const {
    return std::max(currentColumn(), 0);
}

void StringGrid::clearRows() {
    // Items are emptied rather than removed, so their alignment stays.
    for (int r = 0; r < QTableWidget::rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (QTableWidgetItem* i = item(r, c)) i->setText(QString());
}

void StringGrid::clearRow(int row) {
    if (row < 1 || row >= rowCount()) return;
    for (int c = 0; c < columnCount(); ++c)
        if (QTableWidgetItem* i = item(row - 1, c)) i->setText(QString());
}

} // namespace ui
