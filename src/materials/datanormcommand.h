#pragma once

#include <QStringList>
#include <QTextStream>

namespace materials {

// The sub-command "orbantis datanorm-import --data DIR FILE [--kind artikel|preise|warengruppen|
// rabattgruppen] [--prefix P] [--supplier S] [--backup] [--delete-groups]": the import of the
// DATANORM window without a window. The options window's answers come from the flags ("Einlesen"
// with the given prefix and supplier); --backup copies MATERIAL.DBF aside first, --delete-groups
// answers "Vorhandene Rabatt-Gruppen löschen ?" with yes. args are the arguments after the
// sub-command's name. Prints a summary to out, errors to err; returns the exit code (0 success,
// 1 failure or refused file, 2 wrong arguments).
int datanormImportCommand(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace materials
