/*
 * Watches a ui::DataGridModel through its signals and checks, after each reset and each insertion,
 * that it behaves as a flat list would for a view. Rows may only be appended or read again in
 * full, indexes and roles must be well formed, and nothing may be reachable outside the grid. Each
 * row must show the record and text the table handle would show. The counts the signals announce
 * are kept in rows_ and columns_ and compared with the model, while resetting_, resetSeenEarly_
 * and inserting_ track which paired signal is open. Failures are collected as text in problems_
 * rather than raised, so one run reports them all.
 */
#include "gridmodelchecker.h"

#include "dbf/table.h"
#include "ui/displayformat.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QSize>
#include <vector>

namespace testsupport {

namespace {

// Shows a value with its type name, or none for an invalid variant, for the problem texts.
QString describe(const QVariant& v) {
    return QStringLiteral("%1 (%2)").arg(v.toString(),
                                         QString::fromLatin1(v.typeName() ? v.typeName() : "none"));
}

// Matches by exact meta type id with no conversion, so, for example, an int where only QString is
// listed fails.
bool isOneOf(const QVariant& v, std::initializer_list<QMetaType::Type> types) {
    for (QMetaType::Type t : types)
        if (v.metaType().id() == t) return true;
    return false;
}

// The text a grid cell shows of a field: its display text up to the first line break.
QString firstLine(const QString& text) {
    // A CR or an LF alone ends the first line, so CR LF memos and plain LF texts give the same
    // result; text without a break is returned whole.
    const qsizetype cut = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return cut >= 0 ? text.left(cut) : text;
}

} // namespace

GridModelChecker::GridModelChecker(ui::DataGridModel* model) : model_(model) {
    // Counts taken here are the baseline for the first insertion or reset.
    rows_ = model_->rowCount();
    columns_ = model_->columnCount();
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &GridModelChecker::onAboutToBeReset);
    connect(model_, &QAbstractItemModel::modelReset, this, &GridModelChecker::onReset);
    connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this, &GridModelChecker::onAboutToInsert);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &GridModelChecker::onInserted);
    // The grid only ever appends rows or reads them all again; anything else would leave a view
    // that follows the handle by row number pointing at the wrong record.
    const auto unexpected = [this](const char* what) {
        // Returns a separate slot for each signal, each carrying the signal's name into its
        // problem text.
        return
            [this, what] { problem(QStringLiteral("unexpected signal %1").arg(QString::fromLatin1(what))); };
    };
    connect(model_, &QAbstractItemModel::rowsRemoved, this, unexpected("rowsRemoved"));
    connect(model_, &QAbstractItemModel::rowsMoved, this, unexpected("rowsMoved"));
    connect(model_, &QAbstractItemModel::columnsInserted, this, unexpected("columnsInserted"));
    connect(model_, &QAbstractItemModel::columnsRemoved, this, unexpected("columnsRemoved"));
    connect(model_, &QAbstractItemModel::layoutChanged, this, unexpected("layoutChanged"));
    // A change is accepted only inside the model's current bounds; with 5 rows, a bottomRight in
    // row 5 is reported.
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.model() != model_ ||
                    bottomRight.row() >= model_->rowCount() || bottomRight.column() >= model_->columnCount())
                    problem(QStringLiteral("dataChanged outside the rows and columns"));
            });
}

void GridModelChecker::problem(const QString& text) {
    // Collects rather than fails, so a test can inspect problems_ after driving the grid.
    problems_ << text;
}

void GridModelChecker::onAboutToBeReset() {
    // A second about-to-reset is flagged both while a reset is open and after the early path in
    // onAboutToInsert has closed one whose modelReset has not yet arrived.
    if (resetting_ || resetSeenEarly_)
        problem(QStringLiteral("modelAboutToBeReset twice without modelReset"));
    if (inserting_) problem(QStringLiteral("reset begun while rows were being inserted"));
    resetting_ = true;
}

