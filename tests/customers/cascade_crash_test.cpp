#include "customers/fixture.h"

#include <QProcess>
#include <gtest/gtest.h>

// A deletion killed in the middle of its cascade: the next opening of the folder rolls the journal
// back and every table holds what it held before. A deletion that finishes removes the customer.
TEST(CustomerDeletionCrash, AKilledCascadeLeavesEveryTableAsBefore) {
    for (int dieAfter : {1, 4, 8, 13, 16, 19, -1}) {
        SCOPED_TRACE(dieAfter);
        fixture::Folder f;
        fixture::twoCustomers(f);
        const auto before = fixture::snapshot(f.db);
        f.db.closeAll();

        QProcess child;
        QStringList args{f.dir.path()};
        if (dieAfter > 0) args << QString::number(dieAfter);
        child.start(QStringLiteral(CASCADE_CHILD), args);
        ASSERT_TRUE(child.waitForFinished(60000));
        if (dieAfter > 0) {
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        } else {
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        }

        store::Database again(f.dir.path());
        again.open();
        const auto after = fixture::snapshot(again);
        if (dieAfter > 0) {
            EXPECT_EQ(after, before);
        } else {
            EXPECT_EQ(after.at("Dbf1").size(), before.at("Dbf1").size() - 1);
            EXPECT_EQ(after.at("Dbf7").size(), before.at("Dbf7").size() - 2);
        }
    }
}
