/*
 * Creates, checks and restores zip backups of a data folder through libarchive. createBackup lists
 * the folder's files and streams each in fixed pieces into the zip while hashing it with SHA-256.
 * It then appends a JSON manifest of names, sizes and sums as the last entry. checkBackup and
 * restoreBackup share unpackAndCheck: it unpacks into an empty folder, compares every file with
 * the manifest both ways, and opens and reads every top-level table. Failures travel as Stop
 * exceptions; each public function catches them and turns them into an Outcome through fail.
 * Restore swaps folders by renaming them.
 */
#include "backup/archive.h"

#include "dbf/error.h"
#include "dbf/field.h"
#include "dbf/folderlock.h"
#include "dbf/journal.h"
#include "dbf/repair.h"
#include "dbf/table.h"
#include "files/oserror.h"
#include "files/outputfile.h"
#include "store/folderclaim.h"
#include "text/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef ORBANTIS_VERSION
// This fallback text is written as the version into the manifest and the outcome when the build
// defines no version.
#define ORBANTIS_VERSION "unbekannt"
#endif

namespace backup {

namespace {

// Files are read, hashed, compressed and unpacked in pieces of this size, whatever their size.
constexpr qint64 PieceSize = qint64(1) << 20;
// The manifest of even a folder with a hundred thousand files is a few megabytes; more is no manifest.
constexpr qint64 ManifestLimit = qint64(64) << 20;
// The check and the restore tell their progress in thousandths: unpacking is most of the work, the
// reading of the tables the rest.
constexpr qint64 Scale = 1000;
// Unpacking fills 0–800 of the 1000 steps, and the table reads fill 800–1000. For example, with
// half the archive read, the report is 400.
constexpr qint64 UnpackShare = 800;

// Why the work stopped: a German message, the damaged file where there is one, or the user's cancel.
struct Stop {
    // An empty file means the stop concerns no particular file; cancelled is true only for the
    // user's cancel.
    explicit Stop(QString m, QString f = {}, bool c = false)
        : message(std::move(m)), file(std::move(f)), cancelled(c) {}
    QString message;
    QString file;
    bool cancelled = false;
};

[[noreturn]] void cancel() {
    throw Stop(QStringLiteral("Abgebrochen."), {}, true);
}

// The file travels with the message, so the outcome can name the damaged entry separately.
[[noreturn]] void damaged(const QString& file, const QString& why) {
    throw Stop{QStringLiteral("Die Sicherung ist beschädigt: %1 – %2").arg(file, why), file, false};
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// canonicalFilePath is empty for a path that does not exist yet, such as a new target folder. The
// cleaned absolute path is used instead, so both kinds can be compared.
QString canonicalOrAbsolute(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The added slash keeps a sibling from matching. For example, "/data2" is not inside "/data", but
// "/data/x" and "/data" itself are.
bool inside(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Files of the folder that are no data: caches, locks, the journal of a transaction (a backup is
// only taken when none runs), the hidden temporary files of outputs being written.
bool skipped(const QString& relative) {
    const QString name = relative.section(QLatin1Char('/'), -1);
    // Order caches and hidden .tmp files are skipped at any depth.
    if (name.endsWith(QLatin1String(".order"), Qt::CaseInsensitive)) return true;
    if (name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".tmp"))) return true;
    // The lock, journal and manifest names are skipped only at the top level; a file of the same
    // name in a subfolder is backed up. Case is ignored.
    if (relative.contains(QLatin1Char('/'))) return false;
    return name.compare(dbf::FolderLock::fileName(), Qt::CaseInsensitive) == 0 ||
           name.compare(dbf::Journal::fileName(), Qt::CaseInsensitive) == 0 ||
           name.compare(manifestName, Qt::CaseInsensitive) == 0;
}

// A name from an archive that may be unpacked: relative, below the folder, no trick.
bool safeName(const QString& name) {
    // Refuses absolute names, backslashes, colons and NUL characters, so no entry can name a drive
    // or a path outside the target.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    // An empty part catches "a//b" and a trailing slash. Any "." or ".." part is refused, so
    // "../x" and "a/../../x" cannot climb out of the folder.
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString& p : parts)
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..")) return false;
    return true;
}

// For example, "kunden.dbf" counts, but "alt/kunden.dbf" does not, and neither does "notiz.txt".
bool isTopLevelTable(const QString& relative) {
    return !relative.contains(QLatin1Char('/')) &&
           relative.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive);
}

QString archiveError(archive* a) {
    const char* s = archive_error_string(a);
    return s ? QString::fromLocal8Bit(s) : QStringLiteral("unbekannter Fehler");
}

// SHA-256 through OpenSSL, which uses the processor's SHA instructions where there are any: the
// sums of a folder of a gigabyte cost a fraction of a second instead of most of the backup's time.
class Sha256 {
public:
    // A context that cannot be created or initialised stops the work with a message, rather than
    // producing wrong sums.
    Sha256() : ctx_(EVP_MD_CTX_new()) {
        if (!ctx_ || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1)
            throw Stop(QStringLiteral("Die Prüfsummen (SHA-256) können nicht berechnet werden."));
    }
    ~Sha256() { EVP_MD_CTX_free(ctx_); }
    // Copying is deleted so that each digest context is freed exactly once.
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void add(const char* data, qint64 length) { EVP_DigestUpdate(ctx_, data, size_t(length)); }
    // The sum in lower-case hex.
    QByteArray hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(ctx_, digest, &length);
        return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
    }

private:
    EVP_MD_CTX* ctx_;
};

// These deleters let unique_ptr free archives and entries on every exit path, including a thrown
// Stop.
struct ArchiveWriteDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct ArchiveReadDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct EntryDeleter {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// This is libarchive's write callback. A short write or a failed output returns -1, which
// libarchive treats as a write error. The reason is kept in the output file, so callers prefer
// out.error() when it has failed.
la_ssize_t writeToOutput(archive*, void* client, const void* buffer, size_t length) {
    auto* out = static_cast<files::OutputFile*>(client);
    if (out->write(static_cast<const char*>(buffer), qint64(length)) != qint64(length) || out->failed())
        return -1;
    return la_ssize_t(length);
}

// Each file is written as a regular entry with a UTF-8 name, its size and its modification time in
// whole seconds. Permission 0644 is set because the source file's mode is not recorded.
void writeEntry(archive* a, const QString& name, qint64 size, qint64 mtime) {
    std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
    const QByteArray utf8 = name.toUtf8();
    archive_entry_set_pathname_utf8(entry.get(), utf8.constData());
    archive_entry_set_size(entry.get(), size);
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_mtime(entry.get(), time_t(mtime), 0);
    if (archive_write_header(a, entry.get()) != ARCHIVE_OK)
        throw Stop{QStringLiteral("%1 kann nicht in die Sicherung geschrieben werden: %2")
                       .arg(name, archiveError(a))};
}

void writeData(archive* a, const char* data, qint64 length, const QString& name) {
    // archive_write_data may take fewer bytes than offered, so the rest is offered again until all
    // is written. A result of zero or less stops the work.
    while (length > 0) {
        const la_ssize_t n = archive_write_data(a, data, size_t(length));
        if (n <= 0)
            throw Stop{QStringLiteral("%1 kann nicht in die Sicherung geschrieben werden: %2")
                           .arg(name, archiveError(a))};
        data += n;
        length -= n;
    }
}

// Opens one table of an unpacked backup as the program does and reads every record and every memo
// it points to. Throws Stop naming the table.
void checkTable(const QString& path, const QString& name, const std::function<void()>& tick) {
    // The file header is checked before the table is opened. An unreadable or cut file is reported
    // with the problem text from the check.
    const dbf::TableCheck head = dbf::checkTableFile(path);
    if (!head.readable || head.cut) damaged(name, head.problem);
    // Any dbf error while opening or reading is turned into a damage report naming this table.
    try {
        dbf::Table table(path);
        table.setReadOnly(true);
        table.open();
        // The memo fields are found once by their index, so each record reads only those.
        std::vector<int> memos;
        for (int i = 0; i < int(table.fields().size()); ++i)
            if (table.fields()[size_t(i)].type == dbf::FieldType::Memo) memos.push_back(i);
        const int count = table.recordCount();
        for (int recNo = 1; recNo <= count; ++recNo) {
            if (!table.goTo(recNo))
                damaged(name, QStringLiteral("Datensatz %1 kann nicht gelesen werden.").arg(recNo));
            for (int m : memos)
                (void)table.field(m).text();
            // The mask calls tick once every 4096 records, for example at records 4096 and 8192.
            if ((recNo & 4095) == 0) tick();
        }
    } catch (const dbf::Error& e) {
        damaged(name, e.message());
    }
}

struct FileRecord {
    qint64 size = 0;
    QByteArray sha256; // hex
};

// Unpacks the archive into the empty folder `into`, checks every file against the manifest and
// every table, and fills the outcome's summary. Throws Stop.
void unpackAndCheck(const QString& archivePath, const QString& into, Outcome& o, const Progress& progress) {
    // Fills found with the size and hash of each unpacked file, and the manifest bytes in memory.
    // Then it checks both against each other. Only after that are the tables read.
    const QFileInfo archiveInfo(archivePath);
    if (!archiveInfo.isFile())
        throw Stop{QStringLiteral("Die Sicherung %1 ist nicht da.").arg(native(archivePath))};
    // The floor of 1 keeps the division in the progress from dividing by zero for an empty archive
    // file.
    const qint64 archiveSize = std::max<qint64>(1, archiveInfo.size());
    // Values above Scale are capped. A progress callback that returns false cancels the work.
    auto report = [&](qint64 done) {
        if (progress && !progress(std::min(done, Scale), Scale)) cancel();
    };

    std::unique_ptr<archive, ArchiveReadDeleter> a(archive_read_new());
    archive_read_support_format_zip(a.get());
    const QByteArray fileName = QFile::encodeName(archivePath);
    if (archive_read_open_filename(a.get(), fileName.constData(), size_t(PieceSize)) != ARCHIVE_OK)
        throw Stop{QStringLiteral("Die Sicherung %1 kann nicht gelesen werden: %2")
                       .arg(native(archivePath), archiveError(a.get()))};

    std::map<QString, FileRecord> found;
    QByteArray manifest;
    std::vector<char> buffer(static_cast<size_t>(PieceSize));
    const QDir target(into);
    QString lastName;
    for (;;) {
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        // A broken header is named after the file read last: the damage lies behind it.
        if (r != ARCHIVE_OK)
            damaged(lastName.isEmpty() ? native(archivePath) : lastName, archiveError(a.get()));
        const char* rawName = archive_entry_pathname_utf8(entry);
        if (!rawName) rawName = archive_entry_pathname(entry);
        const QString name = rawName ? QString::fromUtf8(rawName) : QString();
        lastName = name;
        // Directory entries are skipped; the folders are created from the file paths below.
        if (archive_entry_filetype(entry) == AE_IFDIR) continue;
        if (!safeName(name))
            damaged(name.isEmpty() ? native(archivePath) : name,
                    QStringLiteral("ein Name, der nicht in den Datenordner gehört."));
        if (archive_entry_filetype(entry) != AE_IFREG)
            damaged(name, QStringLiteral("keine gewöhnliche Datei."));
        // The manifest is kept in memory only and never unpacked. The size check after each piece
        // refuses it once it passes 64 MiB.
        if (name == manifestName) {
            for (;;) {
                const la_ssize_t n = archive_read_data(a.get(), buffer.data(), buffer.size());
                if (n < 0) damaged(name, archiveError(a.get()));
                if (n == 0) break;
                manifest.append(buffer.data(), qsizetype(n));
                if (manifest.size() > ManifestLimit) damaged(name, QStringLiteral("zu groß."));
            }
            continue;
        }
        // A second entry with the same name would overwrite the first file and its record, so it
        // counts as damage.
        if (found.count(name)) damaged(name, QStringLiteral("doppelt enthalten."));
        const QString path = target.filePath(name);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw Stop{QStringLiteral("Der Ordner für %1 kann nicht angelegt werden.").arg(native(path))};
        files::OutputFile out(path, files::OutputFile::Replace::Never);
        if (!out.begin()) throw Stop{out.error()};
        Sha256 hash;
        qint64 size = 0;
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer.data(), buffer.size());
            if (n < 0) damaged(name, archiveError(a.get()));
            if (n == 0) break;
            hash.add(buffer.data(), qint64(n));
            out.write(buffer.data(), qint64(n));
            if (out.failed()) throw Stop{out.error()};
            size += n;
            // Progress follows the bytes of the archive read so far, not the unpacked sizes. For
            // example, 30 MB of a 60 MB archive gives 30 × 800 / 60 = 400.
            report(archive_filter_bytes(a.get(), -1) * UnpackShare / archiveSize);
        }
        if (!out.commit()) throw Stop{out.error()};
        found[name] = {size, hash.hex()};
    }

