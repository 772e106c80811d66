#pragma once

#include "dailyreports/entry.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace store {
class Database;
}
namespace ui {
class DateField;
class DbEdit;
class StringGrid;
} // namespace ui
namespace materials {
struct MaterialRow;
struct SearchRule;
} // namespace materials

namespace dailyreports {

// Window TForm43 "Tagesrapport erfassen". Controls by objectName: DateTimePicker1 "Datum:", Edit1
// "Auftrag:" with BitBtn8 (job search), Edit2 "Kunde:", StringAlignGrid1 the day's lines, ComboBox1
// "Art" (1, 2, 3), Edit3 "Material-/Pers.-Nr." with BitBtn6 (the picker of the kind), ComboBox2
// "Art" (time kind), DBEdit1 "Text", DBEdit2 "Menge", DBEdit3 "E-Preis", DBEdit4 "Tit.", DBEdit5
// "Pos.", BitBtn1 "&Neu", BitBtn2 "&Bearbeiten", BitBtn3 "&Speichern", BitBtn4 "&Löschen", BitBtn5
// "&Ende". Closing the window drops a line not saved yet and switches the report file's filter off.
class DailyReportWindow : public QDialog {
    Q_OBJECT
public:
    DailyReportWindow(store::Database& db, const QDate& today, QWidget* parent = nullptr);
    ~DailyReportWindow() override;
    ReportEntry& entry() { return *entry_; }

    void onJobLeft();
    void onJobSearch();
    void onDateChanged();
    void onNew();
    void onNumberLeft();
    void onSearch();
    void onSave();
    void onRow(int row);
    void onEdit();
    void onDelete();
    void onEnd();

protected:
    void reject() override; // closing is "&Ende"

private:
    LineKind kind() const;
    void refill();
    void applyControls();
    void refreshFields();
    void showLine();
    void focusQuantity();
    // Leaving the window while a line is being entered or changed: asks whether to save it; false
    // when it was to be saved but could not be (the window stays).
    bool keepLineBeingEntered();

    store::Database& db_;
    std::unique_ptr<ReportEntry> entry_;
    ui::DateField* date_;
    QLineEdit *job_, *customer_, *number_;
    QPushButton *jobSearch_, *search_, *new_, *edit_, *save_, *delete_, *end_;
    QComboBox *kind_, *timeKind_;
    ui::StringGrid* grid_;
    std::vector<ui::DbEdit*> fields_; // Text, Menge, E-Preis, Tit., Pos.
    bool busy_ = false;
};

// Window TForm44 "Material-Datei" of the daily report: the searches of the material window, and
// "Übernahme" (enabled from the start) hands the record of the selected row over.
class ReportMaterialWindow : public QDialog {
    Q_OBJECT
public:
    ReportMaterialWindow(store::Database& db, std::function<void(int record, const QString& number)> take,
                         QWidget* parent = nullptr);
    void searchNumber(bool button);
    void searchWord(bool button);
    void searchShortText(bool button);
    void searchLongText();
    void onTake();

private:
    bool run(const materials::SearchRule& rule, const QString& text);
    void fill(const std::vector<materials::MaterialRow>& rows, bool shortTextAsDescription = false);

    store::Database& db_;
    std::function<void(int, const QString&)> take_;
    std::vector<int> records_; // the record of each listed row
    QLineEdit *number_, *word_, *shortText_, *longText_;
    QPushButton *numberButton_, *wordButton_, *shortButton_, *longButton_, *takeButton_;
    QPlainTextEdit* memo_;
    ui::StringGrid* grid_;
};

// Windows TForm69 "Personal-Datei" and TForm70 "Maschinen-Datei": every employee or machine in a
// list; "Übernehmen" hands the record of the chosen row over, "Abbruch" closes.
class StaffPickWindow : public QDialog {
    Q_OBJECT
public:
    StaffPickWindow(store::Database& db, LineKind kind, std::function<void(int record)> take,
                    QWidget* parent = nullptr);
    void onTake();
    ui::StringGrid* grid() const { return grid_; }

private:
    std::function<void(int)> take_;
    ui::StringGrid* grid_;
};

} // namespace dailyreports
