/*
 * Opens each dBase table once per canonical path and shares that one object among all handles. It
 * parses the header and field descriptors, finds the memo file, and attaches both files to the
 * directory's journal so that a rollback makes everything be read again. Records are read and
 * written through a paged file. Every write or append keeps the built orders, the per-field
 * look-ups and a bitmap of deletion marks in step, then marks their disk caches stale. Orders and
 * look-ups are built on first use, either from a stamped cache file beside the table or by one
 * pass over all records that also gathers the deletion marks. Caches are written from the
 * destructor, and only when no journal is active and the file is writable.
 */
#include "tablefile.h"

#include "error.h"
#include "fieldcodec.h"
#include "journal.h"
#include "journalimpl.h"
#include "table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace dbf {

namespace {

// Guards the registry: acquire, isOpen and the destructor hold it around every look-up or change
// of a slot.
std::mutex registryMutex;
// Maps canonical paths to the shared file object. Weak pointers let the file close when its last
// holder lets go. The function-local static is created on first use.
std::map<QString, std::weak_ptr<TableFile>>& registry() {
    static std::map<QString, std::weak_ptr<TableFile>> r;
    return r;
}

// The memo file beside a table: same base name, ending .DBT in any case.
QString findMemoFile(const QString& tablePath) {
    const QFileInfo info(tablePath);
    const QDir dir = info.absoluteDir();
    const QString base = info.completeBaseName();
    // The exact upper- and lower-case names cost one existence check each, so they are tried
    // first. Only then is the whole directory listed, to find a mixed-case name such as
    // "Kunden.Dbt".
    for (const QString& candidate : {base + ".DBT", base + ".dbt"})
        if (dir.exists(candidate)) return dir.filePath(candidate);
    const QStringList all = dir.entryList(QDir::Files);
    for (const QString& name : all)
        if (name.compare(base + ".dbt", Qt::CaseInsensitive) == 0) return dir.filePath(name);
    // An empty path is returned when no memo file exists; readHeader turns that into an error only
    // for tables that have a memo field.
    return {};
}

// Always throws, so callers such as readHeader can use it in a switch default without a break or a
// value to return.
[[noreturn]] void damaged(const QString& path, const QString& why) {
    throw Error(QStringLiteral("Die Tabelle %1 ist beschädigt oder keine dBase-Datei: %2.").arg(path, why));
}

// What the stamp of a look-up's cache names as its key (the entries carry marks since "marked").
const QString LookupCacheKey = QStringLiteral("lookup marked");
// The cache of the deletion marks: its name and the key its stamp names.
const QString DeletedCacheName = QStringLiteral("*");
// Both names go into cachePath and cacheStamp, so changing either one makes every cache written
// with the old value unusable.
const QString DeletedCacheKey = QStringLiteral("deleted");

// The deletion marks gathered while a pass reads every record.
struct DeletedPass {
    // Rounds up to whole 64-bit words, all starting clear: 100 records need (100 + 63) / 64 = 2
    // words.
    explicit DeletedPass(int count) : bits((size_t(count) + 63) / 64, 0) {}
    void note(int recordNumber, const char* record) {
        // Record numbers are 1-based, so record 65 sets bit 0 of word 1. A '*' in a record's first
        // byte is its deletion mark.
        if (record[0] == '*') bits[size_t(recordNumber - 1) / 64] |= quint64(1) << ((recordNumber - 1) % 64);
    }
    std::vector<quint64> bits;
};

} // namespace

// ---- TableFile

std::shared_ptr<TableFile> TableFile::acquire(const QString& path, bool exclusive, bool readOnly) {
    // Returns the one shared object for a table's canonical path, creating it on the first
    // request. A later request may add an exclusive lock, but it may not ask to write a file that
    // was opened only for reading.
    const QFileInfo info(path);
    if (!info.exists()) throw Error(QStringLiteral("Die Tabelle %1 ist nicht vorhanden.").arg(path));
    // Two spellings of the same table, or a symlink to it, land in the same slot. This call needs
    // the file to exist, which is checked just above.
    const QString key = info.canonicalFilePath();
    std::lock_guard lock(registryMutex);
    // operator[] inserts an empty weak pointer for a new path, so the lock below yields null and a
    // new object is made.
    auto& slot = registry()[key];
    std::shared_ptr<TableFile> file = slot.lock();
    if (!file) {
        // Constructed while the registry mutex is held, so a second thread asking for the same
        // path waits instead of opening the file twice.
        file.reset(new TableFile(key, exclusive, readOnly));
        slot = file;
    } else if (file->readOnly_ && !readOnly) {
        // A handle that only reads may share a file opened for writing, not the other way round.
        throw Error(QStringLiteral("Die Tabelle %1 ist in diesem Programm nur zum Lesen geöffnet.").arg(path));
    } else if (exclusive) {
        // Another handle opened it shared: take the lock now.
        file->file_->lockExclusive();
        // The memo file gets the same exclusive lock as the table.
        if (file->memo_) file->memo_->file().lockExclusive();
    }
    // A shared (non-exclusive) request for a file opened exclusively keeps the existing lock,
    // since no branch above releases it.
    return file;
}

// A slot whose weak pointer has expired counts as closed, even before the destructor erases it.
bool TableFile::isOpen(const QString& canonicalPath) {
    std::lock_guard lock(registryMutex);
    const auto it = registry().find(canonicalPath);
    return it != registry().end() && !it->second.expired();
}

