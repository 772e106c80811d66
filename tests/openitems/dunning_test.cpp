/*
 * Tests reminder production for one customer. collectReminder gathers the customer's open items,
 * marks those due by a date and picks the next level; layoutReminder turns the result into pages;
 * raiseLevels stores the new levels (MS) and reminder dates (LMAHN) and logs each change.
 * produceReminder does all three and reports how many items it raised; it raises nothing when
 * there is nothing due or when its layout callback cancels. A local Folder fixture sets up two
 * customers, their jobs, four invoices and the letterhead texts. A final test scans the printed
 * payment code with zbarimg.
 */
#include "dbf/error.h"
#include "dbf/table.h"
#include "invoicing/documentframe.h"
#include "openitems/dunning.h"
#include "report/capture.h"
#include "report/render.h"
#include "store/auditlog.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "store/sidehandle.h"
#include "support/tempdir.h"
#include "ui/qstring_printer.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace openitems;
using text::money;

namespace {

namespace op = store::openItems;

// O'BRIEN owes three invoices: 315 of 1.190,00 (2 Feb), 318 of 2.975,00 with 1.000,00 paid (16 Feb)
// and 321 of 595,00 (2 Mar); MEIER owes one of 2 Feb that no reminder of O'BRIEN may touch. MEIER's
// job comes first in the job file; O'BRIEN's job has a street but neither salutation nor name.
struct Folder {
    testsupport::TempDir dir;
    // Members are built in the order they are declared, so the temporary directory exists before
    // the database is opened on its path.
    store::Database db{dir.path()};

    Folder() {
        db.open();
        db.openAll();
        customer("MEIER", "Firma", "Meier Haustechnik");
        customer("O'BRIEN", "Herrn", "Sean O'Brien");
        job(1, "MEIER", "Firma", "Meier Haustechnik", "Baustelle Meier");
        // O'BRIEN's job has an empty salutation and name. The first two reminders take both from
        // the customer record and show "Herrn"; the third uses the job's site name and has no
        // salutation.
        job(2, "O'BRIEN", "", "", "Baustelle Hafenstraße");
        item(315, "O'BRIEN", {2026, 2, 2}, 1190);
        item(316, "MEIER", {2026, 2, 2}, 500);
        item(318, "O'BRIEN", {2026, 2, 16}, 2975, 1000);
        item(321, "O'BRIEN", {2026, 3, 2}, 595);
        store::MasterData m(db);
        dbf::Table& r = m.record();
        r.edit();
        r.setText(store::masterData::FIRMA, "Elektro Muster GmbH");
        r.setText(store::masterData::STRASSE, "Hauptstraße 5");
        r.setText(store::masterData::ORT, "34117 Kassel");
        // MAHN1 to MAHN3 are the letter texts for reminder levels 1 to 3; each is written between
        // edit and post on the master record.
        r.setText(store::masterData::MAHN1,
                  "Sehr geehrte Damen und Herren,\r\n\r\nbitte begleichen Sie die Rechnungen.");
        // As older installations stored it: rich text.
        r.setText(store::masterData::MAHN2,
                  "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
                  "Sehr geehrte Damen und Herren,\\par\\par leider ist bis heute keine "
                  "Zahlung eingegangen. Wir bitten Sie dringend um Ausgleich.\\par}");
        r.setText(store::masterData::MAHN3, "Wir fordern Sie letztmalig auf, den Betrag bis zum");
        r.post();
        // The main window's handles stand where the user left them.
        db.auftrag().first();
        db.op().last();
    }

