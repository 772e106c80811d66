#include "pagedfile.h"

#include "error.h"
#include "files/oserror.h"
#include "files/syscalls.h"
#include "journalimpl.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace dbf {

namespace {
constexpr size_t MaxCleanPages = 32;
constexpr int ReadAheadPages = 16;
// Spreads file offsets, which come in multiples of a record length, over the kept reads.
quint64 spread(quint64 x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}
// Reads in a row that each follow the one before, before the file is read ahead as a scan.
constexpr int ScanRun = 3;
// Small reads kept per file: enough for a job's report lines or a customer's items.
constexpr size_t RecentReads = 8192;
constexpr int WriteRunPages = 16;      // changed pages in a row go out 1 MiB at a time
constexpr qint64 LongRun = 256 * 1024; // a run this long is handed to the disk at once
qint64 MaxDirtyPages = 64;             // 4 MiB of unwritten changes per file before they go out
// The pieces of bytes [done, total) of a run of page buffers, for one preadv or pwritev.
int runVectors(const std::vector<char*>& buffers, qint64 done, qint64 total, iovec* iov) {
    int n = 0;
    for (qint64 at = done; at < total; ++n) {
        const qint64 inPage = at % PagedFile::PageSize;
        const qint64 len = std::min(PagedFile::PageSize - inPage, total - at);
        iov[n] = {buffers[size_t(at / PagedFile::PageSize)] + inPage, size_t(len)};
        at += len;
    }
    return n;
}

} // namespace

void PagedFile::setDirtyPageLimit(qint64 pages) {
    MaxDirtyPages = std::max<qint64>(1, pages);
}

PagedFile::PagedFile(const QString& path, const QString& journalName)
    : path_(path), journalName_(journalName) {}

PagedFile::~PagedFile() {
    try {
        close();
    } catch (...) {
    }
}

void PagedFile::fail(const QString& what) const {
    throw Error(QStringLiteral("%1: %2 (%3).").arg(path_, what, files::osErrorText(errno)));
}

void PagedFile::requireWritable() const {
    if (!writable_) throw Error(QStringLiteral("Die Datei %1 ist schreibgeschützt.").arg(path_));
    if (journal_ && !journal_->broken().isEmpty()) throw Error(journal_->broken());
}

