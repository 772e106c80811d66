#include "customers/customerfile.h"

#include "store/sidehandle.h"
#include "store/database.h"
#include "text/format.h"
#include "text/marks.h"
#include "store/prompter.h"

namespace customers {

using store::findRecord;
using store::SideHandle;

namespace {

const QString kKunde = QStringLiteral("KUNDE");

void cancelPending(dbf::Table& t) {
    if (t.editing()) t.cancel();
}

QString numberText(qint64 n) {
    return QString::number(n);
}

// Advance and interim sums of one job over the whole invoice register.
void registerSums(SideHandle& reg, qint64 job, double& advance, double& interim) {
    advance = interim = 0;
    for (int r : reg.matching(QStringLiteral("AUFTRAG"), job)) {
        reg->goTo(r);
        const double net = reg->number(QStringLiteral("NETTO"));
        if (reg->text(QStringLiteral("ABSCHLAG")).trimmed() == QLatin1String("Z"))
            interim += net;
        else
            advance += net;
    }
}

} // namespace

QStringList CustomerRow::cells() const {
    return {key, name, postcode, town, street, QString::number(record)};
}

QStringList JobRow::cells() const {
    return {numberText(number), text::date(quoteDate), text::date(orderDate), text::date(invoiceDate),
            text::money(total), text::money(advance),  text::money(interim),  QString::number(record)};
}

QStringList InvoiceRow::cells() const {
    return {numberText(job),
            text::date(date),
            numberText(number),
            text::money(net),
            text::money(vat),
            text::money(gross),
            kind,
            QString::number(record)};
}

std::vector<CustomerRow> listCustomersFromCurrent(store::Database& db, int limit, bool* atEnd) {
    std::vector<CustomerRow> rows;
    dbf::Table& k = db.openTable(QStringLiteral("Dbf1"));
    if (atEnd) *atEnd = true;
    if (k.recNo() == 0 || k.eof()) return rows;
    // The list follows the customer handle's order from its record on, without moving the handle.
    SideHandle side(db, QStringLiteral("Dbf1"));
    for (const auto& o : db.spec(QStringLiteral("Dbf1")).orders)
        side->defineOrder(o.name, o.key);
    side->selectOrder(k.orderName());
    if (!side->goTo(k.recNo())) return rows;
    for (; !side->eof(); side->next()) {
        if (side->isDeleted()) continue;
        if (int(rows.size()) >= limit) {
            if (atEnd) *atEnd = false;
            break;
        }
        CustomerRow row;
        row.key = side->text(kKunde);
        row.name = side->text(QStringLiteral("NAME1"));
        row.postcode = side->text(QStringLiteral("PLZ"));
        row.town = side->text(QStringLiteral("ORT"));
        row.street = side->text(QStringLiteral("STRASSE"));
        row.record = side->recNo();
        rows.push_back(row);
    }
    return rows;
}

CustomerSearch searchCustomers(store::Database& db, const QString& text, SearchMode mode) {
    CustomerSearch result;
    dbf::Table& k = db.openTable(QStringLiteral("Dbf1"));
    db.openTable(QStringLiteral("Dbf2"));
    cancelPending(k);
    if (k.recordCount() == 0) return result;
    const QString key = text.trimmed();
    dbf::LocateOptions options;
    options.partialKey = mode == SearchMode::Prefix;
    options.caseInsensitive = mode == SearchMode::WholeKey;
    if (!k.locate(kKunde, key, options)) return result;
    result.found = true;
    bool atEnd = true;
    result.customers = listCustomersFromCurrent(db, customerListLimit, &atEnd);
    result.customerRowCount = atEnd ? int(result.customers.size()) + 1 : 0;
    // The whole key is found in any letter case; the jobs carry it as the customer file stores it.
    // The button lists the jobs of the beginning as typed (a beginning is nobody's key).
    result.jobs = jobsOfCustomer(db, mode == SearchMode::WholeKey ? k.text(kKunde) : key, jobListLimit + 1);
    const bool allJobs = int(result.jobs.size()) <= jobListLimit;
    if (!allJobs) result.jobs.resize(jobListLimit);
    result.jobRowCount = allJobs ? int(result.jobs.size()) + 1 : 0;
    return result;
}

std::vector<JobRow> jobsOfCustomer(store::Database& db, const QString& key, int limit) {
    std::vector<JobRow> rows;
    db.openTable(QStringLiteral("Dbf9b"));
    SideHandle jobs(db, QStringLiteral("Dbf2"));
    SideHandle reg(db, QStringLiteral("Dbf9b"));
    const std::vector<int> records = jobs.matching(kKunde, key.trimmed());
    for (auto it = records.rbegin(); it != records.rend() && int(rows.size()) < limit; ++it) {
        jobs->goTo(*it);
        JobRow row;
        row.number = jobs->integer(QStringLiteral("NR"));
        row.quoteDate = jobs->date(QStringLiteral("ANG_DAT"));
        row.orderDate = jobs->date(QStringLiteral("AUF_DAT"));
        row.invoiceDate = jobs->date(QStringLiteral("RE_DAT"));
        row.total = jobs->number(QStringLiteral("G_BETRAG"));
        registerSums(reg, row.number, row.advance, row.interim);
        row.record = *it;
        rows.push_back(row);
    }
    return rows;
}

std::vector<InvoiceRow> invoicesOfCustomer(store::Database& db, const QString& key, int limit) {
    std::vector<InvoiceRow> rows;
    SideHandle reg(db, QStringLiteral("Dbf9b"));
    const std::vector<int> records = reg.matching(kKunde, key.trimmed());
    for (auto it = records.rbegin(); it != records.rend() && int(rows.size()) < limit; ++it) {
        reg->goTo(*it);
        InvoiceRow row;
        row.job = reg->integer(QStringLiteral("AUFTRAG"));
        row.date = reg->date(QStringLiteral("DATUM"));
        row.number = reg->integer(QStringLiteral("RNR"));
        row.net = reg->number(QStringLiteral("NETTO"));
        row.vat = reg->number(QStringLiteral("MWST"));
        row.gross = reg->number(QStringLiteral("BRUTTO"));
        const QString kind = reg->text(QStringLiteral("ABSCHLAG")).trimmed();
        row.kind = kind.isEmpty()               ? QStringLiteral("R")
                   : kind == QLatin1String("Z") ? QStringLiteral("Z")
                                                : QStringLiteral("A");
        row.record = *it;
        rows.push_back(row);
    }
    return rows;
}

CustomerChoice chooseCustomer(store::Database& db, int record) {
    CustomerChoice choice;
    dbf::Table& k = db.openTable(QStringLiteral("Dbf1"));
    if (record <= 0) return choice;
    if (!findRecord(k, record)) return choice;
    choice.found = true;
    choice.key = k.text(kKunde);
    choice.jobs = jobsOfCustomer(db, choice.key, jobListLimit + 1);
    choice.jobRowCount = int(choice.jobs.size()) <= jobListLimit ? int(choice.jobs.size()) + 1 : 0;
    if (choice.jobRowCount == 0) choice.jobs.resize(jobListLimit);
    choice.invoices = invoicesOfCustomer(db, choice.key, invoiceListLimit + 1);
    choice.invoiceRowCount =
        int(choice.invoices.size()) <= invoiceListLimit ? int(choice.invoices.size()) + 1 : 0;
    if (choice.invoiceRowCount == 0) choice.invoices.resize(invoiceListLimit);
    return choice;
}

qint64 chooseJob(store::Database& db, int record) {
    dbf::Table& a = db.openTable(QStringLiteral("Dbf2"));
    if (!findRecord(a, record)) return 0;
    return a.integer(QStringLiteral("NR"));
}

qint64 chooseInvoice(store::Database& db, int record) {
    dbf::Table& r = db.openTable(QStringLiteral("Dbf9b"));
    if (!findRecord(r, record)) return 0;
    return r.integer(QStringLiteral("RNR"));
}

void newCustomer(store::Database& db) {
    dbf::Table& k = db.openTable(QStringLiteral("Dbf1"));
    cancelPending(k);
    k.append();
}

void saveCustomer(store::Database& db) {
    dbf::Table& k = db.openTable(QStringLiteral("Dbf1"));
    if (k.editing()) k.post();
}

bool deleteCustomer(store::Database& db, store::Prompter& prompter, DeletionCounts* counts,
                    const std::function<void()>& afterEachDeletion) {
    DeletionCounts local;
    DeletionCounts& n = counts ? *counts : local;
    n = {};
    dbf::Table& k = db.openTable(QStringLiteral("Dbf1"));
    cancelPending(k);
    if (k.recNo() == 0 || k.eof() || k.isDeleted()) return false;
    const QString key = k.text(kKunde).trimmed();
    if (!prompter.askToDelete(QStringLiteral("Kunde %1 löschen ?").arg(key))) return false;

    for (const char* h : {"Dbf2", "Dbf4", "Dbf8", "Dbf9b", "Dbf9h", "Dbf9i", "Dbf9j", "Dbf7"})
        db.openTable(QString::fromLatin1(h));
    SideHandle jobs(db, QStringLiteral("Dbf2"));
    SideHandle reg(db, QStringLiteral("Dbf9b"));
    const std::vector<int> jobRecords = jobs.matching(kKunde, key);
    const std::vector<int> invoiceRecords = reg.matching(kKunde, key);
    if (!jobRecords.empty() || !invoiceRecords.empty()) {
        if (!prompter.askToDelete(QStringLiteral("ACHTUNG!! Zu diesem Kunden existieren Angebote bzw. Aufträge und "
                                         "Rechnungen. Diese werden auch gelöscht. Wollen Sie das ?")))
            return false;
    }

    SideHandle positions(db, QStringLiteral("Dbf4"));
    SideHandle titles(db, QStringLiteral("Dbf8"));
    SideHandle copies1(db, QStringLiteral("Dbf9h"));
    SideHandle copies2(db, QStringLiteral("Dbf9i"));
    SideHandle copies3(db, QStringLiteral("Dbf9j"));
    SideHandle openItems(db, QStringLiteral("Dbf7"));
    auto erase = [&](SideHandle& t, int record, int& count) {
        t->goTo(record);
        t->deleteRecord();
        ++count;
        if (afterEachDeletion) afterEachDeletion();
    };
    auto eraseAll = [&](SideHandle& t, const QString& field, const QVariant& value, int& count) {
        for (int r : t.matching(field, value))
            erase(t, r, count);
    };

    // Everything below is one unit: a failure anywhere leaves every table as it was before.
    store::Transaction tx(db);
    k.deleteRecord();
    ++n.customers;
    if (afterEachDeletion) afterEachDeletion();
    for (int r : jobRecords) {
        jobs->goTo(r);
        const qint64 nr = jobs->integer(QStringLiteral("NR"));
        const bool titled = text::isYes(jobs->text(QStringLiteral("TITEL")));
        erase(jobs, r, n.jobs);
        eraseAll(positions, QStringLiteral("AUF_NR"), nr, n.positions);
        if (titled) eraseAll(titles, QStringLiteral("AUF_NR"), nr, n.titles);
    }
    for (int r : invoiceRecords) {
        reg->goTo(r);
        const qint64 job = reg->integer(QStringLiteral("AUFTRAG"));
        erase(reg, r, n.invoices);
        for (int c : copies1.matching(QStringLiteral("AUF_NR"), job)) {
            copies1->goTo(c);
            const qint64 rnr = copies1->integer(QStringLiteral("RNR"));
            const bool titled = text::isYes(copies1->text(QStringLiteral("TIT")));
            erase(copies1, c, n.copies1);
            eraseAll(copies2, QStringLiteral("RNR"), rnr, n.copies2);
            if (titled) eraseAll(copies3, QStringLiteral("AUF_NR"), rnr, n.copies3);
        }
    }
    eraseAll(openItems, kKunde, key, n.openItems);
    tx.commit();
    return true;
}

} // namespace customers
