/*
 * Extends the customer fixture with helpers for the personnel, machine, material and daily report
 * tables, plus a scripted prompter for code that asks questions. Each adder appends and posts one
 * record and returns its record number. hours and machineHours scan their table from the first
 * record, which moves the shared handle's cursor. line and reportLines lift the report handle's
 * filter only while they work.
 */
#pragma once

// A small firm for the daily reports: employees, machines and materials, jobs with positions, and
// report lines written as the entry window writes them.

#include "customers/fixture.h"
#include "store/prompter.h"

namespace reportsfixture {

inline const QDate day(2026, 3, 5);

struct Folder : fixture::Folder {
    // Passed to the code under test; tests set its answers and read back the texts it was shown.
    store::ScriptedPrompter prompter;

    int employee(qint64 nr, const QString& name, double wage, double hours = 0) {
        dbf::Table& t = db.personal();
        t.append();
        t.setInteger(store::personnel::NR, nr);
        t.setText(store::personnel::NAME, name);
        t.setNumber(store::personnel::LOHN, wage);
        t.setNumber(store::personnel::ZEIT, hours);
        t.post();
        return t.recNo();
    }
    int machine(qint64 nr, const QString& text, const QString& plate, double costRate, double saleRate,
                double hours = 0) {
        dbf::Table& t = db.maschine();
        t.append();
        t.setInteger(store::machines::NR, nr);
        t.setText(store::machines::TEXT, text);
        t.setText(store::machines::KENNZEI, plate);
        t.setNumber(store::machines::STD_EK, costRate);
        t.setNumber(store::machines::STD_VK, saleRate);
        t.setNumber(store::machines::NUTZ_STD, hours);
        t.post();
        return t.recNo();
    }
    int material(const QString& nr, const QString& shortText, double cost) {
        dbf::Table& t = db.material();
        t.append();
        t.setText(store::materials::MAT_NR, nr);
        t.setText(store::materials::TEXT_S, shortText);
        t.setNumber(store::materials::EK_PREIS, cost);
        t.post();
        return t.recNo();
    }
    int line(qint64 job, const QDate& date, int kind, const QString& number, const QString& text,
             double quantity, double price = 0, int title = 0, int position = 0, const QString& kind2 = {}) {
        // As in fixture::Folder::position, the filter is lifted for the append and restored after
        // recNo is read. This lets a line be added while an entry window keeps the table filtered.
        dbf::Table& t = db.rapport();
        const bool wasFiltered = t.filtered();
        t.setFiltered(false);
        t.append();
        t.setInteger(store::dailyReports::AUF_NR, job);
        t.setDate(store::dailyReports::DATUM, date);
        t.setInteger(store::dailyReports::ART, kind);
        t.setText(store::dailyReports::ART2, kind2);
        t.setText(store::dailyReports::MA_NR, number);
        t.setText(store::dailyReports::TEXT, text);
        t.setNumber(store::dailyReports::MENGE, quantity);
        t.setNumber(store::dailyReports::E_PREIS, price);
        t.setInteger(store::dailyReports::TITEL, title);
        t.setInteger(store::dailyReports::POSIT, position);
        t.post();
        const int record = t.recNo();
        t.setFiltered(wasFiltered);
        return record;
    }
    // Searches NR from the first record. The return value -1 tells a missing employee apart from
    // one with zero hours.
    double hours(qint64 employee) {
        dbf::Table& t = db.personal();
        for (t.first(); !t.eof(); t.next())
            if (t.integer(store::personnel::NR) == employee) return t.number(store::personnel::ZEIT);
        return -1;
    }
    // Same search over the machine table; -1 means no machine has that number.
    double machineHours(qint64 machine) {
        dbf::Table& t = db.maschine();
        for (t.first(); !t.eof(); t.next())
            if (t.integer(store::machines::NR) == machine) return t.number(store::machines::NUTZ_STD);
        return -1;
    }
    // Every line of the report file that is not deleted:
    // "job|date|kind|kind2|number|text|quantity|title|position".
    QStringList reportLines() {
        dbf::Table& t = db.rapport();
        QStringList out;
        const bool wasFiltered = t.filtered();
        // With the filter lifted, lines of every job and day are listed. The filter is then
        // restored so that a window open on the table keeps its view.
        t.setFiltered(false);
        for (t.first(); !t.eof(); t.next())
            out << QStringList{t.text(store::dailyReports::AUF_NR), t.text(store::dailyReports::DATUM),
                               t.text(store::dailyReports::ART),    t.text(store::dailyReports::ART2),
                               t.text(store::dailyReports::MA_NR),  t.text(store::dailyReports::TEXT),
                               t.text(store::dailyReports::MENGE),  t.text(store::dailyReports::TITEL),
                               t.text(store::dailyReports::POSIT)}
                       .join('|');
        t.setFiltered(wasFiltered);
        return out;
    }
};

} // namespace reportsfixture
