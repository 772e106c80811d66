// The program's own check names what is wrong with a received invoice: official test invoices with
// one figure changed, one amount taken out or one mandatory field removed, each named in German
// with the figures as the check computed them and as the invoice states them.
#include "incoming/check.h"
#include "incoming/reader.h"
#include "incomingfiles.h"
#include "invoice_input.h"

#include <gtest/gtest.h>

using namespace incoming;
using namespace incomingtest;

namespace {

// A no-break space, which the check puts between an amount and its currency.
const QString nbsp = QString(QChar(0x00A0));

// Takes an amount already written the German way, such as "10.555,30", and adds the space and euro
// sign used in the check's texts.
QString euro(const char* amount) {
    return QString::fromUtf8(amount) + nbsp + "€";
}

// One tampering replaces a text in the named official invoice with another, and an empty
// replacement removes the element. Each entry of named is searched as a substring of all findings
// together, so it may match only part of a finding.
struct Tampering {
    const char* name;
    const char* file;
    const char* from;
    const char* to;
    QStringList named; // each must stand in one finding
};

} // namespace

TEST(IncomingCheck, NamesEveryChangedFigureMissingAmountAndMissingField) {
    // The official test invoices are read from a folder outside the project; without them the test
    // is skipped rather than failed.
    if (officialInvoices().isEmpty()) GTEST_SKIP() << "the official test invoices are not beside the project";
    // The expected findings show that each figure is recomputed from the invoice's stated figures,
    // so one change can yield two findings. Raising the grand total to 10555.40 is reported
    // against the computed 10555.30, and the due amount derived from the stated 10555.40 is
    // reported against the unchanged 10555.30. A line of 6701 likewise breaks quantity × price,
    // the line sum (8871 against 8870) and the VAT basis. A charge sum of 20 gives a net total of
    // 228 against the stated 233.
    const Tampering cases[] = {
        {"tampered grand total (CII)",
         "01.05a-INVOICE_uncefact.xml",
         "<ram:GrandTotalAmount>10555.3<",
         "<ram:GrandTotalAmount>10555.4<",
         {"Gesamtbetrag mit Umsatzsteuer (ohne Umsatzsteuer + Umsatzsteuer) " + euro("10.555,30") +
              ", angegeben " + euro("10.555,40"),
          "Fälliger Betrag (Gesamtbetrag − Vorauszahlung + Rundung) " + euro("10.555,40") + ", angegeben " +
              euro("10.555,30")}},
        {"tampered grand total (UBL)",
         "01.01a-INVOICE_ubl.xml",
         ">336.9</cbc:TaxInclusiveAmount>",
         ">336.99</cbc:TaxInclusiveAmount>",
         {"Gesamtbetrag mit Umsatzsteuer", euro("336,90") + ", angegeben " + euro("336,99")}},
        {"missing line amount (CII)",
         "01.05a-INVOICE_uncefact.xml",
         "<ram:LineTotalAmount>1500</ram:LineTotalAmount>",
         "",
         {"Position Raumkosten Schulungsort „Raumkosten“: es fehlt der Nettobetrag (BT-131)"}},
        {"missing line amount (UBL)",
         "01.01a-INVOICE_ubl.xml",
         "<cbc:LineExtensionAmount currencyID=\"EUR\">26.07</cbc:LineExtensionAmount>",
         "",
         {"„Porto + Versandkosten“: es fehlt der Nettobetrag (BT-131)"}},
        {"wrong VAT sum",
         "01.05a-INVOICE_uncefact.xml",
         "<ram:TaxTotalAmount currencyID=\"EUR\">1685.3<",
         "<ram:TaxTotalAmount currencyID=\"EUR\">1685.03<",
         {"Summe der Umsatzsteuer " + euro("1.685,30") + ", angegeben " + euro("1.685,03")}},
        {"wrong VAT of a rate",
         "01.01a-INVOICE_ubl.xml",
         "<cbc:TaxAmount currencyID=\"EUR\">22.04</cbc:TaxAmount>\n            <cac:TaxCategory>",
         "<cbc:TaxAmount currencyID=\"EUR\">22.40</cbc:TaxAmount>\n            <cac:TaxCategory>",
         {"Umsatzsteuer 7 % von " + euro("314,86") + " = " + euro("22,04") + ", angegeben " + euro("22,40"),
          "Summe der Umsatzsteuer " + euro("22,40") + ", angegeben " + euro("22,04")}},
        {"line amount that is not quantity times price",
         "01.05a-INVOICE_uncefact.xml",
         "<ram:LineTotalAmount>6700</ram:LineTotalAmount>",
         "<ram:LineTotalAmount>6701</ram:LineTotalAmount>",
         {"„Seminar“: 5 Tag × " + euro("1.340,00") + " = " + euro("6.700,00") + ", angegeben " +
              euro("6.701,00"),
          "Summe der Positionen " + euro("8.871,00") + ", angegeben " + euro("8.870,00"),
          "Umsatzsteuer 19 %: Bemessungsgrundlage aus Positionen, Ab- und Zuschlägen " + euro("8.871,00")}},
        {"wrong sum of charges",
         "01.21a-INVOICE_uncefact.xml",
         "<ram:ChargeTotalAmount>25.00<",
         "<ram:ChargeTotalAmount>20.00<",
         {"Summe der Zuschläge " + euro("25,00") + ", angegeben " + euro("20,00"),
          "Gesamtbetrag ohne Umsatzsteuer (Positionen − Abschläge + Zuschläge) " + euro("228,00") +
              ", angegeben " + euro("233,00")}},
        {"missing buyer reference of an XRechnung",
         "01.01a-INVOICE_ubl.xml",
         "<cbc:BuyerReference>04011000-12345-03</cbc:BuyerReference>",
         "",
         {"Es fehlt: die Käuferreferenz / Leitweg-ID (BT-10)"}},
        {"missing invoice number",
         "01.05a-INVOICE_uncefact.xml",
         "<ram:ID>PRG1502112</ram:ID>",
         "",
         {"Es fehlt: die Rechnungsnummer (BT-1)"}},
        {"missing VAT breakdown of a rate",
         "01.01a-INVOICE_ubl.xml",
         "<cbc:Percent>7</cbc:Percent>\n                <cac:TaxScheme>\n                    "
         "<cbc:ID>VAT</cbc:ID>\n"
         "                </cac:TaxScheme>\n            </cac:ClassifiedTaxCategory>\n        </cac:Item>\n"
         "        <cac:Price>\n            <cbc:PriceAmount currencyID=\"EUR\">26.07",
         "<cbc:Percent>19</cbc:Percent>\n                <cac:TaxScheme>\n                    "
         "<cbc:ID>VAT</cbc:ID>\n"
         "                </cac:TaxScheme>\n            </cac:ClassifiedTaxCategory>\n        </cac:Item>\n"
         "        <cac:Price>\n            <cbc:PriceAmount currencyID=\"EUR\">26.07",
         {"Es fehlt: die Umsatzsteuer-Aufschlüsselung für Kategorie und Satz S 19 %",
          "Umsatzsteuer 7 %: Bemessungsgrundlage aus Positionen, Ab- und Zuschlägen " + euro("288,79")}},
    };
    for (const Tampering& t : cases) {
        SCOPED_TRACE(t.name);
        const QByteArray original = readAll(officialFolder() + "/" + t.file);
        // The untouched invoice must add up, so every finding afterwards comes from the change.
        ASSERT_TRUE(check(*readInvoiceXml(original, nullptr)).addsUp());
        QByteArray changed = original;
        // The text must occur, or the case would test nothing. QByteArray::replace changes every
        // occurrence, so some from texts carry following tags, such as the TaxCategory after a VAT
        // amount, to narrow the match.
        ASSERT_TRUE(changed.contains(t.from)) << t.from;
        changed.replace(t.from, t.to);
        QString error;
        // The changed invoice must still read, so it is the check, not the reader, that has to
        // find the fault.
        const auto inv = readInvoiceXml(changed, &error);
        ASSERT_TRUE(inv.has_value()) << error.toStdString();
        const CheckResult c = check(*inv);
        EXPECT_FALSE(c.addsUp());
        // The findings are joined with line breaks so that each expected text can be searched
        // across all of them.
        const QString all = c.texts().join('\n');
        for (const QString& expected : t.named)
            EXPECT_TRUE(all.contains(expected)) << "expected: " << expected.toStdString() << "\nfound:\n"
                                                << all.toStdString();
        // The headline starts the same way whether or not the invoice adds up.
        EXPECT_TRUE(c.headline().startsWith("Geprüft: ")) << c.headline().toStdString();
    }
}

