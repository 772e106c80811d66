/*
 * Serializes an einvoice::Document into Cross Industry Invoice XML. writeCii drives one XML stream
 * through a small Writer that binds every plain element to the ram namespace. It emits the
 * document context, the header with its notes, one trade line item per Document line, then the
 * agreement, delivery and settlement blocks. Free helpers write recurring fragments such as
 * addresses, tax registrations and the per-line tax, and ciiAmount and ciiNumber format every
 * value. Open and close calls must pair exactly, because the stream has no other record of
 * nesting.
 */
#include "einvoice/cii.h"

#include "invoicing/money.h"

#include <QXmlStreamWriter>
#include <cmath>

namespace einvoice {

namespace {

const QString rsm = QStringLiteral("urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100");
const QString ram =
    QStringLiteral("urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100");
const QString udt = QStringLiteral("urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100");
const QString qdt = QStringLiteral("urn:un:unece:uncefact:data:standard:QualifiedDataType:100");

// Thin wrapper over a QXmlStreamWriter that writes straight into the caller's QByteArray. text()
// always puts its element in the ram namespace, so only open() is told a namespace.
class Writer {
public:
    explicit Writer(QByteArray* out) : x_(out) {}
    QXmlStreamWriter& x() { return x_; }
    void open(const QString& ns, const QString& name) { x_.writeStartElement(ns, name); }
    void close() { x_.writeEndElement(); }
    void text(const QString& name, const QString& value) { x_.writeTextElement(ram, name, value); }
    // Writes a leaf element whose single attribute has no namespace. Used for the schemeID,
    // unitCode and currencyID attributes.
    void textWithAttribute(const QString& name, const QString& attribute, const QString& attributeValue,
                           const QString& value) {
        x_.writeStartElement(ram, name);
        x_.writeAttribute(attribute, attributeValue);
        x_.writeCharacters(value);
        x_.writeEndElement();
    }
    // A date in CII is a wrapper element holding a udt:DateTimeString. Its format attribute goes
    // with the yyyyMMdd string written inside it.
    void date(const QString& name, const QDate& d) {
        open(ram, name);
        x_.writeStartElement(udt, QStringLiteral("DateTimeString"));
        x_.writeAttribute(QStringLiteral("format"), QStringLiteral("102"));
        x_.writeCharacters(d.toString(QStringLiteral("yyyyMMdd")));
        x_.writeEndElement();
        close();
    }
    // Wraps the value in a nested ram:ID element, as the document context parameters require.
    void id(const QString& name, const QString& value) {
        open(ram, name);
        text(QStringLiteral("ID"), value);
        close();
    }

private:
    QXmlStreamWriter x_;
};

// CountryID is always written, even when the country is empty. Postcode, street and town are
// written only when they are set.
void postalAddress(Writer& w, const Party& p) {
    w.open(ram, QStringLiteral("PostalTradeAddress"));
    if (!p.postcode.isEmpty()) w.text(QStringLiteral("PostcodeCode"), p.postcode);
    if (!p.street.isEmpty()) w.text(QStringLiteral("LineOne"), p.street);
    if (!p.town.isEmpty()) w.text(QStringLiteral("CityName"), p.town);
    w.text(QStringLiteral("CountryID"), p.country);
    w.close();
}

// When the party has no electronic address, the whole block is left out rather than written empty.
// The scheme code EM is attached to the address value.
void electronicAddress(Writer& w, const Party& p) {
    if (p.address.isEmpty()) return;
    w.open(ram, QStringLiteral("URIUniversalCommunication"));
    w.textWithAttribute(QStringLiteral("URIID"), QStringLiteral("schemeID"), QStringLiteral("EM"), p.address);
    w.close();
}

// Writes up to two registrations, one for each non-empty field. The VAT identifier carries scheme
// VA and the tax number carries scheme FC. A party with neither gets none.
void taxRegistrations(Writer& w, const Party& p) {
    if (!p.vatId.isEmpty()) {
        w.open(ram, QStringLiteral("SpecifiedTaxRegistration"));
        w.textWithAttribute(QStringLiteral("ID"), QStringLiteral("schemeID"), QStringLiteral("VA"), p.vatId);
        w.close();
    }
    if (!p.taxNumber.isEmpty()) {
        w.open(ram, QStringLiteral("SpecifiedTaxRegistration"));
        w.textWithAttribute(QStringLiteral("ID"), QStringLiteral("schemeID"), QStringLiteral("FC"),
                            p.taxNumber);
        w.close();
    }
}

// Each line and the header share this choice, so a document carries exactly one tax category.
// Reverse charge maps to AE and everything else to S.
QString category(const Document& d) {
    return d.reverseCharge ? QStringLiteral("AE") : QStringLiteral("S");
}

// Every line gets the document's category and rate, because a Document has a single percent.
void lineTax(Writer& w, const Document& d) {
    w.open(ram, QStringLiteral("ApplicableTradeTax"));
    w.text(QStringLiteral("TypeCode"), QStringLiteral("VAT"));
    w.text(QStringLiteral("CategoryCode"), category(d));
    w.text(QStringLiteral("RateApplicablePercent"), ciiNumber(d.percent));
    w.close();
}

} // namespace

QString guideline(Format format) {
    return format == Format::XRechnung
               ? QStringLiteral("urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0")
               : QStringLiteral("urn:cen.eu:en16931:2017");
}

// The sign is taken apart from the magnitude so that small negatives keep it. For example, -5
// cents gives abs 5, then "-", "0", "." and "05", which is "-0.05".
QString ciiAmount(Money cents) {
    const qint64 a = cents.abs().cents();
    return QStringLiteral("%1%2.%3")
        .arg(cents.isNegative() ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(int(a % 100), 2, 10, QLatin1Char('0'));
}

// Rounds to six decimals, then strips trailing zeros and a bare point. For example, 2.0 becomes
// "2.000000" and then "2". A tiny negative such as -0.0000001 becomes "-0.000000", then "-0", and
// is normalised to "0".
QString ciiNumber(double value) {
    QString s = QString::number(std::round(value * 1e6) / 1e6, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

QByteArray writeCii(const Document& d, Format format) {
    QByteArray out;
    Writer w(&out);
    QXmlStreamWriter& x = w.x();
    // Indenting by one space keeps the file readable. It does not change what the XML says.
    x.setAutoFormatting(true);
    x.setAutoFormattingIndent(1);
    x.writeStartDocument();
    // Declaring the four namespaces before the root element puts their prefixes on the root, so
    // child elements reuse them.
    x.writeNamespace(rsm, QStringLiteral("rsm"));
    x.writeNamespace(ram, QStringLiteral("ram"));
    x.writeNamespace(qdt, QStringLiteral("qdt"));
    x.writeNamespace(udt, QStringLiteral("udt"));
    w.open(rsm, QStringLiteral("CrossIndustryInvoice"));

    w.open(rsm, QStringLiteral("ExchangedDocumentContext"));
    w.id(QStringLiteral("BusinessProcessSpecifiedDocumentContextParameter"),
         QStringLiteral("urn:fdc:peppol.eu:2017:poacc:billing:01:1.0"));
    w.id(QStringLiteral("GuidelineSpecifiedDocumentContextParameter"), guideline(format));
    w.close();

    w.open(rsm, QStringLiteral("ExchangedDocument"));
    w.text(QStringLiteral("ID"), QString::number(d.number));
    w.text(QStringLiteral("TypeCode"), d.typeCode);
    w.date(QStringLiteral("IssueDateTime"), d.date);
    w.open(ram, QStringLiteral("IncludedNote"));
    // The first note always names the kind of invoice and the job, for example "End-Rechnung zu
    // Auftrag 42". Any notes of the document follow it.
    w.text(QStringLiteral("Content"), QStringLiteral("%1 zu Auftrag %2").arg(d.heading()).arg(d.job));
    w.close();
    for (const QString& note : d.notes) {
        w.open(ram, QStringLiteral("IncludedNote"));
        w.text(QStringLiteral("Content"), note);
        w.close();
    }
    w.close();

    w.open(rsm, QStringLiteral("SupplyChainTradeTransaction"));
    int lineNo = 0;
    // Child elements are written in the order the CII schema defines for its sequences. Moving one
    // can make the XML invalid even when all the values are right.
    for (const Line& l : d.lines) {
        w.open(ram, QStringLiteral("IncludedSupplyChainTradeLineItem"));
        w.open(ram, QStringLiteral("AssociatedDocumentLineDocument"));
        // LineID counts 1, 2, 3 in the order of d.lines. It is independent of the title and
        // position numbers, which go into the line notes instead.
        w.text(QStringLiteral("LineID"), QString::number(++lineNo));
        if (!l.notes.isEmpty()) {
            w.open(ram, QStringLiteral("IncludedNote"));
            // All notes of a line are joined with "; " into one IncludedNote.
            w.text(QStringLiteral("Content"), l.notes.join(QStringLiteral("; ")));
            w.close();
        }
        w.close();
        w.open(ram, QStringLiteral("SpecifiedTradeProduct"));
        if (!l.itemNumber.isEmpty()) w.text(QStringLiteral("SellerAssignedID"), l.itemNumber);
        w.text(QStringLiteral("Name"), l.name);
        if (!l.description.isEmpty()) w.text(QStringLiteral("Description"), l.description);
        w.close();
        w.open(ram, QStringLiteral("SpecifiedLineTradeAgreement"));
        w.open(ram, QStringLiteral("NetPriceProductTradePrice"));
        // The unit price goes through ciiNumber, so it may keep up to six decimals. The line total
        // goes through ciiAmount and is always in whole cents.
        w.text(QStringLiteral("ChargeAmount"), ciiNumber(l.price));
        w.close();
        w.close();
        w.open(ram, QStringLiteral("SpecifiedLineTradeDelivery"));
        w.textWithAttribute(QStringLiteral("BilledQuantity"), QStringLiteral("unitCode"), l.unitCode,
                            ciiNumber(l.quantity));
        w.close();
        w.open(ram, QStringLiteral("SpecifiedLineTradeSettlement"));
        lineTax(w, d);
        w.open(ram, QStringLiteral("SpecifiedTradeSettlementLineMonetarySummation"));
        w.text(QStringLiteral("LineTotalAmount"), ciiAmount(l.amount));
        w.close();
        w.close();
        w.close();
    }

    w.open(ram, QStringLiteral("ApplicableHeaderTradeAgreement"));
    // BuyerReference is always written. readBooked fills it with the job number when the buyer has
    // no reference of its own.
    w.text(QStringLiteral("BuyerReference"), d.buyerReference);
    w.open(ram, QStringLiteral("SellerTradeParty"));
    w.text(QStringLiteral("Name"), d.seller.name);
    w.open(ram, QStringLiteral("DefinedTradeContact"));
    // The contact person's name is the seller's firm name, because the shown data has no separate
    // contact person.
    w.text(QStringLiteral("PersonName"), d.seller.name);
    if (!d.seller.phone.isEmpty()) {
        w.open(ram, QStringLiteral("TelephoneUniversalCommunication"));
        w.text(QStringLiteral("CompleteNumber"), d.seller.phone);
        w.close();
    }
    if (!d.seller.email.isEmpty()) {
        w.open(ram, QStringLiteral("EmailURIUniversalCommunication"));
        w.text(QStringLiteral("URIID"), d.seller.email);
        w.close();
    }
    w.close();
    postalAddress(w, d.seller);
    electronicAddress(w, d.seller);
    taxRegistrations(w, d.seller);
    w.close();
    w.open(ram, QStringLiteral("BuyerTradeParty"));
    if (!d.buyer.id.isEmpty()) w.text(QStringLiteral("ID"), d.buyer.id);
    w.text(QStringLiteral("Name"), d.buyer.name);
    postalAddress(w, d.buyer);
    electronicAddress(w, d.buyer);
    taxRegistrations(w, d.buyer);
    w.close();
    w.close();

    // The delivery block is written even though it has no content.
    w.open(ram, QStringLiteral("ApplicableHeaderTradeDelivery"));
    w.close();

    w.open(ram, QStringLiteral("ApplicableHeaderTradeSettlement"));
    // The reference a transfer should carry (BT-83): the invoice number, as on the paper.
    w.text(QStringLiteral("PaymentReference"), QStringLiteral("Rechnung %1").arg(d.number));
    w.text(QStringLiteral("InvoiceCurrencyCode"), QStringLiteral("EUR"));
    w.open(ram, QStringLiteral("SpecifiedTradeSettlementPaymentMeans"));
    w.text(QStringLiteral("TypeCode"), QStringLiteral("58")); // SEPA credit transfer
    w.open(ram, QStringLiteral("PayeePartyCreditorFinancialAccount"));
    w.text(QStringLiteral("IBANID"), d.iban);
    w.close();
    if (!d.bic.isEmpty()) {
        w.open(ram, QStringLiteral("PayeeSpecifiedCreditorFinancialInstitution"));
        w.text(QStringLiteral("BICID"), d.bic);
        w.close();
    }
    w.close();

    // A single tax breakdown covers the whole invoice. This matches the single category and rate
    // used on every line.
    w.open(ram, QStringLiteral("ApplicableTradeTax"));
    w.text(QStringLiteral("CalculatedAmount"), ciiAmount(d.totals.vat));
    w.text(QStringLiteral("TypeCode"), QStringLiteral("VAT"));
    // The exemption reason and its code are written only for reverse charge. Each sits at its own
    // place in the element order, the reason after TypeCode and the code after CategoryCode.
    if (d.reverseCharge)
        w.text(QStringLiteral("ExemptionReason"),
               QStringLiteral("Steuerschuldnerschaft des Leistungsempfängers (§ 13b UStG)"));
    w.text(QStringLiteral("BasisAmount"), ciiAmount(d.totals.net));
    w.text(QStringLiteral("CategoryCode"), category(d));
    if (d.reverseCharge) w.text(QStringLiteral("ExemptionReasonCode"), QStringLiteral("VATEX-EU-AE"));
    w.text(QStringLiteral("RateApplicablePercent"), ciiNumber(d.percent));
    w.close();

    w.open(ram, QStringLiteral("SpecifiedTradePaymentTerms"));
    w.text(QStringLiteral("Description"), d.paymentTerms);
    w.close();

    w.open(ram, QStringLiteral("SpecifiedTradeSettlementHeaderMonetarySummation"));
    // LineTotalAmount equals TaxBasisTotalAmount here, because readBooked refuses documents whose
    // line sum differs from the booked net. Deductions are already negative lines, so the amount
    // due equals the gross.
    w.text(QStringLiteral("LineTotalAmount"), ciiAmount(d.lineTotal));
    w.text(QStringLiteral("TaxBasisTotalAmount"), ciiAmount(d.totals.net));
    w.textWithAttribute(QStringLiteral("TaxTotalAmount"), QStringLiteral("currencyID"), QStringLiteral("EUR"),
                        ciiAmount(d.totals.vat));
    w.text(QStringLiteral("GrandTotalAmount"), ciiAmount(d.totals.gross));
    w.text(QStringLiteral("DuePayableAmount"), ciiAmount(d.totals.gross));
    w.close();
    w.close(); // settlement

    w.close(); // transaction
    w.close(); // invoice
    x.writeEndDocument();
    return out;
}

} // namespace einvoice
