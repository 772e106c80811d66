/*
 * Turns the bytes of a received e-invoice into an Invoice, whether they are a bare XML file or a
 * PDF that carries the XML as an embedded file. readInvoiceFile checks the path and size and reads
 * the file. readInvoice tells XML from PDF; for a PDF it picks the embedded invoice and turns the
 * PDF's other embedded files into attachments. readInvoiceXml parses the tree, recognises the
 * syntax from the root element's namespace and name, and hands the root to readUbl or readCii.
 * Both readers fill the same Invoice fields from their own element paths and share one Values
 * object, which converts numbers and collects German notes in readerNotes.
 */
#include "incoming/reader.h"

#include "incoming/pdffiles.h"
#include "incoming/xmltree.h"

#include <QFile>
#include <QFileInfo>

namespace incoming {

namespace {

// Each namespace is compared exactly with the root element's namespace in readInvoiceXml. The
// first three, each paired with a root name, select a syntax; ferd1Ns only chooses a more specific
// refusal text.
const QString ublInvoiceNs = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:Invoice-2");
const QString ublCreditNoteNs = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2");
const QString ciiNs = QStringLiteral("urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100");
const QString ferd1Ns = QStringLiteral("urn:ferd:CrossIndustryDocument:invoice:1p0");

// Reads values out of the tree and notes in German what it could not take as it stands.
class Values {
public:
    // Keeps a reference to the invoice, so it must not outlive it. Notes go straight into
    // invoice.readerNotes, and amount() reads invoice.currency for its rounding note, so the
    // currency should be set before amounts are read.
    explicit Values(Invoice& invoice) : invoice_(invoice) {}