void GridModelChecker::onReset() {
    if (!resetting_ && !resetSeenEarly_) problem(QStringLiteral("modelReset without modelAboutToBeReset"));
    // With resetSeenEarly_, rows_ already holds the count read at the first insertion after the
    // reset plus the insertions since, so the model must still match it at modelReset.
    if (resetSeenEarly_ && model_->rowCount() != rows_)
        problem(QStringLiteral("%1 rows at modelReset after %2 were announced")
                    .arg(model_->rowCount())
                    .arg(rows_));
    resetting_ = false;
    resetSeenEarly_ = false;
    // Takes the counts anew, since a reset may change both rows and columns.
    rows_ = model_->rowCount();
    columns_ = model_->columnCount();
    // What a view does first after a reset: ask for the rows and their texts. No fetchMore here.
    checkNow();
}

void GridModelChecker::onAboutToInsert(const QModelIndex& parent, int first, int last) {
    if (resetting_) {
        // A listener connected before us (the grid itself, to show the handle's record) fetched
        // rows while modelReset was on its way to us: the reset is done, and what was announced
        // up to here is the model after it.
        resetting_ = false;
        rows_ = model_->rowCount();
        columns_ = model_->columnCount();
        resetSeenEarly_ = true;
    }
    // Insertions must not nest.
    if (inserting_) problem(QStringLiteral("rowsAboutToBeInserted while an insertion is open"));
    if (parent.isValid()) problem(QStringLiteral("rows inserted under a valid parent"));
    if (model_->rowCount() != rows_)
        problem(QStringLiteral("row count changed to %1 before rowsAboutToBeInserted (was %2)")
                    .arg(model_->rowCount())
                    .arg(rows_));
    // Only appending is allowed: with 10 rows, the block must start at row 10.
    if (first != rows_)
        problem(QStringLiteral("rows announced at %1, not appended after the %2 rows").arg(first).arg(rows_));
    if (last < first) problem(QStringLiteral("insertion of rows %1 to %2").arg(first).arg(last));
    // Remembers the block and the count before it, so onInserted can check that the count grew by
    // exactly last - first + 1.
    inserting_ = Pending{first, last, model_->rowCount()};
}

void GridModelChecker::onInserted(const QModelIndex& parent, int first, int last) {
    if (!inserting_) {
        problem(QStringLiteral("rowsInserted without rowsAboutToBeInserted"));
    } else {
        if (first != inserting_->first || last != inserting_->last)
            problem(QStringLiteral("rowsInserted %1..%2 after rowsAboutToBeInserted %3..%4")
                        .arg(first)
                        .arg(last)
                        .arg(inserting_->first)
                        .arg(inserting_->last));
        // For example, inserting rows 10 to 14 into 10 rows must leave 15.
        const int expected = inserting_->rowsBefore + (last - first + 1);
        if (model_->rowCount() != expected)
            problem(QStringLiteral("%1 rows after inserting %2..%3 into %4 rows")
                        .arg(model_->rowCount())
                        .arg(first)
                        .arg(last)
                        .arg(inserting_->rowsBefore));
    }
    if (parent.isValid()) problem(QStringLiteral("rowsInserted under a valid parent"));
    // Cleared even after a problem, so one bad pair does not make the next insertion report
    // nesting.
    inserting_.reset();
    rows_ = model_->rowCount();
    checkNow();
}

// Compares the model with the counts the signals led up to, then walks every cell, the headings,
// the indexes just outside the grid and the rows against the table, so its cost grows with rows
// times columns.
void GridModelChecker::checkNow() {
    if (model_->rowCount() != rows_)
        problem(QStringLiteral("%1 rows, but the signals announced %2").arg(model_->rowCount()).arg(rows_));
    if (model_->columnCount() != columns_)
        problem(
            QStringLiteral("%1 columns without a reset (had %2)").arg(model_->columnCount()).arg(columns_));
    const int rows = model_->rowCount();
    const int columns = model_->columnCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            checkCell(r, c);
    checkHeaders();
    checkOutside();
    checkRowsAgainstTable();
}

