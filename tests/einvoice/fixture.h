#pragma once

// A firm with everything e-invoices need and its booked invoices of every kind:
//  - job 10 (MEIER, untitled): 1,125 m² × 42,50, 3 Stck × 12,99, 2,5 Std. × 58,00, 4 Gebinde × 7,25
//    (a unit without code) and an alternative; final invoice booked;
//  - job 20 (STADT, a public buyer with Leitweg-ID, titled): two advance invoices (1.000,00 and
//    500,00) and an interim invoice (300,00) booked, then the final invoice deducting all three;
//  - job 30 (MEIER): an advance invoice of 800,00 and an interim invoice that settles it;
//  - job 40 (BAU, reverse charge): final invoice without VAT.

#include "einvoice/settings.h"
#include "invoicing/advance.h"
#include "invoicing/booking.h"
#include "invoicing/finalinvoice.h"
#include "invoicing/fixture.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "store/sidehandle.h"
#include "support/tempdir.h"

#include <QDate>
#include <QString>

namespace einvoicefixture {

struct Position {
    int title;
    int number;
    QString text;
    QString unit;
    double quantity;
    double unitPrice;
    QString mark = {};
};

inline void customer(store::Database& db, const QString& key, const QString& name) {
    dbf::Table& k = db.kunden();
    k.append();
    k.setText("KUNDE", key);
    k.setText("NAME1", name);
    k.setText("STRASSE", "Kundenweg 3");
    k.setText("PLZ", "54321");
    k.setText("ORT", "Kundendorf");
    k.post();
}

// A job of the invoicing fixture, with a salutation and an object to print.
inline void job(store::Database& db, qint64 number, const QString& customer, bool titled) {
    fixture::job(db, number, customer, titled);
    dbf::Table& a = db.auftrag();
    a.last();
    a.edit();
    a.setText("ANREDE", "Firma");
    a.setText("L_NAME", customer + " Baustelle");
    a.setText("AUSFUEHR", "KW 12/2026");
    a.setText("OBJEKT", "Neubau Halle");
    a.post();
}

inline void position(store::Database& db, qint64 job, const Position& p) {
    dbf::Table& t = db.position();
    t.append();
    t.setInteger("AUF_NR", job);
    t.setInteger("TIT_NR", p.title);
    t.setInteger("POSITION", p.number);
    t.setText("E_POS", p.mark);
    t.setText("TEXT", p.text);
    t.setText("EINHEIT", p.unit);
    t.setNumber("MENGE", p.quantity);
    t.setNumber("E_PREIS", p.unitPrice);
    t.setNumber("G_PREIS", p.quantity * p.unitPrice);
    t.setNumber("MAT_VK", p.unitPrice / 2);
    t.setNumber("LOHN_VK", p.unitPrice / 2);
    t.setNumber("REST", p.quantity);
    t.post();
}

using fixture::title;

// The firm's master data with everything e-invoices need (IBAN from BLZ and KONTO), its BIC and
// electronic address; the invoice counter and VAT rate stay as they are.
inline void firm(store::Database& db) {
    dbf::Table& m = store::MasterData(db).record();
    m.edit();
    m.setText("FIRMA", "Elektro Muster GmbH");
    m.setText("STRASSE", "Werkstraße 5");
    m.setText("ORT", "12345 Musterstadt");
    m.setText("TEL", "0123 45678");
    m.setText("MAIL", "info@elektro-muster.de");
    m.setText("STEUER_NR", "123/456/78901");
    m.setText("STEUER_ID", "DE123456789");
    m.setText("BANK", "Commerzbank");
    m.setText("BLZ", "37040044");
    m.setText("KONTO", "0532013000");
    m.post();
    einvoice::writeSellerSettings(db, {{}, "COBADEFFXXX", "rechnung@elektro-muster.de"});
}

struct Folder {
    Folder() : db(dir.path()) {
        db.open();
        db.openAll();
        firm(db);
        dbf::Table& m = store::MasterData(db).record();
        m.edit();
        m.setInteger("RECHNR", 300);
        m.setNumber("MWSTSATZ", 19);
        m.post();

        customer(db, "MEIER", "Meier Haustechnik");
        customer(db, "STADT", "Stadt Musterstadt Bauamt");
        customer(db, "BAU", "Bau & Partner GmbH");
        einvoice::writeBuyerSettings(db, "MEIER",
                                     {"meier@example.de", {}, {}, false, einvoice::Delivery::XRechnung});
        einvoice::writeBuyerSettings(
            db, "STADT",
            {"bauamt@musterstadt.de", "04011000-12345-03", {}, true, einvoice::Delivery::Hybrid});
        einvoice::writeBuyerSettings(
            db, "BAU", {"buchhaltung@bau.de", {}, "DE987654321", false, einvoice::Delivery::XRechnung});

        // Job 10: untitled final invoice.
        job(db, 10, "MEIER", false);
        position(db, 10, {0, 1, "Fliesen verlegen\nim Bad, Format 30 x 60", "m²", 1.125, 42.50});
        position(db, 10, {0, 2, "Steckdose", "Stck", 3, 12.99});
        position(db, 10, {0, 3, "Montage", "Std.", 2.5, 58.0});
        position(db, 10, {0, 4, "Silikon", "Gebinde", 4, 7.25});
        position(db, 10, {0, 5, "Steckdose in Edelstahl", "Stck", 3, 24.0, "A"});
        untitledFinal = bookFinal(10, {false, true, true});

        // Job 20: titled, two advances and an interim invoice, then the final invoice.
        job(db, 20, "STADT", true);
        title(db, 20, 1, "Rohinstallation");
        title(db, 20, 2, "Feininstallation");
        position(db, 20, {1, 1, "Kabel NYM 3x1,5", "m", 250, 1.85});
        position(db, 20, {1, 2, "Unterverteilung", "psch", 1, 1480.0});
        position(db, 20, {2, 1, "Schalter", "St.", 40, 18.4});
        position(db, 20, {2, 2, "Leuchten montieren", "h", 16, 58.0});
        firstAdvance = bookAdvance(20, 100000);
        secondAdvance = bookAdvance(20, 50000);
        interim = bookInterim(
            20, {{1, 1, "Kabel NYM 3x1,5", "m", 100, 1.85}, {1, 3, "Kleinmaterial", "psch", 1, 115.0}}, {});
        titledFinal = bookFinal(20, {false, false, false});

        // Job 30: an interim invoice that settles the advance before it.
        job(db, 30, "MEIER", false);
        position(db, 30, {0, 1, "Zählerschrank", "Stck", 1, 2000.0});
        settledAdvance = bookAdvance(30, 80000);
        settlingInterim = bookInterim(30, {{0, 1, "Zählerschrank", "Stck", 1, 2000.0}}, {settledAdvance});

        // Job 40: reverse charge.
        job(db, 40, "BAU", false);
        position(db, 40, {0, 1, "Elektroinstallation Bauabschnitt 2", "psch", 1, 12500.0});
        position(db, 40, {0, 2, "Kabelkanal", "lfm", 35.5, 11.2});
        reverseCharge = bookFinal(40, {true, false, false});
    }

