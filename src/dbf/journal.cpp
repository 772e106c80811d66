#include "journal.h"

#include "error.h"
#include "folderlock.h"
#include "journalimpl.h"
#include "pagedfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {

namespace {

constexpr char Magic[8] = {'O', 'R', 'B', 'J', 'R', 'N', 'L', '1'};
enum EntryKind : char { LengthEntry = 'L', BytesEntry = 'B' };
constexpr int DigestSize = 16;

void fsyncDirectory(const QString& directory) {
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void writeAll(int fd, const char* data, qint64 len, const QString& path) {
    qint64 done = 0;
    while (done < len) {
        const ssize_t n = ::write(fd, data + done, len - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error(QStringLiteral("Das Journal %1 kann nicht geschrieben werden (%2).")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        }
        done += n;
    }
}

QByteArray entry(char kind, const QString& fileName, qint64 offset, const char* data, qint64 len) {
    QByteArray e;
    const QByteArray name = fileName.toUtf8();
    e.reserve(1 + 2 + name.size() + 16 + len + DigestSize);
    e.append(kind);
    char buf[8];
    qToLittleEndian<quint16>(static_cast<quint16>(name.size()), buf);
    e.append(buf, 2);
    e.append(name);
    qToLittleEndian<qint64>(offset, buf);
    e.append(buf, 8);
    qToLittleEndian<qint64>(len, buf);
    e.append(buf, 8);
    if (len > 0) e.append(data, len);
    e.append(QCryptographicHash::hash(e, QCryptographicHash::Md5));
    return e;
}

std::mutex registryMutex;
std::map<QString, std::weak_ptr<Journal>>& registry() {
    static std::map<QString, std::weak_ptr<Journal>> r;
    return r;
}

} // namespace

// ---- JournalImpl

JournalImpl::JournalImpl(const QString& directory, std::shared_ptr<FolderLock> lock)
    : directory_(directory), lock_(std::move(lock)) {
    lock_->lockShared();
}

JournalImpl::~JournalImpl() {
    if (fd_ >= 0) ::close(fd_);
    if (depth_ > 0) lock_->unlockExclusive();
    lock_->unlockShared();
}

QString JournalImpl::journalPath(const QString& directory) {
    return QDir(directory).filePath(Journal::fileName());
}

void JournalImpl::attach(PagedFile* file) {
    if (std::find(files_.begin(), files_.end(), file) != files_.end()) return;
    files_.push_back(file);
    file->setJournal(this);
    if (active()) file->beginTransaction();
}

void JournalImpl::detach(PagedFile* file) {
    files_.erase(std::remove(files_.begin(), files_.end(), file), files_.end());
    file->setJournal(nullptr);
}

void JournalImpl::addListener(const void* owner, std::function<void()> onRollback) {
    listeners_.emplace_back(owner, std::move(onRollback));
}

void JournalImpl::removeListener(const void* owner) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [owner](const auto& l) { return l.first == owner; }),
                     listeners_.end());
}

void JournalImpl::recordLength(const QString& fileName, qint64 length) {
    pending_.append(entry(LengthEntry, fileName, length, nullptr, 0));
}

void JournalImpl::recordBytes(const QString& fileName, qint64 offset, const char* data, qint64 length) {
    pending_.append(entry(BytesEntry, fileName, offset, data, length));
    if (pending_.size() > 8 * 1024 * 1024) {
        writeAll(fd_, pending_.constData(), pending_.size(), journalPath(directory_));
        pending_.clear();
        unsynced_ = true;
    }
}

void JournalImpl::sync() {
    if (fd_ < 0) return;
    if (!pending_.isEmpty()) {
        writeAll(fd_, pending_.constData(), pending_.size(), journalPath(directory_));
        pending_.clear();
        unsynced_ = true;
    }
    // Nothing new since the last sync (a transaction that only appends): no second wait for the disk.
    if (!unsynced_) return;
    ::fdatasync(fd_);
    unsynced_ = false;
}

