#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace store {
class Database;
}
namespace store {
class Prompter;
}

namespace customers {

// Keys of customers are compared after trimming blanks on both sides.
inline bool sameKey(const QString& a, const QString& b) {
    return a.trimmed() == b.trimmed();
}


// Limits of the lists of the customer page.
inline constexpr int customerListLimit = 500;
inline constexpr int jobListLimit = 100;
inline constexpr int invoiceListLimit = 100;

// One row of the customer list: "Suchwort", "Name", "PLZ", "Ort", "Strasse" and the record number.
struct CustomerRow {
    QString key, name, postcode, town, street;
    int record = 0;
    QStringList cells() const; // the six cells of the grid row
};

// One row of a customer's job list: "Nr", "Angebot", "Auftrag", "Rechnung", "Betrag €",
// "Abschlag €", "Teil-Rechnung.€" and the record number of the job.
struct JobRow {
    qint64 number = 0;
    QDate quoteDate, orderDate, invoiceDate;
    double total = 0;
    double advance = 0; // register records of the job that are not interim invoices
    double interim = 0; // register records of kind "Z"
    int record = 0;
    QStringList cells() const;
};

// One row of a customer's invoice list: "Auftr.-Nr", "Datum", "Re-Nr", "Netto €", "MWSt €",
// "Brutto €", "Art" and the record number of the register record.
struct InvoiceRow {
    qint64 job = 0;
    QDate date;
    qint64 number = 0;
    double net = 0, vat = 0, gross = 0;
    QString kind; // "R", "Z" or "A"
    int record = 0;
    QStringList cells() const;
};

// How a search text finds its customer: the search button matches the beginning of the key with the
// letters as typed; leaving the search field matches the whole key in any letter case.
enum class SearchMode { Prefix, WholeKey };

struct CustomerSearch {
    bool found = false;
    std::vector<CustomerRow> customers;
    // Row count the customer list gets (headings included); 0 leaves the count as it is (the list
    // was filled to its limit before the end of the table).
    int customerRowCount = 1;
    std::vector<JobRow> jobs;
    int jobRowCount = 1;
};

// The customer search of the page: cancels a pending change of the customer record, locates the
// trimmed text in KUNDE (the customer handle stands on the found customer), lists the customers from
// there in key order and the jobs whose customer key equals the text, newest first.
CustomerSearch searchCustomers(store::Database& db, const QString& text, SearchMode mode);

// Customers from the customer handle's current record on, in key order, at most limit rows. atEnd
// tells whether the end of the table was reached.
std::vector<CustomerRow> listCustomersFromCurrent(store::Database& db, int limit, bool* atEnd = nullptr);

// The jobs whose trimmed KUNDE equals the trimmed key, from the last job backwards, with the advance
// and interim sums of each from the whole invoice register.
std::vector<JobRow> jobsOfCustomer(store::Database& db, const QString& key, int limit = jobListLimit);
// The register records whose trimmed KUNDE equals the trimmed key, from the last backwards.
std::vector<InvoiceRow> invoicesOfCustomer(store::Database& db, const QString& key,
                                           int limit = invoiceListLimit);

// A click on a row of the customer list: makes the customer with that record number current and lists
// its jobs and invoices. found is false (and the lists empty) when the record no longer exists.
struct CustomerChoice {
    bool found = false;
    QString key;
    std::vector<JobRow> jobs;
    std::vector<InvoiceRow> invoices;
    // Row counts of the two lists (headings included); 0 leaves a count as it is (the list was
    // filled to its limit before the beginning of the table).
    int jobRowCount = 1;
    int invoiceRowCount = 1;
};
CustomerChoice chooseCustomer(store::Database& db, int record);

// A click on a row of the job list: makes the job with that record number current and gives its
// number, 0 when the record no longer exists.
qint64 chooseJob(store::Database& db, int record);
// A click on a row of the invoice list: the invoice number of that register record, 0 when none.
qint64 chooseInvoice(store::Database& db, int record);

// "&Neu": cancels a pending change and appends an empty customer record in insert state.
void newCustomer(store::Database& db);
// "&Speichern": posts the customer record.
void saveCustomer(store::Database& db);

// "&speichern" of TForm66: posts the customer record being edited. When its key was changed, every
// record that names the customer by the old key is given the new one in the same transaction as
// the customer record (jobs, invoice register, open items, invoice-copy heads, the last
// post-calculation and the e-invoice settings), so all of it stays with the customer.
// A key that another customer carries, or an empty key where there was one, is refused with a
// message and nothing is written (the record stays in edit state for the correction). When another
// customer still carries the old key, its records are left as they are: they may be that
// customer's. Returns whether the record was saved; carried, when given, counts the records that
// got the new key. afterEachWrite, when set, is called after every record written (a test breaks
// off the change with it).
bool saveEditedCustomer(store::Database& db, store::Prompter& prompter, const QString& oldKey,
                        int* carried = nullptr, const std::function<void()>& afterEachWrite = {});

// The tables the deletion of a customer touches, in the order it works on them.
struct DeletionCounts {
    int customers = 0, jobs = 0, positions = 0, titles = 0, invoices = 0, copies1 = 0, copies2 = 0,
        copies3 = 0, openItems = 0;
};

// "&Löschen": asks "Kunde <key> löschen ?" and, when jobs or invoices refer to the customer, asks the
// second question; on Yes to every question deletes the current customer and everything that refers
// to its key (jobs with their positions and titles, invoice register, the three invoice-copy tables,
// open items) in one transaction, so that an error in between leaves every table as it was. Returns
// whether anything was deleted. afterEachDeletion, when set, is called after every deleted record
// (a test uses it to break off the cascade in the middle).
bool deleteCustomer(store::Database& db, store::Prompter& prompter, DeletionCounts* counts = nullptr,
                    const std::function<void()>& afterEachDeletion = {});

} // namespace customers
