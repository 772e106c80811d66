/*
 * Checks registerList, which picks invoices by period, customer or job, and layoutRegisterList,
 * which lays that selection out as pages for a report::CaptureTarget to record. The Register
 * fixture builds a database in a temporary folder with two customers and five invoices, and tests
 * add more as they need. registerList returns either a RegisterList or a German message, so every
 * check first tests which one it got. The printout tests read element texts back page by page and
 * compare the row amounts with the footers.
 */
#include "evaluations/registerlist.h"
#include "report/capture.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "support/tempdir.h"
#include "text/format.h"

#include <gtest/gtest.h>

using namespace evaluations;

namespace {

// A register of five invoices of two customers (one of them with a quote in its key) and three jobs.
struct Register {
    // Declared before db, so it is built first and destroyed last: members are constructed in
    // declaration order, so db gets the path of a folder that already exists.
    testsupport::TempDir dir;
    store::Database db{dir.path()};
    Register() {
        db.open();
        db.openAll();
        // The second key holds an apostrophe, and the customer selection is expected to match it
        // like any other character.
        for (auto [key, name] : {std::pair{"MEIER", "Anna Meier"}, {"O'NEIL", "Pat O'Neil"}}) {
            dbf::Table& k = db.kunden();
            k.append();
            k.setText(store::customers::KUNDE, key);
            k.setText(store::customers::NAME1, name);
            k.setText(store::customers::PLZ, "34117");
            k.setText(store::customers::ORT, "Kassel");
            k.post();
        }
        // The dates straddle March. 301 (28 February) and 304 (1 April) lie just outside it, while
        // 302 and 303 fall on its first and last day. 305 has a mid-month date and is added last,
        // so the expected {302, 303, 305} is number order, not date order.
        entry(301, QDate(2026, 2, 28), "MEIER", 10, 100, 20);
        entry(302, QDate(2026, 3, 1), "O'NEIL", 11, 200, 50);
        entry(303, QDate(2026, 3, 31), "MEIER", 12, 300, 70);
        entry(304, QDate(2026, 4, 1), "MEIER", 12, 400, 90);
        entry(305, QDate(2026, 3, 15), "O'NEIL", 11, 50.5, 0);
    }
    // Tax and gross come from net at 19 %: a net of 100 stores 19 and 119, and 305's net of 50.5
    // stores 9.595, a fraction of a cent.
    void entry(qint64 rnr, QDate date, const char* key, qint64 job, double net, double yield) {
        dbf::Table& r = db.rechnung();
        r.append();
        r.setInteger(store::invoiceRegister::RNR, rnr);
        r.setDate(store::invoiceRegister::DATUM, date);
        r.setText(store::invoiceRegister::KUNDE, key);
        r.setInteger(store::invoiceRegister::AUFTRAG, job);
        r.setNumber(store::invoiceRegister::NETTO, net);
        r.setNumber(store::invoiceRegister::MWST, net * 0.19);
        r.setNumber(store::invoiceRegister::BRUTTO, net * 1.19);
        r.setNumber(store::invoiceRegister::ERTRAG, yield);
        r.post();
    }
};

// Keeps the list's order, so comparing against a case's vector checks the order as well as the
// selection.
std::vector<qint64> numbers(const RegisterList& l) {
    std::vector<qint64> out;
    for (const RegisterRow& r : l.rows)
        out.push_back(r.number);
    return out;
}

TEST(RegisterList, SelectionsAndTheirMessages) {
    Register f;
    struct Case {
        const char* name;
        RegisterListRequest request;
        std::vector<qint64> listed;
        QString message;
    };
    // The customer case gives a one-day period yet expects 304 from April, so the period does not
    // narrow a customer selection. Job 0 gets its own message, separate from a job that is not
    // found.
    const Case cases[] = {
        {"March, both ends included",
         {RegisterSelection::All, {2026, 3, 1}, {2026, 3, 31}, {}, 0},
         {302, 303, 305},
         {}},
        {"a customer typed in other case, any date",
         {RegisterSelection::Customer, {2026, 3, 1}, {2026, 3, 1}, "meier", 0},
         {301, 303, 304},
         {}},
        {"a key with a quote", {RegisterSelection::Customer, {}, {}, "o'neil", 0}, {302, 305}, {}},
        {"a job", {RegisterSelection::Job, {}, {}, {}, 12}, {303, 304}, {}},
        {"an empty period",
         {RegisterSelection::All, {2025, 1, 1}, {2025, 12, 31}, {}, 0},
         {},
         "Keine übereinstimmende Rechnung gefunden..."},
        {"an unknown customer",
         {RegisterSelection::Customer, {}, {}, "SCHULZ", 0},
         {},
         "Kunde nicht gefunden..."},
        {"an unknown job", {RegisterSelection::Job, {}, {}, {}, 99}, {}, "Auftrag nicht gefunden..."},
        {"no job number", {RegisterSelection::Job, {}, {}, {}, 0}, {}, "Keine Auftrags-Nummer eingegeben..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = registerList(f.db, c.request);
        // An empty message marks a case that must produce a list; otherwise the message is the
        // whole expected result.
        if (c.message.isEmpty()) {
            ASSERT_TRUE(std::holds_alternative<RegisterList>(result))
                << std::get<QString>(result).toStdString();
            EXPECT_EQ(numbers(std::get<RegisterList>(result)), c.listed);
        } else {
            ASSERT_TRUE(std::holds_alternative<QString>(result));
            EXPECT_EQ(std::get<QString>(result), c.message);
        }
    }
}

// With 303 and 304, job 12 holds 152 invoices, which is enough for more than one page; the nets
// step by a cent from 10.00 to 11.49.
TEST(RegisterList, PrintoutSumsTheRowsOfEveryPage) {
    Register f;
    for (int i = 0; i < 150; ++i)
        f.entry(400 + i, QDate(2026, 3, 2 + i % 20), "MEIER", 12, 10 + i * 0.01, 1.5);
    RegisterListRequest job{RegisterSelection::Job, {}, {}, {}, 12};
    const RegisterList list = std::get<RegisterList>(registerList(f.db, job));
    report::CaptureTarget doc;
    doc.output(layoutRegisterList(list, QDateTime(QDate(2026, 12, 14), QTime(9, 0))));
    ASSERT_GE(doc.pageCount(), 2);
    // These totals are never reset between pages, so each page's footer is checked against every
    // row printed up to and including that page.
    double net = 0, yield = 0;
    for (int page = 1; page <= doc.pageCount(); ++page) {
        for (const QString& v : doc.elementTexts(page, "Netto"))
            net += text::parse(v);
        for (const QString& v : doc.elementTexts(page, "Ertrag"))
            yield += text::parse(v);
        EXPECT_NEAR(text::parse(doc.text(page, "SummeNetto")), net, 0.005) << page;
        EXPECT_NEAR(text::parse(doc.text(page, "SummeErtrag")), yield, 0.005) << page; // in every mode
        EXPECT_EQ(doc.text(page, "Titel"), "Rechnungsausgangs-Liste");
        EXPECT_EQ(doc.text(page, "Seite"), QStringLiteral("Seite %1").arg(page));
        EXPECT_EQ(doc.text(page, "Betreff"), "Auftrags-Nr: 12");
        EXPECT_EQ(doc.text(page, "Zeitraum"), ""); // the period does not select here
        EXPECT_EQ(doc.text(page, "KopfAuftrag"), "");
    }
    EXPECT_TRUE(doc.elementTexts(1, "Auftrag").isEmpty());
}

} // namespace

// Amounts stored with fractions of a cent (older bookings, other programs): each row prints its
// amounts to the cent and the footer is the sum of what the rows print, to the cent.
TEST(RegisterList, FooterIsTheSumOfThePrintedRows) {
    Register f;
    // Rows round 10450.325, 1045.325 and 834.005 to 10450.33, 1045.33 and 834.01, which add up to
    // 12329.67; rounding the stored total of 12329.655 once would not give that text. The yields
    // print as 2811.45, 445.36 and 278.29, which add up to 3535.10.
    f.entry(501, QDate(2026, 5, 4), "MEIER", 20, 10450.325, 2811.445);
    f.entry(502, QDate(2026, 5, 4), "MEIER", 20, 1045.325, 445.3625);
    f.entry(503, QDate(2026, 5, 4), "MEIER", 20, 834.005, 278.285);
    RegisterListRequest job{RegisterSelection::Job, {}, {}, {}, 20};
    const RegisterList list = std::get<RegisterList>(registerList(f.db, job));
    report::CaptureTarget doc;
    doc.output(layoutRegisterList(list, QDateTime(QDate(2026, 12, 14), QTime(9, 0))));
    ASSERT_EQ(doc.pageCount(), 1);
    struct Column {
        const char* row;
        const char* footer;
        const char* total;
    } columns[] = {{"Netto", "SummeNetto", "12329,67"},
                   {"Ertrag", "SummeErtrag", "3535,10"}, // the stored yields add up to 3.535,0925
                   {"MWSt", "SummeMWSt", nullptr},
                   {"Brutto", "SummeBrutto", nullptr}};
    // Each column is summed in whole cents from the printed row texts, and the footer must equal
    // that sum exactly. MWSt and Brutto have no fixed expected text but are held to the same rule.
    for (const Column& c : columns) {
        SCOPED_TRACE(c.row);
        qint64 printed = 0;
        for (const QString& v : doc.elementTexts(1, c.row))
            printed += qRound64(text::parse(v) * 100);
        ASSERT_EQ(doc.elementTexts(1, c.row).size(), 3);
        EXPECT_EQ(qRound64(text::parse(doc.text(1, c.footer)) * 100), printed);
        if (c.total) {
            EXPECT_EQ(doc.text(1, c.footer), c.total);
        }
    }
}