TEST(IncomingCheck, ReadsACreditNoteInUbl) {
    if (officialInvoices().isEmpty()) GTEST_SKIP() << "the official test invoices are not beside the project";
    // The official invoice in the form of a credit note: other root, type and line element names.
    QByteArray xml = readAll(officialFolder() + "/01.01a-INVOICE_ubl.xml");
    // QByteArray::replace returns the array itself, so the calls run in turn on the same bytes.
    // They change the root element and schema name, the type code from 380 to 381, and the line
    // and quantity element names.
    xml.replace("ubl:Invoice", "ubl:CreditNote")
        .replace("xsd:Invoice-2", "xsd:CreditNote-2")
        .replace("<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>",
                 "<cbc:CreditNoteTypeCode>381</cbc:CreditNoteTypeCode>")
        .replace("cac:InvoiceLine>", "cac:CreditNoteLine>")
        .replace("cbc:InvoicedQuantity", "cbc:CreditedQuantity");
    QString error;
    const auto inv = readInvoiceXml(xml, &error);
    ASSERT_TRUE(inv.has_value()) << error.toStdString();
    // The reader has to recognise the credit-note syntax and still take the figures: the second
    // line's 26.07 is 2607 cents, and the 336.90 due is 33690.
    EXPECT_EQ(inv->syntax, Syntax::UblCreditNote);
    EXPECT_TRUE(inv->isCreditNote());
    EXPECT_EQ(inv->kindText(), "Gutschrift");
    ASSERT_EQ(inv->lines.size(), 2u);
    EXPECT_EQ(inv->lines[0].quantity.value_or(Decimal{}).units, 1);
    EXPECT_EQ(inv->lines[1].amount, 2607);
    EXPECT_EQ(inv->totals.due, 33690);
    EXPECT_TRUE(check(*inv).addsUp()) << check(*inv).texts().join('\n').toStdString();
}

