// orbantis print --data DIR KIND NUMBER --pdf FILE: a document written into a PDF without a window.
// The measurement printout is the first kind; the other documents join as they come.
#include "commands.h"
#include "measure/printout.h"

namespace {

const app::CommandRegistration registration{
    {QStringLiteral("print"), QStringLiteral("print --data VERZEICHNIS aufmass AUFTRAGSNR --pdf DATEI"),
     QStringLiteral("schreibt einen Ausdruck (Aufmaß) als PDF-Datei"), measure::printCommand}};

} // namespace
