/*
 * Tests the check that runs before a final invoice is printed and booked, and the delivery of the
 * booked invoice. The first test calls confirmDelivery on its own, with a ScriptedPrompter whose
 * queued answers stand for the user. With complete buyer data it asks nothing; with data missing
 * it asks once, and then either refuses or turns the chosen delivery into paper. The second test
 * wires confirmDelivery, the payment code and deliverBooked into a PrintProgram through
 * PrintSeams. It shows that a refused check stops before printing and booking, while an accepted
 * run books, prints the code, writes the PDF and archives both files.
 */
#include "einvoice/einvoice.h"
#include "einvoice/settings.h"
#include "fixture.h"
#include "invoicing/printprogram.h"
#include "report/capture.h"
#include "store/auditlog.h"
#include "store/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <gtest/gtest.h>

using namespace einvoice;

TEST(Delivery, TheCheckBeforePrintingStopsOrLeavesOnlyPaper) {
    einvoicefixture::Folder f;
    {
        store::ScriptedPrompter p;
        Delivery d = Delivery::XRechnung;
        EXPECT_TRUE(confirmDelivery(f.db, p, "MEIER", false, d)); // nothing missing: no question
        EXPECT_EQ(d, Delivery::XRechnung);
        EXPECT_TRUE(p.texts().isEmpty());
    }
    // Blanking the first field of the buyer settings, which the fixture fills with the e-mail
    // address, leaves that address missing for every later block of this test.
    writeBuyerSettings(f.db, "MEIER", {{}, {}, {}, false, Delivery::XRechnung});
    {
        store::ScriptedPrompter p;
        // The only queued answer is a no: confirmDelivery returns false and leaves d untouched,
        // which is what lets a caller stop before anything is printed.
        p.answer(false);
        Delivery d = Delivery::XRechnung;
        EXPECT_FALSE(confirmDelivery(f.db, p, "MEIER", false, d));
        EXPECT_EQ(d, Delivery::XRechnung);
        ASSERT_EQ(p.questions().size(), 1);
        EXPECT_TRUE(p.questions().front().contains("E-Mail-Adresse des Kunden")) << p.questions().front().toStdString();
        EXPECT_TRUE(p.questions().front().endsWith("Die Rechnung nur auf Papier drucken und verbuchen?"));
    }
    {
        store::ScriptedPrompter p;
        p.answer(true);
        // Starting from Hybrid and answering yes, the call returns true and rewrites d to Paper,
        // so whatever delivers afterwards sees only paper.
        Delivery d = Delivery::Hybrid;
        EXPECT_TRUE(confirmDelivery(f.db, p, "MEIER", false, d));
        EXPECT_EQ(d, Delivery::Paper);
    }
    {
        store::ScriptedPrompter p;
        // Paper needs none of the missing data, so no question is asked even though the e-mail
        // address is still blank.
        Delivery d = Delivery::Paper;
        EXPECT_TRUE(confirmDelivery(f.db, p, "MEIER", false, d));
        EXPECT_TRUE(p.texts().isEmpty());
    }
}

