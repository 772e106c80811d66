#pragma once

#include <QString>
#include <memory>
#include <sys/types.h>

namespace dbf {

// The lock file of a data folder (orbantis.lock) and the two operating-system locks taken on it.
//
// - The program lock: the desktop program and every sub-command that writes hold it exclusively
//   for as long as they run, so that one data folder belongs to one program at a time. Its holder
//   writes its computer, user and process number into the file, so that the next one can say who
//   has the folder.
// - The write lock: every process that has tables of the folder open holds it shared; a
//   transaction holds it exclusively from before its journal's first byte until after the journal
//   is removed. So a journal that is there while one holds the lock shared belongs to nobody alive
//   and may be rolled back, and a reader never reads a page that a live transaction is changing:
//   it waits until that transaction has ended.
//
// The locks are open-file-description locks: a crash releases them with the process, and two
// handles of the same process never block each other because one object per folder holds them.
// On a network share they reach as far as the share's own locking does.
class FolderLock {
public:
    // The one lock object of the folder in this process. A reader (readOnly) never creates the lock
    // file: where there is none, no program has the folder, and a folder nobody may write to (a CD,
    // a write-protected share) holds no transaction of anybody either; the reader then goes without.
    // A writer needs the file: where it cannot be created or written, taking a lock throws
    // dbf::Error with the file and the reason.
    static std::shared_ptr<FolderLock> forDirectory(const QString& directory, bool readOnly = false);
    static QString fileName();
    // The name under which a folder is known to the per-process registries (links resolved).
    static QString canonicalDirectory(const QString& directory);

    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    const QString& directory() const { return directory_; }

    // Who holds the program lock, as far as its file tells.
    struct Holder {
        QString host;
        QString user;
        qint64 pid = 0;
    };
    // Takes the program lock without waiting; false (and the holder, as far as known) when another
    // program has it. Counted: the lock goes with the last release. Throws dbf::Error when the lock
    // cannot be taken at all (the lock file cannot be written, the file system refuses locks).
    bool tryLockProgram(Holder* holder = nullptr);
    bool readOnly() const { return readOnly_; }
    // Whether the folder itself cannot be written (a write-protected medium or folder): the program
    // may then only read it.
    static bool folderIsReadOnly(const QString& directory);
    void unlockProgram();
    // Reads the holder from the lock file (empty where nothing is written).
    Holder holder() const;

    // The shared write lock of an open folder. Waits up to the reader wait (a transaction of
    // another program going on), then throws dbf::Error with a German message.
    void lockShared();
    void unlockShared();
    // The exclusive write lock of a transaction. Waits up to the writer wait for other programs
    // that read the folder, then throws dbf::Error.
    void lockExclusive();
    void unlockExclusive();

    // How long a reader waits for a transaction of another program, and a transaction for readers
    // of another program, in milliseconds (tests shorten them).
    static void setWaits(int readerMs, int writerMs);

private:
    FolderLock(const QString& directory, bool readOnly);
    [[noreturn]] void cannotLock(int err) const;
    void applyWriteLock(); // sets the OS lock to what the counts ask for
    void takeWriteLock(short type, int& count, int waitMs, const QString& refusal);
    bool trySet(short type, off_t start, off_t length);
    void openFile();

    QString directory_;
    QString path_;
    int fd_ = -1;
    bool writable_ = false;
    bool readOnly_ = false;
    int openError_ = 0; // why a writer could not open the lock file for writing
    int programCount_ = 0;
    int sharedCount_ = 0;
    int exclusiveCount_ = 0;
    short writeLockHeld_ = -1; // F_RDLCK, F_WRLCK or F_UNLCK as last set; -1 before the first
};

} // namespace dbf
