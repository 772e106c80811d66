#include "codepage.h"
#include "fieldcodec.h"
#include "logical.h"
#include "table.h"
#include "tablefile.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace dbf {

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

} // namespace dbf
