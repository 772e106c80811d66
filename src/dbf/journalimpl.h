#pragma once

#include "journal.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace dbf {

class FolderLock;
class PagedFile;

// The journal of one folder as the files see it.
class JournalImpl {
public:
    // Holds the folder's write lock shared for its whole life (see FolderLock).
    JournalImpl(const QString& directory, std::shared_ptr<FolderLock> lock, bool readOnly);
    ~JournalImpl();

    const QString& directory() const { return directory_; }
    bool active() const { return depth_ > 0; }
    bool readOnly() const { return readOnly_; }

    void attach(PagedFile* file);
    void detach(PagedFile* file);

    // The length a file had when the transaction began; recorded once per file.
    void recordLength(const QString& fileName, qint64 length);
    // Old bytes of a file region, before the region is first changed.
    void recordBytes(const QString& fileName, qint64 offset, const char* data, qint64 length);
    void recordLabel(const QString& label);
    void recordCreatedFile(const QString& relativePath);
    // Writes what was recorded and forces it to disk.
    void sync();
    // A file of the transaction could not be forced to disk (closed inside it): the commit must fail.
    void markFailed(const QString& message);
    // Set when a rollback could not remove its journal: writing on could be undone by the next
    // recovery, so every further write is refused with this message.
    const QString& broken() const { return broken_; }

    void begin();
    void commit();
    void rollback();

    // Applies a journal file to the files of the folder and removes it (or, where it cannot be
    // removed, cuts it to nothing). Returns what it undid. Only while the folder's write lock is held
    // (shared or exclusive): then the journal belongs to nobody alive.
    // own: the journal of this program's own failed commit, applied even under a void mark.
    static Recovery recoverFile(const QString& directory, bool own);
    const Recovery& recoveredAtOpen() const { return recovered_; }
    void setRecoveredAtOpen(Recovery recovered) { recovered_ = std::move(recovered); }
    static QString journalPath(const QString& directory);

    // Told after a rollback, so that tables drop what they cached and read their files again.
    void addListener(const void* owner, std::function<void()> onRollback);
    void removeListener(const void* owner);

private:
    void openFile();
    void writePending();
    // Writes the void mark over the journal's magic and forces it to disk: the commit point.
    bool voidJournal(int* err);
    void closeFile();

    QString directory_;
    std::shared_ptr<FolderLock> lock_;
    bool readOnly_ = false;
    Recovery recovered_;
    int depth_ = 0;
    int fd_ = -1;
    QByteArray pending_;
    bool unsynced_ = false; // written to the journal file since its last sync
    QString failed_;        // why the running transaction cannot be committed
    QString broken_;
    std::vector<PagedFile*> files_;
    std::vector<std::pair<const void*, std::function<void()>>> listeners_;
};

} // namespace dbf
