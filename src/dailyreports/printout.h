#pragma once

#include "invoicing/money.h"
#include "report/pagemodel.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace store {
class Database;
}

namespace dailyreports {

// The box "Tages-Rapport drucken": leaving "Auftrag:" finds the job, its customer and the first
// and last day of its report lines.
struct JobReports {
    bool jobFound = false;
    QString customer;
    QDate first, last; // invalid when the job has no report lines
};
JobReports jobReports(store::Database& db, qint64 job);
QString jobMissingText(); // "Auftrag konnte nicht gefunden werden..."
QString noReportsText();  // "Für diesen Auftrag konnten keine Rapporte gefunden werden..."

// One printed line of the printout TForm45 "RAPPORT".
struct PrintLine {
    QDate date;
    bool newDate = false; // the date is printed above the line
    int kind = 0;
    QString kind2, number, text;
    double quantity = 0;
    int title = 0, position = 0;
    text::Money unitPrice; // E_PREIS with the overhead of its kind, to the cent
    text::Money total;     // quantity x unit price, to the cent; 0 prints nothing
};

struct ReportPrint {
    qint64 job = 0;
    QString customer;
    QDate from, to;
    bool withPrices = true;
    std::vector<PrintLine> lines;        // by date, lines of one day in table order
    std::array<text::Money, 4> byKind{}; // material, personnel, machines, subcontracted work
    text::Money grand;                   // the sum of the printed line totals
    // The share of a kind in the grand total, in per cent to two decimals (0 when the total is 0);
    // "Gesamt" is the sum of the four.
    double share(int kindIndex) const;
    double shareSum() const;
};

// The job's lines from `from` to `to` (read through a handle of its own), priced with the overhead
// rates of the master data: material x (1 + GKO_MA / 100), personnel x (1 + GKO_LO / 100). The text
// of a message instead when the job does not exist or has no lines in the period.
std::variant<ReportPrint, QString> collectReportPrint(store::Database& db, qint64 job, const QDate& from,
                                                      const QDate& to, bool withPrices);
report::PageModel layoutReportPrint(const ReportPrint& print, const QDateTime& printTime);

} // namespace dailyreports
