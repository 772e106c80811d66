#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>

namespace dbf {

// A single-byte code page as a pair of tables: byte -> character and character -> byte, plus the
// upper-case folding of its bytes for searches without regard to case. The tables are built once
// from Qt's converters; reading a field then costs one table look-up per byte.
class CodePage {
public:
    // 437, 850, 852, 866, 1250, 1251, 1252 are known; any other number gives 1252.
    static const CodePage& get(int number);
    // The code page a dBase language-driver byte names (0 and unknown bytes: 1252).
    static int forLanguageDriver(unsigned char driver);

    int number() const { return number_; }
    QString decode(const char* data, qsizetype length) const;
    QString decode(const QByteArray& bytes) const { return decode(bytes.constData(), bytes.size()); }
    // Characters without a byte in this code page become '?'.
    QByteArray encode(const QString& text) const;
    char encode(char16_t u) const { // '?' for a character the code page lacks
        if (u < 0x80) return static_cast<char>(u);
        if (u < 0x100) return fromLatin1_[u];
        const auto it = fromUnicode_.constFind(u);
        return it != fromUnicode_.constEnd() ? static_cast<char>(it.value()) : '?';
    }
    unsigned char fold(unsigned char byte) const { return fold_[byte]; }

private:
    explicit CodePage(int number);
    int number_;
    std::array<char16_t, 256> toUnicode_{};
    std::array<unsigned char, 256> fold_{};
    QHash<char16_t, unsigned char> fromUnicode_;
    std::array<char, 256> fromLatin1_{}; // the byte of U+0080 to U+00FF, '?' where there is none
};

} // namespace dbf
