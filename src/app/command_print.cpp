// orbantis print --data DIR KIND JOBNR [AMOUNT] --pdf FILE [--13b | --aufbewahrung] [--lohn]: a
// printout of a job without a window, as a PDF file. The arguments are read here once, the folder is
// opened and the job checked here once; each kind of printout is one entry of the table below that
// lays its pages out. Printing here never books and never changes a job.
#include "commands.h"
#include "dbf/error.h"
#include "einvoice/einvoice.h"
#include "invoicing/advance.h"
#include "invoicing/jobdocument.h"
#include "measure/printout.h"
#include "report/render.h"
#include "store/database.h"
#include "store/sidehandle.h"
#include "text/clock.h"
#include "text/format.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <optional>

namespace {

struct PrintRequest {
    qint64 job = 0;
    QString amount;                    // the kinds that take one (abschlag)
    std::optional<bool> reverseCharge; // --13b / --aufbewahrung
    bool labour = false;               // --lohn
};

// What a kind produced: the pages, the document's name (PDF title and the message) and what to say
// when there are no pages.
struct Printout {
    report::PageModel model;
    QString name;
    QString nothing;
};

using Build = std::function<Printout(store::Database& db, const PrintRequest& r)>;

// The print program's additions: the job's own, unless the command line says otherwise.
invoicing::FinalOptions additionsFor(store::Database& db, const PrintRequest& r) {
    invoicing::FinalOptions o = invoicing::defaultAdditions(db, r.job);
    if (r.reverseCharge) {
        o.reverseCharge = *r.reverseCharge;
        o.retention = !*r.reverseCharge;
    }
    o.labour = r.labour;
    return o;
}

Build jobDocument(const QString& heading) {
    return [heading](store::Database& db, const PrintRequest& r) {
        invoicing::DocumentOptions options;
        options.heading = heading;
        options.additions = additionsFor(db, r);
        const invoicing::JobDocument d = invoicing::collectJobDocument(db, r.job, options);
        report::PageModel pages = invoicing::layoutJobDocument(db, d, text::now());
        // A final invoice carries the payment code, as the print program prints it.
        if (d.kind == invoicing::DocumentKind::FinalInvoice && !pages.empty())
            einvoice::addPaymentCode(pages, db, d.number, d.totals().gross);
        return Printout{std::move(pages),
                        QStringLiteral("%1 %2 zu Auftrag %3").arg(d.heading).arg(d.number).arg(r.job),
                        QStringLiteral("Der Auftrag %1 hat keine Positionen; es wurde nichts gedruckt.").arg(r.job)};
    };
}

Printout measurement(store::Database& db, const PrintRequest& r) {
    return {measure::measurementPrintout(db, r.job, text::today()), QStringLiteral("Aufmass zu Auftrag %1").arg(r.job),
            QStringLiteral("Zum Auftrag %1 gibt es keine Aufmass-Zeilen; es wurde nichts gedruckt.").arg(r.job)};
}

Printout advance(store::Database& db, const PrintRequest& r) {
    bool ok = false;
    const double amount = text::parse(r.amount, &ok);
    const invoicing::Cents cents = ok ? invoicing::toCents(amount) : 0;
    if (cents <= 0)
        return {{}, {}, QStringLiteral("Der Betrag „%1“ ist kein Betrag über 0; es wurde nichts gedruckt.").arg(r.amount)};
    const invoicing::AdvanceInvoice a = invoicing::collectAdvanceInvoice(db, r.job, cents, additionsFor(db, r));
    report::PageModel pages = invoicing::layoutAdvanceInvoice(db, a, text::now());
    einvoice::addPaymentCode(pages, db, a.number, a.totals.gross);
    return {std::move(pages),
            QStringLiteral("%1. Abschlags-Rechnung %2 zu Auftrag %3").arg(a.ordinal).arg(a.number).arg(r.job), {}};
}

struct PrintKind {
    const char* name;
    const char* amount; // the name of the amount argument, nullptr when the kind takes none
    Build build;
};

const PrintKind kinds[] = {
    {"aufmass", nullptr, measurement},
    {"angebot", nullptr, jobDocument(QStringLiteral("Angebot"))},
    {"auftragsbestaetigung", nullptr, jobDocument(QStringLiteral("Auftragsbestätigung"))},
    {"rechnung", nullptr, jobDocument(QStringLiteral("End-Rechnung"))},
    {"abschlag", "BETRAG", advance},
};

int print(const PrintKind& kind, const QString& folder, const PrintRequest& r, const QString& pdf, QTextStream& out,
          QTextStream& err) {
    if (!QFileInfo(folder).isDir()) {
        err << "Das Datenverzeichnis " << QDir::toNativeSeparators(folder) << " gibt es nicht." << Qt::endl;
        return app::exitFailure;
    }
    try {
        store::Database db(folder);
        db.open();
        if (store::SideHandle(db, QStringLiteral("Dbf2")).matching(QStringLiteral("NR"), r.job).empty()) {
            err << "Unter der Nummer " << r.job << " gibt es keinen Auftrag." << Qt::endl;
            return app::exitFailure;
        }
        const Printout p = kind.build(db, r);
        if (p.model.empty()) {
            err << p.nothing << Qt::endl;
            return app::exitFailure;
        }
        report::PdfTarget target(pdf, p.name);
        if (!target.output(p.model)) {
            err << "Die PDF-Datei konnte nicht geschrieben werden: " << target.error << Qt::endl;
            return app::exitFailure;
        }
        for (const QString& problem : p.model.problems)
            err << problem << Qt::endl;
        out << p.name << " gespeichert in " << QDir::toNativeSeparators(pdf) << " (" << p.model.pages.size()
            << " Seite(n))" << Qt::endl;
        return app::exitOk;
    } catch (const dbf::Error& e) {
        err << "Fehler beim Lesen der Daten: " << e.message() << Qt::endl;
        return app::exitFailure;
    }
}

int runPrint(const QStringList& args, QTextStream& out, QTextStream& err) {
    const app::Command& self = *app::findCommand(QStringLiteral("print"));
    const app::Arguments a = app::parseArguments(args, {"--data", "--pdf"}, {"--13b", "--aufbewahrung", "--lohn"}, 3);
    if (!a.ok()) {
        err << QStringLiteral("Unbekanntes oder unvollständiges Argument: %1").arg(a.error) << Qt::endl;
        return app::usageError(self, err);
    }
    const QString pdf = a.value(QStringLiteral("--pdf"));
    if (a.positional.size() < 2 || pdf.isEmpty()) return app::usageError(self, err);
    const PrintKind* chosen = nullptr;
    QStringList names;
    for (const PrintKind& k : kinds) {
        names << QString::fromLatin1(k.name);
        if (a.positional[0] == QLatin1String(k.name)) chosen = &k;
    }
    if (!chosen) {
        err << "Unbekannte Druckart: " << a.positional[0] << " (möglich: " << names.join(QStringLiteral(", ")) << ")"
            << Qt::endl;
        return app::exitUsage;
    }
    if (a.positional.size() != (chosen->amount ? 3 : 2)) return app::usageError(self, err);
    if (a.flag(QStringLiteral("--13b")) && a.flag(QStringLiteral("--aufbewahrung"))) {
        err << "--13b und --aufbewahrung schließen einander aus." << Qt::endl;
        return app::exitUsage;
    }
    PrintRequest request;
    if (a.flag(QStringLiteral("--13b"))) request.reverseCharge = true;
    if (a.flag(QStringLiteral("--aufbewahrung"))) request.reverseCharge = false;
    request.labour = a.flag(QStringLiteral("--lohn"));
    if (chosen->amount) request.amount = a.positional[2];
    bool ok = false;
    request.job = a.positional[1].toLongLong(&ok);
    if (!ok || request.job <= 0) {
        err << "Ungültige Auftrags-Nr.: " << a.positional[1] << Qt::endl;
        return app::exitUsage;
    }
    return print(*chosen, store::resolveDataFolder(a.value(QStringLiteral("--data"))), request, pdf, out, err);
}

const app::CommandRegistration registration{
    {QStringLiteral("print"),
     QStringLiteral("print --data VERZEICHNIS aufmass|angebot|auftragsbestaetigung|rechnung AUFTRAGSNR "
                    "--pdf DATEI [--13b | --aufbewahrung] [--lohn]\n"
                    "       orbantis print --data VERZEICHNIS abschlag AUFTRAGSNR BETRAG --pdf DATEI "
                    "[--13b | --aufbewahrung]"),
     QStringLiteral("schreibt einen Ausdruck eines Auftrags (Aufmaß, Angebot, Auftragsbestätigung, "
                    "End-Rechnung, Abschlags-Rechnung) als PDF-Datei; verbucht nichts"),
     runPrint}};

} // namespace
