#include "servicetexts/servicetexts.h"

#include "dbf/table.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "text/marks.h"
#include "store/prompter.h"

namespace servicetexts {

namespace {
const QString textNr = QStringLiteral("TEXT_NR");

dbf::Table& openText(store::Database& db) {
    return db.openTable(QStringLiteral("Dbf6"));
}
bool editing(const dbf::Table& t) {
    return t.isOpen() && t.editing();
}
} // namespace

double materialFactor(double mKalk) {
    return mKalk > 0 ? 1 + mKalk / 100 : 1.5;
}

double materialFactor(store::Database& db) {
    return materialFactor(store::MasterData(db).number(QStringLiteral("M_KALK")));
}

Totals allTotals(dbf::Table& t) {
    return {t.number("MAT_EK") + t.number("LOHN_EK") + t.number("MASCH_EK") + t.number("FREMD_EK"),
            t.number("MAT_VK") + t.number("LOHN_VK") + t.number("MASCH_VK") + t.number("FREMD_VK")};
}

Totals labourAndMaterialTotals(dbf::Table& t) {
    return {t.number("LOHN_EK") + t.number("MAT_EK"), t.number("LOHN_VK") + t.number("MAT_VK")};
}

bool findTextNumber(store::Database& db, const QString& entry) {
    dbf::Table& t = openText(db);
    t.selectOrder(QStringLiteral("TEXTNR"));
    return t.locate(textNr, entry.trimmed(), {false, true});
}

bool searchTextNumber(store::Database& db, const QString& entry) {
    dbf::Table& t = openText(db);
    db.openTable(QStringLiteral("Dbf9c"));
    t.selectOrder(QStringLiteral("TEXTNR"));
    if (entry.isEmpty() || !t.locate(textNr, entry.trimmed(), {true, false})) {
        t.first();
        return false;
    }
    return true;
}

bool findShortText(store::Database& db, const QString& entry) {
    dbf::Table& t = openText(db);
    t.selectOrder(QStringLiteral("TEXTSUCH"));
    return t.locate(QStringLiteral("SUCH_TEX1"), entry.trimmed(), {false, true});
}

void minutesLeft(store::Database& db) {
    dbf::Table& t = openText(db);
    if (!editing(t)) return;
    store::MasterData master(db);
    const double lohnEk = master.number(QStringLiteral("LOHN")) / 60 * t.number("LO_VOR");
    t.setNumber("LOHN_EK", lohnEk);
    t.setNumber("LOHN_VK", lohnEk * (1 + master.number(QStringLiteral("L_KALK")) / 100));
}

std::optional<Totals> labourCostLeft(store::Database& db) {
    dbf::Table& t = openText(db);
    if (!editing(t)) return std::nullopt;
    store::MasterData master(db);
    t.setNumber("LOHN_VK", t.number("LOHN_EK") * (1 + master.number(QStringLiteral("L_KALK")) / 100));
    return labourAndMaterialTotals(t);
}

Totals materialLeft(store::Database& db) {
    return labourAndMaterialTotals(openText(db));
}

void newText(store::Database& db) {
    dbf::Table& t = openText(db);
    db.openTable(QStringLiteral("Dbf9c"));
    t.append();
}

void editText(store::Database& db) {
    openText(db).edit();
}

Totals saveText(store::Database& db, bool jumbo) {
    dbf::Table& t = openText(db);
    const Totals totals = labourAndMaterialTotals(t);
    t.setText("MATERIAL", text::yesNo(jumbo));
    t.post();
    return totals;
}

bool deleteText(store::Database& db, store::Prompter& prompter) {
    dbf::Table& t = openText(db);
    if (t.recNo() == 0 || t.eof()) return false;
    if (!prompter.askToDelete(QStringLiteral("Text (Nr.: ") + t.text(textNr) + QStringLiteral(") löschen ?")))
        return false;
    const QString number = t.text(textNr).trimmed();
    const bool jumbo = text::isYes(t.text("MATERIAL"));
    store::Transaction tx(db);
    t.cancel();
    t.deleteRecord();
    if (jumbo) {
        dbf::Table& lines = db.openTable(QStringLiteral("Dbf9c"));
        lines.cancel();
        // Deleting makes the following line current, so the walk only moves on past other texts.
        lines.first();
        while (!lines.eof()) {
            if (lines.text(textNr).trimmed() == number)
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

NewNumber takeNewTextNumber(store::Database& db, store::Prompter& prompter, const QString& entry,
                            const std::function<void(int, int)>& progress) {
    if (entry.isEmpty()) return NewNumber::Empty;
    dbf::Table& t = openText(db);
    const int total = t.recordCount();
    bool taken = false;
    int done = 0;
    for (t.first(); !t.eof(); t.next()) {
        if (t.text(textNr) == entry) taken = true;
        if (progress) progress(++done, total);
    }
    if (taken) {
        prompter.ask(takenNumberText());
        return NewNumber::Taken;
    }
    t.append();
    t.setText(textNr, entry);
    return NewNumber::Created;
}

bool copyText(store::Database& db, store::Prompter& prompter, const std::function<bool()>& numberWindow,
              bool* focusEdit) {
    dbf::Table& t = openText(db);
    if (t.recNo() == 0 || t.eof()) return false;
    if (!prompter.ask(QStringLiteral("Text ") + t.text(textNr) + QStringLiteral(" kopieren ?"))) return false;
    // Machine and subcontract values are not carried over; they come from the new text's list.
    static const QStringList keptTexts{"SUCH_TEX1", "SUCH_TEX2", "TEXT2", "MATERIAL", "ME"};
    static const QStringList keptNumbers{"LO_VOR", "LOHN_VK", "LOHN_EK", "MAT_VK", "MAT_EK"};
    QStringList texts;
    std::vector<double> numbers;
    for (const QString& f : keptTexts)
        texts << t.text(f);
    for (const QString& f : keptNumbers)
        numbers.push_back(t.number(f));
    const QString oldNumber = t.text(textNr).trimmed();

    store::Transaction tx(db);
    if (!numberWindow() || t.state() != dbf::State::Insert) return false;
    for (int i = 0; i < keptTexts.size(); ++i)
        t.setText(keptTexts[i], texts[i]);
    for (int i = 0; i < keptNumbers.size(); ++i)
        t.setNumber(keptNumbers[i], numbers[size_t(i)]);
    t.post();
    if (text::isYes(texts[3])) {
        const QString newNumber = t.text(textNr);
        dbf::Table& lines = db.openTable(QStringLiteral("Dbf9c"));
        struct Line {
            QString matNr, text, unit;
            double menge, einkauf, preis;
        };
        std::vector<Line> collected;
        for (lines.first(); !lines.eof(); lines.next())
            if (lines.text(textNr).trimmed() == oldNumber)
                collected.push_back({lines.text("MAT_NR"), lines.text("TEXT"), lines.text("EINHEIT"),
                                     lines.number("MENGE"), lines.number("EINKAUF"), lines.number("PREIS")});
        for (const Line& l : collected) {
            lines.append();
            lines.setText(textNr, newNumber);
            lines.setText("MAT_NR", l.matNr);
            lines.setText("TEXT", l.text);
            lines.setNumber("MENGE", l.menge);
            lines.setNumber("EINKAUF", l.einkauf);
            lines.setNumber("PREIS", l.preis);
            lines.setText("EINHEIT", l.unit);
            lines.post();
        }
    }
    tx.commit();
    if (text::isYes(texts[3])) db.text2().close();
    const bool yes = prompter.ask(
        QStringLiteral("Neuer Text-Datensatz angelegt. Sie können nun ggf. Änderungen durchführen..."));
    if (focusEdit) *focusEdit = yes;
    return true;
}

MaterialList::MaterialList(store::Database& db) : db_(db) {
    dbf::Table& text = openText(db);
    textNr_ = text.text(textNr);
    lines_ = std::make_unique<dbf::Table>(db.filePath(QStringLiteral("TEXT2.DBF")));
    lines_->open();
    lines_->selectOrder(QStringLiteral("TEXT2_NR"));
    lines_->setFilter(dbf::Filter::equals(textNr, textNr_));
    lines_->setFiltered(true);
    lines_->first();
    db.openTable(QStringLiteral("Dbf3"));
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
        s.ek += lines_->number("EINKAUF") * lines_->number("MENGE");
        s.vk += lines_->number("PREIS") * lines_->number("MENGE");
    }
    if (withFallback && s.vk == 0) s.vk = s.ek * factor_;
    if (rec > 0) lines_->goTo(rec);
    return s;
}

void MaterialList::newLine() {
    lines_->append();
    lines_->setText(textNr, textNr_);
}

void MaterialList::editLine() {
    lines_->edit();
    lines_->setText(textNr, textNr_);
}

std::optional<bool> MaterialList::searchEnabledFor(const QString& art) {
    if (art == QLatin1String("M") || art == QLatin1String("G")) return true;
    if (art == QLatin1String("F")) return false;
    return std::nullopt;
}

void MaterialList::quantityLeft() {
    if (!editing(*lines_)) return;
    if (lines_->number("PREIS") == 0) lines_->setNumber("PREIS", lines_->number("EINKAUF") * factor_);
}

Totals MaterialList::saveLine() {
    lines_->post();
    return sums(true);
}

std::optional<Totals> MaterialList::deleteLine(store::Prompter& prompter) {
    if (lines_->recNo() == 0 || lines_->eof()) return std::nullopt;
    lines_->cancel();
    if (!prompter.askToDelete(QStringLiteral("Material (Nr.: ") + lines_->text("MAT_NR") +
                      QStringLiteral(") löschen ?")))
        return std::nullopt;
    lines_->deleteRecord();
    return sums(false);
}

void MaterialList::takeMaterial(dbf::Table& m) {
    lines_->edit();
    lines_->setText("MAT_NR", m.text("MAT_NR"));
    lines_->setText("TEXT", m.text("TEXT_S"));
    lines_->setText("EINHEIT", m.text("ME"));
    lines_->setNumber("EINKAUF", m.number("EK_PREIS"));
    lines_->setNumber("PREIS", m.number("VK_PREIS"));
}

void MaterialList::takeMachine(dbf::Table& machine) {
    lines_->edit();
    lines_->setText("MAT_NR", machine.text("NR"));
    lines_->setText("TEXT", machine.text("TEXT"));
    lines_->setNumber("EINKAUF", machine.number("STD_EK"));
    lines_->setNumber("PREIS", machine.number("STD_VK"));
}

std::optional<Totals> MaterialList::finish() {
    dbf::Table& text = db_.text();
    if (!text.isOpen() || text.state() != dbf::State::Edit) return std::nullopt;
    if (editing(*lines_)) lines_->post();
    double ek[3] = {0, 0, 0}, vk[3] = {0, 0, 0};
    for (lines_->first(); !lines_->eof(); lines_->next()) {
        const QString art = lines_->text("ART");
        const int kind = art == QLatin1String("M")   ? 0
                         : art == QLatin1String("G") ? 1
                         : art == QLatin1String("F") ? 2
                                                     : -1;
        if (kind < 0) continue;
        const double menge = lines_->number("MENGE");
        const double preis = lines_->number("PREIS");
        const double einkauf = lines_->number("EINKAUF");
        ek[kind] += einkauf * menge;
        vk[kind] += preis > 0 ? preis * menge : einkauf * factor_ * menge;
    }
    text.setNumber("MAT_EK", ek[0]);
    text.setNumber("MAT_VK", vk[0]);
    text.setNumber("MASCH_EK", ek[1]);
    text.setNumber("MASCH_VK", vk[1]);
    text.setNumber("FREMD_EK", ek[2]);
    text.setNumber("FREMD_VK", vk[2]);
    return Totals{ek[0] + ek[1] + ek[2] + text.number("LOHN_EK"),
                  vk[0] + vk[1] + vk[2] + text.number("LOHN_VK")};
}

std::optional<materials::PositionValues> takeOverServiceText(dbf::Table& t) {
    if (!t.isOpen() || t.recNo() == 0 || t.eof() || t.text(textNr).isEmpty()) return std::nullopt;
    materials::PositionValues v;
    v.set(textNr, t.text(textNr));
    v.set(QStringLiteral("EINHEIT"), t.text("ME"));
    v.set(QStringLiteral("TEXT"), t.text("TEXT2"));
    v.set(QStringLiteral("MAT_VK"), t.number("MAT_VK"));
    v.set(QStringLiteral("MAT_EK"), t.number("MAT_EK"));
    v.set(QStringLiteral("LOHN_VK"), t.number("LOHN_VK"));
    v.set(QStringLiteral("LOHN_EK"), t.number("LOHN_EK"));
    v.set(QStringLiteral("AW"), t.number("LO_VOR"));
    v.set(QStringLiteral("E_PREIS"), t.number("LOHN_VK") + t.number("MAT_VK"));
    return v;
}

std::optional<materials::PositionValues> serviceTextByNumber(store::Database& db, const QString& number) {
    dbf::Table& t = openText(db);
    t.selectOrder(QStringLiteral("TEXTNR"));
    if (number.trimmed().isEmpty() || !t.locate(textNr, number.trimmed(), {false, true})) return std::nullopt;
    return takeOverServiceText(t);
}

bool pickerSearch(store::Database& db, const QString& field, const QString& entry) {
    if (entry.trimmed().isEmpty()) return false;
    return openText(db).locate(field, entry.trimmed(), {true, false});
}

} // namespace servicetexts
