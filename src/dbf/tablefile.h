#pragma once

#include "codepage.h"
#include "field.h"
#include "memofile.h"
#include "order.h"
#include "pagedfile.h"

#include <QByteArrayView>
#include <QDate>
#include <QFile>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dbf {

class Table;
class JournalImpl;
struct TableCheck;
enum class TableLevel;

// One dBase file as shared by every handle on it in this process: header, fields, records, memo
// file, named orders and look-up indexes.
class TableFile {
public:
    // The shared file for a path, opened on first use.
    static std::shared_ptr<TableFile> acquire(const QString& path, bool exclusive, bool readOnly = false);
    // Whether a handle of this process has the file (its canonical path) open.
    static bool isOpen(const QString& canonicalPath);
    // Writes a new, empty table file (header, field descriptors, end mark), replacing one that is
    // there, and an empty memo file beside it when a memo field is present.
    static void create(const QString& path, const FieldList& fields, TableLevel level);
    ~TableFile();

    const QString& path() const { return path_; }
    TableLevel level() const;
    unsigned char version() const { return version_; }
    const CodePage& codePage() const { return *cp_; }
    QDate lastUpdate() const { return lastUpdate_; }
    bool productionIndexFlag() const { return mdxFlag_; }
    int recordLength() const { return recordLength_; }
    int recordCount() const { return recordCount_; }
    const std::vector<FieldLayout>& layout() const { return layout_; }
    const FieldList& fields() const { return defs_; }
    int fieldIndex(const QString& name) const;
    MemoFile* memo() { return memo_.get(); }
    quint64 changeCount() const { return changeCount_; }

    void readRecord(int recordNumber, char* dst);
    // The record in place in the cache when a scan reads it (see PagedFile::view), else nullptr.
    const char* viewRecord(int recordNumber) {
        return recordNumber >= 1 && recordNumber <= recordCount_
                   ? file_->view(offsetOf(recordNumber), recordLength_)
                   : nullptr;
    }
    void writeRecord(int recordNumber, const char* data);
    int appendRecord(const char* data);
    void emptyTable();
    // Writes changed pages of the table and its memo file out (the journal first).
    void flush();

    // Orders.
    void defineOrder(const QString& name, const QString& keyExpression);
    int orderIndex(const QString& name) const; // -1 when not held
    void deleteOrder(const QString& name);
    void rebuildOrder(int index);
    void regenerate();
    QStringList orderNames() const;
    SortedIndex& order(int index); // built on first use
    const KeyExpression& orderKey(int index) const { return orders_[index].key; }
    // Look-up index of one field: keys folded to upper case and without leading blanks. An entry
    // is marked (SortedIndex::Mark) where its key alone cannot tell whether the record equals a
    // value: a text with leading blanks, a blank number.
    SortedIndex& lookup(int field);
    // Writes the key; true when the entry is to be marked.
    bool makeLookupKey(int field, const char* record, char* out) const;
    // The probe for a value; false when no record can match (value wider than the field).
    bool makeLookupProbe(int field, const QVariant& value, bool partial, QByteArray& probe) const;

    // Whether a record carries the deletion mark, when that is known without reading it: after
    // a pass over the whole file (building an order or a look-up) or from the cache of one.
    std::optional<bool> knownDeleted(int recordNumber) const {
        if (!deletedKnown_ || recordNumber < 1 || recordNumber > recordCount_) return std::nullopt;
        if (deletedCount_ == 0) return false; // as catalogues mostly are: no look at the bits
        return (deleted_[size_t(recordNumber - 1) / 64] >> ((recordNumber - 1) % 64) & 1) != 0;
    }

    void attach(Table* t);
    void detach(Table* t);
    // Tells the handles on the file that a record (0: any number of them) was written.
    void notifyWritten(Table* writer, int recordNumber);

private:
    // allowCut: a file whose header counts more records than it holds is opened with the records
    // it holds (for the repair only; see repair.h).
    TableFile(const QString& path, bool exclusive, bool readOnly, bool allowCut = false);
    friend TableCheck checkTableFile(const QString& path);
    friend void repairCutTable(const QString& path, const QString& backupPath);
    void readHeader();
    void writeHeader();
    void touchHeader();
    void updateIndexes(int recordNumber, const char* oldData, const char* newData);
    void changed(); // after every write: the saved orders no longer match the file
    // Orders and look-ups are kept in a file beside the table when it closes, stamped with the
    // table's size and time, and taken from there on the next first use while the stamp matches.
    QString cachePath(const QString& name) const;
    QByteArray cacheStamp(const QString& key, int entryWidth) const;
    // Opens the cache file when its stamp matches and its body has that size; it then stands at
    // the body.
    bool openCache(QFile& f, const QString& name, const QString& key, int entryWidth, qint64 bodyBytes) const;
    // The stamp, then what body writes; put in place of the old file only when all was written.
    bool writeCache(const QString& name, const QString& key, int entryWidth,
                    const std::function<bool(QIODevice&)>& body) const;
    qint64 deletedCacheBytes() const { return (qint64(recordCount_) + 63) / 64 * 8; }
    bool loadCache(const QString& name, const QString& key, SortedIndex& index) const;
    void saveCache(const QString& name, const QString& key, const SortedIndex& index) const;
    void saveCaches();
    // An index of every record made in one pass over the file, the deletion marks gathered on
    // the way; makeKey(record, out) writes a record's key and tells whether to mark its entry.
    template <class MakeKey> std::unique_ptr<SortedIndex> indexEveryRecord(int keyWidth, MakeKey&& makeKey);
    void loadDeletedCache();
    void adoptDeleted(std::vector<quint64>&& bits);
    void noteDeleted(int recordNumber, bool deleted);
    void afterRollback();
    qint64 offsetOf(int recordNumber) const {
        return headerLength_ + qint64(recordNumber - 1) * recordLength_;
    }

    struct Order {
        QString name;
        KeyExpression key;
        std::unique_ptr<SortedIndex> index;
        bool saved = false; // the cache file beside the table holds exactly this index
    };

    QString path_;
    QString dir_;
    bool readOnly_ = false;
    bool allowCut_ = false;
    qint64 promised_ = 0; // the count the header names
    std::unique_ptr<PagedFile> file_;
    std::unique_ptr<MemoFile> memo_;
    std::shared_ptr<class Journal> journal_;
    const CodePage* cp_ = nullptr;
    unsigned char version_ = 0x03;
    unsigned char languageDriver_ = 0;
    bool mdxFlag_ = false;
    QDate lastUpdate_;
    int headerLength_ = 0;
    int recordLength_ = 0;
    int recordCount_ = 0;
    int headerCount_ = 0;
    bool headerTouched_ = false;
    QDate headerDay_;                  // the day whose bytes headerDate_ holds
    std::array<char, 3> headerDate_{}; // year - 1900, month, day as the header stores them
    std::vector<FieldLayout> layout_;
    FieldList defs_;
    std::vector<Order> orders_;
    std::vector<std::unique_ptr<SortedIndex>> lookups_; // per field, built on demand
    std::vector<bool> lookupSaved_;
    std::vector<quint64> deleted_; // a bit per record: carries the deletion mark
    qint64 deletedCount_ = 0;      // bits set
    bool deletedKnown_ = false;
    bool deletedSaved_ = false;
    std::vector<Table*> handles_;
    quint64 changeCount_ = 0;
    std::vector<char> keyScratch_[2]; // old and new key of a written record
};

} // namespace dbf
