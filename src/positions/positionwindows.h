#pragma once

#include "positions/calculation.h"
#include "positions/entry.h"
#include "positions/jobedit.h"

#include <QDialog>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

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

namespace positions {

// Window TForm7 "Kalkulation Position" over the current position record (main handle of
// POSITION.DBF). Controls by objectName: FnpNumericEdit1 "Vorgabe je Einheit", FnpNumericEdit2
// "Stunden-Lohn", the grid of numeric fields FnpNumericEdit3 to FnpNumericEdit37 as the rows
// "Lohn", "Material", "Maschinen", "Fremdleistungen", "Gesamt" name them; the read-only header
// DBEditTIT_NR, DBEditPOSITION ("Tit./Pos."), DBEditTEXT_NR ("Mat./Text-Nr"), DBMemoTEXT ("Text");
// BitBtnUebernehmen "&Übernehmen", BitBtnAbbrechen "&Abbrechen".
class CalculationWindow : public QDialog {
    Q_OBJECT
public:
    explicit CalculationWindow(store::Database& db, QWidget* parent = nullptr);

    Calculation& calculation() { return calc_; }
    ui::NumericEdit* field(int number) const; // FnpNumericEdit<number>

    // Leaving FnpNumericEdit<number>: its exit rule, then every field shows the working values.
    void fieldLeft(int number);
    void onTakeOver(); // "&Übernehmen"
    void onCancel();   // "&Abbrechen"

private:
    void showValues();

    store::Database& db_;
    Calculation calc_;
    std::map<int, ui::NumericEdit*> fields_;
};

// Window TForm12 "Auftrag bearbeiten" on the shown job record, which stays in edit state while the
// window is open. Controls by objectName: the bound fields DBEditNR, DBEditKUNDE, DBEditOBJEKT,
// DBEditOBJEKT2, DBEditZA_BED, DBEditKW, DBMemoZU_TEXT, DBEditL_NAME, DBEditL_STRASSE, DBEditL_PLZ,
// DBEditL_ORT, DBEditANG_DAT, DBEditAUF_DAT, DBEditRE_DAT, DBMemoAUSFUEHR; CheckBoxAufmass "Aufmass",
// CheckBoxTitel "Titel", CheckBoxMwst "o.MWSt (§13b)"; in "Gesamt-Kalkulation ändern"
// FnpNumericEditAufschlag, FnpNumericEditAbschlag, BitBtnAusfuehrenProzent, FnpNumericEditAlteSumme
// (read-only), FnpNumericEditNeueSumme, BitBtnAusfuehrenEuro; BitBtnUebernehmen "Übernehmen",
// BitBtnAbbrechen "Abbrechen".
class JobEditWindow : public QDialog {
    Q_OBJECT
public:
    JobEditWindow(store::Database& db, qint64 jobNumber, QWidget* parent = nullptr);

    void onRepriceByPercent(); // "Ausführen" under "Auf-/Abschlag in %"
    void onRepriceToTotal();   // "Ausführen" under "Auf-/Abschlag in €"
    void onConfirm();          // "Übernehmen"
    void onCancel();           // "Abbrechen"

signals:
    // A repricing changed the job's positions: the page lists them again.
    void positionsRepriced(const std::vector<QStringList>& rows);

protected:
    void reject() override; // closing the window is "Abbrechen"

private:
    void editAgain();

    store::Database& db_;
    qint64 job_;
    QCheckBox *measured_, *titled_, *noVat_;
    ui::NumericEdit *markup_, *discount_, *oldTotal_, *newTotal_;
};

// Window TForm35 "Auftrag kopieren": the customer of a copied job, laid out as the creation window
// TForm4. Controls by objectName: Edit1 search field, BitBtn1 search list, BitBtn2 "neu",
// StringAlignGrid1 customers, DBEdit1 "Objekt", DBEdit2 second object line, DBEdit3 "Zahlung",
// DBEdit4 "KW", DBMemo1 "Zusatztext", DBEdit5 to DBEdit8 "Name", "Strasse", "PLZ / Ort",
// CheckBox1 "Aufmass", CheckBox2 "Titel", CheckBox3 "Keine MWSt", BitBtn3 "Übernehmen",
// BitBtn4 "Abbrechen".
class JobCopyWindow : public QDialog {
    Q_OBJECT
public:
    JobCopyWindow(store::Database& db, qint64 newJob, QWidget* parent = nullptr);

    CopyCustomer& customer() { return customer_; }

    void onSearchFieldLeft();
    void onListButton();
    void onRow(int row);
    void onNewCustomer();
    void onConfirm();
    void onCancel();

signals:
    void customerTaken(const QStringList& customerLines);

protected:
    void reject() override; // closing the window is "Abbrechen"

private:
    void afterTaking();

    store::Database& db_;
    CopyCustomer customer_;
    QLineEdit* search_;
    ui::StringGrid* grid_;
    ui::DbEdit* object_;
    QCheckBox *measured_, *titled_, *noVat_;
    QPushButton* confirm_;
};

// Window TForm55: the number of a position inserted between others. Controls by objectName:
// DBEditPOSITION (bound to POSITION of the inserted record), BitBtnOK "OK".
class InsertPositionWindow : public QDialog {
    Q_OBJECT
public:
    InsertPositionWindow(store::Database& db, PositionEntryLogic& logic, int record,
                         QWidget* parent = nullptr);
    void onOk();

private:
    PositionEntryLogic& logic_;
    int record_;
    ui::DbEdit* number_;
};

} // namespace positions