TableFile::TableFile(const QString& path, bool exclusive, bool readOnly, bool allowCut)
    : path_(path), readOnly_(readOnly), allowCut_(allowCut) {
    const QFileInfo info(path);
    dir_ = info.absolutePath();
    // There is one journal per directory, shared by every table in it. The table and memo files
    // are attached to its impl below.
    journal_ = Journal::forDirectory(dir_, readOnly);
    file_ = std::make_unique<PagedFile>(path, info.fileName());
    file_->open(exclusive, readOnly);
    // readHeader sets memo_ when the table has a memo field, which is why the memo can only be
    // opened after this call.
    readHeader();
    if (memo_) memo_->open(exclusive, readOnly);
    // Attaching happens only after both files are open and the header has been read.
    journal_->impl().attach(file_.get());
    if (memo_) journal_->impl().attach(&memo_->file());
    // The listener is keyed by this pointer, so the destructor can remove exactly this one.
    journal_->impl().addListener(this, [this] { afterRollback(); });
}

TableFile::~TableFile() {
    try {
        // Writes the stale caches of large orders, look-ups and deletion marks while the file and
        // the journal links are still in place.
        saveCaches();
    } catch (...) {
        // An order cache that cannot be written is built again next time.
    }
    journal_->impl().removeListener(this);
    journal_->impl().detach(file_.get());
    if (memo_) journal_->impl().detach(&memo_->file());
    std::lock_guard lock(registryMutex);
    auto it = registry().find(path_);
    // The slot is erased only when its pointer has expired: between the last release and this
    // point, acquire may already have stored a new object for the same path.
    if (it != registry().end() && it->second.expired()) registry().erase(it);
}

TableLevel TableFile::level() const {
    // Versions 0x8B and 0xCB mark level-4 memo tables. Every other accepted version, including
    // 0x03 and 0x83, counts as level 3.
    return version_ == 0x8B || version_ == 0xCB ? TableLevel::DBase4 : TableLevel::DBase3;
}

void TableFile::create(const QString& path, const FieldList& fields, TableLevel level) {
    // Writes a new empty table: the 32-byte header, one 32-byte descriptor per field, the 0x0D
    // terminator and a 0x1A end mark. It also creates an empty memo file when any field is a memo.
    if (fields.empty()) throw Error(QStringLiteral("Die Tabelle %1 braucht mindestens ein Feld.").arg(path));
    QSet<QString> names;
    // Starts at 1 for the deletion-mark byte that leads every record.
    int recordLength = 1;
    bool memo = false;
    for (const FieldDef& f : fields) {
        const QString name = f.name.toUpper();
        // Names are compared upper-cased, so "Name" and "NAME" count as duplicates. At most ten
        // characters fit the descriptor's name slot.
        if (name.isEmpty() || name.size() > 10 || names.contains(name))
            throw Error(QStringLiteral("Ungültiger oder doppelter Feldname \"%1\" in %2.").arg(f.name, path));
        names.insert(name);
        // A width of -1 marks an invalid definition and throws after the switch.
        int w = f.width;
        switch (f.type) {
        case FieldType::Character:
            if (w < 1 || w > 254) w = -1;
            break;
        case FieldType::Numeric:
        case FieldType::Float:
            // For example, width 5 allows at most 3 decimals, leaving room for a digit and the
            // point. Decimals 0 is allowed at any valid width.
            if (w < 1 || w > 20 || f.decimals < 0 || (f.decimals > 0 && f.decimals > w - 2)) w = -1;
            break;
        case FieldType::Date:
            // Date, logical and memo widths are fixed, whatever the definition says.
            w = 8;
            break;
        case FieldType::Logical:
            w = 1;
            break;
        case FieldType::Memo:
            w = 10;
            memo = true;
            break;
        }
        if (w < 0) throw Error(QStringLiteral("Ungültige Breite für das Feld %1 in %2.").arg(f.name, path));
        recordLength += w;
    }
    // The header keeps the record length in 16 bits.
    if (recordLength > 65535)
        throw Error(QStringLiteral("Die Sätze der Tabelle %1 wären zu lang.").arg(path));
    // For example, three fields give 32 + 96 + 1 = 129 bytes, the last of them being the 0x0D
    // terminator.
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    // One byte more than the header, for the 0x1A end mark that follows the empty record area.
    QByteArray out(headerLength + 1, '\0');
    // 0x03 without memo fields; with memo fields, 0x83 for level 3 or 0x8B for level 4. These are
    // the same bytes that level() and readHeader test.
    out[0] = char(memo ? (level == TableLevel::DBase4 ? 0x8B : 0x83) : 0x03);
    const QDate today = QDate::currentDate();
    // The year is stored as its offset from 1900, as readHeader reads it back. Bytes 4–7, the
    // record count, stay zero.
    out[1] = char(today.year() - 1900);
    out[2] = char(today.month());
    out[3] = char(today.day());
    qToLittleEndian<quint16>(quint16(headerLength), out.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), out.data() + 10);
    // The language-driver byte, which readHeader maps to a code page through
    // CodePage::forLanguageDriver.
    out[29] = char(0x57);
    int pos = 32;
    for (const FieldDef& f : fields) {
        const QByteArray name = f.name.toUpper().toLatin1();
        // The name is copied without a terminator; the zero-filled buffer supplies the padding of
        // the 11-byte name slot.
        std::memcpy(out.data() + pos, name.constData(), name.size());
        // The type byte is the FieldType value itself.
        out[pos + 11] = static_cast<char>(f.type);
        // Widths are worked out again here the same way as in the check above, because that loop's
        // w is not kept.
        int w = f.width, dec = 0;
        if (f.type == FieldType::Date) w = 8;
        if (f.type == FieldType::Logical) w = 1;
        if (f.type == FieldType::Memo) w = 10;
        if (isNumericType(f.type)) dec = f.decimals;
        out[pos + 16] = char(w);
        out[pos + 17] = char(dec);
        pos += 32;
    }
    out[headerLength - 1] = 0x0D;
    out[headerLength] = 0x1A;

    const QFileInfo info(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size())
        throw Error(
            QStringLiteral("Die Tabelle %1 kann nicht angelegt werden: %2").arg(path, file.errorString()));
    file.close();
    if (memo) {
        // The memo extension follows the case of the table's suffix: "kunden.dbf" gets ".dbt",
        // while "KUNDEN.DBF" gets ".DBT".
        const QString upper = info.completeSuffix() == info.completeSuffix().toLower() ? ".dbt" : ".DBT";
        MemoFile::create(info.absoluteDir().filePath(info.completeBaseName() + upper),
                         level == TableLevel::DBase4 ? MemoFile::Form::DBase4 : MemoFile::Form::DBase3);
    }
}

