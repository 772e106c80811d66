#pragma once

// The frame every printed document of the firm shares: the letterhead on the first page, the short
// head on later pages, the column header with heading, number, page and date, the carry-over lines
// and the blocks below the totals. A document describes what goes into the frame; the frame puts it
// onto a report::Report whose detail lines the document supplies.

#include "invoicing/money.h"
#include "report/report.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace store {
class Database;
}

namespace invoicing {

// The firm as its master data describes it (RECHN_NR.DBF).
struct Letterhead {
    QString firm, street, town, phone, fax, mail, taxNumber, taxId;
    QString bank, bankCode, account;
    QString paymentTerms; // ZAHLUNG
    QString logoFile;     // the logo to print; "" for none

    // Reads the master data; the logo is the data folder's logo file when LOGO is filled in.
    static Letterhead read(store::Database& db);
    // "Firma • Straße • Ort", each part trimmed.
    QString senderLine() const;
    // "Bankverbindung: … • BLZ: … • Konto: …", or "" without a bank.
    QString bankLine() const;
};

// The recipient of a document: the delivery address of a job, the address of a customer.
struct Recipient {
    QString salutation, name, street, postcode, town;
    // "Name, Straße, PLZ Ort" of the short head on later pages.
    QString oneLine() const;
};

// The columns of the position lines, shared by the grey heading bar and the detail lines (mm from
// the left margin).
struct Column {
    double x;
    double width;
};
namespace columns {
inline constexpr Column title{0, 8};
inline constexpr Column position{9, 9};
inline constexpr Column mark{20, 4};
inline constexpr Column text{25, 84};
inline constexpr Column quantity{110, 18};
inline constexpr Column unit{129, 11};
inline constexpr Column unitPrice{140, 22};
inline constexpr Column total{163, 26};
} // namespace columns
inline constexpr double contentWidth = 190;

enum class AmountFormat { Money, Fixed }; // "1.234,56 €" or "1234,56"
QString formatAmount(double euros, AmountFormat format);

// Where a form leaves an amount to be written in by hand.
inline const QString dottedAmount = QStringLiteral(".......................");

// The notes below the totals of an invoice.
QString reverseChargeNote(); // "Die Umsatzsteuer für diese steuerpflichtige Werkleistung schuldet …"
QString retentionNote();     // "Die Aufbewahrungspflicht von Handwerksrechnungen beträgt …"
// "Zahlbar: " with the firm's terms, or with the document's own text when there are none.
QString paymentLine(const QString& terms, const QString& withoutTerms);

// What a document puts into the frame.
struct FrameSpec {
    Letterhead firm;
    Recipient recipient;
    QString heading;           // "Angebot", "End-Rechnung", …
    QString number;            // after "Nr.:"
    std::optional<qint64> job; // the job number after jobCaption
    QString jobCaption = QStringLiteral("Auftrag:");
    QString introduction; // text under the heading on the first page
    bool introductionOnEveryPage = false;
    // The grey bar with the headings of the position columns; a document of one text line (the
    // advance-payment invoice) has none.
    bool positionColumns = true;
    bool markColumn = true; // the heading "E" of the alternative mark
    QString quantityHeading = QStringLiteral("Menge / Einh.");
    QString unitPriceHeading = QStringLiteral("E-Preis");
    QString totalHeading = QStringLiteral("Gesamt");
    // The short head of later pages: "Kunde:" and the recipient, or another caption and address (a
    // letter to a supplier names the job's site there).
    QString headerCaption = QStringLiteral("Kunde:");
    std::optional<Recipient> headerRecipient;
    // The carry-over line of later pages says from which page ("Übertrag von Seite 2").
    bool carriedFromPage = false;
    // A form to be filled in by hand: dotted lines instead of the carried amounts.
    bool dottedAmounts = false;
    QString object; // bold line above the first position ("" for none)
    // "Nr.:" stands at a fixed place, or moves right behind a long heading.
    bool numberFollowsHeading = false;
    AmountFormat footerFormat = AmountFormat::Money;
    // The running sum (report::Context) that the carry-over lines show.
    QString carriedSum = QStringLiteral("carried");
    // A booked invoice printed again from its copy shows the day it was booked at the right instead
    // of the time of printing (the copy keeps no time of day); invalid for a document printed now.
    QDate bookedDay;
};

// Adds the title band, the page header, the column header and the page footer ("Übertrag:" on
// every page but the last) to the report.
void addFrame(report::Report& report, const FrameSpec& spec);

// The detail band of a position list: one line per call of the document's need-data handler, with
// the columns of the heading bar, a rule for the "Zwischen-Summe" and a labour line below.
struct PositionLine {
    report::Band* band;
    report::TextElement *title, *position, *mark, *text, *quantity, *unit, *unitPrice, *total;
    report::LineElement* subtotalRule;
    report::Band* labourLine;
    report::TextElement* labour;
};
PositionLine addPositionLine(report::Report& report);

// The lines below the totals of a document, built top to bottom into one summary band.
class SummaryBlock {
public:
    SummaryBlock(report::Report& report, report::SummaryPlacement placement);

    // "Netto-Betrag … 127,50 €": caption at the right half, amount in the total column.
    void amountRow(const QString& name, const QString& caption, Money amount, bool bold = false);
    void rule(const QString& name, double gapBefore = 1);
    // A line across the whole width, centred or left; text that does not fit wraps.
    void note(const QString& name, const QString& text, bool bold,
              report::Align align = report::Align::Center);
    void space(double mm);
    // The closing text of the firm ("… Mit freundlichen Grüßen"), a paragraph of its own: a blank
    // line keeps it apart from the payment line below. Nothing for an empty text.
    void closingText(const QString& text);
    double height() const { return y_; }

private:
    report::Band& band_;
    double y_ = 1;
};

} // namespace invoicing
