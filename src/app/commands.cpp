/*
 * Keeps the sub-commands in one map keyed by name, filled by CommandRegistration objects during
 * static initialisation and read by findCommand, commands and printUsage. runCommand answers
 * --help or -h itself and otherwise calls the command's run, turning a dbf::Error into
 * exitFailure; run functions use parseArguments, dataFolder and usageError. PrivateRuntimeFolder
 * sets XDG_RUNTIME_DIR to a private temporary folder for its lifetime when the variable is empty.
 */
#include "commands.h"

#include "dbf/error.h"
#include "files/datafolder.h"
#include "store/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>

namespace app {

namespace {

std::map<QString, Command>& registry() {
    // Built on first use, so registrations from any file's static initialisation find it ready.
    static std::map<QString, Command> instance;
    return instance;
}

} // namespace

void registerCommand(Command command) {
    const QString name = command.name;
    // The name is copied before the move; a second registration of one name replaces the first.
    registry()[name] = std::move(command);
}

const Command* findCommand(const QString& name) {
    const auto it = registry().find(name);
    // Entries of a std::map never move, so the pointer stays valid while the map lives.
    return it == registry().end() ? nullptr : &it->second;
}

std::vector<const Command*> commands() {
    std::vector<const Command*> list;
    for (const auto& [name, command] : registry())
        list.push_back(&command);
    return list;
}

Arguments parseArguments(const QStringList& args, const QStringList& valueOptions,
                         const QStringList& flagOptions, int maxPositional) {
    Arguments parsed;
    // Parsing stops at the first error. Example, maxPositional 1: "--data D a b" stores D for
    // --data and a as positional, then b becomes the error.
    for (int i = 0; i < args.size() && parsed.ok(); ++i) {
        const QString& a = args[i];
        if (valueOptions.contains(a)) {
            // The next argument is the value even if it starts with "--"; a repeated option keeps
            // its last value.
            if (i + 1 < args.size())
                parsed.values[a] = args[++i];
            else
                parsed.error = a;
        } else if (flagOptions.contains(a)) {
            parsed.flags << a;
        } else if (a.startsWith(QLatin1String("--")) || parsed.positional.size() >= maxPositional) {
            parsed.error = a;
        } else {
            parsed.positional << a;
        }
    }
    return parsed;
}

void reportEmptyDataFolder(QTextStream& err) {
    err << "Der Datenordner ist leer angegeben (--data \"\"); bitte einen Ordner nennen." << Qt::endl;
}

QString dataFolder(const Arguments& arguments, QTextStream& err) {
    const auto it = arguments.values.find(QStringLiteral("--data"));
    // A value of only spaces counts as empty too; without "--data" an empty string goes to
    // resolveDataFolder.
    if (it != arguments.values.end() && it->second.trimmed().isEmpty()) {
        reportEmptyDataFolder(err);
        return {};
    }
    const QString folder = store::resolveDataFolder(it == arguments.values.end() ? QString() : it->second);
    if (!QFileInfo(folder).isDir()) {
        err << "Das Datenverzeichnis " << QDir::toNativeSeparators(folder) << " gibt es nicht." << Qt::endl;
        return {};
    }
    // From here on no output of the command may replace one of the folder's own files.
    files::protectDataFolder(folder);
    return folder;
}

int usageError(const Command& command, QTextStream& err) {
    err << "Aufruf: orbantis " << command.usage << Qt::endl;
    return exitUsage;
}

int runCommand(const Command& command, const QStringList& args, QTextStream& out, QTextStream& err) {
    // Any argument counts, so "--data --help" prints the usage as well instead of running the
    // command.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        out << "Aufruf: orbantis " << command.usage << Qt::endl;
        out << "        " << command.description << Qt::endl;
        return exitOk;
    }
    // What a command could not do with the data (a table that cannot be read, a booking refused) is
    // told in the table component's German words and ends the command with exitFailure.
    try {
        return command.run(args, out, err);
    } catch (const dbf::Error& e) {
        err << e.message() << Qt::endl;
        return exitFailure;
    }
}

PrivateRuntimeFolder::PrivateRuntimeFolder() {
    // folder_ then stays empty, so the destructor leaves the variable alone.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    auto folder =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orbantis-runtime-XXXXXX"));
    if (!folder->isValid()) return; // Qt's own fallback (and its warning) then
    QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder->path()));
    // The destructor unsets the variable first; destroying folder_ afterwards removes the folder.
    folder_ = std::move(folder);
}

PrivateRuntimeFolder::~PrivateRuntimeFolder() {
    if (folder_) qunsetenv("XDG_RUNTIME_DIR");
}

void printUsage(QTextStream& out) {
    out << "Aufruf: orbantis [--data ORDNER]          startet das Programm auf dem Datenordner" << Qt::endl;
    for (const Command* c : commands())
        out << "        orbantis " << c->usage.leftJustified(26) << " " << c->description << Qt::endl;
}

} // namespace app
