#pragma once

#include "orders/jobstate.h"
#include "orders/jobtotals.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace dbf {
class Table;
}
namespace store {
class Database;
}
namespace store {
class Prompter;
}

namespace positions {

// The control of the position area that gets the focus after a handler.
enum class Focus {
    None,
    Title,        // "Tit"
    Position,     // "Pos"
    Mark,         // "A"
    Unit,         // "Einh"
    Quantity,     // "Menge"
    SaveButton,   // "Position &speichern"
    NewButton,    // "&Position neu"
    EditButton,   // "Position &bearbeiten"
    TitlesButton, // "&Titel"
};

using orders::JobTotals;
using orders::jobTotals;
using orders::TotalsVariant;

// The rows of the positions grid in the job display's order (by title, then by position number in a
// job with titles; the title order, i.e. record order within the job, without titles), nine cells
// each like the job display's, at most 500.
std::vector<QStringList> positionRows(store::Database& db, qint64 jobNumber, bool titled);

// The position entry of the first page, on the main handle of POSITION.DBF (Dbf4), which the job
// display filters to the job. Each handler works on the current position record and tells where
// the focus goes; the widget refreshes its fields from the record afterwards.
class PositionEntryLogic {
public:
    PositionEntryLogic(store::Database& db, store::Prompter& prompter, orders::JobState& state);

    dbf::Table& position();
    orders::JobState& state() { return state_; }

    // "&Position neu". jobNumberField is the value of the page's job number field. False when
    // refused (a job with titles that has none yet).
    bool newPosition(qint64 jobNumberField);
    // "Position &bearbeiten".
    void editPosition();
    // Leaving "Tit". cancelled is set when the position being entered was cancelled.
    Focus titleLeft(bool* cancelled = nullptr);
    // Leaving "Pos": with number 0 asks "Position zwischenfügen ?"; on Yes the position is posted
    // as it is and its record number returned (window TForm55 follows); 0 otherwise.
    int positionLeft();
    // "OK" of window TForm55 for the record from positionLeft(): N is the entered number. False
    // (message shown, the window stays) when N is not above 0. Otherwise the other positions from N
    // on move up by one (in a job with titles only those of the same title), the inserted record is
    // current again and in edit state.
    bool insertAt(int record, int n);
    // Leaving "Material", "+ Lohn" or "= je Einheit".
    void priceLeft();
    // Leaving "Mat-/Text-Nr": material first, then service text. Returns Focus::Quantity when the
    // number was not empty, Focus::None otherwise.
    Focus numberLeft();
    // After the search window TForm53: "Einh" without a number, else "Menge".
    Focus afterSearch();

    struct SaveResult {
        bool saved = false;
        Focus focus = Focus::None;
        std::vector<QStringList> rows;
        JobTotals totals;
    };
    // "Position &speichern".
    SaveResult save(qint64 jobNumberField);

    // Selecting a row by its record number: false when the job has no such visible position.
    bool select(int record);
    // "Position k&opieren" of the selected record: asks; on Yes the copy is appended in insert state.
    bool copy(int record);
    // "Position &löschen": asks; on Yes deletes the current position and returns the new rows and
    // totals.
    struct DeleteResult {
        bool deleted = false;
        std::vector<QStringList> rows;
        JobTotals totals;
        double yield = 0; // the job's "Ertrag" afterwards
    };
    DeleteResult remove();

    // The job's title mark "J" read from the job record (the shown job).
    bool jobTitled();
    bool titleExists(int title);

private:
    bool entering();
    void filterToJob();
    void moveMeasurementLines(bool titled, qint64 title, int n);

    store::Database& db_;
    store::Prompter& prompter_;
    orders::JobState& state_;
};

} // namespace positions
