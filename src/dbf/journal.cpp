#include "journal.h"

#include "error.h"
#include "files/datafolder.h"
#include "files/oserror.h"
#include "files/syscalls.h"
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

using files::sys::Op;

constexpr char Magic[8] = {'O', 'R', 'B', 'J', 'R', 'N', 'L', '1'};
// Written over the magic at the commit: the journal is void from then on, whatever follows it.
constexpr char VoidMark[8] = {'O', 'R', 'B', 'V', 'O', 'I', 'D', '1'};
// L: a file's length when the transaction began; B: old bytes of a file region; T: what the
// transaction is, for the user; F: a file it creates beside the tables (a path in the folder).
enum EntryKind : char { LengthEntry = 'L', BytesEntry = 'B', LabelEntry = 'T', CreatedEntry = 'F' };
constexpr int DigestSize = 16;

QString reason(int err) {
    return files::osErrorText(err);
}

void writeAll(int fd, const char* data, qint64 len, const QString& path) {
    qint64 done = 0;
    while (done < len) {
        const ssize_t n = files::sys::write(fd, data + done, size_t(len - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error(QStringLiteral("Das Journal %1 kann nicht geschrieben werden: %2.").arg(path, reason(errno)));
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

// A name a journal may carry: a file of the folder, or (for files created beside the tables) a path
// below it; never anything outside.
bool insideFolder(const QString& name, bool subfolders) {
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\')) return false;
    if (!subfolders && name.contains('/')) return false;
    const QStringList parts = name.split('/');
    return std::none_of(parts.begin(), parts.end(),
                        [](const QString& p) { return p.isEmpty() || p == QLatin1String("..") || p == QLatin1String("."); });
}

std::mutex registryMutex;
std::map<QString, std::weak_ptr<Journal>>& registry() {
    static std::map<QString, std::weak_ptr<Journal>> r;
    return r;
}

} // namespace

QString Recovery::message() const {
    if (!rolledBack) return {};
    const QString what = label.isEmpty() ? QStringLiteral("Eine Änderung der Daten") : label;
    return QStringLiteral("%1 wurde nicht abgeschlossen und ist zurückgenommen.").arg(what);
}

// ---- JournalImpl

JournalImpl::JournalImpl(const QString& directory, std::shared_ptr<FolderLock> lock, bool readOnly)
    : directory_(directory), lock_(std::move(lock)), readOnly_(readOnly) {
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
    if (pending_.size() > 8 * 1024 * 1024) writePending();
}

void JournalImpl::recordLabel(const QString& label) {
    if (!active()) return;
    pending_.append(entry(LabelEntry, label, 0, nullptr, 0));
}

void JournalImpl::recordCreatedFile(const QString& relativePath) {
    if (!active()) throw Error(QStringLiteral("Eine Datei der Buchung wird außerhalb ihrer Transaktion angelegt."));
    if (!insideFolder(relativePath, true) || files::isDataFileName(QFileInfo(relativePath).fileName()))
        throw Error(QStringLiteral("Die Datei %1 liegt nicht im Datenordner oder ist eine seiner Tabellen.")
                        .arg(relativePath));
    // Undoing the transaction removes the file: it must be one the transaction makes, not one there already.
    if (QFileInfo::exists(QDir(directory_).filePath(relativePath)))
        throw Error(QStringLiteral("Die Datei %1 ist bereits vorhanden und wird nicht überschrieben.")
                        .arg(QDir::toNativeSeparators(QDir(directory_).filePath(relativePath))));
    pending_.append(entry(CreatedEntry, relativePath, 0, nullptr, 0));
    sync(); // the file may exist only once its removal on rollback is sure
}

void JournalImpl::writePending() {
    if (pending_.isEmpty()) return;
    writeAll(fd_, pending_.constData(), pending_.size(), journalPath(directory_));
    pending_.clear();
    unsynced_ = true;
}

void JournalImpl::sync() {
    if (fd_ < 0) return;
    writePending();
    // Nothing new since the last sync (a transaction that only appends): no second wait for the disk.
    if (!unsynced_) return;
    if (files::sys::fdatasync(fd_, Op::SyncJournal) != 0)
        throw Error(QStringLiteral("Das Journal %1 kann nicht auf den Datenträger geschrieben werden: %2.")
                        .arg(journalPath(directory_), reason(errno)));
    unsynced_ = false;
}

void JournalImpl::markFailed(const QString& message) {
    if (failed_.isEmpty()) failed_ = message;
}

void JournalImpl::openFile() {
    const QString path = journalPath(directory_);
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0)
        throw Error(QStringLiteral("Das Journal %1 kann nicht angelegt werden: %2.").arg(path, reason(errno)));
    writeAll(fd_, Magic, sizeof Magic, path);
    if (files::sys::fsync(fd_, Op::SyncJournal) != 0)
        throw Error(QStringLiteral("Das Journal %1 kann nicht auf den Datenträger geschrieben werden: %2.")
                        .arg(path, reason(errno)));
    unsynced_ = false;
    // The journal's entry in the folder must be durable before any table changes: a crash would
    // otherwise leave changed tables and no journal to undo them.
    if (files::sys::syncFolder(directory_) != 0)
        throw Error(QStringLiteral("Der Ordner %1 kann nicht auf den Datenträger geschrieben werden: %2.")
                        .arg(directory_, reason(errno)));
}

bool JournalImpl::voidJournal(int* err) {
    // One sector's first bytes: the mark is there or it is not, also on a share.
    if (files::sys::pwrite(fd_, VoidMark, sizeof VoidMark, 0, Op::MarkJournal) != qint64(sizeof VoidMark) ||
        files::sys::fdatasync(fd_, Op::SyncJournal) != 0) {
        *err = errno;
        return false;
    }
    return true;
}

void JournalImpl::closeFile() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    pending_.clear();
    unsynced_ = false;
}

void JournalImpl::begin() {
    if (!broken_.isEmpty()) throw Error(broken_);
    if (readOnly_)
        throw Error(QStringLiteral("Die Daten im Ordner %1 werden nur gelesen; Änderungen sind nicht möglich.")
                        .arg(QDir::toNativeSeparators(directory_)));
    if (depth_ > 0) {
        ++depth_;
        return;
    }
    // No journal byte before the lock: recovery elsewhere must see this journal as alive.
    lock_->lockExclusive();
    try {
        openFile();
    } catch (...) {
        closeFile();
        (void)files::sys::unlink(journalPath(directory_)); // nothing was changed yet
        lock_->unlockExclusive();
        throw;
    }
    depth_ = 1;
    failed_.clear();
    for (PagedFile* f : files_)
        f->beginTransaction();
}

void JournalImpl::commit() {
    if (depth_ == 0) return;
    if (depth_ > 1) {
        --depth_;
        return;
    }
    // The journal first, then every table; then the journal is marked void, and that is the moment
    // the transaction counts as done. Should any of it fail, the transaction is rolled back as a whole
    // instead of leaving half of it in the files, and the caller hears why.
    try {
        sync();
        for (PagedFile* f : files_)
            f->sync();
        if (!failed_.isEmpty()) throw Error(failed_);
        int err = 0;
        if (!voidJournal(&err))
            throw Error(QStringLiteral("Das Journal %1 kann nicht abgeschlossen werden: %2.")
                            .arg(journalPath(directory_), reason(err)));
    } catch (const Error& e) {
        rollback();
        throw Error(QStringLiteral("Die Änderungen wurden nicht gespeichert und sind zurückgenommen. %1")
                        .arg(e.message()));
    }
    depth_ = 0;
    closeFile();
    // The void journal is removed as a matter of tidiness: where it cannot be (a share that keeps
    // it open), the next transaction or start finds the void mark and leaves the tables alone.
    if (files::sys::unlink(journalPath(directory_)) == 0) (void)files::sys::syncFolder(directory_);
    lock_->unlockExclusive(); // only once the journal is void
    for (PagedFile* f : files_)
        f->endTransaction();
}

void JournalImpl::rollback() {
    if (depth_ == 0) return;
    depth_ = 0;
    // Entries not yet in the journal file describe pages that never reached a table (a changed page
    // is written only after its journal entry is durable); they are written as far as that goes,
    // and a cut entry at the end is simply not applied.
    if (fd_ >= 0 && !pending_.isEmpty()) {
        try {
            writePending();
        } catch (const Error&) {
        }
    }
    for (PagedFile* f : files_) {
        f->endTransaction();
        f->reload(); // forgets dirty pages
    }
    closeFile();
    try {
        // This transaction's own journal: applied even where the void mark of a failed commit may
        // already stand over its magic.
        recoverFile(directory_, true);
    } catch (const Error& e) {
        // The old bytes are in the journal still; the next start applies them again. Until then
        // nothing more may be written, or that start would undo it.
        broken_ = QStringLiteral("%1 Bitte beenden Sie das Programm; beim nächsten Start werden die Daten "
                                 "wiederhergestellt.")
                      .arg(e.message());
    }
    lock_->unlockExclusive();
    for (PagedFile* f : files_)
        f->reload();
    const auto listeners = listeners_;
    for (const auto& l : listeners)
        l.second();
}

Recovery JournalImpl::recoverFile(const QString& directory, bool own) {
    Recovery result;
    const QString path = journalPath(directory);
    QFile file(path);
    if (!file.exists()) return result;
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
    QStringList created;
    qint64 pos = sizeof Magic;
    // A journal without its magic (void, empty, or never begun) belongs to a committed transaction or
    // to one that changed nothing.
    const bool valid =
        all.size() >= qint64(sizeof Magic) &&
        (std::memcmp(all.constData(), Magic, sizeof Magic) == 0 ||
         (own && std::memcmp(all.constData(), VoidMark, sizeof VoidMark) == 0));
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
        if (kind == LabelEntry) {
            result.label = name;
        } else if (kind == CreatedEntry) {
            // A journal never names anything outside its folder, nor one of its tables.
            if (!insideFolder(name, true) || files::isDataFileName(QFileInfo(name).fileName())) break;
            created << name;
        } else if (!insideFolder(name, false)) {
            break;
        } else if (kind == LengthEntry) {
            lengths.emplace(name, offset);
        } else if (kind == BytesEntry) {
            undo.push_back({name, offset, QByteArray(all.constData() + pos, len)});
        } else {
            break;
        }
        pos += len + DigestSize;
    }

    std::map<QString, int> fds;
    auto closeAll = [&] {
        for (const auto& [name, fd] : fds)
            if (fd >= 0) ::close(fd);
        fds.clear();
    };
    auto fdFor = [&](const QString& name) {
        auto it = fds.find(name);
        if (it != fds.end()) return it->second;
        const int fd =
            ::open(QFile::encodeName(QDir(directory).filePath(name)).constData(), O_RDWR | O_CLOEXEC);
        fds.emplace(name, fd);
        return fd;
    };
    auto cannotReset = [&](const QString& name, int err) {
        closeAll();
        return Error(QStringLiteral("Die Datei %1 kann nicht zurückgesetzt werden: %2.").arg(name, reason(err)));
    };
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
        const int fd = fdFor(it->name);
        if (fd < 0) continue;
        qint64 done = 0;
        while (done < it->bytes.size()) {
            const ssize_t n = files::sys::pwrite(fd, it->bytes.constData() + done, size_t(it->bytes.size() - done),
                                                 it->offset + done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw cannotReset(it->name, n == 0 ? ENOSPC : errno);
            done += n;
        }
    }
    for (const auto& [name, length] : lengths) {
        const int fd = fdFor(name);
        if (fd >= 0 && files::sys::ftruncate(fd, length) != 0) throw cannotReset(name, errno);
    }
    for (const auto& [name, fd] : fds) {
        if (fd >= 0 && files::sys::fsync(fd, Op::SyncData) != 0) throw cannotReset(name, errno);
    }
    closeAll();
    for (const QString& name : created) {
        const QString createdPath = QDir(directory).filePath(name);
        if (QFileInfo::exists(createdPath) && files::sys::unlink(createdPath) != 0)
            throw Error(QStringLiteral("Die Datei %1 einer zurückgenommenen Änderung kann nicht entfernt werden: %2.")
                            .arg(createdPath, reason(errno)));
        if (!QFileInfo::exists(createdPath)) result.removedFiles << name;
        (void)files::sys::syncFolder(QFileInfo(createdPath).absolutePath());
    }
    result.rolledBack = !undo.empty() || !lengths.empty() || !created.isEmpty();
    if (!result.rolledBack) result.label.clear();
    // Undone: now the journal must go, or be made void where it cannot go, before anything else is
    // written (the next recovery would otherwise undo that as well).
    if (files::sys::unlink(path) == 0) {
        (void)files::sys::syncFolder(directory);
        return result;
    }
    const int unlinkErr = errno;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    const bool voided = fd >= 0 && files::sys::ftruncate(fd, 0) == 0 && files::sys::fdatasync(fd, Op::SyncJournal) == 0;
    const int voidErr = errno;
    if (fd >= 0) ::close(fd);
    if (!voided)
        throw Error(QStringLiteral("Das Journal %1 kann weder entfernt (%2) noch geleert werden (%3).")
                        .arg(path, reason(unlinkErr), reason(voidErr)));
    return result;
}

