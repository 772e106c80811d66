/*
 * Sets up a throwaway data folder for the customer and job tests. Folder opens a store::Database
 * in a temporary directory, and each helper appends one record to one table through the database's
 * shared handles, fills its fields and posts it; most helpers return the new record number.
 * twoCustomers combines the helpers into one fixed set of linked records. snapshot reads the
 * affected tables back so that two snapshots can be compared. Helpers are only usable after the
 * constructor has opened the tables.
 */
#pragma once

// A small data folder for the tests of customers and orders: every table created empty by the store,
// with helpers that append the records a test needs through the main handles.

#include "store/database.h"
#include "store/fieldnames.h"
#include "support/dbfhelp.h"
#include "support/tempdir.h"

#include <QDate>
#include <QString>
#include <map>

namespace fixture {

// Field values for one job record. A default-constructed value gives title "N", an empty object,
// zero total, week and measured, null dates and noVat "N", so job(nr, key) alone writes every
// field.
struct JobData {
    QString title = "N";
    QString object{};
    double total = 0;
    QDate quote{}, order{}, invoice{};
    int week = 0;
    int measured = 0;
    QString noVat = "N";
};

// Field values for one position record. With the defaults, position() writes one unit at 10 and
// therefore a total of 10, unless totalPrice is set to zero or more.
struct PositionData {
    double quantity = 1;
    double unitPrice = 10;
    double totalPrice = -1; // -1: quantity x unit price
    double materialCost = 0;
    double labourCost = 0;
    double delivered = 0;
    QString text{};
    QString unit = "Stk";
    QString mark{};
};

class Folder {
public:
    // db is built from dir.path(), which works only because dir is declared before db: members are
    // initialised in declaration order. open() and then openAll() both run before any helper
    // touches a table handle.
    Folder() : db(dir.path()) {
        db.open();
        db.openAll();
    }

    testsupport::TempDir dir;
    store::Database db;

    // Address fields that are left out are written as empty strings rather than left unset. The
    // record number is read with recNo after post.
    int customer(const QString& key, const QString& name, const QString& street = {},
                 const QString& postcode = {}, const QString& town = {}, const QString& salutation = {},
                 const QString& name2 = {}) {
        dbf::Table& k = db.kunden();
        k.append();
        k.setText(store::customers::KUNDE, key);
        k.setText(store::customers::NAME1, name);
        k.setText(store::customers::STRASSE, street);
        k.setText(store::customers::PLZ, postcode);
        k.setText(store::customers::ORT, town);
        k.setText(store::customers::ANREDE, salutation);
        k.setText(store::customers::NAME2, name2);
        k.post();
        return k.recNo();
    }

    // nr is the value that position, title, invoice and invoiceCopy take as their job argument.
    // key is written to KUNDE, as customer() does.
    int job(qint64 nr, const QString& key, const JobData& d = {}) {
        dbf::Table& a = db.auftrag();
        a.append();
        a.setInteger(store::jobs::NR, nr);
        a.setText(store::jobs::KUNDE, key);
        a.setText(store::jobs::TITEL, d.title);
        a.setText(store::jobs::OBJEKT, d.object);
        a.setNumber(store::jobs::G_BETRAG, d.total);
        a.setDate(store::jobs::ANG_DAT, d.quote);
        a.setDate(store::jobs::AUF_DAT, d.order);
        a.setDate(store::jobs::RE_DAT, d.invoice);
        a.setInteger(store::jobs::KW, d.week);
        a.setInteger(store::jobs::AUFMASS, d.measured);
        a.setText(store::jobs::MWST, d.noVat);
        a.post();
        return a.recNo();
    }

    int position(qint64 job, int title, int number, const PositionData& d = {}) {
        dbf::Table& p = db.position();
        // A filter that the code under test set on the shared position handle is lifted around the
        // append. recNo is read before the filter is restored, so the caller's filter survives the
        // call.
        const bool wasFiltered = p.filtered();
        p.setFiltered(false);
        p.append();
        p.setInteger(store::positions::AUF_NR, job);
        p.setInteger(store::positions::TIT_NR, title);
        p.setInteger(store::positions::POSITION, number);
        p.setNumber(store::positions::MENGE, d.quantity);
        p.setNumber(store::positions::E_PREIS, d.unitPrice);
        // Example: quantity 3 at unit price 2.5 with the default totalPrice of -1 writes 7.5. An
        // explicit totalPrice of 0 is kept, because only negative values fall back to the product.
        p.setNumber(store::positions::G_PREIS, d.totalPrice < 0 ? d.quantity * d.unitPrice : d.totalPrice);
        p.setNumber(store::positions::MAT_EK, d.materialCost);
        p.setNumber(store::positions::LOHN_EK, d.labourCost);
        p.setNumber(store::positions::GELIEFERT, d.delivered);
        // An empty text is replaced by one built from the title and position numbers; title 1 and
        // number 3 give "Position 1/3".
        p.setText(store::positions::TEXT,
                  d.text.isEmpty() ? QString("Position %1/%2").arg(title).arg(number) : d.text);
        p.setText(store::positions::EINHEIT, d.unit);
        p.setText(store::positions::E_POS, d.mark);
        p.post();
        const int rec = p.recNo();
        p.setFiltered(wasFiltered);
        return rec;
    }

    int title(qint64 job, int number, const QString& text) {
        dbf::Table& t = db.titel();
        t.append();
        t.setInteger(store::titles::AUF_NR, job);
        t.setInteger(store::titles::TIT_NR, number);
        t.setText(store::titles::TIT_TEXT, text);
        t.post();
        return t.recNo();
    }

