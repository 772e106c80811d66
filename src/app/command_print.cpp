// orbantis print --data DIR KIND NUMBER --pdf FILE [--13b | --aufbewahrung] [--lohn]: a printout
// without a window, as a PDF file. The arguments are read here once; each kind of printout is one
// entry of the table below. Printing here never books and never changes a job's stage.
#include "commands.h"
#include "invoicing/duplicate.h"
#include "invoicing/jobdocument.h"
#include "measure/printout.h"
#include "store/database.h"

#include <functional>
#include <optional>

namespace {

struct PrintRequest {
    QString folder;
    qint64 number = 0;
    QString pdf;
    std::optional<bool> reverseCharge; // --13b / --aufbewahrung
    bool labour = false;               // --lohn
};

using PrintFunction = std::function<int(const PrintRequest&, QTextStream& out, QTextStream& err)>;

PrintFunction jobDocument(const QString& heading) {
    return [heading](const PrintRequest& r, QTextStream& out, QTextStream& err) {
        return invoicing::printJobDocumentPdf({r.folder, r.number, heading, r.reverseCharge, r.labour, r.pdf}, out,
                                              err);
    };
}

struct PrintKind {
    const char* name;
    PrintFunction print;
};

const PrintKind kinds[] = {
    {"aufmass",
     [](const PrintRequest& r, QTextStream& out, QTextStream& err) {
         return measure::printMeasurementPdf(r.folder, r.number, r.pdf, out, err);
     }},
    {"angebot", jobDocument(QStringLiteral("Angebot"))},
    {"auftragsbestaetigung", jobDocument(QStringLiteral("Auftragsbestätigung"))},
    {"rechnung", jobDocument(QStringLiteral("End-Rechnung"))},
    // The number is an invoice number: the booked invoice printed again from its copy.
    {"duplikat",
     [](const PrintRequest& r, QTextStream& out, QTextStream& err) {
         return invoicing::printDuplicatePdf(r.folder, r.number, r.reverseCharge, r.pdf, out, err);
     }},
};

int runPrint(const QStringList& args, QTextStream& out, QTextStream& err) {
    const app::Command& self = *app::findCommand(QStringLiteral("print"));
    const app::Arguments a = app::parseArguments(args, {"--data", "--pdf"}, {"--13b", "--aufbewahrung", "--lohn"}, 2);
    if (!a.ok()) {
        err << QStringLiteral("Unbekanntes oder unvollständiges Argument: %1").arg(a.error) << Qt::endl;
        return app::usageError(self, err);
    }
    PrintRequest request;
    request.pdf = a.value(QStringLiteral("--pdf"));
    if (a.positional.size() != 2 || request.pdf.isEmpty()) return app::usageError(self, err);
    if (a.flag(QStringLiteral("--13b")) && a.flag(QStringLiteral("--aufbewahrung"))) {
        err << "--13b und --aufbewahrung schließen einander aus." << Qt::endl;
        return app::exitUsage;
    }
    if (a.flag(QStringLiteral("--13b"))) request.reverseCharge = true;
    if (a.flag(QStringLiteral("--aufbewahrung"))) request.reverseCharge = false;
    request.labour = a.flag(QStringLiteral("--lohn"));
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
    request.number = a.positional[1].toLongLong(&ok);
    if (!ok || request.number <= 0) {
        err << (kind == QLatin1String("duplikat") ? "Ungültige Rechnungs-Nr.: " : "Ungültige Auftrags-Nr.: ")
            << a.positional[1] << Qt::endl;
        return app::exitUsage;
    }
    request.folder = store::resolveDataFolder(a.value(QStringLiteral("--data")));
    return chosen->print(request, out, err);
}

const app::CommandRegistration registration{
    {QStringLiteral("print"),
     QStringLiteral("print --data VERZEICHNIS aufmass|angebot|auftragsbestaetigung|rechnung AUFTRAGSNR "
                    "| duplikat RECHNUNGSNR --pdf DATEI [--13b | --aufbewahrung] [--lohn]"),
     QStringLiteral("schreibt einen Ausdruck eines Auftrags (Aufmaß, Angebot, Auftragsbestätigung, "
                    "End-Rechnung) oder das Duplikat einer verbuchten Rechnung als PDF-Datei; verbucht nichts"),
     runPrint}};

} // namespace
