#include "fixture.h"
#include "invoicing/jobdocument.h"
#include "orders/jobtotals.h"
#include "report/capture.h"
#include "store/fieldnames.h"
#include "text/format.h"

#include <gtest/gtest.h>

using namespace invoicing;

namespace {

const QDateTime printTime(QDate(2026, 12, 14), QTime(9, 30));

// A job of its own in the fixture's folder: positions as given, the VAT rate of the master data.
struct Job {
    fixture::Folder f;
    qint64 number = 50;

    Job(const std::vector<fixture::Position>& positions, bool titled = false, double rate = 19) {
        fixture::job(f.db, number, "MEIER", titled);
        for (const fixture::Position& p : positions)
            fixture::position(f.db, number, p);
        dbf::Table& m = f.db.rechnNr();
        m.first();
        m.edit();
        m.setNumber("MWSTSATZ", rate);
        m.post();
    }

    JobDocument collect(const QString& heading, FinalOptions additions = {}) {
        DocumentOptions o;
        o.heading = heading;
        o.additions = additions;
        return collectJobDocument(f.db, number, o);
    }
    report::CaptureTarget print(const QString& heading, FinalOptions additions = {}) {
        report::CaptureTarget out;
        const report::PageModel model = layoutJobDocument(f.db, collect(heading, additions), printTime);
        if (!model.empty()) out.output(model);
        return out;
    }
};

QString amount(double euros) {
    return text::printf(QStringLiteral("%9.2M"), euros).trimmed();
}

} // namespace

// Quantities of 1,125 and 13,5 and prices stored with fractions of a cent (the fixture stores
// G_PREIS unrounded, as older data may): the paper shows each quantity with its decimals and each
// price in cents, every printed line total is its printed quantity times its printed unit price
// rounded once, the printed lines add up to the net, and the job's totals write that net as
// G_BETRAG.
TEST(JobDocument, PrintedLinesRecomputeAndTheJobSumIsTheNet) {
    Job job({{0, 1, 1.125, 47.33, 5}, {0, 2, 13.5, 15.67, 5}, {0, 3, 48, 22.9326, 5}, {0, 4, 2.5, 0.994, 0}});
    const report::CaptureTarget doc = job.print("Angebot");
    EXPECT_EQ(doc.elementTexts(1, "Menge"), (QStringList{"1,125", "13,50", "48,00", "2,50"}));
    EXPECT_EQ(doc.elementTexts(1, "EPreis"),
              (QStringList{amount(47.33), amount(15.67), amount(22.93), amount(0.99)}));
    // 53,24625 / 211,545 / 1.100,64 (not 48 x 22,9326 = 1.100,76) / 2,475
    EXPECT_EQ(doc.elementTexts(1, "Gesamt"),
              (QStringList{amount(53.25), amount(211.55), amount(1100.64), amount(2.48)}));
    const JobDocument d = job.collect("Angebot");
    EXPECT_EQ(d.invoice.invoice.totals.net, Money::fromCents(5325 + 21155 + 110064 + 248));
    EXPECT_EQ(doc.lineWith(1, "Netto-Betrag"), "Netto-Betrag | " + amount(1367.92));

    const orders::JobTotals t = orders::jobTotals(job.f.db, job.number, orders::TotalsVariant::Save);
    EXPECT_EQ(t.sum, d.invoice.invoice.totals.net);
    ASSERT_TRUE(job.f.db.auftrag().locate(store::jobs::NR, job.number));
    EXPECT_DOUBLE_EQ(job.f.db.auftrag().number(store::jobs::G_BETRAG), 1367.92);
}

