// The handle: opening and closing, the current record and its states, navigation in the selected
// order through the filter, and orders. Field access is in field.cpp, locate in locate.cpp, the
// memo search in memosearch.cpp, index files in indexfile.cpp.

#include "table.h"

#include "filterimpl.h"
#include "tablefile.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace dbf {

// The records a filter with a look-up lets through, in the selected order; built again whenever the
// file changed.
struct Table::View {
    // The state the view was built for; ensureView rebuilds when the file's change count, the
    // selected order or filterSerial_ differs. The starting all-ones and -2 values make a new View
    // get built on first use.
    quint64 version = ~quint64(0);
    int order = -2;
    quint64 filterSerial = ~quint64(0);
    std::vector<int> records;
    // Kept in step with records: bytes i*keyWidth up to (i+1)*keyWidth are the key of records[i],
    // so stepFrom can binary-search by key and record number without reading records.
    std::vector<char> keys; // keyWidth bytes per record, when a named order is selected
    int keyWidth = 0;
};

Table::Table(QObject* parent) : QObject(parent) {}
Table::Table(const QString& path, QObject* parent) : QObject(parent), path_(path) {}

Table::~Table() {
    try {
        close();
    } catch (...) {
    }
}

void Table::create(const QString& path, const FieldList& fields, TableLevel level) {
    TableFile::create(path, fields, level);
}

void Table::setPath(const QString& path) {
    if (isOpen()) throw Error(QStringLiteral("Die Tabelle %1 ist geöffnet.").arg(path_));
    path_ = path;
}

void Table::setExclusive(bool exclusive) {
    if (isOpen()) throw Error(QStringLiteral("Die Tabelle %1 ist geöffnet.").arg(path_));
    exclusive_ = exclusive;
}

void Table::setReadOnly(bool readOnly) {
    if (isOpen()) throw Error(QStringLiteral("Die Tabelle %1 ist geöffnet.").arg(path_));
    readOnly_ = readOnly;
}

bool Table::isOpen() const {
    return file_ != nullptr;
}

void Table::connectNotify(const QMetaMethod& signal) {
    if (signal == QMetaMethod::fromSignal(&Table::fieldChanged)) ++fieldListeners_;
    if (signal == QMetaMethod::fromSignal(&Table::cursorMoved)) ++cursorListeners_;
}

void Table::disconnectNotify(const QMetaMethod& signal) {
    // An empty method: everything was disconnected at once.
    if (!signal.isValid()) {
        fieldListeners_ = cursorListeners_ = 0;
        return;
    }
    if (signal == QMetaMethod::fromSignal(&Table::fieldChanged))
        fieldListeners_ = std::max(0, fieldListeners_ - 1);
    if (signal == QMetaMethod::fromSignal(&Table::cursorMoved))
        cursorListeners_ = std::max(0, cursorListeners_ - 1);
}

void Table::clearMemoEdits() {
    if (!memoEdited_) return;
    std::fill(memoEdits_.begin(), memoEdits_.end(), std::nullopt);
    memoEdited_ = false;
}

void Table::notOpen() const {
    throw Error(QStringLiteral("Die Tabelle %1 ist nicht geöffnet.").arg(QFileInfo(path_).fileName()));
}

void Table::requireRecord() const {
    requireOpen();
    if (recNo_ == 0)
        throw Error(QStringLiteral("Die Tabelle %1 hat keinen aktuellen Datensatz.")
                        .arg(QFileInfo(path_).fileName()));
}

