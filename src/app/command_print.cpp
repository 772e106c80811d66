// orbantis print --data DIR KIND [JOBNR [AMOUNT] | RNR | KUNDE] --pdf FILE [options]: a printout without a
// window, as a PDF file. The arguments are read here once, the folder is opened and a job checked here once;
// each kind of printout is one entry of the table below that lays its pages out. Printing here never
// books; the one kind that writes is the post-calculation of a period, which stores its results in
// KALKULA.dbf as the box "Nach-Kalkulation" does, and claims the folder for that.
#include "commands.h"
#include "dailyreports/printout.h"
#include "dailyreports/targetsheet.h"
#include "einvoice/einvoice.h"
#include "evaluations/joblists.h"
#include "evaluations/postcalc.h"
#include "evaluations/registerlist.h"
#include "files/outputfile.h"
#include "invoicing/advance.h"
#include "invoicing/duplicate.h"
#include "invoicing/interim.h"
#include "invoicing/jobdocument.h"
#include "measure/printout.h"
#include "openitems/customeritems.h"
#include "report/direct.h"
#include "report/render.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/folderclaim.h"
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
    QString amount;                        // the kinds that take one (abschlag)
    QString from, to, customer, jobOption; // --von, --bis, --kunde, --auftrag of the lists
    QString rangeFrom, rangeTo;            // the two bounds of the order list
    bool byWeek = false;                   // the order list by --kw instead of --datum
    std::optional<bool> reverseCharge;     // --13b / --aufbewahrung
    bool labour = false;                   // --lohn
    QString date;                          // --datum of the day sheet
    bool withoutPrices = false;            // --ohne-preis of the report printout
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
        // A final invoice carries the payment code, as the print program prints it, and the mark of
        // an invoice that is not booked: its number is the one the next booking gives.
        if (d.kind == invoicing::DocumentKind::FinalInvoice && !pages.empty()) {
            einvoice::addPaymentCode(pages, db, d.number, d.totals().gross);
            pages = report::markedAsDraft(std::move(pages));
        }
        return Printout{
            std::move(pages), QStringLiteral("%1 %2 zu Auftrag %3").arg(d.heading).arg(d.number).arg(r.job),
            QStringLiteral("Der Auftrag %1 hat keine Positionen; es wurde nichts gedruckt.").arg(r.job)};
    };
}

Printout measurement(store::Database& db, const PrintRequest& r) {
    return {
        measure::measurementPrintout(db, r.job, text::today()),
        QStringLiteral("Aufmass zu Auftrag %1").arg(r.job),
        QStringLiteral("Zum Auftrag %1 gibt es keine Aufmass-Zeilen; es wurde nichts gedruckt.").arg(r.job)};
}

Printout advance(store::Database& db, const PrintRequest& r) {
    bool ok = false;
    const double amount = text::parse(r.amount, &ok);
    const text::Money cents =
        ok ? text::Money::fromEuros(amount, text::Rounding::HalfAwayFromZero) : text::Money();
    if (!cents.isPositive())
        return {{},
                {},
                QStringLiteral("Der Betrag „%1“ ist kein Betrag über 0; es wurde nichts gedruckt.")
                    .arg(r.amount)};
    const invoicing::AdvanceInvoice a =
        invoicing::collectAdvanceInvoice(db, r.job, cents, additionsFor(db, r));
    report::PageModel pages = invoicing::layoutAdvanceInvoice(db, a, text::now());
    einvoice::addPaymentCode(pages, db, a.number, a.totals.gross);
    return {report::markedAsDraft(std::move(pages)),
            QStringLiteral("%1. Abschlags-Rechnung %2 zu Auftrag %3").arg(a.ordinal).arg(a.number).arg(r.job),
            {}};
}

// The interim invoice that would deliver every position's remaining quantity and settle the
// advances not yet settled; nothing is written.
Printout interim(store::Database& db, const PrintRequest& r) {
    invoicing::InterimOptions options;
    options.additions = additionsFor(db, r);
    options.settle = true;
    options.source = invoicing::DeliverySource::Remaining;
    const invoicing::InterimDocument d = invoicing::collectInterimDocument(db, r.job, options);
    report::PageModel pages = invoicing::layoutInterimDocument(db, d, text::now());
    if (!pages.empty())
        einvoice::addPaymentCode(pages, db, d.number,
                                 invoicing::amountDue(invoicing::InvoiceKind::Interim, d.totals));
    return {
        report::markedAsDraft(std::move(pages)),
        QStringLiteral("%1. Zwischen-Rechnung %2 zu Auftrag %3").arg(d.ordinal).arg(d.number).arg(r.job),
        QStringLiteral("Beim Auftrag %1 ist nichts mehr zu liefern; es wurde nichts gedruckt.").arg(r.job)};
}

