#include "startup.h"

#include "dbf/table.h"
#include "store/database.h"
#include "ui/displayformat.h"
#include "invoicing/booking.h"

#include <QObject>

namespace app {

const std::vector<FieldFormats>& displayFormatTable() {
    static const std::vector<FieldFormats> table = {
        {"Dbf1", {"UMSATZ_DM"}, "0.00"},
        {"Dbf2", {"G_BETRAG", "G_EK"}, "0.00"},
        {"Dbf3", {"EK_PREIS", "VK_PREIS", "LO_MINUTEN", "CU_PREIS", "CU_GEWICHT"}, "0.00"},
        {"Dbf4",
         {"E_PREIS", "G_PREIS", "MAT_VK", "LOHN_VK", "MASCH_VK", "FREMD_VK", "MAT_EK", "LOHN_EK", "MASCH_EK",
          "FREMD_EK", "G_MARGE"},
         "0.00"},
        {"Dbf4", {"MENGE", "REST", "GELIEFERT", "LIEFERN"}, "0.000"},
        {"Dbf5", {"MWSTSATZ", "LOHN", "M_KALK", "L_KALK", "F_KALK", "GKO_LO", "GKO_MA", "GKO_VERW"}, "0.00"},
        {"Dbf6",
         {"LO_VOR", "LOHN_EK", "LOHN_VK", "MAT_EK", "MAT_VK", "MASCH_EK", "MASCH_VK", "FREMD_EK", "FREMD_VK"},
         "0.00"},
        {"Dbf7", {"RBETRAG", "RZAHL", "ROFFEN"}, "0.00"},
        {"Dbf9", {"MENGE"}, "0.000"},
        {"Dbf9b", {"NETTO", "MWST", "BRUTTO"}, "0.00"},
        {"Dbf9d", {"LOHN", "ZEIT", "FAKTUR"}, "0.00"},
        {"Dbf9e", {"K_PREIS", "STD_EK", "STD_VK", "NUTZ_STD", "LFD_KO"}, "0.00"},
        {"Dbf9f", {"MENGE", "E_PREIS"}, "0.00"},
        {"Dbf9g", {"ERLOES", "MAT_EK", "PER_EK", "MAS_EK", "FRE_EK", "GEMEIN", "GEWINN"}, "0.00 €"},
    };
    return table;
}

void applyDisplayFormats(store::Database& db, const QString& handle) {
    dbf::Table& table = db.table(handle);
    for (const auto& entry : displayFormatTable()) {
        if (entry.handle != handle) continue;
        for (const auto& field : entry.fields)
            ui::setDisplayFormat(table, field, entry.pattern);
    }
}

void installDisplayFormatHandlers(store::Database& db) {
    QStringList handles;
    for (const auto& entry : displayFormatTable())
        if (!handles.contains(entry.handle)) handles << entry.handle;
    for (const auto& handle : handles) {
        dbf::Table* table = &db.table(handle);
        // Opening is the step from the inactive state to browsing; posts and cancels also end in
        // browsing but come from editing.
        auto wasOpen = std::make_shared<bool>(table->isOpen());
        QObject::connect(table, &dbf::Table::stateChanged, table, [&db, handle, wasOpen](dbf::State state) {
            if (state == dbf::State::Inactive) {
                *wasOpen = false;
                return;
            }
            if (*wasOpen) return;
            *wasOpen = true;
            applyDisplayFormats(db, handle);
        });
        if (table->isOpen()) applyDisplayFormats(db, handle);
    }
}

const QStringList& tablesOpenedAtStart() {
    static const QStringList list = {"Dbf1",  "Dbf2",  "Dbf3",  "Dbf5",  "Dbf6",  "Dbf7",  "Dbf8", "Dbf9",
                                     "Dbf9a", "Dbf9b", "Dbf9c", "Dbf9d", "Dbf9e", "Dbf9f", "Dbf9g"};
    return list;
}

const QStringList& tablesClosedAfterStart() {
    static const QStringList list = {"Dbf1", "Dbf2", "Dbf3", "Dbf4", "Dbf6", "Dbf8", "Dbf9"};
    return list;
}

StartValues openTablesAtStart(store::Database& db, const QDate& today) {
    StartValues values;
    db.closeAll();
    // The tables closed again at the end of the creation keep their selected order but not the
    // record they stood on, so moving them now would only build their orders over every record,
    // a cost that grows with the file. They are opened in record order and get their start order
    // selected without a move; the first handler that walks them builds the order.
    const auto openUnordered = [&db](const QString& handle, const QString& order) -> dbf::Table& {
        dbf::Table& t = db.table(handle);
        const QString startOrder = order.isNull() ? t.orderName() : order;
        t.selectOrder(QString());
        t.open();
        t.selectOrder(startOrder);
        return t;
    };
    for (const auto& handle : tablesOpenedAtStart()) {
        if (tablesClosedAfterStart().contains(handle))
            openUnordered(handle, QString());
        else
            db.openTable(handle);
    }

    // The material file in its start order MATNR; the positions in POSNR.
    db.material().selectOrder(QStringLiteral("MATNR"));
    dbf::Table& position = openUnordered(QStringLiteral("Dbf4"), QStringLiteral("POSNR"));
    position.close();

    dbf::Table& titel = db.titel();
    titel.openIndexFile(QString::fromLatin1(store::titleIndexFile));
    titel.selectOrder(QString::fromLatin1(store::titleIndexFile));

    dbf::Table& register_ = db.rechnung();
    register_.first();
    const QDate first = register_.eof() ? QDate() : register_.date(QStringLiteral("DATUM"));
    values.registerStart = first.isValid() ? first : today;

    values.unpaidTotal = invoicing::unpaidTotal(db);
    db.op().first();

    for (const auto& handle : tablesClosedAfterStart())
        db.table(handle).close();
    return values;
}

} // namespace app