void Table::open() {
    if (file_) return;
    if (path_.isEmpty()) throw Error(QStringLiteral("Für die Tabelle ist keine Datei angegeben."));
    // The lock is asked for only when the handle may write: a read-only handle never requests
    // exclusive access.
    file_ = TableFile::acquire(path_, exclusive_ && !readOnly_, readOnly_);
    file_->attach(this);
    // Orders defined before open are applied to the file now; orderIndex_ is looked up only
    // afterwards, so that a selected order defined earlier is found.
    for (const auto& [name, key] : orderDefs_) {
        try {
            file_->defineOrder(name, key);
        } catch (const Error&) {
            // A table of another program may lack a field of the order: it then has record order.
        }
    }
    orderIndex_ = file_->orderIndex(orderName_);
    // One slot per field, indexed like file_->layout(), which post() walks to store changed memo
    // texts.
    memoEdits_.assign(file_->layout().size(), std::nullopt);
    memoEdited_ = false;
    buffer_ = QByteArray(file_->recordLength(), ' ');
    pending_ = false;
    view_.reset();
    // bindFilter needs file_ for the layout and code page, so it comes after acquire; first() then
    // positions on the first visible record or clears the cursor.
    bindFilter();
    state_ = State::Browse;
    emit stateChanged(state_);
    first();
}

void Table::close() {
    if (!file_) return;
    // Unposted changes are cancelled, not posted: closing while editing loses them.
    if (editing()) cancel();
    file_->detach(this);
    file_.reset();
    bound_.reset();
    view_.reset();
    recNo_ = 0;
    eof_ = bof_ = true;
    setState(State::Inactive);
}

void Table::setState(State s) {
    if (state_ == s) return;
    state_ = s;
    emit stateChanged(s);
}

void Table::bindFilter() {
    // Raising the serial makes ensureView rebuild. When BoundFilter's construction throws, bound_
    // stays empty, and setFilter then binds the old filter again.
    ++filterSerial_;
    bound_.reset();
    if (file_ && !filter_.isEmpty())
        bound_ = std::make_shared<BoundFilter>(filter_, file_->layout(), file_->codePage());
}

const FieldList& Table::fields() const {
    requireOpen();
    return file_->fields();
}

int Table::fieldIndex(const QString& name) const {
    requireOpen();
    return file_->fieldIndex(name);
}

Field Table::field(const QString& name) {
    requireOpen();
    const int i = file_->fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("Das Feld %1 gibt es in der Tabelle %2 nicht.")
                        .arg(name, QFileInfo(path_).fileName()));
    return Field(this, i);
}

int Table::recordCount() const {
    return file_ ? file_->recordCount() : 0;
}

bool Table::isDeleted() const {
    return file_ && recNo_ > 0 && !buffer_.isEmpty() && current()[0] == '*';
}

QByteArray Table::fieldBytes(int index) const {
    const FieldLayout& f = file_->layout().at(index);
    return QByteArray(current() + f.offset, f.def.width);
}

// Copies at most the field width and pads the rest with spaces: "AB" into a field of width 5
// becomes "AB   "; longer bytes are cut at the width.
void Table::putFieldBytes(int index, const QByteArray& bytes) {
    const FieldLayout& f = file_->layout().at(index);
    char* d = currentData() + f.offset;
    const qsizetype n = std::min<qsizetype>(bytes.size(), f.def.width);
    std::memcpy(d, bytes.constData(), n);
    std::memset(d + n, ' ', f.def.width - n);
}

// Turns a browsed record into an edit before a field is written; in Edit or Insert it does nothing
// more, and without a current record requireRecord throws.
void Table::beginWrite() {
    requireOpen();
    if (state_ == State::Browse) {
        requireRecord();
        edit();
    }
}

void Table::postIfEditing() {
    if (editing()) post();
}

// With readLater the record is not read now: pending_ stays set and the buffer is filled by
// loadCurrent when needed, for example by edit().
void Table::setCurrent(int recordNumber, bool readLater) {
    recNo_ = recordNumber;
    pending_ = readLater;
    if (!readLater) loadCurrent();
    clearMemoEdits();
    notifyCursorMoved();
}