    void customer(const QString& key, const QString& salutation, const QString& name) {
        dbf::Table& k = db.kunden();
        k.append();
        k.setText(store::customers::KUNDE, key);
        k.setText(store::customers::ANREDE, salutation);
        k.setText(store::customers::NAME1, name);
        k.setText(store::customers::STRASSE, "Lindenweg 3");
        k.setText(store::customers::PLZ, "34117");
        k.setText(store::customers::ORT, "Kassel");
        k.post();
    }
    void job(qint64 number, const QString& key, const QString& salutation, const QString& name,
             const QString& site) {
        using namespace store::jobs;
        dbf::Table& j = db.auftrag();
        j.append();
        j.setInteger(NR, number);
        j.setText(KUNDE, key);
        j.setText(ANREDE, salutation);
        j.setText(NAME, name);
        j.setText(STRASSE, "Rechnungsweg 1");
        j.setText(PLZ, "34119");
        j.setText(ORT, "Kassel");
        j.setText(L_NAME, site);
        j.setText(L_STRASSE, "Hafenstraße 9");
        j.setText(L_PLZ, "34125");
        j.setText(L_ORT, "Kassel");
        j.post();
    }
    void item(qint64 number, const QString& key, QDate date, double amount, double paid = 0) {
        dbf::Table& o = db.op();
        o.append();
        o.setInteger(op::RNR, number);
        o.setDate(op::RDAT, date);
        o.setText(op::KUNDE, key);
        o.setNumber(op::RBETRAG, amount);
        o.setNumber(op::RZAHL, paid);
        // The open amount is derived here, so 318 is open by 2975 - 1000 = 1975, the 1.975,00 in
        // its due column. An overpayment gives a negative open amount.
        o.setNumber(op::ROFFEN, amount - paid);
        o.post();
    }
    Customer find(const QString& key) {
        CustomerBrowser browser(db);
        // value() throws when no customer matches, which fails the calling test.
        return browser.findKey(key).value();
    }
    // MS and LMAHN of an invoice as stored.
    std::pair<int, QDate> level(qint64 number) {
        // The invoice is read through its own side handle, so the main open-items handle keeps its
        // record position.
        store::SideHandle t(db, store::handles::openItems);
        const std::vector<int> found = t.matching(op::RNR, number);
        EXPECT_EQ(found.size(), 1u);
        t->goTo(found.front());
        return {int(t->integer(op::MS)), t->date(op::LMAHN)};
    }
};

// Builds an ItemRow with only number, date, open amount and level set, for the pure helpers tested
// below; the defaults are 0 and a null date.
ItemRow row(qint64 number, QDate date = {}, double open = 0, int level = 0) {
    ItemRow r;
    r.number = number;
    r.date = date;
    r.open = open;
    r.level = level;
    return r;
}

// An amount as the money format prints it: a non-breaking space before the euro sign.
QString eur(const char* amount) {
    // Example: eur("3.165,00") gives "3.165,00", then U+00A0, then U+20AC.
    return QString::fromLatin1(amount) + QChar(0xA0) + QChar(0x20AC);
}

QDateTime at(int month, int day) {
    // Every print time falls on 9:30 in 2026, so only the date matters in the comparisons.
    return QDateTime(QDate(2026, month, day), QTime(9, 30));
}

} // namespace

