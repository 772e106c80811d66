#pragma once

// "Zwischen-Rechnung erstellen" (TForm19): the job's unsettled advance-payment invoices, its
// positions with what was delivered, what is left and what to deliver now, the edit row with
// "Speichern" and the navigator, the sum, "Drucken" and "Abbruch".

#include "invoicing/interim.h"

#include <QDialog>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace store {
class SideHandle;
}
namespace ui {
class Navigator;
class NumericEdit;
class StringGrid;
} // namespace ui

namespace invoicing {

class InterimWindow : public QDialog {
    Q_OBJECT
public:
    InterimWindow(store::Database& db, qint64 job, const FinalOptions& additions, const QDate& today,
                  QWidget* parent = nullptr);
    ~InterimWindow() override;

    // A click on a data row of the position grid (rows from 1).
    void chooseRow(int row);
    // Leaving "Liefern".
    void onDeliverLeft();
    void onSave();
    void onPrint();
    // "Abbruch", the close box and Escape.
    void reject() override;

    const InterimPrintResult& result() const { return result_; }

    // Opens the window modally for the print program's entry "Teil-Rechnung"; returns what it
    // booked.
    static std::optional<Booked> open(store::Database& db, qint64 job, const FinalOptions& additions,
                                      const QDate& today, QWidget* parent);


private:
    void fillPositions();
    void showSum();
    void onNavigated();
    int gridRowOfRecord(int record) const;

    store::Database& db_;
    InterimEntry entry_;
    FinalOptions additions_;
    QDate today_;
    InterimPrintResult result_;
    int current_ = 0; // the chosen grid row, 0 for none
    std::unique_ptr<store::SideHandle> navigated_;

    QCheckBox* settle_;
    ui::StringGrid* advances_;
    ui::StringGrid* positions_;
    QLineEdit* title_;
    QLineEdit* position_;
    QLineEdit* text_;
    ui::NumericEdit* quantity_;
    ui::NumericEdit* delivered_;
    ui::NumericEdit* rest_;
    ui::NumericEdit* deliver_;
    QPushButton* save_;
    ui::Navigator* navigator_;
    ui::NumericEdit* sum_;
    ui::NumericEdit* net_;
    ui::NumericEdit* vat_;
    ui::NumericEdit* gross_;
    ui::NumericEdit* ordinal_;
};

} // namespace invoicing
