#pragma once

#include "invoicing/duplicate.h"
#include "store/auditlog.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace store {
class SideHandle;
}
namespace ui {
class DataGrid;
class DbEdit;
class DbMemo;
class NumericEdit;
class StringGrid;
} // namespace ui

namespace invoicing {

// Where a duplicate goes: the preview (titled and untitled duplicates, printed from there) or
// straight to the printer (advance-payment duplicates). Tests replace them.
// Where a duplicate goes; each returns whether it was printed (a preview closed without printing was
// not), since only a duplicate printed is logged in the archive ("Duplikat gedruckt").
struct DuplicateOutput {
    std::function<bool(const report::PageModel&, const QString& title)> preview;
    std::function<bool(const report::PageModel&, const Duplicate&)> direct;
};
DuplicateOutput standardDuplicateOutput(store::Database& db, QWidget* parent);

// TForm48 "Duplikat-Rechnung": the copy of a booked invoice with its address and lines, and
// "Drucken" for the duplicate. A duplicate is a copy of what was booked: the address and the texts of
// the lines may be corrected in the copy, its quantities, prices and amounts never. Reads and writes
// the copy through handles of its own; the job is only read.
class DuplicateWindow : public QDialog {
    Q_OBJECT
public:
    // An invoice number without a copy tells the user and leaves the window without content
    // (found() is false); the caller does not show it.
    DuplicateWindow(store::Database& db, qint64 number, QWidget* parent = nullptr);
    ~DuplicateWindow() override;

    bool found() const { return duplicate_.has_value(); }
    void setOutput(DuplicateOutput output) { output_ = std::move(output); }

    // Handlers, callable from tests as the controls call them.
    void onEditAddress();   // Button4
    void onSaveAddress();   // Button5
    void onLineChosen();    // a cell of the line grid
    void onEditLine();      // Button1: the line's text
    void onSaveLine();      // Button2
    void onPrint();         // BitBtn1
    void onEInvoice();      // BitBtn3: the e-invoice of the booked invoice again
    void reject() override;

private:
    void buildOrderTab(QWidget* tab);
    void buildLinesTab(QWidget* tab);
    void showTotals();
    void setAddressLocked(bool locked);
    void setLineLocked(bool locked);
    void discardEdits();

    store::Database& db_;
    qint64 number_;
    std::optional<Duplicate> duplicate_;
    std::unique_ptr<store::SideHandle> head_, lines_;
    bool editingLine_ = false;
    DuplicateOutput output_;
    store::FieldValues addressBefore_; // the copy head's address when its correction began
    store::FieldValues lineBefore_;    // the line's texts when their correction began
    std::vector<ui::DbEdit*> address_;
    std::vector<ui::DbEdit*> lineFields_;
    ui::DbMemo* lineText_ = nullptr;
    ui::NumericEdit* total_ = nullptr;
    ui::NumericEdit* settled_ = nullptr;
    ui::StringGrid* titles_ = nullptr;
    ui::StringGrid* settlements_ = nullptr;
    ui::DataGrid* lineGrid_ = nullptr;
    QRadioButton* reverseCharge_ = nullptr;
    QRadioButton* retention_ = nullptr;
    QPushButton* editAddress_ = nullptr;
    QPushButton* saveAddress_ = nullptr;
    QPushButton* editLine_ = nullptr;
    QPushButton* saveLine_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* einvoice_ = nullptr;
    QComboBox* einvoiceForm_ = nullptr;
};

} // namespace invoicing