// Run 1 is due by 20 Feb, which covers 315 (2 Feb) and 318 (16 Feb) but not 321 (2 Mar): due 1190
// + 1975 = 3165. Each later run takes the highest stored MS plus one, but the letter's level stops
// at 3: run 4 prints a third reminder while the stored levels go on to 4, 4 and 3. The caption is
// plain "Betrag" only on level 1.
TEST(Dunning, ThreeLevelsRaiseExactlyTheDueItems) {
    Folder f;
    const int jobBefore = f.db.auftrag().recNo();
    const int opBefore = f.db.op().recNo();
    const Customer c = f.find("o'brien");
    EXPECT_EQ(c.key, "O'BRIEN");

    struct Run {
        QDate dueBy;
        QDateTime printed;
        int level;
        const char* amountCaption;
        QString due;                    // the due sum
        QStringList column;             // the due column, "" where an item is not due
        std::vector<int> printedLevels; // MS as printed, 315, 318, 321
        const char* name;               // the address
        const char* postscript;
    };
    const Run runs[] = {
        // Due by 20 Feb: 315 and 318; the address is the job's, salutation and name the customer's.
        {{2026, 2, 20},
         at(3, 5),
         1,
         "Betrag",
         eur("3.165,00"),
         {eur("1.190,00"), eur("1.975,00"), ""},
         {1, 1, 0},
         "Sean O'Brien",
         "P. S. Falls die Zahlung inzwischen erfolgt ist, betrachten Sie dieses Schreiben bitte als "
         "erledigt."},
        // The next run is the second reminder, all three due by now.
        {{2026, 3, 5},
         at(3, 19),
         2,
         "Betrag €",
         eur("3.760,00"),
         {eur("1.190,00"), eur("1.975,00"), eur("595,00")},
         {2, 2, 1},
         "Sean O'Brien",
         "P.S."},
        // Then the third, to the site address, with a deadline ten days on.
        {{2026, 3, 20},
         at(4, 2),
         3,
         "Betrag €",
         eur("3.760,00"),
         {eur("1.190,00"), eur("1.975,00"), eur("595,00")},
         {3, 3, 2},
         "Baustelle Hafenstraße",
         "P.S. Falls die Zahlung inzwischen erfolgt ist, betrachten Sie dieses Schreiben bitte als "
         "erledigt."},
        // And the third again: the levels go on counting.
        {{2026, 4, 20},
         at(4, 21),
         3,
         "Betrag €",
         eur("3.760,00"),
         {eur("1.190,00"), eur("1.975,00"), eur("595,00")},
         {4, 4, 3},
         "Baustelle Hafenstraße",
         "P.S. Falls"},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.level);
        const ProducedReminder r = produceReminder(f.db, c, run.dueBy, run.printed);
        EXPECT_EQ(r.reminder.level, run.level);
        report::CaptureTarget pages;
        pages.output(r.pages);
        ASSERT_EQ(pages.pageCount(), 1);
        EXPECT_EQ(pages.text(1, "Ueberschrift"), QString("%1. Mahnung").arg(run.level));
        EXPECT_EQ(pages.text(1, "Absender"), "Elektro Muster GmbH • Hauptstraße 5 • 34117 Kassel");
        EXPECT_EQ(pages.text(1, "Name"), run.name);
        // The third goes to the site as the job names it: no salutation taken from the customer.
        EXPECT_EQ(pages.text(1, "Anrede"), run.level < 3 ? "Herrn" : "");
        EXPECT_EQ(pages.text(1, "Druckdatum"), run.printed.date().toString("dd.MM.yyyy"));
        EXPECT_EQ(pages.elementTexts(1, "ReNr"), (QStringList{"315", "318", "321"}));
        EXPECT_EQ(pages.text(1, "KopfBetrag"), run.amountCaption);
        // An empty due cell prints nothing: the column holds only the due amounts.
        QStringList column = run.column;
        column.removeAll(QString());
        EXPECT_EQ(pages.elementTexts(1, "Faellig"), column);
        QStringList levels;
        for (int l : run.printedLevels)
            levels << QString::number(l);
        EXPECT_EQ(pages.elementTexts(1, "MS"), levels);
        // The totals stay the same on every run: amount 1190 + 2975 + 595 = 4760, paid 1000, open
        // 3760. Raising levels changes no amounts.
        EXPECT_EQ(pages.text(1, "SummeBetrag"), eur("4.760,00"));
        EXPECT_EQ(pages.text(1, "SummeZahlung"), eur("1.000,00"));
        EXPECT_EQ(pages.text(1, "SummeOffen"), eur("3.760,00"));
        EXPECT_EQ(pages.text(1, "SummeFaellig"), run.due);
        EXPECT_EQ(money(r.reminder.due), run.due);
        EXPECT_TRUE(pages.text(1, "PS").startsWith(run.postscript)) << pages.text(1, "PS").toStdString();
        const QString deadline =
            run.level == 3 ? run.printed.date().addDays(10).toString("dd.MM.yyyy") : QString();
        EXPECT_EQ(pages.text(1, "Frist"), deadline);

        // Stored: the levels printed and the day, on the due items only.
        const qint64 numbers[] = {315, 318, 321};
        for (size_t i = 0; i < 3; ++i) {
            const auto [ms, day] = f.level(numbers[i]);
            EXPECT_EQ(ms, run.printedLevels[i]) << numbers[i];
            if (!run.column[i].isEmpty()) {
                EXPECT_EQ(day, run.printed.date()) << numbers[i];
            }
        }
        EXPECT_EQ(f.level(321).second.isValid(), run.level > 1);
        // MEIER's invoice 316 is also dated 2 Feb, but a reminder for O'BRIEN must leave it
        // untouched.
        EXPECT_EQ(f.level(316), (std::pair<int, QDate>{0, {}})) << "another customer's item";
        // The main window's job and open item stay where they were, unfiltered.
        EXPECT_EQ(f.db.auftrag().recNo(), jobBefore);
        EXPECT_EQ(f.db.op().recNo(), opBefore);
        EXPECT_FALSE(f.db.op().filtered());
    }
}

