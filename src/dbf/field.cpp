/*
 * Implements Field, a handle to one column of its Table's current record, which works on the raw
 * record bytes through the file's layout and code page. Readers check that the table is open and
 * return empty, zero or false when no record is current. They prefer a pending memo edit in
 * memoEdits_ to the stored memo. Writers call beginWrite first and convert the value to the
 * field's stored form; a value of the wrong type goes through setText. They end with
 * notifyFieldChanged. In strict mode, number and date throw an Error for damaged bytes instead of
 * guessing.
 */
#include "codepage.h"
#include "fieldcodec.h"
#include "logical.h"
#include "table.h"
#include "tablefile.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace dbf {

const FieldDef& Field::def() const {
    table_->requireOpen();
    return table_->file_->layout().at(index_).def;
}

// A Character field drops trailing blanks and NUL bytes, and any NUL left inside is shown as a
// space. Dates are shown as dd.MM.yyyy.
QString Field::text() const {
    table_->requireOpen();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (f.def.type == FieldType::Memo && index_ < int(table_->memoEdits_.size()) &&
        table_->memoEdits_[index_]) {
        const QByteArray& stored = *table_->memoEdits_[index_];
        return memoToText(table_->file_->codePage().decode(stored.constData(), stored.size()));
    }
    // With no current record the result is empty, though a pending memo edit above is still
    // returned.
    if (table_->recNo_ == 0) return {};
    const char* d = table_->current() + f.offset;
    const int w = f.def.width;
    switch (f.def.type) {
    case FieldType::Character: {
        int len = w;
        while (len > 0 && (d[len - 1] == ' ' || d[len - 1] == '\0'))
            --len;
        QString s = table_->file_->codePage().decode(d, len);
        s.replace(QChar(0), QChar(' '));
        return s;
    }
    case FieldType::Numeric:
    case FieldType::Float:
        return numberFieldText(d, w);
    case FieldType::Date: {
        const QDate date = parseStoredDate(d);
        if (date.isValid()) return date.toString(QStringLiteral("dd.MM.yyyy"));
        // Characters that are no date are shown as they stand, not as an empty date.
        return w >= 8 && !isDateOrBlank(d) ? QString::fromLatin1(d, 8) : QString();
    }
    case FieldType::Logical:
        return logicalText(logicalFromByte(d[0]));
    case FieldType::Memo: {
        // A block of 0 or less means the record has no memo.
        const qint64 block = table_->file_->memo()->blockOf(d, w);
        if (block <= 0) return {};
        QByteArray scratch;
        const QByteArrayView bytes = table_->file_->memo()->view(block, scratch);
        return memoToText(table_->file_->codePage().decode(bytes.data(), bytes.size()));
    }
    }
    return {};
}

// Only numeric and date fields can count as damaged. During an insert with no record number, the
// new record's buffer is still checked.
bool Field::isDamaged() const {
    table_->requireOpen();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (table_->recNo_ == 0 && table_->state_ != State::Insert) return false;
    const char* d = table_->current() + f.offset;
    if (isNumericType(f.def.type)) return !isNumberOrBlank(d, f.def.width);
    if (f.def.type == FieldType::Date) return f.def.width >= 8 && !isDateOrBlank(d);
    return false;
}

// The message quotes text(), so the user sees the bad bytes as they stand.
void Field::damaged(const QString& expected) const {
    const FieldLayout& f = table_->file_->layout().at(index_);
    throw Error(QStringLiteral("Tabelle %1, Satz %2, Feld %3: „%4“ ist %5. Die Datei ist beschädigt; der Wert "
                               "wird nicht geraten.")
                    .arg(QFileInfo(table_->path_).fileName())
                    .arg(table_->recNo_)
                    .arg(f.def.name, text(), expected));
}

// Other field types parse their text with a comma taken as the decimal point, e.g. "12,50" gives
// 12.5; text that is no number gives 0.
double Field::number() const {
    table_->requireOpen();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (table_->recNo_ == 0) return 0;
    if (table_->strict_ && isDamaged()) damaged(QStringLiteral("keine gültige Zahl"));
    if (isNumericType(f.def.type)) return parseNumber(table_->current() + f.offset, f.def.width);
    bool ok = false;
    const double v = text().trimmed().replace(',', '.').toDouble(&ok);
    return ok ? v : 0;
}

