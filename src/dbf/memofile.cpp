/*
 * Reads and writes memo texts in a file of fixed-size blocks, addressed by the block number a memo
 * field holds. The header's first four bytes hold the next free block. reload reads it and the
 * dBase IV block size, and must run after open before any memo is read or written. dBase IV
 * entries start with FF FF 08 00 and a length; dBase III text runs to an end mark. view hands out
 * file_'s own bytes where it can view them directly and fills the caller's scratch otherwise;
 * write reuses a memo's blocks when they are large enough and appends otherwise.
 */
#include "memofile.h"

#include "error.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>

namespace dbf {

MemoFile::MemoFile(const QString& path, Form form, const QString& journalName)
    : file_(path, journalName), form_(form) {}

void MemoFile::create(const QString& path, Form form) {
    // In a fresh file the next free block is 1, so the first memo follows the 512-byte header. The
    // dBase IV form also stores at most 8 bytes of the base name and 512 as the block size.
    QByteArray header(512, '\0');
    qToLittleEndian<quint32>(1, header.data());
    if (form == Form::DBase3) {
        header[16] = 0x03;
    } else {
        const QByteArray name = QFileInfo(path).completeBaseName().toLatin1().left(8);
        std::memcpy(header.data() + 8, name.constData(), name.size());
        header[18] = 0x02;
        header[19] = 0x01;
        qToLittleEndian<quint16>(512, header.data() + 20);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(header) != header.size())
        throw Error(QStringLiteral("Die Memodatei %1 kann nicht angelegt werden.").arg(path));
}

void MemoFile::open(bool exclusive, bool readOnly) {
    file_.open(exclusive, readOnly);
    reload();
}

void MemoFile::reload() {
    // Fewer than 24 bytes cannot hold the fields read below: the next free block at 0 and the
    // block size at 20.
    if (file_.size() < 24)
        throw Error(QStringLiteral("Die Memodatei %1 ist beschädigt (zu kurz).").arg(file_.path()));
    char header[24];
    file_.read(0, header, 24);
    nextFree_ = qFromLittleEndian<quint32>(header);
    blockSize_ = 512;
    if (form_ == Form::DBase4) {
        const quint16 bs = qFromLittleEndian<quint16>(header + 20);
        // A block size that is no multiple of 64 of at least 64 is ignored and 512 kept: 100 keeps
        // 512, 1024 is taken.
        if (bs >= 64 && bs % 64 == 0) blockSize_ = bs;
    }
    // Never hand out blocks that already hold data, whatever the header says.
    const qint64 endBlock = (file_.size() + blockSize_ - 1) / blockSize_;
    // With 1300 bytes and 512-byte blocks, endBlock = (1300+511)/512 = 3, so a header claiming
    // block 2 is raised to 3.
    if (nextFree_ < endBlock) nextFree_ = std::max<qint64>(endBlock, 1);
}

namespace {

constexpr qint64 MemoHeaderSize = 512; // both forms keep their header in the first 512 bytes

// The number in a memo field; -1 when the field holds anything else than blanks around digits.
qint64 parseBlock(const char* field, int width) {
    int i = 0;
    while (i < width && field[i] == ' ')
        ++i;
    qint64 block = 0;
    bool digits = false;
    for (; i < width && field[i] >= '0' && field[i] <= '9'; ++i) {
        // Stops before the number could exceed the largest qint64 divided by 65536, so block times
        // any 16-bit block size still fits. Such a field counts as invalid.
        if (block > (std::numeric_limits<qint64>::max() - 9) / 10 / 65536) return -1;
        block = block * 10 + (field[i] - '0');
        digits = true;
    }
    // Blanks after the number; NUL bytes too, as some writers pad with them.
    for (; i < width; ++i)
        if (field[i] != ' ' && !(digits && field[i] == '\0')) return -1;
    return block;
}

} // namespace

qint64 MemoFile::blockOrNone(const char* field, int width) {
    // An unparsable field reads as 0, no memo, where blockOf throws.
    return std::max<qint64>(parseBlock(field, width), 0);
}

qint64 MemoFile::blockOf(const char* field, int width) const {
    const qint64 block = parseBlock(field, width);
    // Block 0 is no memo. A positive block inside the 512-byte header is refused: block 3 with
    // 64-byte blocks starts at byte 192.
    if (block < 0 || (block > 0 && block * blockSize_ < MemoHeaderSize))
        throw Error(QStringLiteral("Die Tabelle zur Memodatei %1 ist beschädigt: ein Datensatz verweist mit "
                                   "\"%2\" auf keinen gültigen Memo-Block.")
                        .arg(file_.path(),
                             QString::fromLatin1(QByteArray(field, width).toPercentEncoding(" ").trimmed())));
    return block;
}

QByteArray MemoFile::read(qint64 block) {
    QByteArray scratch;
    const QByteArrayView bytes = view(block, scratch);
    // When view filled scratch, those bytes are returned as they are; a direct view is copied.
    return bytes.data() == scratch.constData() ? scratch : bytes.toByteArray();
}

QByteArrayView MemoFile::view(qint64 block, QByteArray& scratch) {
    if (block <= 0) return {};
    const qint64 off = block * blockSize_;
    const qint64 size = file_.size();
    if (off < MemoHeaderSize)
        throw Error(QStringLiteral("Die Memodatei %1 ist beschädigt: Verweis auf Block %2 im Dateikopf.")
                        .arg(file_.path())
                        .arg(block));
    if (off >= size)
        throw Error(
            QStringLiteral("Die Memodatei %1 ist beschädigt: Verweis auf Block %2 hinter dem Dateiende.")
                .arg(file_.path())
                .arg(block));
    // Only a block that starts with FF FF 08 00 is read by its length. Other dBase IV blocks fall
    // through to the end-mark search.
    if (form_ == Form::DBase4 && off + 8 <= size) {
        char headCopy[8];
        const char* head = file_.view(off, 8);
        if (!head) {
            file_.read(off, headCopy, 8);
            head = headCopy;
        }
        if (static_cast<unsigned char>(head[0]) == 0xFF && static_cast<unsigned char>(head[1]) == 0xFF &&
            head[2] == 0x08 && head[3] == 0x00) {
            const qint64 len = qFromLittleEndian<quint32>(head + 4);
            // The stored length counts the 8 head bytes, so less than 8 is invalid; the text is
            // the len-8 bytes after them.
            if (len < 8 || off + len > size)
                throw Error(QStringLiteral(
                                "Die Memodatei %1 ist beschädigt: Länge des Eintrags in Block %2 ungültig.")
                                .arg(file_.path())
                                .arg(block));
            if (const char* text = file_.view(off + 8, len - 8)) return {text, len - 8};
            // The returned view points into scratch, so the caller must keep scratch alive as long
            // as it uses the view.
            scratch.resize(len - 8);
            file_.read(off + 8, scratch.data(), len - 8);
            return scratch;
        }
    }
    // dBase III form: the text runs to the first end mark (0x1A) or the end of the file. In the
    // mapping the mark is looked for in growing stretches.
    for (qint64 n = std::min<qint64>(blockSize_, size - off), searched = 0;;) {
        // n starts at one block, or less near the end, and grows eightfold: 512, 4096, 32768. Only
        // the part after searched is scanned again. A null view leads to the chunked read below.
        const char* text = file_.view(off, n);
        if (!text) break;
        if (const void* mark = std::memchr(text + searched, 0x1A, n - searched))
            return {text, static_cast<const char*>(mark) - text};
        if (off + n >= size) return {text, n};
        searched = n;
        n = std::min(n * 8, size - off);
    }
    scratch.clear();
    qint64 pos = off;
    char chunk[512];
    while (pos < size) {
        const qint64 n = std::min<qint64>(sizeof chunk, size - pos);
        file_.read(pos, chunk, n);
        const void* mark = std::memchr(chunk, 0x1A, n);
        if (mark) {
            scratch.append(chunk, static_cast<const char*>(mark) - chunk);
            return scratch;
        }
        scratch.append(chunk, n);
        pos += n;
    }
    return scratch;
}

// Returns the bytes a memo's blocks occupy, or 0 where that cannot be told; write then allocates
// anew. For example, 600 dBase III text bytes give 602 with the end marks, which with 512-byte
// blocks is 2 blocks, 1024 bytes.
qint64 MemoFile::allocation(qint64 block) {
    if (block <= 0) return 0;
    const qint64 off = block * blockSize_;
    if (off >= file_.size()) return 0;
    qint64 used;
    if (form_ == Form::DBase4) {
        char head[8];
        if (off + 8 > file_.size()) return 0;
        file_.read(off, head, 8);
        if (!(static_cast<unsigned char>(head[0]) == 0xFF && static_cast<unsigned char>(head[1]) == 0xFF))
            return 0;
        used = qint64(qFromLittleEndian<quint32>(head + 4)) + 2;
    } else {
        used = read(block).size() + 2;
    }
    const qint64 blocks = (used + blockSize_ - 1) / blockSize_;
    // Only blocks below the next free one belong to this memo for certain.
    if (block + blocks > nextFree_) return 0;
    return blocks * blockSize_;
}

qint64 MemoFile::write(qint64 oldBlock, const QByteArray& text) {
    // dBase IV: FF FF 08 00, the length with these 8 bytes, the text, 1F 1F; dBase III: the text
    // and two end marks. Either filled up to whole blocks.
    const qint64 lead = form_ == Form::DBase4 ? 8 : 0;
    const qint64 used = lead + text.size() + 2;
    // Rounded up to whole blocks: 8+1000+2 = 1010 becomes 1024 with 512-byte blocks.
    const qint64 needed = (used + blockSize_ - 1) / blockSize_ * blockSize_;
    QByteArray bytes(needed, '\0');
    char* d = bytes.data();
    if (form_ == Form::DBase4) {
        d[0] = char(0xFF);
        d[1] = char(0xFF);
        d[2] = 0x08;
        d[3] = 0x00;
        qToLittleEndian<quint32>(static_cast<quint32>(text.size() + 8), d + 4);
    }
    std::memcpy(d + lead, text.constData(), size_t(text.size()));
    d[lead + text.size()] = d[lead + text.size() + 1] = form_ == Form::DBase4 ? '\x1F' : '\x1A';
    qint64 block;
    // The old blocks are overwritten only when their allocation holds the new bytes. Otherwise the
    // memo goes to the next free block, and the header's counter is moved on and written.
    if (oldBlock > 0 && allocation(oldBlock) >= needed) {
        block = oldBlock;
    } else {
        block = nextFree_;
        nextFree_ += needed / blockSize_;
        char header[4];
        qToLittleEndian<quint32>(static_cast<quint32>(nextFree_), header);
        file_.write(0, header, 4);
    }
    file_.write(block * blockSize_, bytes.constData(), bytes.size());
    return block;
}

void MemoFile::reset() {
    // Keeps only the first block and sets the next free block to 1, so the next write lands at
    // block 1.
    file_.truncate(blockSize_);
    nextFree_ = 1;
    char header[4];
    qToLittleEndian<quint32>(1, header);
    file_.write(0, header, 4);
}

} // namespace dbf
