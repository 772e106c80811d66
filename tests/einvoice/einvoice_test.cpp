/*
 * Tests the e-invoice built from a booked invoice against the booking itself. readBooked turns the
 * booked copy into a Document, writeCii renders it as CII XML, and XmlValues reads single values
 * or lists of values by element path. The helper booked() reads the same invoice's register, copy
 * head and open item, so the XML totals are compared with the books and with the paper from
 * layoutBooked. Further tests cover quantities, units and notes, deductions of earlier invoices,
 * reverse charge, refusal of a copy that no longer matches its register, and the booked VAT rate
 * after the master rate changed.
 */
#include "dbf/error.h"
#include "einvoice/cii.h"
#include "einvoice/document.h"
#include "einvoice/einvoice.h"
#include "fixture.h"
#include "invoicing/documentframe.h"
#include "invoicing/duplicate.h"
#include "report/capture.h"
#include "store/sidehandle.h"
#include "xmlvalues.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace einvoice;
using einvoicetest::XmlValues;
using text::Money;

namespace {

// Parses an XML amount such as "47.81" and rounds it to whole cents half away from zero, so sums
// of amounts compare exactly as Money; an unparsable string fails the test and counts as zero.
Money cents(const QString& amount) {
    bool ok = false;
    const double v = amount.toDouble(&ok);
    EXPECT_TRUE(ok) << amount.toStdString();
    return text::Money::fromEuros(v, text::Rounding::HalfAwayFromZero);
}

// What the booking wrote for an invoice: register, copy head and open item.
struct Booked {
    Money net, vat, registerGross, copyGross, open;
};
// Looks the invoice number up in Dbf9b for NETTO, MWST and BRUTTO, in Dbf9h for the copy's BRUTTO
// and in Dbf7 for ROFFEN. Register and copy head are expected to hold the number. A missing open
// item instead leaves open at -1 cent, so the later comparison with copyGross fails visibly.
Booked booked(store::Database& db, qint64 number) {
    Booked b{};
    b.open = Money::fromCents(-1);
    store::SideHandle reg(db, "Dbf9b");
    reg->goTo(reg.matching("RNR", number).front());
    b.net = text::Money::fromEuros(reg->number("NETTO"), text::Rounding::HalfAwayFromZero);
    b.vat = text::Money::fromEuros(reg->number("MWST"), text::Rounding::HalfAwayFromZero);
    b.registerGross = text::Money::fromEuros(reg->number("BRUTTO"), text::Rounding::HalfAwayFromZero);
    store::SideHandle head(db, "Dbf9h");
    head->goTo(head.matching("RNR", number).front());
    b.copyGross = text::Money::fromEuros(head->number("BRUTTO"), text::Rounding::HalfAwayFromZero);
    store::SideHandle op(db, "Dbf7");
    const std::vector<int> open = op.matching("RNR", number);
    if (open.empty()) return b;
    op->goTo(open.front());
    b.open = text::Money::fromEuros(op->number("ROFFEN"), text::Rounding::HalfAwayFromZero);
    return b;
}

} // namespace

