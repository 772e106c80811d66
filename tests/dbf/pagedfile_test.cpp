// How the paged file reads: what each way of walking records costs in bytes read from the file.
#include "dbf/pagedfile.h"
#include "support/tempdir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <vector>

using dbf::PagedFile;

namespace {

constexpr qint64 recordLength = 40;
constexpr qint64 records = 100000; // 4 MB, 62 pages

struct File {
    testsupport::TempDir dir;
    QString path = dir.file("DATA.DBF");
    File() {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray record(recordLength, 'x');
        for (qint64 i = 0; i < records; ++i) {
            record.replace(0, 8, QByteArray::number(i).rightJustified(8, '0'));
            f.write(record);
        }
    }
};

// What a handle does per record: test it, then read it again to make it current.
void readTwice(PagedFile& p, qint64 record) {
    char buffer[recordLength];
    p.read(record * recordLength, buffer, recordLength);
    EXPECT_EQ(QByteArray(buffer, 8).toLongLong(), record);
    p.read(record * recordLength, buffer, recordLength);
}

} // namespace

TEST(PagedFile, ScansReadAheadPickedRecordsReadOnlyThemselves) {
    File f;
    struct Case {
        const char* name;
        std::vector<qint64> picked;
        qint64 atMost; // bytes read from the file
        qint64 atLeast;
        qint64 calls; // system calls at most
    };
    std::vector<qint64> all, pairs, single;
    for (qint64 i = 0; i < records; ++i)
        all.push_back(i);
    // A customer's two items of one job, every 400 records.
    for (qint64 i = 100; i < records; i += 400) {
        pairs.push_back(i);
        pairs.push_back(i + 1);
    }
    for (qint64 i = 7; i < records; i += 1000)
        single.push_back(i);
    const Case cases[] = {
        {"a scan reads the file once, in large pieces", all, records * recordLength + 2 * 1024 * 1024,
         records * recordLength, 100},
        {"neighbouring pairs far apart read only themselves", pairs, qint64(pairs.size()) * recordLength,
         qint64(pairs.size()) * recordLength, qint64(pairs.size())},
        {"single records far apart read only themselves", single, qint64(single.size()) * recordLength,
         qint64(single.size()) * recordLength, qint64(single.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagedFile p(f.path, QStringLiteral("DATA.DBF"));
        p.open(false);
        for (qint64 r : c.picked)
            readTwice(p, r);
        EXPECT_LE(p.bytesRead(), c.atMost);
        EXPECT_GE(p.bytesRead(), c.atLeast);
        EXPECT_LE(p.systemReads(), c.calls);
        // Read again, they come from what was kept (but for the few that share a place there).
        const qint64 before = p.bytesRead();
        if (c.picked.size() < 3000) {
            for (qint64 r : c.picked)
                readTwice(p, r);
            EXPECT_LE(p.bytesRead() - before, (before - c.atLeast) + c.atLeast / 10);
        }
    }
}
