// orbantis einvoice: the e-invoice of a booked invoice of the demo firm, refused with the missing
// fields named, then written once they are entered.
#include "einvoice/settings.h"
#include "store/database.h"
#include "store/sidehandle.h"
#include "support/tempdir.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Result: what one run of the program left behind, with its exit code and both output streams
// decoded as UTF-8.
struct Result {
    int code;
    QString out, err;
};
Result orbantis(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ORBANTIS_EXE), args);
    // A run that does not finish within two minutes comes back as code -1 with empty output, so
    // the checks on its code fail instead of the test hanging.
    if (!p.waitForFinished(120000)) return {-1, {}, {}};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(EInvoiceCommand, WritesTheEInvoiceOfABookedInvoiceOrNamesWhatIsMissing) {
    testsupport::TempDir dir;
    const QString folder = dir.file("firma");
    // The demo sub-command builds the folder that every later step reads, so nothing else is worth
    // checking if it fails.
    ASSERT_EQ(orbantis({"demo", folder}).code, 0);
    qint64 number = 0;
    QString customer;
    double gross = 0;
    {
        store::Database db(folder);
        db.open();
        // The demo firm's last booked invoice of a customer who has not asked for e-invoices (two
        // of its customers have).
        store::SideHandle heads(db, "Dbf9h");
        // The loop never breaks, so the last matching head in table order wins. If every head
        // belongs to a customer with an e-mail address, number stays 0 and the assertion below
        // stops the test.
        for (heads->first(); !heads->eof(); heads->next()) {
            // Customers whose settings already carry an e-mail address are skipped, because they
            // would not produce the refusal this test expects.
            if (!einvoice::readBuyerSettings(db, heads->text("KUNDE")).email.isEmpty()) continue;
            number = heads->integer("RNR");
            // The trimmed key is the one later used to write this customer's buyer settings.
            customer = heads->text("KUNDE").trimmed();
            gross = heads->number("BRUTTO");
        }
        ASSERT_GT(number, 0) << "the demo firm has booked invoices for customers without settings";
    }
    const QString xml = dir.file("rechnung.xml");
    // The same arguments serve both the refused run and the run after the settings are entered, so
    // only the stored settings differ between them.
    const QStringList args{"einvoice", "--data", folder, QString::number(number), "--format", "xrechnung", "--out", xml};

    const Result refused = orbantis(args);
    // Code 1 means the invoice was refused. The missing buyer e-mail is named on standard error,
    // and no file may be left at the output path.
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains("E-Mail-Adresse des Kunden")) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(xml));

    {
        store::Database db(folder);
        db.open();
        // Buyer and seller settings are written inside a block, so this Database is gone before
        // the program opens the folder again.
        einvoice::writeBuyerSettings(db, customer,
                                     {"kunde@example.de", {}, "DE987654321", false, einvoice::Delivery::XRechnung});
        // The demo firm's account is no valid IBAN: the firm enters its own.
        einvoice::writeSellerSettings(db, {"DE89 3704 0044 0532 0130 00", "COBADEFFXXX", {}});
    }
    const Result written = orbantis(args);
    // The same command now succeeds, and on failure its standard error is shown.
    ASSERT_EQ(written.code, 0) << written.err.toStdString();
    QFile file(xml);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The gross is formatted with a point and two decimals, as in the XML. For example, a gross of
    // 119 is looked for as "119.00".
    EXPECT_TRUE(text.contains("<ram:DuePayableAmount>" + QByteArray::number(gross, 'f', 2) + "</ram:DuePayableAmount>"))
        << text.toStdString();

    const QString pdf = dir.file("rechnung.pdf");
    const Result hybrid =
        orbantis({"einvoice", "--data", folder, QString::number(number), "--format", "zugferd", "--out", pdf});
    ASSERT_EQ(hybrid.code, 0) << hybrid.err.toStdString();
    QProcess detach;
    // pdfdetach -list prints the files embedded in a PDF. A hybrid e-invoice must carry its XML as
    // factur-x.xml.
    detach.start("pdfdetach", {"-list", pdf});
    ASSERT_TRUE(detach.waitForFinished(30000));
    EXPECT_TRUE(detach.readAllStandardOutput().contains("factur-x.xml"));

    // "pdf" is not a format the command accepts, and it ends with code 2, unlike the code 1 of a
    // refused or unknown invoice.
    EXPECT_EQ(orbantis({"einvoice", "--data", folder, QString::number(number), "--format", "pdf", "--out", pdf}).code, 2);
    const Result unknown =
        orbantis({"einvoice", "--data", folder, "99999", "--format", "xrechnung", "--out", dir.file("x.xml")});
    // An invoice number with no booked copy is also code 1, and the message repeats the number
    // asked for.
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.err.contains("Zur Rechnungs-Nr. 99999 gibt es keine gebuchte Rechnungskopie."));
}
