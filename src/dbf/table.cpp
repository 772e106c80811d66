#include "table.h"

#include "codepage.h"
#include "filterimpl.h"
#include "logical.h"
#include "tablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace dbf {

// The records a filter with a look-up lets through, in the selected order; built again whenever the
// file changed.
struct Table::View {
    quint64 version = ~quint64(0);
    int order = -2;
    quint64 filterSerial = ~quint64(0);
    std::vector<int> records;
    std::vector<char> keys; // keyWidth bytes per record, when a named order is selected
    int keyWidth = 0;
};

namespace {

bool isBlankBytes(const char* d, int n) {
    return skipBlanks(d, d + n) == d + n;
}

QString numberText(double v) {
    QString s = QString::number(v, 'g', 15);
    if (s.contains('e')) s = QString::number(v, 'f', 6);
    if (s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.')) s.chop(1);
    }
    if (s == "-0") s = "0";
    return s.replace('.', ',');
}

QDate parseStoredDate(const char* d) {
    for (int i = 0; i < 8; ++i)
        if (d[i] < '0' || d[i] > '9') return {};
    return QDate::fromString(QString::fromLatin1(d, 8), QStringLiteral("yyyyMMdd"));
}

// Memo texts keep dBase's CR LF line ends in the file and Qt's LF at the interface; a lone CR (some
// texts use it as their own separator) stays as it is.
QString memoToText(const QString& stored) {
    QString t = stored;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

// Memo text as stored: line ends CR LF (a lone LF becomes CR LF), in the file's code page, with
// no end mark (0x1A) inside, which a dBase III memo would end at.
QByteArray textToMemo(const CodePage& cp, const QString& text) {
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    QByteArray bytes(2 * n, Qt::Uninitialized); // room for a CR before every character
    char* out = bytes.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = in[i];
        if (u >= 0x20 && u < 0x80) { // plain ASCII, the most of any text
            *out++ = static_cast<char>(u);
            continue;
        }
        if (u == u'\n' && (i == 0 || in[i - 1] != u'\r')) *out++ = '\r';
        const char c = cp.encode(u);
        *out++ = c == '\x1A' ? ' ' : c;
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

bool isNumericType(FieldType t) {
    return t == FieldType::Numeric || t == FieldType::Float;
}

} // namespace

// How locate compares a record with the value it looks for.
struct Table::Matcher {
    const FieldLayout* f = nullptr;
    const CodePage* cp = nullptr;
    bool partial = false;
    bool fold = false;
    QByteArray bytes; // character and date fields
    double number = 0;
    bool numberOk = true;
    std::optional<Logical> logical; // nullopt: a text that is no logical value, found nowhere
    QString memoText;

    bool operator()(const char* record, Table& t, int recordNumber) const {
        const char* d = record + f->offset;
        const int w = f->def.width;
        switch (f->def.type) {
        case FieldType::Character: {
            int len = w;
            while (len > 0 && (d[len - 1] == ' ' || d[len - 1] == '\0'))
                --len;
            if (partial ? bytes.size() > w : bytes.size() != len) return false;
            const int n = int(bytes.size());
            for (int i = 0; i < n; ++i) {
                unsigned char a = static_cast<unsigned char>(d[i] == '\0' ? ' ' : d[i]);
                unsigned char b = static_cast<unsigned char>(bytes[i]);
                if (fold) {
                    a = cp->fold(a);
                    b = cp->fold(b);
                }
                if (a != b) return false;
            }
            return true;
        }
        case FieldType::Numeric:
        case FieldType::Float: {
            bool blank = false;
            const double v = parseNumber(d, w, &blank);
            if (partial) {
                const QString text = blank ? QString() : numberText(v);
                return text.startsWith(QString::fromLatin1(bytes));
            }
            return numberOk && !blank && v == number;
        }
        case FieldType::Date:
            return partial ? std::memcmp(d, bytes.constData(), std::min<qsizetype>(bytes.size(), w)) == 0
                           : bytes.size() == w && std::memcmp(d, bytes.constData(), w) == 0;
        case FieldType::Logical:
            return logical && logicalFromByte(d[0]) == *logical;
        case FieldType::Memo: {
            (void)recordNumber;
            const qint64 block = t.file_->memo()->blockOf(d, w);
            const QString text = memoToText(t.file_->codePage().decode(t.file_->memo()->read(block)));
            const Qt::CaseSensitivity cs = fold ? Qt::CaseInsensitive : Qt::CaseSensitive;
            return partial ? text.startsWith(memoText, cs) : text.compare(memoText, cs) == 0;
        }
        }
        return false;
    }
};

// ---- Field

const FieldDef& Field::def() const {
    table_->requireOpen();
    return table_->file_->layout().at(index_).def;
}

QString Field::text() const {
    table_->requireOpen();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (f.def.type == FieldType::Memo && index_ < int(table_->memoEdits_.size()) &&
        table_->memoEdits_[index_]) {
        const QByteArray& stored = *table_->memoEdits_[index_];
        return memoToText(table_->file_->codePage().decode(stored.constData(), stored.size()));
    }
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
    case FieldType::Float: {
        // The stored digits are the number's text already; only a form other than plain digits
        // with a point goes through the number.
        int b = 0, e = w;
        while (b < e && (d[b] == ' ' || d[b] == '\0'))
            ++b;
        while (e > b && (d[e - 1] == ' ' || d[e - 1] == '\0'))
            --e;
        if (b == e) return {};
        bool plain = true, point = false, digit = false;
        for (int i = b; i < e && plain; ++i) {
            const char c = d[i];
            if (c >= '0' && c <= '9')
                digit = true;
            else if (c == '.' && !point)
                point = true;
            else if (!(c == '-' && i == b))
                plain = false;
        }
        if (!plain || !digit) return numberText(parseNumber(d, w));
        if (point) {
            while (d[e - 1] == '0')
                --e;
            if (d[e - 1] == '.') --e;
        }
        const bool negative = d[b] == '-';
        int first = negative ? b + 1 : b;
        while (first < e - 1 && d[first] == '0' && d[first + 1] != '.')
            ++first; // "007" reads as 7, "0.5" keeps its zero
        QString out;
        out.reserve(e - first + 2);
        bool zero = true;
        for (int i = first; i < e; ++i)
            if (d[i] >= '1' && d[i] <= '9') zero = false;
        if (negative && !zero) out += QChar('-');
        if (first < e && d[first] == '.') out += QChar('0');
        for (int i = first; i < e; ++i)
            out += QChar(d[i] == '.' ? ',' : d[i]);
        return out.isEmpty() || out == QLatin1String("-") ? QStringLiteral("0") : out;
    }
    case FieldType::Date: {
        const QDate date = parseStoredDate(d);
        return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    case FieldType::Logical:
        return logicalText(logicalFromByte(d[0]));
    case FieldType::Memo: {
        const qint64 block = table_->file_->memo()->blockOf(d, w);
        if (block <= 0) return {};
        QByteArray scratch;
        const QByteArrayView bytes = table_->file_->memo()->view(block, scratch);
        return memoToText(table_->file_->codePage().decode(bytes.data(), bytes.size()));
    }
    }
    return {};
}

double Field::number() const {
    table_->requireOpen();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (table_->recNo_ == 0) return 0;
    if (isNumericType(f.def.type)) return parseNumber(table_->current() + f.offset, f.def.width);
    bool ok = false;
    const double v = text().trimmed().replace(',', '.').toDouble(&ok);
    return ok ? v : 0;
}

qint64 Field::integer() const {
    const double v = number();
    if (!std::isfinite(v) || std::fabs(v) > 9.2e18) return 0;
    return std::llround(v);
}

QDate Field::date() const {
    table_->requireOpen();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (table_->recNo_ == 0) return {};
    if (f.def.type == FieldType::Date) return parseStoredDate(table_->current() + f.offset);
    return QDate::fromString(text().trimmed(), QStringLiteral("dd.MM.yyyy"));
}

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

bool Field::boolean() const {
    table_->requireOpen();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (f.def.type == FieldType::Logical) {
        const char c = table_->recNo_ == 0 ? ' ' : table_->current()[f.offset];
        return logicalFromByte(c) == Logical::True;
    }
    return logicalFromText(text()) == Logical::True;
}

bool Field::isBlank() const {
    table_->requireOpen();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (f.def.type == FieldType::Memo && index_ < int(table_->memoEdits_.size()) &&
        table_->memoEdits_[index_])
        return table_->memoEdits_[index_]->isEmpty();
    return table_->recNo_ == 0 || isBlankBytes(table_->current() + f.offset, f.def.width);
}

bool Field::contains(const QString& needle, Qt::CaseSensitivity cs) const {
    table_->requireOpen();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (f.def.type != FieldType::Character && f.def.type != FieldType::Memo)
        return text().contains(needle, cs);
    if (f.def.type == FieldType::Memo && index_ < int(table_->memoEdits_.size()) &&
        table_->memoEdits_[index_])
        return text().contains(needle, cs);
    if (needle.isEmpty()) return true;
    if (table_->recNo_ == 0) return false;
    const CodePage& cp = table_->file_->codePage();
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
    if (hay.isEmpty() || hay.constData() != data) hay = QByteArray(data, size);
    for (char& c : hay)
        c = static_cast<char>(cp.fold(static_cast<unsigned char>(c)));
    return ::memmem(hay.constData(), hay.size(), pattern.constData(), pattern.size()) != nullptr;
}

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
        if (int(table_->memoEdits_.size()) <= index_)
            table_->memoEdits_.resize(table_->file_->layout().size());
        table_->memoEdits_[index_] = textToMemo(table_->file_->codePage(), value);
        table_->memoEdited_ = true;
        break;
    }
    table_->notifyFieldChanged(index_);
}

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