TEST(Delivery, ThePrintProgramBooksOnlyAfterTheCheckAndWritesTheEInvoiceOfWhatItBooked) {
    einvoicefixture::Folder f;
    einvoicefixture::job(f.db, 50, "MEIER", false);
    einvoicefixture::position(f.db, 50, {0, 1, "Wallbox montieren", "psch", 1, 890.0});
    // Read before any run: it is the number the booking should take, and it staying unchanged
    // after a refused run shows that nothing was booked.
    const qint64 next = store::MasterData(f.db).invoiceNumber();

    auto printOnce = [&](store::ScriptedPrompter& p, Delivery chosen, report::CaptureTarget& printed) {
        // Shared and captured by value in both seams, so a rewrite to Paper made by
        // beforeFinalInvoice is the same delivery that afterBooking hands to deliverBooked.
        auto delivery = std::make_shared<Delivery>(chosen);
        invoicing::PrintSeams seams;
        // Page models are captured instead of printed; printed.outputs counts these calls, so zero
        // means no page was ever output.
        seams.output = [&](const report::PageModel& m, const invoicing::JobDocument&) {
            return report::onPaper(printed.output(m));
        };
        seams.beforeFinalInvoice = [&, delivery](const invoicing::FinalOptions& o) {
            return confirmDelivery(f.db, p, "MEIER", o.reverseCharge, *delivery);
        };
        seams.finishPages = [&](report::PageModel& pages, const invoicing::JobDocument& d) {
            addPaymentCode(pages, f.db, d.number, d.totals().gross);
        };
        seams.afterBooking = [&, delivery](const invoicing::Booked& b, const report::PageModel& pages) {
            deliverBooked(f.db, p, b.number, *delivery, &pages, Sending::Original);
        };
        invoicing::PrintProgram program(f.db, p, 50);
        return program.print("End-Rechnung", {false, true, false}, seams, QDate(2026, 5, 4),
                             QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    };

    // Something missing and the user does not want paper: nothing printed, nothing booked.
    writeSellerSettings(f.db, {"DE00 1234", "COBADEFFXXX", {}});
    {
        store::ScriptedPrompter p;
        // One no is queued for the only question; the IBAN given here makes the check ask about
        // it, and the refusal ends the run before output or booking.
        p.answer(false);
        report::CaptureTarget printed;
        const invoicing::PrintResult r = printOnce(p, Delivery::Hybrid, printed);
        EXPECT_FALSE(r.printed);
        EXPECT_FALSE(r.booked);
        EXPECT_EQ(printed.outputs, 0);
        EXPECT_EQ(store::MasterData(f.db).invoiceNumber(), next);
        ASSERT_EQ(p.questions().size(), 1);
        EXPECT_TRUE(p.questions().front().contains("„IBAN“"));
    }

    // Fixed: printed with the payment code, booked, and the PDF with the e-invoice written from the
    // booked copy.
    writeSellerSettings(f.db, {{}, "COBADEFFXXX", {}});
    store::ScriptedPrompter p;
    p.answer(true); // "Rechnung verbuchen ?"
    report::CaptureTarget printed;
    // With nothing missing, no delivery question is asked, so the single queued yes goes to the
    // booking prompt.
    const invoicing::PrintResult r = printOnce(p, Delivery::Hybrid, printed);
    ASSERT_TRUE(r.booked);
    EXPECT_EQ(r.booked->number, next);
    EXPECT_TRUE(printed.texts(printed.pageCount()).contains("Zahlen mit Code"));
    // deliveryFile tells where deliverBooked put the Hybrid file: the E-Rechnungen folder, named
    // after the booked number.
    const QString file = deliveryFile(f.db, next, Delivery::Hybrid);
    EXPECT_TRUE(file.endsWith(QString("E-Rechnungen/Rechnung_%1.pdf").arg(next)));
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-1.7"));
    EXPECT_TRUE(bytes.contains("factur-x.xml"));
    // Exactly one notice is shown, and it names the written PDF.
    ASSERT_EQ(p.notices().size(), 1);
    EXPECT_TRUE(p.notices().front().contains(QString("Rechnung_%1.pdf").arg(next)));

    // The archive keeps the invoice as printed, within its booking, and the e-invoice as sent, byte
    // for byte; the check holds both to their hashes.
    QFile sent(QDir(f.db.folder()).filePath(QString("Archiv/2026/E-Rechnung_%1.pdf").arg(next)));
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    EXPECT_EQ(sent.readAll(), bytes);
    EXPECT_TRUE(QFileInfo::exists(QDir(f.db.folder()).filePath(QString("Archiv/2026/Rechnung_%1.pdf").arg(next))));
    const store::ArchiveCheck check = store::checkArchive(f.db);
    EXPECT_TRUE(check.whole) << check.firstBreak.toStdString();
    // Only these two files were archived by the run.
    EXPECT_EQ(check.files, 2);
}
