#pragma once

// "Abschlag anfordern" (TForm18): the request of an advance payment for a job, opened by the print
// program for "Abschlags-Rechnung".

#include "invoicing/advance.h"

#include <QDialog>
#include <optional>

namespace store {
class Database;
}
namespace ui {
class NumericEdit;
class StringGrid;
} // namespace ui

namespace invoicing {

// Controls by objectName: Edit1 "Kunde", Edit2 "Auftrag", Edit3 "Auftr.-Summe", FnpNumericEdit1
// "Sum.b.Abschl.", StringAlignGrid1 the earlier requests, FnpNumericEdit2 "Heutige
// Abschlags-Anforderung:", BitBtn1 "Drucken", BitBtn2 "Abbrechen".
class AdvanceWindow : public QDialog {
    Q_OBJECT
public:
    AdvanceWindow(store::Database& db, qint64 job, const FinalOptions& additions, const QDate& today,
                  QWidget* parent = nullptr);

    const AdvanceRequest& request() const { return request_; }
    const std::optional<Booked>& booked() const { return booked_; }
    void onPrint();

protected:
    void showEvent(QShowEvent* event) override;

private:
    store::Database& db_;
    AdvanceRequest request_;
    FinalOptions additions_;
    QDate today_;
    std::optional<Booked> booked_;
    ui::NumericEdit* amount_;
    bool told_ = false;
};

// Opens the window modally for a job; returns what it booked.
std::optional<Booked> requestAdvance(store::Database& db, qint64 job, const FinalOptions& additions,
                                     const QDate& today, QWidget* parent);

} // namespace invoicing
