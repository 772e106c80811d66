// orbantis gobd-export --data DIR --von D --bis D --out FOLDER: the booked data of a period for a tax
// audit, as CSV files with index.xml in the "Beschreibungsstandard", its DTD and a readme with row
// counts and sums. Reads the data folder only.
#include "commands.h"
#include "evaluations/auditexport.h"
#include "store/database.h"
#include "text/format.h"

#include <QDir>

namespace {

int runAuditExport(const QStringList& args, QTextStream& out, QTextStream& err) {
    const app::Command& self = *app::findCommand(QStringLiteral("gobd-export"));
    const app::Arguments a = app::parseArguments(args, {"--data", "--von", "--bis", "--out"}, {}, 0);
    if (!a.ok()) {
        err << QStringLiteral("Unbekanntes oder unvollständiges Argument: %1").arg(a.error) << Qt::endl;
        return app::usageError(self, err);
    }
    const QDate from = text::parseDate(a.value(QStringLiteral("--von")));
    const QDate to = text::parseDate(a.value(QStringLiteral("--bis")));
    if (!from.isValid() || !to.isValid()) {
        err << QStringLiteral("Bitte --von und --bis als Datum angeben (z.B. 01.01.2026).") << Qt::endl;
        return app::usageError(self, err);
    }
    const QString target = a.value(QStringLiteral("--out"));
    if (target.isEmpty()) {
        err << QStringLiteral("Bitte mit --out den Ordner für den Export angeben.") << Qt::endl;
        return app::usageError(self, err);
    }
    const QString folder = app::dataFolder(a, err);
    if (folder.isEmpty()) return app::exitFailure;
    store::Database db(folder, store::Access::ReadOnly);
    db.open();
    const evaluations::AuditExport e =
        evaluations::writeAuditExport(db, from, to, QDir(target).absolutePath());
    out << QStringLiteral("Export für die Betriebsprüfung geschrieben nach %1:")
               .arg(QDir::toNativeSeparators(QDir(target).absolutePath()))
        << Qt::endl;
    for (const evaluations::ExportedTable& t : e.tables)
        out << QStringLiteral("  %1: %2 Zeilen").arg(t.file).arg(t.rows) << Qt::endl;
    return app::exitOk;
}

const app::CommandRegistration registration{
    {QStringLiteral("gobd-export"),
     QStringLiteral("gobd-export --data VERZEICHNIS --von DATUM --bis DATUM --out ORDNER"),
     QStringLiteral(
         "schreibt die gebuchten Daten eines Zeitraums für die Betriebsprüfung (index.xml nach dem "
         "Beschreibungsstandard, CSV-Dateien, liesmich.txt)"),
     runAuditExport}};

} // namespace
