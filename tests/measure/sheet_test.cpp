#include "customers/fixture.h"
#include "measure/printout.h"
#include "measure/sheet.h"
#include "report/capture.h"
#include "store/fieldnames.h"
#include "store/prompter.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <map>

using namespace measure;

namespace {

struct Sheet : fixture::Folder {
    store::ScriptedPrompter prompter;
    int line(qint64 job, int title, int position, const QString& kind, const QString& text, double quantity,
             const QString& sign = "+", const QString& unit = "m²") {
        dbf::Table& t = db.aufmass();
        const bool f = t.filtered();
        t.setFiltered(false);
        t.append();
        t.setInteger(store::measureLines::AUF_NR, job);
        t.setInteger(store::measureLines::TITEL, title);
        t.setInteger(store::measureLines::POSITION, position);
        t.setText(store::measureLines::KZ, kind);
        t.setText(store::measureLines::AUFMASS, text);
        t.setNumber(store::measureLines::MENGE, quantity);
        t.setText(store::measureLines::ME, unit);
        t.setText(store::measureLines::POS_NEG, sign);
        t.post();
        const int rec = t.recNo();
        t.setFiltered(f);
        return rec;
    }
};

} // namespace

TEST(MeasureSheet, NewCalculationLineGetsDefaultsAndTextLinesHaveNoResult) {
    Sheet f;
    f.job(5, "MEIER");
    f.line(5, 1, 4, "B", "2*2", 4);
    MeasureSheet s(f.db, f.prompter, 5);
    EXPECT_EQ(s.lastTitle(), 1);
    EXPECT_EQ(s.lastPosition(), 4);
    s.newLine();
    dbf::Table& t = s.lines();
    EXPECT_EQ(t.integer(store::measureLines::TITEL), 1); // a new line joins the last title and position
    EXPECT_EQ(t.integer(store::measureLines::POSITION), 4);
    t.setText(store::measureLines::KZ, "B");
    t.setText(store::measureLines::ME, "");
    s.kindLeft();
    EXPECT_EQ(t.text(store::measureLines::ME), "m²");
    EXPECT_EQ(t.text(store::measureLines::POS_NEG), "+");
    t.setText(store::measureLines::AUFMASS, "  4,20*2,5 ");
    EXPECT_EQ(s.formulaLeft(), MeasureSheet::Next::Unit);
    EXPECT_DOUBLE_EQ(t.number(store::measureLines::MENGE), 10.5);
    // A failing formula leaves the result and shows the message.
    t.setText(store::measureLines::AUFMASS, "(2+3");
    EXPECT_EQ(s.formulaLeft(), MeasureSheet::Next::Formula);
    EXPECT_DOUBLE_EQ(t.number(store::measureLines::MENGE), 10.5);
    EXPECT_EQ(f.prompter.notices().back(), "FEHLER! Klammer nicht geschlossen...");
    t.setText(store::measureLines::AUFMASS, "4,20*2,5");
    ASSERT_EQ(s.save(), MeasureSheet::Saved::Yes);

    // A line without kind becomes a text line with result 0.
    s.newLine();
    t.setNumber(store::measureLines::MENGE, 7);
    t.setText(store::measureLines::AUFMASS, "Wand Nord");
    EXPECT_EQ(s.formulaLeft(), MeasureSheet::Next::Save);
    EXPECT_EQ(t.text(store::measureLines::KZ), "T");
    EXPECT_DOUBLE_EQ(t.number(store::measureLines::MENGE), 0);
    ASSERT_EQ(s.save(), MeasureSheet::Saved::Yes);
    const auto rows = s.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].mid(0, 8), QStringList({"1", "4", "", "B", "4,20*2,5", "10,50", "m²", "+"}));
    EXPECT_EQ(rows[2][3], "T");
    EXPECT_EQ(rows[2][5], ""); // a result of 0 shows blank

    // No positive position: refused.
    s.newLine();
    t.setInteger(store::measureLines::POSITION, 0);
    EXPECT_EQ(s.save(), MeasureSheet::Saved::NoPosition);
    EXPECT_EQ(f.prompter.notices().back(), "Fehler! Keine Position eingegeben");
}