    if (manifest.isEmpty())
        damaged(manifestName, QStringLiteral("fehlt; ohne sie lässt sich die Sicherung nicht prüfen."));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(manifest, &parseError);
    const QJsonObject root = doc.object();
    // A manifest that is not JSON, or has no "dateien" array, cannot be compared with the files.
    if (parseError.error != QJsonParseError::NoError || !root.value(QStringLiteral("dateien")).isArray())
        damaged(manifestName, QStringLiteral("nicht lesbar."));
    // A missing version gives an empty string and a missing time an invalid date; summaryText
    // leaves both out.
    o.version = root.value(QStringLiteral("version")).toString();
    o.time = QDateTime::fromString(root.value(QStringLiteral("zeit")).toString(), Qt::ISODate);

    std::map<QString, FileRecord> listed;
    qint64 tableBytes = 0;
    for (const auto& v : root.value(QStringLiteral("dateien")).toArray()) {
        const QJsonObject f = v.toObject();
        const QString name = f.value(QStringLiteral("name")).toString();
        // A missing size becomes -1, which never equals a real size, so that file is reported with
        // its actual size against -1.
        FileRecord rec{qint64(f.value(QStringLiteral("groesse")).toDouble(-1)),
                       f.value(QStringLiteral("sha256")).toString().toLatin1()};
        const auto it = found.find(name);
        if (it == found.end()) damaged(name, QStringLiteral("fehlt in der Sicherung."));
        if (it->second.size != rec.size)
            damaged(name, QStringLiteral("%1 statt %2 Bytes.").arg(it->second.size).arg(rec.size));
        if (it->second.sha256 != rec.sha256)
            damaged(name, QStringLiteral("der Inhalt stimmt nicht mit der Prüfsumme überein."));
        listed[name] = rec;
        o.bytes += rec.size;
        if (isTopLevelTable(name)) tableBytes += rec.size;
    }
    for (const auto& [name, rec] : found)
        if (!listed.count(name)) damaged(name, QStringLiteral("steht nicht im Verzeichnis der Sicherung."));
    o.files = int(listed.size());