void JournalImpl::openFile() {
    const QString path = journalPath(directory_);
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0)
        throw Error(QStringLiteral("Das Journal %1 kann nicht angelegt werden (%2).")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    writeAll(fd_, Magic, sizeof Magic, path);
    ::fsync(fd_);
    unsynced_ = false;
    fsyncDirectory(directory_);
}

void JournalImpl::closeAndRemove() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    pending_.clear();
    ::unlink(QFile::encodeName(journalPath(directory_)).constData());
    fsyncDirectory(directory_);
}

void JournalImpl::begin() {
    if (depth_ > 0) {
        ++depth_;
        return;
    }
    // No journal byte before the lock: recovery elsewhere must see this journal as alive.
    lock_->lockExclusive();
    try {
        openFile();
    } catch (...) {
        if (fd_ >= 0) closeAndRemove();
        lock_->unlockExclusive();
        throw;
    }
    depth_ = 1;
    for (PagedFile* f : files_)
        f->beginTransaction();
}

void JournalImpl::commit() {
    if (depth_ == 0) return;
    if (depth_ > 1) {
        --depth_;
        return;
    }
    // The journal first, then every table; only then may the journal go. Should any of it fail,
    // the transaction is rolled back as a whole instead of leaving half of it in the files.
    try {
        sync();
        for (PagedFile* f : files_)
            f->sync();
    } catch (...) {
        rollback();
        throw;
    }
    depth_ = 0;
    closeAndRemove();
    lock_->unlockExclusive(); // only once the journal is gone
    for (PagedFile* f : files_)
        f->endTransaction();
}