// "&Mengen Aufmass in Angebot übernehmen" counts the lines as the printout does and keeps each
// position and the job consistent.
TEST(MeasureSheet, QuantityTakeOverCountsSignsKeepsUnmeasuredPositionsAndRestatesTotals) {
    Sheet f;
    f.job(7, "MEIER", {.total = 999, .measured = 1});
    struct Case {
        int number;
        QString mark;
        double typed, delivered;
        std::vector<std::pair<double, QString>> lines; // result and sign
        double quantity;                               // afterwards
    } cases[] = {
        {1, "", 3, 2, {{8, "+"}, {1, "-"}}, 7},  // subtracted as printed
        {2, "", 1, 0, {}, 1},                    // nothing measured: the typed quantity stays
        {3, "A", 0, 0, {{5, "+"}}, 0},           // an alternative is not carried out
        {4, "", 2, 0, {{4, "?"}}, 2},            // a line without a valid sign does not count
        {5, "", 4, 0, {{2, "+"}, {2, "-"}}, 0},  // measured to nothing
    };
    std::map<int, int> record;
    for (const Case& c : cases) {
        record[c.number] = f.position(7, 0, c.number, {.quantity = c.typed, .unitPrice = 10,
                                                         .materialCost = 3, .labourCost = 1,
                                                         .delivered = c.delivered, .mark = c.mark});
        dbf::Table& p = f.db.position();
        p.goTo(record[c.number]);
        p.edit();
        p.setNumber(store::positions::E_EINK, 4);
        p.post();
        for (const auto& [m, sign] : c.lines)
            f.line(7, 0, c.number, "B", "x", m, sign);
    }
    f.line(7, 0, 1, "T", "Wand Nord", 0, "");
    MeasureSheet s(f.db, f.prompter, 7);
    EXPECT_EQ(s.quantitiesIntoPositions(), 2);

    dbf::Table& p = f.db.position();
    p.setFiltered(false);
    double sum = 0, cost = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        p.goTo(record[c.number]);
        EXPECT_DOUBLE_EQ(p.number(store::positions::MENGE), c.quantity);
        if (c.mark.isEmpty() && !c.lines.empty() && c.quantity != c.typed) {
            EXPECT_DOUBLE_EQ(p.number(store::positions::G_PREIS), c.quantity * 10);
            EXPECT_DOUBLE_EQ(p.number(store::positions::G_EINK), c.quantity * 4);
            EXPECT_DOUBLE_EQ(p.number(store::positions::REST), c.quantity - c.delivered);
        }
        if (p.number(store::positions::G_PREIS) > 0) {
            sum += p.number(store::positions::MENGE) * 10;
            cost += p.number(store::positions::MENGE) * 4;
        }
    }
    dbf::Table& a = f.db.auftrag();
    ASSERT_TRUE(a.locate(store::jobs::NR, 7));
    EXPECT_DOUBLE_EQ(a.number(store::jobs::G_BETRAG), sum);
    EXPECT_DOUBLE_EQ(sum, 70 + 10 + 20);
    EXPECT_DOUBLE_EQ(a.number(store::jobs::G_EK), cost);
    EXPECT_DOUBLE_EQ(a.number(store::jobs::MARGE), sum - cost);
}

