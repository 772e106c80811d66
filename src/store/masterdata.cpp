#include "store/masterdata.h"

#include "store/database.h"
#include "store/fieldnames.h"

namespace store {

namespace {} // namespace

MasterData::MasterData(Database& db) : db_(db) {}

dbf::Table& MasterData::record() {
    dbf::Table& t = db_.openTable(store::handles::masterData);
    // Reading never moves a record that is being edited (moving would post it).
    if (t.state() == dbf::State::Browse && (t.recNo() == 0 || t.eof() || t.isDeleted())) t.first();
    if (t.eof())
        throw dbf::Error(QStringLiteral("Die Stammdaten-Datei RECHN_NR.DBF enthält keinen Datensatz."));
    return t;
}

qint64 MasterData::nextJobNumber(bool blank, qint64 aufnr, JobNumberPath path) {
    if (path == JobNumberPath::AfterNewCustomer) {
        // This path once checked only for an empty counter and so handed out 0 or a negative
        // number after a counter set below 0. A job number is always positive: such a counter
        // restarts at 1 here as well.
        const qint64 next = blank ? 1 : aufnr + 1;
        return next < 1 ? 1 : next;
    }
    return blank || aufnr < 1 ? 1 : aufnr + 1;
}

qint64 MasterData::invoiceNumberFrom(bool blank, qint64 rechnr) {
    return blank || rechnr < 1 ? 1 : rechnr;
}

qint64 MasterData::takeJobNumber(JobNumberPath path) {
    dbf::Table& t = record();
    const dbf::Field f = t.field(store::masterData::AUFNR);
    const qint64 number = nextJobNumber(f.isBlank(), f.integer(), path);
    t.edit();
    t.field(store::masterData::AUFNR).setInteger(number);
    t.post();
    return number;
}

qint64 MasterData::invoiceNumber() {
    dbf::Table& t = record();
    const dbf::Field f = t.field(store::masterData::RECHNR);
    return invoiceNumberFrom(f.isBlank(), f.integer());
}

qint64 MasterData::advanceInvoiceNumber() {
    const qint64 number = invoiceNumber();
    dbf::Table& t = record();
    t.edit();
    t.field(store::masterData::RECHNR).setInteger(number + 1);
    t.post();
    return number;
}

void MasterData::writeDefaults(dbf::Table& record) {
    record.setInteger(store::masterData::AUFNR, 0);
    record.setInteger(store::masterData::RECHNR, 0);
    record.setNumber(store::masterData::MWSTSATZ, 19);
}

} // namespace store