// The duplicate of a booked invoice, as it was booked.
Printout duplicate(store::Database& db, const PrintRequest& r) {
    std::optional<invoicing::Duplicate> d = invoicing::readDuplicate(db, r.job);
    if (!d)
        return {
            {},
            {},
            QStringLiteral("Unter der eingegebenen Rechnungs-Nummer konnten keine Daten gefunden werden...")};
    if (r.reverseCharge) {
        d->reverseCharge = *r.reverseCharge;
        d->retention = !*r.reverseCharge;
    }
    report::PageModel pages = invoicing::layoutDuplicate(db, *d);
    einvoice::addOpenItemPaymentCode(pages, db, d->number);
    return {
        std::move(pages), QStringLiteral("%1 %2 (Duplikat)").arg(d->heading()).arg(r.job),
        QStringLiteral("Die Rechnung %1 hat keine Art, die gedruckt werden kann; es wurde nichts gedruckt.")
            .arg(r.job)};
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
            QStringLiteral("Rechnungsausgangs-Liste"),
            {}};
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

// The post-calculation of a job, or of a period: the period is run into KALKULA.dbf first, as the
// box does, and the printout shows what was stored.
Printout postCalculation(store::Database& db, const PrintRequest& r) {
    if (r.job > 0) {
        const auto calc = evaluations::jobPostCalculation(db, r.job);
        if (!calc) return {{}, {}, QStringLiteral("Unter der Nummer %1 gibt es keinen Auftrag.").arg(r.job)};
        return {evaluations::layoutJobPostCalculation(*calc, text::now()),
                QStringLiteral("Nachkalkulation zu Auftrag %1").arg(r.job),
                {}};
    }
    const QDate from = text::parseDate(r.from), to = text::parseDate(r.to);
    if (!from.isValid() || !to.isValid())
        return {{},
                {},
                QStringLiteral(
                    "Bitte eine Auftrags-Nr. oder --von und --bis als Datum angeben (z.B. 01.03.2026).")};
    const store::FolderClaim claim(db.folder()); // the run writes KALKULA.dbf
    const evaluations::PeriodRun run = evaluations::runPeriod(db, from, to);
    return {evaluations::layoutPeriodPostCalculation(evaluations::storedPeriod(db), from, to, text::now()),
            QStringLiteral("Nachkalkulation %1 bis %2 (%3 von %4 Aufträgen in KALKULA.dbf gespeichert)")
                .arg(text::date(from), text::date(to))
                .arg(run.stored)
                .arg(run.jobsInPeriod),
            {}};
}

// The order list of every stage by order date or by week, as the list printout selects.
Printout orderList(store::Database& db, const PrintRequest& r) {
    evaluations::JobRange range;
    if (r.byWeek) {
        bool okFrom = false, okTo = false;
        range.mode = evaluations::RangeMode::Week;
        range.fromWeek = r.rangeFrom.toInt(&okFrom);
        range.toWeek = r.rangeTo.toInt(&okTo);
        if (!okFrom || !okTo)
            return {{}, {}, QStringLiteral("Bitte zwei Kalenderwochen als Zahlen angeben (z.B. --kw 5 12).")};
    } else {
        range.mode = evaluations::RangeMode::Date;
        range.from = text::parseDate(r.rangeFrom);
        range.to = text::parseDate(r.rangeTo);
        if (!range.from.isValid() || !range.to.isValid())
            return {{}, {}, QStringLiteral("Bitte zwei Daten angeben (z.B. --datum 01.03.2026 31.03.2026).")};
    }
    const evaluations::JobList list = evaluations::buildJobList(db, evaluations::JobListKind::AllJobs, range);
    if (list.rows.empty())
        return {{},
                {},
                QStringLiteral("Im angegebenen Bereich gibt es keine Aufträge; es wurde nichts gedruckt.")};
    return {evaluations::layoutJobList(list, text::now()), QStringLiteral("Auftrags-Liste"), {}};
}

