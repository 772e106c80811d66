#pragma once

#include "materials/takeover.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace dbf {
class Table;
}
namespace store {
class Database;
}
namespace store {
class Prompter;
}

namespace servicetexts {

struct Totals {
    double ek = 0;
    double vk = 0;
};

// The factor a material-list line without sales price is priced with: 1 + M_KALK / 100, or 1.5
// when the firm has no material calculation factor.
double materialFactor(double mKalk);
double materialFactor(store::Database& db);

// Selecting a text in the grid: all four kinds. After an entry or a save: labour and material.
Totals allTotals(dbf::Table& text);
Totals labourAndMaterialTotals(dbf::Table& text);

// ---- Searches of the tab page ----
// Edit10Exit: whole number, ignoring case (order TEXTNR); false when not found.
bool findTextNumber(store::Database& db, const QString& entry);
// BitBtn25Click: prefix of the number, same case; an empty entry or no match goes to the first text.
bool searchTextNumber(store::Database& db, const QString& entry);
// Edit7Exit: whole short text, ignoring case (record order).
bool findShortText(store::Database& db, const QString& entry);

// ---- The value block (only while the text is being entered or changed) ----
// DBEdit69Exit: labour from the minutes with the firm's hourly wage and labour factor.
void minutesLeft(store::Database& db);
// DBEdit70Exit: labour price from labour cost; returns labour + material totals.
std::optional<Totals> labourCostLeft(store::Database& db);
// DBEdit72Exit / DBEdit73Exit.
Totals materialLeft(store::Database& db);

// ---- Record commands ----
void newText(store::Database& db);
void editText(store::Database& db);
// "&speichern": totals, the JUMBO mark, post. Returns labour + material totals.
Totals saveText(store::Database& db, bool jumbo);
// "&löschen": asks; deletes the text and, for a JUMBO text, its material list. True when deleted.
bool deleteText(store::Database& db, store::Prompter& prompter);

// Window TForm38 "Weiter": the number of a copied text (exact comparison with every text number).
enum class NewNumber { Empty, Taken, Created };
NewNumber takeNewTextNumber(store::Database& db, store::Prompter& prompter, const QString& entry,
                            const std::function<void(int done, int total)>& progress = {});
QString takenNumberText();

// "&Kopieren": asks, keeps the values, lets numberWindow (TForm38) append the new text, writes the
// values and, for a JUMBO text, copies the material list. Returns whether a copy was made;
// *focusEdit is set to the answer of the closing question.
bool copyText(store::Database& db, store::Prompter& prompter, const std::function<bool()>& numberWindow,
              bool* focusEdit = nullptr);

// ---- The material list of a text (window TForm31) ----
class MaterialList {
public:
    // Opens a handle of its own on TEXT2.DBF limited to the current text of the main handle.
    explicit MaterialList(store::Database& db);
    ~MaterialList();

    dbf::Table& lines() { return *lines_; }
    double factor() const { return factor_; }
    QString textNumber() const { return textNr_; }
    // "&Neu" is allowed while the main text is being entered or changed.
    bool canAdd() const;

    // EK = sum of EINKAUF x MENGE; VK = sum of PREIS x MENGE, or EK x factor when that is 0 and
    // withFallback is set.
    Totals sums(bool withFallback);

    void newLine();
    void editLine();
    // Leaving "Art": true when the search button is to be enabled ("M" or "G").
    static std::optional<bool> searchEnabledFor(const QString& art);
    // Leaving "Menge": a line without sales price is priced from its cost with the factor.
    void quantityLeft();
    Totals saveLine();
    // Asks "Material (Nr.: ...) löschen ?"; returns the sums without fallback when deleted.
    std::optional<Totals> deleteLine(store::Prompter& prompter);
    // OK of window TForm32: the current material into the current line.
    void takeMaterial(dbf::Table& material);
    // A click in window TForm68: the current machine into the current line.
    void takeMachine(dbf::Table& machine);
    // "&Ende": for a text opened with "&bearbeiten", the list's sums per kind go into the text
    // (not posted) and the tab's totals are returned; nothing for a new text.
    std::optional<Totals> finish();

private:
    store::Database& db_;
    std::unique_ptr<dbf::Table> lines_;
    QString textNr_;
    double factor_ = 1.5;
};

// ---- Take-over into a position ----
// Window TForm56 "&Übernahme" and the number field of the position entry: the current service text.
std::optional<materials::PositionValues> takeOverServiceText(dbf::Table& text);
// Leaving the position's number field, service-text part: whole number, ignoring case.
std::optional<materials::PositionValues> serviceTextByNumber(store::Database& db, const QString& number);
// The searches of window TForm56 (prefix, same case).
bool pickerSearch(store::Database& db, const QString& field, const QString& entry);

} // namespace servicetexts