void Field::setNumber(double value) {
    table_->beginWrite();
    const FieldLayout& f = table_->file_->layout().at(index_);
    if (!isNumericType(f.def.type)) {
        setText(numberText(value));
        return;
    }
    if (!std::isfinite(value))
        throw Error(QStringLiteral("Ungültiger Zahlenwert für das Feld %1.").arg(f.def.name));
    // Qt's fixed form rounds a value exactly halfway away from zero (12.5 -> "13"), as stored
    // files have it. Most values (prices, quantities) are shorter: their shortest form, padded
    // with zeros, is that same text when a unit in the last place of the double is below the last
    // decimal (|value| * 10^decimals < 2^52), as the double then lies closer than half a decimal
    // to it; it is found without Qt's general conversion.
    QByteArray s;
    char shortest[64];
    const auto r = f.def.decimals <= 9 && std::fabs(value) * std::pow(10.0, f.def.decimals) < 4.5e15
                       ? std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::fixed)
                       : std::to_chars_result{shortest, std::errc::value_too_large};
    const char* point = r.ec == std::errc() ? std::find(shortest, r.ptr, '.') : nullptr;
    const qsizetype decimals = point && point != r.ptr ? r.ptr - point - 1 : 0;
    if (point && decimals <= f.def.decimals) {
        s.reserve(r.ptr - shortest + f.def.decimals + 1);
        s.append(shortest, r.ptr - shortest);
        if (f.def.decimals > 0) {
            if (point == r.ptr) s.append('.');
            s.append(QByteArray(f.def.decimals - decimals, '0'));
        }
    } else {
        s = QByteArray::number(value, 'f', f.def.decimals);
    }
    if (s.startsWith('-') && s.count('0') + s.count('.') == s.size() - 1) s.remove(0, 1); // never "-0.00"
    if (s.size() > f.def.width)
        throw Error(
            QStringLiteral("Der Wert %1 passt nicht in das Feld %2 (%3 Stellen, davon %4 Nachkommastellen).")
                .arg(numberText(value), f.def.name)
                .arg(f.def.width)
                .arg(f.def.decimals));
    char* d = table_->currentData() + f.offset;
    std::memset(d, ' ', size_t(f.def.width - s.size()));
    std::memcpy(d + f.def.width - s.size(), s.constData(), size_t(s.size()));
    table_->notifyFieldChanged(index_);
}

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

