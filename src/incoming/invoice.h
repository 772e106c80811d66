#pragma once

// A supplier's e-invoice as it was received, in one plain model for both syntaxes (UBL 2.1
// Invoice/CreditNote and UN/CEFACT Cross Industry Invoice, alone or inside a PDF). It holds what the
// invoice states, as it states it: amounts that are missing stay missing, so that the check can name
// them; nothing is computed here.

#include "incoming/amount.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace incoming {

enum class Syntax { UblInvoice, UblCreditNote, Cii };

struct Address {
    QString line1, line2, line3;
    QString postcode, town, subdivision;
    QString country; // ISO 3166 code, "DE"
    bool isEmpty() const;
};

struct Contact {
    QString name, phone, email;
    bool isEmpty() const { return name.isEmpty() && phone.isEmpty() && email.isEmpty(); }
};

struct Party {
    QString name;        // the legal name (BT-27, BT-44)
    QString tradingName; // when it trades under another name (BT-28, BT-45)
    QStringList ids;     // identifiers the party is known by (BT-29, BT-46)
    QString legalId;     // register number (BT-30, BT-47)
    QString legalInfo;   // further legal information (BT-33)
    QString vatId;       // USt-IdNr. (BT-31, BT-48)
    QString taxNumber;   // Steuernummer (BT-32)
    QString electronicAddress,
        electronicScheme; // BT-34, BT-49 and the scheme ("EM" e-mail, "0204" Leitweg-ID …)
    Address address;
    Contact contact;
    bool isEmpty() const;
};

// An allowance (Abschlag, a reduction) or a charge (Zuschlag) of a line or of the whole invoice.
struct AllowanceCharge {
    bool charge = false;
    std::optional<Cents> amount;
    std::optional<Cents> base; // the amount a percentage applies to
    std::optional<Decimal> percent;
    QString reason, reasonCode;
    QString vatCategory; // document level only
    std::optional<Decimal> vatRate;
};

struct Line {
    QString id;          // the line's identifier (BT-126)
    QString note;        // BT-127
    QString name;        // BT-153
    QString description; // BT-154
    QString sellerItemId, buyerItemId, standardItemId;
    std::optional<Decimal> quantity; // BT-129
    QString unitCode;                // UN/ECE Rec. 20 (BT-130)
    std::optional<Decimal> netPrice; // BT-146
    std::optional<Decimal> grossPrice;
    std::optional<Decimal> priceBaseQuantity; // BT-149: the price is for this many units
    std::optional<Cents> amount;              // the line's net amount (BT-131)
    QString vatCategory;                      // BT-151
    std::optional<Decimal> vatRate;           // BT-152
    QDate periodStart, periodEnd;
    QString orderLineReference;
    std::vector<AllowanceCharge> allowancesCharges;
    std::vector<std::pair<QString, QString>> attributes; // item attributes: name, value
    // False for the lines of an EXTENDED invoice that only group or inform: their amounts are not
    // part of the sums.
    bool counted = true;
};

struct VatBreakdown {
    QString category; // UNTDID 5305: S, Z, E, AE, K, G, O, L, M
    std::optional<Decimal> rate;
    std::optional<Cents> basis;  // BT-116
    std::optional<Cents> amount; // BT-117
    QString exemptionReason, exemptionCode;
};

struct PaymentMeans {
    QString code; // UNTDID 4461: 58 SEPA credit transfer, 59 SEPA direct debit, 30 credit transfer …
    QString text;
    QString iban, accountName, bic;
    QString cardNumber, cardHolder;
    QString mandate, debitedAccount; // a direct debit
};

// A document the invoice carries or points to (BG-24).
struct Attachment {
    QString id; // the reference of the document
    QString description;
    QString fileName; // as the sender named it (never used as a path unchecked)
    QString mimeType;
    QString uri;        // an external location, never fetched
    QByteArray content; // embedded: the decoded bytes
    bool embedded = false;
};

struct Totals {
    std::optional<Cents> lines;      // sum of the line net amounts (BT-106)
    std::optional<Cents> allowances; // BT-107
    std::optional<Cents> charges;    // BT-108
    std::optional<Cents> taxBasis;   // total without VAT (BT-109)
    std::optional<Cents> vat;        // total VAT (BT-110)
    std::optional<Cents> grand;      // total with VAT (BT-112)
    std::optional<Cents> prepaid;    // BT-113
    std::optional<Cents> rounding;   // BT-114
    std::optional<Cents> due;        // amount due for payment (BT-115)
};

struct Note {
    QString subject; // UNTDID 4451 code ("ADU", "AAI", "REG" …), when given
    QString text;
};

struct Reference {
    QString id;
    QDate date;
};

struct Invoice {
    Syntax syntax = Syntax::Cii;
    QString guideline; // the rules it claims to follow (BT-24)
    QString process;   // BT-23

    QString number;   // BT-1
    QString typeCode; // UNTDID 1001 (BT-3)
    QDate issueDate, dueDate, taxPointDate, deliveryDate;
    QDate periodStart, periodEnd;
    QString currency;    // BT-5
    QString vatCurrency; // BT-6

    QString buyerReference; // BT-10 (a public buyer's Leitweg-ID)
    QString projectReference, contractReference, orderReference, salesOrderReference;
    QString receivingAdvice, despatchAdvice, tenderReference, accountingReference;
    std::vector<Reference> precedingInvoices;
    std::vector<Note> notes;

    Party seller, buyer, payee, taxRepresentative;
    QString deliveryName;
    Address deliveryAddress;

    std::vector<Line> lines;
    std::vector<AllowanceCharge> allowancesCharges; // document level
    std::vector<VatBreakdown> vat;
    Totals totals;

    QString paymentTerms;
    QString paymentReference; // BT-83
    std::vector<PaymentMeans> payments;
    std::vector<Attachment> attachments;

    // Things the reader met that the model cannot hold but the reader of the invoice should know
    // (German), e.g. an amount with more than two decimals.
    QStringList readerNotes;

    bool isCreditNote() const;
    // "Rechnung", "Gutschrift", "Korrigierte Rechnung", "Abschlagsrechnung" … as the type code says.
    QString kindText() const;
    // "XRechnung 3.0", "EN 16931", "ZUGFeRD/Factur-X EXTENDED" … from the guideline, or "".
    QString profileText() const;
    bool isXRechnung() const;
    // A profile that carries no lines by design (Factur-X MINIMUM and BASIC WL).
    bool withoutLinesByDesign() const;
};

// Where the invoice came from: an XML file, or the XML embedded in a PDF (and the PDF's other
// embedded files, kept as attachments of the invoice).
struct Source {
    QString fileName; // the file as received (base name)
    bool pdf = false;
    QString embeddedName; // "factur-x.xml", "zugferd-invoice.xml", "xrechnung.xml"
    QByteArray bytes;     // the file as received, unchanged
};

// German word of a unit code ("H87" -> "Stück", "MTR" -> "Meter", "HUR" -> "Stunde"); the code
// itself when the table does not know it.
QString unitText(const QString& code);
// "Normalsatz", "Steuerbefreit", "Umkehrung der Steuerschuldnerschaft" … of a VAT category code.
QString vatCategoryText(const QString& code);
// "SEPA-Überweisung", "Lastschrift" … of a payment means code.
QString paymentMeansText(const QString& code);

} // namespace incoming
