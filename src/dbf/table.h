#pragma once

#include "error.h"
#include "field.h"
#include "filter.h"
#include "order.h"

#include <QDate>
#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dbf {

class TableFile;
class Table;

enum class TableLevel { DBase3 = 3, DBase4 = 4 };
enum class State { Inactive, Browse, Edit, Insert };

struct LocateOptions {
    bool partialKey = false;      // the field begins with the value
    bool caseInsensitive = false; // letters compared without regard to case
};

// One field of the current record of a handle, as the program's field objects work: read and
// write as text, integer, floating-point number, date or logical value.
class Field {
public:
    Field(Table* table, int index) : table_(table), index_(index) {}

    const FieldDef& def() const;
    QString name() const { return def().name; }

    // Character: the text without trailing blanks. Numeric: "" when blank, otherwise the number
    // with a decimal comma and no trailing zeros. Date: "" when empty, otherwise dd.MM.yyyy.
    // Logical: "T", "F" or "" (unset). Memo: the memo text.
    QString text() const;
    qint64 integer() const; // numbers rounded half away from zero; blank or non-numeric gives 0
    double number() const;  // blank gives 0
    QDate date() const;     // invalid when empty
    bool boolean() const;   // true as logical.h reads logical values (character fields: "J" and the like)
    bool isBlank() const;   // nothing written (blanks only)
    // A numeric or date field whose characters are neither blank nor a value of its type (a file
    // damaged or written wrongly by another program). Its text() is the characters as they stand;
    // number(), integer() and date() read what they can, or throw on a strict handle.
    bool isDamaged() const;
    // The field as stored, in the file's code page and without conversion: character fields
    // without trailing blanks, memo fields their text as stored, other types their characters.
    // For scans and searches that would otherwise make a text of every field; good until the next
    // call on the handle.
    QByteArrayView bytes() const;
    // Whether the text of a character or memo field contains the given text; compared on the
    // stored bytes, which makes searching a million long texts about as fast as reading them.
    bool contains(const QString& needle, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

    // Writing puts a browsing record into edit state. A number that does not fit the field's width
    // throws dbf::Error instead of losing digits.
    void setText(const QString& value);
    // Bytes already in the file's code page, as setText would store their text: a character
    // field takes them as they are (cut to its width), a memo field too (its lines ending CR LF;
    // an end-of-file byte becomes a blank, as setText makes it), other types through setText.
    void setStoredText(QByteArrayView bytes);
    void setStoredText(QByteArray&& bytes); // the same, a memo taking the bytes over
    void setInteger(qint64 value);
    void setNumber(double value);
    void setDate(const QDate& value); // an invalid date writes the empty date
    void setBoolean(bool value);
    void clear();

private:
    [[noreturn]] void damaged(const QString& expected) const;
    Table* table_;
    int index_;
};

// One handle on one dBase file (levels 3 and 4: dBase III and IV, with .DBT memo files). Handles on
// the same file in one process share the file, its orders and its cache, so each sees what the
// other posted. Moving a handle that is in edit or insert state posts the record first.
class Table : public QObject {
    Q_OBJECT
public:
    explicit Table(QObject* parent = nullptr);
    explicit Table(const QString& path, QObject* parent = nullptr);
    ~Table() override;

    // Creates (or replaces) an empty table file, with a memo file when a memo field is present.
    // Files written here carry language driver 0x57 and Windows-1252 text.
    static void create(const QString& path, const FieldList& fields, TableLevel level);

    void setPath(const QString& path); // only while closed
    QString path() const { return path_; }
    void setExclusive(bool exclusive); // only while closed; the file is locked against other programs
    // Booked data (register, open items, invoice copies, master data) are read strictly: a number
    // or date field that does not hold one is a dbf::Error that names table, record and field,
    // instead of a number made up of what is there.
    void setStrict(bool strict) { strict_ = strict; }
    bool strict() const { return strict_; }
    bool exclusive() const { return exclusive_; }
    // Only while closed: the file is opened for reading only, nothing is ever written to it or beside
    // it, and a change left unfinished in its folder is an error instead of being rolled back.
    void setReadOnly(bool readOnly);
    bool readOnly() const { return readOnly_; }

    void open();  // does nothing when already open
    void close(); // a pending edit is discarded; does nothing when closed
    bool isOpen() const;

    // Navigation in the selected order, skipping deleted records and records outside the filter.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // Makes the record with this physical number current (deletion and filter not considered).
    bool goTo(int recordNumber);

    int recordCount() const;             // physical records in the file, deleted ones included
    int recNo() const { return recNo_; } // physical number of the current record, 0 when none
    bool isDeleted() const;

    const FieldList& fields() const;
    int fieldIndex(const QString& name) const; // -1 when unknown, name without regard to case
    Field field(const QString& name);          // throws dbf::Error for an unknown name
    Field field(int index) { return Field(this, index); }

    QString text(const QString& name) { return field(name).text(); }
    qint64 integer(const QString& name) { return field(name).integer(); }
    double number(const QString& name) { return field(name).number(); }
    QDate date(const QString& name) { return field(name).date(); }
    void setText(const QString& name, const QString& v) { field(name).setText(v); }
    void setInteger(const QString& name, qint64 v) { field(name).setInteger(v); }
    void setNumber(const QString& name, double v) { field(name).setNumber(v); }
    void setDate(const QString& name, const QDate& v) { field(name).setDate(v); }

    State state() const { return state_; }
    bool editing() const { return state_ == State::Edit || state_ == State::Insert; } // not yet posted
    void append(); // new empty record at the end, current, in insert state
    void edit();   // a record in insert state stays in insert state
    void post();
    void cancel();
    void deleteRecord(); // sets the deletion mark; the next visible record becomes current
    void undelete();     // clears the deletion mark of the current record