TEST(EInvoiceAmounts, LinesVatTotalsAndDueAmountEqualRegisterOpenItemAndPaper) {
    einvoicefixture::Folder f;
    struct Case {
        const char* name;
        qint64 number;
        qint64 net; // cents
    };
    // Expected nets in cents, from the fixture. Untitled final: 47,81 + 38,97 + 145,00 + 29,00 =
    // 260,78, without the 72,00 alternative. Titled final: 462,50 + 1.480,00 + 736,00 + 928,00
    // minus the 1.000 + 500 + 300 already invoiced, giving 1.806,50.
    const Case cases[] = {
        {"untitled final", f.untitledFinal, 4781 + 3897 + 14500 + 2900},
        {"titled final less two advances and an interim", f.titledFinal,
         46250 + 148000 + 73600 + 92800 - 180000},
        {"interim", f.interim, 30000},
        {"interim settling an advance", f.settlingInterim, 200000 - 80000},
        {"advance", f.firstAdvance, 100000},
        {"reverse charge", f.reverseCharge, 1250000 + 39760},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Document d = readBooked(f.db, c.number);
        const XmlValues x(writeCii(d, Format::XRechnung));
        ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
        // The line totals of the XML are summed, so the header's LineTotalAmount is held to its
        // own lines and not only to the books.
        Money lines;
        for (const QString& a : x.all("IncludedSupplyChainTradeLineItem/SpecifiedLineTradeSettlement/"
                                      "SpecifiedTradeSettlementLineMonetarySummation/LineTotalAmount"))
            lines += cents(a);
        const QString sums =
            "ApplicableHeaderTradeSettlement/SpecifiedTradeSettlementHeaderMonetarySummation/";
        const Booked b = booked(f.db, c.number);
        EXPECT_EQ(b.net.cents(), c.net);
        EXPECT_EQ(cents(x.one(sums + "LineTotalAmount")), lines);
        EXPECT_EQ(cents(x.one(sums + "TaxBasisTotalAmount")), b.net);
        EXPECT_EQ(cents(x.one(sums + "TaxTotalAmount")), b.vat);
        EXPECT_EQ(cents(x.one("ApplicableHeaderTradeSettlement/ApplicableTradeTax/CalculatedAmount")), b.vat);
        EXPECT_EQ(cents(x.one("ApplicableHeaderTradeSettlement/ApplicableTradeTax/BasisAmount")), b.net);
        // Grand total, amount due and open item all equal the copy's gross: the e-invoice asks for
        // exactly what the books say is owed.
        EXPECT_EQ(cents(x.one(sums + "GrandTotalAmount")), b.copyGross);
        EXPECT_EQ(cents(x.one(sums + "DuePayableAmount")), b.copyGross);
        EXPECT_EQ(b.open, b.copyGross);
        // Under reverse charge the register and copy gross are not compared. Ordinary invoices
        // must also carry 19 % of the net, e.g. 260,78 × 19 % = 49,5482, booked as 49,55.
        if (!d.reverseCharge) {
            EXPECT_EQ(b.registerGross, b.copyGross);
            EXPECT_EQ(b.vat, invoicing::totalsOf(b.net, 19, false).vat);
        }

        // The paper of the same invoice prints the same three numbers.
        report::CaptureTarget paper;
        paper.output(layoutBooked(f.db, d));
        const int last = paper.pageCount();
        const QString net = text::money(b.net);
        // Each kind prints its net on a different line: reverse charge beside Netto-Gesamtsumme,
        // an advance anywhere on the last page, the others beside Netto- and
        // Gesamt-Rechnungsbetrag.
        if (d.reverseCharge) {
            EXPECT_TRUE(paper.lineWith(last, "Netto-Gesamtsumme").contains(net))
                << paper.lineWith(last, "Netto-Gesamtsumme").toStdString();
        } else if (d.kind == invoicing::InvoiceKind::Advance) {
            EXPECT_TRUE(paper.texts(last).contains(net));
            EXPECT_TRUE(paper.texts(last).contains(text::money(b.copyGross)));
        } else {
            EXPECT_TRUE(paper.lineWith(last, "Netto-Rechnungsbetrag").contains(net));
            EXPECT_TRUE(paper.lineWith(last, "Gesamt-Rechnungsbetrag").contains(text::money(b.copyGross)));
        }
    }
}

