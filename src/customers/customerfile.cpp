/*
 * Reads the customer, job and invoice-register tables into the row structs that the customer
 * page's grids show, and carries out the page's search, choice, new, save, key change and
 * deletion. Reading goes through SideHandle copies, so the main handles stay where they are; only
 * the search and the choice functions move the main customer handle. Lists ask for one row beyond
 * their limit to tell a full list from a complete one, and report a row count of headings plus
 * rows, or 0 when cut. A key change and a deletion each do all their writes inside one
 * store::Transaction, committed after the last write.
 */
#include "customers/customerfile.h"

#include "store/auditlog.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "store/registerkind.h"
#include "store/sidehandle.h"
#include "text/format.h"
#include "text/marks.h"
#include "text/money.h"

#include <array>
#include <map>

namespace customers {

using store::findRecord;
using store::SideHandle;

namespace {

// Run before a search, a new record or a deletion, so that a half-edited customer record is
// dropped before the table is moved or appended to.
void cancelPending(dbf::Table& t) {
    if (t.editing()) t.cancel();
}

QString numberText(qint64 n) {
    return QString::number(n);
}

// Advance and interim sums of one job over the whole invoice register.
// Counted in cents, each entry as the register shows it.
void registerSums(SideHandle& reg, qint64 job, double& advance, double& interim) {
    text::Money advances, interims;
    for (int r : reg.matching(store::invoiceRegister::AUFTRAG, job)) {
        reg->goTo(r);
        // Each net amount is rounded to whole cents before it is added, so the sum is the sum of
        // the amounts as shown: two entries of 10.004 give 20.00, where adding first and rounding
        // once would give 20.01.
        const text::Money net = text::Money::fromEuros(reg->number(store::invoiceRegister::NETTO),
                                                       text::Rounding::HalfAwayFromZero);
        // Every kind other than Interim, Unmarked included, counts as an advance.
        if (store::registerKind(*reg) == store::RegisterKind::Interim)
            interims += net;
        else
            advances += net;
    }
    advance = advances.euros();
    interim = interims.euros();
}

} // namespace

// The last cell holds the record number; the page gives that column width 0 and reads the number
// back from it when a row is clicked.
QStringList CustomerRow::cells() const {
    return {key, name, postcode, town, street, QString::number(record)};
}

QStringList JobRow::cells() const {
    // As with customers, the record number is the last cell, so a click on the row can find the
    // job again.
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
    dbf::Table& k = db.openTable(store::handles::customers);
    // atEnd starts true, so a handle with nothing to list reports an empty, complete list.
    if (atEnd) *atEnd = true;
    // A handle on record 0 or past the end has no current customer to start from.
    if (k.recNo() == 0 || k.eof()) return rows;
    // The list follows the customer handle's order from its record on, without moving the handle.
    SideHandle side(db, store::handles::customers);
    // The side handle gets the same orders as the customer handle and selects the one it uses, so
    // walking it forward follows the order the user sees, not record order.
    for (const auto& o : db.spec(store::handles::customers).orders)
        side->defineOrder(o.name, o.key);
    side->selectOrder(k.orderName());
    // When the side handle cannot reach the record, the list stays empty and atEnd stays true.
    if (!side->goTo(k.recNo())) return rows;
    for (; !side->eof(); side->next()) {
        // Deleted records are skipped and not counted against the limit.
        if (side->isDeleted()) continue;
        // The limit is checked only when another live record is waiting: with limit 500 and
        // exactly 500 live records left, the loop ends at eof with atEnd true; a 501st record sets
        // it false.
        if (int(rows.size()) >= limit) {
            if (atEnd) *atEnd = false;
            break;
        }
        CustomerRow row;
        row.key = side->text(store::customers::KUNDE);
        row.name = side->text(store::customers::NAME1);
        row.postcode = side->text(store::customers::PLZ);
        row.town = side->text(store::customers::ORT);
        row.street = side->text(store::customers::STRASSE);
        row.record = side->recNo();
        rows.push_back(row);
    }
    return rows;
}

CustomerSearch searchCustomers(store::Database& db, const QString& text, SearchMode mode) {
    CustomerSearch result;
    dbf::Table& k = db.openTable(store::handles::customers);
    db.openTable(store::handles::jobs);
    cancelPending(k);
    // An empty table finds nothing: found stays false and both lists stay empty.
    if (k.recordCount() == 0) return result;
    const QString key = text.trimmed();
    dbf::LocateOptions options;
    // Each mode sets exactly one option: Prefix allows a partial key and keeps letter case,
    // WholeKey needs the whole key but ignores case.
    options.partialKey = mode == SearchMode::Prefix;
    options.caseInsensitive = mode == SearchMode::WholeKey;
    // locate moves the main customer handle onto the found record, which listCustomersFromCurrent
    // then starts from.
    if (!k.locate(store::customers::KUNDE, key, options)) return result;
    result.found = true;
    bool atEnd = true;
    result.customers = listCustomersFromCurrent(db, customerListLimit, &atEnd);
    // Headings plus rows when the list is complete, so 37 customers give 38; 0 when the list was
    // cut, so the grid keeps its count.
    result.customerRowCount = atEnd ? int(result.customers.size()) + 1 : 0;
    // The whole key is found in any letter case; the jobs carry it as the customer file stores it.
    // The button lists the jobs of the beginning as typed (a beginning is nobody's key).
    result.jobs = jobsOfCustomer(db, mode == SearchMode::WholeKey ? k.text(store::customers::KUNDE) : key,
                                 jobListLimit + 1);
    // One job beyond the limit is asked for: 101 results mean more exist, so the list is cut to
    // 100 and the row count is 0; 100 or fewer give size plus one.
    const bool allJobs = int(result.jobs.size()) <= jobListLimit;
    if (!allJobs) result.jobs.resize(jobListLimit);
    result.jobRowCount = allJobs ? int(result.jobs.size()) + 1 : 0;
    return result;
}

std::vector<JobRow> jobsOfCustomer(store::Database& db, const QString& key, int limit) {
    std::vector<JobRow> rows;
    db.openTable(store::handles::invoiceRegister);
    SideHandle jobs(db, store::handles::jobs);
    SideHandle reg(db, store::handles::invoiceRegister);
    const std::vector<int> records = jobs.matching(store::jobs::KUNDE, key.trimmed());
    // The matches are walked from the end of the vector, so the last-matched jobs come first,
    // until limit rows are filled.
    for (auto it = records.rbegin(); it != records.rend() && int(rows.size()) < limit; ++it) {
        jobs->goTo(*it);
        JobRow row;
        row.number = jobs->integer(store::jobs::NR);
        row.quoteDate = jobs->date(store::jobs::ANG_DAT);
        row.orderDate = jobs->date(store::jobs::AUF_DAT);
        row.invoiceDate = jobs->date(store::jobs::RE_DAT);
        // "Betrag €" shows the job's sum to the cent, as its documents print it.
        row.total =
            text::Money::fromEuros(jobs->number(store::jobs::G_BETRAG), text::Rounding::HalfAwayFromZero)
                .euros();
        // The register is searched by the job number, so the advance and interim sums take every
        // register record of that job, whichever customer key it carries.
        registerSums(reg, row.number, row.advance, row.interim);
        // The job's own record number, which chooseJob later looks up.
        row.record = *it;
        rows.push_back(row);
    }
    return rows;
}

std::vector<InvoiceRow> invoicesOfCustomer(store::Database& db, const QString& key, int limit) {
    std::vector<InvoiceRow> rows;
    SideHandle reg(db, store::handles::invoiceRegister);
    const std::vector<int> records = reg.matching(store::invoiceRegister::KUNDE, key.trimmed());
    for (auto it = records.rbegin(); it != records.rend() && int(rows.size()) < limit; ++it) {
        reg->goTo(*it);
        InvoiceRow row;
        row.job = reg->integer(store::invoiceRegister::AUFTRAG);
        row.date = reg->date(store::invoiceRegister::DATUM);
        row.number = reg->integer(store::invoiceRegister::RNR);
        row.net = reg->number(store::invoiceRegister::NETTO);
        row.vat = reg->number(store::invoiceRegister::MWST);
        row.gross = reg->number(store::invoiceRegister::BRUTTO);
        const store::RegisterKind kind = store::registerKind(*reg);
        // Unmarked shows as R, Interim as Z, and every other kind as A.
        row.kind = kind == store::RegisterKind::Unmarked  ? QStringLiteral("R")
                   : kind == store::RegisterKind::Interim ? QStringLiteral("Z")
                                                          : QStringLiteral("A");
        row.record = *it;
        rows.push_back(row);
    }
    return rows;
}

CustomerChoice chooseCustomer(store::Database& db, int record) {
    CustomerChoice choice;
    dbf::Table& k = db.openTable(store::handles::customers);
    // A record number of 0 or less, as recordOfRow gives for a heading or an unreadable cell, is
    // not looked up.
    if (record <= 0) return choice;
    if (!findRecord(k, record)) return choice;
    choice.found = true;
    // The key is taken as stored; jobsOfCustomer and invoicesOfCustomer trim it themselves.
    choice.key = k.text(store::customers::KUNDE);
    choice.jobs = jobsOfCustomer(db, choice.key, jobListLimit + 1);
    // The same one-beyond-the-limit check as in searchCustomers, first for the jobs and then for
    // the invoices.
    choice.jobRowCount = int(choice.jobs.size()) <= jobListLimit ? int(choice.jobs.size()) + 1 : 0;
    if (choice.jobRowCount == 0) choice.jobs.resize(jobListLimit);
    choice.invoices = invoicesOfCustomer(db, choice.key, invoiceListLimit + 1);
    choice.invoiceRowCount =
        int(choice.invoices.size()) <= invoiceListLimit ? int(choice.invoices.size()) + 1 : 0;
    if (choice.invoiceRowCount == 0) choice.invoices.resize(invoiceListLimit);
    return choice;
}

qint64 chooseJob(store::Database& db, int record) {
    dbf::Table& a = db.openTable(store::handles::jobs);
    // 0 stands for no job both when the record is gone and when its number is 0; the page ignores
    // values of 0 or less.
    if (!findRecord(a, record)) return 0;
    return a.integer(store::jobs::NR);
}

qint64 chooseInvoice(store::Database& db, int record) {
    dbf::Table& r = db.openTable(store::handles::invoiceRegister);
    if (!findRecord(r, record)) return 0;
    return r.integer(store::invoiceRegister::RNR);
}

void newCustomer(store::Database& db) {
    dbf::Table& k = db.openTable(store::handles::customers);
    cancelPending(k);
    // The pending change is cancelled first, so the append does not start on top of an unfinished
    // edit.
    k.append();
}

void saveCustomer(store::Database& db) {
    dbf::Table& k = db.openTable(store::handles::customers);
    // Posts only while editing() is true; otherwise it does nothing.
    if (k.editing()) k.post();
}

namespace {

// The tables that name a customer by its key, besides the customer file, with their key field.
struct KeyedTable {
    // The fields bind to the store's name constants; saveEditedCustomer compares an entry by
    // address, so each must refer to those very objects.
    const QString& handle;
    const QString& field;
};
const std::array<KeyedTable, 6>& keyedTables() {
    // Built once, on the first call, as a function-local static.
    static const std::array<KeyedTable, 6> tables{{
        {store::handles::jobs, store::jobs::KUNDE},
        {store::handles::invoiceRegister, store::invoiceRegister::KUNDE},
        {store::handles::openItems, store::openItems::KUNDE},
        {store::handles::invoiceCopies, store::invoiceCopies::KUNDE},
        {store::handles::postCalculations, store::postCalculations::KUNDE},
        {store::handles::einvoiceSettings, store::einvoiceSettings::KUNDE},
    }};
    return tables;
}

// Other customer records (not the one with this record number) whose key equals the key.
bool keyOfAnother(store::Database& db, const QString& key, int record) {
    SideHandle side(db, store::handles::customers);
    // Any match other than record counts, so the customer being edited never blocks its own key.
    for (int r : side.matching(store::customers::KUNDE, key))
        if (r != record) return true;
    return false;
}

} // namespace

bool saveEditedCustomer(store::Database& db, store::Prompter& prompter, const QString& oldKey, int* carried,
                        const std::function<void()>& afterEachWrite) {
    // Zeroed first, so every early return, whether saved or refused, reports no records carried.
    if (carried) *carried = 0;
    dbf::Table& k = db.openTable(store::handles::customers);
    // With no pending change there is nothing to save, and that counts as saved.
    if (!k.editing()) return true;
    const QString from = oldKey.trimmed();
    const QString to = k.text(store::customers::KUNDE).trimmed();
    // Keys equal after trimming need no carrying: the record is posted outside any transaction.
    if (from == to) {
        k.post();
        return true;
    }
    // Reached only when the old key was not empty, since two empty keys compare equal above; the
    // record stays in edit state for the correction.
    if (to.isEmpty()) {
        prompter.notice(QStringLiteral("Ohne Suchbegriff kann der Kunde nicht gespeichert werden: unter dem "
                                       "Suchbegriff %1 sind seine Aufträge, Rechnungen und offenen Posten "
                                       "abgelegt. Bitte einen Suchbegriff eingeben.")
                            .arg(from));
        return false;
    }
    // The record's own number is passed, so only a different customer with the new key leads to a
    // refusal.
    if (keyOfAnother(db, to, k.recNo())) {
        prompter.notice(QStringLiteral("Den Suchbegriff %1 hat schon ein anderer Kunde. Bitte einen anderen "
                                       "Suchbegriff eingeben.")
                            .arg(to));
        return false;
    }
    const int record = k.recNo();
    // The old key still names another customer: what it names may be his, so it stays.
    const bool carry = !from.isEmpty() && !keyOfAnother(db, from, record);
    if (carry)
        for (const KeyedTable& t : keyedTables())
            db.openTable(t.handle);
    // n counts only records that got the new key, not deleted e-invoice settings: three jobs and
    // two register records moved from MEIER to MEIER2 give carried 5.
    int n = 0;
    store::Transaction tx(db);
    // What the key names moves first, so that the customer's record, when it announces its new key,
    // finds everything there.
    if (carry)
        for (const KeyedTable& t : keyedTables()) {
            SideHandle side(db, t.handle);
            const std::vector<int> records = side.matching(t.field, from);
            // One settings record per key: one left behind under the new key gives way to the
            // customer's own.
            if (&t.handle == &store::handles::einvoiceSettings && !records.empty())
                for (int r : side.matching(t.field, to)) {
                    // The address comparison matches only the entry bound to
                    // store::handles::einvoiceSettings; settings under the new key are deleted
                    // only when the old key has settings to bring.
                    side->goTo(r);
                    side->deleteRecord();
                }
            // The key in booked data changes with its entry in the change log.
            const bool booked = store::holdsBookedData(t.handle);
            for (int r : records) {
                side->goTo(r);
                side->edit();
                side->setText(t.field, to);
                side->post();
                // Only tables for which store::holdsBookedData is true get a log entry; the value
                // of the record's first field identifies it there.
                if (booked)
                    store::logChange(db, {db.spec(t.handle).fileName,
                                          store::describe(store::fieldValues(*side, {side->fields().front().name})),
                                          QStringLiteral("Suchbegriff des Kunden geändert"),
                                          QStringLiteral("%1=%2").arg(t.field, from), QStringLiteral("%1=%2").arg(t.field, to)});
                ++n;
                // Should afterEachWrite or a write throw, the commit below is never reached.
                if (afterEachWrite) afterEachWrite();
            }
        }
    // The customer record is posted last, after every record it names, and is followed by
    // afterEachWrite too.
    k.post();
    if (afterEachWrite) afterEachWrite();
    tx.commit();
    // Set only after the commit, so a change broken off in between leaves carried at 0.
    if (carried) *carried = n;
    return true;
}

bool deleteCustomer(store::Database& db, store::Prompter& prompter, DeletionCounts* counts,
                    const std::function<void()>& afterEachDeletion) {
    DeletionCounts local;
    // Without counts, the tallies go to a local and are dropped.
    DeletionCounts& n = counts ? *counts : local;
    n = {};
    dbf::Table& k = db.openTable(store::handles::customers);
    cancelPending(k);
    // With no current, a past-the-end or an already deleted record, nothing is asked and nothing
    // is deleted.
    if (k.recNo() == 0 || k.eof() || k.isDeleted()) return false;
    const QString key = k.text(store::customers::KUNDE).trimmed();
    if (!prompter.askToDelete(QStringLiteral("Kunde %1 löschen ?").arg(key))) return false;

    for (const QString& h :
         {store::handles::jobs, store::handles::positions, store::handles::titles,
          store::handles::invoiceRegister, store::handles::invoiceCopies, store::handles::invoiceCopyLines,
          store::handles::invoiceCopyTitles, store::handles::openItems, store::handles::einvoiceSettings})
        db.openTable(h);
    SideHandle jobs(db, store::handles::jobs);
    SideHandle reg(db, store::handles::invoiceRegister);
    // Both lists are taken under the trimmed key before anything is deleted; only jobs or invoices
    // lead to the second question, open items alone do not.
    const std::vector<int> jobRecords = jobs.matching(store::jobs::KUNDE, key);
    const std::vector<int> invoiceRecords = reg.matching(store::invoiceRegister::KUNDE, key);
    if (!jobRecords.empty() || !invoiceRecords.empty()) {
        if (!prompter.askToDelete(
                QStringLiteral("ACHTUNG!! Zu diesem Kunden existieren Angebote bzw. Aufträge und "
                               "Rechnungen. Diese werden auch gelöscht. Wollen Sie das ?")))
            return false;
    }

    SideHandle positions(db, store::handles::positions);
    SideHandle titles(db, store::handles::titles);
    SideHandle copies1(db, store::handles::invoiceCopies);
    SideHandle copies2(db, store::handles::invoiceCopyLines);
    SideHandle copies3(db, store::handles::invoiceCopyTitles);
    SideHandle openItems(db, store::handles::openItems);
    SideHandle einvoiceSettings(db, store::handles::einvoiceSettings);
    // Booked data deleted with the customer is never gone without a trace: the change log keeps every
    // field of each record, in the same transaction (the archived documents stay in the archive).
    const std::map<const SideHandle*, QString> booked{
        {&reg, store::handles::invoiceRegister},    {&copies1, store::handles::invoiceCopies},
        {&copies2, store::handles::invoiceCopyLines}, {&copies3, store::handles::invoiceCopyTitles},
        {&openItems, store::handles::openItems}};
    auto erase = [&](SideHandle& t, int record, int& count) {
        // The log entry is written before the delete, since the fields are read from the record
        // the handle stands on; tables that booked does not hold, such as jobs, positions and
        // titles, are deleted without a log entry.
        t->goTo(record);
        if (const auto it = booked.find(&t); it != booked.end()) {
            QStringList fields;
            for (const dbf::FieldDef& f : t->fields())
                fields << f.name;
            const store::FieldValues values = store::fieldValues(*t, fields);
            // With no values, the record identifier is empty; otherwise it is the first field's
            // value.
            store::logChange(db, {db.spec(it->second).fileName, values.empty() ? QString() : store::describe({values.front()}),
                                  QStringLiteral("Gelöscht mit dem Kunden %1").arg(key), store::describe(values),
                                  QString()});
        }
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
    // The customer goes first, then each job with its positions and titles, then each invoice with
    // its copies, then open items and settings.
    k.deleteRecord();
    ++n.customers;
    if (afterEachDeletion) afterEachDeletion();
    for (int r : jobRecords) {
        jobs->goTo(r);
        // NR and TITEL are read before the job is erased, since its positions and titles are found
        // by that number afterwards.
        const qint64 nr = jobs->integer(store::jobs::NR);
        const bool titled = text::isYes(jobs->text(store::jobs::TITEL));
        erase(jobs, r, n.jobs);
        eraseAll(positions, store::positions::AUF_NR, nr, n.positions);
        if (titled) eraseAll(titles, store::titles::AUF_NR, nr, n.titles);
    }
    for (int r : invoiceRecords) {
        reg->goTo(r);
        const qint64 job = reg->integer(store::invoiceRegister::AUFTRAG);
        erase(reg, r, n.invoices);
        // The copies are found by the job number of the register record, and their lines by each
        // copy's invoice number.
        for (int c : copies1.matching(store::invoiceCopies::AUF_NR, job)) {
            copies1->goTo(c);
            const qint64 rnr = copies1->integer(store::invoiceCopies::RNR);
            const bool titled = text::isYes(copies1->text(store::invoiceCopies::TIT));
            erase(copies1, c, n.copies1);
            eraseAll(copies2, store::invoiceCopyLines::RNR, rnr, n.copies2);
            if (titled) eraseAll(copies3, store::invoiceCopyTitles::AUF_NR, rnr, n.copies3);
        }
    }
    eraseAll(openItems, store::openItems::KUNDE, key, n.openItems);
    // The customer's e-invoice settings go with him; the record with the empty key is the firm's.
    int settings = 0;
    // The count stays local, since DeletionCounts has no field for settings.
    if (!key.isEmpty()) eraseAll(einvoiceSettings, store::einvoiceSettings::KUNDE, key, settings);
    // The counts were filled as each record went; true is returned only after the commit.
    tx.commit();
    return true;
}

} // namespace customers
