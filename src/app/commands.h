#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <map>
#include <memory>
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

// The arguments of a sub-command, read once: "--name value" options, "--name" flags and the
// positional rest. An unknown option, an option without its value or more positional arguments
// than allowed is an error (the text names the argument).
struct Arguments {
    std::map<QString, QString> values;
    QStringList flags;
    QStringList positional;
    QString error;
    bool ok() const { return error.isEmpty(); }
    QString value(const QString& name) const {
        const auto it = values.find(name);
        return it == values.end() ? QString() : it->second;
    }
    bool flag(const QString& name) const { return flags.contains(name); }
};
Arguments parseArguments(const QStringList& args, const QStringList& valueOptions,
                         const QStringList& flagOptions = {}, int maxPositional = 1000);

// The data folder of a sub-command: "--data DIR", else ORBANTIS_DATA, else the program's folder (see
// store::resolveDataFolder). An empty "--data" and a folder that is not there are told on err; the
// result is then empty.
QString dataFolder(const Arguments& arguments, QTextStream& err);

// The message for `--data ""`: an empty folder name is refused, not read as the current folder.
void reportEmptyDataFolder(QTextStream& err);

// Exit codes of the sub-commands.
inline constexpr int exitOk = 0;
inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 2;

// Writes the usage line of one command ("Aufruf: orbantis dump DATEI") to err and returns exitUsage.
int usageError(const Command& command, QTextStream& err);
// Runs a command on the arguments after its name. "--help" or "-h" among them is a question, not
// work: the command's usage and description go to out and the answer is exitOk.
int runCommand(const Command& command, const QStringList& args, QTextStream& out, QTextStream& err);

// A command-line tool prints only its own messages. Where the environment names no runtime folder
// (a service, a root shell), Qt makes one up and warns about it on the terminal; for as long as
// this lives, the process has a private one of its own instead (mode 0700, removed at the end).
// Made before the application object.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder();
    ~PrivateRuntimeFolder();
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

private:
    std::unique_ptr<QTemporaryDir> folder_;
};
// The overview of all sub-commands.
void printUsage(QTextStream& out);

} // namespace app
