#pragma once

// The open items (OP.DBF) as the page "O P" changes them: payments, corrections by hand and
// deletion. Each works on the item the user chose, given by its record number, through the main
// window's handle (the page's grid and fields show it), and tells how "Summe unbezahlte Rechnungen"
// changes, so that the total never has to walk every item again.

#include "invoicing/money.h"
#include "store/auditlog.h"

namespace store {
class Database;
}

namespace openitems {

// What a change did to the open items.
struct Change {
    text::Money unpaidDelta; // added to "Summe unbezahlte Rechnungen"
    bool removed = false;    // the item was deleted
};

// An item whose open amount, to the cent, is 0 is paid: less than half a cent left over from an
// unrounded amount does not keep it on the list.
bool isSettled(double open);

// Books a payment on the item with this record number: ROFFEN falls and RZAHL grows by the amount,
// the payment gets its record in ZAHLUNG.DBF (date, amount, invoice) and the change log its entry;
// an item that is settled by it is deleted in the same transaction. A payment above the open amount
// leaves a negative ROFFEN, a negative payment raises it. Afterwards the handle stands on its first
// record. Throws dbf::Error when the record is no open item any more.
Change bookPayment(store::Database& db, int record, double amount);

// Deletes the item with this record number, logged with its amounts in the change log in the same
// transaction; the handle then stands on its first record.
Change deleteItem(store::Database& db, int record);

// A correction by hand of the item with this record number, from "&bearbeiten" to "&speichern": the
// record is put into editing when it starts, posted by save() together with the change log's entry of
// the fields that differ (before and after), and discarded by cancel() (also when the object dies
// unsaved). The unpaid total follows the item's new open amount. The handle is not
// moved.
class Correction {
public:
    Correction(store::Database& db, int record);
    ~Correction();
    Correction(const Correction&) = delete;
    Correction& operator=(const Correction&) = delete;

    Change save();
    void cancel();
    bool active() const { return active_; }

private:
    store::Database& db_;
    int record_;
    text::Money openBefore_;
    store::FieldValues before_; // the item's fields when the correction began, for the change log
    bool active_ = false;
};

} // namespace openitems
