#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <vector>

namespace app {

// The sub-commands of the program for work without a window ("orbantis demo DIR", "orbantis dump
// FILE", ...). Each sub-command lives in a file of its own, src/app/command_<name>.cpp, which
// registers it with a static CommandRegistration:
//
//     namespace {
//     int runImport(const QStringList& args, QTextStream& out, QTextStream& err) { ... }
//     const app::CommandRegistration registration{
//         {"datanorm-import", "datanorm-import DIR DATEI", "liest eine DATANORM-Datei ein", runImport}};
//     }
//
// The command files are compiled into the executable itself (CMake picks up every
// command_*.cpp), so no linker drops a registration that nothing else refers to. A command gets
// the arguments after its name, writes its result to out and its messages to err, and returns the
// process exit code: 0 for success, 1 for a failure of the work, 2 for wrong arguments.
struct Command {
    QString name;
    QString usage;       // "dump DATEI"
    QString description; // one line, German
    std::function<int(const QStringList& args, QTextStream& out, QTextStream& err)> run;
};

void registerCommand(Command command);
const Command* findCommand(const QString& name);
// Sorted by name.
std::vector<const Command*> commands();

struct CommandRegistration {
    explicit CommandRegistration(Command command) { registerCommand(std::move(command)); }
};

// Exit codes of the sub-commands.
inline constexpr int exitOk = 0;
inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 2;

// Writes the usage line of one command ("Aufruf: orbantis dump DATEI") to err and returns exitUsage.
int usageError(const Command& command, QTextStream& err);
// The overview of all sub-commands.
void printUsage(QTextStream& out);

} // namespace app