void JournalImpl::rollback() {
    if (depth_ == 0) return;
    depth_ = 0;
    // Changes still in memory are simply dropped; what reached the files is undone from the journal.
    if (fd_ >= 0 && !pending_.isEmpty()) {
        writeAll(fd_, pending_.constData(), pending_.size(), journalPath(directory_));
        pending_.clear();
    }
    for (PagedFile* f : files_) {
        f->endTransaction();
        f->reload(); // forgets dirty pages
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    recoverFile(directory_);
    lock_->unlockExclusive();
    for (PagedFile* f : files_)
        f->reload();
    const auto listeners = listeners_;
    for (const auto& l : listeners)
        l.second();
}

bool JournalImpl::recoverFile(const QString& directory) {
    const QString path = journalPath(directory);
    QFile file(path);
    if (!file.exists()) return false;
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Das Journal %1 kann nicht gelesen werden.").arg(path));
    const QByteArray all = file.readAll();
    file.close();

    struct Undo {
        QString name;
        qint64 offset;
        QByteArray bytes;
    };
    std::vector<Undo> undo;
    std::map<QString, qint64> lengths;
    qint64 pos = sizeof Magic;
    const bool valid =
        all.size() >= qint64(sizeof Magic) && std::memcmp(all.constData(), Magic, sizeof Magic) == 0;
    while (valid && pos + 1 + 2 <= all.size()) {
        const qint64 start = pos;
        const char kind = all[pos];
        const quint16 nameLen = qFromLittleEndian<quint16>(all.constData() + pos + 1);
        pos += 3;
        if (pos + nameLen + 16 > all.size()) break;
        const QString name = QString::fromUtf8(all.constData() + pos, nameLen);
        pos += nameLen;
        const qint64 offset = qFromLittleEndian<qint64>(all.constData() + pos);
        const qint64 len = qFromLittleEndian<qint64>(all.constData() + pos + 8);
        pos += 16;
        if (len < 0 || offset < 0 || pos + len + DigestSize > all.size())
            break; // cut off by a crash while it was written: its change never reached a table
        const QByteArray digest = QCryptographicHash::hash(
            QByteArrayView(all.constData() + start, pos + len - start), QCryptographicHash::Md5);
        if (std::memcmp(digest.constData(), all.constData() + pos + len, DigestSize) != 0) break;
        if (name.contains('/') || name.contains("..") || name.isEmpty())
            break; // a journal never names anything outside its folder
        if (kind == LengthEntry) {
            lengths.emplace(name, offset);
        } else if (kind == BytesEntry) {
            undo.push_back({name, offset, QByteArray(all.constData() + pos, len)});
        } else {
            break;
        }
        pos += len + DigestSize;
    }

    std::map<QString, int> fds;
    auto fdFor = [&](const QString& name) {
        auto it = fds.find(name);
        if (it != fds.end()) return it->second;
        const int fd =
            ::open(QFile::encodeName(QDir(directory).filePath(name)).constData(), O_RDWR | O_CLOEXEC);
        fds.emplace(name, fd);
        return fd;
    };
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
        const int fd = fdFor(it->name);
        if (fd < 0) continue;
        qint64 done = 0;
        while (done < it->bytes.size()) {
            const ssize_t n =
                ::pwrite(fd, it->bytes.constData() + done, it->bytes.size() - done, it->offset + done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                throw Error(QStringLiteral("Die Datei %1 kann nicht zurückgesetzt werden.").arg(it->name));
            done += n;
        }
    }
    for (const auto& [name, length] : lengths) {
        const int fd = fdFor(name);
        if (fd >= 0 && ::ftruncate(fd, length) != 0)
            throw Error(QStringLiteral("Die Datei %1 kann nicht zurückgesetzt werden.").arg(name));
    }
    for (const auto& [name, fd] : fds) {
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    ::unlink(QFile::encodeName(path).constData());
    fsyncDirectory(directory);
    return true;
}

// ---- Journal

QString Journal::fileName() {
    return QStringLiteral("orbantis.journal");
}

Journal::Journal(const QString& directory)
    : impl_(std::make_unique<JournalImpl>(directory, FolderLock::forDirectory(directory))) {}
Journal::~Journal() = default;

std::shared_ptr<Journal> Journal::forDirectory(const QString& directory) {
    const QString dir = FolderLock::canonicalDirectory(directory);
    std::lock_guard lock(registryMutex);
    auto& slot = registry()[dir];
    if (auto existing = slot.lock()) return existing;
    // The shared write lock first (the journal's constructor waits for it): a journal seen while it
    // is held was left by a transaction that died, never by one going on in another program.
    std::shared_ptr<Journal> journal(new Journal(dir));
    journal->impl().setRecoveredAtOpen(JournalImpl::recoverFile(dir));
    slot = journal;
    return journal;
}

bool Journal::recover(const QString& directory) {
    const QString dir = FolderLock::canonicalDirectory(directory);
    std::shared_ptr<Journal> journal;
    {
        std::lock_guard lock(registryMutex);
        auto it = registry().find(dir);
        if (it != registry().end()) journal = it->second.lock();
    }
    if (journal) {
        // Open in this process: whatever journal is there belongs to its own transaction or was
        // rolled back when the folder was opened.
        if (journal->active()) return false;
        return JournalImpl::recoverFile(dir);
    }
    journal = forDirectory(dir);
    return journal->impl().recoveredAtOpen();
}

void Journal::begin() {
    impl_->begin();
}
void Journal::commit() {
    impl_->commit();
}
void Journal::rollback() {
    impl_->rollback();
}
bool Journal::active() const {
    return impl_->active();
}
QString Journal::directory() const {
    return impl_->directory();
}

Transaction::Transaction(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {
    journal_->begin();
}

Transaction::~Transaction() {
    if (!done_) {
        try {
            journal_->rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    if (!journal_->active())
        throw Error(QStringLiteral("Die Änderungen wurden bereits zurückgenommen und nicht gespeichert."));
    journal_->commit();
    done_ = true;
}

} // namespace dbf
