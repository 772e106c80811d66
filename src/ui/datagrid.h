#pragma once

#include "dbf/table.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <memory>
#include <vector>

namespace ui {

// One column of a data grid: the field, its heading (the field name when empty), the width in
// pixels (-1: wide enough for the field) and the alignment of the heading.
struct DataColumn {
    QString field;
    QString heading;
    int width = -1;
    Qt::Alignment headingAlignment = Qt::AlignLeft;
};

// The rows of a data grid: the records of a handle in its selected order and within its filter. The
// model reads through handles of its own on the same file, so showing and scrolling never moves the
// handle the windows work with. Rows are fetched as the view scrolls, so a large table opens at once.
class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataGridModel(QObject* parent = nullptr);
    ~DataGridModel() override;

    void setTable(dbf::Table* table);
    dbf::Table* table() const { return table_; }
    // The columns in order; none means every field of the table in table order.
    void setColumns(const std::vector<DataColumn>& columns);
    const std::vector<DataColumn>& columns() const { return columns_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The physical record number of a row; 0 for none.
    int recordAt(int row) const;
    // The row of a record, fetching rows as far as needed; -1 when the record is not in the grid.
    int rowOfRecord(int recordNumber);
    // Reads the handle's records again (after changes, or a new order or filter).
    void reload();
    // True when the handle's order or filter differs from what the rows were read with.
    bool outOfDate() const;

private:
    struct Reader;
    void fetch(int count);
    QStringList rowTexts(int row) const;
    std::vector<DataColumn> effectiveColumns() const;

    QPointer<dbf::Table> table_;
    std::vector<DataColumn> columns_;
    std::vector<DataColumn> shown_; // columns_ or all fields
    std::unique_ptr<Reader> reader_;
    std::vector<int> records_;
    bool atEnd_ = true;
};

// A read-only grid over a handle (whole-row selection when set). Clicking a row makes its record
// the handle's current record; when the handle moves, the grid shows its record as the current row.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setTable(dbf::Table* table);
    dbf::Table* table() const { return model_->table(); }
    void setColumns(const std::vector<DataColumn>& columns);
    void setRowSelect(bool on);
    DataGridModel* gridModel() const { return model_; }

    // Shows the handle's current record as the current row.
    void followHandle();

signals:
    // The user chose a row; the handle is on its record.
    void recordChosen();

private:
    void applyWidths();
    void onUserChoice(const QModelIndex& index);
    void connectTable();

    DataGridModel* model_;
    QMetaObject::Connection moved_, state_, written_;
    bool following_ = false;
    bool reloadQueued_ = false;
};

} // namespace ui
