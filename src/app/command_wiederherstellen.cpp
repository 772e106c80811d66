// orbantis wiederherstellen --data DIR FILE: restores a backup. It is checked first and unpacked into a
// new folder beside DIR, which takes DIR's place only when complete; the replaced folder is kept as
// DIR.vor-Wiederherstellung-<Zeit>. Refused while a program runs on DIR.
#include "app/backupprogress.h"
#include "backup/archive.h"
#include "commands.h"

#include <QDir>
#include <QFileInfo>

namespace {

int runRestore(const QStringList& args, QTextStream& out, QTextStream& err) {
    const app::Command& self = *app::findCommand(QStringLiteral("wiederherstellen"));
    const app::Arguments a = app::parseArguments(args, {"--data"}, {}, 1);
    if (!a.ok()) {
        err << QStringLiteral("Unbekanntes oder unvollständiges Argument: %1").arg(a.error) << Qt::endl;
        return app::usageError(self, err);
    }
    const QString file = a.positional.value(0);
    if (file.isEmpty()) return app::usageError(self, err);
    // A folder that is not there yet is made from the backup, as long as the folder above it exists.
    QString folder = a.value(QStringLiteral("--data"));
    if (!folder.trimmed().isEmpty() && !QFileInfo::exists(folder) &&
        QFileInfo(QFileInfo(folder).absolutePath()).isDir()) {
        folder = QFileInfo(folder).absoluteFilePath();
    } else {
        folder = app::dataFolder(a, err);
        if (folder.isEmpty()) return app::exitFailure;
    }
    const backup::Outcome o =
        backup::restoreBackup(file, folder, app::terminalProgress(err, QStringLiteral("Wiederherstellung")));
    app::endTerminalProgress(err);
    if (!o.ok) {
        err << o.error << Qt::endl << QStringLiteral("Der Datenordner ist unverändert.") << Qt::endl;
        return app::exitFailure;
    }
    out << QStringLiteral("Die Sicherung ist in %1 wiederhergestellt: %2")
               .arg(QDir::toNativeSeparators(folder), backup::summaryText(o))
        << Qt::endl;
    if (!o.kept.isEmpty())
        out << QStringLiteral("Die bisherigen Daten liegen in %1.").arg(QDir::toNativeSeparators(o.kept))
            << Qt::endl;
    return app::exitOk;
}

const app::CommandRegistration registration{
    {QStringLiteral("wiederherstellen"), QStringLiteral("wiederherstellen --data VERZEICHNIS DATEI"),
     QStringLiteral("stellt den Datenordner aus einer geprüften Datensicherung wieder her"), runRestore}};

} // namespace
