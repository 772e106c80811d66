/*
 * Builds the measurement printout of one job as laid-out pages. It reads the job's measurement
 * lines once into plain Line values and then restores the shared table handle's filter and record.
 * buildRows orders those lines by title and position and appends a total row after each position.
 * The report's needData callback walks that row vector with a cursor that onStart resets, filling
 * the reused detail cells for each row, and a spacer band shows only after a total row.
 * printMeasurement hands the pages to a target and returns false when there were none.
 */
#include "measure/printout.h"

#include "dbf/error.h"
#include "report/layout.h"
#include "report/render.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "text/format.h"

#include <algorithm>
#include <map>
#include <set>

namespace measure {

namespace {

// A copy of the fields the printout needs from one measurement line, so that the table handle can
// be restored before layout starts.
struct Line {
    int title = 0;
    int position = 0;
    QString kind, text, unit, sign;
    double quantity = 0;
};

// One printed row: a line of the sheet or the total of a position.
struct Row {
    // Marks the total row that closes a position; it carries no line and prints only the text, the
    // sum and the unit.
    bool total = false;
    // True only for the first line of a position, which alone prints the title and position
    // numbers.
    bool first = false;
    // Points into the vector given to buildRows, so that vector must outlive the rows.
    const Line* line = nullptr;
    int title = 0, position = 0;
    double sum = 0;
    QString unit;
};

QString fixed3(double v) {
    return text::printf(QStringLiteral("%9.3F"), v).trimmed();
}

// The rows in printing order: titles ascending, positions ascending within a title, the lines of a
// position in record order, then its total row.
std::vector<Row> buildRows(const std::vector<Line>& lines) {
    // std::map and std::set sort titles and positions ascending and collapse duplicates, which
    // gives the printing order.
    std::map<int, std::set<int>> positions;
    for (const Line& l : lines)
        positions[l.title].insert(l.position);
    // Lines are pushed in vector order, so each position keeps its lines in record order.
    std::map<std::pair<int, int>, std::vector<const Line*>> byPosition;
    for (const Line& l : lines)
        byPosition[{l.title, l.position}].push_back(&l);
    std::vector<Row> rows;
    QString unit; // the unit last seen on a counted line, kept across positions
    for (const auto& [title, numbers] : positions) {
        for (int number : numbers) {
            double sum = 0;
            bool first = true;
            for (const Line* l : byPosition[{title, number}]) {
                Row r;
                r.line = l;
                r.first = first;
                r.title = title;
                r.position = number;
                first = false;
                // Text lines and zero quantities neither add nor set the unit. A line with a sign
                // other than "+" or "-" adds nothing but still sets the unit. Example: "+" 10 m²
                // and "-" 2.5 m² give a total of 7.500 m².
                if (l->kind != QLatin1String("T") && l->quantity != 0) {
                    if (l->sign == QLatin1String("+"))
                        sum += l->quantity;
                    else if (l->sign == QLatin1String("-"))
                        sum -= l->quantity;
                    // Because the unit carries over, a position without a counted line shows the
                    // previous position's unit in its total row, or none if it is the first.
                    unit = l->unit;
                }
                rows.push_back(r);
            }
            // Each position gets a total row, even when its sum is 0.
            Row t;
            t.total = true;
            t.title = title;
            t.position = number;
            t.sum = sum;
            t.unit = unit;
            rows.push_back(t);
        }
    }
    return rows;
}

} // namespace

report::PageModel measurementPrintout(store::Database& db, qint64 jobNumber, const QDate& today) {
    dbf::Table& jobs = db.openTable(store::handles::jobs);
    // An unknown job gives an empty model, which printMeasurement reports as nothing to print.
    if (!jobs.locate(store::jobs::NR, jobNumber)) return {};
    store::MasterData master(db);

    // The job's lines in record order, read once through the main handle; its filter and record are
    // restored afterwards.
    dbf::Table& t = db.openTable(store::handles::measureLines);
    // A pending edit is stored before the filter and cursor change.
    if (t.editing()) t.post();
    const bool wasFiltered = t.filtered();
    const QString oldFilter = t.filterText();
    const int here = t.recNo();
    // The job filter replaces any filter the handle had; the old one is put back after the read.
    t.setFilter(dbf::Filter::equals(store::measureLines::AUF_NR, jobNumber));
    t.setFiltered(true);
    std::vector<Line> lines;
    for (t.first(); !t.eof(); t.next())
        lines.push_back({int(t.integer(store::measureLines::TITEL)),
                         int(t.integer(store::measureLines::POSITION)), t.text(store::measureLines::KZ),
                         t.text(store::measureLines::AUFMASS), t.text(store::measureLines::ME),
                         t.text(store::measureLines::POS_NEG), t.number(store::measureLines::MENGE)});
    t.setFiltered(false);
    // The old filter text is restored only when there was one, then the old filtered state. The
    // record is restored only if there was a current record (recNo above 0).
    if (!oldFilter.isEmpty()) t.setFilter(oldFilter);
    t.setFiltered(wasFiltered);
    if (here > 0) t.goTo(here);

    const std::vector<Row> rows = buildRows(lines);

    using report::Align;
    using report::Font;
    report::Report rep;
    const Font base = Font::pixels(13);
    const Font bold = base.withBold();
    // The customer block goes on the left and the company's master data on the right, then the
    // heading, the job number, the date and the framed column headings.
    report::Band& title = rep.addTitle(72);
    title.addText("KundeKopf", {0, 0, 80, 6}, QStringLiteral("Kunde / Objekt:"), bold.withUnderline());
    title.addText("Anrede", {0, 7, 90, 5}, jobs.text(store::jobs::ANREDE), base);
    title.addText("Name", {0, 12, 90, 5}, jobs.text(store::jobs::L_NAME), base);
    title.addText("Strasse", {0, 17, 90, 5}, jobs.text(store::jobs::L_STRASSE), base);
    title.addText(
        "Ort", {0, 22, 90, 5},
        (jobs.text(store::jobs::L_PLZ) + QLatin1Char(' ') + jobs.text(store::jobs::L_ORT)).trimmed(), base);
    title.addText("Firma", {100, 0, 90, 8}, master.firma(), Font::pixels(21, true));
    title.addText("FirmaStrasse", {100, 9, 90, 5}, master.text(store::masterData::STRASSE), base);
    title.addText("FirmaOrt", {100, 14, 90, 5}, master.text(store::masterData::ORT), base);
    title.addText("Tel", {100, 19, 90, 5}, QStringLiteral("Tel.; ") + master.text(store::masterData::TEL),
                  base);
    title.addText("Fax", {100, 24, 90, 5}, QStringLiteral("Fax: ") + master.text(store::masterData::FAX),
                  base);
    title.addText("Mail", {100, 29, 90, 5}, QStringLiteral("Mail: ") + master.text(store::masterData::MAIL),
                  base);
    title.addText("Aufmass", {0, 42, 60, 7}, QStringLiteral("AUFMASS"), Font::pixels(16, true));
    title.addText("AuftragNr", {0, 50, 120, 5},
                  QStringLiteral("zu Angebot/Auftrag Nr.: ") + QString::number(jobNumber), base);
    title.addText("Datum", {140, 50, 50, 5}, text::date(today), base, Align::Right);
    title.addFrame("Rahmen", {0, 60, 190, 8});
    title.addText("KopfTit", {0, 61.5, 8, 5}, QStringLiteral("Tit"), bold, Align::Right);
    title.addText("KopfPos", {9, 61.5, 8, 5}, QStringLiteral("Pos"), bold, Align::Right);
    title.addText("KopfText", {20, 61.5, 90, 5}, QStringLiteral("Text / Berechnung"), bold);
    // The two headings end where their figures end (the units follow them), clear of the frame.
    title.addText("KopfZwischen", {100, 61.5, 40, 5}, QStringLiteral("Zwischen-Summe"), bold, Align::Right);
    title.addText("KopfGesamt", {153, 61.5, 25, 5}, QStringLiteral("Gesamt"), bold, Align::Right);

    // One detail band is reused for every row; needData refills its cells before each print.
    report::Band& detail = rep.addDetail(5);
    auto& cTitle = detail.addText("Tit", {0, 0, 8, 5}, {}, base, Align::Right);
    auto& cPos = detail.addText("Pos", {9, 0, 8, 5}, {}, base, Align::Right);
    auto& cText = detail.addText("Text", {20, 0, 92, 5}, {}, base);
    auto& cResult = detail.addText("Ergebnis", {113, 0, 27, 5}, {}, base, Align::Right);
    auto& cUnit = detail.addText("Einheit", {141, 0, 11, 5}, {}, base);
    auto& cTotal = detail.addText("Gesamt", {153, 0, 25, 5}, {}, base, Align::Right);
    auto& cTotalUnit = detail.addText("GesamtEinheit", {179, 0, 11, 5}, {}, base);
    // A spacer under each detail row; beforePrint shows it only after a total row, so that the
    // spacing separates positions.
    report::Band& space = detail.addChild(4);

    // The callbacks capture these locals and rows by reference, so layout must run before this
    // function returns. onStart resets them so that each layout pass begins at the first row.
    size_t next = 0;
    bool lastWasTotal = false;
    rep.onStart = [&](report::Context&) {
        next = 0;
        lastWasTotal = false;
    };
    space.beforePrint = [&](report::Band& b, report::Context&) { b.visible = lastWasTotal; };
    rep.needData = [&](report::Context&) {
        if (next >= rows.size()) return false;
        const Row& r = rows[next++];
        // The elements are shared between rows, so the texts and fonts are reset first; otherwise
        // a total row's bold font or a previous result would carry into the next row.
        detail.clearTexts();
        for (report::TextElement* e : {&cTitle, &cPos, &cText, &cResult, &cUnit, &cTotal, &cTotalUnit})
            e->font = base;
        lastWasTotal = r.total;
        if (r.total) {
            // A job without titles has its lines under title 0, which is no title to print.
            cText.text = r.title >= 1 ? QStringLiteral("Gesamt Tit. %1 / Pos. %2").arg(r.title).arg(r.position)
                                      : QStringLiteral("Gesamt Pos. %1").arg(r.position);
            cTotal.text = fixed3(r.sum);
            cTotalUnit.text = r.unit;
            cText.font = cTotal.font = cTotalUnit.font = bold;
            return true;
        }
        const Line& l = *r.line;
        if (r.first) {
            // Title 0 leaves the title cell blank.
            if (r.title >= 1) cTitle.text = QString::number(r.title);
            cPos.text = QString::number(r.position);
            cTitle.font = cPos.font = bold;
        }
        cText.text = l.text;
        // A text line prints only its text, bold when it opens its position. A calculation line
        // with quantity 0 also prints only its text.
        if (l.kind == QLatin1String("T")) {
            if (r.first) cText.font = bold;
        } else if (l.quantity != 0) {
            // Printed with the sign it is counted with, so that the lines add up to the total.
            cResult.text = fixed3(l.sign == QLatin1String("-") ? -l.quantity : l.quantity);
            cUnit.text = l.unit;
        }
        return true;
    };
    // Layout drives onStart, needData and beforePrint until needData returns false.
    return report::layout(rep);
}

bool printMeasurement(store::Database& db, qint64 jobNumber, const QDate& today, report::Target& target) {
    const report::PageModel model = measurementPrintout(db, jobNumber, today);
    // An empty model is not sent to the target.
    if (model.empty()) return false;
    return target.output(model);
}

} // namespace measure