// A value that is not finite or is beyond ±9.2e18, close to the qint64 limit, gives 0 instead of
// overflowing llround. llround rounds halves away from zero, so 2.5 gives 3.
qint64 Field::integer() const {
    const double v = number();
    if (!std::isfinite(v) || std::fabs(v) > 9.2e18) return 0;
    return std::llround(v);
}

// A field of another type is parsed from its text as dd.MM.yyyy; failure gives an invalid QDate.
QDate Field::date() const {
    table_->requireOpen();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (table_->recNo_ == 0) return {};
    if (table_->strict_ && isDamaged()) damaged(QStringLiteral("kein gültiges Datum"));
    if (f.def.type == FieldType::Date) return parseStoredDate(table_->current() + f.offset);
    return QDate::fromString(text().trimmed(), QStringLiteral("dd.MM.yyyy"));
}

// The view points into table-owned storage (the record buffer, memoScratch_ or the pending edit),
// not into a copy. Character fields lose trailing blanks; other types return their full width.
QByteArrayView Field::bytes() const {
    table_->requireOpen();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (f.def.type == FieldType::Memo && index_ < int(table_->memoEdits_.size()) &&
        table_->memoEdits_[index_])
        return *table_->memoEdits_[index_];
    if (table_->recNo_ == 0) return {};
    const char* d = table_->current() + f.offset;
    const int w = f.def.width;
    switch (f.def.type) {
    case FieldType::Character:
        return {d, trimBlanks(d, d + w)};
    case FieldType::Memo: {
        const qint64 block = table_->file_->memo()->blockOf(d, w);
        if (block <= 0) return {};
        return table_->file_->memo()->view(block, table_->memoScratch_);
    }
    default:
        return {d, w};
    }
}

// A Logical field reads its single byte, and no current record reads as ' ', which is not True.
// Other types go through logicalFromText on their text.
bool Field::boolean() const {
    table_->requireOpen();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (f.def.type == FieldType::Logical) {
        const char c = table_->recNo_ == 0 ? ' ' : table_->current()[f.offset];
        return logicalFromByte(c) == Logical::True;
    }
    return logicalFromText(text()) == Logical::True;
}

// A pending memo edit is blank when empty; otherwise no current record also counts as blank.
bool Field::isBlank() const {
    table_->requireOpen();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (f.def.type == FieldType::Memo && index_ < int(table_->memoEdits_.size()) &&
        table_->memoEdits_[index_])
        return table_->memoEdits_[index_]->isEmpty();
    return table_->recNo_ == 0 || isBlankBytes(table_->current() + f.offset, f.def.width);
}

// For Character and Memo fields the search runs on the stored bytes: the needle is encoded once
// into the table's code page, so no record text is decoded. Other types, and memos with a pending
// edit, search the decoded text instead.
bool Field::contains(const QString& needle, Qt::CaseSensitivity cs) const {
    table_->requireOpen();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (f.def.type != FieldType::Character && f.def.type != FieldType::Memo)
        return text().contains(needle, cs);
    if (f.def.type == FieldType::Memo && index_ < int(table_->memoEdits_.size()) &&
        table_->memoEdits_[index_])
        return text().contains(needle, cs);
    // An empty needle matches even when no record is current.
    if (needle.isEmpty()) return true;
    if (table_->recNo_ == 0) return false;
    const CodePage& cp = table_->file_->codePage();
    // A memo needle is converted with textToMemo so that it matches the form in which memo text is
    // stored.
    QByteArray pattern = f.def.type == FieldType::Memo ? textToMemo(cp, needle) : cp.encode(needle);
    QByteArray hay;
    const char* data;
    qsizetype size;
    if (f.def.type == FieldType::Memo) {
        const char* d = table_->current() + f.offset;
        const qint64 block = table_->file_->memo()->blockOf(d, f.def.width);
        if (block <= 0) return false;
        const QByteArrayView bytes = table_->file_->memo()->view(block, hay);
        data = bytes.data();
        size = bytes.size();
    } else {
        data = table_->current() + f.offset;
        size = f.def.width;
    }
    if (cs == Qt::CaseSensitive) return ::memmem(data, size, pattern.constData(), pattern.size()) != nullptr;
    for (char& c : pattern)
        c = static_cast<char>(cp.fold(static_cast<unsigned char>(c)));
    // When the memo view already lies in hay it is folded in place; otherwise the bytes are first
    // copied, so folding never alters the record buffer or memo data.
    if (hay.isEmpty() || hay.constData() != data) hay = QByteArray(data, size);
    for (char& c : hay)
        c = static_cast<char>(cp.fold(static_cast<unsigned char>(c)));
    return ::memmem(hay.constData(), hay.size(), pattern.constData(), pattern.size()) != nullptr;
}

