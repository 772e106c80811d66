#pragma once

#include "ui/datagrid.h"

#include <QObject>
#include <QStringList>
#include <optional>

namespace testsupport {

// Watches a data grid model through its signals and checks what it says about its rows against
// itself and against the table it shows. The model fetches its rows lazily; unlike Qt's own
// model tester this one never asks for more rows itself (that tester calls fetchMore inside its
// modelReset handler, while the model is still announcing the reset), so it sees the model
// exactly as a view does.
//
// Every announced change is checked as it happens (a reset between about-to and done, inserted
// rows appended where the model stood and counted right, no rows added or lost without a signal);
// checkNow() checks every row and column as they stand.
class GridModelChecker : public QObject {
public:
    explicit GridModelChecker(ui::DataGridModel* model);

    // Everything found so far, each with what was seen; empty while the model keeps its contract.
    const QStringList& problems() const { return problems_; }

    // Indexes, parents and children of every cell, data for every role, headers, indexes past the
    // ends, and the rows against the records the table shows in its order and within its filter
    // (every row a record the table shows, in that order, and all of them once nothing is left
    // to fetch).
    void checkNow();

private:
    struct Pending {
        int first = 0;
        int last = 0;
        int rowsBefore = 0;
    };

    void problem(const QString& text);
    void onAboutToBeReset();
    void onReset();
    void onAboutToInsert(const QModelIndex& parent, int first, int last);
    void onInserted(const QModelIndex& parent, int first, int last);
    void checkCell(int row, int column);
    void checkRoles(const QModelIndex& index);
    void checkHeaders();
    void checkOutside();
    void checkRowsAgainstTable();

    ui::DataGridModel* model_;
    QStringList problems_;
    bool resetting_ = false;
    bool resetSeenEarly_ = false; // rows were announced before our modelReset arrived
    std::optional<Pending> inserting_;
    int rows_ = 0;    // rows as the signals announced them
    int columns_ = 0; // columns as of the last reset
};

} // namespace testsupport
