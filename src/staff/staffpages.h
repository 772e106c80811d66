#pragma once

#include "staff/stafffile.h"

#include <QWidget>
#include <vector>

class QPushButton;

namespace ui {
class DataGrid;
class DbEdit;
class Navigator;
} // namespace ui

namespace staff {

// The tab pages "Personal" and "Maschinen": a read-only grid over the file, the record's fields
// (read-only until "&Neu" or "&Bearbeiten"), a navigator and the buttons "&Neu", "&Bearbeiten",
// "&Speichern", "&Löschen".
class StaffPage : public QWidget {
    Q_OBJECT
public:
    StaffPage(store::Database& db, StaffKind kind, QWidget* parent = nullptr);

    StaffFile& file() { return file_; }
    ui::DataGrid* grid() const { return grid_; }
    QPushButton* newButton() const { return new_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* deleteButton() const { return delete_; }

    void onRowChosen(); // a grid row was clicked
    void onNew();       // "&Neu"
    void onEdit();      // "&Bearbeiten"
    void onSave();      // "&Speichern"
    void onDelete();    // "&Löschen"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ui::DbEdit* addField(const QString& field, const QString& objectName);
    void setFieldsLocked(bool locked, bool keepNumberLocked = false);
    void buildPersonnel();
    void buildMachines();

    StaffFile file_;
    ui::DataGrid* grid_ = nullptr;
    ui::Navigator* navigator_ = nullptr;
    std::vector<ui::DbEdit*> fields_;
    ui::DbEdit* number_ = nullptr;
    ui::DbEdit* yearCosts_ = nullptr; // "Kosten lfd. Jahr:" of the machine page
    QPushButton* new_;
    QPushButton* edit_;
    QPushButton* save_;
    QPushButton* delete_;
};

} // namespace staff
