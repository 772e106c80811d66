#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace dbf {

class JournalImpl;

// A table or memo file read and written in pages through a small cache. Outside a transaction every
// write goes straight to the file. Inside one, the old contents of a page are handed to the journal
// before the page is first changed, and changed pages stay in memory until the journal is on disk,
// so the file never holds a change whose undo is not yet durable.
class PagedFile {
public:
    static constexpr qint64 PageSize = 64 * 1024;

    PagedFile(const QString& path, const QString& journalName);
    ~PagedFile();
    PagedFile(const PagedFile&) = delete;
    PagedFile& operator=(const PagedFile&) = delete;

    // Opens read-write (read-only when the file is write-protected). With exclusive, an operating
    // system lock keeps other programs out; a held lock throws dbf::Error.
    // With readOnly the file is opened for reading only.
    void open(bool exclusive, bool readOnly = false);
    void close();
    void lockExclusive(); // throws dbf::Error when another program holds the file
    bool isOpen() const { return fd_ >= 0; }
    bool writable() const { return writable_; }
    const QString& path() const { return path_; }
    const QString& journalName() const { return journalName_; }

    qint64 size() const { return size_; }
    // Reads exactly len bytes at off; throws dbf::Error when the range lies beyond the end.
    void read(qint64 off, char* dst, qint64 len);
    // The bytes at off in place, in the cache, when they lie in one page that is cached or that a
    // scan reads next; otherwise nullptr, and the caller reads them. Good until the next call on
    // this file.
    const char* view(qint64 off, qint64 len);
    void write(qint64 off, const char* src, qint64 len);
    void truncate(qint64 newSize);

    void setJournal(JournalImpl* journal) { journal_ = journal; }
    // Writes changed pages to the file (the journal is made durable first).
    void flush();
    void sync(); // flush and force to disk
    // Forgets cached pages and reads the size again (after a rollback rewrote the file).
    void reload();
    // Called by the journal at the begin and end of a transaction.
    void beginTransaction();
    void endTransaction();
    // How many changed pages a transaction keeps in memory before writing them out (after the
    // journal); lowered by the crash test so that pages reach the file early.
    static void setDirtyPageLimit(qint64 pages);
    // Bytes and system calls read from the file so far: what a way of reading costs, for the tests.
    qint64 bytesRead() const { return bytesRead_; }
    qint64 systemReads() const { return systemReads_; }
    qint64 dirtyBytes() const { return dirtyPages_ * PageSize; }

private:
    struct Page {
        std::unique_ptr<char[]> data; // PageSize bytes; the part beyond the file size is zero
        bool dirty = false;
        uint64_t lastUse = 0;
    };
    Page& page(qint64 index, bool forWrite);
    Page* cached(qint64 index); // nullptr when not in the cache
    void loadPage(qint64 index, Page& p);
    void writePages(const qint64* indexes, int count);
    void evict();
    void journalPage(qint64 index);
    bool sequentialRead(qint64 off, qint64 len);
    void readAhead(qint64 index);
    std::unique_ptr<char[]> newPageBuffer();
    [[noreturn]] void fail(const QString& what) const;
    void requireWritable() const;

    QString path_;
    QString journalName_;
    int fd_ = -1;
    bool writable_ = false;
    qint64 size_ = 0;       // logical size, including pages not yet written
    qint64 diskSize_ = 0;   // size of the file on disk
    bool unsynced_ = false; // written since the last sync
    JournalImpl* journal_ = nullptr;
    bool inTransaction_ = false;
    qint64 originalSize_ = 0; // size when the transaction began
    std::unordered_map<qint64, bool> journaled_;
    std::unordered_map<qint64, Page> pages_;
    std::vector<std::unique_ptr<char[]>> spare_; // buffers of evicted pages, used again
    qint64 lastIndex_ = -1;    // the page used last, found without the hash (a scan asks for
    Page* lastPage_ = nullptr; // the same page a few hundred times); cleared when pages go
    qint64 dirtyPages_ = 0;
    uint64_t clock_ = 0;
    qint64 lastReadStart_ = -1; // where the previous read began and ended: tells a scan from a
    qint64 lastReadEnd_ = -1;   // random access
    int followingReads_ = 0;    // how many reads in a row followed the one before
    // Small reads away from any scan, kept: a handle that picked a record out through an index reads
    // it again soon (to test it against the filter, then to show it). Any write or reload makes them
    // stale at once (the generation goes up).
    struct RecentRead {
        qint64 off = -1;
        uint64_t generation = 0;
        std::vector<char> bytes;
    };
    std::vector<RecentRead> recent_;
    uint64_t generation_ = 1;
    qint64 bytesRead_ = 0;
    qint64 systemReads_ = 0;
};

} // namespace dbf
