// Every official XRechnung test invoice beside the project (UBL and CII) is read, adds up to the
// cent by the program's own check, and its printout shows what the XML states: number, issue date,
// seller, every line's name and the amount due.
#include "incoming/check.h"
#include "incoming/printout.h"
#include "incoming/reader.h"
#include "incomingfiles.h"
#include "report/render.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace incoming;
using namespace incomingtest;

namespace {

// "20150424" or "2015-04-24" as a German date, without the reader.
QString germanDate(QString xmlDate) {
    // Dashes are dropped first so both forms share one layout: "2015-04-24" becomes "20150424",
    // then mid(6,2) "24", mid(4,2) "04" and left(4) "2015" give "24.04.2015".
    xmlDate.remove('-');
    return xmlDate.mid(6, 2) + "." + xmlDate.mid(4, 2) + "." + xmlDate.left(4);
}

// "10555.3" as "10.555,30 €", without the program's formatting.
QString germanAmount(const QString& xmlAmount) {
    // Digits before the dot, sign included; a value with no dot keeps all its digits here and gets
    // "00" as cents below.
    QString whole = xmlAmount.section('.', 0, 0);
    // The fraction is padded and cut to two places: "3" becomes "30" and "" becomes "00". A longer
    // fraction is cut, not rounded.
    QString cents = (xmlAmount.section('.', 1, 1) + "00").left(2);
    // The sign is taken off before grouping, so the minus never counts as a digit: "-1234.5"
    // groups "1234" into "1.234" and comes back as "-1.234,50 €".
    const bool negative = whole.startsWith('-');
    if (negative) whole.remove(0, 1);
    // Dots are inserted from the right, every three digits. For "10555", i starts at 2, giving
    // "10.555"; the next i is -1, which ends the loop.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, '.');
    return (negative ? "-" : "") + whole + "," + cents + " €";
}

// Holds the values the printout must contain, all taken as text from the XML. The date and the
// amount are already in the printed German form.
struct Expected {
    QString number, date, seller, due;
    QStringList lineNames;
};

// What the XML states, found by its element names only.
Expected expectedOf(const QByteArray& xml) {
    Expected e;
    const QString text = QString::fromUtf8(xml);
    // A CII document is recognised by its root element name anywhere in the text. Every other file
    // is treated as UBL.
    if (text.contains("CrossIndustryInvoice")) {
        // The offset of the enclosing element is passed to the lookup, so this ram:ID is the one
        // under ExchangedDocument rather than an earlier one.
        e.number = firstText(xml, "ram:ID", text.indexOf("<rsm:ExchangedDocument>"));
        e.date = germanDate(firstText(xml, "udt:DateTimeString", text.indexOf("<ram:IssueDateTime>")));
        e.seller = firstText(xml, "ram:Name", text.indexOf("<ram:SellerTradeParty>"));
        e.due = germanAmount(firstText(xml, "ram:DuePayableAmount"));
        // Searching again from at + 1 steps past the current match. Each SpecifiedTradeProduct
        // adds exactly one name, so the list's size can be compared with the reader's line count.
        for (qsizetype at = text.indexOf("<ram:SpecifiedTradeProduct>"); at >= 0;
             at = text.indexOf("<ram:SpecifiedTradeProduct>", at + 1))
            e.lineNames << firstText(xml, "ram:Name", at);
    } else {
        // For UBL, the first cbc:ID in the document is taken as the invoice number, with no
        // anchor.
        e.number = firstText(xml, "cbc:ID");
        e.date = germanDate(firstText(xml, "cbc:IssueDate"));
        // The seller is the RegistrationName found from AccountingSupplierParty onward, not the
        // first one in the file.
        e.seller = firstText(xml, "cbc:RegistrationName", text.indexOf("<cac:AccountingSupplierParty>"));
        e.due = germanAmount(firstText(xml, "cbc:PayableAmount"));
        // One name is collected per cac:Item, found from that item's own offset.
        for (qsizetype at = text.indexOf("<cac:Item>"); at >= 0; at = text.indexOf("<cac:Item>", at + 1))
            e.lineNames << firstText(xml, "cbc:Name", at);
    }
    return e;
}

} // namespace

TEST(OfficialInvoices, EveryOneIsReadAddsUpAndPrintsWhatTheXmlStates) {
    const QStringList files = officialInvoices();
    // The test skips instead of failing when the invoices or pdftotext are absent. Both are needed
    // before any file is read.
    if (files.isEmpty()) GTEST_SKIP() << "the official test invoices are not beside the project";
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    // At least 36 official files are expected, so a folder that is only partly there still shows
    // up as a failure.
    EXPECT_GE(files.size(), 36);
    testsupport::TempDir dir;
    int ubl = 0, cii = 0, attachments = 0;
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        SCOPED_TRACE(name.toStdString());
        // A file that cannot be read stops the test for that file; the rest of the loop body
        // relies on r.invoice.
        const ReadResult r = readInvoiceFile(path);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        const Invoice& inv = *r.invoice;
        (inv.syntax == Syntax::Cii ? cii : ubl) += 1;
        attachments += int(inv.attachments.size());
        // Reader notes are joined into the failure message, so every note shows up at once.
        EXPECT_TRUE(inv.readerNotes.isEmpty()) << inv.readerNotes.join('\n').toStdString();
        const CheckResult c = check(inv);
        EXPECT_TRUE(c.addsUp()) << c.texts().join('\n').toStdString();

        const QString pdf = dir.file(name + ".pdf");
        const report::PageModel pages =
            layoutInvoice(inv, c, r.source, QDateTime(QDate(2026, 5, 4), QTime(9, 30)));
        ASSERT_TRUE(report::writePdf(pages, pdf));
        const QString printed = pdfText(pdf);
        const Expected e = expectedOf(readAll(path));
        // Without a number every contains() check below would pass on an empty string, so this one
        // must hold first.
        ASSERT_FALSE(e.number.isEmpty());
        EXPECT_TRUE(printed.contains(e.number)) << e.number.toStdString();
        EXPECT_TRUE(printed.contains(e.date)) << e.date.toStdString();
        // simplified() collapses runs of whitespace, such as line breaks inside an XML name,
        // before searching the extracted PDF text.
        EXPECT_TRUE(printed.contains(e.seller.simplified())) << e.seller.toStdString();
        EXPECT_TRUE(printed.contains(e.due)) << e.due.toStdString();
        // Line count equality catches both lines the reader dropped and lines it invented.
        EXPECT_EQ(qsizetype(inv.lines.size()), e.lineNames.size());
        for (const QString& line : e.lineNames)
            EXPECT_TRUE(printed.contains(line.simplified())) << line.toStdString();
        EXPECT_TRUE(printed.contains(c.headline().simplified()));
    }
    // Both syntaxes and at least one attachment must occur in the set as a whole, checked after
    // the loop.
    EXPECT_GT(ubl, 0);
    EXPECT_GT(cii, 0);
    EXPECT_GT(attachments, 0) << "some official invoices carry documents";
}