void TableFile::readHeader() {
    // Parses the header and descriptors into layout_ and defs_, takes the record count from the
    // file's length, and creates the memo file object without opening it. Called from the
    // constructor, and from afterRollback once those members are cleared.
    const qint64 size = file_->size();
    if (size < 32) damaged(path_, QStringLiteral("Datei kürzer als der Dateikopf"));
    char h[32];
    file_->read(0, h, 32);
    version_ = static_cast<unsigned char>(h[0]);
    switch (version_) {
    case 0x03:
    case 0x83:
    case 0x8B:
    case 0xCB:
    case 0x43:
    case 0x63:
        break;
    case 0x30:
    case 0x31:
        break; // tables of the later FoxPro family read like level 3 while they hold no memo
    default:
        // Any other first byte makes the file be rejected as not being a dBase table.
        damaged(path_, QStringLiteral("unbekannte Version 0x%1").arg(version_, 2, 16, QChar('0')));
    }
    int year = static_cast<unsigned char>(h[1]);
    // For example, byte 85 gives 1985, byte 125 gives 2025, and byte 5 gives 2005.
    year += year < 80 ? 2000 : 1900; // written as year - 1900; older programs wrote two digits
    lastUpdate_ = QDate(year, static_cast<unsigned char>(h[2]), static_cast<unsigned char>(h[3]));
    // The count the header states is clamped to the int range. It is kept only so touchHeader can
    // compare it; recordCount_ comes from the file length below.
    headerCount_ = static_cast<int>(std::min<quint32>(qFromLittleEndian<quint32>(h + 4), 0x7FFFFFFF));
    headerLength_ = qFromLittleEndian<quint16>(h + 8);
    recordLength_ = qFromLittleEndian<quint16>(h + 10);
    // A nonzero byte 28 says a production index belongs to the table; writeHeader clears it.
    mdxFlag_ = h[28] != 0;
    languageDriver_ = static_cast<unsigned char>(h[29]);
    cp_ = &CodePage::get(CodePage::forLanguageDriver(languageDriver_));
    if (recordLength_ < 1) damaged(path_, QStringLiteral("Satzlänge 0"));
    // The header must hold at least the 32 fixed bytes plus the terminator, and cannot be longer
    // than the file.
    if (headerLength_ < 33 || headerLength_ > size)
        damaged(path_, QStringLiteral("Länge des Dateikopfs (%1) passt nicht zur Datei").arg(headerLength_));

    QByteArray head(headerLength_, Qt::Uninitialized);
    file_->read(0, head.data(), headerLength_);
    // Offsets start at 1, past the deletion-mark byte.
    int offset = 1;
    // Walks the 32-byte descriptors. The loop stops at a 0x0D or zero byte, or when fewer than 32
    // bytes remain.
    for (int pos = 32; pos + 32 <= headerLength_; pos += 32) {
        const char* d = head.constData() + pos;
        if (d[0] == 0x0D || d[0] == 0x00) break;
        // The name slot is 11 bytes, zero-terminated unless all 11 are used.
        const char* nameEnd = static_cast<const char*>(std::memchr(d, 0, 11));
        FieldLayout f;
        f.def.name = cp_->decode(d, nameEnd ? nameEnd - d : 11).trimmed().toUpper();
        const char type = d[11];
        int width = static_cast<unsigned char>(d[16]);
        int decimals = static_cast<unsigned char>(d[17]);
        switch (type) {
        case 'C':
            f.def.type = FieldType::Character;
            break;
        case 'N':
            f.def.type = FieldType::Numeric;
            break;
        case 'F':
            f.def.type = FieldType::Float;
            break;
        case 'D':
            f.def.type = FieldType::Date;
            break;
        case 'L':
            f.def.type = FieldType::Logical;
            break;
        case 'M':
            f.def.type = FieldType::Memo;
            break;
        default:
            damaged(path_, QStringLiteral("Feld %1 hat den unbekannten Typ \"%2\"")
                               .arg(f.def.name, QString::fromLatin1(&type, 1)));
        }
        if (width == 0) damaged(path_, QStringLiteral("Feld %1 hat die Breite 0").arg(f.def.name));
        if (f.def.type == FieldType::Character && decimals > 0) {
            // Some programs keep the high byte of a long character field's width there.
            width += decimals * 256;
            decimals = 0;
        }
        // Decimals are kept only for numeric and float fields.
        if (f.def.type == FieldType::Character || f.def.type == FieldType::Date ||
            f.def.type == FieldType::Logical || f.def.type == FieldType::Memo)
            decimals = 0;
        f.def.width = width;
        f.def.decimals = decimals;
        f.offset = offset;
        offset += width;
        layout_.push_back(f);
    }
    if (offset != recordLength_) {
        // Retry reading long character widths plainly: the byte may just be a stray decimal count.
        int plain = 1;
        // Adds up only the width bytes. If that sum matches, every field takes its plain width,
        // and each field's offset is worked out again from it.
        for (int pos = 32, i = 0; i < int(layout_.size()); pos += 32, ++i)
            plain += static_cast<unsigned char>(head[pos + 16]);
        if (plain == recordLength_) {
            offset = 1;
            for (int pos = 32, i = 0; i < int(layout_.size()); pos += 32, ++i) {
                layout_[i].def.width = static_cast<unsigned char>(head[pos + 16]);
                layout_[i].offset = offset;
                offset += layout_[i].def.width;
            }
        } else {
            // Neither reading fits, so the table is refused.
            damaged(path_, QStringLiteral("die Feldbreiten (%1) ergeben nicht die Satzlänge (%2)")
                               .arg(offset - 1)
                               .arg(recordLength_ - 1));
        }
    }
    for (const FieldLayout& f : layout_)
        defs_.push_back(f.def);

    // A header that counts fewer records than the file holds is what a crash of a program between
    // writing a record and its count leaves: the records in the file count. A header that promises
    // more than the file holds means the file was cut (a copy broken off, a full disk): reading on
    // would show a register without its last invoices, and the next write would make the loss
    // permanent. Such a table is refused until it is repaired on purpose.
    const qint64 present = (size - headerLength_) / recordLength_;
    const quint32 promised = qFromLittleEndian<quint32>(h + 4);
    promised_ = promised;
    // Only a file object constructed with allowCut_ may open a table whose header promises more
    // records than the file holds.
    if (promised > present && !allowCut_)
        throw Error(QStringLiteral("Tabelle %1 ist beschädigt: der Kopf nennt %2 Sätze, die Datei enthält %3. "
                                   "Bitte reparieren Sie die Tabelle (Reorganisation oder „orbantis reparieren“); "
                                   "eine Kopie der beschädigten Datei wird dabei aufbewahrt.")
                        .arg(QDir::toNativeSeparators(path_))
                        .arg(promised)
                        .arg(present));
    // A header promising fewer records than are present still gets the count from the file.
    recordCount_ = static_cast<int>(std::min<qint64>(present, 0x7FFFFFFF));

    const bool hasMemoField = std::any_of(layout_.begin(), layout_.end(),
                                          [](const FieldLayout& f) { return f.def.type == FieldType::Memo; });
    if (hasMemoField) {
        // Versions 0x30 and 0x31 pass only when they have no memo field.
        if (version_ == 0x30 || version_ == 0x31)
            damaged(path_, QStringLiteral("Memofelder dieses Formats (.FPT) werden nicht unterstützt"));
        const QString memoPath = findMemoFile(path_);
        if (memoPath.isEmpty())
            throw Error(QStringLiteral("Zur Tabelle %1 fehlt die Memodatei (.DBT).").arg(path_));
        // The memo form follows the same version test as level().
        const MemoFile::Form form =
            (version_ == 0x8B || version_ == 0xCB) ? MemoFile::Form::DBase4 : MemoFile::Form::DBase3;
        // Created here but opened by the constructor, after readHeader returns.
        memo_ = std::make_unique<MemoFile>(memoPath, form, QFileInfo(memoPath).fileName());
    }
    // One empty look-up slot and one saved flag per field, indexed like layout_.
    lookups_.resize(layout_.size());
    lookupSaved_.assign(layout_.size(), false);
}