    // key defaults to empty, so the register row then names no customer.
    int invoice(qint64 job, qint64 rnr, const QString& kind, double net, const QString& key = {},
                const QDate& date = QDate(2026, 3, 1)) {
        dbf::Table& r = db.rechnung();
        r.append();
        r.setInteger(store::invoiceRegister::AUFTRAG, job);
        r.setInteger(store::invoiceRegister::RNR, rnr);
        r.setText(store::invoiceRegister::ABSCHLAG, kind);
        r.setNumber(store::invoiceRegister::NETTO, net);
        // VAT is a fixed 19 % of net and gross is net times 1.19: a net of 100 gives 19 and 119.
        r.setNumber(store::invoiceRegister::MWST, net * 0.19);
        r.setNumber(store::invoiceRegister::BRUTTO, net * 1.19);
        r.setText(store::invoiceRegister::KUNDE, key);
        r.setDate(store::invoiceRegister::DATUM, date);
        r.post();
        return r.recNo();
    }

    // An invoice copy: the head in RECH01, one line in RECH02 and, for a titled invoice, a title in RECH03.
    void invoiceCopy(qint64 rnr, qint64 job, bool titled) {
        dbf::Table& h = db.rech01();
        h.append();
        h.setInteger(store::invoiceCopies::RNR, rnr);
        h.setInteger(store::invoiceCopies::AUF_NR, job);
        h.setText(store::invoiceCopies::TIT, titled ? "J" : "N");
        h.post();
        dbf::Table& l = db.rech02();
        l.append();
        l.setInteger(store::invoiceCopyLines::RNR, rnr);
        // The line text carries the invoice number, so rnr 700 gives "Zeile 700" and the lines of
        // different copies differ in a snapshot.
        l.setText(store::invoiceCopyLines::TEXT, QString("Zeile %1").arg(rnr));
        l.post();
        dbf::Table& t = db.rech03();
        t.append();
        t.setInteger(store::invoiceCopyTitles::AUF_NR, rnr);
        t.setInteger(store::invoiceCopyTitles::TIT_NR, 1);
        t.setText(store::invoiceCopyTitles::TIT_TEXT, "Titel");
        t.post();
    }

    void openItem(qint64 rnr, const QString& key, double amount) {
        dbf::Table& o = db.op();
        o.append();
        o.setInteger(store::openItems::RNR, rnr);
        o.setText(store::openItems::KUNDE, key);
        o.setNumber(store::openItems::RBETRAG, amount);
        // The open amount starts equal to the invoiced amount, as for an item with nothing paid.
        o.setNumber(store::openItems::ROFFEN, amount);
        o.post();
    }

    // Writes AUFNR into the first record of the rechnNr table without appending, so that record
    // must already exist.
    void setCounter(qint64 aufnr) {
        dbf::Table& m = db.rechnNr();
        m.first();
        m.setInteger(store::masterData::AUFNR, aufnr);
        m.post();
    }
    // Reads the same field of the same first record, so a test can set the counter, run code and
    // check the value that code left.
    qint64 counter() {
        dbf::Table& m = db.rechnNr();
        m.first();
        return m.integer(store::masterData::AUFNR);
    }
};

// Two customers with everything that can refer to them; the second one's key carries an apostrophe.
inline void twoCustomers(Folder& f) {
    // MEIER2 begins with MEIER, so matching keys exactly and matching them by prefix give
    // different results on this data.
    f.customer("MEIER", "Hans Meier");
    f.customer("O'NEIL", "Patrick O'Neil");
    f.customer("MEIER2", "Otto Meier");
    f.job(10, "O'NEIL", {.title = "J"});
    f.job(11, "MEIER");
    f.job(12, "O'NEIL", {.title = "N"});
    // Each job gets three positions; job 10's positions sit under title 1, while those of jobs 11
    // and 12 sit under title 0.
    for (int p = 1; p <= 3; ++p) {
        f.position(10, 1, p);
        f.position(11, 0, p);
        f.position(12, 0, p);
    }
    // Every job gets a title record numbered 1, including jobs 11 and 12, whose positions all use
    // title 0.
    f.title(10, 1, "Rohbau");
    f.title(11, 1, "Fremder Titel");
    f.title(12, 1, "bleibt: Auftrag ohne Titel");
    // Only invoice 700 carries "J" in ABSCHLAG. Nets of 100, 200 and 300 give gross amounts of
    // 119, 238 and 357, which are the open item amounts below.
    f.invoice(10, 700, "J", 100, "O'NEIL");
    f.invoice(11, 701, "", 200, "MEIER");
    f.invoice(12, 702, "", 300, "O'NEIL");
    f.invoiceCopy(700, 10, true);
    f.invoiceCopy(701, 11, true);
    f.invoiceCopy(702, 12, false);
    f.openItem(700, "O'NEIL", 119);
    f.openItem(701, "MEIER", 238);
    f.openItem(702, "O'NEIL", 357);
}

// The visible records of every table a customer deletion touches, through handles of their own in
// record order, so that comparing two snapshots shows every change.
inline std::map<QString, QStringList> snapshot(store::Database& db) {
    std::map<QString, QStringList> out;
    for (const QString& h :
         {store::handles::customers, store::handles::jobs, store::handles::positions, store::handles::titles,
          store::handles::invoiceRegister, store::handles::invoiceCopies, store::handles::invoiceCopyLines,
          store::handles::invoiceCopyTitles, store::handles::openItems, store::handles::einvoiceSettings}) {
        // A separate dbf::Table built from the path leaves the cursor and filter of db's handle
        // untouched. out is keyed by handle name, so the map orders the tables by name, not by the
        // order of this list.
        dbf::Table t(db.table(h).path());
        t.open();
        out[h] = testsupport::rows(t);
    }
    return out;
}

} // namespace fixture
