#pragma once

// A data folder with two customers and a job ready for its final invoice: positions (one an
// alternative, one with something still to deliver), titles when asked for, and earlier advance,
// interim and final invoices in the register.

#include "invoicing/money.h"
#include "store/database.h"
#include "support/tempdir.h"
#include "text/money.h"

#include <QDate>
#include <QString>

// An amount of whole cents as the documents print it ("1.000,00 €").
inline QString money(qint64 cents) {
    return text::money(text::Money::fromCents(cents));
}

// The three numbers of a document in whole cents.
inline invoicing::Totals totalsInCents(qint64 net, qint64 vat, qint64 gross) {
    return {text::Money::fromCents(net), text::Money::fromCents(vat), text::Money::fromCents(gross)};
}

namespace fixture {

struct Position {
    int title;
    int number;
    double quantity;
    double unitPrice;
    double unitCost;
    QString mark = {};
    double rest = 0;
};

inline void customer(store::Database& db, const QString& key, double turnover) {
    dbf::Table& k = db.kunden();
    k.append();
    k.setText("KUNDE", key);
    k.setText("NAME1", key + " GmbH");
    k.setNumber("UMSATZ_DM", turnover);
    k.post();
}

inline void job(store::Database& db, qint64 number, const QString& customer, bool titled) {
    dbf::Table& a = db.auftrag();
    a.append();
    a.setInteger("NR", number);
    a.setText("KUNDE", customer);
    a.setText("L_NAME", "  Baustelle " + customer + "  ");
    a.setText("L_STRASSE", "Hauptstr. 1");
    a.setText("L_PLZ", "12345");
    a.setText("L_ORT", "Musterstadt");
    a.setText("TITEL", titled ? "J" : "N");
    a.setText("AUSFUEHR", "KW 12");
    a.setText("ART", "2");
    a.post();
}

inline void position(store::Database& db, qint64 job, const Position& p) {
    dbf::Table& t = db.position();
    t.append();
    t.setInteger("AUF_NR", job);
    t.setInteger("TIT_NR", p.title);
    t.setInteger("POSITION", p.number);
    t.setText("E_POS", p.mark);
    t.setText("TEXT", QString("Position %1.%2 mit einem langen Text, der über vierzig Zeichen geht")
                          .arg(p.title)
                          .arg(p.number));
    t.setText("EINHEIT", "Stk");
    t.setNumber("MENGE", p.quantity);
    t.setNumber("E_PREIS", p.unitPrice);
    t.setNumber("G_PREIS", p.quantity * p.unitPrice);
    t.setNumber("E_EINK", p.unitCost);
    t.setNumber("G_EINK", p.quantity * p.unitCost);
    t.setNumber("MAT_VK", p.unitPrice / 2);
    t.setNumber("LOHN_VK", p.unitPrice / 4);
    t.setNumber("REST", p.rest);
    t.setNumber("GELIEFERT", p.quantity - p.rest);
    t.post();
}

inline void title(store::Database& db, qint64 job, int number, const QString& text) {
    dbf::Table& t = db.titel();
    t.append();
    t.setInteger("AUF_NR", job);
    t.setInteger("TIT_NR", number);
    t.setText("TIT_TEXT", text);
    t.post();
}

inline void registerEntry(store::Database& db, qint64 number, qint64 job, const QString& letter, double net) {
    dbf::Table& r = db.rechnung();
    r.append();
    r.setInteger("RNR", number);
    r.setDate("DATUM", QDate(2026, 3, int(number % 28) + 1));
    r.setInteger("AUFTRAG", job);
    r.setNumber("NETTO", net);
    r.setText("ABSCHLAG", letter);
    r.post();
}

// Job 7 of MEIER (untitled): positions worth 4.000,00 and an alternative, one position with 2 still
// to deliver; advances of 1.000,00 ("J") and 500,00 ("V"), an interim invoice of 300,00 ("Z"), an
// earlier final invoice of the job and an advance of another job in the register. Invoice counter 41.
struct Folder {
    Folder() : db(dir.path()) {
        db.open();
        db.openAll();
        customer(db, "MEIER", 100);
        customer(db, "SCHULZ", 50);
        job(db, 7, "MEIER", false);
        job(db, 8, "SCHULZ", false);
        position(db, 7, {0, 1, 10, 250, 150});
        position(db, 7, {0, 2, 3, 500, 300, {}, 2});
        position(db, 7, {0, 3, 1, 999, 500, "A"});
        position(db, 8, {0, 1, 1, 77, 50});
        registerEntry(db, 30, 7, "V", 1000);
        registerEntry(db, 31, 8, "J", 800);
        registerEntry(db, 32, 7, "J", 500);
        registerEntry(db, 33, 7, "E", 999);
        registerEntry(db, 34, 7, "Z", 300);
        dbf::Table& m = db.rechnNr();
        m.first();
        m.edit();
        m.setInteger("RECHNR", 41);
        m.setNumber("MWSTSATZ", 19);
        m.post();
    }
    testsupport::TempDir dir;
    store::Database db;
};

} // namespace fixture