    // First record in the selected order (from the first record, within the filter) whose field
    // equals the value, or begins with it with partialKey. Character fields compare without
    // trailing blanks. On success the record becomes current; otherwise the position is kept.
    bool locate(const QString& fieldName, const QVariant& value, LocateOptions options = {});

    // Physical numbers of the records, deleted ones left out and in record order, whose memo field
    // contains the text as written (case sensitive; the same records Field::contains finds). The
    // memo file is searched as a whole, as grep would, and each record's memo pointer read once,
    // instead of reading memo by memo. progress gets (bytes done, bytes in all); when it returns
    // false the search stops and *stopped is set (the result is then incomplete). The filter is
    // not applied.
    std::vector<int> recordsWithMemoText(const QString& fieldName, const QString& text,
                                         const std::function<bool(qint64, qint64)>& progress = {},
                                         bool* stopped = nullptr);
    // Sorts physical record numbers as the selected order has them (record order without one).
    void sortInOrder(std::vector<int>& records);

    void setFilter(const QString& expression); // throws dbf::Error on a malformed expression
    void setFilter(const Filter& filter);
    QString filterText() const { return filter_.text(); }
    const Filter& filter() const { return filter_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    // Orders. A key expression is a field name or several joined by '+'; UPPER(F), STR(F[,n[,d]])
    // and DTOS(F) are understood as well. Orders live in memory and are built on first use.
    void defineOrder(const QString& name, const QString& keyExpression);
    void selectOrder(const QString& name); // unknown or empty name: record order, no error
    QString orderName() const { return orderName_; }
    QStringList orderNames() const;
    void addIndex(const QString& name, const QString& keyExpression); // define and build now
    void deleteIndex(const QString& name);
    void regenerateIndexes();
    // An index file beside the table; its order is then known by the file name.
    void openIndexFile(const QString& fileName);
    // Writes the descriptor of an order into an index file beside the table.
    void createIndexFile(const QString& fileName, const QString& keyExpression);

    void emptyTable();

    TableLevel level() const;
    QDate lastUpdate() const;
    int codePage() const;
    bool hasProductionIndexFlag() const;

    TableFile& file() const; // the shared file; for the component's own use

signals:
    void cursorMoved(); // another record is current, or it was read again
    void stateChanged(dbf::State state);
    void fieldChanged(int fieldIndex); // a field of the current record was written
    void dataChanged();                // records of the file were written, by this handle or another

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    friend class Field;
    // A field written, another record current: told only where a widget listens (an import
    // writes millions of fields, a scan passes a million records).
    void notifyFieldChanged(int index) {
        if (fieldListeners_ > 0) emit fieldChanged(index);
    }
    void notifyCursorMoved() {
        if (cursorListeners_ > 0) emit cursorMoved();
    }
    int fieldListeners_ = 0;
    int cursorListeners_ = 0;
    friend class TableFile;
    struct View;
    struct Matcher;
    void requireOpen() const {
        if (!file_) notOpen();
    }
    [[noreturn]] void notOpen() const;
    void requireWritable() const; // throws for a handle opened for reading only
    void requireRecord() const;
    void beginWrite();
    void postIfEditing();
    // Makes a record current; with readLater its bytes are read when first asked for (a
    // locate answered from an index need not read the record at all).
    void setCurrent(int recordNumber, bool readLater = false);
    void loadCurrent() const;
    const char* current() const {
        if (pending_) loadCurrent();
        return buffer_.constData();
    }
    char* currentData() {
        if (pending_) loadCurrent();
        return buffer_.data();
    }
    void clearMemoEdits();
    void clearCurrent();
    void setState(State s);
    bool visible(int recordNumber, std::vector<char>& scratch) const;
    bool stepVisible(int recordNumber);
    bool shows(const char* record) const; // not deleted, within the filter
    int stepFrom(int recordNumber, bool forward, bool inclusive);
    void ensureView();
    bool viewMode() const;
    void bindFilter();
    void refreshFromFile();
    void afterRollback();
    void emitDataChanged() { emit dataChanged(); }
    QByteArray fieldBytes(int index) const;
    void putFieldBytes(int index, const QByteArray& bytes);
    std::vector<char> orderKeyOf(int recordNumber) const;

    QString path_;
    bool exclusive_ = false;
    bool readOnly_ = false;
    bool strict_ = false;
    std::shared_ptr<TableFile> file_;
    State state_ = State::Inactive;
    int recNo_ = 0;
    int recNoBeforeAppend_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    mutable QByteArray buffer_;                        // the current record as stored
    mutable bool pending_ = false;                     // not read yet (see setCurrent)
    mutable QByteArray memoScratch_;                   // a memo read for bytes() when not in the cache
    std::vector<std::optional<QByteArray>> memoEdits_; // memos written since edit/append, as stored
    bool memoEdited_ = false;                          // one of them is set
    Filter filter_;
    bool filtered_ = false;
    std::shared_ptr<class BoundFilter> bound_;
    QString orderName_;
    int orderIndex_ = -1;
    std::vector<std::pair<QString, QString>> orderDefs_; // name, key: defined on every open
    std::unique_ptr<View> view_;
    std::vector<char> stepScratch_; // the record the last step read, for setCurrent
    int lastStepRecord_ = 0;
    SortedIndex::Pos stepPos_; // where in the selected order the last step found its record
    int stepPosRecord_ = 0;    // (the record, the order, the file's change count then)
    int stepPosOrder_ = -1;
    quint64 stepPosVersion_ = 0;
    quint64 lastStepVersion_ = 0;
    quint64 filterSerial_ = 0;
};

} // namespace dbf
