/*
 * Works on the service texts table and its material lines: finding texts by number or short text,
 * starting, saving, copying and deleting texts, computing labour and material prices from the
 * master data, and handing a text over as position values. The free functions act on the shared
 * service texts handle from the database, so its current record and edit state carry over from one
 * call to the next: newText or takeNewTextNumber appends, the left handlers recompute while
 * editing, saveText posts. MaterialList opens its own TEXT2 table filtered by the current text's
 * number and keeps the material factor; finish writes the per-kind sums back into the text record,
 * which must be in Edit state. Delete and copy run inside a store::Transaction and close
 * db.text2() only after the commit.
 */
#include "servicetexts/servicetexts.h"

#include "dbf/table.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "store/prompter.h"
#include "text/marks.h"
#include "text/money.h"

namespace servicetexts {

namespace {

dbf::Table& openText(store::Database& db) {
    return db.openTable(store::handles::serviceTexts);
}
// True only for an open table that is editing.
bool editing(const dbf::Table& t) {
    return t.isOpen() && t.editing();
}
} // namespace

// The service texts' variant of the markup, meant to differ from the pricing's (`text::markupFactor`,
// `text::markedUp`: the factor up to a hundredth, the price up to the cent): the text keeps the
// factor 1 + percentage / 100 as it is (1,5 without a percentage in the master data) and its labour
// and material prices unrounded. A position takes them over in cents (`takeOverServiceText`), so
// documents and sums never see the fractions.
double materialFactor(double mKalk) {
    // A percentage of 20 gives 1.2; zero or a negative value gives 1.5.
    return mKalk > 0 ? 1 + mKalk / 100 : 1.5;
}

double materialFactor(store::Database& db) {
    return materialFactor(store::MasterData(db).number(store::masterData::M_KALK));
}

// ek sums the four *_EK fields and vk the four *_VK fields of the current record.
Totals allTotals(dbf::Table& t) {
    return {t.number(store::serviceTexts::MAT_EK) + t.number(store::serviceTexts::LOHN_EK) +
                t.number(store::serviceTexts::MASCH_EK) + t.number(store::serviceTexts::FREMD_EK),
            t.number(store::serviceTexts::MAT_VK) + t.number(store::serviceTexts::LOHN_VK) +
                t.number(store::serviceTexts::MASCH_VK) + t.number(store::serviceTexts::FREMD_VK)};
}

// Labour and material only, without machine and subcontract values.
Totals labourAndMaterialTotals(dbf::Table& t) {
    return {t.number(store::serviceTexts::LOHN_EK) + t.number(store::serviceTexts::MAT_EK),
            t.number(store::serviceTexts::LOHN_VK) + t.number(store::serviceTexts::MAT_VK)};
}

bool findTextNumber(store::Database& db, const QString& entry) {
    dbf::Table& t = openText(db);
    t.selectOrder(QStringLiteral("TEXTNR"));
    // The TEXTNR order is selected before the trimmed entry is located, so the search runs in
    // text-number order.
    return t.locate(store::serviceTexts::TEXT_NR, entry.trimmed(), {false, true});
}

bool searchTextNumber(store::Database& db, const QString& entry) {
    dbf::Table& t = openText(db);
    db.openTable(store::handles::serviceTextMaterials);
    t.selectOrder(QStringLiteral("TEXTNR"));
    // An empty entry or a miss moves to the first record and returns false; the materials handle
    // is opened in either case.
    if (entry.isEmpty() || !t.locate(store::serviceTexts::TEXT_NR, entry.trimmed(), {true, false})) {
        t.first();
        return false;
    }
    return true;
}

bool findShortText(store::Database& db, const QString& entry) {
    dbf::Table& t = openText(db);
    t.selectOrder(QStringLiteral("TEXTSUCH"));
    return t.locate(store::serviceTexts::SUCH_TEX1, entry.trimmed(), {false, true});
}

// Labour EK is the master's LOHN divided by 60 times LO_VOR: a LOHN of 60 and LO_VOR 30 give 30,
// and with L_KALK 20 the VK becomes 36. Does nothing unless the text is being edited.
void minutesLeft(store::Database& db) {
    dbf::Table& t = openText(db);
    if (!editing(t)) return;
    store::MasterData master(db);
    const double lohnEk = master.number(store::masterData::LOHN) / 60 * t.number(store::serviceTexts::LO_VOR);
    t.setNumber(store::serviceTexts::LOHN_EK, lohnEk);
    t.setNumber(store::serviceTexts::LOHN_VK, lohnEk * (1 + master.number(store::masterData::L_KALK) / 100));
}

// nullopt outside editing; otherwise only the VK is recomputed from the EK already entered, and
// labour plus material are returned.
std::optional<Totals> labourCostLeft(store::Database& db) {
    dbf::Table& t = openText(db);
    if (!editing(t)) return std::nullopt;
    store::MasterData master(db);
    t.setNumber(store::serviceTexts::LOHN_VK, t.number(store::serviceTexts::LOHN_EK) *
                                                  (1 + master.number(store::masterData::L_KALK) / 100));
    return labourAndMaterialTotals(t);
}

Totals materialLeft(store::Database& db) {
    return labourAndMaterialTotals(openText(db));
}

// The materials handle is opened as well before appending, as in searchTextNumber.
void newText(store::Database& db) {
    dbf::Table& t = openText(db);
    db.openTable(store::handles::serviceTextMaterials);
    t.append();
}

void editText(store::Database& db) {
    openText(db).edit();
}

// The totals are read before MATERIAL is set and the record posted; MATERIAL stores jumbo as the
// yes/no text that deleteText and copyText read back.
Totals saveText(store::Database& db, bool jumbo) {
    dbf::Table& t = openText(db);
    const Totals totals = labourAndMaterialTotals(t);
    t.setText(store::serviceTexts::MATERIAL, text::yesNo(jumbo));
    t.post();
    return totals;
}

bool deleteText(store::Database& db, store::Prompter& prompter) {
    dbf::Table& t = openText(db);
    // No current record (recNo 0) or the end of the table: nothing to delete.
    if (t.recNo() == 0 || t.eof()) return false;
    if (!prompter.askToDelete(QStringLiteral("Text (Nr.: ") + t.text(store::serviceTexts::TEXT_NR) +
                              QStringLiteral(") löschen ?")))
        return false;
    // Number and flag are read before the record goes, since the material lines are matched by
    // them afterwards.
    const QString number = t.text(store::serviceTexts::TEXT_NR).trimmed();
    const bool jumbo = text::isYes(t.text(store::serviceTexts::MATERIAL));
    store::Transaction tx(db);
    // Pending edits of the text are dropped before it is deleted.
    t.cancel();
    t.deleteRecord();
    if (jumbo) {
        dbf::Table& lines = db.openTable(store::handles::serviceTextMaterials);
        lines.cancel();
        // Deleting makes the following line current, so the walk only moves on past other texts.
        lines.first();
        while (!lines.eof()) {
            if (lines.text(store::serviceTextMaterials::TEXT_NR).trimmed() == number)
                lines.deleteRecord();
            else
                lines.next();
        }
    }
    tx.commit();
    // Closed only after the commit: a handle closed inside the transaction would drop its changes.
    if (jumbo) db.text2().close();
    return true;
}

QString takenNumberText() {
    return QStringLiteral(
        "Unter der von Ihnen eingegebenen Text-Nummer ist bereits ein Datensatz angelegt. Bitte "
        "eine andere Text-Nummer eingeben.");
}

// Scans every record without stopping at a match, so progress runs once per record with done and
// total; the number is compared exactly, without trimming.
NewNumber takeNewTextNumber(store::Database& db, store::Prompter& prompter, const QString& entry,
                            const std::function<void(int, int)>& progress) {
    // An empty entry scans nothing and appends nothing.
    if (entry.isEmpty()) return NewNumber::Empty;
    dbf::Table& t = openText(db);
    const int total = t.recordCount();
    bool taken = false;
    int done = 0;
    for (t.first(); !t.eof(); t.next()) {
        if (t.text(store::serviceTexts::TEXT_NR) == entry) taken = true;
        if (progress) progress(++done, total);
    }
    if (taken) {
        prompter.ask(takenNumberText());
        return NewNumber::Taken;
    }
    // The new record stays in insert state with only its number set; it is not posted here.
    t.append();
    t.setText(store::serviceTexts::TEXT_NR, entry);
    return NewNumber::Created;
}

bool copyText(store::Database& db, store::Prompter& prompter, const std::function<bool()>& numberWindow,
              bool* focusEdit) {
    dbf::Table& t = openText(db);
    if (t.recNo() == 0 || t.eof()) return false;
    if (!prompter.ask(QStringLiteral("Text ") + t.text(store::serviceTexts::TEXT_NR) +
                      QStringLiteral(" kopieren ?")))
        return false;
    // Machine and subcontract values are not carried over; they come from the new text's list.
    static const QStringList keptTexts{store::serviceTexts::SUCH_TEX1, store::serviceTexts::SUCH_TEX2,
                                       store::serviceTexts::TEXT2, store::serviceTexts::MATERIAL,
                                       store::serviceTexts::ME};
    static const QStringList keptNumbers{store::serviceTexts::LO_VOR, store::serviceTexts::LOHN_VK,
                                         store::serviceTexts::LOHN_EK, store::serviceTexts::MAT_VK,
                                         store::serviceTexts::MAT_EK};
    // The source values are read before numberWindow, because afterwards the table must stand in
    // insert state on the new record, where they are written.
    QStringList texts;
    std::vector<double> numbers;
    for (const QString& f : keptTexts)
        texts << t.text(f);
    for (const QString& f : keptNumbers)
        numbers.push_back(t.number(f));
    const QString oldNumber = t.text(store::serviceTexts::TEXT_NR).trimmed();

    store::Transaction tx(db);
    // When the window is refused or leaves no insert, false is returned without a commit.
    if (!numberWindow() || t.state() != dbf::State::Insert) return false;
    for (int i = 0; i < keptTexts.size(); ++i)
        t.setText(keptTexts[i], texts[i]);
    for (int i = 0; i < keptNumbers.size(); ++i)
        t.setNumber(keptNumbers[i], numbers[size_t(i)]);
    t.post();
    // texts[3] is MATERIAL, the fourth of keptTexts; only a yes there copies material lines.
    if (text::isYes(texts[3])) {
        const QString newNumber = t.text(store::serviceTexts::TEXT_NR);
        dbf::Table& lines = db.openTable(store::handles::serviceTextMaterials);
        struct Line {
            QString matNr, text, unit;
            double menge, einkauf, preis;
        };
        // Lines are collected first and appended afterwards, so the walk never meets the lines it
        // appends.
        std::vector<Line> collected;
        for (lines.first(); !lines.eof(); lines.next())
            if (lines.text(store::serviceTextMaterials::TEXT_NR).trimmed() == oldNumber)
                collected.push_back({lines.text(store::serviceTextMaterials::MAT_NR),
                                     lines.text(store::serviceTextMaterials::TEXT),
                                     lines.text(store::serviceTextMaterials::EINHEIT),
                                     lines.number(store::serviceTextMaterials::MENGE),
                                     lines.number(store::serviceTextMaterials::EINKAUF),
                                     lines.number(store::serviceTextMaterials::PREIS)});
        for (const Line& l : collected) {
            lines.append();
            lines.setText(store::serviceTextMaterials::TEXT_NR, newNumber);
            lines.setText(store::serviceTextMaterials::MAT_NR, l.matNr);
            lines.setText(store::serviceTextMaterials::TEXT, l.text);
            lines.setNumber(store::serviceTextMaterials::MENGE, l.menge);
            lines.setNumber(store::serviceTextMaterials::EINKAUF, l.einkauf);
            lines.setNumber(store::serviceTextMaterials::PREIS, l.preis);
            lines.setText(store::serviceTextMaterials::EINHEIT, l.unit);
            lines.post();
        }
    }
    tx.commit();
    if (text::isYes(texts[3])) db.text2().close();
    // The answer only sets *focusEdit, when one is given; the copy is done either way.
    const bool yes = prompter.ask(
        QStringLiteral("Neuer Text-Datensatz angelegt. Sie können nun ggf. Änderungen durchführen..."));
    if (focusEdit) *focusEdit = yes;
    return true;
}

// The current text's number is taken once here; every line added or edited later gets this number.
MaterialList::MaterialList(store::Database& db) : db_(db) {
    dbf::Table& text = openText(db);
    textNr_ = text.text(store::serviceTexts::TEXT_NR);
    // A separate table object over TEXT2.DBF, owned by the list, so filtering and moving it leaves
    // the shared handles alone; it follows the database's read-only setting.
    lines_ = std::make_unique<dbf::Table>(db.filePath(QStringLiteral("TEXT2.DBF")));
    lines_->setReadOnly(db.readOnly());
    lines_->open();
    lines_->selectOrder(QStringLiteral("TEXT2_NR"));
    lines_->setFilter(dbf::Filter::equals(store::serviceTexts::TEXT_NR, textNr_));
    lines_->setFiltered(true);
    lines_->first();
    db.openTable(store::handles::materials);
    factor_ = materialFactor(db);
}

MaterialList::~MaterialList() = default;

bool MaterialList::canAdd() const {
    return editing(db_.text());
}

Totals MaterialList::sums(bool withFallback) {
    Totals s;
    const int rec = lines_->recNo();
    for (lines_->first(); !lines_->eof(); lines_->next()) {
        s.ek += lines_->number(store::serviceTextMaterials::EINKAUF) *
                lines_->number(store::serviceTextMaterials::MENGE);
        s.vk += lines_->number(store::serviceTextMaterials::PREIS) *
                lines_->number(store::serviceTextMaterials::MENGE);
    }
    if (withFallback && s.vk == 0) s.vk = s.ek * factor_;
    // recNo 0 means there was no current record to return to.
    if (rec > 0) lines_->goTo(rec);
    return s;
}

void MaterialList::newLine() {
    lines_->append();
    lines_->setText(store::serviceTexts::TEXT_NR, textNr_);
}

void MaterialList::editLine() {
    lines_->edit();
    lines_->setText(store::serviceTexts::TEXT_NR, textNr_);
}

// M and G give true, F gives false, any other kind gives nullopt.
std::optional<bool> MaterialList::searchEnabledFor(const QString& art) {
    if (art == QLatin1String("M") || art == QLatin1String("G")) return true;
    if (art == QLatin1String("F")) return false;
    return std::nullopt;
}

// Only an empty price is filled, with EINKAUF × factor (8 × 1.5 = 12); a price already entered
// stays.
void MaterialList::quantityLeft() {
    if (!editing(*lines_)) return;
    if (lines_->number(store::serviceTextMaterials::PREIS) == 0)
        lines_->setNumber(store::serviceTextMaterials::PREIS,
                          lines_->number(store::serviceTextMaterials::EINKAUF) * factor_);
}

// Posts the line and returns the sums with the fallback.
Totals MaterialList::saveLine() {
    lines_->post();
    return sums(true);
}

// Without a current line nothing happens; pending edits are dropped before the prompt, and a
// refusal keeps the line.
std::optional<Totals> MaterialList::deleteLine(store::Prompter& prompter) {
    if (lines_->recNo() == 0 || lines_->eof()) return std::nullopt;
    lines_->cancel();
    if (!prompter.askToDelete(QStringLiteral("Material (Nr.: ") +
                              lines_->text(store::serviceTextMaterials::MAT_NR) +
                              QStringLiteral(") löschen ?")))
        return std::nullopt;
    lines_->deleteRecord();
    return sums(false);
}

// Puts the line into edit and copies number, text, unit and both prices; nothing is posted here.
void MaterialList::takeMaterial(dbf::Table& m) {
    lines_->edit();
    lines_->setText(store::serviceTextMaterials::MAT_NR, m.text(store::materials::MAT_NR));
    lines_->setText(store::serviceTextMaterials::TEXT, m.text(store::materials::TEXT_S));
    lines_->setText(store::serviceTextMaterials::EINHEIT, m.text(store::materials::ME));
    lines_->setNumber(store::serviceTextMaterials::EINKAUF, m.number(store::materials::EK_PREIS));
    lines_->setNumber(store::serviceTextMaterials::PREIS, m.number(store::materials::VK_PREIS));
}

// No unit is taken from the machine, so EINHEIT keeps its value.
void MaterialList::takeMachine(dbf::Table& machine) {
    lines_->edit();
    lines_->setText(store::serviceTextMaterials::MAT_NR, machine.text(store::machines::NR));
    lines_->setText(store::serviceTextMaterials::TEXT, machine.text(store::machines::TEXT));
    lines_->setNumber(store::serviceTextMaterials::EINKAUF, machine.number(store::machines::STD_EK));
    lines_->setNumber(store::serviceTextMaterials::PREIS, machine.number(store::machines::STD_VK));
}

// Requires the text in Edit state, not Insert; a line still being edited is posted first so that
// it counts.
std::optional<Totals> MaterialList::finish() {
    dbf::Table& text = db_.text();
    if (!text.isOpen() || text.state() != dbf::State::Edit) return std::nullopt;
    if (editing(*lines_)) lines_->post();
    double ek[3] = {0, 0, 0}, vk[3] = {0, 0, 0};
    for (lines_->first(); !lines_->eof(); lines_->next()) {
        const QString art = lines_->text(store::serviceTextMaterials::ART);
        // M, G and F select the material, machine and subcontract sums; a line of any other ART
        // counts nowhere.
        const int kind = art == QLatin1String("M")   ? 0
                         : art == QLatin1String("G") ? 1
                         : art == QLatin1String("F") ? 2
                                                     : -1;
        if (kind < 0) continue;
        const double menge = lines_->number(store::serviceTextMaterials::MENGE);
        const double preis = lines_->number(store::serviceTextMaterials::PREIS);
        const double einkauf = lines_->number(store::serviceTextMaterials::EINKAUF);
        ek[kind] += einkauf * menge;
        // A line without a price is valued at EINKAUF × factor × quantity: 10 × 1.5 × 3 = 45.
        vk[kind] += preis > 0 ? preis * menge : einkauf * factor_ * menge;
    }
    text.setNumber(store::serviceTexts::MAT_EK, ek[0]);
    text.setNumber(store::serviceTexts::MAT_VK, vk[0]);
    text.setNumber(store::serviceTexts::MASCH_EK, ek[1]);
    text.setNumber(store::serviceTexts::MASCH_VK, vk[1]);
    text.setNumber(store::serviceTexts::FREMD_EK, ek[2]);
    text.setNumber(store::serviceTexts::FREMD_VK, vk[2]);
    // The returned totals add the labour fields still held in the text record.
    return Totals{ek[0] + ek[1] + ek[2] + text.number(store::serviceTexts::LOHN_EK),
                  vk[0] + vk[1] + vk[2] + text.number(store::serviceTexts::LOHN_VK)};
}

// nullopt when the table is closed, has no current record, stands at the end or the text number is
// empty.
std::optional<materials::PositionValues> takeOverServiceText(dbf::Table& t) {
    if (!t.isOpen() || t.recNo() == 0 || t.eof() || t.text(store::serviceTexts::TEXT_NR).isEmpty())
        return std::nullopt;
    materials::PositionValues v;
    v.set(store::positions::TEXT_NR, t.text(store::serviceTexts::TEXT_NR));
    v.set(store::positions::EINHEIT, t.text(store::serviceTexts::ME));
    v.set(store::positions::TEXT, t.text(store::serviceTexts::TEXT2));
    v.set(store::positions::MAT_VK, t.number(store::serviceTexts::MAT_VK));
    v.set(store::positions::MAT_EK, t.number(store::serviceTexts::MAT_EK));
    v.set(store::positions::LOHN_VK, t.number(store::serviceTexts::LOHN_VK));
    v.set(store::positions::LOHN_EK, t.number(store::serviceTexts::LOHN_EK));
    v.set(store::positions::AW, t.number(store::serviceTexts::LO_VOR));
    // Kept in cents: each part as documents print it.
    v.set(store::positions::E_PREIS, (text::storedPrice(t.number(store::serviceTexts::LOHN_VK)) +
                                      text::storedPrice(t.number(store::serviceTexts::MAT_VK)))
                                         .euros());
    return v;
}

// A blank number returns nullopt without searching.
std::optional<materials::PositionValues> serviceTextByNumber(store::Database& db, const QString& number) {
    dbf::Table& t = openText(db);
    t.selectOrder(QStringLiteral("TEXTNR"));
    if (number.trimmed().isEmpty() ||
        !t.locate(store::serviceTexts::TEXT_NR, number.trimmed(), {false, true}))
        return std::nullopt;
    return takeOverServiceText(t);
}

// Searches in whatever order is selected; an empty entry returns false without moving.
bool pickerSearch(store::Database& db, const QString& field, const QString& entry) {
    if (entry.trimmed().isEmpty()) return false;
    return openText(db).locate(field, entry.trimmed(), {true, false});
}

} // namespace servicetexts
