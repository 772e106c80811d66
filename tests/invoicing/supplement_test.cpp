/*
 * Tests the supplement functions on job 30 with titles. supplementRows lists the job's positions,
 * supplementValue prices a map from record number to extra quantity, and layoutSupplement turns
 * the same map and options into a page model. CaptureTarget records that page model so texts and
 * summary lines can be read back. The positions are added out of title order, and one title number
 * has no title record.
 */
#include "fixture.h"
#include "invoicing/supplement.h"
#include "report/capture.h"
#include "text/format.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

using namespace invoicing;

namespace {

const QDateTime printTime(QDate(2026, 12, 14), QTime(9, 0));

// Formats with the project's %M money format and trims the padding, so expected amounts match
// whatever separators that format writes.
QString amount(double euros) {
    return text::printf(QStringLiteral("%9.2M"), euros).trimmed();
}

// SHA-1 of the whole file, used to show that laying out a supplement leaves the file unchanged
// byte for byte.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Job 30: titled, positions entered out of order, one under a title number without title record.
struct Titled {
    fixture::Folder f;
    Titled() {
        fixture::job(f.db, 30, "MEIER", true);
        // Judging by the expected totals, the fourth value is the unit price: position 1 of title
        // 2 costs 20, position 2 of title 1 costs 40.
        fixture::position(f.db, 30, {2, 1, 4, 20, 10});
        fixture::position(f.db, 30, {1, 2, 10, 40, 20});
        fixture::position(f.db, 30, {1, 1, 3, 12.5, 5});
        fixture::title(f.db, 30, 1, "Bad");
        fixture::title(f.db, 30, 2, "Küche");
    }
    // Linear search over supplementRows; returns 0 when no row has that title and position.
    int record(int title, int position) {
        for (const SupplementRow& r : supplementRows(f.db, 30))
            if (r.title == title && r.position == position) return r.record;
        return 0;
    }
};

TEST(Supplement, RowsTitleByTitleInPositionOrder) {
    Titled t;
    std::vector<std::pair<int, int>> order;
    for (const SupplementRow& r : supplementRows(t.f.db, 30))
        order.emplace_back(r.title, r.position);
    // Although added as (2,1), (1,2), (1,1), the rows come back sorted by title, then position.
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}}));
}

TEST(Supplement, ValueAndDocumentOfTheSupplementaryQuantities) {
    Titled t;
    const std::vector<SupplementRow> rows = supplementRows(t.f.db, 30);
    SupplementQuantities q{{t.record(1, 2), 2.5}};
    EXPECT_EQ(supplementValue(rows, q).cents(), 10000); // 2,5 × 40,00
    q[t.record(2, 1)] = 3;
    // Worked value: 2.5 × 40 = 100 plus 3 × 20 = 60 gives 160; the quantity -1 adds nothing and
    // gets no line.
    q[t.record(1, 1)] = -1; // not counted, not printed
    EXPECT_EQ(supplementValue(rows, q).cents(), 16000);

    const QByteArray before = fileHash(t.f.db.table("Dbf4").path());
    report::CaptureTarget doc;
    doc.output(layoutSupplement(t.f.db, 30, "Nachtrags-Angebot", q, {}, printTime));
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.text(1, "Ueberschrift"), "Nachtrags-Angebot");
    EXPECT_EQ(doc.text(1, "Nummer"), "Nr.: 30");
    EXPECT_EQ(doc.elementTexts(1, "Menge"), (QStringList{"2,50", "3,00"}));
    EXPECT_EQ(doc.elementTexts(1, "Gesamt"), (QStringList{amount(100), amount(60)}));
    QStringList headings;
    for (const QString& line : doc.elementTexts(1, "Text"))
        if (line == "Bad" || line == "Küche") headings << line;
    EXPECT_EQ(headings, (QStringList{"Bad", "Küche"}));
    // 19 % of 160 is 30.40, giving the gross 190.40 on the next line.
    EXPECT_EQ(doc.lineWith(1, "Netto-Rechnungsbetrag"), "Netto-Rechnungsbetrag | " + amount(160));
    EXPECT_EQ(doc.lineWith(1, "+ 19 % Mehrwertsteuer"), "+ 19 % Mehrwertsteuer | " + amount(30.40));
    EXPECT_EQ(doc.lineWith(1, "Gesamt-Rechnungsbetrag"), "Gesamt-Rechnungsbetrag | " + amount(190.40));
    // A printout only: the positions are as before.
    t.f.db.closeAll();
    EXPECT_EQ(fileHash(t.f.db.table("Dbf4").path()), before);
}

TEST(Supplement, ReverseChargeAndNothingToOffer) {
    Titled t;
    const SupplementQuantities q{{t.record(2, 1), 3}};
    report::CaptureTarget doc;
    doc.output(
        layoutSupplement(t.f.db, 30, "Nachtrags-Auftragsbestätigung", q, {true, false, true}, printTime));
    EXPECT_EQ(doc.lineWith(1, "Netto-Gesamtsumme"), "Netto-Gesamtsumme | " + amount(60));
    EXPECT_FALSE(doc.find(1, "+ 19 % Mehrwertsteuer"));
    EXPECT_TRUE(doc.text(1, "Steuerhinweis").contains("§13b"));
    EXPECT_TRUE(doc.text(1, "Lohn").startsWith("Lohn: 5,00"));
    // An empty map and a map with only a zero quantity both give an empty page model, so there is
    // nothing to print.
    EXPECT_TRUE(layoutSupplement(t.f.db, 30, "Nachtrags-Angebot", {}, {}, printTime).empty());
    EXPECT_TRUE(
        layoutSupplement(t.f.db, 30, "Nachtrags-Angebot", {{t.record(1, 1), 0}}, {}, printTime).empty());
}

} // namespace