namespace {
// The date of the header's last change. Asking the clock for the local date reads the time zone
// files, which would cost more than the append it is written for: once every few seconds is enough.
QDate today() {
    // These statics are shared by every table in the program.
    static QDate date;
    static std::chrono::steady_clock::time_point asked;
    const auto now = std::chrono::steady_clock::now();
    // The default date is invalid, which forces the first call to ask the clock.
    if (!date.isValid() || now - asked > std::chrono::seconds(5)) {
        date = QDate::currentDate();
        asked = now;
    }
    return date;
}
} // namespace

void TableFile::writeHeader() {
    // Rewrites the first 32 bytes with today's date, the current record count and a cleared index
    // flag. The other header bytes are read back from the file first, so they stay as they were.
    char h[32];
    file_->read(0, h, 32);
    const QDate today = dbf::today();
    if (today != headerDay_) { // the date's parts worked out once a day, not at every append
        int y = 0, m = 0, d = 0;
        today.getDate(&y, &m, &d);
        headerDay_ = today;
        // The year is stored as y − 1900, so 2025 becomes 125.
        headerDate_ = {static_cast<char>(y - 1900), static_cast<char>(m), static_cast<char>(d)};
    }
    std::memcpy(h + 1, headerDate_.data(), 3);
    qToLittleEndian<quint32>(static_cast<quint32>(recordCount_), h + 4);
    // Index files of other programs are not kept up to date: tell them not to trust theirs.
    h[28] = 0;
    file_->write(0, h, 32);
    lastUpdate_ = today;
    headerCount_ = recordCount_;
    mdxFlag_ = false;
    // With headerTouched_ set, touchHeader can skip the rewrite on later writes of existing
    // records.
    headerTouched_ = true;
}