// ---- Table

Table::Table(QObject* parent) : QObject(parent) {}
Table::Table(const QString& path, QObject* parent) : QObject(parent), path_(path) {}

Table::~Table() {
    try {
        close();
    } catch (...) {
    }
}

void Table::create(const QString& path, const FieldList& fields, TableLevel level) {
    if (fields.empty()) throw Error(QStringLiteral("Die Tabelle %1 braucht mindestens ein Feld.").arg(path));
    QSet<QString> names;
    int recordLength = 1;
    bool memo = false;
    for (const FieldDef& f : fields) {
        const QString name = f.name.toUpper();
        if (name.isEmpty() || name.size() > 10 || names.contains(name))
            throw Error(QStringLiteral("Ungültiger oder doppelter Feldname \"%1\" in %2.").arg(f.name, path));
        names.insert(name);
        int w = f.width;
        switch (f.type) {
        case FieldType::Character:
            if (w < 1 || w > 254) w = -1;
            break;
        case FieldType::Numeric:
        case FieldType::Float:
            if (w < 1 || w > 20 || f.decimals < 0 || (f.decimals > 0 && f.decimals > w - 2)) w = -1;
            break;
        case FieldType::Date:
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
    if (recordLength > 65535)
        throw Error(QStringLiteral("Die Sätze der Tabelle %1 wären zu lang.").arg(path));
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    QByteArray out(headerLength + 1, '\0');
    out[0] = char(memo ? (level == TableLevel::DBase4 ? 0x8B : 0x83) : 0x03);
    const QDate today = QDate::currentDate();
    out[1] = char(today.year() - 1900);
    out[2] = char(today.month());
    out[3] = char(today.day());
    qToLittleEndian<quint16>(quint16(headerLength), out.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), out.data() + 10);
    out[29] = char(0x57);
    int pos = 32;
    for (const FieldDef& f : fields) {
        const QByteArray name = f.name.toUpper().toLatin1();
        std::memcpy(out.data() + pos, name.constData(), name.size());
        out[pos + 11] = static_cast<char>(f.type);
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
        const QString upper = info.completeSuffix() == info.completeSuffix().toLower() ? ".dbt" : ".DBT";
        MemoFile::create(info.absoluteDir().filePath(info.completeBaseName() + upper),
                         level == TableLevel::DBase4 ? MemoFile::Form::DBase4 : MemoFile::Form::DBase3);
    }
}

void Table::setPath(const QString& path) {
    if (isOpen()) throw Error(QStringLiteral("Die Tabelle %1 ist geöffnet.").arg(path_));
    path_ = path;
}

void Table::setExclusive(bool exclusive) {
    if (isOpen()) throw Error(QStringLiteral("Die Tabelle %1 ist geöffnet.").arg(path_));
    exclusive_ = exclusive;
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
    file_ = TableFile::acquire(path_, exclusive_);
    file_->attach(this);
    for (const auto& [name, key] : orderDefs_) {
        try {
            file_->defineOrder(name, key);
        } catch (const Error&) {
            // A table of another program may lack a field of the order: it then has record order.
        }
    }
    orderIndex_ = file_->orderIndex(orderName_);
    memoEdits_.assign(file_->layout().size(), std::nullopt);
    memoEdited_ = false;
    buffer_ = QByteArray(file_->recordLength(), ' ');
    pending_ = false;
    view_.reset();
    bindFilter();
    state_ = State::Browse;
    emit stateChanged(state_);
    first();
}

void Table::close() {
    if (!file_) return;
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

void Table::putFieldBytes(int index, const QByteArray& bytes) {
    const FieldLayout& f = file_->layout().at(index);
    char* d = currentData() + f.offset;
    const qsizetype n = std::min<qsizetype>(bytes.size(), f.def.width);
    std::memcpy(d, bytes.constData(), n);
    std::memset(d + n, ' ', f.def.width - n);
}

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

void Table::setCurrent(int recordNumber, bool readLater) {
    recNo_ = recordNumber;
    pending_ = readLater;
    if (!readLater) loadCurrent();
    clearMemoEdits();
    notifyCursorMoved();
}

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

void Table::clearCurrent() {
    recNo_ = 0;
    pending_ = false;
    buffer_.fill(' ');
    clearMemoEdits();
    eof_ = bof_ = true;
    notifyCursorMoved();
}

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

bool Table::shows(const char* record) const {
    return record[0] != '*' && (!filtered_ || !bound_ || bound_->matches(record));
}

bool Table::viewMode() const {
    return filtered_ && bound_ && bound_->lookup().has_value();
}

std::vector<char> Table::orderKeyOf(int recordNumber) const {
    const KeyExpression& key = file_->orderKey(orderIndex_);
    std::vector<char> rec(file_->recordLength());
    file_->readRecord(recordNumber, rec.data());
    std::vector<char> out(key.width);
    key.make(rec.data(), file_->codePage(), out.data());
    return out;
}

void Table::ensureView() {
    if (!view_) view_ = std::make_unique<View>();
    View& v = *view_;
    if (v.version == file_->changeCount() && v.order == orderIndex_ && v.filterSerial == filterSerial_)
        return;
    v.records.clear();
    v.keys.clear();
    v.keyWidth = 0;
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

int Table::stepFrom(int from, bool forward, bool inclusive) {
    const int count = file_->recordCount();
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
            p = ix.lowerBound(key.data(), from);
            const bool exact = ix.valid(p) && ix.recordNumber(p) == from;
            if (forward) {
                if (exact && !inclusive) p = ix.next(p);
            } else if (!(exact && inclusive)) {
                p = ix.prior(p);
            }
        }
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

    int r = from == 0 ? (forward ? 1 : count) : (inclusive ? from : (forward ? from + 1 : from - 1));
    for (; r >= 1 && r <= count; r += forward ? 1 : -1)
        if (stepVisible(r)) return lastStepRecord_ = r;
    return 0;
}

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

void Table::append() {
    requireOpen();
    postIfEditing();
    recNoBeforeAppend_ = recNo_;
    pending_ = false;
    buffer_.fill(' ');
    clearMemoEdits();
    recNo_ = file_->recordCount() + 1;
    eof_ = bof_ = false;
    setState(State::Insert);
    notifyCursorMoved();
}

void Table::edit() {
    requireOpen();
    if (editing()) return;
    requireRecord();
    if (pending_) loadCurrent(); // what the edit starts from is the record as it is now
    setState(State::Edit);
}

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
    file_->notifyWritten(this, recNo_);
}

void Table::cancel() {
    requireOpen();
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
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    postIfEditing();
    requireRecord();
    const int deleted = recNo_;
    currentData()[0] = '*';
    file_->writeRecord(deleted, buffer_.constData());
    file_->notifyWritten(this, 0);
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
    postIfEditing();
    if (current()[0] != '*') return;
    currentData()[0] = ' ';
    file_->writeRecord(recNo_, buffer_.constData());
    file_->notifyWritten(this, 0);
}

std::vector<int> Table::recordsWithMemoText(const QString& fieldName, const QString& text,
                                            const std::function<bool(qint64, qint64)>& progress,
                                            bool* stopped) {
    requireOpen();
    postIfEditing();
    if (stopped) *stopped = false;
    const int fi = file_->fieldIndex(fieldName);
    if (fi < 0 || file_->layout()[fi].def.type != FieldType::Memo || !file_->memo())
        throw Error(QStringLiteral("Das Feld %1 ist kein Memofeld der Tabelle %2.")
                        .arg(fieldName, QFileInfo(path_).fileName()));
    const FieldLayout& f = file_->layout()[fi];
    MemoFile& memo = *file_->memo();
    PagedFile& memoFile = memo.file();
    const QByteArray pattern = textToMemo(file_->codePage(), text);
    const qint64 m = pattern.size();
    const int count = file_->recordCount();
    const int recordLength = file_->recordLength();
    const qint64 all = memoFile.size() + qint64(count) * recordLength;
    auto keepGoing = [&](qint64 done) {
        if (!progress || progress(done, all)) return true;
        if (stopped) *stopped = true;
        return false;
    };

    // Where the text stands in the memo file, page by page; a match across two pages is looked
    // for in the seam between them.
    std::vector<qint64> hits;
    const qint64 size = memoFile.size();
    if (m > 0) {
        auto search = [&](const char* from, const char* to, qint64 at, qint64 limit) {
            for (const char* p = from; p < to;) {
                const void* hit = ::memmem(p, size_t(to - p), pattern.constData(), size_t(m));
                if (!hit) return;
                const qint64 where = at + (static_cast<const char*>(hit) - from);
                if (where >= limit) return;
                hits.push_back(where);
                p = static_cast<const char*>(hit) + 1;
            }
        };
        std::vector<char> chunk;
        QByteArray seam;
        for (qint64 off = 0; off < size; off += PagedFile::PageSize) {
            const qint64 n = std::min(PagedFile::PageSize, size - off);
            const char* page = memoFile.view(off, n);
            if (!page) {
                chunk.resize(size_t(n));
                memoFile.read(off, chunk.data(), n);
                page = chunk.data();
            }
            if (off > 0 && m > 1) {
                // The last m-1 bytes before this page and the first m-1 of it.
                seam.append(page, std::min(m - 1, n));
                const qint64 seamStart = off - (m - 1);
                search(seam.constData(), seam.constData() + seam.size(), seamStart, off);
            }
            search(page, page + n, off, size);
            seam = QByteArray(page + std::max<qint64>(0, n - (m - 1)), std::min(m - 1, n));
            if ((off / PagedFile::PageSize) % 64 == 63 && !keepGoing(off + n)) return {};
        }
        if (hits.empty()) {
            keepGoing(all);
            return {};
        }
        std::sort(hits.begin(), hits.end());
        hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    }

    // Where each record's memo begins (records read in large runs).
    struct Start {
        qint64 offset;
        int record;
        bool operator<(const Start& o) const {
            return offset < o.offset || (offset == o.offset && record < o.record);
        }
    };
    std::vector<Start> starts;
    std::vector<int> found;
    const qint64 blockSize = memo.blockSize();
    std::vector<char> copy(size_t(file_->recordLength()));
    for (int r = 1; r <= count; ++r) {
        const char* rec = file_->viewRecord(r);
        if (!rec) { // across two cache pages
            file_->readRecord(r, copy.data());
            rec = copy.data();
        }
        if (rec[0] == '*') continue;
        if (m == 0) { // an empty text stands in every memo, an empty one too
            found.push_back(r);
            continue;
        }
        const char* d = rec + f.offset;
        const qint64 block = memo.blockOf(d, f.def.width);
        if (block >= 1) starts.push_back({block * blockSize, r});
        if (r % 65536 == 0 && !keepGoing(size + qint64(r) * recordLength)) return {};
    }

    QByteArray scratch;
    auto check = [&](int record, qint64 offset) {
        const QByteArrayView bytes = memo.view(offset / blockSize, scratch);
        const QByteArrayView needle(pattern);
        if (std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end())
            found.push_back(record);
    };
    if (m > 0) {
        if (!std::is_sorted(starts.begin(), starts.end())) std::sort(starts.begin(), starts.end());
        // A match belongs to the memo that begins last before it (with every record pointing there);
        // each such record is then checked on its own memo.
        std::vector<qint64> candidates;
        for (qint64 h : hits) {
            auto it =
                std::upper_bound(starts.begin(), starts.end(), Start{h, std::numeric_limits<int>::max()});
            if (it == starts.begin()) continue;
            const qint64 at = std::prev(it)->offset;
            if (!candidates.empty() && candidates.back() == at) continue;
            candidates.push_back(at);
        }
        for (qint64 at : candidates)
            for (auto it = std::lower_bound(starts.begin(), starts.end(), Start{at, 0});
                 it != starts.end() && it->offset == at; ++it)
                check(it->record, at);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }
    keepGoing(all);
    return found;
}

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
    for (auto p = ix.begin(); ix.valid(p) && sorted.size() < records.size(); p = ix.next(p)) {
        const int r = ix.recordNumber(p);
        if (r >= 1 && r < int(wanted.size()) && wanted[size_t(r)]) {
            sorted.push_back(r);
            wanted[size_t(r)] = false;
        }
    }
    records.swap(sorted);
}

