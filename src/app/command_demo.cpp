// orbantis demo DIR: writes the demo firm into a folder, so the program can be tried at once.
#include "commands.h"
#include "dbf/error.h"
#include "demo/demo.h"

#include <QDir>

namespace {

int runDemo(const QStringList& args, QTextStream& out, QTextStream& err) {
    const app::Command& self = *app::findCommand(QStringLiteral("demo"));
    if (args.size() != 1 || args.first().isEmpty()) return app::usageError(self, err);
    const QString folder = QDir(args.first()).absolutePath();
    try {
        demo::writeDemo(folder);
    } catch (const dbf::Error& e) {
        err << "Die Demo-Firma konnte nicht angelegt werden: " << e.message() << Qt::endl;
        return app::exitFailure;
    }
    out << "Demo-Firma angelegt in " << QDir::toNativeSeparators(folder) << Qt::endl;
    return app::exitOk;
}

const app::CommandRegistration registration{{QStringLiteral("demo"), QStringLiteral("demo ORDNER"),
                                             QStringLiteral("legt eine Demo-Firma im Ordner an"), runDemo}};

} // namespace
