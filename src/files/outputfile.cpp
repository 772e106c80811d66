/*
 * Writes program outputs so that a target is either replaced whole or left untouched.
 * outputRefusal checks the target first, and OutputFile::begin repeats that check and creates a
 * hidden temporary file beside the resolved target. Writes through QIODevice reach writeData,
 * which loops over sys::write and keeps the first failure in error_. commit then syncs and closes
 * the file and moves it into place, by rename or, under Replace::Never, by link. The destructor
 * and discard remove a temporary file that was not committed, and writeFile and copyFile wrap the
 * sequence begin, write, commit.
 */
#include "outputfile.h"

#include "datafolder.h"
#include "oserror.h"
#include "syscalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The file an output to target replaces: a link is followed to the file it names.
QString resolvedTarget(const QString& target) {
    // A link is followed so that the rename replaces the file it names, not the link. A dangling
    // link has an empty canonical path, so the link's own cleaned absolute path is used instead.
    const QFileInfo info(target);
    if (info.isSymLink()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty()) return canonical;
    }
    return QDir::cleanPath(info.absoluteFilePath());
}

} // namespace

// The checks run in this order: empty name, data folder, a folder as target, a missing parent
// folder, then for an existing file its kind, the Never rule and write permission. A target that
// does not exist yet passes once its folder exists.
QString outputRefusal(const QString& target, OutputFile::Replace replace) {
    if (target.trimmed().isEmpty()) return QStringLiteral("Es wurde kein Dateiname angegeben.");
    const QString refusal = dataFolderRefusal(target);
    if (!refusal.isEmpty()) return refusal;
    const QString path = resolvedTarget(target);
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("„%1“ ist ein Ordner; bitte geben Sie einen Dateinamen an.").arg(native(target));
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("Der Ordner „%1“ ist nicht vorhanden.").arg(native(info.absolutePath()));
    struct stat st {};
    // stat fails for a file that is not there yet, which is no refusal. stat follows links, so a
    // link to a device is refused as no regular file.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return QStringLiteral("„%1“ ist keine gewöhnliche Datei und wird nicht überschrieben.").arg(native(target));
        if (replace == OutputFile::Replace::Never)
            return QStringLiteral("Die Datei „%1“ ist bereits vorhanden und wird nicht überschrieben.")
                .arg(native(target));
        if (::access(QFile::encodeName(path).constData(), W_OK) != 0)
            return QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2.")
                .arg(native(target), osErrorText(errno));
    }
    return {};
}

OutputFile::OutputFile(QString target, Replace replace) : target_(std::move(target)), replace_(replace) {}

OutputFile::~OutputFile() {
    removeTemporary();
}

