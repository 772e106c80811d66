/*
 * Builds each code page's conversion tables once from Qt's string decoders and hands out one
 * shared instance per number. The constructor fills the byte-to-character table first. The reverse
 * hash, the Latin-1 table and the case-fold table are all derived from it, so that order of steps
 * is required. After construction the tables are only read, and decode and encode cost one look-up
 * per unit.
 */
#include "codepage.h"

#include <QHash>
#include <QStringDecoder>
#include <map>
#include <memory>
#include <mutex>

namespace dbf {

namespace {
// Numbers without a case fall back to windows-1252, the same fallback get uses.
const char* qtName(int number) {
    switch (number) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 852:
        return "IBM852";
    case 866:
        return "IBM866";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    default:
        return "windows-1252";
    }
}
} // namespace

CodePage::CodePage(int number) : number_(number) {
    // When Qt has no converter of that name, the decoder is invalid and every byte maps to its own
    // value.
    QStringDecoder decoder(qtName(number));
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const QString ch = decoder.isValid() ? decoder.decode(QByteArrayView(&byte, 1)) : QString();
        // Bytes the converter leaves undefined keep their own value, as Windows does.
        const char16_t u = ch.size() == 1 ? ch.at(0).unicode() : char16_t(b);
        toUnicode_[b] = u;
    }
    // Bytes are walked from 255 down so that, when two bytes give the same character, the lower
    // byte is inserted last and wins.
    for (int b = 255; b >= 0; --b)
        fromUnicode_.insert(toUnicode_[b], static_cast<unsigned char>(b));
    for (int u = 0; u < 256; ++u) {
        const auto it = fromUnicode_.constFind(char16_t(u));
        fromLatin1_[u] = it != fromUnicode_.constEnd() ? static_cast<char>(it.value()) : '?';
    }
    // A byte folds to the byte of its character's upper case, for example 'a' to 'A'. Where the
    // upper case has no byte in this page, the byte folds to itself.
    for (int b = 0; b < 256; ++b) {
        const QChar upper = QChar(toUnicode_[b]).toUpper();
        const auto it = fromUnicode_.constFind(upper.unicode());
        fold_[b] = it != fromUnicode_.constEnd() ? it.value() : static_cast<unsigned char>(b);
    }
}

// Numbers outside the list are mapped to 1252 before the look-up, so every unknown number shares
// the 1252 instance. Instances are created once under the mutex and never freed, so the returned
// reference stays valid.
const CodePage& CodePage::get(int number) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<CodePage>> pages;
    switch (number) {
    case 437:
    case 850:
    case 852:
    case 866:
    case 1250:
    case 1251:
    case 1252:
        break;
    default:
        number = 1252;
    }
    std::lock_guard lock(mutex);
    auto& page = pages[number];
    if (!page) page.reset(new CodePage(number));
    return *page;
}

int CodePage::forLanguageDriver(unsigned char driver) {
    switch (driver) {
    case 0x01:
    case 0x0F:
    case 0x09:
    case 0x0B:
    case 0x0D:
    case 0x11:
    case 0x15:
    case 0x18:
    case 0x19:
    case 0x1B:
        return 437;
    case 0x02:
    case 0x10:
    case 0x0A:
    case 0x0E:
    case 0x12:
    case 0x14:
    case 0x16:
    case 0x1D:
    case 0x25:
    case 0x37:
        return 850;
    case 0x64:
    case 0x1F:
    case 0x22:
    case 0x23:
    case 0x40:
        return 852;
    case 0x26:
    case 0x65:
        return 866;
    case 0xC8:
        return 1250;
    case 0xC9:
        return 1251;
    default:
        return 1252; // 0x03, 0x57, 0x58, 0x59, 0 and anything unknown
    }
}

// Yields exactly one character per byte; no trimming happens here.
QString CodePage::decode(const char* data, qsizetype length) const {
    QString out(length, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < length; ++i)
        dst[i] = QChar(toUnicode_[static_cast<unsigned char>(data[i])]);
    return out;
}

// Writes one byte per UTF-16 unit, so a character outside the Basic Multilingual Plane becomes two
// '?'.
QByteArray CodePage::encode(const QString& text) const {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        dst[i] = encode(text.at(i).unicode());
    return out;
}

} // namespace dbf
