// orbantis datanorm-import --data DIR FILE [--kind ...] [--prefix P] [--supplier S]: the DATANORM import
// of the material page without a window; the answers of its options window come from the flags.
#include "commands.h"
#include "materials/datanormcommand.h"

namespace {

const app::CommandRegistration registration{
    {QStringLiteral("datanorm-import"),
     QStringLiteral("datanorm-import --data VERZEICHNIS DATEI [--kind artikel|preise|warengruppen|rabattgruppen] "
                    "[--prefix P] [--supplier S]"),
     QStringLiteral("liest eine DATANORM-4.0-Datei in die Material-Datei ein"), materials::datanormImportCommand}};

} // namespace
