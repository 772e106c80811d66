#pragma once

// "Nachtrags-Angebot / -AB erstellen" (TForm47): the supplementary quantities of the shown job's
// positions and the printing of the supplementary quote or order confirmation.

#include "invoicing/supplement.h"

#include <QDate>
#include <QDialog>

class QLineEdit;
class QToolButton;

namespace store {
class Database;
}
namespace ui {
class NumericEdit;
class StringGrid;
} // namespace ui

namespace invoicing {

// Controls by objectName: Edit1 "Auftrags Nr.:", Edit2 "Kunde:", StringAlignGrid1 the positions
// (hidden seventh column: record number), Edit3 "Tit/Pos", Edit4 "Bezeichnung", FnpNumericEdit1 the
// quantity entered, Edit5 the saved supplement of the position, the navigator buttons first, prior,
// next, last, BitBtn3 "Speichern", FnpNumericEdit2 "Summe Nachtrags-Ang./AB:", BitBtn1 "Drucken",
// BitBtn2 "Abbruch".
class SupplementWindow : public QDialog {
    Q_OBJECT
public:
    SupplementWindow(store::Database& db, qint64 job, const QString& heading, const FinalOptions& additions,
                     const QDate& today, QWidget* parent = nullptr);

    void choose(int row); // a click on a list row (1 = first position)
    void onNext();        // the navigator's next button
    void onSave();
    void onPrint();
    const SupplementQuantities& quantities() const { return quantities_; }

private:
    void show(int index);

    store::Database& db_;
    qint64 job_;
    QString heading_;
    FinalOptions additions_;
    QDate today_;
    std::vector<SupplementRow> rows_;
    SupplementQuantities quantities_;
    int current_ = -1; // index into rows_
    ui::StringGrid* grid_;
    QLineEdit* titlePosition_;
    QLineEdit* text_;
    ui::NumericEdit* entry_;
    QLineEdit* saved_;
    ui::NumericEdit* sum_;
    QPushButton* save_;
};

} // namespace invoicing
