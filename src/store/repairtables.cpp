/*
 * Checks the table files of a data folder and repairs those that were cut short, giving one
 * TableRepair per requested name; repairReport turns these into lines of text. Each name is
 * matched to a file in the folder without regard to letter case. dbf::checkTableFile tells an
 * unreadable file from a cut one. Before a cut file is repaired, a copy goes into the subfolder
 * Sicherung, under a name stamped with the program's clock.
 */
#include "store/repairtables.h"

#include "dbf/error.h"
#include "dbf/repair.h"
#include "store/catalogue.h"
#include "text/clock.h"

#include <QDir>
#include <QFileInfo>

namespace store {

namespace {

// The file of a table as it stands in the folder, whatever the letter case of its name.
QString fileIn(const QDir& dir, const QString& name) {
    // Hidden files are listed too. The first entry that matches without regard to case is taken;
    // an empty result means none matched.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return {};
}

} // namespace

std::vector<TableRepair> repairTables(const QString& folder, const QStringList& fileNames) {
    const QDir dir(folder);
    QStringList names = fileNames;
    // An empty list stands for every table file of the catalogue.
    if (names.isEmpty())
        for (const TableSpec& spec : catalogue())
            names << spec.fileName;
    std::vector<TableRepair> out;
    for (const QString& name : names) {
        TableRepair r;
        r.fileName = name;
        const QString path = fileIn(dir, name);
        if (path.isEmpty()) {
            r.state = TableRepair::State::Missing;
            r.detail = QStringLiteral("nicht vorhanden");
            out.push_back(r);
            continue;
        }
        // From here on the report shows the name as it is spelled on disk, e.g. rechnung.dbf when
        // RECHNUNG.DBF was asked for.
        r.fileName = QFileInfo(path).fileName();
        const dbf::TableCheck check = dbf::checkTableFile(path);
        if (!check.readable) {
            r.state = TableRepair::State::Damaged;
            r.detail = check.problem;
        } else if (check.cut) {
            // If the folder cannot be made, the whole run stops with an error before this file is
            // touched, and the results of the tables checked before it are not returned.
            if (!dir.mkpath(QStringLiteral("Sicherung")))
                throw dbf::Error(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.")
                                     .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("Sicherung")))));
            const QFileInfo info(path);
            const QString backup = dir.filePath(QStringLiteral("Sicherung/%1-beschaedigt-%2.%3")
                                                    .arg(info.completeBaseName(),
                                                         text::now().toString(QStringLiteral("yyyyMMdd_HHmmss")),
                                                         info.suffix()));
            dbf::repairCutTable(path, backup);
            r.state = TableRepair::State::Repaired;
            r.detail = QStringLiteral("%1; %2 Sätze behalten, die beschädigte Datei liegt in %3")
                           .arg(check.problem)
                           .arg(check.present)
                           .arg(QDir::toNativeSeparators(backup));
        }
        // A readable file that is not cut keeps the default state Whole with an empty detail.
        out.push_back(r);
    }
    return out;
}

QString repairReport(const std::vector<TableRepair>& repairs) {
    QStringList lines;
    for (const TableRepair& r : repairs) {
        switch (r.state) {
        case TableRepair::State::Whole:
            lines << QStringLiteral("%1: in Ordnung").arg(r.fileName);
            break;
        case TableRepair::State::Repaired:
            lines << QStringLiteral("%1: repariert (%2)").arg(r.fileName, r.detail);
            break;
        case TableRepair::State::Damaged:
            lines << QStringLiteral("%1: beschädigt, nicht repariert: %2").arg(r.fileName, r.detail);
            break;
        case TableRepair::State::Missing:
            lines << QStringLiteral("%1: nicht vorhanden").arg(r.fileName);
            break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace store
