/*
 * Holds the search rules and record operations behind the material windows, all working on the
 * material table handle fetched through openMaterial. A search selects an index order, locates the
 * first match and copies rows from there into MaterialRow snapshots; the long-text search scans
 * TEXT_M instead of using an index. The edit functions expect the order new or edit, then save.
 * copyMaterial relies on its number window calling takeNewMaterialNumber, which leaves an appended
 * record in insert state for copyMaterial to fill and post.
 */
#include "materials/materialfile.h"

#include "dbf/table.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "text/shorttext.h"

namespace materials {

namespace {
const QString recordOrder = QStringLiteral("TEXT_S"); // a name the table does not hold

// Every function here except leaveMaterialPage reaches the table through this, so the handle is
// opened when needed rather than assumed open.
dbf::Table& openMaterial(store::Database& db) {
    return db.openTable(store::handles::materials);
}
} // namespace

namespace page {
// Arguments follow SearchRule: order, field, match, limit, clearFirst, reportMissing. A rule with
// limit 0, such as searchWordExit, only moves the current record; the number exit still lists up
// to 1500 rows from the found record.
const SearchRule numberButton{
    QStringLiteral("MATNR"), store::materials::MAT_NR, Match::Prefix, 1500, true, true};
const SearchRule numberExit{
    QStringLiteral("MATNR"), store::materials::MAT_NR, Match::Whole, 1500, true, false};
const SearchRule searchWordButton{recordOrder, store::materials::TEXT_S, Match::Prefix, 3500, true, true};
const SearchRule searchWordExit{
    QStringLiteral("MATTEXT"), store::materials::TEXT_S, Match::Whole, 0, true, true};
const SearchRule shortTextButton{
    QStringLiteral("MATTEXT"), store::materials::TEXT_S, Match::Prefix, 1500, true, true};
const SearchRule shortTextExit{
    QStringLiteral("MATTEXT"), store::materials::TEXT_S, Match::Whole, 3500, false, true};
} // namespace page

namespace entry {
// Unlike the page, the entry window's number exit matches by prefix like its button and also lists
// from the found record.
const SearchRule numberButton{
    QStringLiteral("MATNR"), store::materials::MAT_NR, Match::Prefix, 1000, true, true};
const SearchRule numberExit{
    QStringLiteral("MATNR"), store::materials::MAT_NR, Match::Prefix, 1000, true, false};
const SearchRule searchWordButton{
    QStringLiteral("SUCHWORT"), store::materials::SUCHWORT, Match::Prefix, 1000, true, true};
const SearchRule searchWordExit{
    QStringLiteral("SUCHWORT"), store::materials::SUCHWORT, Match::Whole, 1000, true, true};
const SearchRule shortTextButton{recordOrder, store::materials::TEXT_S, Match::Prefix, 3500, true, true};
const SearchRule shortTextExit{
    QStringLiteral("MATTEXT"), store::materials::TEXT_S, Match::Whole, 0, true, true};
} // namespace entry

QString notFoundText() {
    return QStringLiteral("Keinen passenden Datensatz gefunden...");
}

MaterialRow rowOf(dbf::Table& m) {
    MaterialRow r;
    r.record = m.recNo();
    r.matNr = m.text(store::materials::MAT_NR);
    r.textS = m.text(store::materials::TEXT_S);
    r.textM = m.text(store::materials::TEXT_M);
    r.vk = m.number(store::materials::VK_PREIS);
    r.ek = m.number(store::materials::EK_PREIS);
    r.suchwort = m.text(store::materials::SUCHWORT);
    return r;
}

// Cancels any pending change, selects the rule's order and locates the trimmed text. On a hit it
// copies rows forward from the found record in that order, then moves back to it, so callers see
// the found record as current.
SearchResult search(store::Database& db, const SearchRule& rule, const QString& text, int maxRows) {
    dbf::Table& m = openMaterial(db);
    m.cancel();
    m.selectOrder(rule.order);
    SearchResult result;
    const QString key = text.trimmed();
    // An empty table returns found == false without a locate.
    if (m.recordCount() == 0) return result;
    // The flag pair turns Prefix into a beginning match in the same letter case and Whole into a
    // full match ignoring letter case, as Match describes.
    result.found = m.locate(rule.field, key, {rule.match == Match::Prefix, rule.match == Match::Whole});
    // With limit 0 the located record stays current and rows stays empty; callers must not expect
    // a list then.
    if (!result.found || rule.limit == 0) return result;
    const int found = m.recNo();
    // The list is capped by both values: limit 1500 with maxRows 199 gives at most 199 rows, and
    // fewer if the end of the table comes first.
    const int rows = std::min(rule.limit, maxRows);
    for (int n = 0; n < rows && !m.eof(); ++n, m.next())
        result.rows.push_back(rowOf(m));
    // The row loop leaves the handle past the last listed row; this returns it to the match.
    m.goTo(found);
    return result;
}

// A null order keeps whatever order is selected; an empty but non-null string is still passed to
// selectOrder.
LongTextResult searchLongText(store::Database& db, const QString& order, const QString& text, int maxRows,
                              const std::function<bool(int, int)>& progress) {
    dbf::Table& m = openMaterial(db);
    m.cancel();
    if (!order.isNull()) m.selectOrder(order);
    LongTextResult result;
    const QString needle = text.trimmed();
    const int total = m.recordCount();
    const int textM = m.fieldIndex(store::materials::TEXT_M);
    // An unfiltered table is scanned as a whole memo file and the hits put in order afterwards; a
    // filtered one must be stepped record by record so the filter still applies.
    if (!m.filtered()) {
        // The memo file searched as a whole, as grep does; the matches then taken in the order.
        bool stopped = false;
        std::vector<int> records = m.recordsWithMemoText(
            store::materials::TEXT_M, needle,
            [&](qint64 done, qint64 all) {
                // Scales bytes read to records. For example, 500 of 2000 bytes with 8000 records
                // reports 2000. std::max avoids a division by zero when all is 0. A missing
                // progress callback never stops the scan.
                return !progress ||
                       progress(int(double(done) / double(std::max<qint64>(all, 1)) * total), total);
            },
            &stopped);
        m.sortInOrder(records);
        // matches counts every hit, while rows keeps only the first maxRows of them in order.
        result.matches = int(records.size());
        for (int r : records) {
            if (int(result.rows.size()) >= maxRows) break;
            m.goTo(r);
            result.rows.push_back(rowOf(m));
        }
        result.stopped = stopped;
        // The handle ends where stepping through every record would leave it.
        m.last();
        m.next();
        return result;
    }
    int done = 0;
    for (m.first(); !m.eof(); m.next()) {
        if (m.field(textM).contains(needle, Qt::CaseSensitive)) {
            ++result.matches;
            if (int(result.rows.size()) < maxRows) result.rows.push_back(rowOf(m));
        }
        // Progress is reported when done reaches a multiple of 4096 (4096, 8192, …), and a false
        // return stops the walk with stopped set.
        if ((++done & 4095) == 0 && progress && !progress(m.recNo(), total)) {
            result.stopped = true;
            break;
        }
    }
    // The final call lets the caller show a full bar even when the walk stopped early.
    if (progress) progress(total, total);
    return result;
}

void newMaterial(store::Database& db) {
    dbf::Table& m = openMaterial(db);
    m.cancel();
    m.append();
}

void editMaterial(store::Database& db) {
    openMaterial(db).edit();
}

void saveMaterial(store::Database& db) {
    dbf::Table& m = openMaterial(db);
    const QString longText = m.text(store::materials::TEXT_M);
    // An empty long text leaves the existing short text unchanged.
    if (!longText.isEmpty()) m.setText(store::materials::TEXT_S, text::shortText(longText));
    m.post();
}

bool deleteMaterial(store::Database& db, store::Prompter& prompter) {
    dbf::Table& m = openMaterial(db);
    m.cancel();
    // recNo 0 or eof means there is no current record, so nothing is asked or deleted.
    if (m.recNo() == 0 || m.eof()) return false;
    if (!prompter.askToDelete(QStringLiteral("Material (Nr.: ") + m.text(store::materials::MAT_NR) +
                              QStringLiteral(") löschen ?")))
        return false;
    m.deleteRecord();
    return true;
}

bool leaveMaterialPage(store::Database& db) {
    // This uses db.material() rather than openTable, so it never opens the table; a closed table
    // simply reports nothing to cancel.
    dbf::Table& m = db.material();
    if (!m.isOpen() || !m.editing()) return false;
    m.cancel();
    return true;
}

bool selectMaterialRow(store::Database& db, const QString& number) {
    dbf::Table& m = openMaterial(db);
    m.selectOrder(QStringLiteral("MATNR"));
    // The MATNR order is selected even for an empty number, which then returns false without
    // locating.
    return !number.isEmpty() && m.locate(store::materials::MAT_NR, number, {false, true});
}

QString takenNumberText() {
    return QStringLiteral(
        "Unter der von Ihnen eingegebenen Material-Nummer ist bereits ein Datensatz angelegt. "
        "Bitte eine andere Material-Nummer eingeben.");
}

NewNumber takeNewMaterialNumber(store::Database& db, store::Prompter& prompter, const QString& number) {
    if (number.isEmpty()) return NewNumber::Empty;
    dbf::Table& m = openMaterial(db);
    // The check runs in whatever order is selected. A hit leaves the table on the existing record
    // and appends nothing.
    if (m.locate(store::materials::MAT_NR, number, {false, true})) {
        prompter.notice(takenNumberText());
        return NewNumber::Taken;
    }
    // The record is left in insert state, not posted; copyMaterial fills it and posts.
    m.append();
    m.setText(store::materials::MAT_NR, number);
    return NewNumber::Created;
}

bool copyMaterial(store::Database& db, store::Prompter& prompter, const std::function<bool()>& numberWindow) {
    dbf::Table& m = openMaterial(db);
    m.cancel();
    if (m.recNo() == 0 || m.eof()) return false;
    if (!prompter.ask(QStringLiteral("Material ") + m.text(store::materials::MAT_NR) +
                      QStringLiteral(" kopieren ?")))
        return false;
    // LO_MINUTEN is not carried over: the labour of the copy is entered anew.
    static const QStringList kept{
        store::materials::GRUPPE,   store::materials::TEXT_M,    store::materials::TEXT_S,
        store::materials::VK_PREIS, store::materials::EK_PREIS,  store::materials::ME,
        store::materials::RAB_GR,   store::materials::H_WARENG,  store::materials::LIEFER,
        store::materials::SUCHWORT, store::materials::PE,        store::materials::CU_ME,
        store::materials::CU_PREIS, store::materials::CU_GEWICHT};
    // Values are read before numberWindow runs, because the window appends a new record and moves
    // the handle off the source. values[i] pairs with kept[i].
    std::vector<QString> values;
    for (const QString& f : kept)
        values.push_back(m.text(f));
    // Insert state confirms that the window really appended a record. A closed window or a taken
    // number returns false without writing anything.
    if (!numberWindow() || m.state() != dbf::State::Insert) return false;
    for (int i = 0; i < kept.size(); ++i)
        m.setText(kept[i], values[size_t(i)]);
    m.post();
    prompter.notice(
        QStringLiteral("Neuer Material-Datensatz angelegt. Sie können nun ggf. Änderungen durchführen "
                       "und anschließend den Button SPEICHERN anklicken."));
    return true;
}

} // namespace materials
