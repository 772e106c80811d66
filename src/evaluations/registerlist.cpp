/*
 * Builds and prints the invoice register list. registerList reads the register once through its
 * own handle: it either scans every record for a date range or jumps to the records matched by
 * customer key or job number, turning each into a RegisterRow through rowAt. When nothing matches
 * it returns a message instead. layoutRegisterList prints the rows under a header repeated on
 * every page, with a footer of running sums that the detail rows add to the report context.
 */
#include "evaluations/registerlist.h"

#include "report/layout.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/sidehandle.h"
#include "text/format.h"

namespace evaluations {

using report::Align;
using report::Font;

namespace {

namespace R = store::invoiceRegister;
namespace C = store::customers;

// Reads the current record only; callers position the handle first, by iteration or goTo.
RegisterRow rowAt(dbf::Table& reg) {
    return {reg.integer(R::RNR),  reg.date(R::DATUM),  reg.text(R::KUNDE).trimmed(), reg.integer(R::AUFTRAG),
            reg.number(R::NETTO), reg.number(R::MWST), reg.number(R::BRUTTO),        reg.number(R::ERTRAG)};
}

QString fixed(double v) {
    return text::printf(QStringLiteral("%9.2F"), v).trimmed();
}

} // namespace

std::variant<RegisterList, QString> registerList(store::Database& db, const RegisterListRequest& request) {
    RegisterList list;
    list.request = request;
    store::SideHandle reg(db, store::handles::invoiceRegister);
    switch (request.selection) {
    case RegisterSelection::All:
        // One pass over the register in its order.
        for (reg->first(); !reg->eof(); reg->next()) {
            const QDate d = reg->date(R::DATUM);
            // Records with an invalid date are skipped; both bounds are inclusive, so from equal
            // to to lists a single day.
            if (d.isValid() && d >= request.from && d <= request.to) list.rows.push_back(rowAt(*reg));
        }
        if (list.rows.empty()) return QStringLiteral("Keine übereinstimmende Rechnung gefunden...");
        break;
    case RegisterSelection::Customer: {
        const QString typed = request.customer.trimmed();
        store::SideHandle customers(db, store::handles::customers);
        // An empty entry is refused before any lookup.
        if (typed.isEmpty() || !customers->locate(C::KUNDE, typed, dbf::LocateOptions{false, true}))
            return QStringLiteral("Kunde nicht gefunden...");
        // Matching uses the key as stored in the customer file, not as typed, so input in another
        // case still finds the invoices booked under the stored spelling.
        const QString key = customers->text(C::KUNDE).trimmed();
        list.subject = QStringLiteral("Kunde: ") + customers->text(C::NAME1).trimmed() +
                       QStringLiteral(", ") + customers->text(C::PLZ).trimmed() + QLatin1Char(' ') +
                       customers->text(C::ORT).trimmed();
        // matching yields record numbers; goTo moves the handle onto each before rowAt reads it.
        for (int r : reg.matching(R::KUNDE, key)) {
            reg->goTo(r);
            list.rows.push_back(rowAt(*reg));
        }
        if (list.rows.empty()) return QStringLiteral("Keine Rechnungen gefunden...");
        break;
    }
    case RegisterSelection::Job:
        // A job number of 0 or below is refused before the register is searched, with a message of
        // its own.
        if (request.job <= 0) return QStringLiteral("Keine Auftrags-Nummer eingegeben...");
        list.subject = QStringLiteral("Auftrags-Nr: %1").arg(request.job);
        for (int r : reg.matching(R::AUFTRAG, request.job)) {
            reg->goTo(r);
            list.rows.push_back(rowAt(*reg));
        }
        if (list.rows.empty()) return QStringLiteral("Auftrag nicht gefunden...");
        break;
    }
    return list;
}

report::PageModel layoutRegisterList(const RegisterList& list, const QDateTime& printTime) {
    const RegisterSelection sel = list.request.selection;
    const Font base = Font::points(9);
    const Font bold = base.withBold();
    struct Col {
        const char* name;
        double x, width;
        Align align;
    };
    const Col cols[] = {{"RNR", 0, 16, Align::Right},      {"Datum", 19, 20, Align::Left},
                        {"Kunde", 41, 38, Align::Left},    {"Auftrag", 80, 17, Align::Right},
                        {"Netto", 99, 23, Align::Right},   {"MWSt", 123, 20, Align::Right},
                        {"Brutto", 144, 23, Align::Right}, {"Ertrag", 168, 22, Align::Right}};
    const char* headings[] = {"Re.-Nr.", "Datum", "Kunde",    "Auftr.-Nr.",
                              "Netto €", "MWSt",  "Brutto €", "R-Ertrag €"};

    report::Report rep;
    rep.printTime = printTime;
    report::Band& head = rep.addColumnHeader(26);
    head.addText("Titel", {0, 0, 100, 7}, QStringLiteral("Rechnungsausgangs-Liste"), Font::points(14, true));
    auto& page = head.addText("Seite", {150, 0, 40, 5}, {}, base, Align::Right);
    head.addText("Gedruckt", {150, 5, 40, 5}, text::dateTime(printTime), base, Align::Right);
    // Only a period list has dates to show; customer and job lists name their subject on the next
    // line.
    if (sel == RegisterSelection::All)
        head.addText("Zeitraum", {0, 8, 120, 5},
                     QStringLiteral("vom: %1   bis: %2")
                         .arg(text::date(list.request.from), text::date(list.request.to)),
                     base);
    head.addText("Betreff", {0, 13, 190, 5}, list.subject, base);
    head.addRule("Linie1", 0, 19, 190);
    for (int i = 0; i < 8; ++i) {
        QString heading = QString::fromUtf8(headings[i]);
        // The column that would repeat the subject, customer for a customer list and job number
        // for a job list, gets no heading here and an empty cell in needData.
        if ((sel == RegisterSelection::Customer && i == 2) || (sel == RegisterSelection::Job && i == 3))
            heading.clear();
        head.addText(QStringLiteral("Kopf%1").arg(cols[i].name), {cols[i].x, 20, cols[i].width, 5}, heading,
                     bold, cols[i].align);
    }
    head.addRule("Linie2", 0, 25.5, 190);
    head.beforePrint = [p = &page](report::Band&, report::Context& ctx) {
        p->text = QStringLiteral("Seite %1").arg(ctx.page());
    };

    // cells holds the eight detail elements in the order of cols, so indices 4 to 7 are the money
    // columns.
    report::Band& detail = rep.addDetail(4.5);
    std::vector<report::TextElement*> cells;
    for (const Col& c : cols)
        cells.push_back(
            &detail.addText(QString::fromLatin1(c.name), {c.x, 0, c.width, 4.5}, {}, base, c.align));
    size_t next = 0;
    // Resets the row cursor whenever layout starts a pass, so rows always begin with the first.
    rep.onStart = [&](report::Context&) { next = 0; };
    rep.needData = [&](report::Context& ctx) {
        if (next >= list.rows.size()) return false;
        const RegisterRow& r = list.rows[next++];
        cells[0]->text = QString::number(r.number);
        cells[1]->text = text::date(r.date);
        cells[2]->text = sel == RegisterSelection::Customer ? QString() : r.customer;
        cells[3]->text = sel == RegisterSelection::Job ? QString() : QString::number(r.job);
        const double values[] = {r.net, r.vat, r.gross, r.yield};
        const char* sums[] = {"netto", "mwst", "brutto", "ertrag"};
        // Amounts are rounded half away from zero to whole cents: three rows of 0.333 each print
        // 0.33, and the footer shows 0.99, not 1.00.
        for (int i = 0; i < 4; ++i) {
            // The footer adds up the cents each row prints.
            const text::Money printed = text::Money::fromEuros(values[i], text::Rounding::HalfAwayFromZero);
            cells[size_t(4 + i)]->text = fixed(printed.euros());
            // ctx.add accumulates under the names the footer reads back with ctx.sum, so both sums
            // arrays must use the same keys in the same order.
            ctx.add(QString::fromLatin1(sums[i]), printed);
        }
        return true;
    };

    // The footer prints on every page and shows the sums of all rows printed so far, not of that
    // page alone.
    report::Band& foot = rep.addPageFooter(8, report::FooterPages::Every);
    foot.addRule("FussLinie", 0, 0.5, 190);
    foot.addText("Gesamt", {19, 1.5, 60, 5}, QStringLiteral("G E S A M T"), bold);
    std::vector<report::TextElement*> totals;
    for (int i = 4; i < 8; ++i)
        totals.push_back(&foot.addText(QStringLiteral("Summe%1").arg(cols[i].name),
                                       {cols[i].x, 1.5, cols[i].width, 5}, {}, bold, Align::Right));
    // totals is captured by value; the footer reads the current sums from the context each time it
    // prints.
    foot.beforePrint = [totals](report::Band&, report::Context& ctx) {
        const char* sums[] = {"netto", "mwst", "brutto", "ertrag"};
        for (int i = 0; i < 4; ++i)
            totals[size_t(i)]->text = fixed(ctx.sum(QString::fromLatin1(sums[i])).euros());
    };
    return report::layout(rep);
}

} // namespace evaluations
