// orbantis print --data DIR KIND [JOBNR [AMOUNT]] --pdf FILE [options]: a printout without a window,
// as a PDF file. The arguments are read here once, the folder is opened and a job checked here once;
// each kind of printout is one entry of the table below that lays its pages out. Printing here never
// books and never changes anything.
#include "commands.h"
#include "dailyreports/printout.h"
#include "dailyreports/targetsheet.h"
#include "dbf/error.h"
#include "evaluations/registerlist.h"
#include "einvoice/einvoice.h"
#include "invoicing/advance.h"
#include "invoicing/interim.h"
#include "invoicing/duplicate.h"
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
    QString from, to, customer, jobOption; // --von, --bis, --kunde, --auftrag of the lists
    std::optional<bool> reverseCharge; // --13b / --aufbewahrung
    bool labour = false;               // --lohn
    QString date;                      // --datum of the day sheet
    bool withoutPrices = false;        // --ohne-preis of the report printout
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

// The interim invoice that would deliver every position's remaining quantity and settle the
// advances not yet settled; nothing is written.
Printout interim(store::Database& db, const PrintRequest& r) {
    invoicing::InterimOptions options;
    options.additions = additionsFor(db, r);
    options.settle = true;
    options.source = invoicing::DeliverySource::Remaining;
    const invoicing::InterimDocument d = invoicing::collectInterimDocument(db, r.job, options);
    return {invoicing::layoutInterimDocument(db, d, text::now()),
            QStringLiteral("%1. Zwischen-Rechnung %2 zu Auftrag %3").arg(d.ordinal).arg(d.number).arg(r.job),
            QStringLiteral("Beim Auftrag %1 ist nichts mehr zu liefern; es wurde nichts gedruckt.").arg(r.job)};
}

// The duplicate of a booked invoice, as it was booked.
Printout duplicate(store::Database& db, const PrintRequest& r) {
    std::optional<invoicing::Duplicate> d = invoicing::readDuplicate(db, r.job);
    if (!d) return {{}, {}, QStringLiteral("Unter der eingegebenen Rechnungs-Nummer konnten keine Daten gefunden werden...")};
    if (r.reverseCharge) {
        d->reverseCharge = *r.reverseCharge;
        d->retention = !*r.reverseCharge;
    }
    return {invoicing::layoutDuplicate(db, *d), QStringLiteral("%1 %2 (Duplikat)").arg(d->heading()).arg(r.job),
            QStringLiteral("Die Rechnung %1 hat keine Art, die gedruckt werden kann; es wurde nichts gedruckt.").arg(r.job)};
}

// The register list of a period, a customer or a job; its messages as the window shows them.
Printout registerList(store::Database& db, const PrintRequest& r) {
    evaluations::RegisterListRequest request;
    if (!r.customer.isEmpty()) {
        request.selection = evaluations::RegisterSelection::Customer;
        request.customer = r.customer;
    } else if (!r.jobOption.isEmpty()) {
        request.selection = evaluations::RegisterSelection::Job;
        request.job = r.jobOption.toLongLong();
    } else {
        request.from = text::parseDate(r.from);
        request.to = text::parseDate(r.to);
        if (!request.from.isValid() || !request.to.isValid())
            return {{}, {}, QStringLiteral("Bitte --von und --bis als Datum angeben (z.B. 01.03.2026).")};
    }
    const auto list = evaluations::registerList(db, request);
    if (const QString* message = std::get_if<QString>(&list)) return {{}, {}, *message};
    return {evaluations::layoutRegisterList(std::get<evaluations::RegisterList>(list), text::now()),
            QStringLiteral("Rechnungsausgangs-Liste"), {}};
}

// A job's daily reports of a period, with or without prices; the window's messages when there is
// nothing to print.
Printout dailyReports(store::Database& db, const PrintRequest& r) {
    const QDate from = text::parseDate(r.from), to = text::parseDate(r.to);
    if (!from.isValid() || !to.isValid())
        return {{}, {}, QStringLiteral("Bitte --von und --bis als Datum angeben (z.B. 01.03.2026).")};
    const auto print = dailyreports::collectReportPrint(db, r.job, from, to, !r.withoutPrices);
    if (const QString* message = std::get_if<QString>(&print)) return {{}, {}, *message};
    return {dailyreports::layoutReportPrint(std::get<dailyreports::ReportPrint>(print), text::now()),
            QStringLiteral("Rapport zu Auftrag %1").arg(r.job),
            {}};
}

// The sheet for the site of a job and day, from the day's report lines as they stand.
Printout daySheet(store::Database& db, const PrintRequest& r) {
    const QDate day = text::parseDate(r.date);
    if (!day.isValid()) return {{}, {}, QStringLiteral("Bitte --datum als Datum angeben (z.B. 05.03.2026).")};
    return {dailyreports::layoutDaySheet(db, r.job, day),
            QStringLiteral("Tages-Rapport %1 zu Auftrag %2").arg(text::date(day)).arg(r.job),
            QStringLiteral("Der Tages-Rapport konnte nicht erstellt werden.")};
}

enum class Args { Job, JobAndAmount, Invoice, Selection };