void TableFile::touchHeader() {
    // Called before a record is overwritten. The header is written once after opening or a
    // rollback, and again whenever the count it holds lags recordCount_.
    if (!headerTouched_ || headerCount_ != recordCount_) writeHeader();
}

int TableFile::fieldIndex(const QString& name) const {
    // An exact match is tried first, then one ignoring case. Returns -1 when no field has that
    // name.
    for (size_t i = 0; i < layout_.size(); ++i) // names as the catalogue writes them
        if (layout_[i].def.name == name) return int(i);
    for (size_t i = 0; i < layout_.size(); ++i)
        if (layout_[i].def.name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void TableFile::readRecord(int recordNumber, char* dst) {
    // Record numbers are 1-based and bounded by recordCount_, the count the file really holds.
    if (recordNumber < 1 || recordNumber > recordCount_)
        throw Error(QStringLiteral("%1: Satz %2 gibt es nicht.").arg(path_).arg(recordNumber));
    file_->read(offsetOf(recordNumber), dst, recordLength_);
}

void TableFile::updateIndexes(int recordNumber, const char* oldData, const char* newData) {
    // Keeps every built order and look-up in step with one record's change. oldData is null for an
    // append, so only the new key is inserted. Unbuilt ones are skipped; they are built from the
    // file on first use.
    std::vector<char>& a = keyScratch_[0];
    std::vector<char>& b = keyScratch_[1];
    for (Order& o : orders_) {
        if (!o.index) continue;
        a.resize(o.key.width);
        b.resize(o.key.width);
        if (oldData) o.key.make(oldData, *cp_, a.data());
        o.key.make(newData, *cp_, b.data());
        // An unchanged key lets the existing entry stay.
        if (oldData && std::memcmp(a.data(), b.data(), o.key.width) == 0) continue;
        if (oldData) o.index->remove(a.data(), recordNumber);
        o.index->insert(b.data(), recordNumber);
    }
    for (size_t f = 0; f < lookups_.size(); ++f) {
        if (!lookups_[f]) continue;
        const int w = lookups_[f]->keyWidth();
        a.resize(w);
        b.resize(w);
        // Look-up entries carry the record number with SortedIndex::Mark or'ed in when
        // makeLookupKey reports a mark. So a change of the mark alone also replaces the entry.
        const bool oldMark = oldData && makeLookupKey(int(f), oldData, a.data());
        const bool newMark = makeLookupKey(int(f), newData, b.data());
        if (oldData && oldMark == newMark && std::memcmp(a.data(), b.data(), w) == 0) continue;
        const auto tagged = [recordNumber](bool mark) {
            return static_cast<int>(static_cast<quint32>(recordNumber) | (mark ? SortedIndex::Mark : 0));
        };
        if (oldData) lookups_[f]->remove(a.data(), tagged(oldMark));
        lookups_[f]->insert(b.data(), tagged(newMark));
    }
    // The record's first byte decides its deletion bit.
    noteDeleted(recordNumber, newData[0] == '*');
}

void TableFile::noteDeleted(int recordNumber, bool deleted) {
    // Does nothing until the marks are known from a full pass, a cache, or emptyTable.
    if (!deletedKnown_) return;
    const size_t word = size_t(recordNumber - 1) / 64;
    // Grows by at least doubling, so a run of appends does not resize at every 64th record. For
    // example, word 10 with 4 words held gives 11, and word 4 with 4 held gives 8.
    if (word >= deleted_.size()) deleted_.resize(std::max(word + 1, deleted_.size() * 2), 0);
    const quint64 bit = quint64(1) << ((recordNumber - 1) % 64);
    // Returns when the bit already matches, so deletedCount_ is never counted twice.
    if (((deleted_[word] & bit) != 0) == deleted) return;
    deleted_[word] ^= bit;
    deletedCount_ += deleted ? 1 : -1;
}

void TableFile::writeRecord(int recordNumber, const char* data) {
    // The stored bytes are read first. An identical write touches neither the header, the indexes
    // nor the caches' saved flags, and the old bytes are needed to remove the old keys.
    std::vector<char> old(recordLength_);
    readRecord(recordNumber, old.data());
    if (std::memcmp(old.data(), data, recordLength_) == 0) return;
    touchHeader();
    file_->write(offsetOf(recordNumber), data, recordLength_);
    updateIndexes(recordNumber, old.data(), data);
    changed();
}

int TableFile::appendRecord(const char* data) {
    const int recordNumber = recordCount_ + 1;
    // Record and end mark first, the count after: a crash in between leaves a file whose count
    // is taken from its length.
    std::vector<char> bytes(recordLength_ + 1);
    std::memcpy(bytes.data(), data, recordLength_);
    bytes[recordLength_] = 0x1A;
    // A single write covers the record and the 0x1A end mark after it.
    file_->write(offsetOf(recordNumber), bytes.data(), bytes.size());
    recordCount_ = recordNumber;
    // The count changed, so the header is always rewritten here rather than through touchHeader.
    writeHeader();
    updateIndexes(recordNumber, nullptr, data);
    changed();
    return recordNumber;
}

void TableFile::emptyTable() {
    // Cuts the file back to its header and writes a new end mark. Built orders are emptied,
    // look-ups are dropped to be built again, and the deletion marks become known as none.
    file_->truncate(headerLength_);
    const char eof = 0x1A;
    file_->write(headerLength_, &eof, 1);
    recordCount_ = 0;
    writeHeader();
    if (memo_) memo_->reset();
    for (Order& o : orders_)
        if (o.index) o.index->clear();
    for (auto& l : lookups_)
        l.reset();
    deleted_.clear();
    deletedCount_ = 0;
    deletedKnown_ = true;
    changed();
}

void TableFile::flush() {
    file_->flush();
    if (memo_) memo_->file().flush();
}

void TableFile::defineOrder(const QString& name, const QString& keyExpression) {
    // The key is parsed first, so a bad expression throws before anything changes.
    KeyExpression key = KeyExpression::parse(keyExpression, layout_);
    const int i = orderIndex(name);
    if (i >= 0) {
        // Another key text, ignoring case, drops the built index so order() builds it again. The
        // same text keeps it.
        if (orders_[i].key.text.compare(keyExpression, Qt::CaseInsensitive) != 0) {
            orders_[i].key = std::move(key);
            orders_[i].index.reset();
        }
        return;
    }
    // A new order starts without an index.
    orders_.push_back(Order{name, std::move(key), nullptr});
}

int TableFile::orderIndex(const QString& name) const {
    // An empty name never matches, and the comparison ignores case.
    if (name.isEmpty()) return -1;
    for (size_t i = 0; i < orders_.size(); ++i)
        if (orders_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void TableFile::deleteOrder(const QString& name) {
    const int i = orderIndex(name);
    // Erasing shifts the positions of later orders, so an index obtained from orderIndex earlier
    // no longer points at the same order.
    if (i >= 0) orders_.erase(orders_.begin() + i);
}

QStringList TableFile::orderNames() const {
    QStringList names;
    for (const Order& o : orders_)
        names << o.name;
    return names;
}

void TableFile::changed() {
    // Called after every change of the data. Clearing the saved flags makes saveCaches write those
    // caches anew.
    ++changeCount_;
    for (Order& o : orders_)
        o.saved = false;
    std::fill(lookupSaved_.begin(), lookupSaved_.end(), false);
    deletedSaved_ = false;
}

QString TableFile::cachePath(const QString& name) const {
    // The cache is a hidden file beside the table: "kunden.dbf" with order "nr" gives
    // ".kunden.dbf.nr.order". Slashes are replaced so a name cannot reach another directory.
    // Look-ups use "#" plus the field name, and the deletion marks use "*".
    QString safe = name;
    safe.replace('/', '_');
    return QDir(dir_).filePath("." + QFileInfo(path_).fileName() + "." + safe + ".order");
}

QByteArray TableFile::cacheStamp(const QString& key, int entryWidth) const {
    // The first line of each cache. It ties the cache to the table's size, its modification time
    // down to nanoseconds, the record count and length, the code page, the entry width and the
    // key. Any difference makes openCache reject the cache. It is empty when stat fails.
    struct stat st {};
    if (::stat(QFile::encodeName(path_).constData(), &st) != 0) return {};
    return QStringLiteral("ORBORD2 %1 %2.%3 %4 %5 %6 %7 %8\n")
        .arg(st.st_size)
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec))
        .arg(recordCount_)
        .arg(recordLength_)
        .arg(cp_->number())
        .arg(entryWidth)
        .arg(key)
        .toUtf8();
}

bool TableFile::openCache(QFile& f, const QString& name, const QString& key, int entryWidth,
                          qint64 bodyBytes) const {
    if (journal_->active()) return false; // the file may not be what it was when the cache was written
    f.setFileName(cachePath(name));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray stamp = cacheStamp(key, entryWidth);
    // Accepted only when the stamp matches and exactly the expected body follows. For example,
    // 10000 records of 14-byte entries need 140000 bytes after the stamp.
    return !stamp.isEmpty() && f.read(stamp.size()) == stamp && f.size() == stamp.size() + bodyBytes;
}

bool TableFile::writeCache(const QString& name, const QString& key, int entryWidth,
                           const std::function<bool(QIODevice&)>& body) const {
    // Writes to a ".tmp" file and renames it into place, so a reader never finds a half-written
    // cache. The temporary file is removed when any step fails.
    const QString path = cachePath(name);
    const QByteArray stamp = cacheStamp(key, entryWidth);
    if (stamp.isEmpty()) return false;
    QFile f(path + ".tmp");
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(stamp) != stamp.size() || !body(f)) {
        f.remove();
        return false;
    }
    f.close();
    // QFile::rename does not replace an existing target, hence the remove first.
    QFile::remove(path);
    return QFile::rename(path + ".tmp", path);
}

bool TableFile::loadCache(const QString& name, const QString& key, SortedIndex& index) const {
    // The body holds one entry per record: recordCount_ times the entry width.
    const qint64 bytes = qint64(recordCount_) * index.entryWidth();
    QFile f;
    if (!openCache(f, name, key, index.entryWidth(), bytes)) return false;
    BigBuffer data(bytes);
    return f.read(data.data(), bytes) == bytes && index.readFrom(data.data(), recordCount_, recordCount_);
}

void TableFile::saveCache(const QString& name, const QString& key, const SortedIndex& index) const {
    // A cache must cover every record, so an index of any other size is not saved.
    if (index.size() != recordCount_) return;
    writeCache(name, key, index.entryWidth(), [&index](QIODevice& out) { return index.writeTo(out); });
}

void TableFile::saveCaches() {
    // Returns at once while a journal is active or the file cannot be written.
    if (journal_->active() || !file_->writable()) return;
    file_->flush(); // the stamp must see the file as it stays
    for (Order& o : orders_)
        if (o.index && !o.saved && o.index->size() >= 4096) {
            saveCache(o.name, o.key.text, *o.index);
            o.saved = true;
        }
    for (size_t f = 0; f < lookups_.size(); ++f)
        if (lookups_[f] && !lookupSaved_[f] && lookups_[f]->size() >= 4096) {
            // The "#" prefix keeps look-up caches apart from order caches of the same name.
            saveCache("#" + layout_[f].def.name, LookupCacheKey, *lookups_[f]);
            lookupSaved_[f] = true;
        }
    if (deletedKnown_ && !deletedSaved_ && recordCount_ >= 4096) {
        // The deletion marks, a bit per record, in the same kind of stamped file.
        std::vector<quint64> words(size_t(deletedCacheBytes() / 8), 0);
        // deleted_ may be longer after doubling, or shorter; words beyond it stay zero in the
        // cache.
        std::copy_n(deleted_.begin(), std::min(deleted_.size(), words.size()), words.begin());
        // Words are stored little-endian, so loadDeletedCache reads the same bytes back on any
        // host.
        for (quint64& w : words)
            w = qToLittleEndian(w);
        // deletedSaved_ becomes true only when the write succeeded.
        deletedSaved_ = writeCache(DeletedCacheName, DeletedCacheKey, 0, [&words](QIODevice& out) {
            const qint64 bytes = qint64(words.size() * 8);
            return out.write(reinterpret_cast<const char*>(words.data()), bytes) == bytes;
        });
    }
}

void TableFile::adoptDeleted(std::vector<quint64>&& bits) {
    // Takes over a whole bitmap and counts its set bits to get deletedCount_.
    deleted_ = std::move(bits);
    deletedCount_ = 0;
    for (const quint64 w : deleted_)
        deletedCount_ += std::popcount(w);
    deletedKnown_ = true;
    deletedSaved_ = false;
}

void TableFile::loadDeletedCache() {
    // Called after an order or look-up came from its cache, because then no pass has gathered the
    // marks. A missing or stale cache leaves them unknown.
    if (deletedKnown_) return;
    const qint64 bytes = deletedCacheBytes();
    QFile f;
    if (!openCache(f, DeletedCacheName, DeletedCacheKey, 0, bytes)) return;
    std::vector<quint64> words(size_t(bytes / 8));
    if (f.read(reinterpret_cast<char*>(words.data()), bytes) != bytes) return;
    for (quint64& w : words)
        w = qFromLittleEndian(w);
    adoptDeleted(std::move(words));
    deletedSaved_ = true;
}

template <class MakeKey>
std::unique_ptr<SortedIndex> TableFile::indexEveryRecord(int keyWidth, MakeKey&& makeKey) {
    DeletedPass deleted(recordCount_);
    const int w = keyWidth + 4;
    BigBuffer entries(qint64(recordCount_) * w);
    // Read in large runs of records: building must cost little more than reading the file.
    const int batch = std::max(1, int(PagedFile::PageSize * 4 / recordLength_));
    std::vector<char> buf(qint64(batch) * recordLength_);
    for (int r = 1; r <= recordCount_; r += batch) {
        const int n = std::min(batch, recordCount_ - r + 1);
        file_->read(offsetOf(r), buf.data(), qint64(n) * recordLength_);
        for (int i = 0; i < n; ++i) {
            const char* rec = buf.data() + qint64(i) * recordLength_;
            char* e = entries.data() + qint64(r - 1 + i) * w;
            const bool mark = makeKey(rec, e);
            qToBigEndian<quint32>(static_cast<quint32>(r + i) | (mark ? SortedIndex::Mark : 0), e + keyWidth);
            deleted.note(r + i, rec);
        }
    }
    auto built = std::make_unique<SortedIndex>(keyWidth);
    built->build(entries.data(), recordCount_);
    // Every full pass replaces the deletion marks with the ones it gathered.
    adoptDeleted(std::move(deleted.bits));
    return built;
}

void TableFile::rebuildOrder(int index) {
    Order& o = orders_[index];
    // Order keys never carry a mark.
    o.index = indexEveryRecord(o.key.width, [&](const char* rec, char* out) {
        o.key.make(rec, *cp_, out);
        return false;
    });
    o.saved = false;
}

void TableFile::regenerate() {
    // Every order is built again now. Look-ups are only dropped, to be built on their next use.
    for (size_t i = 0; i < orders_.size(); ++i)
        rebuildOrder(int(i));
    for (auto& l : lookups_)
        l.reset();
}

SortedIndex& TableFile::order(int index) {
    // On first use, the order is loaded from its cache, or else built by a full pass.
    Order& o = orders_[index];
    if (!o.index) {
        auto cached = std::make_unique<SortedIndex>(o.key.width);
        if (loadCache(o.name, o.key.text, *cached)) {
            o.index = std::move(cached);
            o.saved = true;
            loadDeletedCache();
        } else {
            rebuildOrder(index);
        }
    }
    return *o.index;
}

bool TableFile::makeLookupKey(int field, const char* record, char* out) const {
    // Numbers become the 8-byte encoding of encodeNumber and report whether the field is blank.
    // Text drops leading blanks and zero bytes, is folded through the code page and padded with
    // blanks. It reports true when there were leading blanks but not only blanks. For example, "
    // ab  " in width 6 gives "ab    " with a mark. Other types are copied as stored, without a
    // mark.
    const FieldLayout& f = layout_[field];
    const char* src = record + f.offset;
    switch (f.def.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
        bool blank = false;
        encodeNumber(parseNumber(src, f.def.width, &blank), out);
        return blank;
    }
    case FieldType::Character: {
        int begin = 0;
        while (begin < f.def.width && (src[begin] == ' ' || src[begin] == '\0'))
            ++begin;
        int o = 0;
        for (int i = begin; i < f.def.width; ++i)
            out[o++] =
                src[i] == '\0' ? ' ' : static_cast<char>(cp_->fold(static_cast<unsigned char>(src[i])));
        if (o < f.def.width) std::memset(out + o, ' ', size_t(f.def.width - o));
        return begin > 0 && begin < f.def.width;
    }
    default:
        std::memcpy(out, src, f.def.width);
        return false;
    }
}

