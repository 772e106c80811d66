/*
 * Tests MasterData, which works on the one record of the master file RECHN_NR.DBF through the
 * fixture's Database. takeJobNumber raises AUFNR and posts it. invoiceNumber reads the next
 * invoice number without writing, and advanceInvoiceNumber returns that number and stores the
 * following one. A counter that is blank, zero or negative counts as if the next number were 1.
 * storedText reads through a second handle on the file, so every check sees only posted values.
 */
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "support/tempdir.h"

#include <QDir>
#include <gtest/gtest.h>
#include <optional>

using namespace store;

namespace {

class MasterDataTest : public ::testing::Test {
protected:
    // Members are built in declaration order (dir, db, master), so the folder exists before the
    // Database and the Database before MasterData. open() runs before any test touches the record.
    void SetUp() override { db.open(); }
    // Writes the counter as stored: nullopt leaves it blank.
    void setCounter(const QString& field, std::optional<qint64> value) {
        // Writes through the record's own edit and post, as a stored value rather than a buffered
        // one.
        dbf::Table& t = master.record();
        t.edit();
        if (value)
            t.setInteger(field, *value);
        else
            t.field(field).clear();
        t.post();
    }
    // What another handle on the file reads: proves the value was posted, not just buffered.
    QString storedText(const QString& field) {
        dbf::Table other(QDir(dir.path()).filePath(QStringLiteral("RECHN_NR.DBF")));
        other.open();
        other.first();
        return other.text(field);
    }

    testsupport::TempDir dir;
    Database db{dir.path()};
    MasterData master{db};
};

} // namespace

TEST_F(MasterDataTest, JobNumbers) {
    struct Case {
        std::optional<qint64> aufnr;
        JobNumberPath path;
        qint64 expected;
    };
    // For example, 57 gives 58, while blank, 0 and every negative counter give 1 on both paths,
    // and the stored AUFNR becomes the number given out.
    const Case cases[] = {
        {std::nullopt, JobNumberPath::Standard, 1},
        {0, JobNumberPath::Standard, 1},
        {-4, JobNumberPath::Standard, 1},
        {1, JobNumberPath::Standard, 2},
        {57, JobNumberPath::Standard, 58},
        {999999, JobNumberPath::Standard, 1000000},
        {std::nullopt, JobNumberPath::AfterNewCustomer, 1},
        {0, JobNumberPath::AfterNewCustomer, 1},
        {57, JobNumberPath::AfterNewCustomer, 58},
        // A counter set below 0 would have given job number -3 on this path; job numbers stay positive.
        {-4, JobNumberPath::AfterNewCustomer, 1},
        {-1, JobNumberPath::AfterNewCustomer, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "AUFNR " << (c.aufnr ? QString::number(*c.aufnr).toStdString() : "empty") << " path "
                     << int(c.path));
        setCounter(store::masterData::AUFNR, c.aufnr);
        EXPECT_EQ(master.takeJobNumber(c.path), c.expected);
        // The record is posted and back in Browse state, not left in edit.
        EXPECT_EQ(master.record().state(), dbf::State::Browse);
        EXPECT_EQ(storedText(store::masterData::AUFNR), QString::number(c.expected));
    }
    // Each call gives out a new number; none is given back.
    setCounter(store::masterData::AUFNR, 57);
    // Two calls in a row give 58 and then 59, and the file holds the last one.
    EXPECT_EQ(master.takeJobNumber(), 58);
    EXPECT_EQ(master.takeJobNumber(), 59);
    EXPECT_EQ(storedText(store::masterData::AUFNR), QStringLiteral("59"));
}

TEST_F(MasterDataTest, TakingAJobNumberAlsoSavesPendingMasterDataChanges) {
    dbf::Table& t = master.record();
    t.edit();
    t.setText(store::masterData::FIRMA, QStringLiteral("Elektro Brandt GmbH"));
    // FIRMA is still in an open edit, and taking the number posts it together with AUFNR.
    EXPECT_EQ(master.takeJobNumber(), 1);
    EXPECT_EQ(storedText(store::masterData::FIRMA), QStringLiteral("Elektro Brandt GmbH"));
}

TEST_F(MasterDataTest, InvoiceNumbers) {
    struct Case {
        std::optional<qint64> rechnr;
        qint64 number;    // printed and booked
        qint64 afterward; // RECHNR after the booking
    };
    // For example, {0, 1, 2} means a counter of 0 prints invoice 1 and is stored as 2 after
    // booking.
    const Case cases[] = {
        {315, 315, 316}, {1, 1, 2}, {0, 1, 2}, {std::nullopt, 1, 2}, {-7, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "RECHNR " << (c.rechnr ? QString::number(*c.rechnr).toStdString() : "empty"));
        setCounter(store::masterData::RECHNR, c.rechnr);
        // Printing shows the number without changing it (a cancelled booking leaves it as it was).
        EXPECT_EQ(master.invoiceNumber(), c.number);
        EXPECT_EQ(master.invoiceNumber(), c.number);
        // After two reads, the file still holds the counter exactly as set, and a blank counter
        // stays blank.
        EXPECT_EQ(storedText(store::masterData::RECHNR), c.rechnr ? QString::number(*c.rechnr) : QString());
        EXPECT_EQ(master.advanceInvoiceNumber(), c.number);
        EXPECT_EQ(storedText(store::masterData::RECHNR), QString::number(c.afterward));
        EXPECT_EQ(master.invoiceNumber(), c.afterward);
    }
}

TEST_F(MasterDataTest, ReadsTheOneRecordWhereverTheHandleWasLeft) {
    dbf::Table& t = master.record();
    t.edit();
    t.setText(store::masterData::ZAHLUNG, QStringLiteral("Zahlbar innerhalb von 14 Tagen ohne Abzug."));
    t.setNumber(store::masterData::MWSTSATZ, 7);
    t.post();
    // With the handle closed, the getters still read the values that were posted.
    t.close();
    EXPECT_EQ(master.zahlung(), QStringLiteral("Zahlbar innerhalb von 14 Tagen ohne Abzug."));
    EXPECT_EQ(master.vatPercent(), 7.0);
    // Even with the handle at eof past the single record, vatPercent still returns 7.
    master.record().next(); // past the only record
    EXPECT_EQ(master.vatPercent(), 7.0);
}
