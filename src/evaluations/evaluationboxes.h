#pragma once

// The boxes of the page "Auswertungen" that belong to the evaluations: "Rechnungsausgangs-Liste",
// "Nach-Kalkulation", "Liste Angebote" and "Liste offene Aufträge". Each box reads through handles of
// its own; none of them moves the job the first page shows.

#include "evaluations/joblists.h"
#include "evaluations/registerlist.h"

#include <QGroupBox>
#include <functional>

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace store {
class Database;
}
namespace ui {
class DateField;
class NumericEdit;
}

namespace evaluations {

// "Rechnungsausgangs-Liste": "für:" (RegisterFor), "vom:"/"bis:" (DateTimePicker1/2), "Kunde:"
// (RegisterCustomer) with its search button (RegisterCustomerSearch), "Auf.-Nr.:" (RegisterJob) and
// "Drucken" (BitBtn46), which prints the list directly (TForm29).
class RegisterListBox : public QGroupBox {
    Q_OBJECT
public:
    RegisterListBox(store::Database& db, QWidget* parent = nullptr);

    void onChoice();         // leaving or clicking "für:"
    void onCustomerSearch(); // the customer window puts the chosen key into "Kunde:"
    void onPrint();          // BitBtn46

private:
    RegisterSelection selection() const;
    void showFieldsFor(RegisterSelection s);
    void enablePrint(bool focus);

    store::Database& db_;
    QComboBox* choice_;
    ui::DateField* from_;
    ui::DateField* to_;
    QLabel* customerLabel_;
    QLineEdit* customer_;
    QPushButton* customerSearch_;
    QLabel* jobLabel_;
    ui::NumericEdit* job_;
    QPushButton* print_;
};

// "Nach-Kalkulation": "Auftrag"/"Zeitraum" (RadioButtonAuftrag, RadioButtonZeitraum), "Auftrag:"
// (NachkalkAuftrag) with its search button (NachkalkSuche), "Kunde:" (NachkalkKunde, read-only),
// "von"/"bis" (DateTimePicker3/4) and "Drucken" (NachkalkDrucken). A job is printed directly; a
// period is run into KALKULA.dbf and shown in the preview (TForm46).
class PostCalculationBox : public QGroupBox {
    Q_OBJECT
public:
    PostCalculationBox(store::Database& db, QWidget* parent = nullptr);

    void onJobChosen();
    void onPeriodChosen();
    void onJobLeft();
    void onJobSearch();
    void onPrint();

private:
    // Shows the job's customer; false when there is no such job.
    bool showCustomer(qint64 job);
    void printJob();
    void runAndShowPeriod();

    store::Database& db_;
    QRadioButton* byJob_;
    QRadioButton* byPeriod_;
    ui::NumericEdit* job_;
    QPushButton* jobSearch_;
    QLineEdit* customer_;
    QLineEdit* exchange_; // where the job search window puts its number
    ui::DateField* from_;
    ui::DateField* to_;
    QPushButton* print_;
};

// "Liste Angebote" (RadioGroup3, BitBtn76) and "Liste offene Aufträge" (RadioGroup4, BitBtn77): the
// mode, the range the jobs offer and "Anzeigen", which opens the list window (TForm63 / TForm62).
class JobListBox : public QGroupBox {
    Q_OBJECT
public:
    JobListBox(store::Database& db, JobListKind kind, QWidget* parent = nullptr);

    void onMode(RangeMode mode); // clicking an item of the choice
    void onShow();               // "Anzeigen"
    // The range "Anzeigen" lists: the date item gives date mode; the week item, or no item at all,
    // week mode with the week fields.
    JobRange range() const;

private:
    store::Database& db_;
    JobListKind kind_;
    QButtonGroup* modes_;
    QRadioButton* byDate_;
    QRadioButton* byWeek_;
    QFrame* frame_;
    QLabel* title_;
    ui::DateField* fromDate_;
    ui::DateField* toDate_;
    ui::NumericEdit* fromWeek_;
    ui::NumericEdit* toWeek_;
    QPushButton* show_;
};

// "Export für die Betriebsprüfung": the booked data of a period ("von"/"bis") as CSV files with
// index.xml for a tax audit (writeAuditExport), into a folder the user chooses.
class AuditExportBox : public QGroupBox {
    Q_OBJECT
public:
    AuditExportBox(store::Database& db, QWidget* parent = nullptr);

    // Asks for the folder of the export; "" when the user gave none. A test replaces it.
    std::function<QString()> askFolder;
    void onExport();

private:
    store::Database& db_;
    ui::DateField* from_;
    ui::DateField* to_;
    QPushButton* export_;
};

} // namespace evaluations
