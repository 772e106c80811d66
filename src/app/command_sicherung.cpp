// orbantis sicherung --data DIR --out FILE: the backup of the whole data folder into one ZIP file,
// taken while no transaction runs, with a manifest of every file's size and SHA-256.
#include "app/backupprogress.h"
#include "backup/archive.h"
#include "commands.h"

#include <QDir>
#include <QLocale>

namespace {

// The archive is written only after both the target and the data folder have been checked.
// Progress goes to err, so out carries just the final line.
int runBackup(const QStringList& args, QTextStream& out, QTextStream& err) {
    const app::Command& self = *app::findCommand(QStringLiteral("sicherung"));
    const app::Arguments a = app::parseArguments(args, {"--data", "--out"}, {}, 0);
    if (!a.ok()) {
        err << QStringLiteral("Unbekanntes oder unvollständiges Argument: %1").arg(a.error) << Qt::endl;
        return app::usageError(self, err);
    }
    const QString target = a.value(QStringLiteral("--out"));
    // A target of only spaces, such as "   ", counts as missing and gives the usage text.
    if (target.trimmed().isEmpty()) return app::usageError(self, err);
    const QString folder = app::dataFolder(a, err);
    if (folder.isEmpty()) return app::exitFailure;
    const backup::Outcome o =
        backup::createBackup(folder, target, app::terminalProgress(err, QStringLiteral("Datensicherung")));
    // The progress display is ended on both outcomes before anything else is written to err or
    // out, so the result does not share a line with it.
    app::endTerminalProgress(err);
    if (!o.ok) {
        err << QStringLiteral("Die Datensicherung wurde nicht geschrieben: %1").arg(o.error) << Qt::endl;
        return app::exitFailure;
    }
    // The size is shown in SI units with one decimal and a German decimal comma. For example,
    // 1,500,000 bytes becomes "1,5 MB".
    const QLocale german(QLocale::German, QLocale::Germany);
    out << QStringLiteral("Datensicherung %1 geschrieben: %2 Dateien (%3).")
               .arg(QDir::toNativeSeparators(target))
               .arg(o.files)
               .arg(german.formattedDataSize(o.bytes, 1, QLocale::DataSizeSIFormat))
        << Qt::endl;
    return app::exitOk;
}

const app::CommandRegistration registration{
    {QStringLiteral("sicherung"), QStringLiteral("sicherung --data VERZEICHNIS --out DATEI"),
     QStringLiteral("sichert den ganzen Datenordner in eine ZIP-Datei mit Prüfsummen"), runBackup}};

} // namespace
