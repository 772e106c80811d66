/*
 * Builds a dunning letter for one customer and writes back the levels it printed. collectReminder
 * reads the customer's items, derives the letter's level from the highest stored level, marks the
 * due items and sums the amounts to the cent. layoutReminder turns that plain struct into report
 * pages, pulling one line at a time and summing per page. raiseLevels then writes MS and LMAHN
 * into the due items in one transaction, after checking that each record still holds the invoice
 * that was read. produceReminder runs these steps in that order and writes nothing when the layout
 * yields no pages.
 */
#include "openitems/dunning.h"

#include "dbf/error.h"
#include "dbf/table.h"
#include "einvoice/einvoice.h"
#include "report/report.h"
#include "store/auditlog.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "store/sidehandle.h"
#include "text/format.h"
#include "text/richtext.h"

#include <QStringList>
#include <algorithm>

namespace openitems {

using report::Align;
using report::Font;
using text::Money;

int Reminder::dueCount() const {
    return int(std::count_if(lines.begin(), lines.end(), [](const ReminderLine& l) { return l.due; }));
}

QString Reminder::paymentReference() const {
    // The bank passes on at most 140 characters; numbers that no longer fit are summed up by "u.a.",
    // the amount still covers them.
    constexpr qsizetype room = 140;
    // A number that is not the last is appended only while room for " u.a." remains after it. At
    // length 133, ", 4711" gives 139 plus 5 for the marker, 144 > 140, so the 133 characters plus
    // " u.a." are returned. Were 4711 the last number, 139 fits and it is appended.
    const QString more = QStringLiteral(" u.a.");
    QStringList numbers;
    for (const ReminderLine& l : lines)
        if (l.due) numbers << QString::number(l.item.number);
    if (numbers.isEmpty()) return {};
    const QString caption = numbers.size() == 1 ? QStringLiteral("Rechnung ") : QStringLiteral("Rechnungen ");
    // The first number is taken without a length check.
    QString reference = caption + numbers.front();
    for (qsizetype i = 1; i < numbers.size(); ++i) {
        const QString next = QStringLiteral(", ") + numbers[i];
        const bool last = i + 1 == numbers.size();
        if (reference.size() + next.size() + (last ? 0 : more.size()) > room) return reference + more;
        reference += next;
    }
    return reference;
}

int nextReminderLevel(const std::vector<ItemRow>& items) {
    int highest = 0;
    for (const ItemRow& i : items)
        highest = std::max(highest, i.level);
    // Empty items give level 1. Levels 0, 2 and 1 give 3, and a stored 3 stays at 3 because of the
    // cap.
    return std::min(highest + 1, 3);
}

bool isDue(const ItemRow& item, const QDate& dueBy) {
    // The open amount is rounded to the cent before the sign test: 0.004 counts as settled, and an
    // overpaid item with a negative amount is never due.
    if (!text::Money::fromEuros(item.open, text::Rounding::HalfAwayFromZero).isPositive()) return false;
    return !item.date.isValid() || item.date <= dueBy;
}

namespace {

invoicing::Recipient recipientOf(store::Database& db, const Customer& customer, int level) {
    using namespace store::jobs;
    store::SideHandle jobs(db, store::handles::jobs);
    // Only the first matching job is used. When none matches or it cannot be reached, the
    // customer's own fields make the address at every level.
    const std::vector<int> found = jobs.matching(KUNDE, customer.key.trimmed());
    if (found.empty() || !jobs->goTo(found.front()))
        return {customer.salutation, customer.name, customer.street, customer.postcode, customer.town};
    dbf::Table& job = *jobs;
    // From level 3 the L_ fields are taken as they are, with no fallback to the customer's
    // salutation or name.
    if (level >= 3)
        return {job.text(ANREDE), job.text(L_NAME), job.text(L_STRASSE), job.text(L_PLZ), job.text(L_ORT)};
    invoicing::Recipient r{job.text(ANREDE), job.text(NAME), job.text(STRASSE), job.text(PLZ), job.text(ORT)};
    // Jobs entered with the delivery address only leave the customer's name empty here.
    if (r.salutation.trimmed().isEmpty()) r.salutation = customer.salutation;
    if (r.name.trimmed().isEmpty()) r.name = customer.name;
    return r;
}

// Levels 1 and 2 pick their own text; any other level, 3 included, gets MAHN3.
const QString& letterField(int level) {
    return level == 1   ? store::masterData::MAHN1
           : level == 2 ? store::masterData::MAHN2
                        : store::masterData::MAHN3;
}

} // namespace

Reminder collectReminder(store::Database& db, const Customer& customer, const QDate& dueBy,
                         const QDate& today) {
    Reminder r;
    r.customer = customer;
    r.dueBy = dueBy;
    r.today = today;
    const CustomerItems items = collectCustomerItems(db, customer);
    // The level follows from every item, not only the due ones: an item stored at level 2 that is
    // not due now still makes the next letter a third one.
    r.level = nextReminderLevel(items.items);
    for (const ItemRow& item : items.items) {
        // The line starts with the stored level and rises by one below only when the item is due,
        // so an item that is not due prints its level unchanged.
        ReminderLine line{item, isDue(item, dueBy), item.level};
        // Each amount is rounded to the cent before it is added, matching the per-page sums of the
        // layout.
        r.amount += text::Money::fromEuros(item.amount, text::Rounding::HalfAwayFromZero);
        r.paid += text::Money::fromEuros(item.paid, text::Rounding::HalfAwayFromZero);
        r.open += text::Money::fromEuros(item.open, text::Rounding::HalfAwayFromZero);
        if (line.due) {
            r.due += text::Money::fromEuros(item.open, text::Rounding::HalfAwayFromZero);
            ++line.level;
        }
        r.lines.push_back(line);
    }
    // The recipient depends on the level, so it is read only after the level is known.
    r.recipient = recipientOf(db, customer, r.level);
    r.letter = text::printableText(store::MasterData(db).text(letterField(r.level)));
    return r;
}

namespace {

// The columns of the item lines, mm from the left margin.
struct Col {
    const char* name;
    double x, width;
    Align align;
};
// Positions are in mm, and each column ends 2 to 4 mm before the next begins: ReNr runs from 0 to
// 16 and Datum starts at 20. For the four amount columns the name is also the key of the sum.
const Col colNumber{"ReNr", 0, 16, Align::Right};
const Col colDate{"Datum", 20, 22, Align::Left};
const Col colAmount{"Betrag", 44, 28, Align::Right};
const Col colPaid{"Zahlung", 74, 28, Align::Right};
const Col colOpen{"Offen", 104, 28, Align::Right};
const Col colDue{"Faellig", 134, 28, Align::Right};
const Col colLevel{"MS", 166, 12, Align::Right};

QRectF cell(const Col& c, double y, double height = 5) {
    return {c.x, y, c.width, height};
}

QString euros(double amount) {
    return text::money(text::Money::fromEuros(amount, text::Rounding::HalfAwayFromZero));
}

const QString postscript = QStringLiteral(
    "Falls die Zahlung inzwischen erfolgt ist, betrachten Sie dieses Schreiben bitte als erledigt.");

} // namespace

report::PageModel layoutReminder(const Reminder& reminder, const invoicing::Letterhead& firm,
                                 const QDateTime& printTime, const report::Progress& progress) {
    report::Report rep;
    rep.printTime = printTime;
    const Font base = Font::points(10);
    const Font bold = base.withBold();
    const Font small = Font::points(9);
    const double width = invoicing::contentWidth;
    // The level shapes the letter. Level 3's title band is 104 mm instead of 86, to hold the
    // deadline and its two sentences at 86, 91 and 96 mm. Level 2 repeats the title on every page,
    // while levels 1 and 3 print it once.
    const int level = reminder.level;

    // The letter: logo, sender line above the address (it shows in the window of an envelope), the
    // firm at the right, the date, the heading and the level's text. The second reminder repeats it
    // on every page.
    report::Band& letter = rep.addTitle(level == 3 ? 104 : 86, level == 2 ? report::TitlePages::Every
                                                                          : report::TitlePages::FirstOnly);
    if (!firm.logoFile.isEmpty()) letter.addPicture("Logo", {0, 0, width, 24}, firm.logoFile);
    letter.addText("Absender", {0, 36, 95, 3.5}, firm.senderLine(), Font::points(7));
    const invoicing::Recipient& to = reminder.recipient;
    letter.addText("Anrede", {0, 41, 95, 5}, to.salutation.trimmed(), base);
    letter.addText("Name", {0, 46, 95, 5}, to.name.trimmed(), base);
    letter.addText("Strasse", {0, 51, 95, 5}, to.street.trimmed(), base);
    letter.addText("Ort", {0, 56, 95, 5},
                   (to.postcode.trimmed() + QLatin1Char(' ') + to.town.trimmed()).trimmed(), base);
    const double firmX = 120, firmWidth = width - firmX;
    letter.addText("Firma", {firmX, 26, firmWidth, 6}, firm.firm, Font::points(14, true));
    double y = 33;
    // The seven firm lines start at 33 mm and step 4 mm, so the last starts at 57 and ends at 61,
    // above the print date at 66.
    for (const auto& [name, value] : {std::pair{"FirmaStrasse", firm.street},
                                      {"FirmaOrt", firm.town},
                                      {"Tel", firm.phone},
                                      {"Fax", firm.fax},
                                      {"Mail", firm.mail},
                                      {"SteuerNr", firm.taxNumber},
                                      {"SteuerId", firm.taxId}}) {
        letter.addText(name, {firmX, y, firmWidth, 4}, value, small);
        y += 4;
    }
    // produceReminder passes this same date as the reminder's today, so the letter's date matches
    // LMAHN and the start of the deadline.
    letter.addText("Druckdatum", {firmX, 66, firmWidth, 5}, text::date(printTime.date()), base, Align::Right);
    letter.addText("Ueberschrift", {0, 72, 120, 6}, QStringLiteral("%1. Mahnung").arg(level),
                   Font::points(12, true));
    letter.addMemo("Text", {0, 80, width, 5}, reminder.letter, base);
    if (level == 3) {
        letter.addText("Frist", {0, 86, width, 5}, text::date(reminder.deadline()), bold);
        letter.addMemo(
            "Frist2", {0, 91, width, 5},
            QStringLiteral("auf unser Konto eingehend. Andernfalls werden wir die Angelegenheit unserem "
                           "Rechtsanwalt übergeben."),
            base);
        letter.addMemo(
            "Frist3", {0, 96, width, 5},
            QStringLiteral("Ersparen Sie sich die zusätzlichen Kosten und Unannehmlichkeiten durch "
                           "pünktliche Zahlung."),
            base);
    }

    // Later pages of a letter printed once: the firm, the level and the customer, so that a loose
    // sheet can be put back.
    if (level != 2) {
        // Only levels 1 and 3 get this header, because level 2 already prints the whole letter on
        // each page.
        report::Band& head = rep.addPageHeader(15);
        head.addText("KopfFirma", {0, 0, width, 7}, firm.firm, Font::points(16, true));
        head.addText("KopfKunde", {0, 8, width, 5},
                     QStringLiteral("%1. Mahnung – Kunde: %2").arg(level).arg(to.oneLine()), bold);
        head.addRule("KopfLinie", 0, 14, width);
    }

    // Levels 2 and 3 add " €" to the captions of Betrag and fällig; level 1 shows them bare.
    const QString euro = level == 1 ? QString() : QStringLiteral(" €");
    report::Band& captions = rep.addColumnHeader(8);
    captions.addBar("Balken", {0, 1, width, 6});
    for (const auto& [col, caption] : {std::pair{&colNumber, QStringLiteral("Re-Nr")},
                                       {&colDate, QStringLiteral("Datum")},
                                       {&colAmount, QStringLiteral("Betrag") + euro},
                                       {&colPaid, QStringLiteral("Zahlung")},
                                       {&colOpen, QStringLiteral("offen")},
                                       {&colDue, QStringLiteral("fällig") + euro},
                                       {&colLevel, QStringLiteral("MS")}})
        captions.addText(QStringLiteral("Kopf") + QLatin1String(col->name), cell(*col, 1.5), caption, bold,
                         col->align);

    report::Band& detail = rep.addDetail(5);
    std::vector<report::TextElement*> cells;
    for (const Col* c : {&colNumber, &colDate, &colAmount, &colPaid, &colOpen, &colDue, &colLevel})
        cells.push_back(&detail.addText(QString::fromLatin1(c->name), cell(*c, 0), {}, base, c->align));

    size_t next = 0;
    rep.onStart = [&](report::Context&) { next = 0; };
    // Lines are pulled by index. next, cells and the reminder are captured by reference, so
    // report::layout must run before this function returns.
    rep.needData = [&](report::Context& ctx) {
        if (next >= reminder.lines.size()) return false;
        const ReminderLine& l = reminder.lines[next++];
        const ItemRow& i = l.item;
        cells[0]->text = QString::number(i.number);
        cells[1]->text = text::date(i.date);
        cells[2]->text = euros(i.amount);
        cells[3]->text = euros(i.paid);
        cells[4]->text = euros(i.open);
        // A line that is not due leaves the fällig cell empty and adds nothing to the Faellig sum.
        cells[5]->text = l.due ? euros(i.open) : QString();
        cells[6]->text = QString::number(l.level);
        // Each amount counts with the cents it is printed with.
        ctx.add(QStringLiteral("Betrag"), text::Money::fromEuros(i.amount, text::Rounding::HalfAwayFromZero));
        ctx.add(QStringLiteral("Zahlung"), text::Money::fromEuros(i.paid, text::Rounding::HalfAwayFromZero));
        ctx.add(QStringLiteral("Offen"), text::Money::fromEuros(i.open, text::Rounding::HalfAwayFromZero));
        if (l.due)
            ctx.add(QStringLiteral("Faellig"),
                    text::Money::fromEuros(i.open, text::Rounding::HalfAwayFromZero));
        return true;
    };

    // Every page: the sums of the lines up to it, a double rule and the postscript.
    report::Band& foot = rep.addPageFooter(20, report::FooterPages::Every);
    foot.addRule("FussLinie", 0, 1, width);
    // Each footer element is paired with its column's name, which is the key its sum is read
    // under. A renamed column must keep that name equal to the ctx.add key in needData.
    std::vector<std::pair<report::TextElement*, QString>> sums;
    for (const Col* c : {&colAmount, &colPaid, &colOpen, &colDue})
        sums.emplace_back(
            &foot.addText(QStringLiteral("Summe") + QLatin1String(c->name), cell(*c, 2), {}, bold, c->align),
            QString::fromLatin1(c->name));
    foot.addDoubleRule("FussDoppelLinie", 0, 8, width);
    // Level 2 puts the P.S. label in a 10 mm column of its own; levels 1 and 3 run it into the
    // text, with different spacing.
    if (level == 2) {
        foot.addText("PS", {0, 10, 10, 5}, QStringLiteral("P.S."), small);
        foot.addMemo("PSText", {10, 10, width - 10, 5}, postscript, small);
    } else {
        foot.addMemo("PS", {0, 10, width, 5},
                     (level == 1 ? QStringLiteral("P. S. ") : QStringLiteral("P.S. ")) + postscript, small);
    }
    foot.beforePrint = [sums](report::Band&, report::Context& ctx) {
        for (const auto& [element, sum] : sums)
            element->text = text::money(ctx.sum(sum));
    };
    // The progress is handed to the engine; a cancelled layout gives empty pages, and
    // produceReminder then writes nothing.
    return report::layout(rep, progress);
}

int raiseLevels(store::Database& db, const Reminder& reminder) {
    // With nothing due, no handle or transaction is opened and nothing is written.
    if (reminder.dueCount() == 0) return 0;
    using namespace store::openItems;
    store::SideHandle items(db, store::handles::openItems);
    dbf::Table& op = *items;
    int raised = 0;
    store::Transaction tx(db);
    // Only due lines are written. Each one's record is checked for position, deletion flag and
    // invoice number, so a record reused by another invoice also stops the run.
    for (const ReminderLine& l : reminder.lines) {
        if (!l.due) continue;
        // The level written is the one printed; an item changed or removed since it was read stops
        // the whole run, so that the letter and the file never disagree.
        if (!op.goTo(l.item.record) || op.isDeleted() || op.integer(RNR) != l.item.number)
            throw dbf::Error(
                QStringLiteral("Der offene Posten zur Rechnung %1 ist nicht mehr vorhanden; es wurde "
                               "keine Mahnstufe erhöht.")
                    .arg(l.item.number));
        // The old MS and LMAHN are kept for the change-log entry written after the post.
        const store::FieldValues was = store::fieldValues(op, {MS, LMAHN});
        op.edit();
        op.setInteger(MS, l.level);
        op.setDate(LMAHN, reminder.today);
        op.post();
        store::logDifference(db, db.spec(store::handles::openItems).fileName,
                             QStringLiteral("RNR=%1").arg(l.item.number), QStringLiteral("Mahnstufe"), was,
                             store::fieldValues(op, {MS, LMAHN}));
        ++raised;
    }
    // This is reached only when every due line was written; a throw above leaves the transaction
    // without its commit.
    tx.commit();
    return raised;
}

ProducedReminder produceReminder(store::Database& db, const Customer& customer, const QDate& dueBy,
                                 const QDateTime& printTime, const report::Progress& progress) {
    ProducedReminder out;
    // The print date becomes the reminder's today, so the letter's date, LMAHN and the deadline
    // all agree.
    out.reminder = collectReminder(db, customer, dueBy, printTime.date());
    out.pages = layoutReminder(out.reminder, invoicing::Letterhead::read(db), printTime, progress);
    // Without pages there is no payment code and no level is raised, so raised stays 0.
    if (out.pages.empty()) return out;
    // The payment code covers the due sum under the reference built from the due numbers, and it
    // is added before the levels are written.
    einvoice::addPaymentCode(out.pages, db, out.reminder.paymentReference(), out.reminder.due);
    out.raised = raiseLevels(db, out.reminder);
    return out;
}

} // namespace openitems
