#pragma once

#include <QString>
#include <QTextStream>

namespace materials {

// What the import of the DATANORM window does without a window (the sub-command
// "datanorm-import"): the options window's answers are given here instead ("Einlesen" with this
// prefix and supplier), backup copies MATERIAL.DBF aside first, deleteGroups answers "Vorhandene
// Rabatt-Gruppen löschen ?" with yes.
struct DatanormBatch {
    QString folder; // the data folder
    QString file;   // the DATANORM file
    QString kind = QStringLiteral("artikel"); // artikel, preise, warengruppen or rabattgruppen
    QString prefix;
    QString supplier;
    bool backup = false;
    bool deleteGroups = false;
};

// The kinds of DATANORM file the batch import knows.
bool isDatanormKind(const QString& kind);

// Claims the folder, imports and prints the summary to out and any failure to err. Returns 0 on
// success, 1 when the work failed or the file was refused.
int runDatanormBatch(const DatanormBatch& batch, QTextStream& out, QTextStream& err);

} // namespace materials
