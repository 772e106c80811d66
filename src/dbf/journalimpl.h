#pragma once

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
    JournalImpl(const QString& directory, std::shared_ptr<FolderLock> lock);
    ~JournalImpl();

    const QString& directory() const { return directory_; }
    bool active() const { return depth_ > 0; }

    void attach(PagedFile* file);
    void detach(PagedFile* file);

    // The length a file had when the transaction began; recorded once per file.
    void recordLength(const QString& fileName, qint64 length);
    // Old bytes of a file region, before the region is first changed.
    void recordBytes(const QString& fileName, qint64 offset, const char* data, qint64 length);
    // Writes what was recorded and forces it to disk.
    void sync();

    void begin();
    void commit();
    void rollback();

    // Applies a journal file to the files of the folder and removes it. Returns whether one was there.
    // Only while the folder's write lock is held (shared or exclusive): then the journal belongs to
    // nobody alive.
    static bool recoverFile(const QString& directory);
    bool recoveredAtOpen() const { return recoveredAtOpen_; }
    void setRecoveredAtOpen(bool recovered) { recoveredAtOpen_ = recovered; }
    static QString journalPath(const QString& directory);

    // Told after a rollback, so that tables drop what they cached and read their files again.
    void addListener(const void* owner, std::function<void()> onRollback);
    void removeListener(const void* owner);

private:
    void openFile();
    void closeAndRemove();

    QString directory_;
    std::shared_ptr<FolderLock> lock_;
    bool recoveredAtOpen_ = false;
    int depth_ = 0;
    int fd_ = -1;
    QByteArray pending_;
    bool unsynced_ = false; // written to the journal file since its last sync
    std::vector<PagedFile*> files_;
    std::vector<std::pair<const void*, std::function<void()>>> listeners_;
};

} // namespace dbf
