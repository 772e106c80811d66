/*
 * Finds and repairs dBase tables whose header counts more records than the file holds.
 * checkTableFile opens the file as a TableFile, compares the header's count with the whole records
 * present and turns any dbf::Error into the problem text. repairCutTable checks the canonical
 * path, refuses an open or uncut table, copies the file to the backup, then in one journal
 * transaction cuts it after the last whole record, writes an end byte and rewrites the header.
 */
#include "repair.h"

#include "error.h"
#include "files/outputfile.h"
#include "journal.h"
#include "tablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dbf {

TableCheck checkTableFile(const QString& path) {
    TableCheck check;
    try {
        TableFile file(QFileInfo(path).absoluteFilePath(), false, true, true);
        check.readable = true;
        check.promised = file.promised_;
        check.present = file.recordCount_;
        check.cut = check.promised > check.present;
        if (check.cut)
            check.problem = QStringLiteral("der Kopf nennt %1 Sätze, die Datei enthält %2")
                                .arg(check.promised)
                                .arg(check.present);
    } catch (const Error& e) {
        check.problem = e.message();
    }
    return check;
}

void repairCutTable(const QString& path, const QString& backupPath) {
    const QString absolute = QFileInfo(path).canonicalFilePath();
    if (absolute.isEmpty()) throw Error(QStringLiteral("Die Tabelle %1 ist nicht vorhanden.").arg(path));
    // A handle open on the file would go on with what it read before.
    if (TableFile::isOpen(absolute))
        throw Error(QStringLiteral("Die Tabelle %1 ist geöffnet und kann nicht repariert werden.")
                        .arg(QDir::toNativeSeparators(path)));
    const TableCheck check = checkTableFile(absolute);
    if (!check.readable)
        throw Error(QStringLiteral("Die Tabelle %1 kann nicht repariert werden: %2")
                        .arg(QDir::toNativeSeparators(path), check.problem));
    if (!check.cut)
        throw Error(QStringLiteral("Die Tabelle %1 ist nicht gekürzt; es gibt nichts zu reparieren.")
                        .arg(QDir::toNativeSeparators(path)));

    // First a copy of the file as it is, so that nothing the repair drops is lost for good.
    QString error;
    if (!files::copyFile(absolute, backupPath, &error, files::OutputFile::Replace::Never)) throw Error(error);

    TableFile file(absolute, true, false, true);
    Transaction tx(file.journal_);
    // offsetOf(present + 1) is where the first missing record would start: with 10 whole records
    // present, everything from record 11 on, including a partly written one, is cut off.
    file.file_->truncate(file.offsetOf(int(check.present) + 1));
    const char eof = 0x1A;
    file.file_->write(file.offsetOf(int(check.present) + 1), &eof, 1);
    file.writeHeader();
    tx.commit();
}

} // namespace dbf