    // Every table opened and read as the program would; progress by the tables' bytes.
    qint64 tablesDone = 0;
    // Only top-level tables are read, in name order, since the map is sorted.
    for (const auto& [name, rec] : listed) {
        if (!isTopLevelTable(name)) continue;
        const qint64 before = tablesDone;
        // tick reports the share reached before the current table, so the bar holds still during a
        // long table. Each call still gives the callback a chance to cancel.
        auto tick = [&] {
            report(UnpackShare + (before * (Scale - UnpackShare)) / std::max<qint64>(1, tableBytes));
        };
        checkTable(target.filePath(name), name, tick);
        tablesDone += rec.size;
        ++o.tables;
        // For example, with 1000 table bytes of which 500 are done, the report is 800 + 500 × 200
        // / 1000 = 900.
        report(UnpackShare + (tablesDone * (Scale - UnpackShare)) / std::max<qint64>(1, tableBytes));
    }
}

// The counts already filled in before the stop are kept in the returned outcome.
Outcome fail(Outcome o, const Stop& s) {
    o.ok = false;
    o.cancelled = s.cancelled;
    o.error = s.message;
    o.damagedFile = s.file;
    return o;
}

// Syncing the directory itself makes new entries and renames in it durable. Any failure to open or
// sync it is ignored.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

