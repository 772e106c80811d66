#pragma once

// The list windows of the quote and order boxes: TForm63 "Liste offener Angebote" and TForm62 "Liste
// vorhandene Aufträge", with the jobs of the range, "Zusammenstellung" and the printout TForm64.

#include "evaluations/joblists.h"

#include <QDialog>

class QPushButton;

namespace store {
class Database;
}
namespace ui {
class NumericEdit;
class StringGrid;
} // namespace ui

namespace evaluations {

class JobListWindow : public QDialog {
    Q_OBJECT
public:
    JobListWindow(store::Database& db, JobListKind kind, const JobRange& range, QWidget* parent = nullptr);

    const JobList& list() const { return list_; }
    ui::StringGrid* grid() const { return grid_; }
    // "Drucken": the list as shown, directly on the printer.
    void onPrint();

private:
    store::Database& db_;
    JobList list_;
    ui::StringGrid* grid_;
    ui::NumericEdit* count_;
    ui::NumericEdit* amount_;
    ui::NumericEdit* margin_;
    ui::NumericEdit* invoiced_;
    ui::NumericEdit* remaining_;
    QPushButton* print_;
};

} // namespace evaluations