bool TableFile::makeLookupProbe(int field, const QVariant& value, bool partial, QByteArray& probe) const {
    // Builds the search key for a value in the same form as makeLookupKey. Returns false when no
    // key can be made: text that is not a number, text longer than the field, or a field type
    // look-ups do not handle.
    const FieldLayout& f = layout_[field];
    switch (f.def.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
        probe.resize(8);
        bool ok = true;
        // Text accepts a decimal comma: " 3,5" becomes 3.5.
        const double v = value.typeId() == QMetaType::QString
                             ? value.toString().trimmed().replace(',', '.').toDouble(&ok)
                             : value.toDouble(&ok);
        if (!ok) return false;
        encodeNumber(v, probe.data());
        return true;
    }
    case FieldType::Character: {
        // Leading blanks left out, trailing ones too for a whole key; then folded. A whole key pads
        // with blanks, a partial one with the lowest byte, to find the first key that begins with it.
        const QString text = value.toString();
        const QChar* in = text.constData();
        qsizetype begin = 0, end = text.size();
        while (begin < end && in[begin] == u' ')
            ++begin;
        if (!partial)
            while (end > begin && in[end - 1] == u' ')
                --end;
        const qsizetype n = end - begin;
        // The text is too long to match any key of this field.
        if (n > f.def.width) return false;
        probe.resize(f.def.width);
        char* out = probe.data();
        for (qsizetype i = 0; i < n; ++i)
            out[i] = static_cast<char>(
                cp_->fold(static_cast<unsigned char>(cp_->encode(in[begin + i].unicode()))));
        std::memset(out + n, partial ? '\0' : ' ', size_t(f.def.width - n));
        return true;
    }
    default:
        return false;
    }
}

