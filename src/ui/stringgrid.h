#pragma once

#include <QTableWidget>

namespace dbf {
class Table;
}

namespace ui {

// The string grid of the system. Row 0 holds the column headings, data rows count from 1, and a
// cell is addressed as (column, row) like the grid's Cells[column][row]. Column widths are in
// pixels; a width of 0 hides a column that keeps data for the program, such as the record number of
// the row's record. Each column has its own alignment, its heading included. The row count includes
// the heading row, as the system sets it.
class StringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);
    StringGrid(int columns, int rows, QWidget* parent = nullptr);

    int columnCount() const { return QTableWidget::columnCount(); }
    void setColumnCount(int columns);
    // Rows including the heading row.
    int rowCount() const { return QTableWidget::rowCount() + 1; }
    void setRowCount(int rows);

    QString cell(int column, int row) const;
    // Writing below the last row adds rows, so that nothing written disappears.
    void setCell(int column, int row, const QString& text);
    QStringList rowTexts(int row) const;
    void setRowTexts(int row, const QStringList& texts);

    // Sets up one column: heading (leading blanks kept), width in pixels (0 hides it), alignment.
    void setColumn(int column, const QString& heading, int width, Qt::Alignment alignment = Qt::AlignLeft);
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    Qt::Alignment columnAlignment(int column) const;
    void setColumnAlignment(int column, Qt::Alignment alignment);
    // Right-aligns the listed columns, headings included.
    void alignRight(std::initializer_list<int> columns);

    // Whole-row selection (the grids of lists).
    void setRowSelect(bool on);
    bool rowSelect() const { return selectionBehavior() == QAbstractItemView::SelectRows; }
    // Cells can be typed in.
    void setEditable(bool on);

    // The selected data row (from 1), 0 when none.
    int row() const;
    void setRow(int row);
    int col() const;

    // Empties the cells of all data rows (the headings stay); the row count stays.
    void clearRows();
    void clearRow(int row);

signals:
    // A data row was clicked or chosen with the keyboard's movement keys (row from 1). The focus
    // coming into the grid (by Tab, Enter or a click elsewhere) chooses nothing.
    void rowChosen(int row);
    void gridCellClicked(int column, int row);
    // A data row's mark is to be switched: a click on the row, or the space bar on the current row.
    // Lists with marks (chosen positions, selected employees) switch them on this signal only, so
    // that moving through the list with the arrow keys never changes a mark.
    void rowToggled(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

    // As wide as its columns (and the scroll bar), so that a window built around the grid shows
    // every column; no wider than the screen.
    QSize sizeHint() const override;

private:
    // Widens a right-aligned column to a figure that would not fit.
    void fitFigure(int column, const QString& text);

    bool keyMoving_ = false; // a movement key is being handled
    bool settingRow_ = false;
    void applyAlignment(int column);
    QTableWidgetItem* headingItem(int column);

    std::vector<int> widths_;
    std::vector<Qt::Alignment> alignments_;
};



} // namespace ui
