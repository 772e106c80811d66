#pragma once

#include <QWidget>

class QPushButton;

namespace store {
class Database;
}
namespace ui {
class NumericEdit;
}

namespace app {

// "Auswertungen" (sub-page of "Sonstiges"): one box per list or printout of the firm's figures. The
// boxes of the register list, the post-calculation and the quote and order lists come from
// evaluations (evaluationboxes.h); "Duplikat-Rechnung" prints an invoice again.
class EvaluationsPage : public QWidget {
    Q_OBJECT
public:
    EvaluationsPage(store::Database& db, QWidget* parent = nullptr);

    // "Drucken" of "Duplikat-Rechnung" (BitBtn71): the duplicate window for the number typed in
    // FnpNumericEdit12; without a copy of that number the user is told and the button waits until
    // the field is left again.
    void onDuplicatePrint();
    // The customer page's invoice list: the number goes into the field and the window opens.
    void openDuplicate(qint64 invoiceNumber);

private:
    store::Database& db_;
    ui::NumericEdit* duplicateNumber_;
    QPushButton* duplicatePrint_;
};

} // namespace app