TEST(IncomingCheck, ReadsWhatTheModelHoldsFromBothSyntaxes) {
    if (officialInvoices().isEmpty()) GTEST_SKIP() << "the official test invoices are not beside the project";
    // The same business case in both syntaxes reads to the same figures and parties.
    for (const char* stem : {"01.01a", "01.05a", "01.21a", "02.01a", "03.07a"}) {
        // Each stem names one business case written both in UBL and in CII, and reading either
        // file must give the same model.
        SCOPED_TRACE(stem);
        const ReadResult u = readInvoiceFile(officialFolder() + "/" + stem + "-INVOICE_ubl.xml");
        const ReadResult c = readInvoiceFile(officialFolder() + "/" + stem + "-INVOICE_uncefact.xml");
        ASSERT_TRUE(u.ok() && c.ok());
        const Invoice& a = *u.invoice;
        const Invoice& b = *c.invoice;
        EXPECT_EQ(a.number, b.number);
        EXPECT_EQ(a.issueDate, b.issueDate);
        EXPECT_EQ(a.dueDate, b.dueDate);
        EXPECT_EQ(a.seller.name, b.seller.name);
        EXPECT_EQ(a.seller.taxNumber,
                  b.seller.taxNumber); // the VAT ids of 01.21a differ between its two files
        EXPECT_EQ(a.seller.address.town, b.seller.address.town);
        EXPECT_EQ(a.seller.contact.email, b.seller.contact.email);
        EXPECT_EQ(a.buyer.name, b.buyer.name);
        EXPECT_EQ(a.buyer.electronicAddress, b.buyer.electronicAddress);
        EXPECT_EQ(a.buyerReference, b.buyerReference);
        EXPECT_EQ(a.totals.lines, b.totals.lines);
        EXPECT_EQ(a.totals.taxBasis, b.totals.taxBasis);
        EXPECT_EQ(a.totals.vat, b.totals.vat);
        EXPECT_EQ(a.totals.due, b.totals.due);
        EXPECT_EQ(a.vat.size(), b.vat.size());
        EXPECT_EQ(a.allowancesCharges.size(), b.allowancesCharges.size());
        EXPECT_EQ(a.attachments.size(), b.attachments.size());
        ASSERT_EQ(a.lines.size(), b.lines.size());
        // Quantities are compared by value with sameValue, so a different number of written
        // decimals is no difference; each line must also have a quantity in both files.
        for (size_t i = 0; i < a.lines.size(); ++i) {
            EXPECT_EQ(a.lines[i].name, b.lines[i].name);
            EXPECT_EQ(a.lines[i].amount, b.lines[i].amount);
            EXPECT_EQ(a.lines[i].unitCode, b.lines[i].unitCode);
            EXPECT_TRUE(a.lines[i].quantity && b.lines[i].quantity &&
                        a.lines[i].quantity->sameValue(*b.lines[i].quantity));
        }
        // Both files must agree on whether payment instructions exist, and if they do, the first
        // IBAN must match.
        EXPECT_EQ(a.payments.empty(), b.payments.empty());
        if (!a.payments.empty()) {
            EXPECT_EQ(a.payments[0].iban, b.payments[0].iban);
        }
        // Attachments are compared by position, up to the shorter list; their counts were already
        // compared above.
        for (size_t i = 0; i < a.attachments.size() && i < b.attachments.size(); ++i)
            EXPECT_EQ(a.attachments[i].content, b.attachments[i].content);
    }
}