void PagedFile::open(bool exclusive, bool readOnly) {
    if (fd_ >= 0) return;
    const QByteArray native = QFile::encodeName(path_);
    writable_ = !readOnly;
    fd_ = ::open(native.constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd_ < 0 && !readOnly && (errno == EACCES || errno == EROFS)) {
        writable_ = false;
        fd_ = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd_ < 0) {
        if (errno == ENOENT) throw Error(QStringLiteral("Die Datei %1 ist nicht vorhanden.").arg(path_));
        fail(QStringLiteral("Die Datei kann nicht geöffnet werden"));
    }
    if (exclusive) {
        try {
            lockExclusive();
        } catch (...) {
            ::close(fd_);
            fd_ = -1;
            throw;
        }
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail(QStringLiteral("Dateigröße nicht lesbar"));
    size_ = diskSize_ = st.st_size;
}

void PagedFile::lockExclusive() {
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
        throw Error(QStringLiteral("Die Datei %1 wird bereits von einem anderen Programm benutzt "
                                   "(läuft das Programm schon ein zweites Mal?).")
                        .arg(path_));
}

void PagedFile::close() {
    ++generation_;
    if (fd_ < 0) return;
    // Inside a transaction the changes must reach the file now (after their journal entries): the
    // journal undoes them by file name should the transaction fail.
    QString failure;
    try {
        flush();
        if (inTransaction_ && writable_ && files::sys::fdatasync(fd_, files::sys::Op::SyncData) != 0)
            fail(QStringLiteral("Die Datei kann nicht auf den Datenträger geschrieben werden"));
    } catch (const Error& e) {
        failure = e.message();
    }
    ::close(fd_);
    fd_ = -1;
    pages_.clear();
    lastPage_ = nullptr;
    spare_.clear();
    dirtyPages_ = 0;
    if (failure.isEmpty()) return;
    // What did not reach the disk cannot be committed: the transaction fails at its end.
    if (journal_ && inTransaction_) journal_->markFailed(failure);
    else throw Error(failure);
}

void PagedFile::loadPage(qint64 index, Page& p) {
    if (!p.data) p.data = newPageBuffer();
    const qint64 off = index * PageSize;
    const qint64 avail = std::max<qint64>(0, std::min<qint64>(PageSize, diskSize_ - off));
    qint64 done = 0;
    while (done < avail) {
        const ssize_t n = ::pread(fd_, p.data.get() + done, avail - done, off + done);
        if (n > 0) {
            bytesRead_ += n;
            ++systemReads_;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(QStringLiteral("Lesefehler"));
        }
        if (n == 0) break;
        done += n;
    }
}

PagedFile::Page& PagedFile::page(qint64 index, bool forWrite) {
    if (Page* p = cached(index)) {
        p->lastUse = ++clock_;
        return *p;
    }
    auto it = pages_.find(index);
    if (it == pages_.end()) {
        if (pages_.size() >= MaxCleanPages + static_cast<size_t>(dirtyPages_)) evict();
        it = pages_.emplace(index, Page{}).first;
        loadPage(index, it->second);
    }
    it->second.lastUse = ++clock_;
    (void)forWrite;
    return it->second;
}

// A buffer for a page: one of an evicted page when there is one, since fresh memory costs a fault
// per 4 KiB when it is first written.
std::unique_ptr<char[]> PagedFile::newPageBuffer() {
    if (spare_.empty()) return std::unique_ptr<char[]>(new char[PageSize]);
    std::unique_ptr<char[]> buffer = std::move(spare_.back());
    spare_.pop_back();
    return buffer;
}

PagedFile::Page* PagedFile::cached(qint64 index) {
    if (index == lastIndex_ && lastPage_) return lastPage_;
    const auto it = pages_.find(index);
    if (it == pages_.end()) return nullptr;
    lastIndex_ = index;
    lastPage_ = &it->second;
    return lastPage_;
}

void PagedFile::evict() {
    lastPage_ = nullptr;
    std::vector<std::pair<uint64_t, qint64>> clean;
    for (const auto& [index, p] : pages_)
        if (!p.dirty) clean.emplace_back(p.lastUse, index);
    if (clean.size() < MaxCleanPages / 2) return;
    std::sort(clean.begin(), clean.end());
    const size_t drop = clean.size() - MaxCleanPages / 2;
    for (size_t i = 0; i < drop; ++i) {
        auto it = pages_.find(clean[i].second);
        // A transaction's write-back turns up to MaxDirtyPages pages clean at once; their buffers
        // serve the next ones.
        if (spare_.size() < size_t(std::max<qint64>(MaxCleanPages, MaxDirtyPages)))
            spare_.push_back(std::move(it->second.data));
        pages_.erase(it);
    }
}

bool PagedFile::sequentialRead(qint64 off, qint64 len) {
    // The record just read, read again (tested, then made current): neither starts nor breaks a run.
    if (lastReadEnd_ >= 0 && off >= lastReadStart_ && off + len <= lastReadEnd_)
        return followingReads_ >= ScanRun;
    const bool follows =
        lastReadEnd_ >= 0 && ((off >= lastReadEnd_ && off <= lastReadEnd_ + 4096) ||
                              (off + len <= lastReadStart_ && off + len >= lastReadStart_ - 4096));
    lastReadStart_ = off;
    lastReadEnd_ = off + len;
    // A scan is a run of reads that follow each other. Two neighbouring records picked out by an
    // index (a customer's two items of one job) are not one: reading ahead for them would bring in
    // the whole file around every pair.
    followingReads_ = follows ? followingReads_ + 1 : 0;
    return followingReads_ >= ScanRun;
}

// The pages a scan reads next come in with one system call for several.
void PagedFile::readAhead(qint64 index) {
    const qint64 lastOnDisk = (diskSize_ - 1) / PageSize;
    int count = 0;
    while (count < ReadAheadPages && index + count <= lastOnDisk && !cached(index + count))
        ++count;
    if (count < 2) return;
    if (pages_.size() + size_t(count) >= MaxCleanPages + static_cast<size_t>(dirtyPages_)) evict();
    std::vector<char*> buffers;
    for (int i = 0; i < count; ++i) {
        Page& p = pages_[index + i];
        p.data = newPageBuffer();
        p.lastUse = ++clock_;
        buffers.push_back(p.data.get());
    }
    const qint64 off = index * PageSize;
    const qint64 total = std::min<qint64>(count * PageSize, diskSize_ - off);
    qint64 done = 0;
    while (done < total) {
        iovec iov[ReadAheadPages];
        const int n = runVectors(buffers, done, total, iov);
        const ssize_t r = ::preadv(fd_, iov, n, off + done);
        if (r > 0) {
            bytesRead_ += r;
            ++systemReads_;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            lastPage_ = nullptr;
            for (int i = 0; i < count; ++i)
                pages_.erase(index + i);
            if (r == 0) return; // the file became shorter: the pages are read one by one
            fail(QStringLiteral("Lesefehler"));
        }
        done += r;
    }
    std::memset(buffers.back() + (total - (count - 1) * PageSize), 0, size_t(count * PageSize - total));
}

const char* PagedFile::view(qint64 off, qint64 len) {
    if (off < 0 || len < 0 || off + len > size_) return nullptr;
    const qint64 index = off / PageSize;
    if (len > 0 && (off + len - 1) / PageSize != index) return nullptr;
    const bool inCache = cached(index) != nullptr;
    if (!sequentialRead(off, len) && !inCache) return nullptr;
    if (!inCache) readAhead(index);
    return page(index, false).data.get() + off % PageSize;
}

void PagedFile::read(qint64 off, char* dst, qint64 len) {
    if (off < 0 || len < 0 || off + len > size_)
        throw Error(QStringLiteral("%1: Lesezugriff außerhalb der Datei (Datei beschädigt?)").arg(path_));
    // A small read away from the previous one (a look-up) reads just its bytes; reads that follow
    // each other (a scan) go through whole cached pages.
    const bool sequential = sequentialRead(off, len);
    if (!sequential && len <= 4096 && off / PageSize == (off + len - 1) / PageSize &&
        off + len <= diskSize_ && !cached(off / PageSize)) {
        if (recent_.empty()) recent_.resize(RecentReads);
        RecentRead& kept = recent_[size_t(spread(quint64(off)) % RecentReads)];
        if (kept.off == off && kept.generation == generation_ && qint64(kept.bytes.size()) >= len) {
            std::memcpy(dst, kept.bytes.data(), size_t(len));
            return;
        }
        qint64 done = 0;
        while (done < len) {
            const ssize_t n = ::pread(fd_, dst + done, len - done, off + done);
            if (n > 0) {
                bytesRead_ += n;
                ++systemReads_;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) fail(QStringLiteral("Lesefehler"));
            done += n;
        }
        kept.off = off;
        kept.generation = generation_;
        kept.bytes.assign(dst, dst + len);
        return;
    }
    // A scan comes here for the records that cross into the next page: that page and the ones
    // after it come in together.
    if (sequential)
        for (qint64 i = off / PageSize, last = (off + len - 1) / PageSize; i <= last; ++i)
            if (!cached(i)) {
                readAhead(i);
                break;
            }
    while (len > 0) {
        const qint64 index = off / PageSize;
        const qint64 inPage = off % PageSize;
        const qint64 n = std::min(len, PageSize - inPage);
        Page& p = page(index, false);
        std::memcpy(dst, p.data.get() + inPage, n);
        dst += n;
        off += n;
        len -= n;
    }
}

void PagedFile::journalPage(qint64 index) {
    const qint64 off = index * PageSize;
    if (!inTransaction_ || off >= originalSize_ || journaled_.count(index)) return;
    const qint64 len = std::min(PageSize, originalSize_ - off);
    auto it = pages_.find(index);
    if (it != pages_.end()) {
        journal_->recordBytes(journalName_, off, it->second.data.get(), len);
    } else {
        Page tmp;
        loadPage(index, tmp);
        journal_->recordBytes(journalName_, off, tmp.data.get(), len);
    }
    journaled_[index] = true;
}

void PagedFile::write(qint64 off, const char* src, qint64 len) {
    ++generation_;
    requireWritable();
    if (off < 0 || len < 0) throw Error(QStringLiteral("%1: ungültiger Schreibzugriff").arg(path_));
    if (len == 0) return;
    const qint64 end = off + len;
    if (inTransaction_) {
        for (qint64 index = off / PageSize; index <= (end - 1) / PageSize; ++index) {
            journalPage(index);
            Page& p = page(index, true);
            const qint64 pageOff = index * PageSize;
            const qint64 from = std::max(off, pageOff);
            const qint64 to = std::min(end, pageOff + PageSize);
            std::memcpy(p.data.get() + (from - pageOff), src + (from - off), to - from);
            if (!p.dirty) {
                p.dirty = true;
                ++dirtyPages_;
            }
        }
        size_ = std::max(size_, end);
        if (dirtyPages_ > MaxDirtyPages) flush();
        return;
    }
    // Outside a transaction: keep cached pages current and write through.
    for (qint64 index = off / PageSize; index <= (end - 1) / PageSize; ++index) {
        auto it = pages_.find(index);
        if (it == pages_.end()) continue;
        const qint64 pageOff = index * PageSize;
        const qint64 from = std::max(off, pageOff);
        const qint64 to = std::min(end, pageOff + PageSize);
        std::memcpy(it->second.data.get() + (from - pageOff), src + (from - off), to - from);
    }
    qint64 done = 0;
    while (done < len) {
        const ssize_t n = files::sys::pwrite(fd_, src + done, size_t(len - done), off + done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) errno = ENOSPC;
            fail(QStringLiteral("Schreibfehler"));
        }
        done += n;
    }
    size_ = std::max(size_, end);
    diskSize_ = std::max(diskSize_, end);
    unsynced_ = true;
}

