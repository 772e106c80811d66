#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace files {

// A file the program produces (a PDF, an XML file, an export, a backup, an archive copy), written so
// that the target is either the whole new file or left as it was:
//
// - a target that is a file of a data folder (see datafolder.h), a folder, a device or a file the
//   user may not write is refused before anything is written;
// - the bytes go to a temporary file beside the target; every write is checked, and the first
//   failure is kept (later writes do nothing);
// - commit() forces the file to disk, closes it and renames it into place; only then is the target
//   changed. A file not committed is removed with its temporary file when this is destroyed.
//
// Failures are German sentences that name the target and the reason ("Der Datenträger ist voll"),
// never the temporary file.
class OutputFile : public QIODevice {
public:
    enum class Replace { Allowed, Never };

    explicit OutputFile(QString target, Replace replace = Replace::Allowed);
    ~OutputFile() override;

    // Checks the target and creates the temporary file; false (and error()) when it cannot be written.
    bool begin();
    // Puts the file in place; false (and error()) when any write, the sync, the close or the rename
    // failed. Afterwards the device is closed either way.
    bool commit();
    // Gives up: the temporary file goes, the target stays as it was.
    void discard();

    const QString& target() const { return target_; }
    QString error() const { return error_; }
    bool failed() const { return !error_.isEmpty(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    void fail(const QString& what, int err);
    void removeTemporary();

    QString target_;
    QString writePath_; // the file that is replaced (a link's target)
    QString temporary_;
    Replace replace_;
    int fd_ = -1;
    QString error_;
};

// Writes a whole file at once through OutputFile. false and *error when it was not written.
bool writeFile(const QString& target, const QByteArray& bytes, QString* error = nullptr,
               OutputFile::Replace replace = OutputFile::Replace::Allowed);

// Copies a file through OutputFile (in pieces, so a large table needs little memory). false and
// *error when the copy was not made; the target is then as it was.
bool copyFile(const QString& source, const QString& target, QString* error = nullptr,
              OutputFile::Replace replace = OutputFile::Replace::Allowed);

// The reason an output to target would be refused now (see OutputFile::begin), or "" when it would
// be written. For windows that ask for a file name, so they can say so before any work is done.
QString outputRefusal(const QString& target, OutputFile::Replace replace = OutputFile::Replace::Allowed);

} // namespace files
