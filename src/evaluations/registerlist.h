#pragma once

// The invoice register list ("Rechnungsausgangs-Liste"): the booked invoices of a period, of one
// customer or of one job with their net, VAT, gross and yield and the totals.

#include "invoicing/money.h"
#include "report/pagemodel.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <variant>
#include <vector>

namespace store {
class Database;
}

namespace evaluations {

enum class RegisterSelection { All, Customer, Job };

struct RegisterListRequest {
    RegisterSelection selection = RegisterSelection::All;
    QDate from, to;   // the period of "Alle Rechnungen", both days included
    QString customer; // the customer as typed (found in any case)
    qint64 job = 0;
};

struct RegisterRow {
    qint64 number = 0;
    QDate date;
    QString customer;
    qint64 job = 0;
    double net = 0, vat = 0, gross = 0, yield = 0;
};

struct RegisterList {
    RegisterListRequest request;
    QString subject; // the line under the title: the customer's name and town, or the job
    std::vector<RegisterRow> rows;
};

// The invoices in register order, or the German message why there is nothing to list ("Keine
// übereinstimmende Rechnung gefunden...", "Kunde nicht gefunden...", "Keine Rechnungen
// gefunden...", "Auftrag nicht gefunden...", "Keine Auftrags-Nummer eingegeben..."). A customer is
// found by its key in any case and its invoices are those booked under the key as stored. The
// register is read through a handle of its own, once.
std::variant<RegisterList, QString> registerList(store::Database& db, const RegisterListRequest& request);

// The printout (TForm29): title, period (only for a period), subject, column headings and page number on
// every page; a footer "G E S A M T" with the sums of the rows up to that page.
report::PageModel layoutRegisterList(const RegisterList& list, const QDateTime& printTime);

} // namespace evaluations
