/*
 * Exercises the customer lookup and the open-items list built on it. CustomerBrowser finds a
 * customer by whole key or by prefix and then steps through the customers; filterToCustomer and
 * collectCustomerItems both return the found customer's open sum in cents, and the two must agree.
 * layoutOpenItemsList turns the collected items into pages, which a CaptureTarget records so the
 * tests can read each element's text page by page. Each test starts from a fresh fixture::Folder
 * that already holds the customers MEIER, O'NEIL and SCHULZ and their items.
 */
#include "fixture.h"
#include "invoicing/documentframe.h"
#include "openitems/customeritems.h"
#include "report/capture.h"
#include "store/sidehandle.h"

#include <gtest/gtest.h>

using namespace openitems;

TEST(CustomerItems, FoundByKeyInAnyCaseAndFilteredOnTheStoredKey) {
    fixture::Folder f;
    // A customer whose key differs only in case from another's items must not see them.
    fixture::item(f.db, 320, "meier", 10);
    CustomerBrowser browser(f.db);
    struct Case {
        const char* typed;
        bool prefix;
        const char* key; // "" when not found
        qint64 open;     // cents
        int items;
    };
    // findKey trims and ignores case (" Meier " finds MEIER) but needs the whole key. findPrefix
    // is case-sensitive, so "mei" fails while "O'" finds O'NEIL, and an empty prefix finds the
    // first customer, MEIER.
    const Case cases[] = {
        {"meier", false, "MEIER", 11900 + 5950 + 11901, 3},
        {"  Meier ", false, "MEIER", 11900 + 5950 + 11901, 3},
        {"o'neil", false, "O'NEIL", 20000, 1},
        {"O'", true, "O'NEIL", 20000, 1},
        {"SCHULZ", false, "SCHULZ", 0, 0},
        {"MEI", false, "", 0, 0}, // leaving the field wants the whole key
        {"mei", true, "", 0, 0},  // the search button compares letters as typed
        {"", true, "MEIER", 11900 + 5950 + 11901, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto found = c.prefix ? browser.findPrefix(c.typed) : browser.findKey(c.typed);
        // An empty key string marks a case that must not be found; its first character is then the
        // terminating zero.
        ASSERT_EQ(found.has_value(), *c.key != 0);
        if (!found) continue;
        EXPECT_EQ(found->key, c.key);
        // The filter runs on its own side handle named "Dbf7" and must give the same sum that
        // collectCustomerItems reports below.
        store::SideHandle items(f.db, "Dbf7");
        EXPECT_EQ(filterToCustomer(*items, found->key).cents(), c.open);
        const CustomerItems list = collectCustomerItems(f.db, *found);
        EXPECT_EQ(list.open.cents(), c.open);
        EXPECT_EQ(int(list.items.size()), c.items);
    }
}

// Browsing needs a customer found first, then moves in key order MEIER, O'NEIL, SCHULZ. It returns
// nothing past either end, and the position stays on the last customer reached: after SCHULZ,
// previous gives O'NEIL.
TEST(CustomerItems, BrowsingStopsAtBothEnds) {
    fixture::Folder f;
    CustomerBrowser browser(f.db);
    EXPECT_FALSE(browser.next()) << "nothing to browse before a customer was found";
    ASSERT_TRUE(browser.findKey("MEIER"));
    EXPECT_FALSE(browser.previous());
    EXPECT_EQ(browser.next()->key, "O'NEIL");
    EXPECT_EQ(browser.next()->key, "SCHULZ");
    EXPECT_FALSE(browser.next());
    EXPECT_EQ(browser.previous()->key, "O'NEIL");
    // The customer page's record stays where it was.
    EXPECT_EQ(f.db.kunden().text("KUNDE"), "MEIER");
}

// The loop adds 70 items of 100 for O'NEIL, with 25 paid on each odd i (35 items), next to the
// fixture's item 302 of 238 with 38 paid. That makes 71 items: amount 238 + 7000 = 7238, paid 38 +
// 875 = 913 and open 6325, which are the cents checked on the Gesamt line.
TEST(CustomerItems, ListPrintsItemsAndTheSumsUpToEachPage) {
    fixture::Folder f;
    for (int i = 0; i < 70; ++i)
        fixture::item(f.db, 400 + i, "O'NEIL", 100, i % 2 ? 25 : 0);
    CustomerBrowser browser(f.db);
    const CustomerItems list = collectCustomerItems(f.db, *browser.findKey("O'NEIL"));
    ASSERT_EQ(list.items.size(), 71u);
    report::CaptureTarget pages;
    pages.output(layoutOpenItemsList(list, QDateTime(QDate(2026, 12, 14), QTime(10, 30))));
    ASSERT_GE(pages.pageCount(), 2);
    EXPECT_EQ(pages.text(1, "Ueberschrift"), "Offene-Posten-Liste");
    EXPECT_EQ(pages.text(1, "Kunde"), "Patrick O'Neil");
    EXPECT_EQ(pages.text(1, "Anschrift"), "Lindenweg 3, 34117 Kassel");
    EXPECT_EQ(pages.text(1, "Druckzeit"), "14.12.2026 10:30");
    // Item 302 prints first, ahead of the added numbers 400 to 469.
    EXPECT_EQ(pages.elementTexts(1, "ReNr").front(), "302");
    EXPECT_EQ(pages.text(2, "Kunde"), "Patrick O'Neil") << "every page names the customer";
    // Each footer sums the items up to its page; the last one all of them.
    const int onFirst = int(pages.elementTexts(1, "ReNr").size());
    // The first page's footer holds 302's 238 plus 100 for each other row on that page; with 30
    // rows, for example, that is 238 + 2900 = 3138.
    const double firstAmount = 238 + 100.0 * (onFirst - 1);
    EXPECT_EQ(pages.text(1, "SummeBetrag"),
              text::money(text::Money::fromEuros(firstAmount, text::Rounding::HalfAwayFromZero)));
    const int last = pages.pageCount();
    EXPECT_EQ(pages.text(last, "SummeBetrag"),
              text::money(text::Money::fromEuros(238 + 7000, text::Rounding::HalfAwayFromZero)));
    EXPECT_EQ(pages.text(last, "SummeZahlung"),
              text::money(text::Money::fromEuros(38 + 35 * 25, text::Rounding::HalfAwayFromZero)));
    EXPECT_EQ(pages.text(last, "SummeOffen"), text::money(list.open));
    EXPECT_EQ(pages.lineWith(last, "Gesamt:"), "Gesamt: | " + text::money(text::Money::fromCents(723800)) +
                                                   " | " + text::money(text::Money::fromCents(91300)) +
                                                   " | " + text::money(text::Money::fromCents(632500)));
}
