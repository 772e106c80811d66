/*
 * Keeps the archive of booked documents and the two hash-chained logs, ARCHIV.DBF and AENDLOG.DBF,
 * and checks them. Every log write goes through appendChained. It reads the last entry's HASH,
 * lets a lambda fill a new record, then writes VORHASH and last of all HASH over every other
 * field, and posts inside a Transaction. archiveDocument runs this inside an outer transaction
 * that also covers writing the file itself. fieldValues, describe and logDifference turn before
 * and after snapshots of a record into the text a change entry carries. checkArchive walks the
 * same chains with checkChain, recomputing each hash with entryHash, and then compares the files
 * under Archiv with the logged entries.
 */
#include "store/auditlog.h"

#include "dbf/error.h"
#include "dbf/table.h"
#include "files/outputfile.h"
#include "store/database.h"
#include "store/sidehandle.h"
#include "text/clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>
#include <algorithm>

namespace store {

namespace {

// Lower-case hex, so the result is always 64 characters, the width of the SHA256, VORHASH and HASH
// fields of both logs.
QByteArray sha256Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The hash of the current record: its fields in the order of the file, HASH left out, as text,
// separated by the unit separator. Written over the record as it will be posted and read back the
// same way, so it does not depend on how a field formats its value.
QString entryHash(dbf::Table& t, const QString& hashField) {
    QByteArray data;
    const dbf::FieldList& fields = t.fields();
    // Each field adds name=text and then \x1f, so for fields NR, ART, HASH the input is
    // "NR=<text>\x1fART=<text>\x1f".
    for (int i = 0; i < int(fields.size()); ++i) {
        // Only HASH is skipped: VORHASH is part of the input, so the link to the entry before is
        // covered by this entry's own hash.
        if (fields[size_t(i)].name == hashField) continue;
        data += fields[size_t(i)].name.toUtf8();
        data += '=';
        data += t.field(i).text().toUtf8();
        data += '\x1f';
    }
    return QString::fromLatin1(sha256Hex(data));
}

// The HASH of the last entry of a log, deleted or not; empty for an empty log.
QString lastHash(dbf::Table& t, const QString& hashField) {
    const int n = t.recordCount();
    // An empty log gives an empty string; appendChained writes it as the first entry's VORHASH,
    // and checkChain expects exactly that there.
    if (n == 0) return {};
    // This moves the table's current record to the last physical one.
    t.goTo(n);
    return t.text(hashField).trimmed();
}

// Appends one entry to a chained log: `fill` sets its fields, then VORHASH and HASH are written.
template <typename Fill>
void appendChained(Database& db, const QString& handle, const QString& previousField, const QString& hashField,
                   const QString& label, Fill fill) {
    Transaction tx(db, label);
    SideHandle log(db, handle);
    // Read before append(): afterwards the last record would be the new, empty one.
    const QString previous = lastHash(*log, hashField);
    log->append();
    // Order matters. fill sets the fields, then VORHASH is written, then HASH is written last,
    // because entryHash covers every field but HASH. A field set after HASH would leave a stored
    // hash that checkChain reports as changed.
    fill(*log);
    log->setText(previousField, previous);
    log->setText(hashField, entryHash(*log, hashField));
    // Posted before commit, so the entry is part of what the transaction commits.
    log->post();
    tx.commit();
}

void stamp(dbf::Table& t, const QString& dateField, const QString& timeField, const QString& computerField,
           const QString& userField) {
    // One clock reading serves both date and time, so the two cannot come from different days.
    // HH:mm:ss is eight characters, the width of ZEIT in both logs.
    const QDateTime now = text::now();
    t.setDate(dateField, now.date());
    t.setText(timeField, now.time().toString(QStringLiteral("HH:mm:ss")));
    t.setText(computerField, computerName());
    t.setText(userField, userName());
}

// For logArchiveEvent the entry has an empty DATEI, GROESSE 0 and an empty SHA256; checkArchive
// counts such entries but checks no file for them.
void writeArchiveEntry(Database& db, const QString& kind, qint64 number, const QString& relative, qint64 size,
                       const QByteArray& sha256) {
    appendChained(db, handles::archiveLog, archiveLog::VORHASH, archiveLog::HASH,
                  QStringLiteral("Der Eintrag im Archiv zur Rechnung %1").arg(number), [&](dbf::Table& t) {
                      t.setInteger(archiveLog::NR, number);
                      t.setText(archiveLog::ART, kind);
                      stamp(t, archiveLog::DATUM, archiveLog::ZEIT, archiveLog::RECHNER, archiveLog::BENUTZER);
                      t.setText(archiveLog::DATEI, relative);
                      t.setInteger(archiveLog::GROESSE, size);
                      t.setText(archiveLog::SHA256, QString::fromLatin1(sha256));
                  });
}

// A path outside the data folder comes back starting with "..", and checkArchive reports such an
// entry as lying outside the data folder.
QString relativeToFolder(const QString& dataFolder, const QString& path) {
    return QDir(dataFolder).relativeFilePath(QFileInfo(path).absoluteFilePath());
}

// On failure *ok is false and the bytes are empty. An empty readable file also gives empty bytes,
// so callers must look at *ok.
QByteArray readAll(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

// What an entry of a log is called in a message: "Eintrag 7 (Rechnung 322)".
QString archiveEntryName(dbf::Table& t, int record) {
    return QStringLiteral("Eintrag %1 (%2 %3)")
        .arg(record)
        .arg(t.text(archiveLog::ART).trimmed())
        .arg(t.integer(archiveLog::NR));
}

// For example "Eintrag 5 (Zahlung, OP.DBF RNR=322)".
QString changeEntryName(dbf::Table& t, int record) {
    return QStringLiteral("Eintrag %1 (%2, %3 %4)")
        .arg(record)
        .arg(t.text(changeLog::VORGANG).trimmed(), t.text(changeLog::TABELLE).trimmed(),
             t.text(changeLog::SCHLUESSEL).trimmed());
}

// Walks one chained log; false and *message at the first break.
template <typename Name, typename Each>
bool checkChain(dbf::Table& t, const QString& logName, const QString& previousField, const QString& hashField,
                Name name, Each each, QString* message) {
    // previous starts empty, so the first entry's VORHASH must be empty, which is what lastHash
    // returned when that entry was written.
    QString previous;
    // Records are 1-based and walked in physical order, the order in which appendChained appended
    // them.
    for (int r = 1; r <= t.recordCount(); ++r) {
        t.goTo(r);
        // A deleted mark is a break in itself, even though lastHash still chains a new entry onto
        // a deleted last one.
        if (t.isDeleted()) {
            *message = QStringLiteral("%1, %2: der Eintrag ist als gelöscht markiert.").arg(logName, name(t, r));
            return false;
        }
        if (t.text(previousField).trimmed() != previous) {
            *message = QStringLiteral("%1, %2: der Hash des vorigen Eintrags stimmt nicht – ein Eintrag davor "
                                      "wurde geändert, entfernt oder eingefügt.")
                           .arg(logName, name(t, r));
            return false;
        }
        const QString hash = t.text(hashField).trimmed();
        // Checked after VORHASH. A changed field, including a changed VORHASH, gives a different
        // recomputed hash.
        if (entryHash(t, hashField) != hash) {
            *message = QStringLiteral("%1, %2: die Felder des Eintrags wurden nach dem Schreiben geändert.")
                           .arg(logName, name(t, r));
            return false;
        }
        // each runs only after the entry's own chain checks pass. It may stop the walk by
        // returning false, and then it sets the message itself.
        if (!each(t, r)) return false;
        // The next entry must carry this entry's stored HASH as its VORHASH.
        previous = hash;
    }
    return true;
}

} // namespace

QString computerName() {
    const QString host = QSysInfo::machineHostName();
    // A missing host name is logged as "unbekannt" rather than left empty.
    return host.isEmpty() ? QStringLiteral("unbekannt") : host;
}

QString userName() {
    // USER is set on Unix-like systems and USERNAME on Windows; LOGNAME is tried last, and
    // "unbekannt" is used when none is set.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty()) user = qEnvironmentVariable("LOGNAME");
    return user.isEmpty() ? QStringLiteral("unbekannt") : user;
}

QString archiveFolder(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QStringLiteral("Archiv"));
}

ArchivedFile archiveDocument(Database& db, const QString& kind, qint64 number, const QDate& date,
                             const QByteArray& bytes, const QString& extension) {
    ArchivedFile a;
    // Example: kind "Rechnung", number 322, extension "pdf" and a date in year Y give
    // <data>/Archiv/Y/Rechnung_322.pdf, logged as Archiv/Y/Rechnung_322.pdf.
    const QString folder = QDir(archiveFolder(db.folder())).filePath(QString::number(date.year()));
    a.path = QDir(folder).filePath(QStringLiteral("%1_%2.%3").arg(kind).arg(number).arg(extension));
    a.relative = relativeToFolder(db.folder(), a.path);
    a.size = bytes.size();
    // Size and hash are taken from the bytes in memory; the read-back below must match them.
    a.sha256 = sha256Hex(bytes);

    Transaction tx(db, QStringLiteral("Die Ablage der Rechnung %1 im Archiv").arg(number));
    // Checked before the journal learns of it: a rollback removes what it was told this transaction
    // created, and an archived file of the same name must never be that.
    if (QFileInfo::exists(a.path))
        throw dbf::Error(QStringLiteral("Im Archiv liegt schon die Datei „%1“; sie wird nicht überschrieben, "
                                        "die Rechnung %2 wurde nicht verbucht.")
                             .arg(QDir::toNativeSeparators(a.path))
                             .arg(number));
    // mkpath also succeeds when the year folder is already there.
    if (!QDir().mkpath(folder))
        throw dbf::Error(QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(QDir::toNativeSeparators(folder)));
    tx.willCreate(a.path);
    QString error;
    if (!files::writeFile(a.path, bytes, &error, files::OutputFile::Replace::Never)) throw dbf::Error(error);
    // Kept as it was booked: readable only, and read back once, so that what lies in the archive is
    // known to be what was printed.
    QFile::setPermissions(a.path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    bool ok = false;
    // A failed read gives empty bytes whose hash can still match an empty document, so !ok is
    // tested as well.
    if (sha256Hex(readAll(a.path, &ok)) != a.sha256 || !ok)
        throw dbf::Error(QStringLiteral("Die Datei „%1“ im Archiv stimmt nicht mit dem Ausdruck überein.")
                             .arg(QDir::toNativeSeparators(a.path)));
    // The log entry joins the outer transaction, so the file and its entry are committed together.
    writeArchiveEntry(db, kind, number, a.relative, a.size, a.sha256);
    tx.commit();
    return a;
}

void logArchivedFile(Database& db, const QString& kind, qint64 number, const QString& absolutePath) {
    bool ok = false;
    // No copy is made: size and hash come from the file where it lies, and its path is logged
    // relative to the data folder.
    const QByteArray bytes = readAll(absolutePath, &ok);
    if (!ok)
        throw dbf::Error(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden.")
                             .arg(QDir::toNativeSeparators(absolutePath)));
    writeArchiveEntry(db, kind, number, relativeToFolder(db.folder(), absolutePath), bytes.size(), sha256Hex(bytes));
}

void logArchiveEvent(Database& db, const QString& kind, qint64 number) {
    // No file, size or hash: the entry only records that the event happened for this number.
    writeArchiveEntry(db, kind, number, QString(), 0, QByteArray());
}

void logChange(Database& db, const ChangeEntry& e) {
    appendChained(db, handles::changeLog, changeLog::VORHASH, changeLog::HASH,
                  QStringLiteral("Der Eintrag im Änderungsprotokoll"), [&](dbf::Table& t) {
                      stamp(t, changeLog::DATUM, changeLog::ZEIT, changeLog::RECHNER, changeLog::BENUTZER);
                      t.setText(changeLog::TABELLE, e.table);
                      t.setText(changeLog::SCHLUESSEL, e.key);
                      t.setText(changeLog::VORGANG, e.action);
                      // What does not fit ends with "…"; the entry's hash covers what was kept.
                      auto fit = [](const QString& v) {
                          // Example: a 300-character value becomes its first 253 characters plus
                          // "…", which is 254, the width of ALT and NEU.
                          return v.size() <= 254 ? v : v.left(253) + QChar(0x2026);
                      };
                      t.setText(changeLog::ALT, fit(e.before));
                      t.setText(changeLog::NEU, fit(e.after));
                  });
}

FieldValues fieldValues(dbf::Table& t, const QStringList& fields) {
    FieldValues values;
    for (const QString& name : fields) {
        const int i = t.fieldIndex(name);
        // Unknown fields are skipped without a placeholder. The before and after lists still line
        // up when both are taken over the same field list on the same table.
        if (i < 0) continue;
        const dbf::FieldDef& def = t.fields()[size_t(i)];
        QString v;
        switch (def.type) {
        case dbf::FieldType::Date: {
            const QDate d = t.date(name);
            v = d.isValid() ? d.toString(Qt::ISODate) : QString();
            break;
        }
        case dbf::FieldType::Numeric:
        case dbf::FieldType::Float: {
            // The value is formatted with at least two decimals, and trailing zeros beyond two are
            // chopped. With 6 decimals, 119.5 gives "119.500000" and ends as "119.50", while
            // 1.2345 ends as "1.2345". With 0 decimals the text is replaced by the integer, giving
            // "322" rather than "322.00".
            v = QString::number(t.number(name), 'f', std::max(def.decimals, 2));
            while (v.contains(QLatin1Char('.')) && v.size() - v.indexOf(QLatin1Char('.')) > 3 &&
                   v.endsWith(QLatin1Char('0')))
                v.chop(1);
            if (def.decimals == 0) v = QString::number(t.integer(name));
            break;
        }
        default:
            // Every other field type is logged as its text, trimmed.
            v = t.text(name).trimmed();
        }
        values.emplace_back(name, v);
    }
    return values;
}

QString describe(const FieldValues& values) {
    QStringList parts;
    for (const auto& [name, value] : values)
        parts << name + QLatin1Char('=') + value;
    return parts.join(QStringLiteral("; "));
}

bool logDifference(Database& db, const QString& table, const QString& key, const QString& action,
                   const FieldValues& before, const FieldValues& after) {
    FieldValues was, is;
    // Pairs are compared position by position up to the shorter list, and a pair differs when its
    // name or its value differs. Example: before RZAHL=0.00 and ROFFEN=119.00, after RZAHL=10.00
    // and ROFFEN=119.00, logs only "RZAHL=0.00" and "RZAHL=10.00".
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] != after[i]) {
            was.push_back(before[i]);
            is.push_back(after[i]);
        }
    // When nothing differs, no entry is written and the log does not grow.
    if (was.empty()) return false;
    logChange(db, {table, key, action, describe(was), describe(is)});
    return true;
}