// ---- Journal

QString Journal::fileName() {
    return QStringLiteral("orbantis.journal");
}

Journal::Journal(const QString& directory, bool readOnly)
    : impl_(std::make_unique<JournalImpl>(directory, FolderLock::forDirectory(directory, readOnly), readOnly)) {}
Journal::~Journal() = default;

std::shared_ptr<Journal> Journal::forDirectory(const QString& directory, bool readOnly) {
    const QString dir = FolderLock::canonicalDirectory(directory);
    std::lock_guard lock(registryMutex);
    auto& slot = registry()[dir];
    if (auto existing = slot.lock()) {
        if (existing->impl().readOnly() && !readOnly)
            throw Error(QStringLiteral("Der Datenordner %1 ist in diesem Programm nur zum Lesen geöffnet.")
                            .arg(QDir::toNativeSeparators(dir)));
        return existing;
    }
    // The shared write lock first (the journal's constructor waits for it): a journal seen while it
    // is held was left by a transaction that died, never by one going on in another program.
    std::shared_ptr<Journal> journal(new Journal(dir, readOnly));
    if (readOnly) {
        // A reader changes nothing: a change left unfinished is undone by the next program that
        // writes, and until then the tables are not in a state worth reading.
        QFile leftover(JournalImpl::journalPath(dir));
        if (leftover.exists() && leftover.size() > 0)
            throw Error(QStringLiteral("Im Datenordner %1 liegt eine nicht abgeschlossene Änderung (%2). Bitte "
                                       "starten Sie das Programm einmal auf diesem Ordner; es nimmt sie zurück.")
                            .arg(QDir::toNativeSeparators(dir), fileName()));
    } else {
        journal->impl().setRecoveredAtOpen(JournalImpl::recoverFile(dir, false));
    }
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
        return JournalImpl::recoverFile(dir, false).rolledBack;
    }
    journal = forDirectory(dir);
    return journal->impl().recoveredAtOpen().rolledBack;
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
void Journal::describe(const QString& label) {
    impl_->recordLabel(label);
}
void Journal::willCreate(const QString& path) {
    // The folder the file goes into exists already; its canonical name is compared with the journal's.
    const QFileInfo info(path);
    const QString folder = FolderLock::canonicalDirectory(info.absolutePath());
    const QString relative = QDir(impl_->directory()).relativeFilePath(QDir(folder).filePath(info.fileName()));
    impl_->recordCreatedFile(relative);
}
const Recovery& Journal::recovery() const {
    return impl_->recoveredAtOpen();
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
    done_ = true; // a failed commit has rolled back already
    journal_->commit();
}

} // namespace dbf
