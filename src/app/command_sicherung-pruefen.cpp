// orbantis sicherung-pruefen FILE: reads a backup whole, checks every file against its manifest and
// opens every table as the program would. Exit 0 and a summary, or 1 and the first damaged file.
#include "app/backupprogress.h"
#include "backup/archive.h"
#include "commands.h"

#include <QDir>

namespace {

int runCheck(const QStringList& args, QTextStream& out, QTextStream& err) {
    const app::Command& self = *app::findCommand(QStringLiteral("sicherung-pruefen"));
    const app::Arguments a = app::parseArguments(args, {}, {}, 1);
    if (!a.ok() || a.positional.value(0).isEmpty()) return app::usageError(self, err);
    const QString file = a.positional.value(0);
    const backup::Outcome o =
        backup::checkBackup(file, app::terminalProgress(err, QStringLiteral("Prüfung")));
    app::endTerminalProgress(err);
    if (!o.ok) {
        err << o.error << Qt::endl;
        return app::exitFailure;
    }
    out << QStringLiteral("Die Sicherung %1 ist in Ordnung: %2")
               .arg(QDir::toNativeSeparators(file), backup::summaryText(o))
        << Qt::endl;
    return app::exitOk;
}

const app::CommandRegistration registration{
    {QStringLiteral("sicherung-pruefen"), QStringLiteral("sicherung-pruefen DATEI"),
     QStringLiteral("prüft eine Datensicherung: jede Datei gegen ihre Prüfsumme, jede Tabelle lesbar"),
     runCheck}};

} // namespace
