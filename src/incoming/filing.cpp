/*
 * Files a received invoice byte for byte under Eingang/<year> and prepares attached documents for
 * saving. safeFileName turns any sender-chosen name into one plain file name, and both
 * fileReceivedInvoice and attachmentFileName pass their names through it. fileReceivedInvoice
 * hashes the bytes first. It then tries candidate names from the plain one up to " (999)" and
 * stops at a file that already holds the same hash, or at the first free name it can write, make
 * read-only and read back with a matching hash. writeAttachment refuses attachments that are only
 * references and otherwise hands the bytes to files::writeFile.
 */
#include "incoming/filing.h"

#include "files/outputfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace incoming {

namespace {

// Hex digest, so the result compares directly with Filed::sha256 and can be shown as text.
QByteArray sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A file that cannot be opened yields empty bytes with *ok false; callers must check *ok, since
// empty content still has a hash of its own.
QByteArray contentOf(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

} // namespace

QString safeFileName(const QString& name, const QString& fallback) {
    // Keeps only what follows the last slash or backslash, so "../x/a.xml" and "C:\in\a.xml" both
    // become "a.xml".
    QString base = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    QString out;
    for (QChar c : base) {
        // Control characters, DEL and the characters Windows forbids in names become underscores:
        // "a:b?.xml" becomes "a_b_.xml".
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral(":*?\"<>|").contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    out = out.trimmed();
    // Leading dots are removed so the name is neither hidden nor "." or "..": "..xml" becomes
    // "xml".
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    // Covers empty input as well as names made only of spaces or dots.
    if (out.isEmpty()) out = fallback;
    // Longer than 120 characters: the first 110 are kept, plus the last extension cut to 10
    // characters, so a 130-character name ending in ".pdf" becomes 114 characters.
    if (out.size() > 120) {
        const QString suffix = QFileInfo(out).suffix().left(10);
        out = out.left(110) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    }
    return out;
}

Filed fileReceivedInvoice(const QString& dataFolder, const QString& fileName, const QByteArray& bytes,
                          int year) {
    Filed filed;
    // Hashed before anything else: the hash both recognises an earlier copy and checks the
    // read-back.
    filed.sha256 = sha256(bytes);
    const QString folder = QDir(dataFolder).filePath(QStringLiteral("Eingang/%1").arg(year));
    if (!QDir().mkpath(folder)) {
        filed.error = QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.")
                          .arg(QDir::toNativeSeparators(folder));
        return filed;
    }
    const QString name = safeFileName(fileName, QStringLiteral("Rechnung.xml"));
    const QFileInfo nameInfo(name);
    // Split at the last dot so the counter goes before the extension: "Rechnung.xml" with n = 3
    // gives "Rechnung (3).xml", and a name without an extension gives "Name (3)".
    const QString stem = nameInfo.suffix().isEmpty() ? name : nameInfo.completeBaseName();
    const QString suffix = nameInfo.suffix().isEmpty() ? QString() : QLatin1Char('.') + nameInfo.suffix();

    // Each occupied name is checked for identical content before moving on; after 999 names the
    // loop gives up with the message below.
    for (int n = 1; n <= 999; ++n) {
        const QString target =
            QDir(folder).filePath(n == 1 ? name : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
        if (QFileInfo::exists(target)) {
            bool ok = false;
            // Same content already stored means it is reported as filed and nothing is written; a
            // file that cannot be read counts as different and its name is skipped.
            if (sha256(contentOf(target, &ok)) == filed.sha256 && ok) {
                filed.ok = true;
                filed.alreadyFiled = true;
                filed.path = target;
                return filed;
            }
            continue;
        }
        // Never written over: a file that appeared meanwhile under the name keeps it.
        files::OutputFile out(target, files::OutputFile::Replace::Never);
        if (!out.begin()) {
            // A failure because the name was taken in between is treated like an occupied name;
            // any other failure ends filing with the writer's message.
            if (QFileInfo::exists(target)) continue;
            filed.error = out.error();
            return filed;
        }
        out.write(bytes);
        if (!out.commit()) {
            if (QFileInfo::exists(target)) continue; // another file took the name meanwhile
            filed.error = out.error();
            return filed;
        }
        // Kept as received: nobody is to change the file afterwards, so it is readable only; and it
        // is read back once, so that what lies in the folder is known to be what was received.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        bool readable = false;
        // A mismatch or unreadable read-back leaves the written file where it is and reports ok as
        // false.
        if (sha256(contentOf(target, &readable)) != filed.sha256 || !readable) {
            filed.error = QStringLiteral("Die abgelegte Datei „%1“ stimmt nicht mit der empfangenen überein.")
                              .arg(QDir::toNativeSeparators(target));
            return filed;
        }
        filed.ok = true;
        filed.path = target;
        return filed;
    }
    filed.error = QStringLiteral("Im Ordner „%1“ liegen schon zu viele Dateien mit dem Namen „%2“.")
                      .arg(QDir::toNativeSeparators(folder), name);
    return filed;
}

QString attachmentFileName(const Attachment& attachment, int number) {
    QString extension;
    const QString mime = attachment.mimeType.toLower();
    // The extension only feeds the fallback name; a sender's own file name keeps its own
    // extension. Number 2 with "image/png" and no file name gives "Anlage_2.png", and an unlisted
    // type gives "Anlage_2".
    if (mime == QLatin1String("application/pdf"))
        extension = QStringLiteral(".pdf");
    else if (mime == QLatin1String("image/png"))
        extension = QStringLiteral(".png");
    else if (mime == QLatin1String("image/jpeg"))
        extension = QStringLiteral(".jpg");
    else if (mime == QLatin1String("text/csv"))
        extension = QStringLiteral(".csv");
    else if (mime.contains(QLatin1String("xml")))
        extension = QStringLiteral(".xml");
    else if (mime.contains(QLatin1String("spreadsheetml")))
        extension = QStringLiteral(".xlsx");
    else if (mime.contains(QLatin1String("opendocument.spreadsheet")))
        extension = QStringLiteral(".ods");
    else if (mime == QLatin1String("text/plain"))
        extension = QStringLiteral(".txt");
    const QString fallback = QStringLiteral("Anlage_%1%2").arg(number).arg(extension);
    return safeFileName(attachment.fileName.isEmpty() ? QString() : attachment.fileName, fallback);
}

bool writeAttachment(const Attachment& attachment, const QString& path, QString* error) {
    auto fail = [&](const QString& message) {
        if (error) *error = message;
        return false;
    };
    // A reference-only attachment has no bytes to write, so its URI is named in the message
    // instead.
    if (!attachment.embedded)
        return fail(
            QStringLiteral("Die Anlage ist nicht in der Rechnung enthalten, sie verweist nur auf „%1“.")
                .arg(attachment.uri));
    QString written;
    // The message from files::writeFile is appended after the German sentence.
    if (!files::writeFile(path, attachment.content, &written))
        return fail(QStringLiteral("Die Anlage kann nicht als „%1“ gespeichert werden. %2")
                        .arg(QDir::toNativeSeparators(path), written));
    return true;
}

} // namespace incoming
