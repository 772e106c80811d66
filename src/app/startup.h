#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace store {
class Database;
}

namespace app {

// The display formats the main window gives the numeric fields of a table each time its handle is
// opened; the bound edit fields show them.
struct FieldFormats {
    QString handle;
    QStringList fields;
    QString pattern;
};
const std::vector<FieldFormats>& displayFormatTable();

// Applies the display formats of one handle now (nothing for a table without any).
void applyDisplayFormats(store::Database& db, const QString& handle);
// Hooks every handle of the database so that each opening applies its display formats, as the
// table component called the window's after-open handler.
void installDisplayFormatHandlers(store::Database& db);

// The values the main window shows after its creation.
struct StartValues {
    QDate registerStart;    // "vom:" of the invoice register list
    double unpaidTotal = 0; // "Summe unbezahlte Rechnungen"
};

// The table work of the main window's creation, in the program's order: closes every handle,
// opens the tables the window keeps at hand, selects the start orders (material MATNR, position
// POSNR, the title index file), reads the first invoice-register record and sums the open items,
// then closes the tables that the handlers open again when they need them. The master data, the
// open items, the invoice register and the other small tables stay open.
StartValues openTablesAtStart(store::Database& db, const QDate& today);

// The tables opened at start, in order, and those closed again at its end (handle names).
const QStringList& tablesOpenedAtStart();
const QStringList& tablesClosedAfterStart();

} // namespace app
