/*
 * Keeps the per-table display patterns for numeric fields and puts them into effect on each
 * opening of a table, and runs the table work of the main window's start. applyDisplayFormats
 * looks up every entry of the static format table for one handle. installDisplayFormatHandlers
 * connects each handle's stateChanged signal so that only a step out of the inactive state counts
 * as an opening. openTablesAtStart closes everything, opens the start tables (some in record order
 * with their order only selected), reads the first invoice-register date and the unpaid total, and
 * closes the tables named in the second list again.
 */
#include "startup.h"

#include "dbf/table.h"
#include "invoicing/booking.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "ui/displayformat.h"

#include <QObject>

namespace app {

// Built once on the first call and shared by every later call. A handle may appear in several
// entries: positions has one entry with "0.00" for its prices and one with "0.000" for its
// quantities.
const std::vector<FieldFormats>& displayFormatTable() {
    static const std::vector<FieldFormats> table = {
        {store::handles::customers, {store::customers::UMSATZ_DM}, "0.00"},
        {store::handles::jobs, {store::jobs::G_BETRAG, store::jobs::G_EK}, "0.00"},
        {store::handles::materials,
         {store::materials::EK_PREIS, store::materials::VK_PREIS, store::materials::LO_MINUTEN,
          store::materials::CU_PREIS, store::materials::CU_GEWICHT},
         "0.00"},
        {store::handles::positions,
         {store::positions::E_PREIS, store::positions::G_PREIS, store::positions::MAT_VK,
          store::positions::LOHN_VK, store::positions::MASCH_VK, store::positions::FREMD_VK,
          store::positions::MAT_EK, store::positions::LOHN_EK, store::positions::MASCH_EK,
          store::positions::FREMD_EK, store::positions::G_MARGE},
         "0.00"},
        {store::handles::positions,
         {store::positions::MENGE, store::positions::REST, store::positions::GELIEFERT,
          store::positions::LIEFERN},
         "0.000"},
        {store::handles::masterData,
         {store::masterData::MWSTSATZ, store::masterData::LOHN, store::masterData::M_KALK,
          store::masterData::L_KALK, store::masterData::F_KALK, store::masterData::GKO_LO,
          store::masterData::GKO_MA, store::masterData::GKO_VERW},
         "0.00"},
        {store::handles::serviceTexts,
         {store::serviceTexts::LO_VOR, store::serviceTexts::LOHN_EK, store::serviceTexts::LOHN_VK,
          store::serviceTexts::MAT_EK, store::serviceTexts::MAT_VK, store::serviceTexts::MASCH_EK,
          store::serviceTexts::MASCH_VK, store::serviceTexts::FREMD_EK, store::serviceTexts::FREMD_VK},
         "0.00"},
        {store::handles::openItems,
         {store::openItems::RBETRAG, store::openItems::RZAHL, store::openItems::ROFFEN},
         "0.00"},
        {store::handles::measureLines, {store::measureLines::MENGE}, "0.000"},
        {store::handles::invoiceRegister,
         {store::invoiceRegister::NETTO, store::invoiceRegister::MWST, store::invoiceRegister::BRUTTO},
         "0.00"},
        {store::handles::personnel,
         {store::personnel::LOHN, store::personnel::ZEIT, store::personnel::FAKTUR},
         "0.00"},
        {store::handles::machines,
         {store::machines::K_PREIS, store::machines::STD_EK, store::machines::STD_VK,
          store::machines::NUTZ_STD, store::machines::LFD_KO},
         "0.00"},
        {store::handles::dailyReports, {store::dailyReports::MENGE, store::dailyReports::E_PREIS}, "0.00"},
        {store::handles::postCalculations,
         {store::postCalculations::ERLOES, store::postCalculations::MAT_EK, store::postCalculations::PER_EK,
          store::postCalculations::MAS_EK, store::postCalculations::FRE_EK, store::postCalculations::GEMEIN,
          store::postCalculations::GEWINN},
         "0.00 €"},
    };
    return table;
}

// Scans the whole format table and applies every entry whose handle matches, so positions gets
// both of its patterns. The table is fetched from the database even when no entry matches; then
// nothing is set.
void applyDisplayFormats(store::Database& db, const QString& handle) {
    dbf::Table& table = db.table(handle);
    for (const auto& entry : displayFormatTable()) {
        if (entry.handle != handle) continue;
        for (const auto& field : entry.fields)
            ui::setDisplayFormat(table, field, entry.pattern);
    }
}

// Handles are collected first without duplicates, in first-seen order, so positions gets one
// connection even though it has two entries. Otherwise each opening would apply its formats twice.
void installDisplayFormatHandlers(store::Database& db) {
    QStringList handles;
    for (const auto& entry : displayFormatTable())
        if (!handles.contains(entry.handle)) handles << entry.handle;
    for (const auto& handle : handles) {
        dbf::Table* table = &db.table(handle);
        // Opening is the step from the inactive state to browsing; posts and cancels also end in
        // browsing but come from editing.
        auto wasOpen = std::make_shared<bool>(table->isOpen());
        // The lambda keeps the database by reference, so the database must outlive the table's
        // connection. The flag lives in a shared_ptr because each call of the copied lambda must
        // see the value the previous call left. The table is the context object, so the connection
        // ends with the table.
        QObject::connect(table, &dbf::Table::stateChanged, table, [&db, handle, wasOpen](dbf::State state) {
            // Closing clears the flag, so the next state after it counts as a fresh opening.
            if (state == dbf::State::Inactive) {
                *wasOpen = false;
                return;
            }
            // Any further state while the table is open, such as editing or browsing after a post,
            // leaves the formats alone.
            if (*wasOpen) return;
            *wasOpen = true;
            applyDisplayFormats(db, handle);
        });
        // A table that is already open gets no opening signal, so it is formatted here. Its flag
        // already started as true, so its next browse does not format it a second time.
        if (table->isOpen()) applyDisplayFormats(db, handle);
    }
}

// Positions is not in this list; openTablesAtStart opens it on its own, only to select its order,
// and closes it at once.
const QStringList& tablesOpenedAtStart() {
    static const QStringList list = {store::handles::customers,
                                     store::handles::jobs,
                                     store::handles::materials,
                                     store::handles::masterData,
                                     store::handles::serviceTexts,
                                     store::handles::openItems,
                                     store::handles::titles,
                                     store::handles::measureLines,
                                     store::handles::measureTexts,
                                     store::handles::invoiceRegister,
                                     store::handles::serviceTextMaterials,
                                     store::handles::personnel,
                                     store::handles::machines,
                                     store::handles::dailyReports,
                                     store::handles::postCalculations};
    return list;
}

// These tables are opened in record order at start and closed at its end; the others in the start
// list stay open.
const QStringList& tablesClosedAfterStart() {
    static const QStringList list = {store::handles::customers,    store::handles::jobs,
                                     store::handles::materials,    store::handles::positions,
                                     store::handles::serviceTexts, store::handles::titles,
                                     store::handles::measureLines};
    return list;
}

// The order matters. Orders are selected before anything walks the tables. The register and open
// items are read before the closing loop. Because closeAll runs first, every table starts from the
// inactive state, so installed format handlers fire on each open.
StartValues openTablesAtStart(store::Database& db, const QDate& today) {
    StartValues values;
    db.closeAll();
    // The tables closed again at the end of the creation keep their selected order but not the
    // record they stood on, so moving them now would only build their orders over every record,
    // a cost that grows with the file. They are opened in record order and get their start order
    // selected without a move; the first handler that walks them builds the order.
    const auto openUnordered = [&db](const QString& handle, const QString& order) -> dbf::Table& {
        dbf::Table& t = db.table(handle);
        // A null order keeps the order the table already has. For example,
        // openUnordered(positions, "POSNR") selects "POSNR", while openUnordered(customers,
        // QString()) reselects whatever order customers had.
        const QString startOrder = order.isNull() ? t.orderName() : order;
        // With no order the table opens in record order; the order is selected again only after
        // open, so no positioning through it happens yet.
        t.selectOrder(QString());
        t.open();
        t.selectOrder(startOrder);
        return t;
    };
    // For example, customers is in both lists and is opened unordered, while masterData is opened
    // by openTable and stays open.
    for (const auto& handle : tablesOpenedAtStart()) {
        if (tablesClosedAfterStart().contains(handle))
            openUnordered(handle, QString());
        else
            db.openTable(handle);
    }

    // The material file in its start order MATNR; the positions in POSNR.
    db.material().selectOrder(QStringLiteral("MATNR"));
    // Positions is opened only so that "POSNR" becomes its selected order, and is closed right
    // away; its later openings keep that order.
    dbf::Table& position = openUnordered(store::handles::positions, QStringLiteral("POSNR"));
    position.close();

    dbf::Table& titel = db.titel();
    // The title table gets its extra index file and then selects it as its order, by the same
    // name.
    titel.openIndexFile(QString::fromLatin1(store::titleIndexFile));
    titel.selectOrder(QString::fromLatin1(store::titleIndexFile));

    dbf::Table& register_ = db.rechnung();
    register_.first();
    // An empty register (eof after first) gives a null date, and a record without a valid date
    // gives an invalid one. Either way today is used.
    const QDate first = register_.eof() ? QDate() : register_.date(store::invoiceRegister::DATUM);
    values.registerStart = first.isValid() ? first : today;

    values.unpaidTotal = invoicing::unpaidTotal(db);
    // Summing the unpaid invoices may move the open-items table, so it is set back to its first
    // record.
    db.op().first();

    // Positions appears here although it is already closed; the other tables in this list were
    // opened above.
    for (const auto& handle : tablesClosedAfterStart())
        db.table(handle).close();
    return values;
}

} // namespace app
