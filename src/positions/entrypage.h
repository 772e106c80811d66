#pragma once

#include "orders/jobdisplay.h"
#include "orders/jobstate.h"
#include "positions/entry.h"

#include <QWidget>
#include <memory>
#include <vector>

class QHBoxLayout;
class QPushButton;

namespace store {
class Database;
}
namespace orders {
class JobView;
}
namespace ui {
class DbEdit;
class DbMemo;
class StringGrid;
} // namespace ui

namespace positions {

// The position area "Positionen erfassen / bearbeiten" of the first page with the job buttons that
// act on the shown job. It works beside an orders::JobView, which shows the job, its positions grid
// (StringAlignGrid2) and its sums; the entry follows the view's signals, selects positions through
// the view's grid and writes the refilled grid and the job's yield back into the view.
//
// Controls by objectName. Entry fields, bound to the current record of POSITION.DBF: DBEdit1 "Tit",
// DBEdit2 "Pos", DBEdit3 "A", DBEdit9 "Mat-/Text-Nr", DBEdit5 "Einh", DBMemo1 "Text / Beschreibung",
// DBEdit4 "Menge", DBEdit7 "Material", DBEdit8 "+ Lohn", DBEdit98 "+ Maschinen", DBEdit99
// "+ Fremdleistung", DBEdit10 "= je Einheit", DBEdit12 "Ertrag", DBEdit11 "Gesamt-Preis".
// Buttons: BitBtnPositionNeu "&Position neu", BitBtnPositionBearbeiten "Position &bearbeiten",
// BitBtnPositionSpeichern "Position &speichern", BitBtnPositionKopieren "Position k&opieren",
// BitBtnPositionLoeschen "Position &löschen", BitBtnSuchen the search next to the number (window
// TForm53), BitBtnKalkulation "&Kalkulation" (window TForm7), BitBtnAufmass "&Aufmass" (window
// TForm9), BitBtnAuftragAendern "Auftrag &ändern" (window TForm12), BitBtnAuftragLoeschen
// "Auftrag l&öschen", BitBtnAuftragKopieren "Auftrag &kopieren" (window TForm35).
class PositionEntry : public QWidget {
    Q_OBJECT
public:
    PositionEntry(store::Database& db, orders::JobState& state, orders::JobView* view,
                  QWidget* parent = nullptr);
    ~PositionEntry() override;

    PositionEntryLogic& logic() { return *logic_; }
    // Entering or changing a position (grid disabled, fields unlocked).
    bool entering() const { return entering_; }

    // Handlers, callable from tests as the controls call them.
    void onNewPosition();
    void onEditPosition();
    void onSavePosition();
    void onCopyPosition();
    void onDeletePosition();
    void onSearch();
    void onCalculation();
    void onMeasurement();
    void onEditJob();
    void onDeleteJob();
    void onCopyJob();
    void onTitleLeft();
    void onPositionLeft();
    void onPriceLeft();
    void onNumberLeft();
    void onMarginLeft();
    // A row of the view's positions grid was chosen (click: also "Position k&opieren").
    void onRowChosen(int row, bool click = true);

    // The page changes while a position is being changed: asks "Änderungen Datensatz Position
    // speichern?" and saves or cancels. The main window calls it before it leaves the first page.
    void leavePage();
    // "Ja" to that question: the save of "Position &speichern".
    void saveAsked();

    // A further button that acts on the shown job (as the print program's "&Drucken"): it stands in
    // the row of the job buttons and is enabled while a job is shown and no position is being
    // entered.
    void addJobButton(QPushButton* button);

private:
    void onJobDisplayed(const orders::JobDisplay& display);
    void onNewJobPrepared();
    void setEntering(bool on);
    void setJobShown(bool shown);
    void setLocked(bool locked);
    void focus(Focus f);
    qint64 jobNumberField() const;
    void showRows(const std::vector<QStringList>& rows);
    void showYield(double yield);
    void refreshJobSum();
    void refreshView();
    void clearViewAfterDelete();

    store::Database& db_;
    orders::JobState& state_;
    orders::JobView* view_;
    std::unique_ptr<PositionEntryLogic> logic_;
    bool entering_ = false;
    bool jobShown_ = false;
    std::vector<QPushButton*> jobButtons_; // buttons added by addJobButton
    QHBoxLayout* jobButtonRow_ = nullptr;
    bool busy_ = false; // a handler runs: focus changes inside it start no exit handler
    int selectedRecord_ = 0;

    ui::DbEdit *title_, *number_, *mark_, *textNumber_, *unit_, *quantity_, *material_, *labour_, *machine_,
        *foreign_, *unitPrice_, *margin_, *total_;
    ui::DbMemo* text_;
    QPushButton *new_, *edit_, *save_, *copy_, *delete_, *search_, *calculation_, *measurement_, *editJob_,
        *deleteJob_, *copyJob_;
};

} // namespace positions
