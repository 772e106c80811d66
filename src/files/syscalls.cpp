/*
 * Wraps the write, sync, truncate, unlink and rename calls used for data and outputs, so that
 * tests can make chosen calls fail or kill the process. Each wrapper first asks failNow, which
 * counts the call per Op. While faults are armed, failNow also searches a shared, mutex-guarded
 * list for a matching fault. On a hit it sets errno and the wrapper returns -1 without calling the
 * system. injectFault, injectCrash and clearFaults edit that list.
 */
#include "syscalls.h"

#include <QFile>
#include <atomic>
#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace files::sys {

namespace {

// skip counts matching calls that are still let through, sticky keeps the fault after it fired,
// and an empty pathPart matches every file.
struct Fault {
    Op op;
    int err; // 0: the process dies instead
    int skip;
    bool sticky;
    QString pathPart;
};

// armed lets calls skip the mutex while the list is empty. counts has one slot per Op up to
// Rename, the last enumerator.
std::atomic<bool> armed{false};
std::atomic<qint64> counts[int(Op::Rename) + 1];
std::mutex faultMutex;
std::vector<Fault>& faults() {
    static std::vector<Fault> f;
    return f;
}

QString pathOf(int fd) {
    // Finds the file behind a descriptor through the /proc/self/fd link, cut to 4095 bytes. When
    // the link cannot be read the name is empty, and an empty name matches no nonempty pathPart.
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
}

// Whether a call of this kind on this file is to fail now; sets errno when it is.
template <typename PathOf> bool failNow(Op op, PathOf&& path) {
    counts[int(op)].fetch_add(1, std::memory_order_relaxed);
    if (!armed.load(std::memory_order_relaxed)) return false;
    std::lock_guard lock(faultMutex);
    auto& list = faults();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->op != op) continue;
        // The path lambda runs only when a fault names part of a path, so pathOf is called only
        // then.
        if (!it->pathPart.isEmpty() && !path().contains(it->pathPart)) continue;
        // A matching call while skip is above 0 only lowers it and moves on to the next fault in
        // the list, so skip 2 fails the third matching call.
        if (it->skip > 0) {
            --it->skip;
            continue;
        }
        const int err = it->err;
        // err 0 is a crash request: SIGKILL cannot be caught, so the process ends here before the
        // real call.
        if (err == 0) ::raise(SIGKILL);
        if (!it->sticky) list.erase(it);
        if (list.empty()) armed = false;
        errno = err;
        return true;
    }
    return false;
}

} // namespace

ssize_t write(int fd, const void* data, size_t length, Op op) {
    if (failNow(op, [fd] { return pathOf(fd); })) return -1;
    return ::write(fd, data, length);
}

ssize_t pwrite(int fd, const void* data, size_t length, off_t offset, Op op) {
    if (failNow(op, [fd] { return pathOf(fd); })) return -1;
    return ::pwrite(fd, data, length, offset);
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t offset) {
    if (failNow(Op::Write, [fd] { return pathOf(fd); })) return -1;
    return ::pwritev(fd, iov, count, offset);
}

int fsync(int fd, Op op) {
    if (failNow(op, [fd] { return pathOf(fd); })) return -1;
    return ::fsync(fd);
}

int fdatasync(int fd, Op op) {
    if (failNow(op, [fd] { return pathOf(fd); })) return -1;
    return ::fdatasync(fd);
}

int ftruncate(int fd, off_t length) {
    if (failNow(Op::Truncate, [fd] { return pathOf(fd); })) return -1;
    return ::ftruncate(fd, length);
}

int unlink(const QString& path) {
    if (failNow(Op::Unlink, [&] { return path; })) return -1;
    return ::unlink(QFile::encodeName(path).constData());
}

int rename(const QString& from, const QString& to) {
    // A rename is matched by its destination name.
    if (failNow(Op::Rename, [&] { return to; })) return -1;
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
}

int syncFolder(const QString& folder) {
    if (failNow(Op::SyncFolder, [&] { return folder; })) return -1;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int rc = ::fsync(fd);
    const int saved = errno;
    ::close(fd);
    // A file system that cannot sync a folder (some network shares) keeps its entries as it can.
    if (rc != 0 && (saved == EINVAL || saved == EBADF || saved == ENOTSUP)) return 0;
    errno = saved;
    return rc;
}

void injectFault(Op op, int err, int skip, bool sticky, const QString& pathPart) {
    std::lock_guard lock(faultMutex);
    faults().push_back({op, err, skip, sticky, pathPart});
    armed = true;
}

void injectCrash(Op op, int skip) {
    std::lock_guard lock(faultMutex);
    faults().push_back({op, 0, skip, false, QString()});
    armed = true;
}

qint64 calls(Op op) {
    return counts[int(op)].load();
}

void clearFaults() {
    std::lock_guard lock(faultMutex);
    faults().clear();
    armed = false;
}

} // namespace files::sys
