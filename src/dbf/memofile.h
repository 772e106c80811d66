#pragma once

#include "pagedfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace dbf {

// The memo file (.DBT) beside a table, in dBase III form (512-byte blocks, text ended by 0x1A) or
// dBase IV form (block size in the header, each memo led by FF FF 08 00 and its length).
class MemoFile {
public:
    enum class Form { DBase3, DBase4 };
    MemoFile(const QString& path, Form form, const QString& journalName);
    void open(bool exclusive, bool readOnly = false);
    PagedFile& file() { return file_; }
    Form form() const { return form_; }
    QByteArray read(qint64 block);
    // The stored bytes of the memo at this block, in place where the file is mapped, else read into
    // scratch; good until the next call on the memo file.
    QByteArrayView view(qint64 block, QByteArray& scratch);
    qint64 blockSize() const { return blockSize_; }
    // The block a memo field of a record points at, 0 for none (blanks or zero). Anything else than
    // a number there, a field of NUL bytes say, or a block inside the file's header is a damaged
    // record: dbf::Error. The lenient form gives 0 instead (a record being overwritten).
    qint64 blockOf(const char* field, int width) const;
    static qint64 blockOrNone(const char* field, int width);
    // Writes the text, in place when it fits the old blocks, else at the end; returns its block.
    qint64 write(qint64 oldBlock, const QByteArray& text);
    void reset(); // an empty memo file
    void reload();
    static void create(const QString& path, Form form);

private:
    qint64 allocation(qint64 block); // bytes the memo at this block occupies, 0 when unknown
    PagedFile file_;
    Form form_;
    qint64 blockSize_ = 512;
    qint64 nextFree_ = 1;
};

} // namespace dbf
