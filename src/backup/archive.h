#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace backup {

// The backup of a data folder is one ZIP file: every file of the folder (tables, memos, index files,
// the settings tables, Archiv/, E-Rechnungen/, Eingang/ …) under its path relative to the folder,
// and last the manifest orbantis-sicherung.json with the program version, the time and each file's
// size and SHA-256. Not taken: the order caches (.order, rebuilt on demand), the lock file, the
// journal and the hidden temporary files of outputs being written.
inline const QString manifestName = QStringLiteral("orbantis-sicherung.json");

// Told (bytes done, bytes in all) while the work goes on; returning false cancels it.
using Progress = std::function<bool(qint64 done, qint64 total)>;

struct Outcome {
    bool ok = false;
    bool cancelled = false;
    QString error;       // German, when not ok
    QString damagedFile; // the check: the first file of the backup that is damaged or missing
    int files = 0;       // files in the backup (the manifest not counted)
    int tables = 0;      // tables among them that were opened and read (check, restore)
    qint64 bytes = 0;    // their size
    QString version;     // program version that made the backup
    QDateTime time;      // when it was made
    QString kept;        // restore: where the replaced folder was kept ("" when there was none)
};

// The files a backup of the folder takes, relative to it with "/", sorted.
QStringList backupFiles(const QString& folder);

// Writes the backup of folder to target through files::OutputFile (a temporary file beside the
// target, renamed when complete). Consistent: it waits, as every reader does, for a transaction of
// another program to end and holds the shared write lock while it reads, so no transaction begins
// before the last file is read. A target inside the data folder is refused. Memory stays flat: files
// are read, hashed and compressed in pieces.
Outcome createBackup(const QString& folder, const QString& target, const Progress& progress = {});

// Reads the whole backup: unpacks it into a temporary folder, checks every file against the manifest
// (size, SHA-256, none missing, none added) and opens every table as the program does (header,
// record count, every record and memo pointer). ok and a summary, or the first damaged file.
Outcome checkBackup(const QString& archive, const Progress& progress = {});

// Restores a backup into folder. Refused while a program holds the folder. The backup is unpacked
// and checked (as checkBackup) into a new folder beside the target first; only when that is complete
// is the target renamed to "<folder>.vor-Wiederherstellung-<Zeit>" and the new folder renamed into
// its place. A damaged backup or a failure on the way leaves the target untouched.
Outcome restoreBackup(const QString& archive, const QString& folder, const Progress& progress = {});

// One summary line for the user: "12 Dateien (3,4 MB), 23 Tabellen geprüft, Sicherung vom … (Version 18.1)".
QString summaryText(const Outcome& outcome);

} // namespace backup