// Takes the record from the cheapest source: the copy the finding step read, then the file's
// cached view, then a read. A step that used the cached view empties stepScratch_, so its size no
// longer equals buffer_'s and the second source is taken.
void Table::loadCurrent() const {
    pending_ = false;
    const int r = recNo_;
    char* out = buffer_.data();
    // The step that found the record has just read it.
    if (lastStepRecord_ == r && lastStepVersion_ == file_->changeCount() &&
        qsizetype(stepScratch_.size()) == buffer_.size())
        std::memcpy(out, stepScratch_.data(), stepScratch_.size());
    else if (const char* cached = file_->viewRecord(r))
        std::memcpy(out, cached, size_t(buffer_.size()));
    else if (r >= 1 && r <= file_->recordCount())
        file_->readRecord(r, out);
    else
        buffer_.fill(' '); // the file was emptied meanwhile
}

// recNo_ 0 means no current record, which requireRecord rejects and next or prior treat as having
// nowhere to step from.
void Table::clearCurrent() {
    recNo_ = 0;
    pending_ = false;
    buffer_.fill(' ');
    clearMemoEdits();
    eof_ = bof_ = true;
    notifyCursorMoved();
}

// Returns whether the record is visible; when it had to be read, the copy stays in stepScratch_
// for loadCurrent.
bool Table::stepVisible(int recordNumber) {
    // A scan looks at the record where it stands in the cache; setCurrent copies it from there.
    if (const char* rec = file_->viewRecord(recordNumber)) {
        stepScratch_.clear();
        return shows(rec);
    }
    return visible(recordNumber, stepScratch_);
}

bool Table::visible(int recordNumber, std::vector<char>& scratch) const {
    scratch.resize(file_->recordLength());
    file_->readRecord(recordNumber, scratch.data());
    return shows(scratch.data());
}

// Deleted records are never shown; the filter counts only while filtering is on and a filter is
// bound.
bool Table::shows(const char* record) const {
    return record[0] != '*' && (!filtered_ || !bound_ || bound_->matches(record));
}

bool Table::viewMode() const {
    return filtered_ && bound_ && bound_->lookup().has_value();
}

// Reads the stored record, not buffer_, so the key is the one the order holds even while the
// current record is being edited.
std::vector<char> Table::orderKeyOf(int recordNumber) const {
    const KeyExpression& key = file_->orderKey(orderIndex_);
    std::vector<char> rec(file_->recordLength());
    file_->readRecord(recordNumber, rec.data());
    std::vector<char> out(key.width);
    key.make(rec.data(), file_->codePage(), out.data());
    return out;
}

// Walks the look-up index from the probe's lower bound while keys equal the probe, keeping visible
// records; if makeLookupProbe fails the view stays empty. It then sorts by record number, or
// builds each order key once and sorts a permutation by (key, record number).
void Table::ensureView() {
    if (!view_) view_ = std::make_unique<View>();
    View& v = *view_;
    if (v.version == file_->changeCount() && v.order == orderIndex_ && v.filterSerial == filterSerial_)
        return;
    v.records.clear();
    v.keys.clear();
    v.keyWidth = 0;
    // Only called in view mode, where viewMode() has checked that the look-up is present.
    const auto lookup = *bound_->lookup();
    QByteArray probe;
    if (file_->makeLookupProbe(lookup.field, lookup.value, false, probe)) {
        SortedIndex& ix = file_->lookup(lookup.field);
        std::vector<char> scratch;
        for (auto p = ix.lowerBound(probe.constData(), 0);
             ix.valid(p) && std::memcmp(ix.key(p), probe.constData(), ix.keyWidth()) == 0; p = ix.next(p)) {
            const int r = ix.recordNumber(p);
            if (visible(r, scratch)) v.records.push_back(r);
        }
    }
    if (orderIndex_ < 0) {
        std::sort(v.records.begin(), v.records.end());
    } else {
        const KeyExpression& key = file_->orderKey(orderIndex_);
        const int kw = key.width;
        const size_t n = v.records.size();
        std::vector<char> keys(n * kw);
        std::vector<char> rec(file_->recordLength());
        for (size_t i = 0; i < n; ++i) {
            file_->readRecord(v.records[i], rec.data());
            key.make(rec.data(), file_->codePage(), keys.data() + i * kw);
        }
        std::vector<size_t> idx(n);
        for (size_t i = 0; i < n; ++i)
            idx[i] = i;
        std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
            const int c = std::memcmp(keys.data() + a * kw, keys.data() + b * kw, kw);
            return c != 0 ? c < 0 : v.records[a] < v.records[b];
        });
        std::vector<int> records(n);
        v.keys.resize(n * kw);
        for (size_t i = 0; i < n; ++i) {
            records[i] = v.records[idx[i]];
            std::memcpy(v.keys.data() + i * kw, keys.data() + idx[i] * kw, kw);
        }
        v.records = std::move(records);
        v.keyWidth = kw;
    }
    v.version = file_->changeCount();
    v.order = orderIndex_;
    v.filterSerial = filterSerial_;
}