TEST(EInvoiceLines, QuantitiesPricesUnitsAndWhatIsNotCharged) {
    einvoicefixture::Folder f;
    const XmlValues x(writeCii(readBooked(f.db, f.untitledFinal), Format::XRechnung));
    const QString item = "IncludedSupplyChainTradeLineItem/";
    EXPECT_EQ(x.all(item + "SpecifiedLineTradeDelivery/BilledQuantity"),
              QStringList({"1.125", "3", "2.5", "4"}));
    EXPECT_EQ(x.all(item + "SpecifiedLineTradeDelivery/BilledQuantity/@unitCode"),
              QStringList({"MTK", "H87", "HUR", "C62"}));
    EXPECT_EQ(x.all(item + "SpecifiedLineTradeAgreement/NetPriceProductTradePrice/ChargeAmount"),
              QStringList({"42.5", "12.99", "58", "7.25"}));
    // 1,125 × 42,50 = 47,8125: the line counts with the 47,81 the paper prints.
    EXPECT_EQ(
        x.all(item +
              "SpecifiedLineTradeSettlement/SpecifiedTradeSettlementLineMonetarySummation/LineTotalAmount"),
        QStringList({"47.81", "38.97", "145.00", "29.00"}));
    // Each of the four charged lines has a note, but only the Gebinde line, whose unit has no code
    // and goes out as C62, names its unit there.
    const QStringList notes = x.all(item + "AssociatedDocumentLineDocument/IncludedNote/Content");
    ASSERT_EQ(notes.size(), 4);
    EXPECT_TRUE(notes[3].contains("Einheit: Gebinde")) << notes[3].toStdString();
    EXPECT_FALSE(notes[0].contains("Einheit"));
    // Name takes the first line of the position text, while Description keeps the whole text with
    // its line break.
    EXPECT_EQ(x.all(item + "SpecifiedTradeProduct/Name").front(), "Fliesen verlegen");
    EXPECT_EQ(x.all(item + "SpecifiedTradeProduct/Description").front(),
              "Fliesen verlegen\nim Bad, Format 30 x 60");
    // The alternative is offered, not charged: a note, no line.
    const QStringList header = x.all("ExchangedDocument/IncludedNote/Content");
    EXPECT_TRUE(header.filter("Alternativ: Pos. 5 Steckdose in Edelstahl").size() == 1)
        << header.join(" | ").toStdString();
    EXPECT_EQ(header.filter("Zeitpunkt der Auftragsausführung: KW 12/2026").size(), 1);
    EXPECT_EQ(header.filter("Aufbewahrungspflicht").size(), 1);
    EXPECT_EQ(header.filter("Lohnkosten").size(), 1);
    // The invoice number from the fixture becomes the document ID unchanged.
    EXPECT_EQ(x.one("ExchangedDocument/TypeCode"), "380");
    EXPECT_EQ(x.one("ExchangedDocument/ID"), QString::number(f.untitledFinal));
    EXPECT_EQ(x.one("IBANID"), "DE89370400440532013000"); // derived from BLZ and KONTO
    // MEIER has no reference in its settings, so the reference is built from the job number.
    EXPECT_EQ(x.one("BuyerReference"), "Auftrag 10");
}

TEST(EInvoiceLines, DeductionsAreNegativeLinesNamingTheEarlierInvoices) {
    einvoicefixture::Folder f;
    const Document d = readBooked(f.db, f.titledFinal);
    const XmlValues x(writeCii(d, Format::XRechnung));
    const QString item = "IncludedSupplyChainTradeLineItem/";
    const QStringList names = x.all(item + "SpecifiedTradeProduct/Name");
    // Four charged positions followed by three deductions, in the order those invoices were
    // booked.
    ASSERT_EQ(names.size(), 7);
    EXPECT_EQ(names[4], QString("./. á-cto-Anforderung %1 (02.03.2026)").arg(f.firstAdvance));
    EXPECT_EQ(names[5], QString("./. á-cto-Anforderung %1 (02.03.2026)").arg(f.secondAdvance));
    EXPECT_EQ(names[6], QString("./. Zwischen-Rechnung %1 (20.03.2026)").arg(f.interim));
    const QStringList amounts = x.all(
        item + "SpecifiedLineTradeSettlement/SpecifiedTradeSettlementLineMonetarySummation/LineTotalAmount");
    // Each deduction is the net of the earlier invoice: 1.000,00, 500,00 and 300,00, booked as
    // quantity -1.
    EXPECT_EQ(amounts.mid(4), QStringList({"-1000.00", "-500.00", "-300.00"}));
    EXPECT_EQ(x.all(item + "SpecifiedLineTradeDelivery/BilledQuantity").mid(4),
              QStringList({"-1", "-1", "-1"}));
    // Net prices are never negative; the quantity carries the sign.
    for (const QString& p :
         x.all(item + "SpecifiedLineTradeAgreement/NetPriceProductTradePrice/ChargeAmount"))
        EXPECT_FALSE(p.startsWith('-'));
    const QStringList notes = x.all(item + "AssociatedDocumentLineDocument/IncludedNote/Content");
    // Line notes carry the title number and name before the position, since job 20 is titled.
    EXPECT_TRUE(notes[0].startsWith("Titel 1 Rohinstallation, Pos. 1"));
    EXPECT_TRUE(notes[2].startsWith("Titel 2 Feininstallation, Pos. 1"));
    // The STADT settings hold this reference, and it is sent as given.
    EXPECT_EQ(x.one("BuyerReference"), "04011000-12345-03");

    // Interim of job 30: one delivered line of 2.000,00 and the settled 800,00 advance as a
    // negative line.
    const XmlValues settling(writeCii(readBooked(f.db, f.settlingInterim), Format::XRechnung));
    EXPECT_EQ(settling.one("ExchangedDocument/TypeCode"), "875");
    EXPECT_EQ(settling.all(item + "SpecifiedTradeProduct/Name").last(),
              QString("./. á-cto-Anforderung %1 (02.03.2026)").arg(f.settledAdvance));
    EXPECT_EQ(
        settling.all(
            item +
            "SpecifiedLineTradeSettlement/SpecifiedTradeSettlementLineMonetarySummation/LineTotalAmount"),
        QStringList({"2000.00", "-800.00"}));
}