bool Table::locate(const QString& fieldName, const QVariant& value, LocateOptions options) {
    requireOpen();
    postIfEditing();
    const int fi = file_->fieldIndex(fieldName);
    if (fi < 0)
        throw Error(QStringLiteral("Das Feld %1 gibt es in der Tabelle %2 nicht.")
                        .arg(fieldName, QFileInfo(path_).fileName()));
    const FieldLayout& f = file_->layout()[fi];
    Matcher m;
    m.f = &f;
    m.cp = &file_->codePage();
    m.partial = options.partialKey;
    m.fold = options.caseInsensitive;
    switch (f.def.type) {
    case FieldType::Character: {
        QByteArray b = file_->codePage().encode(value.toString());
        if (!m.partial)
            while (b.endsWith(' '))
                b.chop(1);
        m.bytes = b;
        break;
    }
    case FieldType::Numeric:
    case FieldType::Float:
        if (value.typeId() == QMetaType::QString) {
            m.bytes = value.toString().trimmed().toLatin1();
            m.number = value.toString().trimmed().replace(',', '.').toDouble(&m.numberOk);
        } else {
            m.number = value.toDouble(&m.numberOk);
            m.bytes = numberText(m.number).toLatin1();
        }
        break;
    case FieldType::Date: {
        QDate d = value.typeId() == QMetaType::QDate
                      ? value.toDate()
                      : QDate::fromString(value.toString().trimmed(), "dd.MM.yyyy");
        m.bytes = d.isValid() ? d.toString("yyyyMMdd").toLatin1() : value.toString().trimmed().toLatin1();
        break;
    }
    case FieldType::Logical:
        m.logical = value.typeId() == QMetaType::Bool ? (value.toBool() ? Logical::True : Logical::False)
                                                      : logicalFromText(value.toString());
        break;
    case FieldType::Memo:
        m.memoText = value.toString();
        break;
    }

    std::vector<char> rec(file_->recordLength());
    int lastRead = 0;
    auto accept = [&](int r) {
        lastRead = r;
        if (!visible(r, rec)) return false;
        return m(rec.data(), *this, r);
    };
    auto found = [&](int r) {
        if (r == lastRead) { // the record was just read: no second read
            stepScratch_ = rec;
            lastStepRecord_ = r;
            lastStepVersion_ = file_->changeCount();
        }
        // A record found by its key alone is read when a field of it is asked for.
        setCurrent(r, r != lastRead);
        eof_ = bof_ = false;
        return true;
    };
    // Without a filter, a record whose key matches is found unless it carries the deletion
    // mark; where the marks are known, it need not be read for that.
    auto shownByKey = [&](int r) -> std::optional<bool> {
        if (filtered_) return std::nullopt;
        const std::optional<bool> deleted = file_->knownDeleted(r);
        if (!deleted) return std::nullopt;
        return !*deleted;
    };

    // The selected order is this very field: the first match is where the key would stand.
    if (!viewMode() && orderIndex_ >= 0 && f.def.type == FieldType::Character) {
        const KeyExpression& key = file_->orderKey(orderIndex_);
        if (key.parts.size() == 1 && key.parts[0].field == fi && key.parts[0].upper == m.fold &&
            m.bytes.size() <= f.def.width) {
            QByteArray probe = m.bytes;
            if (m.fold)
                for (char& c : probe)
                    c = static_cast<char>(file_->codePage().fold(static_cast<unsigned char>(c)));
            const qsizetype prefix = probe.size();
            probe.append(QByteArray(f.def.width - prefix, m.partial ? '\0' : ' '));
            SortedIndex& ix = file_->order(orderIndex_);
            for (auto p = ix.lowerBound(probe.constData(), 0); ix.valid(p); p = ix.next(p)) {
                if (std::memcmp(ix.key(p), probe.constData(), m.partial ? prefix : f.def.width) != 0) break;
                // The order's key holds the field's bytes (folded when the order folds): equal
                // keys are a match.
                const int r = ix.recordNumber(p);
                if (const auto shown = shownByKey(r)) {
                    if (*shown) return found(r);
                    continue;
                }
                if (accept(r)) return found(r);
            }
            return false;
        }
    }

    // Candidates through the field's look-up index; the first of them in the selected order wins.
    const bool useLookup = (f.def.type == FieldType::Character && !QByteArray(m.bytes).trimmed().isEmpty()) ||
                           (isNumericType(f.def.type) && !m.partial && m.numberOk);
    if (useLookup) {
        QByteArray probe;
        if (!file_->makeLookupProbe(fi, isNumericType(f.def.type) ? QVariant(m.number) : value, m.partial,
                                    probe))
            return false;
        SortedIndex& lx = file_->lookup(fi);
        const qsizetype cmpLen = m.partial && f.def.type == FieldType::Character
                                     ? qsizetype(probe.size()) - probe.count('\0')
                                     : lx.keyWidth();
        // The look-up's keys are folded and leave leading blanks out: they decide a search that
        // ignores case for a value without leading blanks, on entries not marked, and a number.
        const bool keyDecides = isNumericType(f.def.type) || (m.fold && !m.bytes.startsWith(' '));
        std::vector<int> candidates;
        for (auto p = lx.lowerBound(probe.constData(), 0);
             lx.valid(p) && std::memcmp(lx.key(p), probe.constData(), cmpLen) == 0; p = lx.next(p)) {
            const int r = lx.recordNumber(p);
            if (keyDecides && !lx.marked(p))
                if (const auto shown = shownByKey(r)) {
                    if (*shown) candidates.push_back(r);
                    continue;
                }
            if (accept(r)) candidates.push_back(r);
        }
        if (candidates.empty()) return false;
        if (orderIndex_ < 0 || candidates.size() == 1)
            return found(*std::min_element(candidates.begin(), candidates.end()));
        int best = 0;
        std::vector<char> bestKey;
        for (int r : candidates) {
            std::vector<char> k = orderKeyOf(r);
            // Keys compare as the order compares them: byte by byte, unsigned.
            const int c = best == 0 ? -1 : std::memcmp(k.data(), bestKey.data(), k.size());
            if (c < 0 || (c == 0 && r < best)) {
                best = r;
                bestKey = std::move(k);
            }
        }
        return found(best);
    }

    for (int r = stepFrom(0, true, true); r != 0; r = stepFrom(r, true, false)) {
        file_->readRecord(r, rec.data());
        if (m(rec.data(), *this, r)) return found(r);
    }
    return false;
}