// Returns the nearest visible record from from in the given direction, or 0 for none. from 0
// starts at an end; inclusive lets from itself be the answer.
int Table::stepFrom(int from, bool forward, bool inclusive) {
    const int count = file_->recordCount();
    // A from beyond the last record is treated like 0, so the step starts at an end.
    if (from > count) from = 0;
    if (viewMode()) {
        ensureView();
        const View& v = *view_;
        const qsizetype n = qsizetype(v.records.size());
        if (n == 0) return 0;
        qsizetype i;
        if (from == 0) {
            i = forward ? 0 : n - 1;
        } else {
            // Position of (key, record) among the view's entries.
            qsizetype lo = 0, hi = n;
            std::vector<char> key;
            if (v.keyWidth > 0) key = orderKeyOf(from);
            // A lower bound of (key of from, from): with view records 3, 7, 9 in record order,
            // from 7 forward and not inclusive gives lo 1, exact, so 9; from 8 backward gives lo
            // 2, not exact, so 7.
            while (lo < hi) {
                const qsizetype mid = (lo + hi) / 2;
                bool isLess;
                if (v.keyWidth == 0) {
                    isLess = v.records[mid] < from;
                } else {
                    const int c = std::memcmp(v.keys.data() + mid * v.keyWidth, key.data(), v.keyWidth);
                    isLess = c < 0 || (c == 0 && v.records[mid] < from);
                }
                if (isLess)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            const bool exact = lo < n && v.records[lo] == from;
            if (forward)
                i = exact && !inclusive ? lo + 1 : lo;
            else
                i = exact && inclusive ? lo : lo - 1;
        }
        return i >= 0 && i < n ? v.records[i] : 0;
    }

    // Cleared so loadCurrent cannot take stale scratch when this step finds nothing; the version
    // is the one under which stepVisible reads.
    lastStepRecord_ = 0;
    lastStepVersion_ = file_->changeCount();
    if (orderIndex_ >= 0) {
        SortedIndex& ix = file_->order(orderIndex_);
        SortedIndex::Pos p;
        if (from == 0) {
            p = forward ? ix.begin() : ix.last();
        } else if (from == stepPosRecord_ && stepPosOrder_ == orderIndex_ &&
                   stepPosVersion_ == file_->changeCount() && ix.holds(stepPos_) &&
                   ix.recordNumber(stepPos_) == from) {
            // Where the last step stood, unchanged since: no key to read and search for.
            p = stepPos_;
            if (forward) {
                if (!inclusive) p = ix.next(p);
            } else if (!inclusive) {
                p = ix.prior(p);
            }
        } else {
            const std::vector<char> key = orderKeyOf(from);
            // lowerBound takes from as the tie-break among equal keys, so it lands on from when
            // from is in the order; going backward, anything but an inclusive exact hit steps to
            // the prior entry, which sorts before from.
            p = ix.lowerBound(key.data(), from);
            const bool exact = ix.valid(p) && ix.recordNumber(p) == from;
            if (forward) {
                if (exact && !inclusive) p = ix.next(p);
            } else if (!(exact && inclusive)) {
                p = ix.prior(p);
            }
        }
        // Skips deleted and filtered entries; the position found is remembered so the next step
        // from that record needs no key look-up.
        while (ix.valid(p)) {
            const int r = ix.recordNumber(p);
            if (stepVisible(r)) {
                stepPos_ = p;
                stepPosRecord_ = r;
                stepPosOrder_ = orderIndex_;
                stepPosVersion_ = file_->changeCount();
                return lastStepRecord_ = r;
            }
            p = forward ? ix.next(p) : ix.prior(p);
        }
        return 0;
    }

    // In record order: from 5 forward and not inclusive starts at 6; from 0 backward starts at the
    // last record.
    int r = from == 0 ? (forward ? 1 : count) : (inclusive ? from : (forward ? from + 1 : from - 1));
    for (; r >= 1 && r <= count; r += forward ? 1 : -1)
        if (stepVisible(r)) return lastStepRecord_ = r;
    return 0;
}

// first and last set both bof_ and eof_; an empty or fully filtered table clears the cursor, which
// sets both true.
void Table::first() {
    requireOpen();
    postIfEditing();
    const int r = stepFrom(0, true, true);
    if (r == 0) {
        clearCurrent();
        return;
    }
    setCurrent(r);
    bof_ = true;
    eof_ = false;
}

void Table::last() {
    requireOpen();
    postIfEditing();
    const int r = stepFrom(0, false, true);
    if (r == 0) {
        clearCurrent();
        return;
    }
    setCurrent(r);
    eof_ = true;
    bof_ = false;
}

void Table::next() {
    requireOpen();
    postIfEditing();
    // Without a current record there is nowhere to step from: only eof_ is set.
    if (recNo_ == 0) {
        eof_ = true;
        return;
    }
    const int r = stepFrom(recNo_, true, false);
    if (r == 0) {
        eof_ = true;
        bof_ = false;
        return;
    }
    setCurrent(r);
    eof_ = bof_ = false;
}

void Table::prior() {
    requireOpen();
    postIfEditing();
    if (recNo_ == 0) {
        bof_ = true;
        return;
    }
    const int r = stepFrom(recNo_, false, false);
    if (r == 0) {
        bof_ = true;
        eof_ = false;
        return;
    }
    setCurrent(r);
    eof_ = bof_ = false;
}

bool Table::goTo(int recordNumber) {
    requireOpen();
    postIfEditing();
    if (recordNumber < 1 || recordNumber > file_->recordCount()) return false;
    setCurrent(recordNumber);
    eof_ = bof_ = false;
    return true;
}

void Table::requireWritable() const {
    if (readOnly_)
        throw Error(QStringLiteral("Nur lesen: Die Tabelle %1 ist nur zum Lesen geöffnet; Änderungen sind nicht möglich.")
                        .arg(QFileInfo(path_).fileName()));
}

void Table::append() {
    requireOpen();
    requireWritable();
    postIfEditing();
    recNoBeforeAppend_ = recNo_;
    pending_ = false;
    buffer_.fill(' ');
    clearMemoEdits();
    // The new record has no place yet: recNo_ is one past the last, and post replaces it with what
    // appendRecord returns.
    recNo_ = file_->recordCount() + 1;
    eof_ = bof_ = false;
    setState(State::Insert);
    notifyCursorMoved();
}

void Table::edit() {
    requireOpen();
    if (editing()) return;
    requireWritable();
    requireRecord();
    if (pending_) loadCurrent(); // what the edit starts from is the record as it is now
    setState(State::Edit);
}

// Does nothing outside Edit and Insert. A changed memo text that is empty blanks the field; any
// other is written to the memo file, with the field's old block passed in Edit and 0 in Insert.
void Table::post() {
    requireOpen();
    if (state_ != State::Edit && state_ != State::Insert) return;
    // Memo texts go to the memo file first; the record then points at them.
    for (size_t i = 0; i < memoEdits_.size(); ++i) {
        if (!memoEdits_[i]) continue;
        const FieldLayout& f = file_->layout()[i];
        const QByteArray& stored = *memoEdits_[i];
        char* d = currentData() + f.offset;
        const qint64 oldBlock = MemoFile::blockOrNone(d, f.def.width);
        if (stored.isEmpty()) {
            std::memset(d, ' ', f.def.width);
            continue;
        }
        const qint64 block = file_->memo()->write(state_ == State::Edit ? oldBlock : 0, stored);
        // The block number is right-aligned in the field: block 42 in a field of width 10 is eight
        // spaces then 42.
        const QByteArray s = QByteArray::number(block);
        std::memset(d, ' ', f.def.width);
        std::memcpy(d + f.def.width - s.size(), s.constData(), s.size());
    }
    if (state_ == State::Insert) {
        recNo_ = file_->appendRecord(buffer_.constData());
    } else {
        file_->writeRecord(recNo_, buffer_.constData());
    }
    clearMemoEdits();
    setState(State::Browse);
    // Tells the shared file that this handle wrote record recNo_; deleteRecord and undelete pass 0
    // instead.
    file_->notifyWritten(this, recNo_);
}

void Table::cancel() {
    requireOpen();
    // Cancelling an insert discards the unwritten record and returns to the record shown before
    // append, or to the first one when that record no longer exists.
    if (state_ == State::Insert) {
        clearMemoEdits();
        setState(State::Browse);
        const int back = recNoBeforeAppend_;
        if (back >= 1 && back <= file_->recordCount()) {
            setCurrent(back);
            eof_ = bof_ = false;
        } else {
            first();
        }
        return;
    }
    if (state_ == State::Edit) {
        setState(State::Browse);
        setCurrent(recNo_);
    }
}

void Table::deleteRecord() {
    requireOpen();
    requireWritable();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    // Pending changes are posted first, so the record written with the deleted mark includes them.
    postIfEditing();
    requireRecord();
    const int deleted = recNo_;
    currentData()[0] = '*';
    file_->writeRecord(deleted, buffer_.constData());
    file_->notifyWritten(this, 0);
    // The cursor moves to the next visible record; failing that to the prior one with eof_ set;
    // failing that it is cleared.
    int r = stepFrom(deleted, true, false);
    if (r != 0) {
        setCurrent(r);
        eof_ = bof_ = false;
        return;
    }
    r = stepFrom(deleted, false, false);
    if (r != 0) {
        setCurrent(r);
        eof_ = true;
        bof_ = false;
        return;
    }
    clearCurrent();
}

void Table::undelete() {
    requireRecord();
    requireWritable();
    postIfEditing();
    if (current()[0] != '*') return;
    currentData()[0] = ' ';
    file_->writeRecord(recNo_, buffer_.constData());
    file_->notifyWritten(this, 0);
}

// In record order duplicates and out-of-range numbers are kept by the plain sort; through an order
// each number appears once and numbers outside 1..recordCount are dropped, so {5, 5, 2} can come
// back as two entries.
void Table::sortInOrder(std::vector<int>& records) {
    requireOpen();
    if (orderIndex_ < 0) {
        std::sort(records.begin(), records.end());
        return;
    }
    // Through the order itself: no record is read.
    std::vector<bool> wanted(size_t(file_->recordCount()) + 1, false);
    for (int r : records)
        if (r >= 1 && r <= file_->recordCount()) wanted[size_t(r)] = true;
    std::vector<int> sorted;
    sorted.reserve(records.size());
    SortedIndex& ix = file_->order(orderIndex_);
    // The walk stops once as many records were found as asked for, else it runs through the whole
    // order.
    for (auto p = ix.begin(); ix.valid(p) && sorted.size() < records.size(); p = ix.next(p)) {
        const int r = ix.recordNumber(p);
        if (r >= 1 && r < int(wanted.size()) && wanted[size_t(r)]) {
            sorted.push_back(r);
            wanted[size_t(r)] = false;
        }
    }
    records.swap(sorted);
}

void Table::setFilter(const QString& expression) {
    setFilter(Filter::parse(expression));
}

// The old filter is put back when the new one cannot be bound, and the exception goes on. The
// cursor moves to the first record only while filtering is on.
void Table::setFilter(const Filter& filter) {
    if (file_) postIfEditing();
    Filter old = filter_;
    filter_ = filter;
    try {
        bindFilter();
    } catch (...) {
        filter_ = old;
        bindFilter();
        throw;
    }
    if (file_ && filtered_) first();
}

void Table::setFiltered(bool on) {
    if (file_) postIfEditing();
    if (filtered_ == on) return;
    filtered_ = on;
    ++filterSerial_;
    if (file_) first();
}

// Names compare without case, so a second definition of a name replaces the first; orderIndex_ is
// looked up again because the selected order may be the one just defined.
void Table::defineOrder(const QString& name, const QString& keyExpression) {
    auto it = std::find_if(orderDefs_.begin(), orderDefs_.end(),
                           [&](const auto& d) { return d.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (it != orderDefs_.end())
        it->second = keyExpression;
    else
        orderDefs_.emplace_back(name, keyExpression);
    if (file_) {
        file_->defineOrder(name, keyExpression);
        orderIndex_ = file_->orderIndex(orderName_);
    }
}

void Table::selectOrder(const QString& name) {
    if (file_) postIfEditing();
    orderName_ = name;
    orderIndex_ = file_ ? file_->orderIndex(name) : -1;
}

QStringList Table::orderNames() const {
    if (file_) return file_->orderNames();
    QStringList names;
    for (const auto& d : orderDefs_)
        names << d.first;
    return names;
}

void Table::addIndex(const QString& name, const QString& keyExpression) {
    requireOpen();
    postIfEditing();
    defineOrder(name, keyExpression);
    file_->rebuildOrder(file_->orderIndex(name));
}

void Table::deleteIndex(const QString& name) {
    requireOpen();
    orderDefs_.erase(
        std::remove_if(orderDefs_.begin(), orderDefs_.end(),
                       [&](const auto& d) { return d.first.compare(name, Qt::CaseInsensitive) == 0; }),
        orderDefs_.end());
    file_->deleteOrder(name);
    orderIndex_ = file_->orderIndex(orderName_);
    // The View may be sorted by the removed order, so it is dropped.
    view_.reset();
}

void Table::regenerateIndexes() {
    requireOpen();
    postIfEditing();
    file_->regenerate();
}

void Table::emptyTable() {
    requireOpen();
    requireWritable();
    // A record being edited or inserted is cancelled before the file is emptied.
    if (editing()) cancel();
    file_->emptyTable();
    file_->notifyWritten(this, 0);
    clearCurrent();
}

TableLevel Table::level() const {
    requireOpen();
    return file_->level();
}

QDate Table::lastUpdate() const {
    requireOpen();
    return file_->lastUpdate();
}

int Table::codePage() const {
    requireOpen();
    return file_->codePage().number();
}

bool Table::hasProductionIndexFlag() const {
    requireOpen();
    return file_->productionIndexFlag();
}

TableFile& Table::file() const {
    requireOpen();
    return *file_;
}

void Table::refreshFromFile() {
    if (!file_) return;
    emit dataChanged();
    // Only a browsed record is read again; in Edit or Insert the buffer keeps its unposted
    // changes.
    if (state_ != State::Browse) return;
    if (recNo_ > file_->recordCount()) {
        clearCurrent();
        return;
    }
    if (recNo_ > 0) setCurrent(recNo_);
}

void Table::afterRollback() {
    clearMemoEdits();
    // After a rollback everything bound to the file is rebuilt: a fresh blank buffer, the filter,
    // the order index and the view; unposted edits are dropped without cancel.
    buffer_ = QByteArray(file_->recordLength(), ' ');
    pending_ = false;
    bindFilter();
    orderIndex_ = file_->orderIndex(orderName_);
    view_.reset();
    setState(State::Browse);
    if (recNo_ >= 1 && recNo_ <= file_->recordCount())
        setCurrent(recNo_);
    else
        first();
    emit dataChanged();
}

} // namespace dbf
