#include "commands.h"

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
    registry()[name] = std::move(command);
}

const Command* findCommand(const QString& name) {
    const auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

std::vector<const Command*> commands() {
    std::vector<const Command*> list;
    for (const auto& [name, command] : registry())
        list.push_back(&command);
    return list;
}

int usageError(const Command& command, QTextStream& err) {
    err << "Aufruf: orbantis " << command.usage << Qt::endl;
    return exitUsage;
}

void printUsage(QTextStream& out) {
    out << "Aufruf: orbantis [--data ORDNER]          startet das Programm auf dem Datenordner" << Qt::endl;
    for (const Command* c : commands())
        out << "        orbantis " << c->usage.leftJustified(26) << " " << c->description << Qt::endl;
}

} // namespace app