// Job: JOBNR. JobAndAmount: JOBNR BETRAG. Invoice: RECHNUNGSNR. Selection: options only.
// The open-items list of one customer, as "Offene Rechnungen Kunde" prints it; the key is found as
// leaving its field finds it (the whole key, letters in any case).
Printout openItemsList(store::Database& db, const PrintRequest& r) {
    openitems::CustomerBrowser customers(db);
    const std::optional<openitems::Customer> customer = customers.findKey(r.customer);
    if (!customer) return {{}, {}, QStringLiteral("Einen Kunden „%1“ gibt es nicht.").arg(r.customer)};
    const openitems::CustomerItems list = openitems::collectCustomerItems(db, *customer);
    return {openitems::layoutOpenItemsList(list, text::now()),
            QStringLiteral("Offene-Posten-Liste %1").arg(customer->key.trimmed()),
            QStringLiteral("Der Kunde %1 hat keine offenen Posten; es wurde nichts gedruckt.")
                .arg(customer->key.trimmed())};
}

// JobOrPeriod: JOBNR or --von/--bis. Range: --datum or --kw with two bounds. Customer: a customer key.
// JobAndDay: JOBNR --datum DATUM.
enum class Args { Job, JobAndAmount, Invoice, Customer, Selection, JobOrPeriod, Range, JobAndDay };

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
    {"nachkalkulation", Args::JobOrPeriod, postCalculation},
    {"auftragsliste", Args::Range, orderList},
    {"op-liste", Args::Customer, openItemsList},
    {"rapport", Args::Job, dailyReports},
    {"tagesrapport", Args::JobAndDay, daySheet},
};

int print(const PrintKind& kind, const QString& folder, const PrintRequest& r, const QString& pdf,
          QTextStream& out, QTextStream& err) {
    if (folder.isEmpty()) return app::exitFailure;
    // Printing reads: it creates and changes nothing and runs beside the program. The one kind that
    // writes is the post-calculation of a period.
    const bool writes = kind.args == Args::JobOrPeriod && r.job == 0;
    const QString refusal = files::outputRefusal(pdf);
    if (!refusal.isEmpty()) {
        err << refusal << Qt::endl;
        return app::exitFailure;
    }
    store::Database db(folder, writes ? store::Access::ReadWrite : store::Access::ReadOnly);
    db.open();
    const bool jobGiven = kind.args == Args::Job || kind.args == Args::JobAndAmount ||
                          kind.args == Args::JobAndDay || (kind.args == Args::JobOrPeriod && r.job > 0);
    if (jobGiven && store::SideHandle(db, store::handles::jobs).matching(store::jobs::NR, r.job).empty()) {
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
}

int runPrint(const QStringList& args, QTextStream& out, QTextStream& err) {
    const app::Command& self = *app::findCommand(QStringLiteral("print"));
    const app::Arguments a =
        app::parseArguments(args, {"--data", "--pdf", "--von", "--bis", "--kunde", "--auftrag"},
                            {"--13b", "--aufbewahrung", "--lohn", "--datum", "--kw", "--ohne-preis"}, 3);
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
        err << "Unbekannte Druckart: " << a.positional[0] << " (möglich: " << names.join(QStringLiteral(", "))
            << ")" << Qt::endl;
        return app::exitUsage;
    }
    const qsizetype given = a.positional.size();
    switch (chosen->args) {
    case Args::Selection:
        if (given != 1) return app::usageError(self, err);
        break;
    case Args::JobAndAmount:
    case Args::Range:
    case Args::JobAndDay:
        if (given != 3) return app::usageError(self, err);
        break;
    case Args::JobOrPeriod:
        if (given != 1 && given != 2) return app::usageError(self, err);
        break;
    case Args::Job:
    case Args::Invoice:
    case Args::Customer:
        if (given != 2) return app::usageError(self, err);
        break;
    }
    if (chosen->args == Args::JobAndDay && !a.flag(QStringLiteral("--datum")))
        return app::usageError(self, err);
    if (chosen->args == Args::Range && a.flag(QStringLiteral("--datum")) == a.flag(QStringLiteral("--kw"))) {
        err << "Bitte entweder --datum VON BIS oder --kw VON BIS angeben." << Qt::endl;
        return app::usageError(self, err);
    }
    if (a.flag(QStringLiteral("--13b")) && a.flag(QStringLiteral("--aufbewahrung"))) {
        err << "--13b und --aufbewahrung schließen einander aus." << Qt::endl;
        return app::exitUsage;
    }
    PrintRequest request;
    if (a.flag(QStringLiteral("--13b"))) request.reverseCharge = true;
    if (a.flag(QStringLiteral("--aufbewahrung"))) request.reverseCharge = false;
    request.labour = a.flag(QStringLiteral("--lohn"));
    if (chosen->args == Args::JobAndAmount) request.amount = a.positional[2];
    if (chosen->args == Args::Range) {
        request.byWeek = a.flag(QStringLiteral("--kw"));
        request.rangeFrom = a.positional[1];
        request.rangeTo = a.positional[2];
    }
    request.from = a.value(QStringLiteral("--von"));
    request.to = a.value(QStringLiteral("--bis"));
    request.customer = a.value(QStringLiteral("--kunde"));
    request.jobOption = a.value(QStringLiteral("--auftrag"));
    request.withoutPrices = a.flag(QStringLiteral("--ohne-preis"));
    if (chosen->args == Args::JobAndDay) request.date = a.positional[2];
    if (chosen->args == Args::Customer) {
        request.customer = a.positional[1].trimmed();
        if (request.customer.isEmpty()) return app::usageError(self, err);
    } else if (chosen->args == Args::Job || chosen->args == Args::JobAndAmount ||
               chosen->args == Args::Invoice || chosen->args == Args::JobAndDay ||
               (chosen->args == Args::JobOrPeriod && given == 2)) {
        bool ok = false;
        request.job = a.positional[1].toLongLong(&ok); // the invoice number of a duplicate
        if (!ok || request.job <= 0) {
            err << (chosen->args == Args::Invoice ? "Ungültige Rechnungs-Nr.: " : "Ungültige Auftrags-Nr.: ")
                << a.positional[1] << Qt::endl;
            return app::exitUsage;
        }
    }
    return print(*chosen, app::dataFolder(a, err), request, pdf, out, err);
}