void Table::setFilter(const QString& expression) {
    setFilter(Filter::parse(expression));
}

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
    view_.reset();
}

void Table::regenerateIndexes() {
    requireOpen();
    postIfEditing();
    file_->regenerate();
}

namespace {
constexpr char IndexFileMarker[] = "ORBANTIS-ORDER\n";
}

void Table::createIndexFile(const QString& fileName, const QString& keyExpression) {
    const QString path = QFileInfo(path_).absoluteDir().filePath(fileName);
    QFile f(path);
    const QByteArray content = QByteArray(IndexFileMarker) + "KEY=" + keyExpression.toLatin1() + "\n";
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        throw Error(QStringLiteral("Die Indexdatei %1 kann nicht angelegt werden.").arg(path));
}

void Table::openIndexFile(const QString& fileName) {
    requireOpen();
    const QDir dir = QFileInfo(path_).absoluteDir();
    QString path = dir.filePath(fileName);
    if (!QFileInfo::exists(path)) {
        for (const QString& name : dir.entryList(QDir::Files))
            if (name.compare(fileName, Qt::CaseInsensitive) == 0) path = dir.filePath(name);
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Die Indexdatei %1 ist nicht vorhanden.").arg(path));
    const QByteArray head = f.read(512);
    QString key;
    if (head.startsWith(IndexFileMarker)) {
        const int at = head.indexOf("KEY=");
        if (at >= 0) key = QString::fromLatin1(head.mid(at + 4, head.indexOf('\n', at) - at - 4)).trimmed();
    } else if (head.size() > 24) {
        // An index file of another program: its key expression stands at byte 24.
        const QByteArray expr = head.mid(24, 220);
        key = QString::fromLatin1(expr.left(expr.indexOf('\0') < 0 ? expr.size() : expr.indexOf('\0')))
                  .trimmed();
    }
    try {
        defineOrder(fileName, key);
    } catch (const Error&) {
        // A key this program cannot follow: the name then gives record order, as an unknown name does.
        orderDefs_.erase(std::remove_if(orderDefs_.begin(), orderDefs_.end(),
                                        [&](const auto& d) { return d.first == fileName; }),
                         orderDefs_.end());
    }
}

void Table::emptyTable() {
    requireOpen();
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
    if (state_ != State::Browse) return;
    if (recNo_ > file_->recordCount()) {
        clearCurrent();
        return;
    }
    if (recNo_ > 0) setCurrent(recNo_);
}

void Table::afterRollback() {
    clearMemoEdits();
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