// Writes consecutive changed pages with one system call.
void PagedFile::writePages(const qint64* indexes, int count) {
    const qint64 off = indexes[0] * PageSize;
    const qint64 total = std::min<qint64>(count * PageSize, size_ - off);
    std::vector<Page*> run;
    std::vector<char*> buffers;
    for (int i = 0; i < count; ++i) {
        run.push_back(&pages_[indexes[i]]);
        buffers.push_back(run.back()->data.get());
    }
    qint64 done = 0;
    while (done < total) {
        iovec iov[WriteRunPages];
        const int n = runVectors(buffers, done, total, iov);
        const ssize_t written = files::sys::pwritev(fd_, iov, n, off + done);
        if (written <= 0) {
            if (written < 0 && errno == EINTR) continue;
            if (written == 0) errno = ENOSPC;
            fail(QStringLiteral("Schreibfehler"));
        }
        done += written;
    }
    if (total > 0) {
        diskSize_ = std::max(diskSize_, off + total);
        unsynced_ = true;
    }
    // A long run (an import, a rebuild) starts going to the disk now, while the work goes on,
    // instead of all at the sync that ends the work. Nothing waits for it here; the sync still
    // decides when the bytes are safe.
    if (total >= LongRun) ::sync_file_range(fd_, off, total, SYNC_FILE_RANGE_WRITE);
    for (Page* p : run)
        p->dirty = false;
}

