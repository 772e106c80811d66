/*
 * Plans a job's daily report for one day and prints the sheet for it. TargetSheet loads the
 * customer, every employee and machine and the job's positions sorted by title and position (cut
 * to sheetPositionLimit), and readMarks marks those that already have report lines on the day. The
 * toggle, click and setPlanned methods change only these marks in memory; apply then writes the
 * difference to the report lines in one transaction. layoutDaySheet reads the day's lines again
 * and lays out a single page with the delivery address, employees, machines and material with
 * quantities, empty hour columns and signature lines. A sheet whose job is not found stays
 * invalid: readMarks only clears and apply returns false.
 */
#include "dailyreports/targetsheet.h"

#include "report/layout.h"
#include "report/picture.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "store/sidehandle.h"
#include "text/format.h"

#include <algorithm>

namespace dailyreports {

namespace R = store::dailyReports;

namespace {

// One of the job's report lines of the day.
struct DayLine {
    // The line's record, which apply uses to go back to the line to edit or delete it.
    int record = 0;
    int kind = 0;
    QString number;
    int title = 0, position = 0;
    QString text;
    double quantity = 0;
};

// Reads through a handle of its own filtered to the job and keeps only lines dated exactly the
// day; MA_NR and TEXT come trimmed.
std::vector<DayLine> dayLines(store::Database& db, qint64 job, const QDate& day) {
    std::vector<DayLine> out;
    store::SideHandle lines(db, store::handles::dailyReports);
    lines->setFilter(dbf::Filter::equals(R::AUF_NR, job));
    lines->setFiltered(true);
    for (lines->first(); !lines->eof(); lines->next()) {
        if (lines->date(R::DATUM) != day) continue;
        out.push_back({lines->recNo(), int(lines->integer(R::ART)), lines->text(R::MA_NR).trimmed(),
                       int(lines->integer(R::TITEL)), int(lines->integer(R::POSIT)),
                       lines->text(R::TEXT).trimmed(), lines->number(R::MENGE)});
    }
    return out;
}

// Compares as integers, so "0012" matches 12; a text that is no number never matches, not even
// number 0.
bool sameNumber(const QString& text, qint64 number) {
    bool ok = false;
    return text.toLongLong(&ok) == number && ok;
}

bool matches(const DayLine& l, const TargetSheet::Position& p) {
    // Only material lines count, and title, position and trimmed text must all agree; a line whose
    // text was changed no longer belongs to its position.
    return l.kind == 1 && l.title == p.title && l.position == p.position && l.text == p.text.trimmed();
}

QString machineText(const TargetSheet::Machine& m) {
    // Description and plate, each trimmed, with one space between them.
    return m.text.trimmed() + QLatin1Char(' ') + m.plate.trimmed();
}

} // namespace

TargetSheet::TargetSheet(store::Database& db, qint64 job, const QDate& day) : db_(db), job_(job), day_(day) {
    store::SideHandle jobs(db_, store::handles::jobs);
    // A number of zero or less is not looked up, leaving the sheet invalid with empty lists.
    const std::vector<int> found = job > 0 ? jobs.matching(store::jobs::NR, job) : std::vector<int>{};
    if (found.empty()) return;
    jobs->goTo(found.front());
    // Set only once the job is found; readMarks and apply do nothing without it.
    valid_ = true;
    customer_ = jobs->text(store::jobs::KUNDE);

    store::SideHandle people(db_, store::handles::personnel);
    // Every employee and machine is listed, unmarked until readMarks runs.
    for (people->first(); !people->eof(); people->next())
        people_.push_back({people->integer(store::personnel::NR), people->text(store::personnel::NAME),
                           people->number(store::personnel::LOHN), false});
    store::SideHandle machines(db_, store::handles::machines);
    for (machines->first(); !machines->eof(); machines->next())
        machines_.push_back({machines->integer(store::machines::NR), machines->text(store::machines::TEXT),
                             machines->text(store::machines::KENNZEI),
                             machines->number(store::machines::STD_EK), false});
    store::SideHandle positions(db_, store::handles::positions);
    // The job's positions are read with no planned quantity; readMarks sets those below.
    for (int record : positions.matching(store::positions::AUF_NR, job)) {
        positions->goTo(record);
        positions_.push_back({int(positions->integer(store::positions::TIT_NR)),
                              int(positions->integer(store::positions::POSITION)),
                              positions->text(store::positions::TEXT),
                              positions->number(store::positions::MENGE), std::nullopt});
    }
    // Title by title and by position number within a title (a job without titles has title 0
    // throughout, which leaves the position order).
    std::stable_sort(positions_.begin(), positions_.end(), [](const Position& a, const Position& b) {
        return a.title != b.title ? a.title < b.title : a.position < b.position;
    });
    // Cut after sorting, so the sheet keeps the first positions by title and number, and apply
    // never touches lines of the dropped ones.
    if (positions_.size() > size_t(sheetPositionLimit)) positions_.resize(size_t(sheetPositionLimit));
    readMarks();
}

void TargetSheet::readMarks() {
    // Everything is cleared first so that a change of day carries no marks over.
    for (Person& p : people_)
        p.marked = false;
    for (Machine& m : machines_)
        m.marked = false;
    for (Position& p : positions_)
        p.planned.reset();
    if (!valid_) return;
    // Kind 2 lines mark employees and kind 3 lines mark machines by number; a person with several
    // lines simply stays marked.
    for (const DayLine& l : dayLines(db_, job_, day_)) {
        if (l.kind == 2)
            for (Person& p : people_)
                p.marked = p.marked || sameNumber(l.number, p.number);
        if (l.kind == 3)
            for (Machine& m : machines_)
                m.marked = m.marked || sameNumber(l.number, m.number);
        // A material line with quantity 0 leaves its position unplanned; the first matching line
        // with a quantity sets it and later ones are ignored.
        if (l.kind == 1 && l.quantity != 0)
            for (Position& p : positions_)
                if (!p.planned && matches(l, p)) p.planned = l.quantity;
    }
}

void TargetSheet::setDay(const QDate& day) {
    // An invalid date is ignored; a valid one rereads the marks, dropping changes not applied yet.
    if (!day.isValid()) return;
    day_ = day;
    readMarks();
}

void TargetSheet::togglePerson(int index) {
    // An index out of range is ignored.
    if (index >= 0 && index < int(people_.size()))
        people_[size_t(index)].marked = !people_[size_t(index)].marked;
}

void TargetSheet::toggleMachine(int index) {
    if (index >= 0 && index < int(machines_.size()))
        machines_[size_t(index)].marked = !machines_[size_t(index)].marked;
}

// A planned position becomes unplanned and gives nothing back; an unplanned one is planned with
// its full quantity, which is returned for display, e.g. 12.5 gives planned 12.5.
std::optional<double> TargetSheet::clickPosition(int index) {
    if (index < 0 || index >= int(positions_.size())) return std::nullopt;
    Position& p = positions_[size_t(index)];
    if (p.planned) {
        p.planned.reset();
        return std::nullopt;
    }
    setPlanned(index, p.quantity);
    return p.quantity;
}

void TargetSheet::setPlanned(int index, double quantity) {
    if (index < 0 || index >= int(positions_.size())) return;
    Position& p = positions_[size_t(index)];
    // Zero means unplanned, so a planned position never holds 0.
    if (quantity == 0)
        p.planned.reset();
    else
        p.planned = quantity;
}

bool TargetSheet::apply() {
    // An invalid sheet writes nothing.
    if (!valid_) return false;
    // The day's lines are read once before any change; the records kept here are what the drops
    // and edits below go back to.
    const std::vector<DayLine> existing = dayLines(db_, job_, day_);
    store::SideHandle lines(db_, store::handles::dailyReports);
    // All appends, deletions and edits below are committed together at the end.
    store::Transaction tx(db_);
    // Sets the key fields and zeroes quantity, title and position; each caller fills the rest and
    // posts.
    auto append = [&](int kind) {
        lines->append();
        lines->setInteger(R::AUF_NR, job_);
        lines->setDate(R::DATUM, day_);
        lines->setInteger(R::ART, kind);
        lines->setNumber(R::MENGE, 0);
        lines->setInteger(R::TITEL, 0);
        lines->setInteger(R::POSIT, 0);
    };
    // Lines planned for the day but not worked yet go; a line with hours or a quantity stays.
    auto dropPlanned = [&](const auto& belongs) {
        for (const DayLine& l : existing)
            if (belongs(l) && l.quantity == 0 && lines->goTo(l.record) && !lines->isDeleted())
                lines->deleteRecord();
    };
    for (const Person& p : people_) {
        auto belongs = [&](const DayLine& l) { return l.kind == 2 && sameNumber(l.number, p.number); };
        const bool has = std::any_of(existing.begin(), existing.end(), belongs);
        // A marked employee without a line gets one with number, name and wage as E_PREIS,
        // quantity 0; a marked one with a line is left as it is.
        if (p.marked && !has) {
            append(2);
            lines->setText(R::MA_NR, QString::number(p.number));
            lines->setText(R::TEXT, p.name.trimmed());
            lines->setNumber(R::E_PREIS, p.wage);
            lines->post();
        } else if (!p.marked) {
            dropPlanned(belongs);
        }
    }
    for (const Machine& m : machines_) {
        auto belongs = [&](const DayLine& l) { return l.kind == 3 && sameNumber(l.number, m.number); };
        const bool has = std::any_of(existing.begin(), existing.end(), belongs);
        // Machines follow the same rule, with description and plate as text and STD_EK as price.
        if (m.marked && !has) {
            append(3);
            lines->setText(R::MA_NR, QString::number(m.number));
            lines->setText(R::TEXT, machineText(m));
            lines->setNumber(R::E_PREIS, m.rate);
            lines->post();
        } else if (!m.marked) {
            dropPlanned(belongs);
        }
    }
    for (const Position& p : positions_) {
        auto belongs = [&](const DayLine& l) { return matches(l, p); };
        const auto line = std::find_if(existing.begin(), existing.end(), belongs);
        // An unplanned position loses its matching lines that have no quantity.
        if (!p.planned) {
            dropPlanned(belongs);
        } else if (line == existing.end()) {
            append(1);
            lines->setInteger(R::TITEL, p.title);
            lines->setInteger(R::POSIT, p.position);
            lines->setText(R::TEXT, p.text.trimmed());
            lines->setNumber(R::MENGE, *p.planned);
            lines->post();
        } else if (line->quantity != *p.planned && lines->goTo(line->record)) {
            lines->edit();
            lines->setNumber(R::MENGE, *p.planned);
            lines->post();
        }
    }
    tx.commit();
    return true;
}

report::PageModel layoutDaySheet(store::Database& db, qint64 job, const QDate& day) {
    store::SideHandle jobs(db, store::handles::jobs);
    // A missing job gives an empty page model.
    const std::vector<int> found = job > 0 ? jobs.matching(store::jobs::NR, job) : std::vector<int>{};
    if (found.empty()) return {};
    jobs->goTo(found.front());
    QStringList address;
    // Name and street are taken only when not empty, then postcode and town joined; "12345" with
    // an empty town gives "12345".
    for (const QString& f : {store::jobs::L_NAME, store::jobs::L_STRASSE})
        if (!jobs->text(f).trimmed().isEmpty()) address << jobs->text(f).trimmed();
    const QString place = (jobs->text(store::jobs::L_PLZ).trimmed() + QLatin1Char(' ') +
                           jobs->text(store::jobs::L_ORT).trimmed())
                              .trimmed();
    if (!place.isEmpty()) address << place;

    QStringList people, machines;
    std::vector<std::pair<QString, double>> materials;
    for (const DayLine& l : dayLines(db, job, day)) {
        // The caps of 10, 10 and 15 are the row counts of the blocks below; further lines are left
        // off the sheet.
        if (l.kind == 2 && people.size() < 10) people << l.text;
        if (l.kind == 3 && machines.size() < 10) machines << l.text;
        if (l.kind == 1 && materials.size() < 15) materials.emplace_back(l.text, l.quantity);
    }

    store::MasterData master(db);
    // A logo is searched in the database folder only when the master data's LOGO text is set; an
    // empty result leaves the sheet without a picture.
    const QString logo =
        master.text(store::masterData::LOGO).trimmed().isEmpty() ? QString() : report::findLogo(db.folder());
    using report::Align;
    using report::Font;
    report::Report rep;
    const Font base = Font::pixels(13);
    const Font bold = base.withBold();
    // The sheet is one page: everything stands in one band that is printed once.
    report::Band& b = rep.addDetail(270);
    double y = 0;
    if (!logo.isEmpty()) {
        b.addPicture("Logo", {0, 0, 190, 20}, logo);
        // Everything below moves down past the logo.
        y = 22;
    }
    b.addText("Titel", {0, y, 100, 9}, QStringLiteral("Tages-Rapport"), Font::pixels(21, true));
    y += 12;
    b.addText("AuftragKopf", {0, y, 30, 5}, QStringLiteral("Auftrags-Nr.:"), bold);
    b.addText("Auftrag", {32, y, 40, 5}, QString::number(job), base);
    b.addText("DatumKopf", {120, y, 20, 5}, QStringLiteral("Datum:"), bold);
    b.addText("Datum", {142, y, 48, 5}, text::date(day), base);
    y += 6;
    b.addText("KundeKopf", {0, y, 30, 5}, QStringLiteral("Kunde:"), bold);
    b.addText("Kunde", {32, y, 158, 5}, address.join(QStringLiteral(", ")), base);
    y += 10;

    // Draws a bar with heading and column titles 30 apart from x 100, then count ruled rows 5
    // apart, and moves y on; 10 rows take 6.5 + 50 + 2 = 58.5.
    auto block = [&](const QString& name, const QString& heading, const QStringList& columns,
                     const QStringList& rows, int count) {
        b.addBar(name + QStringLiteral("Balken"), {0, y, 190, 6});
        b.addText(name + QStringLiteral("Kopf"), {1, y + 0.5, 90, 5}, heading, bold);
        for (int c = 0; c < columns.size(); ++c)
            b.addText(name + QStringLiteral("Spalte%1").arg(c), {100 + c * 30.0, y + 0.5, 28, 5}, columns[c],
                      bold, Align::Center);
        y += 6.5;
        // Rows are ruled even without text so that they can be filled in by hand.
        for (int i = 0; i < count; ++i) {
            if (i < rows.size()) b.addText(name + QString::number(i), {1, y, 95, 4.5}, rows[i], base);
            b.addRule(name + QStringLiteral("Linie%1").arg(i), 0, y + 4.8, 190, 0.1);
            y += 5;
        }
        y += 2;
    };
    block(QStringLiteral("Mitarbeiter"), QStringLiteral("Mitarbeiter"),
          {QStringLiteral("Rüstzeit Std."), QStringLiteral("Wegezeit Std."),
           QStringLiteral("Arbeitszeit Std.")},
          people, 10);
    block(QStringLiteral("Maschinen"), QStringLiteral("Maschinen / Geräte"),
          {QStringLiteral("Wegezeit Std."), QStringLiteral("Arbeitszeit Std.")}, machines, 10);
    QStringList materialTexts;
    // A position text runs over several lines; the sheet has room for the start of its first.
    for (const auto& m : materials) {
        // Only the first line of the text, whitespace collapsed; anything longer than 55
        // characters is cut to 54 plus an ellipsis.
        const QString first = m.first.section(QLatin1Char('\n'), 0, 0).simplified();
        materialTexts << (first.size() > 55 ? first.left(54) + QStringLiteral("…") : first);
    }
    // The first row of the material block starts 6.5 below its bar, so each quantity is put in the
    // "Menge" column beside its row.
    const double materialTop = y + 6.5;
    block(QStringLiteral("Material"), QStringLiteral("Material"), {QStringLiteral("Menge")}, materialTexts,
          15);
    for (size_t i = 0; i < materials.size(); ++i)
        b.addText(QStringLiteral("MaterialMenge%1").arg(i), {100, materialTop + double(i) * 5, 28, 4.5},
                  text::printf(QStringLiteral("%9.2F"), materials[i].second).trimmed(), base, Align::Right);
    // Signatures of both sides in one row at the foot.
    const char* foot[] = {"Unterschrift", "Datum", "Unternehmen", "Kunde / Kundin"};
    for (int i = 0; i < 4; ++i) {
        // Four signature fields 48 apart, each with a 44-wide rule and a small caption under it.
        const double x = i * 48.0;
        b.addRule(QStringLiteral("Fuss%1").arg(i), x, y + 8, 44, 0.2);
        b.addText(QStringLiteral("FussText%1").arg(i), {x, y + 9, 44, 4}, QString::fromUtf8(foot[i]),
                  base.withSize(7));
    }
    // Ends just below the captions: y + 9 + 4 plus one unit of margin.
    b.height = y + 14;
    bool printed = false;
    // Returns true only once, so the single band is printed on one page; printed is captured by
    // reference and used while report::layout runs.
    rep.needData = [&](report::Context&) {
        if (printed) return false;
        printed = true;
        return true;
    };
    return report::layout(rep);
}

} // namespace dailyreports
