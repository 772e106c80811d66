#pragma once

// The windows of the print program: "Druckprogramm" (TForm13) and the question for the time of
// service (TForm65).

#include "invoicing/printprogram.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QRadioButton;

namespace store {
class Database;
}

namespace invoicing {

// The windows of the entries that are no job document ("Nachtrags-Angebot", "Abschlags-Rechnung",
// "Teil-Rechnung", "Blankett", "Tages-Rapport (SOLL)"), each set by the part of the program that
// builds it. An entry without a window tells the user so.
// The window returns what it booked (nothing when it booked nothing), so that the main window can add
// the open item to its total.
using EntryWindow = std::function<std::optional<Booked>(store::Database& db, qint64 job, const FinalOptions& additions,
                                                         const QDate& today, QWidget* parent)>;
void setEntryWindow(const QString& entry, EntryWindow open);
// Sets the windows of the entries that invoicing builds itself ("Abschlags-Rechnung",
// "Teil-Rechnung"). The main window calls it once.
void registerInvoicingWindows();

// Prints a document directly with the progress window "Drucken" (a PDF file in the data folder's
// "Ausdrucke" where there is no printer, and the user is told where); true when it reached the
// printer or the file. Every window of invoicing prints through it.
bool printDocument(store::Database& db, const report::PageModel& model, const QString& kind, qint64 number,
                   const QDate& today, QWidget* parent);
// The same for an invoice that is to be booked: a PDF file is written as a draft until the booking
// (see issue.h), and where it lies is told once the booking is decided.
report::PrintOutcome printInvoice(store::Database& db, const report::PageModel& model, const QString& kind,
                                  qint64 number, const QDate& today, QWidget* parent);
// Tests send the documents elsewhere (the kind is the document's heading); an empty function restores
// the printer.
using DocumentOutput = std::function<bool(const report::PageModel& model, const QString& kind)>;
void setDocumentOutputForTests(DocumentOutput output);

// "Zu den Pflichtangaben einer Rechnung gehört …": the time of service, which only "ok" closes.
class ServiceTimeWindow : public QDialog {
    Q_OBJECT
public:
    explicit ServiceTimeWindow(QWidget* parent = nullptr);
    QString statement() const;
    QPlainTextEdit* memo() const { return memo_; }
    void onOk();

protected:
    void reject() override {} // no way out but "ok"

private:
    QPlainTextEdit* memo_;
};

// "Druckprogramm": the document list (ComboBox1), the additions for invoices (RadioButton1
// retention notice, RadioButton2 reverse charge, CheckBox1 labour), the form of a final invoice
// (ComboBoxERechnung: paper, PDF with e-invoice, XRechnung file), "Drucken" (BitBtn1) and
// "Schließen" (BitBtn2). The window closes after every "Drucken".
class PrintProgramWindow : public QDialog {
    Q_OBJECT
public:
    PrintProgramWindow(store::Database& db, qint64 job, const QDate& today, QWidget* parent = nullptr);

    void onPrint();
    const PrintResult& result() const { return result_; }
    FinalOptions additions() const;

    // Where the documents go; the default prints directly (a PDF file in the data folder where
    // there is no printer). Tests put their own target here.
    static void setOutputForTests(std::function<bool(const report::PageModel&, const JobDocument&)> output);

private:
    store::Database& db_;
    PrintProgram program_;
    QDate today_;
    PrintResult result_;
    QComboBox* list_;
    QRadioButton* retention_;
    QRadioButton* reverseCharge_;
    QCheckBox* labour_;
    QComboBox* delivery_; // paper, PDF with e-invoice, XRechnung file: the customer's own choice first
};

} // namespace invoicing
