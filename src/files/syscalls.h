#pragma once

#include <QString>
#include <sys/types.h>
#include <sys/uio.h>

// The system calls through which the program's data reach the disk. They behave as the plain calls
// do (a result below 0 and errno on failure) unless a test has asked for a failure: then the chosen
// call fails with the chosen errno, as a full disk, a file share that refuses a removal or a disk
// that reports an error at fsync would make it fail.
namespace files::sys {

enum class Op {
    Write,      // write, pwrite, pwritev of data and journal files and of outputs
    SyncData,   // fsync/fdatasync of a table, memo or output file
    SyncJournal, // fsync/fdatasync of the rollback journal
    MarkJournal, // the write of the journal's void mark, the commit point
    SyncFolder, // fsync of a folder after a file was created, removed or renamed in it
    Unlink,     // removal of a file
    Truncate,   // ftruncate
    Rename,     // rename into place
};

ssize_t write(int fd, const void* data, size_t length, Op op = Op::Write);
ssize_t pwrite(int fd, const void* data, size_t length, off_t offset, Op op = Op::Write);
ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t offset);
int fsync(int fd, Op op);
int fdatasync(int fd, Op op);
int ftruncate(int fd, off_t length);
int unlink(const QString& path);
int rename(const QString& from, const QString& to);
// Forces a folder's entries (files created, removed, renamed) to disk.
int syncFolder(const QString& folder);

// For tests: the next call of the kind, after skip calls of it that still succeed, fails with err;
// with sticky every later one as well. Only calls whose file name contains pathPart count when it
// is given (the writes of a journal, say). Cleared by clearFaults().
void injectFault(Op op, int err, int skip = 0, bool sticky = false, const QString& pathPart = QString());
// For the crash tests: the process kills itself just before the call of the kind after skip calls.
void injectCrash(Op op, int skip);
void clearFaults();
// How many calls of the kind this process made so far (for the tests to aim a fault at the last one).
qint64 calls(Op op);

} // namespace files::sys
