#pragma once

// The open items of one customer: the customer looked up as "Offene Rechnungen Kunde" finds it, the
// customer's items with their sum, and the printout "Offene-Posten-Liste".

#include "invoicing/money.h"
#include "report/pagemodel.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace dbf {
class Table;
}
namespace store {
class Database;
class SideHandle;
} // namespace store

namespace openitems {

// A customer as the open-items list names it.
struct Customer {
    QString key;        // KUNDE as stored
    QString salutation; // ANREDE
    QString name;
    QString street, postcode, town;
    // "Straße, PLZ Ort", "" when all three are empty.
    QString addressLine() const;
};

// One open item of the list.
struct ItemRow {
    int record = 0;    // where it is stored in OP.DBF
    qint64 number = 0; // RNR
    QDate date;        // RDAT
    double amount = 0, paid = 0, open = 0;
    int level = 0; // MS
    QDate lastReminder;
};

// The customer's items in table order and what they still owe.
struct CustomerItems {
    Customer customer;
    std::vector<ItemRow> items;
    text::Money open; // Σ ROFFEN, each to the cent
};

// The customer file as the window browses it: its own handle in the customer page's order, so the
// customer page keeps its record.
class CustomerBrowser {
public:
    explicit CustomerBrowser(store::Database& db);
    ~CustomerBrowser();

    // The whole key, letters in any case ("meier" finds MEIER).
    std::optional<Customer> findKey(const QString& typed);
    // The first key that begins with the text as typed (case-sensitive); an empty text finds the
    // first customer.
    std::optional<Customer> findPrefix(const QString& typed);
    // One customer back or forward from the one found last; nothing at either end of the file.
    std::optional<Customer> previous();
    std::optional<Customer> next();

private:
    std::optional<Customer> current();
    std::unique_ptr<store::SideHandle> customers_;
    bool positioned_ = false;
};

// Restricts a handle on the open items to the customer with this stored key (a typed filter, so a
// key with a quote works) and returns the sum of their ROFFEN; the handle stands on the first of them.
text::Money filterToCustomer(dbf::Table& items, const QString& key);

// The items of a customer read through a handle of their own.
CustomerItems collectCustomerItems(store::Database& db, const Customer& customer);

// The printout "Offene-Posten-Liste" (A4 portrait): page header with the customer and the time of
// printing, one line per item, and on every page a footer with the sums so far. Empty without items.
report::PageModel layoutOpenItemsList(const CustomerItems& list, const QDateTime& printTime);

} // namespace openitems
