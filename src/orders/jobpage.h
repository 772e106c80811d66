#pragma once

#include "orders/jobcreation.h"
#include "orders/jobdisplay.h"
#include "orders/jobstate.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace store {
class Database;
}
namespace ui {
class DbEdit;
class NumericEdit;
class StringGrid;
} // namespace ui

namespace orders {

// The job part of the main window's first page "Angebote / Aufträge": the job number field with the
// search and browse buttons, the job header, the sums, the interim and advance invoice boxes and the
// positions grid, with the buttons "&Neuer Auftrag" and "&Titel". The main window hosts it and keeps
// the job state it works on; the position entry and the other job buttons live beside it and follow
// the signals.
//
// Controls by objectName: FnpNumericEdit1 job number, SpeedButton1 "Auftrag vor", SpeedButton2
// "Auftrag zurück", BitBtn1 "Auftrag suchen", BitBtn2 "&Neuer Auftrag", BitBtn7 "&Titel", Edit31 to
// Edit33 the "Kunde:" lines, Edit34 "Objekt:", Edit35 the week, Edit36 the hidden exchange field,
// CheckBox1 "Mengen aus Aufmass übernehm.", CheckBox2 "keine MWSt (gem. § 13b UStG)", CheckBox3
// "nach Titeln unterteilt", DBEdit25 "Summe:", FnpNumericEdit5 "Ertrag:", DBEdit26 to DBEdit28 the
// three dates, FnpNumericEdit6/FnpNumericEdit7 "Anzahl:"/"Summe:" of "Zwischen-Rechnungen",
// FnpNumericEdit8/FnpNumericEdit9 those of "á-cto-Rechnungen", StringAlignGrid2 positions,
// StringAlignGrid6 interim invoices, StringAlignGrid7 advance invoices.
class JobView : public QWidget {
    Q_OBJECT
public:
    JobView(store::Database& db, JobState& state, QWidget* parent = nullptr);

    // Puts the number into the job number field and displays the job as the entry does.
    void showJob(qint64 number, JobEntry entry);
    const JobDisplay& lastDisplay() const { return last_; }
    JobState& state() { return state_; }

    // Handlers, callable from tests as the controls call them.
    void onJobNumberLeft(); // load by number
    void onNextJob();       // "Auftrag vor"
    void onPreviousJob();   // "Auftrag zurück"
    void onSearch();        // "Auftrag suchen": window TForm2
    void onNewJob();        // "&Neuer Auftrag": window TForm4
    void onTitles();        // "&Titel": window TForm8

    // The "Kunde:" lines as shown.
    QStringList customerLines() const;

    // For the position entry that works on this page.
    qint64 jobNumber() const;         // the number in the job number field
    void setJobNumber(qint64 number); // puts it there; nothing is loaded
    ui::StringGrid* positionGrid() const { return positions_; }
    QPushButton* titlesButton() const { return titles_; }
    void showYield(double yield); // "Ertrag:"
    void showStoredYield();       // "Ertrag:" as the shown job's record holds it (MARGE)
    void refreshJobSum();         // "Summe:" read again from the job
    // Empties the page after its job was deleted: number, customer, object, yield and invoice
    // figures and positions; the focus goes to "Auftrag suchen".
    void clearJob();

signals:
    // A job was displayed: the main window enables "&Position neu", "&Drucken", "Auftrag l&öschen",
    // "Auftrag &ändern", "&Aufmass", "Auftrag &kopieren" and "Position &bearbeiten".
    void jobDisplayed(const orders::JobDisplay& display);
    // A new job was created and the page prepared: the main window enables "&Position neu" and
    // "&Aufmass".
    void newJobPrepared(const orders::NewJobMarks& marks);

private:
    void apply(const JobDisplay& d);
    void setCustomerLines(const QStringList& lines);
    // The fields bound to the job handle read again (they show only the job of "Auftrags-Nr").
    void refreshBoundFields();
    // After "&Neuer Auftrag": the head shows the new job's entries and no figures of the job before.
    void showNewJobHead(qint64 number);

    store::Database& db_;
    JobState& state_;
    JobDisplay last_;
    ui::NumericEdit* number_;
    QLineEdit* exchange_;
    QLineEdit* lines_[3];
    QLineEdit* object_;
    QLineEdit* week_;
    QCheckBox* measured_;
    QCheckBox* noVat_;
    QCheckBox* titled_;
    ui::NumericEdit* margin_;
    ui::NumericEdit* interimCount_;
    ui::NumericEdit* interimSum_;
    ui::NumericEdit* advanceCount_;
    ui::NumericEdit* advanceSum_;
    ui::StringGrid* positions_;
    ui::StringGrid* interim_;
    ui::StringGrid* advance_;
    QPushButton* next_;
    QPushButton* previous_;
    QPushButton* titles_;
    QPushButton* search_;
    ui::DbEdit* sum_;
};

} // namespace orders