// Codes are looked up in a table of German unit names, and more than one code can map to the same
// word: H87 and XPP both show Stück.
TEST(IncomingCheck, UnitsShowAsGermanWords) {
    EXPECT_EQ(unitText("H87"), "Stück");
    EXPECT_EQ(unitText("XPP"), "Stück");
    EXPECT_EQ(unitText("MTR"), "Meter");
    EXPECT_EQ(unitText("HUR"), "Stunde");
    EXPECT_EQ(unitText("DAY"), "Tag");
    EXPECT_EQ(unitText("KWH"), "Kilowattstunde");
    EXPECT_EQ(unitText("MTK"), "Quadratmeter");
    EXPECT_EQ(unitText("LS"), "Pauschale");
    EXPECT_EQ(unitText("ZZZ"), "ZZZ") << "a code the table does not know shows as it is";
}

TEST(IncomingCheck, ExtendedLinesThatOnlyInformAreNotSummedAndMinimumNeedsNoLines) {
    // EXTENDED: a line marked as information carries an amount that is no part of the sums.
    QByteArray extended = sampleCii();
    // An extra CII line with ID 1.1 and reason INFORMATION: 100 metres at 0.40, with a line total
    // of 40.00 at 19 %. It would break the sums if it were counted.
    const QByteArray info =
        "<ram:IncludedSupplyChainTradeLineItem><ram:AssociatedDocumentLineDocument><ram:LineID>1.1</"
        "ram:LineID>"
        "<ram:LineStatusCode>TYPE_LINE</ram:LineStatusCode><ram:LineStatusReasonCode>INFORMATION</"
        "ram:LineStatusReasonCode>"
        "</ram:AssociatedDocumentLineDocument><ram:SpecifiedTradeProduct><ram:Name>davon "
        "Kupferzuschlag</ram:Name>"
        "</"
        "ram:SpecifiedTradeProduct><ram:SpecifiedLineTradeAgreement><ram:NetPriceProductTradePrice><ram:"
        "ChargeAmount>"
        "0.40</ram:ChargeAmount></ram:NetPriceProductTradePrice></ram:SpecifiedLineTradeAgreement>"
        "<ram:SpecifiedLineTradeDelivery><ram:BilledQuantity unitCode=\"MTR\">100</ram:BilledQuantity>"
        "</"
        "ram:SpecifiedLineTradeDelivery><ram:SpecifiedLineTradeSettlement><ram:ApplicableTradeTax><ram:"
        "TypeCode>VAT"
        "</ram:TypeCode><ram:CategoryCode>S</ram:CategoryCode><ram:RateApplicablePercent>19</"
        "ram:RateApplicablePercent>"
        "</"
        "ram:ApplicableTradeTax><ram:SpecifiedTradeSettlementLineMonetarySummation><ram:LineTotalAmount>40.00"
        "</ram:LineTotalAmount></ram:SpecifiedTradeSettlementLineMonetarySummation></"
        "ram:SpecifiedLineTradeSettlement>"
        "</ram:IncludedSupplyChainTradeLineItem>";
    // The line is inserted just before the header agreement, after the sample's own line items, so
    // it reads as the second line.
    extended.replace("<ram:ApplicableHeaderTradeAgreement>", info + "<ram:ApplicableHeaderTradeAgreement>");
    // Appending the EXTENDED identifier to the guideline ID changes the profile the reader
    // reports.
    extended.replace("urn:cen.eu:en16931:2017<",
                     "urn:cen.eu:en16931:2017#conformant#urn:factur-x.eu:1p0:extended<");
    const auto inv = readInvoiceXml(extended, nullptr);
    ASSERT_TRUE(inv.has_value());
    EXPECT_EQ(inv->profileText(), "ZUGFeRD/Factur-X EXTENDED");
    ASSERT_EQ(inv->lines.size(), 2u);
    // Because counted is false, its 40.00 stays out of every sum and the sample still adds up.
    EXPECT_FALSE(inv->lines[1].counted);
    EXPECT_TRUE(check(*inv).addsUp()) << check(*inv).texts().join('\n').toStdString();

    // MINIMUM: the totals only; no lines, no VAT breakdown, no buyer's address are missed.
    const QByteArray minimum = R"(<?xml version="1.0" encoding="UTF-8"?>
<rsm:CrossIndustryInvoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"
 xmlns:ram="urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"
 xmlns:udt="urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100">
<rsm:ExchangedDocumentContext><ram:GuidelineSpecifiedDocumentContextParameter><ram:ID>urn:factur-x.eu:1p0:minimum</ram:ID></ram:GuidelineSpecifiedDocumentContextParameter></rsm:ExchangedDocumentContext>
<rsm:ExchangedDocument><ram:ID>M-1</ram:ID><ram:TypeCode>380</ram:TypeCode><ram:IssueDateTime><udt:DateTimeString format="102">20260310</udt:DateTimeString></ram:IssueDateTime></rsm:ExchangedDocument>
<rsm:SupplyChainTradeTransaction><ram:ApplicableHeaderTradeAgreement>
<ram:SellerTradeParty><ram:Name>Baustoffe Nord</ram:Name><ram:PostalTradeAddress><ram:CountryID>DE</ram:CountryID></ram:PostalTradeAddress><ram:SpecifiedTaxRegistration><ram:ID schemeID="VA">DE123123123</ram:ID></ram:SpecifiedTaxRegistration></ram:SellerTradeParty>
<ram:BuyerTradeParty><ram:Name>Elektro Muster GmbH</ram:Name></ram:BuyerTradeParty></ram:ApplicableHeaderTradeAgreement>
<ram:ApplicableHeaderTradeDelivery/><ram:ApplicableHeaderTradeSettlement><ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode>
<ram:SpecifiedTradeSettlementHeaderMonetarySummation><ram:TaxBasisTotalAmount>100.00</ram:TaxBasisTotalAmount><ram:TaxTotalAmount currencyID="EUR">19.00</ram:TaxTotalAmount>
<ram:GrandTotalAmount>119.00</ram:GrandTotalAmount><ram:DuePayableAmount>119.00</ram:DuePayableAmount></ram:SpecifiedTradeSettlementHeaderMonetarySummation>
</ram:ApplicableHeaderTradeSettlement></rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>)";
    // The MINIMUM sample states only totals: a basis of 100.00 and VAT of 19.00 for 119.00 due. It
    // has no lines, no VAT breakdown and a buyer without an address.
    const auto m = readInvoiceXml(minimum, nullptr);
    ASSERT_TRUE(m.has_value());
    EXPECT_TRUE(m->withoutLinesByDesign());
    // The reader leaves exactly one note, saying that this profile carries no lines.
    ASSERT_EQ(m->readerNotes.size(), 1);
    EXPECT_TRUE(
        m->readerNotes[0].startsWith("Das Profil ZUGFeRD/Factur-X MINIMUM trägt keine Rechnungspositionen"));
    // Requirements that MINIMUM cannot carry are not asked for, so the one finding is the missing
    // due date or payment terms.
    const CheckResult c = check(*m);
    // Only what MINIMUM does carry is asked for: here the due date or payment terms are missing.
    EXPECT_EQ(c.texts(),
              QStringList{"Es fehlt: das Fälligkeitsdatum oder die Zahlungsbedingungen (BT-9, BT-20)"});
    // A grand total of 118.00 against a basis of 100.00 and VAT of 19.00 is still reported, even
    // without lines.
    QByteArray wrong = minimum;
    wrong.replace("<ram:GrandTotalAmount>119.00<", "<ram:GrandTotalAmount>118.00<");
    EXPECT_TRUE(
        check(*readInvoiceXml(wrong, nullptr)).texts().join('\n').contains("Gesamtbetrag mit Umsatzsteuer"));
}
