#pragma once

// A data folder with customers and their open items, as the bookings leave them: MEIER with three
// items, O'NEIL with one, SCHULZ with none, and an item of 119,0119 whose amount was stored
// unrounded.

#include "dbf/table.h"
#include "store/database.h"
#include "support/tempdir.h"

#include <QDate>
#include <QString>

namespace fixture {

inline void customer(store::Database& db, const QString& key, const QString& name) {
    dbf::Table& k = db.kunden();
    k.append();
    k.setText("KUNDE", key);
    k.setText("NAME1", name);
    k.setText("STRASSE", "Lindenweg 3");
    k.setText("PLZ", "34117");
    k.setText("ORT", "Kassel");
    k.post();
}

inline int item(store::Database& db, qint64 number, const QString& key, double amount, double paid = 0) {
    dbf::Table& o = db.op();
    o.append();
    o.setInteger("RNR", number);
    o.setDate("RDAT", QDate(2026, 3, int(number % 28) + 1));
    o.setText("KUNDE", key);
    o.setNumber("RBETRAG", amount);
    o.setNumber("RZAHL", paid);
    o.setNumber("ROFFEN", amount - paid);
    o.post();
    return o.recNo();
}

struct Folder {
    Folder() : db(dir.path()) {
        db.open();
        db.openAll();
        customer(db, "MEIER", "Meier Haustechnik");
        customer(db, "O'NEIL", "Patrick O'Neil");
        customer(db, "SCHULZ", "Schulz & Söhne");
        item(db, 301, "MEIER", 119);
        item(db, 302, "O'NEIL", 238, 38);
        item(db, 303, "MEIER", 59.5);
        item(db, 315, "MEIER", 119.0119);
        db.kunden().selectOrder("KUNDE");
        db.kunden().first();
        db.op().first();
    }
    int recordOf(qint64 number) {
        dbf::Table t(db.op().path());
        t.open();
        for (t.first(); !t.eof(); t.next())
            if (t.integer("RNR") == number) return t.recNo();
        return 0;
    }
    testsupport::TempDir dir;
    store::Database db;
};

} // namespace fixture