const app::CommandRegistration registration{
    {QStringLiteral("print"),
     QStringLiteral(
         "print --data VERZEICHNIS aufmass|angebot|auftragsbestaetigung|rechnung|zwischenrechnung "
         "AUFTRAGSNR --pdf DATEI [--13b | --aufbewahrung] [--lohn]\n"
         "       orbantis print --data VERZEICHNIS duplikat RECHNUNGSNR --pdf DATEI [--13b | "
         "--aufbewahrung]\n"
         "       orbantis print --data VERZEICHNIS abschlag AUFTRAGSNR BETRAG --pdf DATEI "
         "[--13b | --aufbewahrung]\n"
         "       orbantis print --data VERZEICHNIS rechnungsausgang (--von DATUM --bis DATUM | --kunde KUNDE "
         "| --auftrag AUFTRAGSNR) --pdf DATEI\n"
         "       orbantis print --data VERZEICHNIS nachkalkulation (AUFTRAGSNR | --von DATUM --bis DATUM) "
         "--pdf DATEI\n"
         "       orbantis print --data VERZEICHNIS auftragsliste (--datum VON BIS | --kw VON BIS) --pdf "
         "DATEI\n"
         "       orbantis print --data VERZEICHNIS op-liste KUNDE --pdf DATEI\n"
         "       orbantis print --data VERZEICHNIS rapport AUFTRAGSNR --von DATUM --bis DATUM --pdf DATEI "
         "[--ohne-preis]\n"
         "       orbantis print --data VERZEICHNIS tagesrapport AUFTRAGSNR --datum DATUM --pdf DATEI"),
     QStringLiteral(
         "schreibt einen Ausdruck (Aufmaß, Angebot, Auftragsbestätigung, End-Rechnung, "
         "Zwischen-Rechnung, Abschlags-Rechnung, Duplikat, Rechnungsausgangs-Liste, Nachkalkulation, "
         "Auftrags-Liste, Offene-Posten-Liste eines Kunden, Rapport, Tages-Rapport) als PDF-Datei; "
         "verbucht nichts. Die Zwischen-Rechnung liefert jede Position mit ihrer Restmenge und verrechnet "
         "die noch nicht verrechneten Abschlags-Rechnungen. Die "
         "Nachkalkulation eines Zeitraums rechnet den Zeitraum wie die Schaltfläche \"Drucken\" neu und "
         "speichert ihn in KALKULA.dbf (die vorherigen Ergebnisse werden ersetzt); die Auftrags-Liste "
         "nennt die Aufträge jeder Stufe nach Auftragsdatum oder Ausführungs-KW"),
     runPrint}};

} // namespace
