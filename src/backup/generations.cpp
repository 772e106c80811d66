/*
 * Keeps the backup settings in a side table of one record and manages the generation files in the
 * backup folder. Each backup file is named after its time, in a form that sorts as text in time
 * order. The file list, pruning and the last-backup day all rely on that order. offerAtEnd
 * combines the stored day with the newest file to decide whether the program offers a backup when
 * it ends.
 */
#include "backup/generations.h"

#include "store/database.h"
#include "store/fieldnames.h"
#include "store/sidehandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace backup {

namespace {

const QString prefix = QStringLiteral("Datensicherung-");
// Fixed-width fields, most significant first, so sorting the names as text sorts them by time.
const QString timeFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

} // namespace

// With no record yet, a default-constructed Settings is returned; stored values below the bounds
// are raised to keep 1 and days 0.
Settings readSettings(store::Database& db) {
    store::SideHandle h(db, store::handles::backupSettings);
    Settings s;
    h->first();
    if (h->eof()) return s;
    s.folder = h->text(store::backupSettings::ORDNER).trimmed();
    s.keep = int(h->integer(store::backupSettings::ANZAHL));
    s.days = int(h->integer(store::backupSettings::TAGE));
    s.last = h->date(store::backupSettings::LETZTE);
    if (s.keep < 1) s.keep = 1;
    if (s.days < 0) s.days = 0;
    return s;
}

void writeSettings(store::Database& db, const Settings& s) {
    // The one record is appended when the table is empty and edited otherwise, inside a
    // transaction. The same bounds are applied on writing.
    store::Transaction tx(db, QStringLiteral("Das Speichern der Einstellungen der Datensicherung"));
    store::SideHandle h(db, store::handles::backupSettings);
    h->first();
    if (h->eof())
        h->append();
    else
        h->edit();
    h->setText(store::backupSettings::ORDNER, s.folder);
    h->setInteger(store::backupSettings::ANZAHL, std::max(1, s.keep));
    h->setInteger(store::backupSettings::TAGE, std::max(0, s.days));
    h->setDate(store::backupSettings::LETZTE, s.last);
    h->post();
    tx.commit();
}

QString generationFileName(const QDateTime& moment) {
    return prefix + moment.toString(timeFormat) + QStringLiteral(".zip");
}

// Only names of exactly this shape match; any other name, or digits that form no real date or
// time, give an invalid QDateTime.
QDateTime generationTime(const QString& fileName) {
    static const QRegularExpression pattern(
        QStringLiteral("^Datensicherung-(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})\\.zip$"));
    const QRegularExpressionMatch m = pattern.match(fileName);
    if (!m.hasMatch()) return {};
    return QDateTime::fromString(m.captured(1), timeFormat);
}

QStringList generations(const QString& backupFolder) {
    if (backupFolder.isEmpty()) return {};
    QStringList names;
    const QDir dir(backupFolder);
    // The wildcard preselects the files; generationTime then drops every name that does not parse.
    for (const QString& name : dir.entryList({prefix + QStringLiteral("*.zip")}, QDir::Files))
        if (generationTime(name).isValid()) names << name;
    names.sort(); // the time in the name sorts as text
    QStringList paths;
    for (const QString& n : names)
        paths << dir.filePath(n);
    return paths;
}

QStringList pruneGenerations(const QString& backupFolder, int keep) {
    QStringList removed;
    const QStringList all = generations(backupFolder);
    // A keep below 1 counts as 1, and a surplus of 0 or less removes nothing. With 5 files and
    // keep 3, the first two, which are the oldest, are removed. A file that cannot be removed is
    // left out of the result and is not retried.
    const int surplus = int(all.size()) - std::max(1, keep);
    for (int i = 0; i < surplus; ++i)
        if (QFile::remove(all[i])) removed << all[i];
    return removed;
}

QDate lastBackupDay(const Settings& settings) {
    QDate last = settings.last;
    const QStringList all = generations(settings.folder);
    if (!all.isEmpty()) {
        // The sorted list ends with the newest generation, whose day wins over a stored day that
        // is older or invalid.
        const QDate newest = generationTime(QFileInfo(all.last()).fileName()).date();
        if (!last.isValid() || newest > last) last = newest;
    }
    return last;
}

// With days 7, a last backup 7 days ago gives the offer "vor 7 Tagen" and one 6 days ago gives
// none. A last day in the future makes the count negative, so no offer is made.
std::optional<QString> offerAtEnd(const Settings& settings, const QDate& today) {
    if (settings.days <= 0) return std::nullopt;
    const QDate last = lastBackupDay(settings);
    if (!last.isValid()) return QStringLiteral("Es wurde noch keine Datensicherung gemacht. Jetzt sichern?");
    const qint64 days = last.daysTo(today);
    if (days < settings.days) return std::nullopt;
    return days == 1 ? QStringLiteral("Letzte Datensicherung vor 1 Tag. Jetzt sichern?")
                     : QStringLiteral("Letzte Datensicherung vor %1 Tagen. Jetzt sichern?").arg(days);
}

} // namespace backup