TEST(Dunning, NothingDueOrACancelledLayoutChangesNothing) {
    Folder f;
    const Customer c = f.find("O'BRIEN");
    // Due before every invoice: listed with an empty due column, sums of their own, nothing raised.
    const ProducedReminder early = produceReminder(f.db, c, {2026, 1, 31}, at(3, 5));
    report::CaptureTarget pages;
    pages.output(early.pages);
    EXPECT_EQ(pages.elementTexts(1, "ReNr").size(), 3u);
    EXPECT_TRUE(pages.elementTexts(1, "Faellig").isEmpty());
    EXPECT_EQ(pages.text(1, "SummeFaellig"), eur("0,00"));
    EXPECT_EQ(pages.text(1, "SummeOffen"), eur("3.760,00"));
    EXPECT_EQ(early.raised, 0);
    EXPECT_TRUE(early.reminder.paymentReference().isEmpty());

    // A layout cancelled after its first page leaves no pages and raises nothing.
    int asked = 0;
    // A callback that returns false cancels the layout. It must be asked at least once, and the
    // result has no pages and no raised levels.
    const ProducedReminder cancelled = produceReminder(f.db, c, {2026, 3, 31}, at(3, 5), [&](int, int) {
        ++asked;
        return false;
    });
    EXPECT_GT(asked, 0);
    EXPECT_TRUE(cancelled.pages.empty());
    EXPECT_EQ(cancelled.raised, 0);
    for (qint64 n : {315, 318, 321})
        EXPECT_EQ(f.level(n), (std::pair<int, QDate>{0, {}})) << n;

    // The reminder produced after it raises as if nothing had happened before.
    const ProducedReminder once = produceReminder(f.db, c, {2026, 3, 31}, at(3, 5));
    EXPECT_EQ(once.reminder.level, 1);
    EXPECT_EQ(once.raised, 3);
    EXPECT_EQ(f.level(315).first, 1);
    // Each level raised is logged with the level and date before and after.
    dbf::Table& log = f.db.openTable(store::handles::changeLog);
    // The three log entries come in item order, one for each raised item. The new LMAHN is written
    // as an ISO date, the print day 2026-03-05.
    ASSERT_EQ(log.recordCount(), 3);
    log.goTo(1);
    EXPECT_EQ(log.text(store::changeLog::VORGANG).trimmed(), "Mahnstufe");
    EXPECT_EQ(log.text(store::changeLog::SCHLUESSEL).trimmed(), "RNR=315");
    EXPECT_EQ(log.text(store::changeLog::ALT).trimmed(), "MS=0; LMAHN=");
    EXPECT_EQ(log.text(store::changeLog::NEU).trimmed(), "MS=1; LMAHN=2026-03-05");
}

TEST(Dunning, ItemsWithNothingToPayAreListedButNeverDue) {
    Folder f;
    // 324 is left with ROFFEN 0 and 327 with ROFFEN -30.5.
    f.item(324, "O'BRIEN", {2026, 1, 10}, 100, 100);   // paid in full, by a correction
    f.item(327, "O'BRIEN", {2026, 1, 12}, 100, 130.5); // overpaid
    const Customer c = f.find("O'BRIEN");
    const ProducedReminder r = produceReminder(f.db, c, {2026, 3, 31}, at(3, 5));
    report::CaptureTarget pages;
    pages.output(r.pages);
    EXPECT_EQ(pages.elementTexts(1, "ReNr"), (QStringList{"315", "318", "321", "324", "327"}));
    EXPECT_EQ(pages.elementTexts(1, "Faellig").size(), 3u);
    // The open sum includes the negative amount: 3760 - 30.5 = 3729.50. The due sum counts only
    // the three invoices with something left to pay, 3760.
    EXPECT_EQ(pages.text(1, "SummeOffen"), eur("3.729,50"));
    EXPECT_EQ(pages.text(1, "SummeFaellig"), eur("3.760,00"));
    EXPECT_EQ(r.raised, 3);
    EXPECT_EQ(f.level(324).first, 0);
    EXPECT_EQ(f.level(327).first, 0);
}

