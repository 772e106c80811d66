// orbantis datanorm-import --data DIR FILE [--kind ...] [--prefix P] [--supplier S] [--backup]
// [--delete-groups]: the DATANORM import of the material page without a window; the answers of its
// options window come from the flags.
#include "commands.h"
#include "materials/datanormbatch.h"
#include "store/database.h"

namespace {

int runImport(const QStringList& args, QTextStream& out, QTextStream& err) {
    const app::Command& self = *app::findCommand(QStringLiteral("datanorm-import"));
    const app::Arguments a =
        app::parseArguments(args, {"--data", "--kind", "--prefix", "--supplier"}, {"--backup", "--delete-groups"}, 1);
    if (!a.ok()) {
        err << QStringLiteral("Unbekanntes oder unvollständiges Argument: %1").arg(a.error) << Qt::endl;
        return app::usageError(self, err);
    }
    materials::DatanormBatch batch;
    batch.folder = app::dataFolder(a, err);
    if (batch.folder.isEmpty()) return app::exitFailure;
    batch.file = a.positional.value(0);
    // kind is set only when given, so otherwise the default of DatanormBatch stays.
    if (a.values.count(QStringLiteral("--kind"))) batch.kind = a.value(QStringLiteral("--kind"));
    batch.prefix = a.value(QStringLiteral("--prefix"));
    batch.supplier = a.value(QStringLiteral("--supplier"));
    batch.backup = a.flag(QStringLiteral("--backup"));
    batch.deleteGroups = a.flag(QStringLiteral("--delete-groups"));
    // A missing file or a kind isDatanormKind rejects prints the usage text.
    if (batch.file.isEmpty() || !materials::isDatanormKind(batch.kind)) return app::usageError(self, err);
    // A prefix longer than three characters ends with exitUsage after its own message, without the
    // usage text.
    if (batch.prefix.size() > 3) {
        err << QStringLiteral("Der Vorsatz vor der Material-Nummer hat höchstens 3 Zeichen.") << Qt::endl;
        return app::exitUsage;
    }
    // The batch run decides the exit status from here on.
    return materials::runDatanormBatch(batch, out, err);
}

const app::CommandRegistration registration{
    {QStringLiteral("datanorm-import"),
     QStringLiteral("datanorm-import --data VERZEICHNIS DATEI [--kind artikel|preise|warengruppen|rabattgruppen] "
                    "[--prefix P] [--supplier S] [--backup] [--delete-groups]"),
     QStringLiteral("liest eine DATANORM-4.0-Datei in die Material-Datei ein"), runImport}};

} // namespace