TEST(EInvoiceLines, ReverseChargeIsCategoryAeWithItsReasonAndTheBuyersVatId) {
    einvoicefixture::Folder f;
    const XmlValues x(writeCii(readBooked(f.db, f.reverseCharge), Format::XRechnung));
    EXPECT_EQ(x.one("ApplicableHeaderTradeSettlement/ApplicableTradeTax/CategoryCode"), "AE");
    EXPECT_EQ(x.one("ApplicableHeaderTradeSettlement/ApplicableTradeTax/RateApplicablePercent"), "0");
    EXPECT_EQ(x.one("ApplicableHeaderTradeSettlement/ApplicableTradeTax/ExemptionReasonCode"), "VATEX-EU-AE");
    EXPECT_EQ(x.all("SpecifiedLineTradeSettlement/ApplicableTradeTax/CategoryCode"),
              QStringList({"AE", "AE"}));
    // The buyer's VAT id comes from the BAU settings written by the fixture.
    EXPECT_EQ(x.one("BuyerTradeParty/SpecifiedTaxRegistration/ID"), "DE987654321");
    // Units of the two positions, psch and lfm, in position order.
    EXPECT_EQ(x.all("SpecifiedLineTradeDelivery/BilledQuantity/@unitCode"), QStringList({"LS", "LM"}));
}

TEST(EInvoiceSource, ACopyThatNoLongerAddsUpToTheRegisterIsRefused) {
    einvoicefixture::Folder f;
    // A line of the copy corrected afterwards: the register still says what was sent and paid.
    store::SideHandle lines(f.db, "Dbf9i");
    lines->goTo(lines.matching("RNR", f.untitledFinal).front());
    lines->edit();
    lines->setNumber("G_PREIS", 50.0);
    lines->post();
    try {
        readBooked(f.db, f.untitledFinal);
        FAIL() << "no error";
    } catch (const dbf::Error& e) {
        EXPECT_TRUE(e.message().contains("ergeben netto 262,97")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("gebucht sind 260,78")) << e.message().toStdString();
    }
    // A number with no booked copy gives ok false with one message and creates no file.
    const Outcome o = writeEInvoice(f.db, 999, Format::XRechnung, f.dir.file("x.xml"));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.messages, QStringList({"Zur Rechnungs-Nr. 999 gibt es keine gebuchte Rechnungskopie."}));
    EXPECT_FALSE(QFile::exists(f.dir.file("x.xml")));
}

// The rate of a booking is read in one place: whatever the master data's rate is today, the
// duplicate and the e-invoice of a booking name the rate it was booked with.
TEST(EInvoiceSource, DuplicateAndEInvoiceNameTheBookedRateAfterTheMasterRateChanged) {
    einvoicefixture::Folder f;
    // The master rate is set to three other rates and back to 19. Each booking must still read the
    // 19 it was booked with, in the Document, the duplicate and the XML.
    for (const double master : {7.0, 16.0, 5.0, 19.0}) {
        SCOPED_TRACE(master);
        // The first record of rechnNr holds MWSTSATZ; it is edited in place between rounds.
        dbf::Table& m = f.db.rechnNr();
        m.first();
        m.edit();
        m.setNumber("MWSTSATZ", master);
        m.post();
        for (const qint64 number : {f.untitledFinal, f.titledFinal, f.firstAdvance, f.interim}) {
            SCOPED_TRACE(number);
            const Document d = readBooked(f.db, number);
            const std::optional<invoicing::Duplicate> copy = invoicing::readDuplicate(f.db, number);
            ASSERT_TRUE(copy);
            EXPECT_DOUBLE_EQ(d.percent, 19);
            EXPECT_DOUBLE_EQ(copy->percent, d.percent);
            const XmlValues x(writeCii(d, Format::XRechnung));
            EXPECT_EQ(x.one("ApplicableHeaderTradeSettlement/ApplicableTradeTax/RateApplicablePercent"),
                      "19");
        }
    }
}
