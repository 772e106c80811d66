#pragma once

// "Blankett schreiben" (TForm21): a blank form to any recipient with the job's positions, all or a
// chosen few.

#include "invoicing/blankform.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace store {
class Database;
}
namespace ui {
class StringGrid;
}

namespace invoicing {

// Controls by objectName: Edit1 to Edit4 the recipient ("Anrede:", "Name:", "Strasse:", "PLZ / Ort:"),
// CheckBox1 "Positionen auswählen", StringAlignGrid1 the positions (hidden seventh column: record
// number), Edit5 "Anf.-Text:", Edit6 "End-Text:", BitBtn1 "Drucken", BitBtn2 "Abrechen".
class BlankFormWindow : public QDialog {
    Q_OBJECT
public:
    BlankFormWindow(store::Database& db, qint64 job, const QDate& today, QWidget* parent = nullptr);

    void choose(int row); // a click on a list row: chooses the position or takes the choice back
    void onPrint();

private:
    store::Database& db_;
    qint64 job_;
    QDate today_;
    std::set<int>& chosen_;
    QLineEdit* address_[4];
    QCheckBox* select_;
    ui::StringGrid* grid_;
    QLineEdit* opening_;
    QLineEdit* closing_;
};

} // namespace invoicing
