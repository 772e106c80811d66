/*
 * Shows the records of a dbf::Table in a table view that fills as it scrolls, without moving that
 * table's cursor. DataGridModel::reload opens two handles of its own on the same path and copies
 * the table's order and filter onto the walker. fetch steps the walker to collect record numbers
 * batch by batch as the view asks for them. rowTexts puts the second handle on a row's record and
 * caches its display texts. DataGrid ties the model to the table's signals, so moves, state
 * changes and writes either rebuild the rows or reselect the table's current record, while clicks
 * and keyboard moves in the view send the table to the chosen record.
 */
#include "datagrid.h"

#include "dbf/table.h"
#include "displayformat.h"
#include "guard.h"

#include <QApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <algorithm>
#include <unordered_map>

namespace ui {

namespace {
// Rows added per fetchMore call; rowOfRecord fetches four batches (1024 rows) at a time while it
// searches.
constexpr int batchSize = 256;
// When the text cache reaches this many rows it is emptied as a whole rather than trimmed, so its
// memory stays bounded during long scrolls.
constexpr size_t cacheLimit = 4096;
} // namespace

// Two handles of the model's own on the handle's file: one walks the order to find the rows, the
// other reads the records of the rows shown.
struct DataGridModel::Reader {
    dbf::Table walker;
    dbf::Table reader;
    // The table's order and filter as they were at reload; outOfDate compares the table against
    // these to decide whether the rows still match.
    QString order;
    QString filter;
    bool filtered = false;
    // False until the first fetch, which must start with first(); later fetches step past the
    // record where the previous batch stopped.
    bool started = false;
    // Display texts by row number. It is filled from the const rowTexts, hence mutable, and it is
    // dropped with the Reader on every reload.
    mutable std::unordered_map<int, QStringList> cache;
};

DataGridModel::DataGridModel(QObject* parent) : QAbstractTableModel(parent) {}

DataGridModel::~DataGridModel() = default;

void DataGridModel::setTable(dbf::Table* table) {
    table_ = table;
    reload();
}

void DataGridModel::setColumns(const std::vector<DataColumn>& columns) {
    columns_ = columns;
    reload();
}

std::vector<DataColumn> DataGridModel::effectiveColumns() const {
    // With no columns set, every field is shown; a missing or closed table returns the empty
    // columns_, so the grid has no columns.
    if (!columns_.empty() || !table_ || !table_->isOpen()) return columns_;
    std::vector<DataColumn> all;
    for (const dbf::FieldDef& def : table_->fields())
        all.push_back({def.name, def.name, -1, Qt::AlignLeft});
    return all;
}

// All the work happens between beginResetModel and endResetModel, so views drop their rows and
// modelReset fires only once the new reader and columns are in place.
void DataGridModel::reload() {
    beginResetModel();
    records_.clear();
    reader_.reset();
    atEnd_ = true;
    shown_ = effectiveColumns();
    if (table_ && table_->isOpen()) {
        // A failure while opening or selecting the order leaves reader_ null, because it is
        // assigned only at the end, and atEnd_ stays true, so nothing is fetched.
        const bool ok = guarded([&] {
            auto r = std::make_unique<Reader>();
            r->walker.setPath(table_->path());
            r->reader.setPath(table_->path());
            // The grid's own handles read as the handle they show reads.
            r->walker.setReadOnly(table_->readOnly());
            r->reader.setReadOnly(table_->readOnly());
            r->walker.setStrict(table_->strict());
            r->reader.setStrict(table_->strict());
            r->walker.open();
            r->reader.open();
            r->order = table_->orderName();
            r->filter = table_->filterText();
            r->filtered = table_->filtered();
            r->walker.selectOrder(r->order);
            if (r->filtered && !r->filter.isEmpty()) {
                r->walker.setFilter(r->filter);
                r->walker.setFiltered(true);
            }
            reader_ = std::move(r);
        });
        atEnd_ = !ok;
    }
    endResetModel();
}

bool DataGridModel::outOfDate() const {
    // A missing or closed table needs a reload only to drop a reader still held; an open table
    // with no reader always needs one.
    if (!table_ || !table_->isOpen()) return reader_ != nullptr;
    if (!reader_) return true;
    // The filter text counts only while filtering is on, so changing an unused filter expression
    // forces no reload.
    return reader_->order != table_->orderName() || reader_->filtered != table_->filtered() ||
           (table_->filtered() && reader_->filter != table_->filterText());
}

// Appends up to count record numbers in walker order. The walker is left on the last record
// collected, not past it, so the next call steps once before collecting. Example: with 300 records
// and count 256, the first call collects the first 256 records and stays on the 256th; the second
// call steps to the 257th, collects 44 rows and reaches eof.
void DataGridModel::fetch(int count) {
    if (atEnd_ || !reader_) return;
    std::vector<int> found;
    guarded([&] {
        dbf::Table& w = reader_->walker;
        if (!reader_->started) {
            w.first();
            reader_->started = true;
        } else {
            w.next();
        }
        while (!w.eof() && static_cast<int>(found.size()) < count) {
            found.push_back(w.recNo());
            if (static_cast<int>(found.size()) < count) w.next();
        }
        if (w.eof()) atEnd_ = true;
    });
    // No records found, or a walk that failed before finding any, ends fetching, and no insert is
    // signalled for an empty range.
    if (found.empty()) {
        atEnd_ = true;
        return;
    }
    const int first = static_cast<int>(records_.size());
    beginInsertRows({}, first, first + static_cast<int>(found.size()) - 1);
    records_.insert(records_.end(), found.begin(), found.end());
    endInsertRows();
}

int DataGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int DataGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

bool DataGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !atEnd_;
}

void DataGridModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid()) fetch(batchSize);
}

int DataGridModel::recordAt(int row) const {
    // Rows out of range give 0, which marks no record.
    if (row < 0 || row >= static_cast<int>(records_.size())) return 0;
    return records_[static_cast<size_t>(row)];
}

// Searches only the rows not yet searched and fetches 1024 more each round until the record
// appears or the walk ends. A record outside the order or filter therefore walks the whole table
// before -1 is returned.
int DataGridModel::rowOfRecord(int recordNumber) {
    if (recordNumber <= 0) return -1;
    size_t from = 0;
    for (;;) {
        for (size_t i = from; i < records_.size(); ++i)
            if (records_[i] == recordNumber) return static_cast<int>(i);
        if (atEnd_) return -1;
        from = records_.size();
        fetch(batchSize * 4);
    }
}

// Called only while reader_ is set, which data checks before calling.
QStringList DataGridModel::rowTexts(int row) const {
    auto& cache = reader_->cache;
    if (auto it = cache.find(row); it != cache.end()) return it->second;
    if (cache.size() >= cacheLimit) cache.clear();
    QStringList texts;
    guarded([&] {
        dbf::Table& r = reader_->reader;
        // Only the second handle moves here, so the walker keeps its place in the order for the
        // next fetch.
        if (!r.goTo(recordAt(row))) return;
        for (const DataColumn& c : shown_) {
            QString t = displayText(r, c.field, displayFormat(*table_, c.field));
            // Only the first line of a field's text is shown, so every row stays one line high;
            // for example "a\r\nb" shows as "a".
            const int cut = t.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
            texts << (cut >= 0 ? t.left(cut) : t);
        }
    });
    // A failed goTo or read pads the row with empty texts, so data's value(column) finds one text
    // for every column. The padded row is cached as well.
    while (texts.size() < static_cast<int>(shown_.size()))
        texts << QString();
    cache.emplace(row, texts);
    return texts;
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !reader_ || !table_) return {};
    const DataColumn& column = shown_[static_cast<size_t>(index.column())];
    if (role == Qt::DisplayRole) return rowTexts(index.row()).value(index.column());
    if (role == Qt::TextAlignmentRole) {
        const int f = table_->fieldIndex(column.field);
        if (f >= 0) {
            const dbf::FieldType type = table_->fields()[static_cast<size_t>(f)].type;
            // Numeric and Float fields align right; any other type, or a column whose field is not
            // in the table, aligns left.
            if (type == dbf::FieldType::Numeric || type == dbf::FieldType::Float)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(shown_.size())) return {};
    const DataColumn& c = shown_[static_cast<size_t>(section)];
    // An empty heading falls back to the field name.
    if (role == Qt::DisplayRole) return c.heading.isEmpty() ? c.field : c.heading;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(c.headingAlignment | Qt::AlignVCenter);
    return {};
}

