// orbantis archiv-pruefen --data DIR: checks every archived file against its size and SHA-256, every
// file of the archive for its entry, and the chains of the archive log and the change log. Names the
// first break and ends with 1; ends with 0 and the counts when all is whole. Reads only.
#include "commands.h"
#include "store/auditlog.h"
#include "store/database.h"

namespace {

int runArchiveCheck(const QStringList& args, QTextStream& out, QTextStream& err) {
    const app::Command& self = *app::findCommand(QStringLiteral("archiv-pruefen"));
    const app::Arguments a = app::parseArguments(args, {"--data"}, {}, 0);
    if (!a.ok()) {
        err << QStringLiteral("Unbekanntes oder unvollständiges Argument: %1").arg(a.error) << Qt::endl;
        return app::usageError(self, err);
    }
    const QString folder = app::dataFolder(a, err);
    if (folder.isEmpty()) return app::exitFailure;
    store::Database db(folder, store::Access::ReadOnly);
    db.open();
    const store::ArchiveCheck check = store::checkArchive(db);
    if (!check.whole) {
        err << QStringLiteral("Das Archiv ist nicht unversehrt: %1").arg(check.firstBreak) << Qt::endl;
        return app::exitFailure;
    }
    out << QStringLiteral("Das Archiv ist unversehrt. Einträge im Archiv-Protokoll: %1, Dateien gegen ihre "
                          "Prüfsumme geprüft: %2, Einträge im Änderungsprotokoll: %3.")
               .arg(check.archiveEntries)
               .arg(check.files)
               .arg(check.changeEntries)
        << Qt::endl;
    return app::exitOk;
}

const app::CommandRegistration registration{
    {QStringLiteral("archiv-pruefen"), QStringLiteral("archiv-pruefen --data VERZEICHNIS"),
     QStringLiteral(
         "prüft die archivierten Rechnungen gegen ihre Prüfsummen und die Ketten des Archiv- und des "
         "Änderungsprotokolls; nennt den ersten Bruch"),
     runArchiveCheck}};

} // namespace
