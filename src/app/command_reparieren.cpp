// orbantis reparieren --data DIR [TABELLE ...]: checks the tables of a data folder and repairs those
// whose file was cut short, after a copy of each damaged file went into "Sicherung".
#include "commands.h"
#include "store/folderclaim.h"
#include "store/repairtables.h"

namespace {

int runRepair(const QStringList& args, QTextStream& out, QTextStream& err) {
    const app::Command& self = *app::findCommand(QStringLiteral("reparieren"));
    const app::Arguments a = app::parseArguments(args, {"--data"});
    if (!a.ok()) {
        err << QStringLiteral("Unbekanntes oder unvollständiges Argument: %1").arg(a.error) << Qt::endl;
        return app::usageError(self, err);
    }
    const QString folder = app::dataFolder(a, err);
    if (folder.isEmpty()) return app::exitFailure;
    // A repair writes: never beside a running program.
    const store::FolderClaim claim(folder);
    const std::vector<store::TableRepair> repairs = store::repairTables(folder, a.positional);
    out << store::repairReport(repairs) << Qt::endl;
    for (const store::TableRepair& r : repairs)
        if (r.state == store::TableRepair::State::Damaged ||
            (r.state == store::TableRepair::State::Missing && !a.positional.isEmpty()))
            return app::exitFailure;
    return app::exitOk;
}

const app::CommandRegistration registration{
    {QStringLiteral("reparieren"), QStringLiteral("reparieren --data VERZEICHNIS [TABELLE ...]"),
     QStringLiteral("prüft die Tabellen eines Datenordners und repariert gekürzte Tabellen (eine Kopie der "
                    "beschädigten Datei kommt vorher in den Ordner „Sicherung“)"),
     runRepair}};

} // namespace