// ---------------------------------------------------------------------------------------------

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new DataGridModel(this)) {
    setModel(model_);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(0);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    connect(this, &QTableView::clicked, this, &DataGrid::onUserChoice);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        followHandle();
    });
    // A keyboard move in the focused grid also picks the record. Clicks are left to the clicked
    // signal, and moves made by followHandle are ignored, so the table is not sent to the record
    // it is already on.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (!following_ && hasFocus() && current.isValid() && current.row() != previous.row() &&
                    !(QApplication::mouseButtons() & Qt::LeftButton))
                    onUserChoice(current);
            });
}

void DataGrid::setTable(dbf::Table* table) {
    // The old table's connections are dropped before the switch, so its signals no longer reach
    // this grid.
    disconnect(moved_);
    disconnect(state_);
    disconnect(written_);
    model_->setTable(table);
    connectTable();
}

void DataGrid::connectTable() {
    dbf::Table* t = model_->table();
    if (!t) return;
    moved_ = connect(t, &dbf::Table::cursorMoved, this, [this] {
        if (model_->outOfDate())
            model_->reload(); // follows the new order or filter; the reset shows the current row
        else
            followHandle();
    });
    state_ = connect(t, &dbf::Table::stateChanged, this, [this](dbf::State s) {
        // Opened, closed, or a record was posted or given up: read the rows again.
        if (s == dbf::State::Browse || s == dbf::State::Inactive) model_->reload();
    });
    // Records written without a change of state, a deletion above all (by this handle or
    // another on the file), leave rows that no longer match the records. The rows are read again
    // once control is back in the event loop, so that an import writing a million records reads
    // them once, not a million times.
    written_ = connect(t, &dbf::Table::dataChanged, this, [this] {
        if (reloadQueued_) return;
        reloadQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                reloadQueued_ = false;
                if (model_->table()) model_->reload();
            },
            Qt::QueuedConnection);
    });
}

void DataGrid::setColumns(const std::vector<DataColumn>& columns) {
    model_->setColumns(columns);
}

void DataGrid::setRowSelect(bool on) {
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void DataGrid::applyWidths() {
    const auto& columns = model_->columns();
    // Widths come from columns_, while the column count comes from shown_; with no columns set,
    // every field only gets the width of its contents.
    for (int c = 0; c < model_->columnCount(); ++c) {
        const int width = c < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(c)].width : -1;
        if (width == 0) {
            setColumnHidden(c, true);
        } else {
            setColumnHidden(c, false);
            if (width > 0) {
                setColumnWidth(c, width);
            } else {
                // A text column without a set width takes what the field can hold (up to 40
                // characters), not just what the rows shown at this moment hold: a name or number
                // that comes later must not be cut off.
                resizeColumnToContents(c);
                if (dbf::Table* t = model_->table(); t && t->isOpen() && c < static_cast<int>(columns.size())) {
                    const int f = t->fieldIndex(columns[static_cast<size_t>(c)].field);
                    if (f >= 0 && t->fields()[static_cast<size_t>(f)].type == dbf::FieldType::Character) {
                        // Example: a Character field of width 60 with an average character width
                        // of 7 pixels gives min(60, 40) * 7 + 12 = 292 pixels, unless the contents
                        // are already wider.
                        const int chars = std::min<int>(t->fields()[static_cast<size_t>(f)].width, 40);
                        setColumnWidth(c, std::max(columnWidth(c), fontMetrics().averageCharWidth() * chars + 12));
                    }
                }
            }
        }
    }
}

void DataGrid::followHandle() {
    dbf::Table* t = model_->table();
    if (!t || !t->isOpen()) return;
    // This may fetch further rows to reach the record.
    const int row = model_->rowOfRecord(t->recNo());
    // Marks the selection changes as the grid's own, so the currentRowChanged handler does not
    // treat them as a user's choice.
    following_ = true;
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
    } else {
        // Keeps the column the user was in, or column 0 when there was no current index.
        const QModelIndex index = model_->index(row, std::max(currentIndex().column(), 0));
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (selectionBehavior() == SelectRows) flags |= QItemSelectionModel::Rows;
        selectionModel()->setCurrentIndex(index, flags);
        scrollTo(index);
    }
    following_ = false;
}

void DataGrid::onUserChoice(const QModelIndex& index) {
    dbf::Table* t = model_->table();
    if (!t || !index.isValid()) return;
    const int record = model_->recordAt(index.row());
    const bool ok = guarded([&] {
        // The table moves only when it is on another record, and recordChosen is emitted only when
        // that move did not fail.
        if (t->recNo() != record) t->goTo(record);
    });
    if (ok) emit recordChosen();
}

} // namespace ui