// Lists regular and hidden files in all subfolders as paths relative to the folder, skips links
// and non-data files, and sorts the list, so the archive order is the same for the same folder.
QStringList backupFiles(const QString& folder) {
    QStringList names;
    const QDir dir(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink()) continue; // what a link names is not the folder's own
        const QString relative = dir.relativeFilePath(path);
        if (!skipped(relative)) names << relative;
    }
    names.sort();
    return names;
}

// The target may not lie inside the data folder, since the backup would then read its own growing
// file.
Outcome createBackup(const QString& folder, const QString& target, const Progress& progress) {
    Outcome o;
    try {
        if (!QFileInfo(folder).isDir())
            throw Stop{QStringLiteral("Der Datenordner %1 ist nicht da.").arg(native(folder))};
        const QString dir = canonicalOrAbsolute(folder);
        if (inside(canonicalOrAbsolute(QFileInfo(target).absolutePath()), dir))
            throw Stop{
                QStringLiteral("Die Sicherung kann nicht in den Datenordner %1 selbst geschrieben werden; "
                               "bitte wählen Sie einen Ordner außerhalb, am besten auf einem anderen "
                               "Datenträger.")
                    .arg(native(dir))};

        // From here until the last file is read no transaction of any program runs in the folder.
        std::shared_ptr<dbf::Journal> journal;
        try {
            // While the journal object is held, no transaction runs in the folder. If one is
            // already active, the backup is refused rather than taking half-written files.
            journal = dbf::Journal::forDirectory(dir, true);
        } catch (const dbf::Error& e) {
            throw Stop{e.message()};
        }
        if (journal->active())
            throw Stop{
                QStringLiteral("Eine Änderung der Daten ist noch nicht abgeschlossen; bitte sichern Sie "
                               "danach.")};

        const QStringList names = backupFiles(dir);
        qint64 total = 0;
        // The total is summed before writing, so the progress can report done bytes against it.
        for (const QString& n : names)
            total += QFileInfo(QDir(dir).filePath(n)).size();

        files::OutputFile out(target);
        if (!out.begin()) throw Stop{out.error()};
        std::unique_ptr<archive, ArchiveWriteDeleter> a(archive_write_new());
        archive_write_set_format_zip(a.get());
        // Fast compression: a backup must be quick enough to be made, and tables of blanks shrink well.
        archive_write_set_format_option(a.get(), "zip", "compression-level", "1");
        // Blocks of one piece each, and a last block of 1 byte, so the final block is written
        // without padding.
        archive_write_set_bytes_per_block(a.get(), int(PieceSize));
        archive_write_set_bytes_in_last_block(a.get(), 1);
        if (archive_write_open(a.get(), &out, nullptr, writeToOutput, nullptr) != ARCHIVE_OK)
            throw Stop{out.failed() ? out.error() : archiveError(a.get())};

        QJsonArray listed;
        std::vector<char> buffer(static_cast<size_t>(PieceSize));
        qint64 done = 0;
        for (const QString& name : names) {
            QFile f(QDir(dir).filePath(name));
            if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                throw Stop{QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2")
                               .arg(native(f.fileName()), f.errorString())};
            // The size when it is opened is what is taken: the shared lock keeps transactions out.
            const qint64 size = f.size();
            writeEntry(a.get(), name, size, QFileInfo(f).lastModified().toSecsSinceEpoch());
            Sha256 hash;
            qint64 left = size;
            // Exactly the size found at opening is read. Data added later is ignored, and a file
            // that has shrunk stops the backup.
            while (left > 0) {
                const qint64 n = f.read(buffer.data(), std::min<qint64>(left, PieceSize));
                if (n <= 0)
                    throw Stop{QStringLiteral("Die Datei %1 kann nicht ganz gelesen werden: %2")
                                   .arg(native(f.fileName()),
                                        n < 0 ? f.errorString() : QStringLiteral("sie wurde kürzer"))};
                hash.add(buffer.data(), n);
                writeData(a.get(), buffer.data(), n, name);
                left -= n;
                done += n;
                if (progress && !progress(done, total)) cancel();
            }
            listed.append(QJsonObject{{QStringLiteral("name"), name},
                                      {QStringLiteral("groesse"), double(size)},
                                      {QStringLiteral("sha256"), QString::fromLatin1(hash.hex())}});
            o.bytes += size;
            ++o.files;
        }

        o.version = QStringLiteral(ORBANTIS_VERSION);
        o.time = text::now();
        const QByteArray manifest =
            QJsonDocument(QJsonObject{{QStringLiteral("programm"), QStringLiteral("orbantis")},
                                      {QStringLiteral("version"), o.version},
                                      {QStringLiteral("zeit"),
                                       o.time.toOffsetFromUtc(o.time.offsetFromUtc()).toString(Qt::ISODate)},
                                      {QStringLiteral("ordner"), QFileInfo(dir).fileName()},
                                      {QStringLiteral("dateien"), listed}})
                .toJson(QJsonDocument::Indented);
        // The manifest comes last, after every file's sum is known.
        writeEntry(a.get(), manifestName, manifest.size(), o.time.toSecsSinceEpoch());
        writeData(a.get(), manifest.constData(), manifest.size(), manifestName);
        if (archive_write_close(a.get()) != ARCHIVE_OK)
            throw Stop{out.failed() ? out.error() : archiveError(a.get())};
        // Freeing the archive before commit makes sure nothing is still being written to the
        // output when it is committed.
        a.reset();
        if (!out.commit()) throw Stop{out.error()};
        o.ok = true;
        return o;
    } catch (const Stop& s) {
        return fail(o, s);
    }
}

