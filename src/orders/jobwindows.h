#pragma once

#include "orders/jobcreation.h"
#include "orders/titles.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace store {
class Database;
}
namespace ui {
class DbEdit;
class StringGrid;
} // namespace ui

namespace orders {

// Parts both windows that take a job's data (TForm4 for a new job, TForm35 for a copy) are built of.
// The list of found customers (search word, name, postcode, town; record number hidden).
ui::StringGrid* makeCustomerList(QWidget* parent);
// The job's object and payment fields (grid rows 0 to 3) and, after the window's own rows 4 to 7,
// its delivery address (rows 8 to 10); each field made with edit(objectName, field), in the order
// Tab moves through them. addJobFields returns the object field.
using JobFieldMaker = std::function<ui::DbEdit*(const char* name, const QString& field)>;
ui::DbEdit* addJobFields(QGridLayout* form, QWidget* parent, const JobFieldMaker& edit);
void addDeliveryAddress(QGridLayout* form, QWidget* parent, const JobFieldMaker& edit);

// Controls of the windows below, by objectName:
//   TForm2 "Auftrag suchen": Edit1 customer key, BitBtn1 customer picker, StringAlignGrid1 jobs,
//     StringAlignGrid2 positions, BitBtn2 "Übernehmen", BitBtn3 "Abbrechen".
//   TForm3 "Kunde suchen": Edit1 search text, StringAlignGrid1 customers, BitBtn1 "Übernehmen",
//     BitBtn2 "Abbrechen".
//   TForm4 "Auftrag anlegen": Edit1 search text, BitBtn1 search list, BitBtn2 "neu", StringAlignGrid1
//     customers, DBEdit1/DBEdit2 "Objekt", DBEdit3 "Zahlung", DBEdit4 "KW", CheckBox1 "Aufmass",
//     CheckBox2 "Titel", CheckBox3 "Keine MWSt", DBMemo1 "Zusatztext", DBEdit5 "Name", DBEdit6
//     "Strasse", DBEdit7/DBEdit8 "PLZ / Ort", BitBtn3 "Übernehmen", BitBtn4 "Abbrechen", Edit2 the
//     hidden flag that TForm33 sets.
//   TForm8 "TITEL": DBEdit1 "Auftrag-Nr", DBEdit2 "Kunde", DBEdit3 "Objekt", StringAlignGrid1 titles,
//     DBEdit4 "Tit-Nr", DBEdit5 "Text", BitBtn1 "&neu", BitBtn2 "&bearbeiten", BitBtn3 "&speichern",
//     BitBtn4 "&löschen", BitBtn5 "&ENDE".

// Window TForm3 "Kunde suchen": picks a customer by name; "Übernehmen" writes the customer's key into
// the target field (the search field of TForm2).
class CustomerSearchWindow : public QDialog {
    Q_OBJECT
public:
    CustomerSearchWindow(store::Database& db, QLineEdit* target, QWidget* parent = nullptr);

    void onSearchFieldLeft();
    void onSearchFieldClicked();
    void onTake();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(bool withStreet);

    store::Database& db_;
    QPointer<QLineEdit> target_;
    QLineEdit* search_;
    ui::StringGrid* grid_;
};

// Window TForm2 "Auftrag suchen": the jobs of a customer with the positions of one of them;
// "Übernehmen" writes the chosen job number into the exchange field the caller gives.
class JobSearchWindow : public QDialog {
    Q_OBJECT
public:
    JobSearchWindow(store::Database& db, QLineEdit* exchange, QWidget* parent = nullptr);

    void onSearchFieldLeft();
    void onPicker();
    void onJobRow(int row);
    void onTake();

private:
    void listJobs();
    void listPositions(qint64 job);

    store::Database& db_;
    QPointer<QLineEdit> exchange_;
    QLineEdit* search_;
    ui::StringGrid* jobs_;
    ui::StringGrid* positions_;
    QPushButton* take_;
};

// Window TForm4 "Auftrag anlegen".
class JobCreateWindow : public QDialog {
    Q_OBJECT
public:
    JobCreateWindow(store::Database& db, QWidget* parent = nullptr);
    JobCreation& creation() { return *creation_; }

    void onSearchFieldLeft();
    void onListButton();
    void onRow(int row);
    void onNewCustomer();
    void onConfirm();
    void onCancel();

signals:
    // A customer was taken: the main window shows the new number and the customer lines.
    void customerTaken(qint64 jobNumber, const QStringList& customerLines);

protected:
    void reject() override; // closing the window is "Abbrechen"

private:
    void showList(const std::vector<CustomerPick>& rows);
    void afterTaking();

    store::Database& db_;
    std::unique_ptr<JobCreation> creation_;
    QLineEdit* search_;
    QLineEdit* flag_;
    QPushButton* listButton_;
    QPushButton* confirm_;
    ui::StringGrid* grid_;
    QCheckBox* measured_;
    QCheckBox* titled_;
    QCheckBox* noVat_;
    ui::DbEdit* object_;
};

// Window TForm8 "TITEL": the titles of the shown job.
class TitleWindow : public QDialog {
    Q_OBJECT
public:
    TitleWindow(store::Database& db, qint64 jobNumber, QWidget* parent = nullptr);

    void onNew();
    void onEdit();
    void onSave();
    void onDelete();

private:
    void refill(const std::vector<Titles::Row>& rows);
    void setFieldsEnabled(bool on);

    store::Database& db_;
    std::unique_ptr<Titles> titles_;
    ui::StringGrid* grid_;
    ui::DbEdit* number_;
    ui::DbEdit* text_;
    QPushButton* new_;
    QPushButton* save_;
};

} // namespace orders