SortedIndex& TableFile::lookup(int field) {
    auto& slot = lookups_[field];
    if (slot) return *slot;
    const FieldLayout& f = layout_[field];
    // Numeric keys are 8 bytes, matching encodeNumber; every other type uses the field's width.
    const int kw = (f.def.type == FieldType::Numeric || f.def.type == FieldType::Float) ? 8 : f.def.width;
    if (lookupSaved_.size() != lookups_.size()) lookupSaved_.assign(lookups_.size(), false);
    {
        auto cached = std::make_unique<SortedIndex>(kw);
        if (loadCache("#" + f.def.name, LookupCacheKey, *cached)) {
            slot = std::move(cached);
            lookupSaved_[field] = true;
            loadDeletedCache();
            return *slot;
        }
    }
    // Without a usable cache, the look-up is built by a full pass, which also refreshes the
    // deletion marks.
    slot = indexEveryRecord(kw, [&](const char* rec, char* out) { return makeLookupKey(field, rec, out); });
    return *slot;
}

void TableFile::attach(Table* t) {
    handles_.push_back(t);
}
void TableFile::detach(Table* t) {
    // Removes every occurrence of the handle.
    handles_.erase(std::remove(handles_.begin(), handles_.end(), t), handles_.end());
}

void TableFile::notifyWritten(Table* writer, int recordNumber) {
    // Other handles standing on the written record read it again; every handle hears that the
    // file changed (grids over it refill).
    const auto handles = handles_;
    for (Table* t : handles) {
        if (t != writer && (recordNumber == 0 || t->recNo() == recordNumber))
            t->refreshFromFile();
        else
            t->emitDataChanged();
    }
}

void TableFile::afterRollback() {
    // The files were written back to their old state: read everything again.
    layout_.clear();
    defs_.clear();
    lookups_.clear();
    deleted_.clear();
    deletedKnown_ = false;
    const bool hadMemo = memo_ != nullptr;
    // readHeader makes a fresh, unopened memo object. The kept one, which is already open and
    // attached to the journal, replaces it and reads its contents again.
    std::unique_ptr<MemoFile> keepMemo = std::move(memo_);
    readHeader();
    if (hadMemo) {
        memo_ = std::move(keepMemo);
        memo_->reload();
    }
    // Forces the next write to an existing record to rewrite the header.
    headerTouched_ = false;
    for (Order& o : orders_) {
        // Keys are parsed again against the new layout, whose field offsets may differ, and their
        // indexes are dropped to be built again.
        o.key = KeyExpression::parse(o.key.text, layout_);
        o.index.reset();
    }
    // Marks every cache stale, then tells each handle about the rollback.
    changed();
    const auto handles = handles_;
    for (Table* t : handles)
        t->afterRollback();
}

} // namespace dbf
