#pragma once

// Keeping a received e-invoice: the file as it was received, byte for byte, in the folder
// "Eingang/<Jahr>" of the data folder (received e-invoices must be kept in the form they came in).
// This is the one place that files them; the window that files one writes its entry in the archive
// log (store::logArchivedFile) with the file's hash.

#include "incoming/invoice.h"

#include <QByteArray>
#include <QString>

namespace incoming {

struct Filed {
    bool ok = false;
    QString path;              // where the file is kept
    QByteArray sha256;         // of its content, hex
    bool alreadyFiled = false; // the same content was there already under that name: nothing written
    QString error;             // German, when !ok
};

// A file name a sender chose, made safe to use inside a folder: no folders, no control or reserved
// characters, no leading dot, not empty, not overlong.
QString safeFileName(const QString& name, const QString& fallback);

// Writes `bytes` (the file as received and read) as `fileName` into Eingang/<year>/ of the data
// folder: to a temporary file beside the target, forced to disk, read back and compared by its
// SHA-256, then renamed into place without ever replacing an existing file, readable only. A file of
// that name with other content stays; the new one gets " (2)", " (3)" … before its extension.
Filed fileReceivedInvoice(const QString& dataFolder, const QString& fileName, const QByteArray& bytes,
                          int year);

// The name under which an attached document is offered for saving: the sender's file name made
// safe, else "Anlage_<n>" with the extension its type suggests.
QString attachmentFileName(const Attachment& attachment, int number);

// Writes an attached document's bytes to `path` (a temporary file renamed into place); false with a
// German message when it cannot be written or the document is only a reference.
bool writeAttachment(const Attachment& attachment, const QString& path, QString* error);

} // namespace incoming
