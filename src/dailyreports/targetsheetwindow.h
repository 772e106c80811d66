#pragma once

#include "dailyreports/targetsheet.h"

#include <QDialog>
#include <memory>

class QLabel;

namespace store {
class Database;
}
namespace ui {
class DateField;
class NumericEdit;
class StringGrid;
} // namespace ui

namespace dailyreports {

// Window TForm58 "Tagesrapport erfassen (Soll)" for the job shown on the first page. Controls by
// objectName: DateTimePicker1 "Datum:", Edit1 "Auftrag:", Edit2 "Kunde:", StringAlignGrid1
// "Personal", StringAlignGrid2 "Maschinen", StringAlignGrid3 "Material", FnpNumericEdit1 "Menge
// ändern:" (shown while a planned quantity is typed), BitBtn1 "Drucken", BitBtn2 "Abbrechen".
class TargetSheetWindow : public QDialog {
    Q_OBJECT
public:
    TargetSheetWindow(store::Database& db, qint64 job, const QDate& today, QWidget* parent = nullptr);
    TargetSheet& sheet() { return *sheet_; }

    void onDateChanged();
    void onPerson(int row);
    void onMachine(int row);
    void onMaterial(int row);
    void onQuantityLeft();
    // "Drucken": the day's lines follow the marks, the sheet is printed directly, the window closes.
    void onPrint();

private:
    void refill();

    store::Database& db_;
    std::unique_ptr<TargetSheet> sheet_;
    QDate today_;
    ui::DateField* date_;
    ui::StringGrid *people_, *machines_, *materials_;
    ui::NumericEdit* quantity_;
    QLabel* quantityLabel_;
    int quantityRow_ = 0;
};

// Gives the print program's entry "Tages-Rapport (SOLL)" its window; the main window calls it
// once, beside the print program's own windows.
void registerDailyReportWindows();

} // namespace dailyreports