    // A missing node or empty text gives nullopt without a note, so an absent optional element
    // stays silent. Only text that is present but does not parse is reported, cut to 40 characters
    // so a huge value cannot flood the note.
    std::optional<Decimal> decimal(const XmlNode* node, const QString& what) {
        if (!node || node->text.isEmpty()) return std::nullopt;
        const auto d = parseDecimal(node->text);
        if (!d) note(QStringLiteral("%1 „%2“ ist keine Zahl.").arg(what, node->text.left(40)));
        return d;
    }
    // Goes through decimal() first, so a non-number gets only the decimal note and returns here.
    // toCents then either fails, which is reported as too large, or succeeds, possibly flagging
    // that it rounded; the rounding note then shows the cent amount actually used, formatted in
    // the invoice's currency.
    std::optional<Cents> amount(const XmlNode* node, const QString& what) {
        const auto d = decimal(node, what);
        if (!d) return std::nullopt;
        bool rounded = false;
        const auto cents = toCents(*d, &rounded);
        if (!cents) {
            note(QStringLiteral("%1 „%2“ ist zu groß.").arg(what, node->text.left(40)));
            return std::nullopt;
        }
        if (rounded)
            note(QStringLiteral("%1 „%2“ hat mehr als zwei Nachkommastellen; gerechnet wird mit %3.")
                     .arg(what, node->text.left(40), moneyText(*cents, invoice_.currency)));
        return cents;
    }
    // An identical text is stored once, so the same fault repeated across many lines appears a
    // single time. Notes whose label carries a line id differ from each other and are all kept.
    void note(const QString& text) {
        if (!invoice_.readerNotes.contains(text)) invoice_.readerNotes << text;
    }

private:
    Invoice& invoice_;
};

// Only the first ten characters are parsed, so a date-time written as yyyy-MM-ddThh:mm:ss keeps
// just its date. Empty or malformed text gives an invalid QDate, which callers treat as absent, as
// the dueDate fallbacks do with isValid().
QDate isoDate(const QString& text) {
    return QDate::fromString(text.left(10), Qt::ISODate);
}

// A CII date: <udt:DateTimeString format="102">20260314</udt:DateTimeString> (also 610: yyyyMM).
QDate ciiDate(const XmlNode* holder) {
    // DateTimeString is tried before DateString. With format 610 the text gets day "01" appended,
    // so a month-only value becomes the first day of that month. Any other format, or none, is
    // read as yyyyMMdd with an ISO fallback, so a hyphenated date still reads. A missing holder or
    // string element gives an invalid date.
    if (!holder) return {};
    const XmlNode* s = holder->child(u"DateTimeString");
    if (!s) s = holder->child(u"DateString");
    if (!s) return {};
    const QString format = s->attribute(u"format");
    if (format == QLatin1String("610"))
        return QDate::fromString(s->text + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    QDate d = QDate::fromString(s->text, QStringLiteral("yyyyMMdd"));
    if (!d.isValid()) d = isoDate(s->text);
    return d;
}

// "true"/"false" of a CII indicator or a UBL ChargeIndicator.
bool indicator(const XmlNode* node) {
    // Accepts both the CII form, a wrapper with an Indicator child, and the UBL form, where the
    // element's own text is the value. The text is trimmed and lowercased, so "TRUE" and " 1 "
    // both count. Anything else, including a missing node, is false, so a missing ChargeIndicator
    // makes an allowance.
    if (!node) return false;
    const XmlNode* i = node->child(u"Indicator");
    const QString t = (i ? i->text : node->text).trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("1");
}

// ---- UBL ----

Address ublAddress(const XmlNode* a) {
    // A null node gives an empty Address, so callers may pass the result of child() or at()
    // unchecked.
    Address out;
    if (!a) return out;
    out.line1 = a->textAt(u"StreetName");
    out.line2 = a->textAt(u"AdditionalStreetName");
    out.line3 = a->textAt(u"AddressLine/Line");
    out.town = a->textAt(u"CityName");
    out.postcode = a->textAt(u"PostalZone");
    out.subdivision = a->textAt(u"CountrySubentity");
    out.country = a->textAt(u"Country/IdentificationCode");
    return out;
}

Party ublParty(const XmlNode* p) {
    // Reads the seller or buyer; a null node gives an empty Party. Party identifiers with empty
    // text are skipped.
    Party out;
    if (!p) return out;
    if (const XmlNode* e = p->child(u"EndpointID")) {
        out.electronicAddress = e->text;
        out.electronicScheme = e->attribute(u"schemeID");
    }
    for (const XmlNode* id : p->all(u"PartyIdentification"))
        if (!id->textAt(u"ID").isEmpty()) out.ids << id->textAt(u"ID");
    out.tradingName = p->textAt(u"PartyName/Name");
    out.address = ublAddress(p->child(u"PostalAddress"));
    // A tax scheme whose ID is "VAT", in any letter case, fills vatId; every other scheme fills
    // taxNumber. With several entries of one kind, the last one wins.
    for (const XmlNode* t : p->all(u"PartyTaxScheme")) {
        if (t->textAt(u"TaxScheme/ID").compare(QLatin1String("VAT"), Qt::CaseInsensitive) == 0)
            out.vatId = t->textAt(u"CompanyID");
        else
            out.taxNumber = t->textAt(u"CompanyID");
    }
    if (const XmlNode* l = p->child(u"PartyLegalEntity")) {
        out.name = l->textAt(u"RegistrationName");
        out.legalId = l->textAt(u"CompanyID");
        out.legalInfo = l->textAt(u"CompanyLegalForm");
    }
    // The registration name takes precedence. The trading name stands in only when no registration
    // name exists, and it is then cleared because it equals the name, so tradingName ends up
    // holding only a second, different name.
    if (out.name.isEmpty()) out.name = out.tradingName;
    if (out.name == out.tradingName) out.tradingName.clear();
    if (const XmlNode* c = p->child(u"Contact")) {
        out.contact.name = c->textAt(u"Name");
        out.contact.phone = c->textAt(u"Telephone");
        out.contact.email = c->textAt(u"ElectronicMail");
    }
    return out;
}

// The element names of an allowance or charge in each syntax; the rest is the same.
struct AllowanceNames {
    // One function, allowanceCharge, reads both syntaxes through these names. The initialisers
    // below depend on this member order. category and rate are looked up inside the element named
    // by tax, not directly under the allowance.
    QStringView amount, base, percent, reason, reasonCode, tax, category, rate;
};
constexpr AllowanceNames ublAllowance{u"Amount",
                                      u"BaseAmount",
                                      u"MultiplierFactorNumeric",
                                      u"AllowanceChargeReason",
                                      u"AllowanceChargeReasonCode",
                                      u"TaxCategory",
                                      u"ID",
                                      u"Percent"};
constexpr AllowanceNames ciiAllowance{u"ActualAmount", u"BasisAmount",          u"CalculationPercent",
                                      u"Reason",       u"ReasonCode",           u"CategoryTradeTax",
                                      u"CategoryCode", u"RateApplicablePercent"};

// n must not be null, since it is dereferenced at once. The German label is chosen from the
// indicator before any amount is read, so every note says whether an allowance or a charge was
// faulty. A missing ChargeIndicator reads as an allowance.
AllowanceCharge allowanceCharge(const XmlNode* n, const AllowanceNames& names, Values& v) {
    AllowanceCharge a;
    a.charge = indicator(n->child(u"ChargeIndicator"));
    const QString what = a.charge ? QStringLiteral("Zuschlag") : QStringLiteral("Abschlag");
    a.amount = v.amount(n->child(names.amount), what);
    a.base = v.amount(n->child(names.base), what + QStringLiteral(" (Grundbetrag)"));
    a.percent = v.decimal(n->child(names.percent), what + QStringLiteral(" (Prozent)"));
    a.reason = n->textAt(names.reason);
    a.reasonCode = n->textAt(names.reasonCode);
    if (const XmlNode* t = n->child(names.tax)) {
        a.vatCategory = t->textAt(names.category);
        a.vatRate = v.decimal(t->child(names.rate), QStringLiteral("Steuersatz"));
    }
    return a;
}

// The caller must set inv.syntax first, because it decides between the invoice and credit-note
// element names for the type code, the lines and the line quantity. Every other path is shared.
void readUbl(const XmlNode& r, Invoice& inv, Values& v) {
    const bool credit = inv.syntax == Syntax::UblCreditNote;
    inv.guideline = r.textAt(u"CustomizationID");
    inv.process = r.textAt(u"ProfileID");
    inv.number = r.textAt(u"ID");
    inv.issueDate = isoDate(r.textAt(u"IssueDate"));
    inv.dueDate = isoDate(r.textAt(u"DueDate"));
    inv.typeCode = r.textAt(credit ? u"CreditNoteTypeCode" : u"InvoiceTypeCode");
    for (const XmlNode* n : r.all(u"Note")) {
        Note note{{}, n->text};
        // XRechnung writes the subject as "#ADU#text".
        if (note.text.startsWith(QLatin1Char('#'))) {
            const qsizetype end = note.text.indexOf(QLatin1Char('#'), 1);
            if (end > 1 && end <= 4) {
                note.subject = note.text.mid(1, end - 1);
                note.text = note.text.mid(end + 1);
            }
        }
        inv.notes.push_back(note);
    }
    inv.taxPointDate = isoDate(r.textAt(u"TaxPointDate"));
    inv.currency = r.textAt(u"DocumentCurrencyCode");
    inv.vatCurrency = r.textAt(u"TaxCurrencyCode");
    inv.accountingReference = r.textAt(u"AccountingCost");
    inv.buyerReference = r.textAt(u"BuyerReference");
    if (const XmlNode* p = r.child(u"InvoicePeriod")) {
        inv.periodStart = isoDate(p->textAt(u"StartDate"));
        inv.periodEnd = isoDate(p->textAt(u"EndDate"));
    }
    inv.orderReference = r.textAt(u"OrderReference/ID");
    inv.salesOrderReference = r.textAt(u"OrderReference/SalesOrderID");
    // A BillingReference without an InvoiceDocumentReference is skipped.
    for (const XmlNode* b : r.all(u"BillingReference"))
        if (const XmlNode* d = b->child(u"InvoiceDocumentReference"))
            inv.precedingInvoices.push_back({d->textAt(u"ID"), isoDate(d->textAt(u"IssueDate"))});
    inv.despatchAdvice = r.textAt(u"DespatchDocumentReference/ID");
    inv.receivingAdvice = r.textAt(u"ReceiptDocumentReference/ID");
    inv.tenderReference = r.textAt(u"OriginatorDocumentReference/ID");
    inv.contractReference = r.textAt(u"ContractDocumentReference/ID");
    inv.projectReference = r.textAt(u"ProjectReference/ID");
    for (const XmlNode* d : r.all(u"AdditionalDocumentReference")) {
        Attachment a;
        a.id = d->textAt(u"ID");
        a.description = d->textAt(u"DocumentDescription");
        if (d->textAt(u"DocumentTypeCode") == QLatin1String("130")) {
            // An identifier of the invoiced object (BT-18), not a document.
            inv.notes.push_back({{}, QStringLiteral("Abgerechnetes Objekt: %1").arg(a.id)});
            continue;
        }
        // The binary's text is decoded as Base64. Its filename and mimeCode attributes may be
        // empty; they are copied as they are.
        if (const XmlNode* bin = d->at(u"Attachment/EmbeddedDocumentBinaryObject")) {
            a.embedded = true;
            a.fileName = bin->attribute(u"filename");
            a.mimeType = bin->attribute(u"mimeCode");
            a.content = QByteArray::fromBase64(bin->text.toLatin1());
        }
        a.uri = d->textAt(u"Attachment/ExternalReference/URI");
        inv.attachments.push_back(std::move(a));
    }
    // at() follows a path and may return null when the party is missing; ublParty then yields an
    // empty Party.
    inv.seller = ublParty(r.at(u"AccountingSupplierParty/Party"));
    inv.buyer = ublParty(r.at(u"AccountingCustomerParty/Party"));
    if (const XmlNode* p = r.child(u"PayeeParty")) {
        inv.payee.name = p->textAt(u"PartyName/Name");
        for (const XmlNode* id : p->all(u"PartyIdentification"))
            inv.payee.ids << id->textAt(u"ID");
        inv.payee.legalId = p->textAt(u"PartyLegalEntity/CompanyID");
    }
    if (const XmlNode* p = r.child(u"TaxRepresentativeParty")) {
        inv.taxRepresentative.name = p->textAt(u"PartyName/Name");
        inv.taxRepresentative.address = ublAddress(p->child(u"PostalAddress"));
        inv.taxRepresentative.vatId = p->textAt(u"PartyTaxScheme/CompanyID");
    }
    if (const XmlNode* d = r.child(u"Delivery")) {
        inv.deliveryDate = isoDate(d->textAt(u"ActualDeliveryDate"));
        inv.deliveryName = d->textAt(u"DeliveryParty/PartyName/Name");
        inv.deliveryAddress = ublAddress(d->at(u"DeliveryLocation/Address"));
    }
    for (const XmlNode* m : r.all(u"PaymentMeans")) {
        PaymentMeans p;
        p.code = m->textAt(u"PaymentMeansCode");
        if (const XmlNode* c = m->child(u"PaymentMeansCode")) p.text = c->attribute(u"name");
        // The payment reference comes from the first means that carries a PaymentID; later ones do
        // not overwrite it.
        if (inv.paymentReference.isEmpty()) inv.paymentReference = m->textAt(u"PaymentID");
        if (const XmlNode* a = m->child(u"PayeeFinancialAccount")) {
            p.iban = a->textAt(u"ID");
            p.accountName = a->textAt(u"Name");
            p.bic = a->textAt(u"FinancialInstitutionBranch/ID");
        }
        p.cardNumber = m->textAt(u"CardAccount/PrimaryAccountNumberID");
        p.cardHolder = m->textAt(u"CardAccount/HolderName");
        p.mandate = m->textAt(u"PaymentMandate/ID");
        p.debitedAccount = m->textAt(u"PaymentMandate/PayerFinancialAccount/ID");
        // The header DueDate wins. A means' PaymentDueDate is used only while no valid due date
        // exists, so the first one that parses fills it.
        if (!inv.dueDate.isValid()) inv.dueDate = isoDate(m->textAt(u"PaymentDueDate"));
        inv.payments.push_back(p);
    }
    QStringList terms;
    for (const XmlNode* t : r.all(u"PaymentTerms"))
        if (!t->textAt(u"Note").isEmpty()) terms << t->textAt(u"Note");
    inv.paymentTerms = terms.join(QLatin1Char('\n'));
    for (const XmlNode* a : r.all(u"AllowanceCharge"))
        inv.allowancesCharges.push_back(allowanceCharge(a, ublAllowance, v));
    for (const XmlNode* t : r.all(u"TaxTotal")) {
        const XmlNode* amount = t->child(u"TaxAmount");
        const QString currency = amount ? amount->attribute(u"currencyID") : QString();
        // A second total in the currency of the VAT accounting (BT-111) is not the invoice's own.
        if (!currency.isEmpty() && !inv.currency.isEmpty() && currency != inv.currency) continue;
        // Only one TaxTotal is taken. Its subtotals are collected with it, so breakdowns from any
        // later TaxTotal are not added. If its amount is unreadable, totals.vat stays empty and
        // the next matching TaxTotal is read as well.
        if (inv.totals.vat) continue;
        inv.totals.vat = v.amount(amount, QStringLiteral("Umsatzsteuer gesamt"));
        for (const XmlNode* s : t->all(u"TaxSubtotal")) {
            VatBreakdown b;
            b.basis = v.amount(s->child(u"TaxableAmount"), QStringLiteral("Bemessungsgrundlage"));
            b.amount = v.amount(s->child(u"TaxAmount"), QStringLiteral("Steuerbetrag"));
            if (const XmlNode* c = s->child(u"TaxCategory")) {
                b.category = c->textAt(u"ID");
                b.rate = v.decimal(c->child(u"Percent"), QStringLiteral("Steuersatz"));
                b.exemptionCode = c->textAt(u"TaxExemptionReasonCode");
                b.exemptionReason = c->textAt(u"TaxExemptionReason");
            }
            inv.vat.push_back(b);
        }
    }
    // Each total is read on its own. An absent element leaves its optional empty rather than zero,
    // and a missing LegalMonetaryTotal leaves them all empty.
    if (const XmlNode* m = r.child(u"LegalMonetaryTotal")) {
        inv.totals.lines = v.amount(m->child(u"LineExtensionAmount"), QStringLiteral("Summe der Positionen"));
        inv.totals.taxBasis =
            v.amount(m->child(u"TaxExclusiveAmount"), QStringLiteral("Gesamtbetrag ohne USt."));
        inv.totals.grand = v.amount(m->child(u"TaxInclusiveAmount"), QStringLiteral("Gesamtbetrag mit USt."));
        inv.totals.allowances =
            v.amount(m->child(u"AllowanceTotalAmount"), QStringLiteral("Summe der Abschläge"));
        inv.totals.charges = v.amount(m->child(u"ChargeTotalAmount"), QStringLiteral("Summe der Zuschläge"));
        inv.totals.prepaid = v.amount(m->child(u"PrepaidAmount"), QStringLiteral("Vorauszahlung"));
        inv.totals.rounding = v.amount(m->child(u"PayableRoundingAmount"), QStringLiteral("Rundung"));
        inv.totals.due = v.amount(m->child(u"PayableAmount"), QStringLiteral("Zahlbetrag"));
    }
    for (const XmlNode* n : r.all(credit ? u"CreditNoteLine" : u"InvoiceLine")) {
        Line l;
        l.id = n->textAt(u"ID");
        l.note = n->textAt(u"Note");
        const XmlNode* q = n->child(credit ? u"CreditedQuantity" : u"InvoicedQuantity");
        l.quantity = v.decimal(q, QStringLiteral("Menge"));
        // The unit code is taken whenever the quantity element exists, even if its number is empty
        // or unreadable.
        if (q) l.unitCode = q->attribute(u"unitCode");
        // The line id is put into the label so that a faulty amount names its line; lines without
        // an ID get an empty number in the note.
        l.amount = v.amount(n->child(u"LineExtensionAmount"),
                            QStringLiteral("Nettobetrag der Position %1").arg(l.id));
        if (const XmlNode* p = n->child(u"InvoicePeriod")) {
            l.periodStart = isoDate(p->textAt(u"StartDate"));
            l.periodEnd = isoDate(p->textAt(u"EndDate"));
        }
        l.orderLineReference = n->textAt(u"OrderLineReference/LineID");
        for (const XmlNode* a : n->all(u"AllowanceCharge"))
            l.allowancesCharges.push_back(allowanceCharge(a, ublAllowance, v));
        if (const XmlNode* item = n->child(u"Item")) {
            l.name = item->textAt(u"Name");
            l.description = item->textAt(u"Description");
            l.sellerItemId = item->textAt(u"SellersItemIdentification/ID");
            l.buyerItemId = item->textAt(u"BuyersItemIdentification/ID");
            l.standardItemId = item->textAt(u"StandardItemIdentification/ID");
            if (const XmlNode* t = item->child(u"ClassifiedTaxCategory")) {
                l.vatCategory = t->textAt(u"ID");
                l.vatRate = v.decimal(t->child(u"Percent"), QStringLiteral("Steuersatz"));
            }
            for (const XmlNode* a : item->all(u"AdditionalItemProperty"))
                l.attributes.emplace_back(a->textAt(u"Name"), a->textAt(u"Value"));
        }
        // The net price is PriceAmount. The gross price comes only from BaseAmount of the first
        // price-level AllowanceCharge; without one, grossPrice stays empty.
        if (const XmlNode* p = n->child(u"Price")) {
            l.netPrice = v.decimal(p->child(u"PriceAmount"), QStringLiteral("Preis"));
            l.priceBaseQuantity = v.decimal(p->child(u"BaseQuantity"), QStringLiteral("Preiseinheit"));
            if (const XmlNode* a = p->child(u"AllowanceCharge"))
                l.grossPrice = v.decimal(a->child(u"BaseAmount"), QStringLiteral("Bruttopreis"));
        }
        inv.lines.push_back(std::move(l));
    }
}

// ---- CII ----

Address ciiAddress(const XmlNode* a) {
    // Same contract as ublAddress: a null node gives an empty Address.
    Address out;
    if (!a) return out;
    out.postcode = a->textAt(u"PostcodeCode");
    out.line1 = a->textAt(u"LineOne");
    out.line2 = a->textAt(u"LineTwo");
    out.line3 = a->textAt(u"LineThree");
    out.town = a->textAt(u"CityName");
    out.country = a->textAt(u"CountryID");
    out.subdivision = a->textAt(u"CountrySubDivisionName");
    return out;
}

// All ID texts, then all GlobalID texts, go into ids in that order. A null node gives an empty
// Party.
Party ciiParty(const XmlNode* p) {
    Party out;
    if (!p) return out;
    for (const XmlNode* id : p->all(u"ID"))
        out.ids << id->text;
    for (const XmlNode* id : p->all(u"GlobalID"))
        out.ids << id->text;
    out.name = p->textAt(u"Name");
    out.legalInfo = p->textAt(u"Description");
    if (const XmlNode* l = p->child(u"SpecifiedLegalOrganization")) {
        out.legalId = l->textAt(u"ID");
        out.tradingName = l->textAt(u"TradingBusinessName");
    }
    if (const XmlNode* c = p->child(u"DefinedTradeContact")) {
        out.contact.name = c->textAt(u"PersonName");
        // The department name stands in when no person is named.
        if (out.contact.name.isEmpty()) out.contact.name = c->textAt(u"DepartmentName");
        out.contact.phone = c->textAt(u"TelephoneUniversalCommunication/CompleteNumber");
        out.contact.email = c->textAt(u"EmailURIUniversalCommunication/URIID");
    }
    out.address = ciiAddress(p->child(u"PostalTradeAddress"));
    if (const XmlNode* e = p->at(u"URIUniversalCommunication/URIID")) {
        out.electronicAddress = e->text;
        out.electronicScheme = e->attribute(u"schemeID");
    }
    for (const XmlNode* t : p->all(u"SpecifiedTaxRegistration")) {
        const XmlNode* id = t->child(u"ID");
        if (!id) continue;
        // A tax registration with schemeID "FC" fills taxNumber. Any other scheme, or none, fills
        // vatId, and the last entry of each kind wins.
        if (id->attribute(u"schemeID") == QLatin1String("FC"))
            out.taxNumber = id->text;
        else
            out.vatId = id->text;
    }
    // A trading name equal to the name adds nothing, so it is cleared.
    if (out.name == out.tradingName) out.tradingName.clear();
    return out;
}

// Unlike readUbl, the guideline and process come from the document context, and the number and
// date from ExchangedDocument.
void readCii(const XmlNode& r, Invoice& inv, Values& v) {
    inv.process = r.textAt(u"ExchangedDocumentContext/BusinessProcessSpecifiedDocumentContextParameter/ID");
    inv.guideline = r.textAt(u"ExchangedDocumentContext/GuidelineSpecifiedDocumentContextParameter/ID");
    if (const XmlNode* d = r.child(u"ExchangedDocument")) {
        inv.number = d->textAt(u"ID");
        inv.typeCode = d->textAt(u"TypeCode");
        inv.issueDate = ciiDate(d->child(u"IssueDateTime"));
        for (const XmlNode* n : d->all(u"IncludedNote"))
            inv.notes.push_back({n->textAt(u"SubjectCode"), n->textAt(u"Content")});
    }
    const XmlNode* t = r.child(u"SupplyChainTradeTransaction");
    // Without a transaction, only the context, number, type, date and notes are filled. The
    // invoice still goes back to readInvoiceXml as read, with no lines and no totals.
    if (!t) return;
    // The currency comes first: amounts name it in their notes.
    inv.currency = t->textAt(u"ApplicableHeaderTradeSettlement/InvoiceCurrencyCode");

    if (const XmlNode* a = t->child(u"ApplicableHeaderTradeAgreement")) {
        inv.buyerReference = a->textAt(u"BuyerReference");
        inv.seller = ciiParty(a->child(u"SellerTradeParty"));
        inv.buyer = ciiParty(a->child(u"BuyerTradeParty"));
        if (const XmlNode* p = a->child(u"SellerTaxRepresentativeTradeParty"))
            inv.taxRepresentative = ciiParty(p);
        inv.salesOrderReference = a->textAt(u"SellerOrderReferencedDocument/IssuerAssignedID");
        inv.orderReference = a->textAt(u"BuyerOrderReferencedDocument/IssuerAssignedID");
        inv.contractReference = a->textAt(u"ContractReferencedDocument/IssuerAssignedID");
        inv.projectReference = a->textAt(u"SpecifiedProcuringProject/ID");
        // The project name is appended only when both ID and name exist; a name without an ID is
        // dropped. ID "P-7" with name "Neubau" gives "P-7 (Neubau)".
        const QString projectName = a->textAt(u"SpecifiedProcuringProject/Name");
        if (!projectName.isEmpty() && !inv.projectReference.isEmpty())
            inv.projectReference += QStringLiteral(" (%1)").arg(projectName);
        for (const XmlNode* d : a->all(u"AdditionalReferencedDocument")) {
            const QString type = d->textAt(u"TypeCode");
            Attachment att;
            att.id = d->textAt(u"IssuerAssignedID");
            att.description = d->textAt(u"Name");
            if (type == QLatin1String("130")) {
                inv.notes.push_back({{}, QStringLiteral("Abgerechnetes Objekt: %1").arg(att.id)});
                continue;
            }
            // A type "50" document fills tenderReference and is not listed as an attachment. With
            // several, the last one wins.
            if (type == QLatin1String("50")) {
                inv.tenderReference = att.id;
                continue;
            }
            att.uri = d->textAt(u"URIID");
            if (const XmlNode* bin = d->child(u"AttachmentBinaryObject")) {
                att.embedded = true;
                att.fileName = bin->attribute(u"filename");
                att.mimeType = bin->attribute(u"mimeCode");
                att.content = QByteArray::fromBase64(bin->text.toLatin1());
            }
            inv.attachments.push_back(std::move(att));
        }
    }
    if (const XmlNode* d = t->child(u"ApplicableHeaderTradeDelivery")) {
        if (const XmlNode* s = d->child(u"ShipToTradeParty")) {
            inv.deliveryName = s->textAt(u"Name");
            inv.deliveryAddress = ciiAddress(s->child(u"PostalTradeAddress"));
        }
        inv.deliveryDate = ciiDate(d->at(u"ActualDeliverySupplyChainEvent/OccurrenceDateTime"));
        inv.despatchAdvice = d->textAt(u"DespatchAdviceReferencedDocument/IssuerAssignedID");
        inv.receivingAdvice = d->textAt(u"ReceivingAdviceReferencedDocument/IssuerAssignedID");
    }
    if (const XmlNode* s = t->child(u"ApplicableHeaderTradeSettlement")) {
        inv.paymentReference = s->textAt(u"PaymentReference");
        inv.vatCurrency = s->textAt(u"TaxCurrencyCode");
        // The payee is read as a full party, unlike the few payee fields taken in UBL.
        if (const XmlNode* p = s->child(u"PayeeTradeParty")) inv.payee = ciiParty(p);
        // Each means prefers an IBAN; a proprietary account ID fills the same field when no IBAN
        // is given.
        for (const XmlNode* m : s->all(u"SpecifiedTradeSettlementPaymentMeans")) {
            PaymentMeans p;
            p.code = m->textAt(u"TypeCode");
            p.text = m->textAt(u"Information");
            p.iban = m->textAt(u"PayeePartyCreditorFinancialAccount/IBANID");
            if (p.iban.isEmpty()) p.iban = m->textAt(u"PayeePartyCreditorFinancialAccount/ProprietaryID");
            p.accountName = m->textAt(u"PayeePartyCreditorFinancialAccount/AccountName");
            p.bic = m->textAt(u"PayeeSpecifiedCreditorFinancialInstitution/BICID");
            p.cardNumber = m->textAt(u"ApplicableTradeSettlementFinancialCard/ID");
            p.cardHolder = m->textAt(u"ApplicableTradeSettlementFinancialCard/CardholderName");
            p.debitedAccount = m->textAt(u"PayerPartyDebtorFinancialAccount/IBANID");
            inv.payments.push_back(p);
        }
        for (const XmlNode* x : s->all(u"ApplicableTradeTax")) {
            VatBreakdown b;
            b.amount = v.amount(x->child(u"CalculatedAmount"), QStringLiteral("Steuerbetrag"));
            b.basis = v.amount(x->child(u"BasisAmount"), QStringLiteral("Bemessungsgrundlage"));
            b.category = x->textAt(u"CategoryCode");
            b.rate = v.decimal(x->child(u"RateApplicablePercent"), QStringLiteral("Steuersatz"));
            b.exemptionReason = x->textAt(u"ExemptionReason");
            b.exemptionCode = x->textAt(u"ExemptionReasonCode");
            // The tax point date comes from the first tax entry whose date is valid.
            if (!inv.taxPointDate.isValid()) inv.taxPointDate = ciiDate(x->child(u"TaxPointDate"));
            inv.vat.push_back(b);
        }
        if (const XmlNode* p = s->child(u"BillingSpecifiedPeriod")) {
            inv.periodStart = ciiDate(p->child(u"StartDateTime"));
            inv.periodEnd = ciiDate(p->child(u"EndDateTime"));
        }
        for (const XmlNode* a : s->all(u"SpecifiedTradeAllowanceCharge"))
            inv.allowancesCharges.push_back(allowanceCharge(a, ciiAllowance, v));
        QStringList terms;
        // The due date comes from the first terms entry with a valid date.
        for (const XmlNode* p : s->all(u"SpecifiedTradePaymentTerms")) {
            if (!p->textAt(u"Description").isEmpty()) terms << p->textAt(u"Description");
            if (!inv.dueDate.isValid()) inv.dueDate = ciiDate(p->child(u"DueDateDateTime"));
            // The mandate is copied onto every payment means that has none. This works only
            // because the means loop above has already run. The first mandate found fills all of
            // them, so later mandates find them filled.
            const QString mandate = p->textAt(u"DirectDebitMandateID");
            if (!mandate.isEmpty())
                for (PaymentMeans& m : inv.payments)
                    if (m.mandate.isEmpty()) m.mandate = mandate;
        }
        inv.paymentTerms = terms.join(QLatin1Char('\n'));
        if (const XmlNode* m = s->child(u"SpecifiedTradeSettlementHeaderMonetarySummation")) {
            inv.totals.lines = v.amount(m->child(u"LineTotalAmount"), QStringLiteral("Summe der Positionen"));
            inv.totals.charges =
                v.amount(m->child(u"ChargeTotalAmount"), QStringLiteral("Summe der Zuschläge"));
            inv.totals.allowances =
                v.amount(m->child(u"AllowanceTotalAmount"), QStringLiteral("Summe der Abschläge"));
            inv.totals.taxBasis =
                v.amount(m->child(u"TaxBasisTotalAmount"), QStringLiteral("Gesamtbetrag ohne USt."));
            // Applies the same currency filter as readUbl. The first readable total in the
            // invoice's currency wins.
            for (const XmlNode* x : m->all(u"TaxTotalAmount")) {
                const QString currency = x->attribute(u"currencyID");
                // The total in the currency of the VAT accounting (BT-111) is not the invoice's own.
                if (!currency.isEmpty() && !inv.currency.isEmpty() && currency != inv.currency) continue;
                if (!inv.totals.vat) inv.totals.vat = v.amount(x, QStringLiteral("Umsatzsteuer gesamt"));
            }
            inv.totals.rounding = v.amount(m->child(u"RoundingAmount"), QStringLiteral("Rundung"));
            inv.totals.grand =
                v.amount(m->child(u"GrandTotalAmount"), QStringLiteral("Gesamtbetrag mit USt."));
            inv.totals.prepaid = v.amount(m->child(u"TotalPrepaidAmount"), QStringLiteral("Vorauszahlung"));
            inv.totals.due = v.amount(m->child(u"DuePayableAmount"), QStringLiteral("Zahlbetrag"));
        }
        for (const XmlNode* p : s->all(u"InvoiceReferencedDocument"))
            inv.precedingInvoices.push_back(
                {p->textAt(u"IssuerAssignedID"), ciiDate(p->child(u"FormattedIssueDateTime"))});
        inv.accountingReference = s->textAt(u"ReceivableSpecifiedTradeAccountingAccount/ID");
    }

    // Lines are read in document order. A line without AssociatedDocumentLineDocument keeps an
    // empty id and note.
    for (const XmlNode* n : t->all(u"IncludedSupplyChainTradeLineItem")) {
        Line l;
        if (const XmlNode* d = n->child(u"AssociatedDocumentLineDocument")) {
            l.id = d->textAt(u"LineID");
            QStringList notes;
            for (const XmlNode* x : d->all(u"IncludedNote"))
                notes << x->textAt(u"Content");
            l.note = notes.join(QLatin1Char('\n'));
            // EXTENDED: lines that only group or inform carry amounts that are not summed.
            const QString status = d->textAt(u"LineStatusReasonCode");
            // Only these two status codes clear counted; any other status leaves counted as Line
            // sets it.
            if (status == QLatin1String("GROUP") || status == QLatin1String("INFORMATION")) l.counted = false;
        }
        if (const XmlNode* p = n->child(u"SpecifiedTradeProduct")) {
            l.standardItemId = p->textAt(u"GlobalID");
            l.sellerItemId = p->textAt(u"SellerAssignedID");
            l.buyerItemId = p->textAt(u"BuyerAssignedID");
            l.name = p->textAt(u"Name");
            l.description = p->textAt(u"Description");
            for (const XmlNode* c : p->all(u"ApplicableProductCharacteristic"))
                l.attributes.emplace_back(c->textAt(u"Description"), c->textAt(u"Value"));
        }
        if (const XmlNode* a = n->child(u"SpecifiedLineTradeAgreement")) {
            l.orderLineReference = a->textAt(u"BuyerOrderReferencedDocument/LineID");
            if (const XmlNode* g = a->child(u"GrossPriceProductTradePrice"))
                l.grossPrice = v.decimal(g->child(u"ChargeAmount"), QStringLiteral("Bruttopreis"));
            if (const XmlNode* p = a->child(u"NetPriceProductTradePrice")) {
                l.netPrice = v.decimal(p->child(u"ChargeAmount"), QStringLiteral("Preis"));
                l.priceBaseQuantity = v.decimal(p->child(u"BasisQuantity"), QStringLiteral("Preiseinheit"));
            }
        }
        // The quantity and its unit come from the billed quantity under the line's delivery;
        // without it, both stay empty.
        if (const XmlNode* q = n->at(u"SpecifiedLineTradeDelivery/BilledQuantity")) {
            l.quantity = v.decimal(q, QStringLiteral("Menge"));
            l.unitCode = q->attribute(u"unitCode");
        }
        if (const XmlNode* s = n->child(u"SpecifiedLineTradeSettlement")) {
            if (const XmlNode* x = s->child(u"ApplicableTradeTax")) {
                l.vatCategory = x->textAt(u"CategoryCode");
                l.vatRate = v.decimal(x->child(u"RateApplicablePercent"), QStringLiteral("Steuersatz"));
            }
            if (const XmlNode* p = s->child(u"BillingSpecifiedPeriod")) {
                l.periodStart = ciiDate(p->child(u"StartDateTime"));
                l.periodEnd = ciiDate(p->child(u"EndDateTime"));
            }
            for (const XmlNode* a : s->all(u"SpecifiedTradeAllowanceCharge"))
                l.allowancesCharges.push_back(allowanceCharge(a, ciiAllowance, v));
            // The line's net amount is read last, after l.id is known, so its note can name the
            // line.
            l.amount = v.amount(s->at(u"SpecifiedTradeSettlementLineMonetarySummation/LineTotalAmount"),
                                QStringLiteral("Nettobetrag der Position %1").arg(l.id));
        }
        inv.lines.push_back(std::move(l));
    }
}

// The names under which hybrid PDFs carry their invoice, in the order they are looked for.
bool isInvoiceName(const QString& name) {
    // The comparison is case-insensitive, so "Factur-X.XML" matches. The function only answers yes
    // or no: readInvoice takes the first embedded file, in the order embeddedFiles lists them,
    // whose name is any of these four.
    const QString n = name.toLower();
    return n == QLatin1String("factur-x.xml") || n == QLatin1String("zugferd-invoice.xml") ||
           n == QLatin1String("xrechnung.xml") || n == QLatin1String("zugferd_invoice.xml");
}

} // namespace

// A parse failure passes on the parser's error text. Every error is written only when error is
// non-null.
std::optional<Invoice> readInvoiceXml(const QByteArray& xml, QString* error) {
    XmlResult parsed = parseXml(xml);
    if (!parsed.root) {
        if (error) *error = parsed.error;
        return std::nullopt;
    }
    const XmlNode& root = *parsed.root;
    Invoice inv;
    // Both namespace and local name must match. A root named Invoice in the CII namespace, for
    // example, is refused.
    if (root.ns == ublInvoiceNs && root.name == QLatin1String("Invoice"))
        inv.syntax = Syntax::UblInvoice;
    else if (root.ns == ublCreditNoteNs && root.name == QLatin1String("CreditNote"))
        inv.syntax = Syntax::UblCreditNote;
    else if (root.ns == ciiNs && root.name == QLatin1String("CrossIndustryInvoice"))
        inv.syntax = Syntax::Cii;
    else {
        if (error) {
            if (root.ns == ferd1Ns)
                *error = QStringLiteral(
                    "Die Datei ist eine Rechnung nach ZUGFeRD 1.0. Gelesen werden E-Rechnungen "
                    "nach ZUGFeRD 2 / Factur-X, XRechnung und EN 16931.");
            else
                *error =
                    QStringLiteral("Die Datei ist keine E-Rechnung: Ihr Wurzelelement „%1“ ist weder eine "
                                   "UBL-Rechnung (Invoice, CreditNote) noch eine CII-Rechnung "
                                   "(CrossIndustryInvoice).")
                        .arg(root.name.left(80));
        }
        return std::nullopt;
    }
    // Created only after the syntax is known. The invoice is read in place and then returned by
    // value.
    Values values(inv);
    if (inv.syntax == Syntax::Cii)
        readCii(root, inv, values);
    else
        readUbl(root, inv, values);
    // Runs after the syntax reader, so it sees the invoice as read. The note goes through Values
    // and is kept only once.
    if (inv.withoutLinesByDesign())
        values.note(
            QStringLiteral("Das Profil %1 trägt keine Rechnungspositionen; es ist eine Buchungshilfe, keine "
                           "vollständige E-Rechnung. Maßgeblich ist die Rechnung, die mit ihm kam.")
                .arg(inv.profileText()));
    return inv;
}

// The source keeps the original file name and bytes even when reading fails, so callers can still
// show or store them.
ReadResult readInvoice(const QByteArray& bytes, const QString& fileName) {
    ReadResult r;
    r.source.fileName = fileName;
    r.source.bytes = bytes;
    if (bytes.isEmpty()) {
        r.error = QStringLiteral("Die Datei ist leer.");
        return r;
    }
    if (bytes.size() > maxInvoiceFileBytes) {
        // Sizes are shown in whole mebibytes by integer division: 25,000,000 bytes give 23.
        r.error = QStringLiteral("Die Datei ist mit %1 MB zu groß für eine Rechnung (höchstens %2 MB).")
                      .arg(bytes.size() / (1024 * 1024))
                      .arg(maxInvoiceFileBytes / (1024 * 1024));
        return r;
    }
    // Anything that does not look like a PDF is handed to the XML reader, so a file of any other
    // kind is refused with the parser's or the root-element message.
    if (!looksLikePdf(bytes)) {
        QString error;
        r.invoice = readInvoiceXml(bytes, &error);
        if (!r.invoice) r.error = error;
        return r;
    }

    r.source.pdf = true;
    PdfFilesResult files = embeddedFiles(bytes);
    if (!files.ok) {
        r.error = files.error;
        return r;
    }
    // The invoice under one of its names; failing that, any XML file that reads as an invoice.
    auto invoiceFile = files.files.end();
    for (auto it = files.files.begin(); it != files.files.end(); ++it)
        if (isInvoiceName(it->name)) {
            invoiceFile = it;
            break;
        }
    QString error;
    // A named invoice that fails to read is not replaced by any other XML file; the error names
    // that file and gives the reader's reason.
    if (invoiceFile != files.files.end()) {
        r.invoice = readInvoiceXml(invoiceFile->content, &error);
    } else {
        for (auto it = files.files.begin(); it != files.files.end(); ++it) {
            if (!it->name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) continue;
            QString ignored;
            r.invoice = readInvoiceXml(it->content, &ignored);
            if (r.invoice) {
                invoiceFile = it;
                break;
            }
        }
    }
    if (!r.invoice) {
        if (invoiceFile != files.files.end())
            r.error = QStringLiteral(
                          "Die in der PDF-Datei eingebettete Rechnung „%1“ kann nicht gelesen werden: %2")
                          .arg(invoiceFile->name, error);
        else
            r.error = QStringLiteral(
                "Die PDF-Datei enthält keine E-Rechnung (keine eingebettete Datei factur-x.xml, "
                "zugferd-invoice.xml oder xrechnung.xml). Sie ist eine Rechnung nur zum Ansehen; "
                "ihre Beträge lassen sich nicht prüfen.");
        return r;
    }
    // invoiceFile is valid here, because an invoice was read either from the named file or from
    // the fallback file that succeeded.
    r.source.embeddedName = invoiceFile->name;
    // The PDF's other embedded files belong to the invoice as its attachments.
    for (auto it = files.files.begin(); it != files.files.end(); ++it) {
        if (it == invoiceFile) continue;
        Attachment a;
        a.id = it->name;
        a.fileName = it->name;
        a.description =
            it->description.isEmpty() ? QStringLiteral("in der PDF-Datei eingebettet") : it->description;
        a.mimeType = it->mimeType;
        a.content = it->content;
        a.embedded = true;
        r.invoice->attachments.push_back(std::move(a));
    }
    // These notes are appended directly, not through Values, so they are not checked for
    // duplicates.
    for (const QString& s : files.skipped)
        r.invoice->readerNotes << QStringLiteral("Eingebettete Datei %1.").arg(s);
    return r;
}

// The existence, folder and size checks come before opening, so each failure gets its own German
// message. The QFile is created early but opened only after these checks pass.
ReadResult readInvoiceFile(const QString& path) {
    ReadResult r;
    const QFileInfo info(path);
    r.source.fileName = info.fileName();
    QFile f(path);
    if (!info.exists()) {
        r.error = QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(path);
        return r;
    }
    if (info.isDir()) {
        r.error = QStringLiteral("„%1“ ist ein Ordner, keine Rechnung.").arg(path);
        return r;
    }
    if (info.size() > maxInvoiceFileBytes) {
        r.error = QStringLiteral("Die Datei „%1“ ist mit %2 MB zu groß für eine Rechnung (höchstens %3 MB).")
                      .arg(info.fileName())
                      .arg(info.size() / (1024 * 1024))
                      .arg(maxInvoiceFileBytes / (1024 * 1024));
        return r;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2").arg(path, f.errorString());
        return r;
    }
    // Read at most one byte more than allowed: a file that grew since it was looked at is still refused.
    const QByteArray bytes = f.read(maxInvoiceFileBytes + 1);
    // Only the bare file name is passed on, not the path. If the file shrank to nothing,
    // readInvoice reports it as empty; if it grew, the extra byte makes its size check refuse it.
    return readInvoice(bytes, info.fileName());
}

} // namespace incoming