// Characters the code page lacks are stored as '?'. For numbers, a comma marks the German form:
// "1.234,50" loses its dots and becomes 1234.5, while "12.5" without a comma keeps the dot as
// decimal point. Dates are taken as dd.MM.yyyy, then as yyyyMMdd.
void Field::setText(const QString& value) {
    table_->beginWrite();
    const FieldLayout& f = table_->file_->layout().at(index_);
    switch (f.def.type) {
    case FieldType::Character: {
        // Straight into the record: what does not fit the width is cut, the rest padded.
        const CodePage& cp = table_->file_->codePage();
        char* d = table_->currentData() + f.offset;
        const qsizetype n = std::min<qsizetype>(value.size(), f.def.width);
        const QChar* in = value.constData();
        for (qsizetype i = 0; i < n; ++i)
            d[i] = cp.encode(in[i].unicode());
        std::memset(d + n, ' ', size_t(f.def.width - n));
        break;
    }
    case FieldType::Numeric:
    case FieldType::Float: {
        const QString t = value.trimmed();
        if (t.isEmpty()) {
            clear();
            return;
        }
        QString n = t;
        if (n.contains(',')) {
            n.remove('.');
            n.replace(',', '.');
        }
        bool ok = false;
        const double v = n.toDouble(&ok);
        if (!ok)
            throw Error(
                QStringLiteral("\"%1\" ist keine gültige Zahl für das Feld %2.").arg(value, f.def.name));
        setNumber(v);
        return;
    }
    case FieldType::Date: {
        const QString t = value.trimmed();
        if (t.isEmpty()) {
            clear();
            return;
        }
        QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
        if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        if (!d.isValid())
            throw Error(
                QStringLiteral("\"%1\" ist kein gültiges Datum für das Feld %2.").arg(value, f.def.name));
        setDate(d);
        return;
    }
    case FieldType::Logical: {
        const std::optional<Logical> v = logicalFromText(value);
        if (!v)
            throw Error(QStringLiteral("\"%1\" ist kein Wahrheitswert für das Feld %2 (J oder N).")
                            .arg(value, f.def.name));
        if (*v == Logical::Unset)
            clear();
        else
            setBoolean(*v == Logical::True);
        return;
    }
    case FieldType::Memo:
        // memoEdits_ is sized to the field count on the first memo edit; readers check its size
        // before indexing.
        if (int(table_->memoEdits_.size()) <= index_)
            table_->memoEdits_.resize(table_->file_->layout().size());
        table_->memoEdits_[index_] = textToMemo(table_->file_->codePage(), value);
        table_->memoEdited_ = true;
        break;
    }
    // The numeric, date and logical branches returned earlier, since the setters they delegate to
    // notify themselves.
    table_->notifyFieldChanged(index_);
}

// Takes bytes already in the table's code page. Memo fields go to the rvalue overload with a copy;
// other non-character types are decoded and parsed by setText; Character bytes are copied raw, cut
// or padded.
void Field::setStoredText(QByteArrayView bytes) {
    table_->beginWrite();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (f.def.type == FieldType::Memo) {
        setStoredText(QByteArray(bytes.data(), bytes.size()));
        return;
    }
    if (f.def.type != FieldType::Character) {
        setText(table_->file_->codePage().decode(bytes.data(), bytes.size()));
        return;
    }
    char* d = table_->currentData() + f.offset;
    const qsizetype n = std::min<qsizetype>(bytes.size(), f.def.width);
    std::memcpy(d, bytes.data(), size_t(n));
    std::memset(d + n, ' ', size_t(f.def.width - n));
    table_->notifyFieldChanged(index_);
}

