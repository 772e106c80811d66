#pragma once

#include "orders/jobstate.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace store {
class Database;
}
namespace store {
class Prompter;
}

namespace orders {

// The ways a job comes onto the first page. They share the job display but differ in a few points
// (see displayRules()).
enum class JobEntry { ByNumber, CustomerPage, NextJob, PreviousJob, Search };

// What differs between the entries.
struct DisplayRules {
    bool countOnlyPriced;  // a position's quantity counts in the sums only when G_PREIS > 0
    int quantityDecimals;  // "Menge" without titles (with titles always 3)
    int deliveredDecimals; // "Geliefert" without titles
    int deliveredTitled;   // "Geliefert" with titles
    // Next position number without titles.
    enum class Untitled { HighestPlusOne, RowsOrZero, RowsOrOne, RowsPlusOne } untitled;
    // Next position number with titles.
    enum class Titled { HighestPlusOne, Highest, Unchanged } titled;
};
DisplayRules displayRules(JobEntry entry);

inline constexpr int positionRowLimit = 500;
inline constexpr int invoiceRowLimit = 50;

// One row of the advance or interim invoice box: "Re-Nr", "Datum", "Netto €" and, for advance
// invoices, "Verr." ("N" not settled, "J" settled by an interim invoice).
struct InvoiceLine {
    qint64 number = 0;
    QDate date;
    double net = 0;
    QString settled;
    QStringList cells(bool withSettled) const;
};

// The control that gets the focus after a handler.
enum class Focus { None, JobNumberField };

// Everything the first page shows of a job after the job display.
struct JobDisplay {
    enum class Outcome { Ignored, NotFound, Shown } outcome = Outcome::Ignored;
    Focus focus = Focus::None;
    qint64 jobNumber = 0; // the value the job number field shows afterwards
    QString customerKey;
    QString object;        // "Objekt:"
    bool measured = false; // "Mengen aus Aufmass übernehm."
    bool noVat = false;    // "keine MWSt (gem. § 13b UStG)"
    bool titled = false;   // "nach Titeln unterteilt"; "&Titel" enabled
    qint64 week = 0;       // "Ausführung ca." ... "KW"
    QDate quoteDate, orderDate, invoiceDate;
    double sum = 0;    // "Summe:" (G_BETRAG as stored after the display)
    double margin = 0; // "Ertrag:"
    double saleSum = 0, costSum = 0;
    bool sumsWritten = false; // G_BETRAG, MARGE, G_EK, P_MARGE were written back

    int interimCount = 0;
    double interimSum = 0;
    std::vector<InvoiceLine> interim;
    int advanceCount = 0;
    double advanceSum = 0;
    std::vector<InvoiceLine> advance;

    // Rows of the positions grid (nine cells each: "Tit", "Pos", "A", "Einh", "Text", "Menge",
    // "E-Preis", the record number, "Geliefert"), at most positionRowLimit.
    std::vector<QStringList> positionRows;
    int positionCount = 0;    // positions of the job that were listed or counted
    int positionRowCount = 1; // row count of the grid, heading included
    // The three "Kunde:" lines; empty when no customer has the job's key (the lines stay as they were).
    std::optional<QStringList> customerLines;
};

// The job display of the first page. Opens the tables it needs, cancels a position being edited,
// finds the job, lists its invoices and positions, writes the sums back to the job, filters the
// position table to the job and places it on the job's first position, and sets the job state.
// A number of 0 or less changes nothing but the current title number. An unknown number shows the
// message and asks for the focus on the number field.
JobDisplay displayJob(store::Database& db, store::Prompter& prompter, JobState& state, qint64 number,
                      JobEntry entry = JobEntry::ByNumber);

// "Auftrag vor" / "Auftrag zurück": from the job the job table stands on, the next (previous) job of
// the same customer in the table's order; the same job again when there is none. Returns its number
// (0 when the job table stands on no job). The caller displays it with JobEntry::NextJob /
// PreviousJob.
qint64 neighbourJob(store::Database& db, bool forward);

// The "Kunde:" lines of a customer record: name; street; postcode and town.
QStringList customerLinesOf(const QString& name, const QString& street, const QString& postcode,
                            const QString& town);

} // namespace orders