// The scratch folder and everything unpacked into it are removed when scratch goes out of scope.
// ok is only set once the whole check has passed.
Outcome checkBackup(const QString& archive, const Progress& progress) {
    Outcome o;
    QTemporaryDir scratch(QDir::temp().filePath(QStringLiteral("orbantis-pruefung-XXXXXX")));
    if (!scratch.isValid()) {
        o.error = QStringLiteral("Für die Prüfung kann kein Arbeitsordner angelegt werden: %1")
                      .arg(scratch.errorString());
        return o;
    }
    try {
        unpackAndCheck(archive, scratch.path(), o, progress);
        o.ok = true;
        return o;
    } catch (const Stop& s) {
        return fail(o, s);
    }
}

// Unpacks and checks the backup in a new sibling folder first. Only after that does it rename the
// existing folder aside and move the new one into its place. Any failure before the swap leaves
// the existing folder as it was.
Outcome restoreBackup(const QString& archive, const QString& folder, const Progress& progress) {
    Outcome o;
    const QString targetPath = canonicalOrAbsolute(folder);
    const QFileInfo targetInfo(targetPath);
    const bool exists = targetInfo.exists();
    if (exists && !targetInfo.isDir()) {
        o.error = QStringLiteral("%1 ist kein Ordner.").arg(native(targetPath));
        return o;
    }
    // The folder stays claimed until the restored one stands in its place: no program may start on
    // it meanwhile, and none may run on it now.
    std::unique_ptr<store::FolderClaim> claim;
    if (exists) {
        try {
            // The claim fails if another program holds the folder, and the restore stops before
            // anything is unpacked.
            claim = std::make_unique<store::FolderClaim>(targetPath);
        } catch (const dbf::Error& e) {
            o.error = QStringLiteral("Die Sicherung wird nicht wiederhergestellt: %1").arg(e.message());
            return o;
        }
    }
    const QString parent = targetInfo.absolutePath();
    // The same stamp names both the new folder and the kept old one, so the two belong together.
    const QString stamp = text::now().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString fresh =
        QDir(parent).filePath(targetInfo.fileName() + QStringLiteral(".Wiederherstellung-") + stamp);
    // An existing folder of that name is never reused; unpacking needs an empty one.
    if (QFileInfo::exists(fresh) || !QDir().mkdir(fresh)) {
        o.error = QStringLiteral("Der Ordner %1 für die Wiederherstellung kann nicht angelegt werden.")
                      .arg(native(fresh));
        return o;
    }
    try {
        unpackAndCheck(archive, fresh, o, progress);
    } catch (const Stop& s) {
        // The partly unpacked folder is removed; the existing data folder has not been touched.
        QDir(fresh).removeRecursively();
        return fail(o, s);
    }
    // The unpacked files' directory entries are made durable before the rename makes them the live
    // folder.
    syncFolder(fresh);

    const QByteArray targetName = QFile::encodeName(targetPath);
    if (exists) {
        const QString kept = targetPath + QStringLiteral(".vor-Wiederherstellung-") + stamp;
        // If a kept folder of that name already exists, the restore stops instead of overwriting
        // it. errno is read at once, before other calls can change it.
        if (QFileInfo::exists(kept) ||
            ::rename(targetName.constData(), QFile::encodeName(kept).constData()) != 0) {
            const int err = errno;
            QDir(fresh).removeRecursively();
            o.error = QStringLiteral("Der Ordner %1 kann nicht in %2 umbenannt werden: %3")
                          .arg(native(targetPath), native(kept), files::osErrorText(err));
            return o;
        }
        o.kept = kept;
    }
    if (::rename(QFile::encodeName(fresh).constData(), targetName.constData()) != 0) {
        const int err = errno;
        // The old folder is renamed back to its place, and kept is cleared because it no longer
        // stands aside.
        if (exists) (void)::rename(QFile::encodeName(o.kept).constData(), targetName.constData());
        o.error =
            QStringLiteral("Der wiederhergestellte Ordner %1 kann nicht an die Stelle von %2 treten: %3")
                .arg(native(fresh), native(targetPath), files::osErrorText(err));
        o.kept.clear();
        return o;
    }
    // Syncing the parent makes both renames durable.
    syncFolder(parent);
    o.ok = true;
    return o;
}

// Builds one German sentence. It starts with the file count and the total size in SI units, then
// adds the tables checked, the backup time and the version when each is present, and ends with a
// full stop.
QString summaryText(const Outcome& o) {
    const QLocale german(QLocale::German, QLocale::Germany);
    QString s = QStringLiteral("%1 Dateien (%2)")
                    .arg(o.files)
                    .arg(german.formattedDataSize(o.bytes, 1, QLocale::DataSizeSIFormat));
    if (o.tables > 0) s += QStringLiteral(", %1 Tabellen geprüft").arg(o.tables);
    if (o.time.isValid())
        s += QStringLiteral(", Sicherung vom %1")
                 .arg(german.toString(o.time, QStringLiteral("dd.MM.yyyy HH:mm")));
    if (!o.version.isEmpty()) s += QStringLiteral(" (Version %1)").arg(o.version);
    return s + QLatin1Char('.');
}

} // namespace backup