void PagedFile::flush() {
    if (fd_ < 0 || dirtyPages_ == 0) return;
    if (journal_ && inTransaction_) journal_->sync();
    std::vector<qint64> dirty;
    for (const auto& [index, p] : pages_)
        if (p.dirty) dirty.push_back(index);
    std::sort(dirty.begin(), dirty.end());
    for (size_t i = 0; i < dirty.size();) {
        size_t j = i + 1;
        while (j < dirty.size() && j - i < size_t(WriteRunPages) && dirty[j] == dirty[j - 1] + 1)
            ++j;
        writePages(dirty.data() + i, int(j - i));
        i = j;
    }
    dirtyPages_ = 0;
}

void PagedFile::sync() {
    flush();
    if (fd_ < 0 || !writable_ || !unsynced_) return;
    if (files::sys::fdatasync(fd_, files::sys::Op::SyncData) != 0)
        fail(QStringLiteral("Die Datei kann nicht auf den Datenträger geschrieben werden"));
    unsynced_ = false;
}

void PagedFile::truncate(qint64 newSize) {
    ++generation_;
    requireWritable();
    if (newSize >= size_) {
        if (newSize > size_) {
            std::vector<char> zeros(newSize - size_, 0);
            write(size_, zeros.data(), zeros.size());
        }
        return;
    }
    if (inTransaction_) {
        for (qint64 index = newSize / PageSize; index * PageSize < std::min(size_, originalSize_); ++index)
            journalPage(index);
        journal_->sync();
    }
    // Drop cached pages past the new end, cut the last one.
    lastPage_ = nullptr;
    for (auto it = pages_.begin(); it != pages_.end();) {
        const qint64 pageOff = it->first * PageSize;
        if (pageOff >= newSize) {
            if (it->second.dirty) --dirtyPages_;
            it = pages_.erase(it);
            continue;
        }
        if (pageOff + PageSize > newSize)
            std::memset(it->second.data.get() + (newSize - pageOff), 0, PageSize - (newSize - pageOff));
        ++it;
    }
    if (files::sys::ftruncate(fd_, newSize) != 0) fail(QStringLiteral("Datei kann nicht gekürzt werden"));
    unsynced_ = true;
    size_ = newSize;
    diskSize_ = newSize;
}

void PagedFile::reload() {
    ++generation_;
    pages_.clear();
    lastPage_ = nullptr;
    dirtyPages_ = 0;
    journaled_.clear();
    if (fd_ < 0) return;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail(QStringLiteral("Dateigröße nicht lesbar"));
    size_ = diskSize_ = st.st_size;
    if (inTransaction_) originalSize_ = size_;
}

void PagedFile::beginTransaction() {
    if (fd_ >= 0) flush();
    inTransaction_ = true;
    originalSize_ = size_;
    journaled_.clear();
    if (journal_) journal_->recordLength(journalName_, originalSize_);
}

void PagedFile::endTransaction() {
    inTransaction_ = false;
    spare_.clear();
    journaled_.clear();
}

} // namespace dbf