ArchiveCheck checkArchive(Database& db) {
    ArchiveCheck result;
    QSet<QString> logged;
    const QDir folder(db.folder());

    // Each log is checked only when its file exists, and a missing log counts as empty. Files
    // under Archiv are still checked below, so with no archive log any archived file is reported
    // as having no entry.
    if (QFileInfo::exists(db.filePath(db.spec(handles::archiveLog).fileName))) {
        db.openTable(handles::archiveLog);
        SideHandle log(db, handles::archiveLog);
        auto eachFile = [&](dbf::Table& t, int r) {
            // Counted before the file checks, so archiveEntries includes an entry whose file then
            // fails; files counts only entries that pass every check.
            ++result.archiveEntries;
            const QString relative = t.text(archiveLog::DATEI).trimmed();
            if (relative.isEmpty()) return true;
            const QString path = QDir::cleanPath(folder.filePath(relative));
            // Recorded before the path checks. cleanPath is used here and on the directory listing
            // below, so both sides compare in the same form.
            logged.insert(path);
            const QString entry = archiveEntryName(t, r);
            if (QDir::isAbsolutePath(relative) || relative.startsWith(QLatin1String(".."))) {
                result.firstBreak = QStringLiteral("Archiv-Protokoll, %1: die Datei „%2“ liegt nicht im Datenordner.")
                                        .arg(entry, relative);
                return false;
            }
            bool ok = false;
            const QByteArray bytes = readAll(path, &ok);
            if (!ok) {
                result.firstBreak = QStringLiteral("Datei „%1“ (%2): sie fehlt oder kann nicht gelesen werden.")
                                        .arg(QDir::toNativeSeparators(relative), entry);
                return false;
            }
            // Size is compared before the hash, so a truncated or extended file is reported with
            // both sizes.
            if (bytes.size() != t.integer(archiveLog::GROESSE)) {
                result.firstBreak = QStringLiteral("Datei „%1“ (%2): sie ist %3 Bytes groß, abgelegt wurden %4 Bytes.")
                                        .arg(QDir::toNativeSeparators(relative), entry)
                                        .arg(bytes.size())
                                        .arg(t.integer(archiveLog::GROESSE));
                return false;
            }
            if (QString::fromLatin1(sha256Hex(bytes)) != t.text(archiveLog::SHA256).trimmed()) {
                result.firstBreak = QStringLiteral("Datei „%1“ (%2): ihr Inhalt wurde geändert, der SHA-256 stimmt "
                                                   "nicht mit dem abgelegten überein.")
                                        .arg(QDir::toNativeSeparators(relative), entry);
                return false;
            }
            ++result.files;
            return true;
        };
        if (!checkChain(*log, QStringLiteral("Archiv-Protokoll (ARCHIV.DBF)"), archiveLog::VORHASH, archiveLog::HASH,
                        archiveEntryName, eachFile, &result.firstBreak)) {
            result.whole = false;
            return result;
        }
    }

    // Every file of the archive has its entry: one without was put there by hand, or its entry went.
    const QString archive = archiveFolder(db.folder());
    if (QFileInfo(archive).isDir()) {
        // Subdirectories takes in the year folders.
        QDirIterator it(archive, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        QStringList unlogged;
        while (it.hasNext()) {
            const QString path = QDir::cleanPath(it.next());
            if (!logged.contains(path)) unlogged << path;
        }
        if (!unlogged.isEmpty()) {
            // Sorted so that the same file is named first on every run, whatever order the
            // directory listing gives.
            std::sort(unlogged.begin(), unlogged.end());
            result.whole = false;
            result.firstBreak = QStringLiteral("Datei „%1“: sie liegt im Archiv, hat aber keinen Eintrag im "
                                               "Archiv-Protokoll.")
                                    .arg(QDir::toNativeSeparators(folder.relativeFilePath(unlogged.front())));
            return result;
        }
    }

    // Reached only when the archive log and all archived files have passed, because the first
    // break returns at once.
    if (QFileInfo::exists(db.filePath(db.spec(handles::changeLog).fileName))) {
        db.openTable(handles::changeLog);
        SideHandle log(db, handles::changeLog);
        auto count = [&](dbf::Table&, int) {
            ++result.changeEntries;
            return true;
        };
        if (!checkChain(*log, QStringLiteral("Änderungsprotokoll (AENDLOG.DBF)"), changeLog::VORHASH, changeLog::HASH,
                        changeEntryName, count, &result.firstBreak)) {
            result.whole = false;
            return result;
        }
    }
    return result;
}

} // namespace store
