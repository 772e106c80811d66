#pragma once

// What makes the books traceable: the archive of booked documents (folder "Archiv/<Jahr>" of the
// data folder, logged in ARCHIV.DBF) and the log of every change to booked data (AENDLOG.DBF).
// Both logs are chains: every entry carries the hash of the entry before it (VORHASH) and its own
// hash over its fields and VORHASH (HASH), so an entry changed, inserted or removed afterwards breaks
// the chain, and checkArchive() names the first break. Entries are written inside the caller's
// store::Transaction and stand or fall with the change they record.

#include "store/logfieldnames.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace dbf {
class Table;
}

namespace store {

class Database;

// The kinds of archive entries (ARCHIV.DBF ART).
namespace archiveKinds {
inline const QString finalInvoice = QStringLiteral("Rechnung");
inline const QString advanceInvoice = QStringLiteral("Abschlagsrechnung");
inline const QString interimInvoice = QStringLiteral("Zwischenrechnung");
inline const QString einvoice = QStringLiteral("E-Rechnung");
inline const QString received = QStringLiteral("Eingangsrechnung");
inline const QString duplicatePrinted = QStringLiteral("Duplikat gedruckt");
} // namespace archiveKinds

// The computer and the user an entry names: the host name and the user logged in.
QString computerName();
QString userName();

// Where the archive of a data folder lies: "<data folder>/Archiv".
QString archiveFolder(const QString& dataFolder);

struct ArchivedFile {
    QString path;      // absolute
    QString relative;  // inside the data folder, as logged ("Archiv/2026/Rechnung_322.pdf")
    qint64 size = 0;
    QByteArray sha256; // hex
};

// Keeps `bytes` as Archiv/<year of date>/<kind>_<number>.<extension> and logs it, inside a
// transaction (the caller's, when one runs): the file is announced to the journal before it is
// written, so a transaction rolled back, also at the next start after a crash, removes it. A file of
// that name is never written over: one that is there already is an error (dbf::Error), and so is
// any failure to write, sync or read back the file.
ArchivedFile archiveDocument(Database& db, const QString& kind, qint64 number, const QDate& date,
                             const QByteArray& bytes, const QString& extension);

// Logs a file kept elsewhere in the data folder (a received e-invoice in Eingang/<Jahr>/) with its
// size and hash, read from the file as it lies there.
void logArchivedFile(Database& db, const QString& kind, qint64 number, const QString& absolutePath);

// Logs an event of the archive without a file of its own ("Duplikat gedruckt").
void logArchiveEvent(Database& db, const QString& kind, qint64 number);

// One change to booked data. `before` and `after` name the fields with their values
// ("ROFFEN=119.00; RZAHL=0.00"); empty where there was nothing before or is nothing after.
struct ChangeEntry {
    QString table;  // file name ("OP.DBF")
    QString key;    // "RNR=322"
    QString action; // "Zahlung", "Korrektur", "Löschung", "Mahnstufe" …
    QString before;
    QString after;
};

// Appends the entry to AENDLOG.DBF inside a transaction (the caller's, when one runs).
void logChange(Database& db, const ChangeEntry& entry);

// The values of some fields of a table's current record as the change log writes them: text
// trimmed, dates as yyyy-MM-dd, numbers with a point and at least two decimals (more only where the
// field holds more).
using FieldValues = std::vector<std::pair<QString, QString>>;
FieldValues fieldValues(dbf::Table& table, const QStringList& fields);
// "RZAHL=10.00; ROFFEN=109.00"
QString describe(const FieldValues& values);

// Logs the fields whose values differ between before and after (both taken with fieldValues over the
// same fields); nothing when none differs. True when an entry was written.
bool logDifference(Database& db, const QString& table, const QString& key, const QString& action,
                   const FieldValues& before, const FieldValues& after);

// The result of checking the archive and both logs.
struct ArchiveCheck {
    bool whole = true;
    int archiveEntries = 0; // entries of ARCHIV.DBF
    int files = 0;          // files checked against their hash
    int changeEntries = 0;  // entries of AENDLOG.DBF
    QString firstBreak;     // German: file or entry, and what differs; empty when whole
};

// Checks every entry of the archive log against the one before (VORHASH) and its own fields (HASH),
// every archived file against its size and SHA-256, every file under Archiv/ for an entry of its own,
// and the change log's chain. Stops at the first break. Reads only.
ArchiveCheck checkArchive(Database& db);

} // namespace store
