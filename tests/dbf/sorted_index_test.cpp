#include "dbf/order.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>

using namespace dbf;

namespace {

using Entry = std::pair<std::string, quint32>; // key, record number with its mark

std::string keyOf(quint32 v) {
    char k[6];
    std::snprintf(k, sizeof k, "%05u", v);
    return std::string(k, 5);
}

// Every entry in the index's order, as the reference holds them.
std::vector<Entry> entries(const SortedIndex& ix) {
    std::vector<Entry> out;
    for (auto p = ix.begin(); ix.valid(p); p = ix.next(p))
        out.emplace_back(std::string(ix.key(p), 5),
                         quint32(ix.recordNumber(p)) | (ix.marked(p) ? SortedIndex::Mark : 0));
    return out;
}

} // namespace

TEST(SortedIndex, StaysInOrderAndFindsEveryKeyThroughInsertsRemovesAndSplits) {
    // Enough entries that chunks fill, split and empty; the search must find the same first
    // entry a walk through the reference finds, whatever has moved the chunks' borders.
    QRandomGenerator rng(99);
    for (const bool built : {false, true}) {
        SortedIndex ix(5);
        std::set<Entry> ref;
        if (built) {
            std::vector<char> raw;
            for (quint32 r = 1; r <= 5000; ++r) {
                const std::string k = keyOf(rng.bounded(3000u));
                raw.insert(raw.end(), k.begin(), k.end());
                char n[4];
                qToBigEndian<quint32>(r, n);
                raw.insert(raw.end(), n, n + 4);
                ref.emplace(k, r);
            }
            ix.build(raw.data(), 5000);
        }
        quint32 next = 5001;
        for (int step = 0; step < 30000; ++step) {
            const int what = int(rng.bounded(10));
            if (what < 5 || ref.empty()) {
                // Mostly ascending keys (an import), sometimes anywhere, some of them marked.
                const quint32 v = what < 2 ? 3000 + quint32(step) : rng.bounded(4000u);
                const quint32 r = next++ | (rng.bounded(8) == 0 ? SortedIndex::Mark : 0);
                ix.insert(keyOf(v).data(), int(r));
                ref.emplace(keyOf(v), r);
            } else if (what < 8) {
                auto it = ref.begin();
                std::advance(it, rng.bounded(quint32(ref.size())));
                ASSERT_TRUE(ix.remove(it->first.data(), int(it->second)));
                ref.erase(it);
            } else {
                // A removal of an entry that is not there changes nothing.
                EXPECT_FALSE(ix.remove(keyOf(rng.bounded(4000u)).data(), int(next + 7)));
            }
            if (step % 997 == 0) {
                ASSERT_EQ(entries(ix), std::vector<Entry>(ref.begin(), ref.end()));
            }
            const std::string probe = keyOf(rng.bounded(7100u));
            const auto want = ref.lower_bound({probe, 0});
            const auto got = ix.lowerBound(probe.data(), 0);
            ASSERT_EQ(ix.valid(got), want != ref.end()) << probe;
            if (want != ref.end()) {
                EXPECT_EQ(std::string(ix.key(got), 5), want->first) << probe;
                EXPECT_EQ(quint32(ix.recordNumber(got)), want->second & ~SortedIndex::Mark) << probe;
            }
        }
        EXPECT_EQ(qint64(ref.size()), ix.size());
        EXPECT_EQ(entries(ix), std::vector<Entry>(ref.begin(), ref.end()));
    }
}
