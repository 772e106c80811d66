#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace store {
class Database;
}

namespace backup {

// What the backup keeps in SICHER.DBF: the folder the backups go to (a USB stick, a share), how many
// of them are kept there, after how many days without one the program offers a backup at its end
// (0: never), and the day of the last backup the program made.
struct Settings {
    QString folder;
    int keep = 5;
    int days = 7;
    QDate last;
};

Settings readSettings(store::Database& db);
// Writes the one record of the settings in a transaction.
void writeSettings(store::Database& db, const Settings& settings);

// The file name of a generation made at this moment: "Datensicherung-2026-12-15_18-30-00.zip".
QString generationFileName(const QDateTime& moment);
// The time in a generation's file name; invalid when the name is no generation's.
QDateTime generationTime(const QString& fileName);
// The generations in a backup folder, oldest first (full paths).
QStringList generations(const QString& backupFolder);
// Removes the oldest generations beyond keep (at least the newest one stays); returns the files
// removed. A file that cannot be removed is left and not returned.
QStringList pruneGenerations(const QString& backupFolder, int keep);

// The day of the last backup: the later of the one noted in the settings and the newest generation
// in the backup folder (where it can be reached now). Invalid when there was none.
QDate lastBackupDay(const Settings& settings);
// The question at the program's end when a backup is due ("Letzte Datensicherung vor 9 Tagen. Jetzt
// sichern?"), or nothing when the settings ask for none or the last backup is recent enough.
std::optional<QString> offerAtEnd(const Settings& settings, const QDate& today);

} // namespace backup
