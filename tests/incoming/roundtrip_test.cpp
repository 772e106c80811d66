// The program's own e-invoices (XRechnung and the ZUGFeRD PDF, as src/einvoice writes them from a
// booking) read back to the figures that were booked, and the check finds nothing.
#include "einvoice/einvoice.h"
#include "einvoice/fixture.h"
#include "incoming/check.h"
#include "incoming/reader.h"

#include <gtest/gtest.h>

using namespace incoming;

TEST(OwnEInvoices, ReadBackToTheirBookedNumbers) {
    // The fixture folder names one booked document per kind; each number below is looked up in its
    // database.
    einvoicefixture::Folder f;
    const struct {
        const char* name;
        qint64 number;
    } kinds[] = {{"untitled final", f.untitledFinal},
                 {"titled final deducting", f.titledFinal},
                 {"interim settling", f.settlingInterim},
                 {"advance", f.firstAdvance},
                 {"reverse charge", f.reverseCharge}};
    for (const auto& k : kinds) {
        // The booked document is read once per kind and compared against both written formats.
        const einvoice::Document booked = einvoice::readBooked(f.db, k.number);
        for (const auto format : {einvoice::Format::XRechnung, einvoice::Format::Zugferd}) {
            const bool pdf = format == einvoice::Format::Zugferd;
            SCOPED_TRACE(std::string(k.name) + (pdf ? " as ZUGFeRD PDF" : " as XRechnung"));
            // Each file is named by invoice number and format, so no output overwrites another.
            const QString path = f.dir.file(QStringLiteral("%1.%2").arg(k.number).arg(pdf ? "pdf" : "xml"));
            const einvoice::Outcome o = einvoice::writeEInvoice(f.db, k.number, format, path);
            ASSERT_TRUE(o.ok) << o.messages.join('\n').toStdString();

            const ReadResult r = readInvoiceFile(path);
            ASSERT_TRUE(r.ok()) << r.error.toStdString();
            // Only the ZUGFeRD PDF has an embedded XML part, named "factur-x.xml". The plain XML
            // reports an empty name and counts as XRechnung.
            EXPECT_EQ(r.source.pdf, pdf);
            EXPECT_EQ(r.source.embeddedName, pdf ? "factur-x.xml" : "");
            const Invoice& inv = *r.invoice;
            EXPECT_EQ(inv.isXRechnung(), !pdf);
            EXPECT_EQ(inv.number, QString::number(booked.number));
            EXPECT_EQ(inv.typeCode, booked.typeCode);
            EXPECT_EQ(inv.issueDate, booked.date);
            EXPECT_EQ(inv.seller.name, booked.seller.name);
            EXPECT_EQ(inv.seller.vatId, booked.seller.vatId);
            EXPECT_EQ(inv.buyer.name, booked.buyer.name);
            EXPECT_EQ(inv.buyerReference, booked.buyerReference);
            // Totals are compared in cents. Due is expected to equal gross for every kind, the
            // deducting final invoice included.
            EXPECT_EQ(inv.totals.lines, booked.lineTotal.cents());
            EXPECT_EQ(inv.totals.taxBasis, booked.totals.net.cents());
            EXPECT_EQ(inv.totals.vat, booked.totals.vat.cents());
            EXPECT_EQ(inv.totals.grand, booked.totals.gross.cents());
            EXPECT_EQ(inv.totals.due, booked.totals.gross.cents());
            // Exactly one VAT breakdown is expected, with category "AE" under reverse charge and
            // "S" otherwise.
            ASSERT_EQ(inv.vat.size(), 1u);
            EXPECT_EQ(inv.vat[0].category, booked.reverseCharge ? "AE" : "S");
            ASSERT_EQ(inv.lines.size(), booked.lines.size());
            // Lines are compared index by index, so the reader must keep the booked order.
            for (size_t i = 0; i < inv.lines.size(); ++i) {
                EXPECT_EQ(inv.lines[i].name, booked.lines[i].name);
                EXPECT_EQ(inv.lines[i].amount, booked.lines[i].amount.cents());
                EXPECT_EQ(inv.lines[i].unitCode, booked.lines[i].unitCode);
            }
            // A single payment entry must carry the booked IBAN.
            ASSERT_EQ(inv.payments.size(), 1u);
            EXPECT_EQ(inv.payments[0].iban, booked.iban);
            // The reader's figures must also pass the same check that incoming invoices go
            // through.
            const CheckResult c = check(inv);
            EXPECT_TRUE(c.addsUp()) << c.texts().join('\n').toStdString();
        }
    }
}
