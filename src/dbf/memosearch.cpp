/*
 * Finds the records whose memo field contains a given text, in two passes. The first pass scans
 * the whole memo file page by page for the encoded text and collects the byte offset of every
 * occurrence; a seam buffer catches matches that cross a page boundary. The second pass reads
 * every undeleted record's memo block, maps each hit to the memo that begins last before it, and
 * confirms the match by searching that memo's own stored bytes. Progress counts memo bytes and
 * then record bytes, and a false answer from the callback ends the search with an empty result and
 * sets *stopped.
 */
#include "fieldcodec.h"
#include "table.h"
#include "tablefile.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <limits>

namespace dbf {

std::vector<int> Table::recordsWithMemoText(const QString& fieldName, const QString& text,
                                            const std::function<bool(qint64, qint64)>& progress,
                                            bool* stopped) {
    requireOpen();
    postIfEditing();
    if (stopped) *stopped = false;
    const int fi = file_->fieldIndex(fieldName);
    if (fi < 0 || file_->layout()[fi].def.type != FieldType::Memo || !file_->memo())
        throw Error(QStringLiteral("Das Feld %1 ist kein Memofeld der Tabelle %2.")
                        .arg(fieldName, QFileInfo(path_).fileName()));
    const FieldLayout& f = file_->layout()[fi];
    MemoFile& memo = *file_->memo();
    PagedFile& memoFile = memo.file();
    const QByteArray pattern = textToMemo(file_->codePage(), text);
    const qint64 m = pattern.size();
    const int count = file_->recordCount();
    const int recordLength = file_->recordLength();
    // Total progress units are the memo file's bytes plus the bytes of all records: for example, a
    // 1,048,576-byte memo file and 1000 records of 100 bytes give 1,148,576.
    const qint64 all = memoFile.size() + qint64(count) * recordLength;
    auto keepGoing = [&](qint64 done) {
        if (!progress || progress(done, all)) return true;
        if (stopped) *stopped = true;
        return false;
    };

    // Where the text stands in the memo file, page by page; a match across two pages is looked
    // for in the seam between them.
    std::vector<qint64> hits;
    const qint64 size = memoFile.size();
    if (m > 0) {
        auto search = [&](const char* from, const char* to, qint64 at, qint64 limit) {
            for (const char* p = from; p < to;) {
                const void* hit = ::memmem(p, size_t(to - p), pattern.constData(), size_t(m));
                if (!hit) return;
                const qint64 where = at + (static_cast<const char*>(hit) - from);
                // In the seam, limit is the page start, so matches that start inside the page are
                // left to the page's own search and are not counted twice.
                if (where >= limit) return;
                hits.push_back(where);
                p = static_cast<const char*>(hit) + 1;
            }
        };
        std::vector<char> chunk;
        QByteArray seam;
        for (qint64 off = 0; off < size; off += PagedFile::PageSize) {
            const qint64 n = std::min(PagedFile::PageSize, size - off);
            const char* page = memoFile.view(off, n);
            if (!page) {
                chunk.resize(size_t(n));
                memoFile.read(off, chunk.data(), n);
                page = chunk.data();
            }
            if (off > 0 && m > 1) {
                // The last m-1 bytes before this page and the first m-1 of it.
                seam.append(page, std::min(m - 1, n));
                // With m = 5 and a page at 4096, the seam covers 4092..4099, and only matches
                // starting at 4092..4095 are kept.
                const qint64 seamStart = off - (m - 1);
                search(seam.constData(), seam.constData() + seam.size(), seamStart, off);
            }
            search(page, page + n, off, size);
            seam = QByteArray(page + std::max<qint64>(0, n - (m - 1)), std::min(m - 1, n));
            // Progress is reported once every 64 pages.
            if ((off / PagedFile::PageSize) % 64 == 63 && !keepGoing(off + n)) return {};
        }
        // No occurrence anywhere means no memo can contain the text.
        if (hits.empty()) {
            keepGoing(all);
            return {};
        }
        std::sort(hits.begin(), hits.end());
        hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    }

    // Where each record's memo begins (records read in large runs).
    struct Start {
        qint64 offset;
        int record;
        // Ordering by offset and then by record keeps records that share a memo block next to each
        // other, so a bound keyed (offset, INT_MAX) or (offset, 0) brackets all of them.
        bool operator<(const Start& o) const {
            return offset < o.offset || (offset == o.offset && record < o.record);
        }
    };
    std::vector<Start> starts;
    std::vector<int> found;
    const qint64 blockSize = memo.blockSize();
    std::vector<char> copy(size_t(file_->recordLength()));
    for (int r = 1; r <= count; ++r) {
        const char* rec = file_->viewRecord(r);
        if (!rec) { // across two cache pages
            file_->readRecord(r, copy.data());
            rec = copy.data();
        }
        // Records marked deleted are skipped.
        if (rec[0] == '*') continue;
        if (m == 0) { // an empty text stands in every memo, an empty one too
            found.push_back(r);
            continue;
        }
        const char* d = rec + f.offset;
        const qint64 block = memo.blockOf(d, f.def.width);
        // The memo's byte offset is block times block size: block 3 with 512-byte blocks starts at
        // 1536.
        if (block >= 1) starts.push_back({block * blockSize, r});
        if (r % 65536 == 0 && !keepGoing(size + qint64(r) * recordLength)) return {};
    }

    QByteArray scratch;
    auto check = [&](int record, qint64 offset) {
        const QByteArrayView bytes = memo.view(offset / blockSize, scratch);
        const QByteArrayView needle(pattern);
        // Searching only the memo's stored bytes rejects hits that lie in slack after its end or
        // in a memo that no record reaches.
        if (std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end())
            found.push_back(record);
    };
    if (m > 0) {
        if (!std::is_sorted(starts.begin(), starts.end())) std::sort(starts.begin(), starts.end());
        // A match belongs to the memo that begins last before it (with every record pointing there);
        // each such record is then checked on its own memo.
        std::vector<qint64> candidates;
        for (qint64 h : hits) {
            auto it =
                std::upper_bound(starts.begin(), starts.end(), Start{h, std::numeric_limits<int>::max()});
            // A hit before every memo start, in the header for example, belongs to no record.
            if (it == starts.begin()) continue;
            const qint64 at = std::prev(it)->offset;
            // The hits are sorted, so hits inside the same memo come one after another and that
            // memo is added once.
            if (!candidates.empty() && candidates.back() == at) continue;
            candidates.push_back(at);
        }
        for (qint64 at : candidates)
            for (auto it = std::lower_bound(starts.begin(), starts.end(), Start{at, 0});
                 it != starts.end() && it->offset == at; ++it)
                check(it->record, at);
        // Records were checked in memo order, not record order, and one record can be checked more
        // than once.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }
    keepGoing(all);
    return found;
}

} // namespace dbf
