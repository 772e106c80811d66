// orbantis print --data DIR KIND NUMBER --pdf FILE: a printout without a window, as a PDF file. The
// arguments are read here once; each kind of printout is one entry of the table below.
#include "commands.h"
#include "measure/printout.h"
#include "store/database.h"

#include <functional>

namespace {

struct PrintKind {
    const char* name;
    std::function<int(const QString& folder, qint64 number, const QString& pdf, QTextStream& out,
                      QTextStream& err)>
        print;
};

const PrintKind kinds[] = {
    {"aufmass", measure::printMeasurementPdf},
};

int runPrint(const QStringList& args, QTextStream& out, QTextStream& err) {
    const app::Command& self = *app::findCommand(QStringLiteral("print"));
    const app::Arguments a = app::parseArguments(args, {"--data", "--pdf"}, {}, 2);
    if (!a.ok()) {
        err << QStringLiteral("Unbekanntes oder unvollständiges Argument: %1").arg(a.error) << Qt::endl;
        return app::usageError(self, err);
    }
    const QString pdf = a.value(QStringLiteral("--pdf"));
    if (a.positional.size() != 2 || pdf.isEmpty()) return app::usageError(self, err);
    const QString kind = a.positional[0];
    const PrintKind* chosen = nullptr;
    QStringList names;
    for (const PrintKind& k : kinds) {
        names << QString::fromLatin1(k.name);
        if (kind == QLatin1String(k.name)) chosen = &k;
    }
    if (!chosen) {
        err << "Unbekannte Druckart: " << kind << " (möglich: " << names.join(QStringLiteral(", ")) << ")"
            << Qt::endl;
        return app::exitUsage;
    }
    bool ok = false;
    const qint64 number = a.positional[1].toLongLong(&ok);
    if (!ok || number <= 0) {
        err << "Ungültige Auftrags-Nr.: " << a.positional[1] << Qt::endl;
        return app::exitUsage;
    }
    return chosen->print(store::resolveDataFolder(a.value(QStringLiteral("--data"))), number, pdf, out, err);
}

const app::CommandRegistration registration{
    {QStringLiteral("print"), QStringLiteral("print --data VERZEICHNIS aufmass AUFTRAGSNR --pdf DATEI"),
     QStringLiteral("schreibt einen Ausdruck (Aufmaß) als PDF-Datei"), runPrint}};

} // namespace
