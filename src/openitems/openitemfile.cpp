#include "openitems/openitemfile.h"

#include "dbf/error.h"
#include "dbf/table.h"
#include "store/auditlog.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/sidehandle.h"
#include "text/clock.h"

namespace openitems {

using text::Money;

namespace {

// The open item of this record, or an error that the handler boundary shows: the item was deleted
// meanwhile. A pending correction of the main window's handle is given up first.
dbf::Table& itemAt(store::Database& db, dbf::Table& handle, int record) {
    dbf::Table& op = db.openTable(store::handles::openItems);
    if (op.editing()) op.cancel();
    if (record <= 0 || !handle.goTo(record) || handle.isDeleted())
        throw dbf::Error(QStringLiteral("Der offene Posten ist nicht mehr vorhanden."));
    return handle;
}

Money openOf(dbf::Table& op) {
    return text::Money::fromEuros(op.number(store::openItems::ROFFEN), text::Rounding::HalfAwayFromZero);
}

// The fields of an open item the change log follows.
const QStringList& loggedFields() {
    using namespace store::openItems;
    static const QStringList fields{RNR, RDAT, KUNDE, RBETRAG, RZAHL, ROFFEN, MS, LMAHN};
    return fields;
}

QString itemKey(dbf::Table& op) {
    return QStringLiteral("RNR=%1").arg(op.integer(store::openItems::RNR));
}

QString openItemsFile(store::Database& db) {
    return db.spec(store::handles::openItems).fileName;
}

} // namespace

bool isSettled(double open) {
    return text::Money::fromEuros(open, text::Rounding::HalfAwayFromZero).isZero();
}

Change bookPayment(store::Database& db, int record, double amount) {
    // Written through a handle of its own: the list over the main handle does not have to follow
    // the item to wherever it stands in a long table.
    store::SideHandle item(db, store::handles::openItems);
    dbf::Table& op = itemAt(db, *item, record);
    Change change;
    const Money before = openOf(op);
    {
        store::Transaction tx(db, QStringLiteral("Die Zahlung auf die Rechnung %1").arg(op.integer(store::openItems::RNR)));
        const store::FieldValues was = store::fieldValues(op, loggedFields());
        op.edit();
        op.setNumber(store::openItems::ROFFEN, op.number(store::openItems::ROFFEN) - amount);
        op.setNumber(store::openItems::RZAHL, op.number(store::openItems::RZAHL) + amount);
        op.post();
        // The payment's own record, so that the history of the item can be shown and exported.
        {
            store::SideHandle payments(db, store::handles::payments);
            payments->append();
            payments->setInteger(store::payments::RNR, op.integer(store::openItems::RNR));
            payments->setDate(store::payments::DATUM, text::today());
            payments->setText(store::payments::KUNDE, op.text(store::openItems::KUNDE).trimmed());
            payments->setNumber(store::payments::BETRAG, amount);
            payments->post();
        }
        // The amount as it was stored decides, not the one computed before.
        const bool settled = isSettled(op.number(store::openItems::ROFFEN));
        store::logChange(db, {openItemsFile(db), itemKey(op),
                              settled ? QStringLiteral("Zahlung, ausgeglichen und gelöscht") : QStringLiteral("Zahlung"),
                              store::describe(was), store::describe(store::fieldValues(op, loggedFields()))});
        if (settled) {
            op.deleteRecord();
            change.removed = true;
            change.unpaidDelta = -before;
        } else {
            change.unpaidDelta = openOf(op) - before;
        }
        tx.commit();
    }
    db.op().first();
    return change;
}

Change deleteItem(store::Database& db, int record) {
    store::SideHandle item(db, store::handles::openItems);
    dbf::Table& op = itemAt(db, *item, record);
    Change change{-openOf(op), true};
    {
        store::Transaction tx(db, QStringLiteral("Das Löschen des offenen Postens %1").arg(op.integer(store::openItems::RNR)));
        store::logChange(db, {openItemsFile(db), itemKey(op), QStringLiteral("Löschung"),
                              store::describe(store::fieldValues(op, loggedFields())), QString()});
        op.deleteRecord();
        tx.commit();
    }
    db.op().first();
    return change;
}

Correction::Correction(store::Database& db, int record) : db_(db), record_(record) {
    dbf::Table& op = itemAt(db_, db_.op(), record);
    openBefore_ = openOf(op);
    before_ = store::fieldValues(op, loggedFields());
    op.edit();
    active_ = true;
}

Correction::~Correction() {
    try {
        cancel();
    } catch (const dbf::Error&) {
        // The table went away with the data folder; there is nothing left to discard.
    }
}

Change Correction::save() {
    Change change;
    if (!active_) return change;
    active_ = false;
    dbf::Table& op = db_.openTable(store::handles::openItems);
    // The page-change question may have posted or discarded the correction already; what the item
    // holds now is what counts, and the change log gets what differs from before, with the post
    // where it is still to come.
    store::Transaction tx(db_, QStringLiteral("Die Korrektur eines offenen Postens"));
    if (op.editing()) op.post();
    // Read through a handle of its own: the page's handle stays on the row the user is at.
    store::SideHandle item(db_, store::handles::openItems);
    Money after;
    if (item->goTo(record_) && !item->isDeleted()) {
        after = openOf(*item);
        const store::FieldValues now = store::fieldValues(*item, loggedFields());
        store::logDifference(db_, openItemsFile(db_), QStringLiteral("RNR=%1").arg(item->integer(store::openItems::RNR)),
                             QStringLiteral("Korrektur"), before_, now);
    }
    tx.commit();
    change.unpaidDelta = after - openBefore_;
    return change;
}

void Correction::cancel() {
    if (!active_) return;
    active_ = false;
    dbf::Table& op = db_.openTable(store::handles::openItems);
    if (op.editing()) op.cancel();
}

} // namespace openitems
