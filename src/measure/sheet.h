#pragma once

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

namespace measure {

inline constexpr int sheetRowLimit = 500;
inline constexpr int pairRowLimit = 50;

// The logic of window TForm9 "Aufmass-Berechnung" on the main handle of AUFMASS.DBF (Dbf9),
// filtered to the job while the sheet is open.
class MeasureSheet {
public:
    // Opening: the handle in record order, filtered to the job; the last title and position used
    // for new lines start as the highest title of the sheet and the highest position within it.
    MeasureSheet(store::Database& db, store::Prompter& prompter, qint64 jobNumber);

    qint64 jobNumber() const { return job_; }
    dbf::Table& lines();
    int lastTitle() const { return lastTitle_; }
    int lastPosition() const { return lastPosition_; }

    // The list: by title, within it by position, the lines of one position in table order. Nine
    // cells: " TIT", " POS", "E-PO", "KZ", "Text / Berechnung", "= Ergebnis", "Einh.", "+/-" and
    // the record number. At most sheetRowLimit rows.
    std::vector<QStringList> rows();

    // "&neu": a new line of the job that joins the last title and position.
    void newLine();
    // "&bearbeiten": the current line into edit state.
    void editLine();
    // A click on a list row: makes the line with this record number current.
    bool selectRecord(int record);
    // Leaving "T/B": a calculation line gets "+" and "m²" where sign or unit are empty.
    void kindLeft();
    // Leaving "Text / Berechnung". Returns where the focus goes.
    enum class Next { Save, Unit, Formula, Stay };
    Next formulaLeft();
    // "&speichern". A calculation line is evaluated once more, so that the stored result always
    // belongs to the formula stored with it. Refused (the message was shown) without a positive
    // position number or with a formula that does not evaluate.
    enum class Saved { Yes, NoPosition, BadFormula };
    Saved save();
    // "&löschen": asks; true when the line was deleted.
    bool remove();
    // "&Ende": the filter goes, the handle goes to its first record.
    void end();
    // "&Mengen Aufmass in Angebot übernehmen": every measured position of the job gets the signed
    // sum of its lines, its totals follow, and so do the job's; one transaction. Positions without
    // a counted line and alternative positions keep their quantity. Returns how many positions
    // were written.
    int quantitiesIntoPositions();

private:
    // Evaluates the current calculation line's formula into MENGE; false (message shown) when it
    // does not evaluate.
    bool evaluateLine();

    store::Database& db_;
    store::Prompter& prompter_;
    qint64 job_;
    int lastTitle_ = 0;
    int lastPosition_ = 0;
};

// Window TForm11 "Position für Übernahme Aufmass auswählen".
struct MeasuredPair {
    int title = 0;
    int position = 0;
    QStringList cells() const; // "Tit" (blank below 1), "Pos"
};
// The pairs listed: in record order, a pair when its position is above the last listed one of its
// title; a higher title starts again. At most pairRowLimit.
std::vector<MeasuredPair> measuredPairs(store::Database& db, qint64 jobNumber);

// Clicking a pair: the proposed "Neuer Titel:" (unchanged when the source has no title; -1 then)
// and "Neue Position:".
struct PairChoice {
    int newTitle = -1;
    int newPosition = 0;
};
PairChoice choosePair(store::Database& db, qint64 jobNumber, int title, int position);

// "Übernehmen" of TForm11. sourcePosition 0 means no pair was chosen.
enum class TakeOverOutcome {
    NeedPosition,   // message shown, focus "Neuer Titel:"
    NoSource,       // focus "Abbrechen"
    DeclinedTitled, // "Nein" with a title: focus "Abbrechen", the window stays
    Declined,       // "Nein" without a title: the window closes
    Added,          // the line was appended; the window closes
    Nothing,        // the sum was 0: no line; the window closes
};
TakeOverOutcome takeOverQuantity(store::Database& db, store::Prompter& prompter, qint64 jobNumber,
                                 int sourceTitle, int sourcePosition, int newTitle, int newPosition,
                                 const QString& sign);

} // namespace measure
