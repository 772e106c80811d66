#pragma once

#include <QString>
#include <functional>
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

namespace materials {

// One row of a material result list.
struct MaterialRow {
    int record = 0;
    QString matNr;
    QString textS;
    QString textM;
    double vk = 0;
    double ek = 0;
    QString suchwort;
};

enum class Match {
    Prefix, // the field begins with the text, same letter case
    Whole,  // the field equals the text, letter case ignored
};

// One search of a search field or button: the order it selects ("MATNR", "MATTEXT", "SUCHWORT",
// or a name the table does not hold, which gives record order), the field and kind of match, and
// how many records from the found one on it lists (0: no list, the found record becomes current).
struct SearchRule {
    QString order;
    QString field;
    Match match = Match::Prefix;
    int limit = 0;
    bool clearFirst = true;    // the list is emptied before it is filled
    bool reportMissing = true; // "Keinen passenden Datensatz gefunden..." when nothing is found
};

// The searches of the tab page "Material".
namespace page {
extern const SearchRule numberButton, numberExit, searchWordButton, searchWordExit, shortTextButton,
    shortTextExit;
}
// The searches of the material window of the position entry (TForm5).
namespace entry {
extern const SearchRule numberButton, numberExit, searchWordButton, searchWordExit, shortTextButton,
    shortTextExit;
}

QString notFoundText(); // "Keinen passenden Datensatz gefunden..."

struct SearchResult {
    bool found = false;
    std::vector<MaterialRow> rows; // from the found record on, in the order of the rule
};

// Runs a search on the material handle (opened when needed, a pending change cancelled first).
// maxRows caps the rows kept to what the result list can show; the record stays where found.
SearchResult search(store::Database& db, const SearchRule& rule, const QString& text, int maxRows);

// The long-text search: walks the table in the given order ("" keeps the order last selected) and
// lists every material whose TEXT_M contains the trimmed text in the same letter case. Rows beyond
// maxRows are counted only. progress(done, total) every few thousand records; false stops.
struct LongTextResult {
    std::vector<MaterialRow> rows;
    qint64 matches = 0;
    bool stopped = false;
};
LongTextResult searchLongText(store::Database& db, const QString& order, const QString& text, int maxRows,
                              const std::function<bool(int done, int total)>& progress = {});

MaterialRow rowOf(dbf::Table& material);

// ---- Keeping the material file by hand (tab page "Material") ----

// "&Neu": a pending change is cancelled and an empty record appended.
void newMaterial(store::Database& db);
// "&Bearbeiten".
void editMaterial(store::Database& db);
// "&Speichern": the short text becomes the first 40 characters of a non-empty long text; post.
void saveMaterial(store::Database& db);
// "&Löschen": asks "Material (Nr.: ...) löschen ?"; true when the record was deleted.
bool deleteMaterial(store::Database& db, store::Prompter& prompter);
// Leaving the tab page while a material is being changed cancels the change; true when it did.
bool leaveMaterialPage(store::Database& db);
// A click on a list row: the row's number, whole match in order MATNR; true when found.
bool selectMaterialRow(store::Database& db, const QString& matNr);

// Window TForm36 "Weiter": the new number of a copy.
enum class NewNumber { Empty, Taken, Created };
NewNumber takeNewMaterialNumber(store::Database& db, store::Prompter& prompter, const QString& number);
QString takenNumberText();

// "&Kopieren": asks, remembers the fields of the current material, lets numberWindow (window
// TForm36, which appends the new record through takeNewMaterialNumber) ask for the number, writes
// the remembered fields into the new record, posts it and tells the user. False when the user said
// no or closed the number window without a new record.
bool copyMaterial(store::Database& db, store::Prompter& prompter, const std::function<bool()>& numberWindow);

} // namespace materials