TEST(Dunning, LevelDueDateAndReference) {
    struct LevelCase {
        std::vector<int> levels;
        int next;
    };
    for (const LevelCase& c :
         std::vector<LevelCase>{{{}, 1}, {{0, 0}, 1}, {{1, 0}, 2}, {{0, 2}, 3}, {{7, 1}, 3}}) {
        std::vector<ItemRow> items;
        for (int l : c.levels)
            items.push_back(row(0, {}, 0, l));
        EXPECT_EQ(nextReminderLevel(items), c.next);
    }
    const QDate dueBy(2026, 3, 1);
    EXPECT_TRUE(isDue(row(0, {2026, 3, 1}, 0.01), dueBy)) << "on the due date";
    EXPECT_FALSE(isDue(row(0, {2026, 3, 2}, 10), dueBy));
    // 0.004 is less than a cent, so the item is not due.
    EXPECT_FALSE(isDue(row(0, {2026, 2, 1}, 0.004), dueBy)) << "nothing left to the cent";
    EXPECT_FALSE(isDue(row(0, {2026, 2, 1}, -5), dueBy));
    EXPECT_TRUE(isDue(row(0, {}, 5), dueBy)) << "without a date the item is old";

    Reminder r;
    r.lines.push_back({row(315), true, 1});
    // The reference names only due lines (316 is added with false and skipped), in the singular
    // for one invoice and the plural for more.
    EXPECT_EQ(r.paymentReference(), "Rechnung 315");
    r.lines.push_back({row(316), false, 0});
    r.lines.push_back({row(318), true, 1});
    EXPECT_EQ(r.paymentReference(), "Rechnungen 315, 318");
    for (int i = 0; i < 40; ++i)
        r.lines.push_back({row(100000 + i), true, 1});
    const QString many = r.paymentReference();
    // With 42 due invoices the reference is cut to at most 140 characters, ending in " u.a.", and
    // keeps the numbers in line order.
    EXPECT_LE(many.size(), 140);
    EXPECT_TRUE(many.endsWith(" u.a.")) << many.toStdString();
    EXPECT_TRUE(many.startsWith("Rechnungen 315, 318, 100000, "));
}

TEST(Dunning, AddressOfACustomerWithoutJobAndRichTextAsParagraphs) {
    Folder f;
    // ZIEGLER has no job, so the whole recipient address comes from the customer record.
    f.customer("ZIEGLER", "Frau", "Eva Ziegler");
    f.item(330, "ZIEGLER", {2026, 2, 1}, 238);
    // Level 2 with the rich text: MS 1 on the item.
    {
        dbf::Table& o = f.db.op();
        // The item just appended for 330 is the last record. Setting its MS to 1 makes the next
        // level 2, which selects the rich-text MAHN2.
        o.last();
        o.edit();
        o.setInteger(op::MS, 1);
        o.post();
    }
    const Reminder r = collectReminder(f.db, f.find("ZIEGLER"), {2026, 3, 1}, {2026, 3, 5});
    EXPECT_EQ(r.level, 2);
    EXPECT_EQ(r.recipient.salutation, "Frau");
    EXPECT_EQ(r.recipient.name, "Eva Ziegler");
    EXPECT_EQ(r.recipient.street, "Lindenweg 3");
    EXPECT_EQ(r.recipient.oneLine(), "Eva Ziegler, Lindenweg 3, 34117 Kassel");
    report::CaptureTarget pages;
    pages.output(layoutReminder(r, invoicing::Letterhead::read(f.db), at(3, 5)));
    const QStringList text = pages.elementTexts(1, "Text");
    ASSERT_GE(text.size(), 2);
    // The RTF header and control words must be gone and \par must become paragraph breaks, so the
    // first paragraph is the greeting alone.
    EXPECT_EQ(text.front(), "Sehr geehrte Damen und Herren,");
    EXPECT_TRUE(text.join(' ').contains("leider ist bis heute keine Zahlung eingegangen."))
        << text.join('|').toStdString();
    EXPECT_FALSE(text.join(' ').contains("rtf"));
    EXPECT_FALSE(text.join(' ').contains("Arial"));
}