// Only requireOpen runs first, since for a non-memo field the view overload calls beginWrite
// itself. Every 0x1A byte is turned into a space before the bytes become the pending edit.
void Field::setStoredText(QByteArray&& bytes) {
    table_->requireOpen();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (f.def.type != FieldType::Memo) {
        setStoredText(QByteArrayView(bytes));
        return;
    }
    table_->beginWrite();
    if (std::memchr(bytes.constData(), '\x1A', size_t(bytes.size()))) bytes.replace('\x1A', ' ');
    if (int(table_->memoEdits_.size()) <= index_) table_->memoEdits_.resize(table_->file_->layout().size());
    table_->memoEdits_[index_] = std::move(bytes);
    table_->memoEdited_ = true;
    table_->notifyFieldChanged(index_);
}

// The text from numberFieldBytes is right-aligned in the field with leading spaces; a field of
// another type receives numberText(value) instead.
void Field::setNumber(double value) {
    table_->beginWrite();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (!isNumericType(f.def.type)) {
        setText(numberText(value));
        return;
    }
    const QByteArray s = numberFieldBytes(value, f.def);
    char* d = table_->currentData() + f.offset;
    std::memset(d, ' ', size_t(f.def.width - s.size()));
    std::memcpy(d + f.def.width - s.size(), s.constData(), size_t(s.size()));
    table_->notifyFieldChanged(index_);
}

// Integer fields with no decimals are written as digits directly, which avoids the double
// conversion that cannot hold every qint64 exactly. Example: 42 in a width of 5 becomes "   42",
// while 123456 has 6 digits and throws.
void Field::setInteger(qint64 value) {
    const FieldLayout& f = table_->file_ ? table_->file_->layout().at(index_) : FieldLayout{};
    if (isNumericType(f.def.type) && f.def.decimals == 0) {
        table_->beginWrite();
        const QByteArray s = QByteArray::number(value);
        if (s.size() > f.def.width)
            throw Error(QStringLiteral("Der Wert %1 passt nicht in das Feld %2 (%3 Stellen).")
                            .arg(value)
                            .arg(f.def.name)
                            .arg(f.def.width));
        table_->putFieldBytes(index_, QByteArray(f.def.width - s.size(), ' ') + s);
        table_->notifyFieldChanged(index_);
        return;
    }
    setNumber(double(value));
}

// A valid date is stored as yyyyMMdd and an invalid one as an empty byte array; a field of another
// type gets dd.MM.yyyy text.
void Field::setDate(const QDate& value) {
    table_->beginWrite();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (f.def.type != FieldType::Date) {
        setText(value.isValid() ? value.toString(QStringLiteral("dd.MM.yyyy")) : QString());
        return;
    }
    table_->putFieldBytes(index_, value.isValid() ? value.toString(QStringLiteral("yyyyMMdd")).toLatin1()
                                                  : QByteArray());
    table_->notifyFieldChanged(index_);
}

// A field of another type receives the text "J" or "N".
void Field::setBoolean(bool value) {
    table_->beginWrite();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (f.def.type != FieldType::Logical) {
        setText(value ? QStringLiteral("J") : QStringLiteral("N"));
        return;
    }
    table_->putFieldBytes(index_, QByteArray(1, logicalByte(value ? Logical::True : Logical::False)));
    table_->notifyFieldChanged(index_);
}

// A memo is emptied through setText, so it becomes a pending empty edit; every other field type
// receives an empty byte array.
void Field::clear() {
    table_->beginWrite();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (f.def.type == FieldType::Memo) {
        setText(QString());
        return;
    }
    table_->putFieldBytes(index_, QByteArray());
    table_->notifyFieldChanged(index_);
}

} // namespace dbf