void GridModelChecker::checkCell(int row, int column) {
    const QModelIndex index = model_->index(row, column);
    const QString at = QStringLiteral("(%1,%2)").arg(row).arg(column);
    // A broken index stops the checks on that cell, since every further question would use it.
    if (!index.isValid() || index.row() != row || index.column() != column || index.model() != model_) {
        problem(QStringLiteral("index %1 not valid or not where asked").arg(at));
        return;
    }
    // Asked as a view asks, through the item model's interface.
    const QAbstractItemModel& item = *model_;
    if (item.parent(index).isValid() || index.parent().isValid())
        problem(QStringLiteral("index %1 has a valid parent").arg(at));
    // Cells of a flat grid must report no children and nothing to fetch below them.
    if (model_->rowCount(index) != 0 || model_->columnCount(index) != 0 || item.hasChildren(index))
        problem(QStringLiteral("cell %1 has children").arg(at));
    if (model_->canFetchMore(index)) problem(QStringLiteral("cell %1 can fetch more").arg(at));
    if (model_->sibling(row, column, index) != index)
        problem(QStringLiteral("sibling of %1 differs").arg(at));
    const Qt::ItemFlags flags = model_->flags(index);
    if (!(flags & Qt::ItemIsEnabled) || !(flags & Qt::ItemIsSelectable))
        problem(QStringLiteral("cell %1 neither enabled nor selectable").arg(at));
    checkRoles(index);
}

void GridModelChecker::checkRoles(const QModelIndex& index) {
    const QString at = QStringLiteral("(%1,%2)").arg(index.row()).arg(index.column());
    std::vector<int> roles;
    // Asks every standard role from DisplayRole up to InitialSortOrderRole, plus two user roles,
    // so a role answered with the wrong type is caught too.
    for (int role = Qt::DisplayRole; role <= Qt::InitialSortOrderRole; ++role)
        roles.push_back(role);
    roles.push_back(Qt::UserRole);
    roles.push_back(Qt::UserRole + 1);
    for (int role : roles) {
        const QVariant v = model_->data(index, role);
        if (role == Qt::DisplayRole) {
            // The display text must be a string even for an empty cell; an invalid variant fails
            // here.
            if (!isOneOf(v, {QMetaType::QString}))
                problem(QStringLiteral("display of %1 is %2").arg(at, describe(v)));
            continue;
        }
        // Other roles may go unanswered; only an answer of the wrong type counts.
        if (!v.isValid()) continue;
        bool fits = true;
        switch (role) {
        case Qt::EditRole:
        case Qt::ToolTipRole:
        case Qt::StatusTipRole:
        case Qt::WhatsThisRole:
        case Qt::AccessibleTextRole:
        case Qt::AccessibleDescriptionRole:
            fits = isOneOf(v, {QMetaType::QString});
            break;
        case Qt::DecorationRole:
            fits = isOneOf(v, {QMetaType::QIcon, QMetaType::QPixmap, QMetaType::QImage, QMetaType::QColor});
            break;
        case Qt::FontRole:
            fits = isOneOf(v, {QMetaType::QFont});
            break;
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
            fits = isOneOf(v, {QMetaType::QBrush, QMetaType::QColor});
            break;
        case Qt::TextAlignmentRole: {
            bool ok = false;
            const int a = v.toInt(&ok);
            // Any bit outside the horizontal and vertical alignment masks is reported.
            fits = ok && (a & ~(Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)) == 0;
            break;
        }
        case Qt::CheckStateRole: {
            bool ok = false;
            const int s = v.toInt(&ok);
            fits = ok && s >= Qt::Unchecked && s <= Qt::Checked;
            break;
        }
        case Qt::SizeHintRole:
            fits = isOneOf(v, {QMetaType::QSize});
            break;
        // Roles without a rule are accepted with any type.
        default:
            break;
        }
        if (!fits) problem(QStringLiteral("role %1 of %2 is %3").arg(role).arg(at, describe(v)));
    }
}

void GridModelChecker::checkHeaders() {
    const int columns = model_->columnCount();
    for (int c = 0; c < columns; ++c) {
        const QVariant heading = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole);
        // Every column needs a non-empty heading string.
        if (!isOneOf(heading, {QMetaType::QString}) || heading.toString().isEmpty())
            problem(QStringLiteral("heading of column %1 is %2").arg(c).arg(describe(heading)));
        const QVariant align = model_->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole);
        bool ok = false;
        // The comma expression converts first and then tests ok, so only an alignment that is
        // given but is not an int is reported.
        if (align.isValid() && (align.toInt(&ok), !ok))
            problem(QStringLiteral("heading alignment of column %1 is %2").arg(c).arg(describe(align)));
    }
    // Columns -1 and columnCount lie just outside the grid and must have no heading.
    for (int c : {-1, columns})
        if (model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).isValid())
            problem(QStringLiteral("a heading for column %1 of %2").arg(c).arg(columns));
}