TEST(Dunning, LongReminderCarriesItsSumsAndItsHeadOverThePages) {
    Folder f;
    for (int i = 0; i < 60; ++i)
        f.item(400 + i, "O'BRIEN", {2026, 2, 20}, 100, i % 2 ? 40 : 0);
    const Customer c = f.find("O'BRIEN");
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        // Due by 28 Feb covers 315, 318 and the 60 new items, but not 321 of 2 Mar. The first pass
        // raises those 62 to level 1, so the second collect yields level 2.
        const Reminder r = collectReminder(f.db, c, {2026, 2, 28}, {2026, 3, 5});
        ASSERT_EQ(r.level, level);
        report::CaptureTarget pages;
        pages.output(layoutReminder(r, invoicing::Letterhead::read(f.db), at(3, 5)));
        ASSERT_GE(pages.pageCount(), 2);
        const int last = pages.pageCount();
        // The second reminder repeats the letter on every page, the first names the customer there.
        EXPECT_EQ(pages.text(2, "Ueberschrift").isEmpty(), level == 1);
        EXPECT_EQ(pages.text(2, "KopfKunde").isEmpty(), level == 2);
        const int onFirst = int(pages.elementTexts(1, "ReNr").size());
        // Page 1: 315, 318, 321 and onFirst - 3 items of 100,00.
        EXPECT_EQ(pages.text(1, "SummeBetrag"),
                  money(text::Money::fromEuros(1190 + 2975 + 595 + 100.0 * (onFirst - 3),
                                               text::Rounding::HalfAwayFromZero)));
        EXPECT_EQ(pages.text(last, "SummeBetrag"), money(r.amount));
        EXPECT_EQ(pages.text(last, "SummeFaellig"), money(r.due));
        // The due sum is 1190 + 1975 for 315 and 318, plus 30 × 100 and 30 × 60 for the new items.
        EXPECT_EQ(r.due.cents(), 119000 + 197500 + 30 * 10000 + 30 * 6000);
        EXPECT_EQ(raiseLevels(f.db, r), 62);
    }
}

TEST(Dunning, ARemovedItemStopsTheRaiseAsAWhole) {
    Folder f;
    const Customer c = f.find("O'BRIEN");
    const Reminder r = collectReminder(f.db, c, {2026, 3, 31}, {2026, 4, 1});
    // 318 is paid and removed between reading and writing.
    store::SideHandle t(f.db, store::handles::openItems);
    // 318 is deleted after the reminder was collected, so the reminder still lists it when
    // raiseLevels runs.
    t->goTo(t.matching(op::RNR, 318).front());
    t->deleteRecord();
    EXPECT_THROW(raiseLevels(f.db, r), dbf::Error);
    // 315 comes before 318 yet keeps level 0, so the failed raise writes no level at all.
    EXPECT_EQ(f.level(315).first, 0) << "the item before it is not raised either";
}

namespace {

bool have(const QString& tool) {
    // True when the tool is found on the executable search path.
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

} // namespace

TEST(Dunning, PaymentCodeScansToTheDueSumAndTheInvoices) {
    if (!have("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
    Folder f;
    {
        store::MasterData m(f.db);
        dbf::Table& r = m.record();
        r.edit();
        r.setText(store::masterData::BLZ, "37040044");
        r.setText(store::masterData::KONTO, "0532013000");
        r.post();
    }
    const ProducedReminder r = produceReminder(f.db, f.find("O'BRIEN"), {2026, 2, 20}, at(3, 5));
    ASSERT_FALSE(r.pages.empty());
    const QString image = f.dir.file("mahnung.png");
    // The last page holds the code; it is rendered to a PNG image that zbarimg can read.
    ASSERT_TRUE(report::renderPage(r.pages, int(r.pages.pages.size()) - 1, 200).save(image));
    QProcess p;
    p.start("zbarimg", {"--raw", "-q", image});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 11) << lines.join('|').toStdString();
    EXPECT_EQ(lines[5], "Elektro Muster GmbH");
    EXPECT_EQ(lines[6], "DE89370400440532013000");
    // The amount is the due sum of the first dunning run, 3.165,00, written with a point and no
    // thousands separator.
    EXPECT_EQ(lines[7], "EUR3165.00");
    EXPECT_EQ(lines[10], "Rechnungen 315, 318");

    // Nothing due: no code at all.
    const ProducedReminder none = produceReminder(f.db, f.find("O'BRIEN"), {2026, 1, 1}, at(3, 5));
    const QString empty = f.dir.file("ohne.png");
    ASSERT_TRUE(report::renderPage(none.pages, int(none.pages.pages.size()) - 1, 200).save(empty));
    QProcess q;
    q.start("zbarimg", {"--raw", "-q", empty});
    ASSERT_TRUE(q.waitForFinished(60000));
    EXPECT_NE(q.exitCode(), 0);
}
