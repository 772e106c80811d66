#pragma once

#include "orders/jobstate.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace store {
class Database;
}
namespace store {
class Prompter;
}

namespace orders {

// One row of the customer list of the job-creation window: "SUCH" (KUNDE), "KUNDE" (NAME1), "PLZ",
// "ORT" and the record number.
struct CustomerPick {
    QString key, name, postcode, town;
    int record = 0;
    QStringList cells() const;
};

// The logic of window TForm4 "Auftrag anlegen": finding the customer, taking it (which gives out the
// job number and appends the job record in insert state) and "Übernehmen".
class JobCreation {
public:
    static constexpr int listLimit = 50;

    JobCreation(store::Database& db, store::Prompter& prompter);

    // Leaving the search field with a text: lists the customers from the first key that begins with
    // the text and, when a key equals it in any letter case, asks whether to take that customer.
    struct Search {
        bool found = false; // a key begins with the text; otherwise the list button gets the focus
        std::vector<CustomerPick> rows;
    };
    Search searchFieldLeft(const QString& text);
    // The search-list button: every customer from the first (empty text) or from the first key that
    // begins with the text, at most listLimit.
    std::vector<CustomerPick> listButton(const QString& text);
    // A click on a row of the list with its key.
    void rowClicked(const QString& key);
    // "neu": asks "Neuen Kunden anlegen ?".
    bool askNewCustomer();
    // After window TForm33 reported its flag: with "J" the new customer's key goes into the search
    // field and the customer is offered. Returns the text for the search field ("" when nothing
    // changes it); focusSearch tells that the key was empty.
    QString afterNewCustomer(const QString& flag, bool* focusSearch = nullptr);

    // Taking a customer: gives out the job number, then (when the customer handle stands on that key)
    // appends the job record with the customer's data. Returns whether the job record was created.
    bool take(const QString& key, bool afterNewCustomer);

    // "Übernehmen": writes the three marks and posts the job record.
    void confirm(bool measured, bool titled, bool noVat);

    bool taken() const { return taken_; }
    qint64 jobNumber() const { return jobNumber_; }
    QStringList customerLines() const { return customerLines_; }

private:
    void offer(const QString& key, bool afterNew);
    std::vector<CustomerPick> listFromCurrent();

    store::Database& db_;
    store::Prompter& prompter_;
    bool taken_ = false;
    qint64 jobNumber_ = 0;
    QStringList customerLines_;
};

// "&Neuer Auftrag" on the main window, the parts around the window: the question, the tables, and the
// preparation of the first page for the new job.
bool askNewJob(store::Prompter& prompter);
void openTablesForNewJob(store::Database& db);

struct NewJobMarks {
    bool titled = false;   // "nach Titeln unterteilt" checked and "&Titel" enabled
    bool measured = false; // "Mengen aus Aufmass übernehm."
    bool noVat = false;    // "keine MWSt (gem. § 13b UStG)"
};
// Sets the job state for the new job (the job record is current on the job handle), shows its
// (empty) positions and starts at title 1, position 1.
NewJobMarks prepareNewJob(store::Database& db, JobState& state, qint64 jobNumber);

} // namespace orders