// After a formula error the user corrects the formula; whatever became of the evaluation when
// the field was left, the saved result is the corrected formula's.
TEST(MeasureSheet, SaveStoresTheResultOfTheFormulaShownAfterAFormulaError) {
    Sheet f;
    f.job(5, "MEIER");
    const int rec = f.line(5, 0, 1, "B", "3+3", 6);
    MeasureSheet s(f.db, f.prompter, 5);
    dbf::Table& t = s.lines();
    ASSERT_TRUE(s.selectRecord(rec));
    s.editLine();
    t.setText(store::measureLines::AUFMASS, "(3+3");
    EXPECT_EQ(s.formulaLeft(), MeasureSheet::Next::Formula);
    EXPECT_EQ(f.prompter.notices().back(), "FEHLER! Klammer nicht geschlossen...");
    t.setText(store::measureLines::AUFMASS, "3+4");
    ASSERT_EQ(s.save(), MeasureSheet::Saved::Yes);
    EXPECT_EQ(s.rows()[0].mid(4, 2), QStringList({"3+4", "7,00"}));

    // A new line whose first formula was empty.
    s.newLine();
    t.setText(store::measureLines::KZ, "B");
    s.kindLeft();
    t.setText(store::measureLines::AUFMASS, "");
    EXPECT_EQ(s.formulaLeft(), MeasureSheet::Next::Formula);
    EXPECT_EQ(f.prompter.notices().back(), "'' ist kein gültiger Gleitkommawert");
    t.setText(store::measureLines::AUFMASS, "7*2");
    ASSERT_EQ(s.save(), MeasureSheet::Saved::Yes);
    EXPECT_EQ(s.rows()[1].mid(4, 2), QStringList({"7*2", "14,00"}));

    // A formula that does not evaluate is not saved with some earlier result.
    ASSERT_TRUE(s.selectRecord(rec));
    s.editLine();
    t.setText(store::measureLines::AUFMASS, "3+");
    EXPECT_EQ(s.save(), MeasureSheet::Saved::BadFormula);
    EXPECT_TRUE(t.editing());
    t.cancel();
    EXPECT_EQ(s.rows()[0].mid(4, 2), QStringList({"3+4", "7,00"}));
}

TEST(MeasureSheet, TakeOverAndQuantityTakeOverSubtractAndTitlesKeepPositionsApart) {
    Sheet f;
    f.job(5, "MEIER", {.title = "J", .measured = 1});
    f.position(5, 1, 2);
    f.position(5, 2, 2);
    f.position(5, 0, 9); // a position without a title takes every line of its number
    f.line(5, 1, 2, "B", "12", 12);
    f.line(5, 1, 2, "B", "3", 3, "-");
    f.line(5, 2, 2, "B", "5", 5);
    f.line(5, 3, 9, "B", "1", 1);
    f.line(5, 4, 9, "B", "2", 2);
    MeasureSheet s(f.db, f.prompter, 5);
    EXPECT_EQ(s.quantitiesIntoPositions(), 3);
    dbf::Table& p = f.db.position();
    p.setFiltered(false);
    std::map<std::pair<int, int>, double> menge;
    for (p.first(); !p.eof(); p.next())
        menge[{int(p.integer(store::positions::TIT_NR)), int(p.integer(store::positions::POSITION))}] =
            p.number(store::positions::MENGE);
    EXPECT_DOUBLE_EQ((menge[{1, 2}]), 9); // 12, less the 3 marked "-", as the printout shows
    EXPECT_DOUBLE_EQ((menge[{2, 2}]), 5);
    EXPECT_DOUBLE_EQ((menge[{0, 9}]), 3);

    // TForm11: the pairs and the take-over of title 1 / position 2 into 1 / 3: 12 - 3 = 9.
    const auto pairs = measuredPairs(f.db, 5);
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0].cells(), QStringList({"1", "2"}));
    const PairChoice c = choosePair(f.db, 5, 1, 2);
    EXPECT_EQ(c.newTitle, 1);
    EXPECT_EQ(c.newPosition, 3);
    f.prompter.answer(true);
    EXPECT_EQ(takeOverQuantity(f.db, f.prompter, 5, 1, 2, c.newTitle, c.newPosition, " + "),
              TakeOverOutcome::Added);
    EXPECT_EQ(f.prompter.questions().back(), "Menge aus Titel/Position 1/2 übernehmen ?");
    dbf::Table& t = f.db.aufmass();
    EXPECT_EQ(t.text(store::measureLines::AUFMASS), "Übernahme von Pos. 2");
    EXPECT_DOUBLE_EQ(t.number(store::measureLines::MENGE), 9);
    EXPECT_EQ(t.text(store::measureLines::KZ), "Ü");
    EXPECT_EQ(t.text(store::measureLines::POS_NEG), "+");
    EXPECT_EQ(t.integer(store::measureLines::POSITION), 3);
    // No position: the message names the source.
    EXPECT_EQ(takeOverQuantity(f.db, f.prompter, 5, 1, 2, 1, 0, "+"), TakeOverOutcome::NeedPosition);
    EXPECT_EQ(f.prompter.notices().back(),
              "Bitte erst Position sowie ggf. einen Titel eingegeben zum Übernehmen von Pos. 2");
}