struct PrintKind {
    const char* name;
    Args args;
    Build build;
};

const PrintKind kinds[] = {
    {"aufmass", Args::Job, measurement},
    {"angebot", Args::Job, jobDocument(QStringLiteral("Angebot"))},
    {"auftragsbestaetigung", Args::Job, jobDocument(QStringLiteral("Auftragsbestätigung"))},
    {"rechnung", Args::Job, jobDocument(QStringLiteral("End-Rechnung"))},
    {"abschlag", Args::JobAndAmount, advance},
    {"rechnungsausgang", Args::Selection, registerList},
    {"zwischenrechnung", Args::Job, interim},
    // The number is an invoice number: the booked invoice printed again from its copy.
    {"duplikat", Args::Invoice, duplicate},
    {"rapport", Args::Job, dailyReports},
    {"tagesrapport", Args::Job, daySheet},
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
        if (kind.args != Args::Selection && kind.args != Args::Invoice &&
            store::SideHandle(db, QStringLiteral("Dbf2")).matching(QStringLiteral("NR"), r.job).empty()) {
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
    const app::Arguments a =
        app::parseArguments(args, {"--data", "--pdf", "--von", "--bis", "--kunde", "--auftrag", "--datum"},
                            {"--13b", "--aufbewahrung", "--lohn", "--ohne-preis"}, 3);
    if (!a.ok()) {
        err << QStringLiteral("Unbekanntes oder unvollständiges Argument: %1").arg(a.error) << Qt::endl;
        return app::usageError(self, err);
    }
    const QString pdf = a.value(QStringLiteral("--pdf"));
    if (a.positional.isEmpty() || pdf.isEmpty()) return app::usageError(self, err);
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
    const qsizetype expected = chosen->args == Args::Selection ? 1 : chosen->args == Args::JobAndAmount ? 3 : 2;
    if (a.positional.size() != expected) return app::usageError(self, err);
    if (a.flag(QStringLiteral("--13b")) && a.flag(QStringLiteral("--aufbewahrung"))) {
        err << "--13b und --aufbewahrung schließen einander aus." << Qt::endl;
        return app::exitUsage;
    }
    PrintRequest request;
    if (a.flag(QStringLiteral("--13b"))) request.reverseCharge = true;
    if (a.flag(QStringLiteral("--aufbewahrung"))) request.reverseCharge = false;
    request.labour = a.flag(QStringLiteral("--lohn"));
    if (chosen->args == Args::JobAndAmount) request.amount = a.positional[2];
    request.from = a.value(QStringLiteral("--von"));
    request.to = a.value(QStringLiteral("--bis"));
    request.customer = a.value(QStringLiteral("--kunde"));
    request.jobOption = a.value(QStringLiteral("--auftrag"));
    request.date = a.value(QStringLiteral("--datum"));
    request.withoutPrices = a.flag(QStringLiteral("--ohne-preis"));
    if (chosen->args != Args::Selection) {
        bool ok = false;
        request.job = a.positional[1].toLongLong(&ok); // the invoice number of a duplicate
        if (!ok || request.job <= 0) {
            err << (chosen->args == Args::Invoice ? "Ungültige Rechnungs-Nr.: " : "Ungültige Auftrags-Nr.: ")
                << a.positional[1] << Qt::endl;
            return app::exitUsage;
        }
    }
    return print(*chosen, store::resolveDataFolder(a.value(QStringLiteral("--data"))), request, pdf, out, err);
}

const app::CommandRegistration registration{
    {QStringLiteral("print"),
     QStringLiteral("print --data VERZEICHNIS aufmass|angebot|auftragsbestaetigung|rechnung|zwischenrechnung "
                    "AUFTRAGSNR --pdf DATEI [--13b | --aufbewahrung] [--lohn]\n"
                    "       orbantis print --data VERZEICHNIS duplikat RECHNUNGSNR --pdf DATEI [--13b | --aufbewahrung]\n"
                    "       orbantis print --data VERZEICHNIS abschlag AUFTRAGSNR BETRAG --pdf DATEI "
                    "[--13b | --aufbewahrung]\n"
                    "       orbantis print --data VERZEICHNIS rechnungsausgang (--von DATUM --bis DATUM | --kunde KUNDE "
                    "| --auftrag AUFTRAGSNR) --pdf DATEI\n"
                    "       orbantis print --data VERZEICHNIS rapport AUFTRAGSNR --von DATUM --bis DATUM --pdf DATEI "
                    "[--ohne-preis]\n"
                    "       orbantis print --data VERZEICHNIS tagesrapport AUFTRAGSNR --datum DATUM --pdf DATEI"),
     QStringLiteral("schreibt einen Ausdruck (Aufmaß, Angebot, Auftragsbestätigung, End-Rechnung, "
                    "Zwischen-Rechnung, Abschlags-Rechnung, Duplikat, Rechnungsausgangs-Liste, Rapport, "
                    "Tages-Rapport) als PDF-Datei; "
                    "verbucht und ändert nichts. Die Zwischen-Rechnung liefert jede Position mit ihrer Restmenge und "
                    "verrechnet die noch nicht verrechneten Abschlags-Rechnungen"),
     runPrint}};

} // namespace
