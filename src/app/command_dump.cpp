// orbantis dump FILE: every record of a dBase file as UTF-8 CSV on standard output.
#include "commands.h"
#include "dbf/error.h"
#include "store/dump.h"

#include <QDir>

namespace {

int runDump(const QStringList& args, QTextStream& out, QTextStream& err) {
    const app::Command& self = *app::findCommand(QStringLiteral("dump"));
    // Exactly one non-empty path; anything else prints the usage text.
    if (args.size() != 1 || args.first().isEmpty()) return app::usageError(self, err);
    try {
        store::dumpCsv(args.first(), out);
    } catch (const dbf::Error& e) {
        // Flushes the rows already written before the message, so the CSV on standard output is
        // not mixed with the error text.
        out.flush();
        err << "Die Datei " << QDir::toNativeSeparators(args.first())
            << " konnte nicht gelesen werden: " << e.message() << Qt::endl;
        return app::exitFailure;
    }
    // Flushed here as well, so all rows are out before the command returns.
    out.flush();
    return app::exitOk;
}

const app::CommandRegistration registration{{QStringLiteral("dump"), QStringLiteral("dump DATEI"),
                                             QStringLiteral("gibt eine dBase-Datei als CSV (UTF-8) aus"),
                                             runDump}};

} // namespace