bool OutputFile::begin() {
    error_.clear();
    const QString refusal = outputRefusal(target_, replace_);
    if (!refusal.isEmpty()) {
        error_ = refusal;
        return false;
    }
    writePath_ = resolvedTarget(target_);
    const QFileInfo info(writePath_);
    // Beside the target, so the rename stays on one file system; hidden, so nobody opens it by mistake.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        // Each try names the file after the target plus eight hex digits of a 32-bit random
        // number, e.g. ".rechnung.pdf.0003fa91.tmp". O_EXCL makes a taken name fail with EEXIST,
        // the only error that leads to another of at most 100 tries.
        temporary_ = QDir(info.absolutePath())
                         .filePath(QStringLiteral(".%1.%2.tmp")
                                       .arg(info.fileName())
                                       .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0')));
        fd_ = ::open(QFile::encodeName(temporary_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        // errno is saved before the clearing and formatting below run.
        const int err = errno;
        temporary_.clear();
        error_ = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2.").arg(native(target_), osErrorText(err));
        return false;
    }
    // Unbuffered sends each QIODevice::write straight to writeData, so a failure is recorded at
    // once and not at a later flush.
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

void OutputFile::fail(const QString& what, int err) {
    // Only the first failure is kept, so the message names where things first went wrong.
    if (!error_.isEmpty()) return;
    error_ = QStringLiteral("Die Datei „%1“ %2: %3.").arg(native(target_), what, osErrorText(err));
}

qint64 OutputFile::writeData(const char* data, qint64 length) {
    if (fd_ < 0 || !error_.isEmpty()) return -1;
    qint64 done = 0;
    while (done < length) {
        // write may store fewer bytes than asked: the loop resumes at done, retries on EINTR and
        // counts a zero result as a full disk (ENOSPC).
        const ssize_t n = sys::write(fd_, data + done, size_t(length - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(QStringLiteral("wurde nicht vollständig geschrieben"), n == 0 ? ENOSPC : errno);
            return -1;
        }
        done += n;
    }
    return length;
}

bool OutputFile::commit() {
    if (fd_ < 0) {
        if (error_.isEmpty()) error_ = QStringLiteral("Die Datei „%1“ wurde nicht begonnen.").arg(native(target_));
        QIODevice::close();
        return false;
    }
    if (error_.isEmpty() && sys::fsync(fd_, sys::Op::SyncData) != 0)
        fail(QStringLiteral("konnte nicht auf den Datenträger geschrieben werden"), errno);
    const int closed = ::close(fd_);
    const int closeErr = errno;
    fd_ = -1;
    if (error_.isEmpty() && closed != 0)
        fail(QStringLiteral("konnte nicht auf den Datenträger geschrieben werden"), closeErr);
    QIODevice::close();
    if (!error_.isEmpty()) {
        removeTemporary();
        return false;
    }
    // A file that must never be replaced is linked into place, which fails when one appeared meanwhile.
    if (replace_ == Replace::Never) {
        // link fails with EEXIST when a file appeared at writePath_ since the check, so an
        // existing file is never replaced. The temporary name is removed in both cases, and on
        // success the data stays under the new name.
        if (::link(QFile::encodeName(temporary_).constData(), QFile::encodeName(writePath_).constData()) != 0) {
            fail(QStringLiteral("kann nicht angelegt werden"), errno);
            removeTemporary();
            return false;
        }
        removeTemporary();
    } else if (sys::rename(temporary_, writePath_) != 0) {
        fail(QStringLiteral("kann nicht an ihren Platz gelegt werden"), errno);
        removeTemporary();
        return false;
    }
    // Clearing the name keeps the destructor from unlinking it once the file is in place.
    temporary_.clear();
    // A folder sync failure returns false even though the target has already been replaced.
    if (sys::syncFolder(QFileInfo(writePath_).absolutePath()) != 0) {
        fail(QStringLiteral("wurde geschrieben, ihr Eintrag im Ordner aber nicht gesichert"), errno);
        return false;
    }
    return true;
}

void OutputFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    QIODevice::close();
    removeTemporary();
}

void OutputFile::removeTemporary() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.isEmpty()) {
        ::unlink(QFile::encodeName(temporary_).constData());
        temporary_.clear();
    }
}

bool writeFile(const QString& target, const QByteArray& bytes, QString* error, OutputFile::Replace replace) {
    OutputFile file(target, replace);
    bool ok = file.begin();
    if (ok) {
        file.write(bytes);
        ok = file.commit(); // a failed write is kept and reported here
    }
    if (!ok && error) *error = file.error();
    return ok;
}

bool copyFile(const QString& source, const QString& target, QString* error, OutputFile::Replace replace) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2.")
                         .arg(native(source), osErrorText(errno));
        return false;
    }
    OutputFile out(target, replace);
    if (!out.begin()) {
        if (error) *error = out.error();
        return false;
    }
    QByteArray chunk;
    // The source is read in 1 MiB pieces (1 << 20). An empty piece before the end counts as a read
    // error and discards the output. A write failure ends the loop and is reported by commit.
    while (!in.atEnd() && !out.failed()) {
        chunk = in.read(1 << 20);
        if (chunk.isEmpty()) {
            out.discard();
            if (error) *error = QStringLiteral("Die Datei „%1“ kann nicht gelesen werden.").arg(native(source));
            return false;
        }
        out.write(chunk);
    }
    if (!out.commit()) {
        if (error) *error = out.error();
        return false;
    }
    return true;
}

} // namespace files