    qint64 bookFinal(qint64 jobNumber, const invoicing::FinalOptions& options) {
        const invoicing::FinalInvoice fi = invoicing::collectFinalInvoice(db, jobNumber, options);
        return invoicing::bookFinalInvoice(db, fi, QDate(2026, 4, 20)).number;
    }

    qint64 bookAdvance(qint64 jobNumber, qint64 amountCents) {
        const text::Money amount = text::Money::fromCents(amountCents);
        const invoicing::AdvanceInvoice a = invoicing::collectAdvanceInvoice(db, jobNumber, amount, {});
        return invoicing::bookAdvance(db, a, QDate(2026, 3, 2)).number;
    }

    // Writes what an interim booking writes: register "Z", copy head "Z" (settling: V_ABSCHLAG "J" and
    // one line with position 0 per settled advance, its net subtracted) and turns the settled advances
    // into "V".
    qint64 bookInterim(qint64 jobNumber, const std::vector<Position>& delivered,
                       const std::vector<qint64>& settled) {
        invoicing::Invoice inv;
        inv.kind = invoicing::InvoiceKind::Interim;
        inv.job = jobNumber;
        store::SideHandle jobs(db, "Dbf2");
        jobs->goTo(jobs.matching("NR", jobNumber).front());
        inv.customer = jobs->text("KUNDE").trimmed();
        inv.name = jobs->text("L_NAME");
        inv.street = jobs->text("L_STRASSE");
        inv.postcode = jobs->text("L_PLZ");
        inv.town = jobs->text("L_ORT");
        inv.titled = jobs->text("TITEL").trimmed();
        inv.ordinal = 1;
        inv.settledAdvances = settled.empty() ? "N" : "J";
        invoicing::TotalsBuilder sum;
        for (const Position& p : delivered) {
            invoicing::CopyLine l;
            l.title = p.title;
            l.position = p.number;
            l.text = p.text;
            l.unit = p.unit;
            l.quantity = p.quantity;
            l.unitPrice = p.unitPrice;
            // As the final invoice books a line: its price in cents, its total by the rule of a line.
            const text::Money total = text::lineTotal(p.quantity, text::storedPrice(p.unitPrice));
            l.total = total.euros();
            sum.addLine(total);
            inv.lines.push_back(l);
        }
        store::SideHandle reg(db, "Dbf9b");
        for (qint64 n : settled) {
            reg->goTo(reg.matching("RNR", n).front());
            invoicing::CopyLine l;
            l.text = QString("./. á-cto-Anforderung %1 (%2)")
                         .arg(n)
                         .arg(reg->date("DATUM").toString("dd.MM.yyyy"));
            l.quantity = 1;
            l.total = reg->number("NETTO");
            l.unitPrice = l.total;
            sum.deduct(text::Money::fromEuros(l.total, text::Rounding::HalfAwayFromZero));
            inv.lines.push_back(l);
            reg->edit();
            reg->setText("ABSCHLAG", "V");
            reg->post();
        }
        inv.totals = sum.finish(19, false);
        return invoicing::bookInvoice(db, inv, QDate(2026, 3, 20)).number;
    }

    testsupport::TempDir dir;
    store::Database db;
    qint64 untitledFinal = 0, firstAdvance = 0, secondAdvance = 0, interim = 0, titledFinal = 0;
    qint64 settledAdvance = 0, settlingInterim = 0, reverseCharge = 0;
};

} // namespace einvoicefixture