namespace {

// The summary block prints the three numbers of the money rule: line totals to the cent, net their
// sum, VAT rounded once, gross = net + VAT, whatever the rate.
TEST(JobDocument, SummaryFollowsTheMoneyRule) {
    struct Case {
        const char* name;
        std::vector<fixture::Position> positions;
        double rate;
        QString vatCaption;
        double net, vat, gross;
    };
    const Case cases[] = {
        {"material and labour of three units",
         {{0, 1, 3, 12.50, 5}, {0, 2, 3, 30.00, 20}},
         19,
         "+ 19 % Mehrwertsteuer",
         127.50,
         24.23,
         151.73},
        // Rounding net and VAT separately from the unrounded 47,8125 would print 56,90.
        {"a line total with a third decimal",
         {{0, 1, 1.125, 42.50, 30}},
         19,
         "+ 19 % Mehrwertsteuer",
         47.81,
         9.08,
         56.89},
        {"the reduced rate", {{0, 1, 10, 12.99, 5}}, 7, "+ 7 % Mehrwertsteuer", 129.90, 9.09, 138.99},
        {"no rate in the master data", {{0, 1, 2, 50, 5}}, 0, "+ 19 % Mehrwertsteuer", 100, 19, 119},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job(c.positions, false, c.rate);
        const report::CaptureTarget doc = job.print("Angebot");
        ASSERT_EQ(doc.pageCount(), 1);
        EXPECT_EQ(doc.lineWith(1, "Netto-Betrag"), "Netto-Betrag | " + amount(c.net));
        EXPECT_EQ(doc.lineWith(1, c.vatCaption), c.vatCaption + " | " + amount(c.vat));
        EXPECT_EQ(doc.lineWith(1, "Gesamt-Betrag"), "Gesamt-Betrag | " + amount(c.gross));
        const Totals t = job.collect("Angebot").totals();
        EXPECT_EQ(t.net + t.vat, t.gross);
        EXPECT_EQ(t.gross, text::Money::fromEuros(c.gross, text::Rounding::HalfAwayFromZero));
    }
}

TEST(JobDocument, HeadOfQuoteAndFinalInvoice) {
    Job job({{0, 1, 1, 100, 50}});
    const report::CaptureTarget quote = job.print("Angebot");
    EXPECT_EQ(quote.text(1, "Ueberschrift"), "Angebot");
    EXPECT_EQ(quote.text(1, "Nummer"), "Nr.: 50"); // the job number
    EXPECT_EQ(quote.text(1, "Auftrag"), "");
    EXPECT_EQ(quote.text(1, "Datum"), "14.12.2026 09:30");
    EXPECT_EQ(quote.text(1, "Name"), "Baustelle MEIER");
    EXPECT_EQ(quote.text(1, "Ort"), "12345 Musterstadt");
    EXPECT_EQ(quote.text(1, "Zahlung"), "Zahlbar: Netto Kasse sofort");

    const report::CaptureTarget invoice = job.print("End-Rechnung");
    EXPECT_EQ(invoice.text(1, "Nummer"), "Nr.: 41"); // the number the booking will give
    EXPECT_EQ(invoice.text(1, "Auftrag"), "Auftrag: 50");
    EXPECT_EQ(invoice.lineWith(1, "Netto-Rechnungsbetrag"), "Netto-Rechnungsbetrag | " + amount(100));
    EXPECT_EQ(invoice.text(1, "Ausfuehrung"), "Zeitpunkt der Auftragsausführung: KW 12");
    EXPECT_EQ(invoice.text(1, "Steuerhinweis"), "");

    const report::CaptureTarget retention = job.print("End-Rechnung", {false, true, false});
    EXPECT_EQ(retention.text(1, "Steuerhinweis"),
              "Die Aufbewahrungspflicht von Handwerksrechnungen beträgt bei Privatpersonen zwei Jahre!");
}

// Job 7 of the fixture: 4.000,00 of positions, advances of 1.000,00 ("V", settled by an interim
// invoice) and 500,00 ("J"), an interim invoice of 300,00, an earlier final invoice not deducted.
TEST(JobDocument, FinalInvoiceDeductsTheAdvanceAndInterimInvoicesOfItsJob) {
    fixture::Folder f;
    DocumentOptions o;
    o.heading = QStringLiteral("End-Rechnung");
    const JobDocument d = collectJobDocument(f.db, 7, o);
    report::CaptureTarget doc;
    doc.output(layoutJobDocument(f.db, d, printTime));

    EXPECT_EQ(doc.lineWith(1, "Zwischen-Summe"), "Zwischen-Summe | " + amount(4000));
    EXPECT_EQ(doc.lineWith(1, "./. á-cto-Anforderung 30 (03.03.2026)"),
              "./. á-cto-Anforderung 30 (03.03.2026) | " + amount(1000));
    EXPECT_EQ(doc.lineWith(1, "./. á-cto-Anforderung 32 (05.03.2026)"),
              "./. á-cto-Anforderung 32 (05.03.2026) | " + amount(500));
    EXPECT_EQ(doc.lineWith(1, "./. Zwischen-Rechnung 34 (07.03.2026)"),
              "./. Zwischen-Rechnung 34 (07.03.2026) | " + amount(300));
    EXPECT_FALSE(doc.find(1, "./. á-cto-Anforderung 33 (06.03.2026)"));
    EXPECT_EQ(doc.lineWith(1, "Netto-Rechnungsbetrag"), "Netto-Rechnungsbetrag | " + amount(2200));
    EXPECT_EQ(doc.lineWith(1, "+ 19 % Mehrwertsteuer"), "+ 19 % Mehrwertsteuer | " + amount(418));
    EXPECT_EQ(doc.lineWith(1, "Gesamt-Rechnungsbetrag"), "Gesamt-Rechnungsbetrag | " + amount(2618));
    // What the booking receives is what was printed.
    EXPECT_EQ(d.totals(), totalsInCents(220000, 41800, 261800));

    // A quote of the same job deducts nothing.
    o.heading = QStringLiteral("Angebot");
    const JobDocument quote = collectJobDocument(f.db, 7, o);
    EXPECT_TRUE(quote.invoice.deductions.empty());
    EXPECT_EQ(quote.totals(), totalsInCents(400000, 76000, 476000));
}

TEST(JobDocument, TwoAdvancesOnFourThousand) {
    Job job({{0, 1, 40, 100, 50}});
    fixture::registerEntry(job.f.db, 20, job.number, "J", 1000);
    fixture::registerEntry(job.f.db, 21, job.number, "J", 500);
    const report::CaptureTarget doc = job.print("End-Rechnung");
    EXPECT_EQ(doc.lineWith(1, "Netto-Rechnungsbetrag"), "Netto-Rechnungsbetrag | " + amount(2500));
    EXPECT_EQ(doc.lineWith(1, "+ 19 % Mehrwertsteuer"), "+ 19 % Mehrwertsteuer | " + amount(475));
    EXPECT_EQ(doc.lineWith(1, "Gesamt-Rechnungsbetrag"), "Gesamt-Rechnungsbetrag | " + amount(2975));
}

TEST(JobDocument, ReverseChargeStatesNoVatInBothLayouts) {
    for (bool titled : {false, true}) {
        SCOPED_TRACE(titled ? "titled" : "untitled");
        Job job({{1, 1, 2, 60, 30}}, titled);
        if (titled) fixture::title(job.f.db, job.number, 1, "Bad");
        const FinalOptions reverse{true, false, false};
        const report::CaptureTarget quote = job.print("Angebot", reverse);
        EXPECT_EQ(quote.lineWith(1, "Netto-Gesamtsumme"), "Netto-Gesamtsumme | " + amount(120));
        EXPECT_FALSE(quote.find(1, "+ 19 % Mehrwertsteuer"));
        EXPECT_FALSE(quote.find(1, "Gesamt-Betrag"));
        EXPECT_EQ(quote.text(1, "Steuerhinweis"), "Die Umsatzsteuer für diese steuerpflichtige Werkleistung "
                                                  "schuldet nach §13b UStG der Auftraggeber!");
        const report::CaptureTarget invoice = job.print("End-Rechnung", reverse);
        const QString caption = titled ? "Netto-Rechnungssumme" : "Netto-Gesamtsumme";
        EXPECT_EQ(invoice.lineWith(1, caption), caption + " | " + amount(120));
        EXPECT_EQ(job.collect("End-Rechnung", reverse).totals(), totalsInCents(12000, 0, 12000));
    }
}

// The labour note of a final invoice: the labour still to invoice, its VAT at the rate charged.
TEST(JobDocument, LabourNoteFollowsTheRateCharged) {
    struct Case {
        const char* name;
        double rate;
        bool reverse;
        bool advance;
        QString first, second;
    };
    // Positions: 4 × 100,00 with 25,00 labour each (1 delivered earlier), an alternative with labour.
    const Case cases[] = {
        {"19 %", 19, false, false,
         "Im Rechnungsbetrag sind Lohnkosten in Höhe von 75,00 € + 19 % MWSt (14,25 €)",
         " = gesamt 89,25 € enthalten."},
        {"7 %", 7, false, false, "Im Rechnungsbetrag sind Lohnkosten in Höhe von 75,00 € + 7 % MWSt (5,25 €)",
         " = gesamt 80,25 € enthalten."},
        {"after an advance", 19, false, true,
         "Im Rechnungsbetrag incl. á-cto sind Lohnkosten in Höhe von 75,00 € + 19 % MWSt (14,25 €)",
         " = gesamt 89,25 € enthalten."},
        {"reverse charge", 19, true, false,
         "Im Rechnungsbetrag sind Lohnkosten in Höhe von 75,00 € enthalten.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job({{0, 1, 4, 100, 50, {}, 3}, {0, 2, 1, 80, 50, "A", 1}}, false, c.rate);
        if (c.advance) fixture::registerEntry(job.f.db, 20, job.number, "J", 100);
        const report::CaptureTarget doc = job.print("End-Rechnung", {c.reverse, !c.reverse, true});
        EXPECT_EQ(doc.text(1, "Lohnhinweis").replace(QChar(0x00A0), ' '),
                  QString(c.first).replace(QChar(0x00A0), ' '));
        EXPECT_EQ(doc.text(1, "LohnhinweisGesamt").replace(QChar(0x00A0), ' '),
                  QString(c.second).replace(QChar(0x00A0), ' '));
        // Every position carries its labour line; a quote has no labour note.
        EXPECT_EQ(doc.elementTexts(1, "Lohn").size(), 1u); // the alternative's line is left out untitled
        EXPECT_EQ(job.print("Angebot", {c.reverse, !c.reverse, true}).text(1, "Lohnhinweis"), "");
    }
}

TEST(JobDocument, AlternativePositionIsShownButNeverCounted) {
    Job job({{0, 1, 2, 100, 50}, {0, 2, 2, 150, 80, "A"}});
    const report::CaptureTarget doc = job.print("Angebot");
    const QStringList texts = doc.elementTexts(1, "Text");
    const int mark = int(texts.indexOf("Alternativ:"));
    ASSERT_GE(mark, 1);
    EXPECT_TRUE(texts[mark + 1].startsWith("Position 0.2"));
    const QString line = doc.lineWith(1, texts[mark + 1]);
    EXPECT_TRUE(line.contains(amount(150))) << line.toStdString();  // the unit price
    EXPECT_FALSE(line.contains("2,00")) << line.toStdString();      // no quantity
    EXPECT_FALSE(line.contains(amount(300))) << line.toStdString(); // no total
    EXPECT_EQ(doc.lineWith(1, "Netto-Betrag"), "Netto-Betrag | " + amount(200));
}

// Titles stored twice print once; positions under a title number without a title record are
// printed after the titled groups and counted, so that paper, copy and yield agree.
TEST(JobDocument, TitledLayoutWalksEachTitleOnce) {
    Job job({{2, 1, 1, 20, 10}, {1, 1, 1, 10, 5}, {5, 1, 1, 50, 25}, {1, 2, 1, 11, 5}}, true);
    fixture::title(job.f.db, job.number, 1, "Bad");
    fixture::title(job.f.db, job.number, 2, "Küche");
    fixture::title(job.f.db, job.number, 1, "Bad");
    fixture::title(job.f.db, job.number, 3, "Keller"); // no positions: not printed
    const report::CaptureTarget doc = job.print("Angebot");
    QStringList texts; // the first line of each printed text
    for (const QString& t : doc.elementTexts(1, "Text"))
        if (t.startsWith("Position") || !t.contains(' ')) texts << t.section(' ', 0, 1);
    EXPECT_EQ(texts,
              (QStringList{"Bad", "Position 1.1", "Position 1.2", "Küche", "Position 2.1", "Position 5.1"}));
    EXPECT_EQ(doc.elementTexts(1, "Tit"), (QStringList{"1", "1", "2", "5"}));
    EXPECT_EQ(doc.lineWith(1, "Netto-Betrag"), "Netto-Betrag | " + amount(91));
    EXPECT_EQ(job.collect("End-Rechnung").invoice.invoice.lines.size(), 4u);
}

// A long job runs over several pages: the footer of a page, the carry-over line of the next page
// and the printed line totals up to there are one amount.
TEST(JobDocument, CarryOverAgreesWithThePrintedLines) {
    for (bool titled : {false, true}) {
        SCOPED_TRACE(titled ? "titled" : "untitled");
        std::vector<fixture::Position> positions;
        for (int i = 1; i <= 45; ++i)
            positions.push_back({titled ? 1 : 0, i, 1.5, 10.0 + i * 0.333, 5});
        Job job(positions, titled);
        if (titled) fixture::title(job.f.db, job.number, 1, "Alles");
        const report::CaptureTarget doc = job.print("End-Rechnung");
        ASSERT_GE(doc.pageCount(), 3);
        Money printed;
        for (int page = 1; page < doc.pageCount(); ++page) {
            for (const QString& total : doc.elementTexts(page, "Gesamt"))
                printed += text::Money::fromEuros(text::parse(total), text::Rounding::HalfAwayFromZero);
            const QString footer = doc.text(page, "FussBetrag");
            EXPECT_EQ(text::Money::fromEuros(text::parse(footer), text::Rounding::HalfAwayFromZero), printed)
                << "page " << page;
            EXPECT_EQ(footer.endsWith("€"), titled) << footer.toStdString(); // untitled: without currency
            EXPECT_EQ(text::Money::fromEuros(text::parse(doc.text(page + 1, "Uebertrag")),
                                             text::Rounding::HalfAwayFromZero),
                      printed)
                << "page " << page + 1;
        }
        EXPECT_EQ(doc.text(doc.pageCount(), "FussBetrag"), ""); // no footer on the last page
        EXPECT_EQ(doc.text(1, "Uebertrag"), "");                // the first page shows the object instead
        EXPECT_EQ(doc.text(2, "KopfFirma"), "");                // no firm set up in the fixture
        EXPECT_EQ(doc.text(2, "KopfKunde"), "Kunde: Baustelle MEIER, Hauptstr. 1, 12345 Musterstadt");
    }
}

// The foot of a final invoice: the closing text is a paragraph of its own, apart from the payment
// line; a bank line too long for the page breaks between its parts, never inside the IBAN.
TEST(JobDocument, ClosingTextStandsApartAndTheIbanIsNeverBroken) {
    Job j({{0, 1, 2, 50.00, 30}});
    dbf::Table& m = j.f.db.rechnNr();
    m.first();
    m.edit();
    m.setText("RE_END1", "Wir danken für Ihren Auftrag.\r\nMit freundlichen Grüßen");
    m.setText("BANK", "Nordhessische Volks- und Raiffeisenbank Handwerkerkasse eG");
    m.setText("BLZ", "BIC GENODEF1HRV");
    m.setText("KONTO", "IBAN DE51 5209 9900 0012 3456 78");
    m.post();
    report::CaptureTarget doc = j.print("End-Rechnung");
    ASSERT_GE(doc.pageCount(), 1);
    const int last = doc.pageCount();
    double closingBottom = 0, paymentTop = 0;
    QStringList bank;
    for (const report::TextRun& r : doc.runs(last)) {
        if (r.element == "Schlusstext") closingBottom = std::max(closingBottom, r.baseline + r.descent);
        if (r.element == "Zahlung") paymentTop = r.baseline - r.ascent;
        if (r.element == "Bank") bank << QString(r.text).replace(QChar(QChar::Nbsp), ' ');
    }
    ASSERT_GT(closingBottom, 0);
    ASSERT_GT(paymentTop, 0);
    EXPECT_GE(paymentTop - closingBottom, 3.0) << "a blank line between closing text and payment line";
    ASSERT_GE(bank.size(), 2) << bank.join('|').toStdString(); // the line is too long for one
    EXPECT_EQ(bank.filter("IBAN DE51 5209 9900 0012 3456 78").size(), 1) << bank.join('|').toStdString();
    EXPECT_EQ(bank.filter("BIC GENODEF1HRV").size(), 1) << bank.join('|').toStdString();
}

TEST(JobDocument, JobWithoutPositionsPrintsNothing) {
    Job job({});
    EXPECT_EQ(job.print("End-Rechnung").pageCount(), 0);
    EXPECT_EQ(job.print("Angebot").pageCount(), 0);
}

TEST(JobDocument, KindOfATypedHeading) {
    EXPECT_EQ(documentKind(" End-Rechnung "), DocumentKind::FinalInvoice);
    EXPECT_EQ(documentKind("Kostenvoranschlag"), DocumentKind::Other);
    Job job({{0, 1, 1, 100, 50}});
    const report::CaptureTarget doc = job.print("  Kostenvoranschlag ");
    EXPECT_EQ(doc.text(1, "Ueberschrift"), "Kostenvoranschlag");
    EXPECT_EQ(doc.text(1, "Nummer"), "Nr.: 50");
    EXPECT_EQ(doc.lineWith(1, "Netto-Betrag"), "Netto-Betrag | " + amount(100));
}

} // namespace
