#include "store/reorganisation.h"

#include "store/database.h"
#include "store/fieldnames.h"

namespace store {

namespace {

void setRange(const ReorgProgress& p, int minimum, int maximum, int step) {
    if (p.setRange) p.setRange(minimum, maximum, step);
}
void advance(const ReorgProgress& p) {
    if (p.advance) p.advance();
}

// Marks every visible record whose field reads as empty text. Deleting makes the next record
// current, so the loop steps on only when it keeps a record; consecutive empty records are all
// caught.
void deleteWhereEmpty(dbf::Table& t, const QString& field) {
    t.first();
    while (!t.eof()) {
        if (t.text(field).trimmed().isEmpty())
            t.deleteRecord();
        else
            t.next();
    }
}

} // namespace

QString reorganiseMaterial(Database& db, const ReorgProgress& progress) {
    dbf::Table& t = db.openTable(store::handles::materials);
    setRange(progress, 0, 3, 1);
    t.addIndex(QStringLiteral("MATNR"), store::materials::MAT_NR);
    advance(progress);
    t.addIndex(QStringLiteral("MATSUCH"), store::materials::SUCHWORT);
    advance(progress);
    t.addIndex(QStringLiteral("MATTEXT"), store::materials::TEXT_S);
    advance(progress);
    return QStringLiteral("Datei MATERIAL reorganisiert...");
}

QString reorganisePositions(Database& db, const ReorgProgress& progress) {
    const QString handle = store::handles::positions;
    dbf::Table& t = db.table(handle);
    // A pending entry is not part of the reorganisation: closing the handle discards it, as the
    // close and reopen at the start always did.
    t.close();
    db.openTable(handle);
    const QString order = t.orderName();
    // The job display keeps the positions filtered to one job; the reorganisation must see every
    // record, so the filter is switched off while it runs and restored afterwards.
    const bool wasFiltered = t.filtered();
    t.setFiltered(false);
    t.deleteIndex(QStringLiteral("POSNR"));
    {
        Transaction tx(db);
        deleteWhereEmpty(t, store::positions::AUF_NR);
        deleteWhereEmpty(t, store::positions::POSITION);
        tx.commit();
    }
    t.first();
    t.regenerateIndexes();
    setRange(progress, 0, 2, 1);
    t.addIndex(QStringLiteral("POSNR"), store::positions::POSITION);
    advance(progress);
    t.addIndex(QStringLiteral("POSTIT"), store::positions::TIT_NR);
    advance(progress);
    t.selectOrder(order);
    t.setFiltered(wasFiltered);
    t.first();
    if (progress.reset) progress.reset();
    return QStringLiteral("Datei POSITIONEN reorganisiert...");
}

} // namespace store
