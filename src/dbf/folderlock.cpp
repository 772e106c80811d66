#include "folderlock.h"

#include "error.h"
#include "files/oserror.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {

namespace {

// The byte of the lock file each lock stands on; the file's text (the holder) is independent of them.
constexpr off_t ProgramByte = 0;
constexpr off_t WriteByte = 1;

int readerWaitMs = 10000;
int writerWaitMs = 30000;

std::mutex registryMutex;
std::map<QString, std::weak_ptr<FolderLock>>& registry() {
    static std::map<QString, std::weak_ptr<FolderLock>> r;
    return r;
}

QString userName() {
    if (const passwd* pw = ::getpwuid(::geteuid())) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// Polls a lock until it is had or the wait is over; a lock on the same folder is never held long.
template <typename Try> bool waitFor(int waitMs, Try attempt) {
    QElapsedTimer timer;
    timer.start();
    for (int pause = 2;; pause = std::min(pause * 2, 50)) {
        if (attempt()) return true;
        if (timer.elapsed() >= waitMs) return false;
        QThread::msleep(pause);
    }
}

} // namespace

QString FolderLock::canonicalDirectory(const QString& directory) {
    const QFileInfo info(directory);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString FolderLock::fileName() {
    return QStringLiteral("orbantis.lock");
}

std::shared_ptr<FolderLock> FolderLock::forDirectory(const QString& directory, bool readOnly) {
    const QString dir = canonicalDirectory(directory);
    std::lock_guard lock(registryMutex);
    auto& slot = registry()[dir];
    if (auto existing = slot.lock()) {
        if (existing->readOnly_ && !readOnly)
            throw Error(QStringLiteral("Der Datenordner %1 ist in diesem Programm nur zum Lesen geöffnet.")
                            .arg(QDir::toNativeSeparators(dir)));
        return existing;
    }
    std::shared_ptr<FolderLock> made(new FolderLock(dir, readOnly));
    slot = made;
    return made;
}

void FolderLock::setWaits(int readerMs, int writerMs) {
    readerWaitMs = readerMs;
    writerWaitMs = writerMs;
}

FolderLock::FolderLock(const QString& directory, bool readOnly)
    : directory_(directory), path_(QDir(directory).filePath(fileName())), readOnly_(readOnly) {
    openFile();
}

bool FolderLock::folderIsReadOnly(const QString& directory) {
    return ::access(QFile::encodeName(directory).constData(), W_OK) != 0 && (errno == EROFS || errno == EACCES);
}

void FolderLock::cannotLock(int err) const {
    throw Error(QStringLiteral("Die Sperrdatei %1 kann nicht benutzt werden: %2. Ohne sie kann nicht "
                               "sichergestellt werden, dass kein zweites Programm dieselben Daten ändert; "
                               "bitte prüfen Sie die Rechte an der Datei und am Ordner.")
                    .arg(QDir::toNativeSeparators(path_), files::osErrorText(err)));
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) {
        if (programCount_ > 0 && writable_) (void)::ftruncate(fd_, 0);
        ::close(fd_); // releases every lock of this file description
    }
    std::lock_guard lock(registryMutex);
    auto it = registry().find(directory_);
    if (it != registry().end() && it->second.expired()) registry().erase(it);
}

void FolderLock::openFile() {
    const QByteArray name = QFile::encodeName(path_);
    if (readOnly_) {
        // A reader takes only read locks, which a file opened for reading carries as well.
        fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        return;
    }
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    writable_ = fd_ >= 0;
    if (writable_) (void)::fchmod(fd_, 0666); // every user of the folder must be able to lock it
    else openError_ = errno;
}

bool FolderLock::trySet(short type, off_t start, off_t length) {
    if (fd_ < 0) {
        if (!readOnly_ && type != F_UNLCK) cannotLock(openError_);
        return true;
    }
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EAGAIN || errno == EACCES) return false;
    // A reader on a file system without locks has nobody to wait for that could write there; a
    // writer must not go on without the lock.
    if (readOnly_ || type == F_UNLCK) return true;
    cannotLock(errno);
}

bool FolderLock::tryLockProgram(Holder* holder) {
    if (programCount_ > 0) {
        ++programCount_;
        return true;
    }
    // A reader never holds the program lock; a writer needs the lock file for writing.
    if (readOnly_)
        throw Error(QStringLiteral("Der Datenordner %1 ist nur zum Lesen geöffnet.").arg(QDir::toNativeSeparators(directory_)));
    if (!trySet(F_WRLCK, ProgramByte, 1)) {
        if (holder) *holder = this->holder();
        return false;
    }
    ++programCount_;
    if (writable_) {
        const QByteArray text = QStringLiteral("%1\n%2\n%3\n")
                                    .arg(QSysInfo::machineHostName(), userName())
                                    .arg(qint64(::getpid()))
                                    .toUtf8();
        if (::ftruncate(fd_, 0) == 0) (void)!::pwrite(fd_, text.constData(), size_t(text.size()), 0);
    }
    return true;
}

void FolderLock::unlockProgram() {
    if (programCount_ == 0 || --programCount_ > 0) return;
    if (writable_) (void)::ftruncate(fd_, 0);
    trySet(F_UNLCK, ProgramByte, 1);
}

FolderLock::Holder FolderLock::holder() const {
    Holder h;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return h;
    const QStringList lines = QString::fromUtf8(file.read(4096)).split(QLatin1Char('\n'));
    if (lines.size() >= 3) {
        h.host = lines[0].trimmed();
        h.user = lines[1].trimmed();
        h.pid = lines[2].trimmed().toLongLong();
    }
    return h;
}

void FolderLock::applyWriteLock() {
    const short wanted = exclusiveCount_ > 0 ? F_WRLCK : sharedCount_ > 0 ? F_RDLCK : F_UNLCK;
    if (wanted == writeLockHeld_) return;
    trySet(wanted, WriteByte, 1); // a downgrade or a release never waits
    writeLockHeld_ = wanted;
}

void FolderLock::takeWriteLock(short type, int& count, int waitMs, const QString& refusal) {
    // Already held as strongly as asked (an exclusive lock covers the shared one): only counted.
    if (count > 0 || (type == F_RDLCK && exclusiveCount_ > 0)) {
        ++count;
        return;
    }
    if (!waitFor(waitMs, [&] { return trySet(type, WriteByte, 1); }))
        throw Error(refusal.arg(QDir::toNativeSeparators(directory_)));
    ++count;
    writeLockHeld_ = type;
}

void FolderLock::lockShared() {
    takeWriteLock(F_RDLCK, sharedCount_, readerWaitMs,
                  QStringLiteral("Die Daten im Ordner %1 werden gerade von einem anderen Programm geändert. "
                                 "Bitte warten Sie, bis es fertig ist, und versuchen Sie es dann noch einmal."));
}

void FolderLock::unlockShared() {
    if (sharedCount_ == 0) return;
    --sharedCount_;
    applyWriteLock();
}

void FolderLock::lockExclusive() {
    takeWriteLock(F_WRLCK, exclusiveCount_, writerWaitMs,
                  QStringLiteral("Die Daten im Ordner %1 werden gerade von einem anderen Programm gelesen; "
                                 "die Änderung kann erst danach gespeichert werden. Bitte versuchen Sie "
                                 "es gleich noch einmal."));
}

void FolderLock::unlockExclusive() {
    if (exclusiveCount_ == 0) return;
    --exclusiveCount_;
    applyWriteLock();
}

} // namespace dbf