void GridModelChecker::checkOutside() {
    const int rows = model_->rowCount();
    const int columns = model_->columnCount();
    // Probes each edge: one before the first row or column, one past the last, and the corner past
    // both.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {rows, 0}, {0, columns}, {rows, columns}};
    for (const auto& [r, c] : outside) {
        if (model_->index(r, c).isValid() || model_->hasIndex(r, c))
            problem(QStringLiteral("an index at (%1,%2) of %3 rows and %4 columns")
                        .arg(r)
                        .arg(c)
                        .arg(rows)
                        .arg(columns));
    }
    // Rows outside the grid must map to record 0.
    if (model_->recordAt(-1) != 0 || model_->recordAt(rows) != 0)
        problem(QStringLiteral("a record behind row -1 or row %1").arg(rows));
    if (model_->rowCount(QModelIndex()) != rows) problem(QStringLiteral("row count of the root differs"));
}

void GridModelChecker::checkRowsAgainstTable() {
    dbf::Table* shown = model_->table();
    const int rows = model_->rowCount();
    // A missing or closed table must leave the grid empty.
    if (!shown || !shown->isOpen()) {
        if (rows != 0) problem(QStringLiteral("%1 rows without an open table").arg(rows));
        return;
    }
    // The records the handle shows, read through a handle of our own with its order and filter.
    dbf::Table walker;
    walker.setPath(shown->path());
    walker.open();
    walker.selectOrder(shown->orderName());
    // The filter is copied only when it is on and has text, matching the records the handle lets
    // through.
    if (shown->filtered() && !shown->filterText().isEmpty()) {
        walker.setFilter(shown->filterText());
        walker.setFiltered(true);
    }
    std::vector<int> visible;
    for (walker.first(); !walker.eof(); walker.next())
        visible.push_back(walker.recNo());

    // More rows than visible records is always wrong; fewer is allowed only while the model
    // reports it can fetch more.
    if (rows > static_cast<int>(visible.size()))
        problem(QStringLiteral("%1 rows for %2 records").arg(rows).arg(visible.size()));
    const bool more = model_->canFetchMore(QModelIndex());
    if (!more && rows != static_cast<int>(visible.size()))
        problem(
            QStringLiteral("nothing more to fetch at %1 rows of %2 records").arg(rows).arg(visible.size()));

    std::vector<ui::DataColumn> columns = model_->columns();
    // When the model has no column list, each table field in turn is taken as a column.
    if (columns.empty())
        for (const dbf::FieldDef& def : shown->fields())
            columns.push_back({def.name, {}, -1, Qt::AlignLeft});
    // goTo moves by record number, so this handle needs no order or filter and walker is left
    // alone.
    dbf::Table reader;
    reader.setPath(shown->path());
    reader.open();
    const int compared = std::min<int>(rows, static_cast<int>(visible.size()));
    for (int r = 0; r < compared; ++r) {
        const int record = model_->recordAt(r);
        if (record != visible[static_cast<size_t>(r)]) {
            problem(QStringLiteral("row %1 is record %2, the table shows record %3 there")
                        .arg(r)
                        .arg(record)
                        .arg(visible[static_cast<size_t>(r)]));
            // A row showing the wrong record skips its text comparison.
            continue;
        }
        reader.goTo(record);
        for (int c = 0; c < static_cast<int>(columns.size()) && c < model_->columnCount(); ++c) {
            const QString& field = columns[static_cast<size_t>(c)].field;
            // The format is looked up on the shown handle, and the text is cut at the first line
            // break, as a grid cell shows it.
            const QString expected =
                firstLine(ui::displayText(reader, field, ui::displayFormat(*shown, field)));
            const QString seen = model_->data(model_->index(r, c)).toString();
            if (seen != expected)
                problem(QStringLiteral("row %1 column %2 shows \"%3\", record %4 holds \"%5\"")
                            .arg(r)
                            .arg(c)
                            .arg(seen)
                            .arg(record)
                            .arg(expected));
        }
    }
}

} // namespace testsupport