TEST(MeasurePrintout, TotalsSkippedPositionsAndTitlesFromThePageModel) {
    Sheet f;
    f.job(5, "MEIER", {.title = "J"});
    f.line(5, 1, 2, "B", "3*4", 12, "+", "m²");
    f.line(5, 3, 1, "T", "Nur Text", 0);
    f.line(5, 1, 2, "B", "3", 3, "-", "m");
    f.line(5, 1, 4, "B", "2", 2, "+", "Stk");
    const report::PageModel model = measurementPrintout(f.db, 5, QDate(2026, 3, 5));
    report::CaptureTarget cap;
    ASSERT_TRUE(cap.output(model));
    EXPECT_EQ(cap.pageCount(), 1);
    EXPECT_EQ(cap.text(1, "AuftragNr"), "zu Angebot/Auftrag Nr.: 5");
    EXPECT_EQ(cap.text(1, "Datum"), "05.03.2026");
    EXPECT_EQ(cap.elementTexts(1, "Text"),
              QStringList({"3*4", "3", "Gesamt Tit. 1 / Pos. 2", "2", "Gesamt Tit. 1 / Pos. 4", "Nur Text",
                           "Gesamt Tit. 3 / Pos. 1"}));
    // The subtracted line carries its minus sign: the printed lines add up to the printed total.
    EXPECT_EQ(cap.elementTexts(1, "Ergebnis"), QStringList({"12,000", "-3,000", "2,000"}));
    // 12 - 3 = 9 with the unit of the last counted line; the text-only position keeps the unit seen last.
    EXPECT_EQ(cap.elementTexts(1, "Gesamt"), QStringList({"9,000", "2,000", "0,000"}));
    EXPECT_EQ(cap.elementTexts(1, "GesamtEinheit"), QStringList({"m", "Stk", "Stk"}));
    EXPECT_EQ(cap.elementTexts(1, "Tit"), QStringList({"1", "1", "3"}));
    EXPECT_EQ(cap.elementTexts(1, "Pos"), QStringList({"2", "4", "1"}));

    // The headings end where their figures end, whatever unit follows, and clear of the frame.
    std::map<QString, std::vector<double>> rightEnds;
    for (const report::TextRun& r : cap.runs(1))
        if (!r.text.isEmpty()) rightEnds[r.element].push_back(r.x + r.width);
    for (const auto& [heading, figures] : {std::pair{"KopfZwischen", "Ergebnis"}, {"KopfGesamt", "Gesamt"}}) {
        SCOPED_TRACE(heading);
        ASSERT_EQ(rightEnds[heading].size(), 1u);
        const double end = rightEnds[heading][0];
        EXPECT_LT(end, rightEnds["Datum"].at(0) - 1); // the date ends at the frame's right edge
        for (double e : rightEnds[figures])
            EXPECT_NEAR(e, end, 0.5);
    }
}

TEST(MeasurePrintout, UntitledJobPrintsPositionsWithoutTitleAndEmptySheetPrintsNothing) {
    Sheet f;
    f.job(6, "MEIER");
    f.job(7, "MEIER");
    f.line(6, 0, 1, "B", "2*3", 6);
    const report::PageModel model = measurementPrintout(f.db, 6, QDate(2026, 3, 5));
    report::CaptureTarget cap;
    ASSERT_TRUE(cap.output(model));
    EXPECT_EQ(cap.elementTexts(1, "Text"), QStringList({"2*3", "Gesamt Pos. 1"}));
    EXPECT_EQ(cap.elementTexts(1, "Tit"), QStringList()); // no "0" for a job without titles
    EXPECT_EQ(cap.elementTexts(1, "Pos"), QStringList({"1"}));
    EXPECT_TRUE(measurementPrintout(f.db, 7, QDate(2026, 3, 5)).empty());
}

