#include "pagedfile.h"

#include "error.h"
#include "journalimpl.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {

namespace {
constexpr size_t MaxCleanPages = 256; // 16 MiB of read cache per file
qint64 MaxDirtyPages = 512;           // 32 MiB of unwritten changes per file before they go out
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
    throw Error(QStringLiteral("%1: %2 (%3)").arg(path_, what, QString::fromLocal8Bit(std::strerror(errno))));
}

void PagedFile::open(bool exclusive) {
    if (fd_ >= 0) return;
    const QByteArray native = path_.toLocal8Bit();
    writable_ = true;
    fd_ = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0 && (errno == EACCES || errno == EROFS)) {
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
    if (fd_ < 0) return;
    // Inside a transaction the changes must reach the file now (after their journal entries): the
    // journal undoes them by file name should the transaction fail.
    flush();
    if (inTransaction_ && writable_) ::fdatasync(fd_);
    ::close(fd_);
    fd_ = -1;
    pages_.clear();
    dirtyPages_ = 0;
}

void PagedFile::loadPage(qint64 index, Page& p) {
    if (!p.data) p.data.reset(new char[PageSize]);
    const qint64 off = index * PageSize;
    const qint64 avail = std::max<qint64>(0, std::min<qint64>(PageSize, diskSize_ - off));
    qint64 done = 0;
    while (done < avail) {
        const ssize_t n = ::pread(fd_, p.data.get() + done, avail - done, off + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(QStringLiteral("Lesefehler"));
        }
        if (n == 0) break;
        done += n;
    }
}

PagedFile::Page& PagedFile::page(qint64 index, bool forWrite) {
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

void PagedFile::evict() {
    std::vector<std::pair<uint64_t, qint64>> clean;
    for (const auto& [index, p] : pages_)
        if (!p.dirty) clean.emplace_back(p.lastUse, index);
    if (clean.size() < MaxCleanPages / 2) return;
    std::sort(clean.begin(), clean.end());
    const size_t drop = clean.size() - MaxCleanPages / 2;
    for (size_t i = 0; i < drop; ++i)
        pages_.erase(clean[i].second);
}

void PagedFile::read(qint64 off, char* dst, qint64 len) {
    if (off < 0 || len < 0 || off + len > size_)
        throw Error(QStringLiteral("%1: Lesezugriff außerhalb der Datei (Datei beschädigt?)").arg(path_));
    // A small read away from the previous one (a look-up) reads just its bytes; reads that follow
    // each other (a scan) go through whole cached pages.
    const bool sequential = (off >= lastReadEnd_ && off <= lastReadEnd_ + 4096) ||
                            (off + len <= lastReadStart_ && off + len >= lastReadStart_ - 4096);
    lastReadStart_ = off;
    lastReadEnd_ = off + len;
    if (!sequential && len <= 4096 && off / PageSize == (off + len - 1) / PageSize &&
        off + len <= diskSize_ && pages_.find(off / PageSize) == pages_.end()) {
        qint64 done = 0;
        while (done < len) {
            const ssize_t n = ::pread(fd_, dst + done, len - done, off + done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) fail(QStringLiteral("Lesefehler"));
            done += n;
        }
        return;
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
    if (!writable_) throw Error(QStringLiteral("Die Datei %1 ist schreibgeschützt.").arg(path_));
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
        const ssize_t n = ::pwrite(fd_, src + done, len - done, off + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(QStringLiteral("Schreibfehler"));
        }
        done += n;
    }
    size_ = std::max(size_, end);
    diskSize_ = std::max(diskSize_, end);
}

void PagedFile::writePage(qint64 index, Page& p) {
    const qint64 off = index * PageSize;
    const qint64 len = std::min(PageSize, size_ - off);
    qint64 done = 0;
    while (done < len) {
        const ssize_t n = ::pwrite(fd_, p.data.get() + done, len - done, off + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(QStringLiteral("Schreibfehler"));
        }
        done += n;
    }
    diskSize_ = std::max(diskSize_, off + len);
    p.dirty = false;
}

void PagedFile::flush() {
    if (fd_ < 0 || dirtyPages_ == 0) return;
    if (journal_ && inTransaction_) journal_->sync();
    std::vector<qint64> dirty;
    for (const auto& [index, p] : pages_)
        if (p.dirty) dirty.push_back(index);
    std::sort(dirty.begin(), dirty.end());
    for (qint64 index : dirty)
        writePage(index, pages_[index]);
    dirtyPages_ = 0;
}

void PagedFile::sync() {
    flush();
    if (fd_ >= 0 && writable_) ::fdatasync(fd_);
}

void PagedFile::truncate(qint64 newSize) {
    if (!writable_) throw Error(QStringLiteral("Die Datei %1 ist schreibgeschützt.").arg(path_));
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
    if (::ftruncate(fd_, newSize) != 0) fail(QStringLiteral("Datei kann nicht gekürzt werden"));
    size_ = newSize;
    diskSize_ = newSize;
}

void PagedFile::reload() {
    pages_.clear();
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
    journaled_.clear();
}

} // namespace dbf
