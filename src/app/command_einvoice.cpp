// orbantis einvoice --data DIR RNR --format xrechnung|zugferd --out FILE: the e-invoice of a booked
// invoice without a window, built from the invoice copy as it was booked.
#include "commands.h"
#include "einvoice/einvoice.h"
#include "files/outputfile.h"
#include "store/database.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Checks run in a fixed order: arguments, format, invoice number, data folder, output path. Only
// then is the folder opened and the invoice written. Problems with the command line end in a usage
// exit, while a missing folder, a refused target or a failed write end in exitFailure.
int runEInvoice(const QStringList& args, QTextStream& out, QTextStream& err) {
    const app::Command& self = *app::findCommand(QStringLiteral("einvoice"));
    const app::Arguments a = app::parseArguments(args, {"--data", "--format", "--out"}, {}, 1);
    if (!a.ok()) {
        err << QStringLiteral("Unbekanntes oder unvollständiges Argument: %1").arg(a.error) << Qt::endl;
        return app::usageError(self, err);
    }
    const QString path = a.value(QStringLiteral("--out"));
    const QString format = a.value(QStringLiteral("--format"));
    // Exactly one positional is accepted, the invoice number, and both --format and --out must be
    // given. An option given with an empty value counts as missing.
    if (a.positional.size() != 1 || path.isEmpty() || format.isEmpty()) return app::usageError(self, err);
    einvoice::Format chosen;
    if (format == QLatin1String("xrechnung"))
        chosen = einvoice::Format::XRechnung;
    else if (format == QLatin1String("zugferd"))
        chosen = einvoice::Format::Zugferd;
    else {
        err << "Unbekanntes Format: " << format << " (möglich: xrechnung, zugferd)" << Qt::endl;
        // An unknown format returns exitUsage directly, without printing the usage text that a
        // missing argument gets.
        return app::exitUsage;
    }
    bool ok = false;
    const qint64 number = a.positional[0].toLongLong(&ok);
    // The number must parse whole and be above 0. For example, "12a" fails to parse, and "0" or
    // "-3" are refused by the range check.
    if (!ok || number <= 0) {
        err << "Ungültige Rechnungs-Nr.: " << a.positional[0] << Qt::endl;
        return app::exitUsage;
    }
    const QString folder = app::dataFolder(a, err);
    if (folder.isEmpty()) return app::exitFailure;
    // The target is checked before the database is opened, so a refused path never touches the
    // data folder.
    if (const QString refusal = files::outputRefusal(path); !refusal.isEmpty()) {
        err << refusal << Qt::endl;
        return app::exitFailure;
    }
    // The folder is opened read-only because the e-invoice is built from the booked copy and
    // nothing is stored.
    store::Database db(folder, store::Access::ReadOnly);
    db.open();
    const einvoice::Outcome o = einvoice::writeEInvoice(db, number, chosen, path);
    if (!o.ok) {
        err << "Die E-Rechnung zur Rechnung " << number << " wurde nicht geschrieben:" << Qt::endl;
        // Each message of the outcome gets its own line, indented by two spaces under the heading.
        for (const QString& m : o.messages)
            err << "  " << m << Qt::endl;
        return app::exitFailure;
    }
    out << (chosen == einvoice::Format::XRechnung ? "XRechnung" : "PDF mit E-Rechnung (ZUGFeRD)") << " zur Rechnung "
        << number << " gespeichert in " << QDir::toNativeSeparators(path) << Qt::endl;
    return app::exitOk;
}

const app::CommandRegistration registration{
    {QStringLiteral("einvoice"),
     QStringLiteral("einvoice --data VERZEICHNIS RECHNUNGSNR --format xrechnung|zugferd --out DATEI"),
     QStringLiteral("schreibt die E-Rechnung einer gebuchten Rechnung (XRechnung-Datei oder PDF mit "
                    "eingebetteter E-Rechnung)"),
     runEInvoice}};

} // namespace
