/*
 * Reads customers and their open items from the database tables and turns one customer's items
 * into a printable list. CustomerBrowser walks the customer table through a side handle of its
 * own, in the customer page's order; a successful find must position it before previous and next
 * return anything. collectCustomerItems filters a separate open-items handle by the customer's
 * trimmed key and copies each record into an ItemRow, summing the open amounts to the cent.
 * layoutOpenItemsList feeds those rows one at a time to the report engine, which sums them for the
 * page footers.
 */
#include "openitems/customeritems.h"

#include "dbf/table.h"
#include "invoicing/documentframe.h"
#include "report/layout.h"
#include "report/report.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/sidehandle.h"
#include "text/format.h"

#include <QStringList>

namespace openitems {

using report::Align;
using report::Font;
using text::Money;

QString Customer::addressLine() const {
    // Postcode and town are joined and trimmed again, so a missing postcode leaves no leading
    // space: an empty postcode with town "Ort" gives "Ort".
    const QString place = (postcode.trimmed() + QLatin1Char(' ') + town.trimmed()).trimmed();
    const QString line = street.trimmed() + QStringLiteral(", ") + place;
    return street.trimmed().isEmpty() && place.isEmpty() ? QString() : line;
}

CustomerBrowser::CustomerBrowser(store::Database& db)
    : customers_(std::make_unique<store::SideHandle>(db, store::handles::customers)) {
    // The customer page's order, so that "nächster Kunde" is the next one of its list.
    (*customers_)->selectOrder(db.kunden().orderName());
}

CustomerBrowser::~CustomerBrowser() = default;

// Copies the fields of whatever record the side handle stands on and always returns a value, so
// each caller decides beforehand whether the handle is on a customer.
std::optional<Customer> CustomerBrowser::current() {
    dbf::Table& k = **customers_;
    Customer c;
    c.key = k.text(store::customers::KUNDE);
    c.salutation = k.text(store::customers::ANREDE);
    c.name = k.text(store::customers::NAME1);
    c.street = k.text(store::customers::STRASSE);
    c.postcode = k.text(store::customers::PLZ);
    c.town = k.text(store::customers::ORT);
    return c;
}

std::optional<Customer> CustomerBrowser::findKey(const QString& typed) {
    dbf::Table& k = **customers_;
    const QString key = typed.trimmed();
    if (key.isEmpty()) return std::nullopt;
    // Keys are kept in capitals: the key as typed or in capitals is found through the look-up index;
    // only a key stored in other letters needs the comparison of every key.
    const QString& field = store::customers::KUNDE;
    // The look-ups run in order and stop at the first hit: the key as typed, the key in capitals,
    // then the look-up with the options {false, true}. If all three fail, the position flag stays
    // as it was.
    if (!k.locate(field, key) && !k.locate(field, key.toUpper()) && !k.locate(field, key, {false, true}))
        return std::nullopt;
    positioned_ = true;
    return current();
}

std::optional<Customer> CustomerBrowser::findPrefix(const QString& typed) {
    dbf::Table& k = **customers_;
    const QString key = typed.trimmed();
    // An empty text means the first customer in the handle's order. An empty file returns nothing
    // and does not set the position flag.
    if (key.isEmpty()) {
        k.first();
        if (k.eof()) return std::nullopt;
    } else if (!k.locate(store::customers::KUNDE, key, {true, false})) {
        return std::nullopt;
    }
    positioned_ = true;
    return current();
}

std::optional<Customer> CustomerBrowser::previous() {
    dbf::Table& k = **customers_;
    if (!positioned_) return std::nullopt;
    k.prior();
    if (k.bof()) return std::nullopt;
    return current();
}

std::optional<Customer> CustomerBrowser::next() {
    dbf::Table& k = **customers_;
    if (!positioned_) return std::nullopt;
    k.next();
    if (k.eof()) {
        // Back onto the last customer, so that "vorheriger Kunde" goes on from there.
        k.last();
        return std::nullopt;
    }
    return current();
}

// Each ROFFEN is rounded to the cent before it is added, so the sum equals the amounts as printed:
// 0.333 and 0.333 give 0.33 + 0.33 = 0.66, not the 0.67 of the raw sum.
Money filterToCustomer(dbf::Table& items, const QString& key) {
    // A pending edit on this handle is discarded, never posted, before the filter changes which
    // records the handle reaches.
    if (items.editing()) items.cancel();
    items.setFilter(dbf::Filter::equals(store::openItems::KUNDE, key.trimmed()));
    items.setFiltered(true);
    Money sum;
    for (items.first(); !items.eof(); items.next())
        sum +=
            text::Money::fromEuros(items.number(store::openItems::ROFFEN), text::Rounding::HalfAwayFromZero);
    // The loop ends past the last record, so the handle is put back on the first filtered item for
    // the caller.
    items.first();
    return sum;
}

CustomerItems collectCustomerItems(store::Database& db, const Customer& customer) {
    CustomerItems list;
    list.customer = customer;
    // A handle of its own leaves the caller's open-items handles where they stand and unfiltered.
    store::SideHandle op(db, store::handles::openItems);
    op->setFilter(dbf::Filter::equals(store::openItems::KUNDE, customer.key.trimmed()));
    op->setFiltered(true);
    for (op->first(); !op->eof(); op->next()) {
        ItemRow r;
        // The record number lets raiseLevels find the same stored item again.
        r.record = op->recNo();
        r.number = op->integer(store::openItems::RNR);
        r.date = op->date(store::openItems::RDAT);
        r.amount = op->number(store::openItems::RBETRAG);
        r.paid = op->number(store::openItems::RZAHL);
        r.open = op->number(store::openItems::ROFFEN);
        r.level = int(op->integer(store::openItems::MS));
        r.lastReminder = op->date(store::openItems::LMAHN);
        list.open += text::Money::fromEuros(r.open, text::Rounding::HalfAwayFromZero);
        list.items.push_back(r);
    }
    return list;
}

namespace {

// The columns of the list, mm from the left margin.
struct Col {
    const char* name;
    const char* caption;
    double x, width;
    Align align;
};
// Names form the element names, prefixed "Kopf" in the header and "Summe" in the footer. x and
// width are in mm and leave 2 to 4 mm between columns: ReNr ends at 20 and Datum starts at 24.
const Col cols[] = {
    {"ReNr", "Re-Nr", 0, 20, Align::Right},
    {"Datum", "Datum", 24, 22, Align::Left},
    {"Betrag", "Betrag", 48, 28, Align::Right},
    {"Zahlung", "bish.Zahlung", 78, 28, Align::Right},
    {"Offen", "no.offen", 108, 28, Align::Right},
    {"Mahnstufe", "Mahnstufe", 140, 18, Align::Right},
    {"LetzteMahnung", "letzte Mahnung", 162, 28, Align::Left},
};

// Rounds to the cent the same way the sums do, so each printed column adds up to its footer.
QString amountText(double euros) {
    return text::money(text::Money::fromEuros(euros, text::Rounding::HalfAwayFromZero));
}

} // namespace

report::PageModel layoutOpenItemsList(const CustomerItems& list, const QDateTime& printTime) {
    report::Report rep;
    rep.printTime = printTime;
    const Font base = Font::points(10);
    const Font bold = base.withBold();
    const double width = invoicing::contentWidth;

    // Every page names the list and the customer, so a loose sheet can be put back.
    report::Band& head = rep.addTitle(24, report::TitlePages::Every);
    head.addText("Ueberschrift", {0, 0, 120, 8}, QStringLiteral("Offene-Posten-Liste"),
                 Font::points(16, true));
    // Left empty here; the title's beforePrint fills in the print time from the report context for
    // each page.
    auto& printed = head.addText("Druckzeit", {130, 1, width - 130, 5}, {}, base, Align::Right);
    head.addText("KundeText", {0, 10, 18, 5}, QStringLiteral("Kunde:"), bold);
    head.addText("Kunde", {18, 10, width - 18, 5}, list.customer.name.trimmed(), bold);
    head.addText("Anschrift", {18, 15, width - 18, 5}, list.customer.addressLine(), base);
    head.beforePrint = [p = &printed](report::Band&, report::Context& ctx) {
        p->text = text::dateTime(ctx.printTime());
    };

    report::Band& captions = rep.addColumnHeader(7);
    captions.addBar("Balken", {0, 0, width, 6});
    for (const Col& c : cols)
        captions.addText(QStringLiteral("Kopf") + QLatin1String(c.name), {c.x, 0.5, c.width, 5},
                         QString::fromUtf8(c.caption), bold, c.align);

    report::Band& detail = rep.addDetail(5);
    std::vector<report::TextElement*> cells;
    for (const Col& c : cols)
        cells.push_back(
            &detail.addText(QString::fromLatin1(c.name), {c.x, 0, c.width, 5}, {}, base, c.align));

    // The engine pulls rows through needData, and next indexes the row it gets next. The lambdas
    // capture locals by reference, so report::layout must run before this function returns.
    size_t next = 0;
    // If the engine starts the report again, the rows begin once more at the first item.
    rep.onStart = [&](report::Context&) { next = 0; };
    rep.needData = [&](report::Context& ctx) {
        if (next >= list.items.size()) return false;
        const ItemRow& r = list.items[next++];
        cells[0]->text = QString::number(r.number);
        cells[1]->text = text::date(r.date);
        cells[2]->text = amountText(r.amount);
        cells[3]->text = amountText(r.paid);
        cells[4]->text = amountText(r.open);
        cells[5]->text = QString::number(r.level);
        cells[6]->text = text::date(r.lastReminder);
        // These keys are the ones the footer's beforePrint reads back with ctx.sum.
        ctx.add(QStringLiteral("Betrag"), text::Money::fromEuros(r.amount, text::Rounding::HalfAwayFromZero));
        ctx.add(QStringLiteral("Zahlung"), text::Money::fromEuros(r.paid, text::Rounding::HalfAwayFromZero));
        ctx.add(QStringLiteral("Offen"), text::Money::fromEuros(r.open, text::Rounding::HalfAwayFromZero));
        return true;
    };

    // Every page: the sums of the items up to this page.
    report::Band& foot = rep.addPageFooter(8, report::FooterPages::Every);
    foot.addRule("FussLinie", 0, 1, width);
    foot.addText("Gesamt", {0, 2, 40, 5}, QStringLiteral("Gesamt:"), bold);
    // Indexes 2, 3 and 4 put the footer sums under Betrag, Zahlung and Offen.
    std::vector<report::TextElement*> sums;
    for (int i : {2, 3, 4})
        sums.push_back(&foot.addText(QStringLiteral("Summe") + QLatin1String(cols[i].name),
                                     {cols[i].x, 2, cols[i].width, 5}, {}, bold, Align::Right));
    foot.beforePrint = [sums](report::Band&, report::Context& ctx) {
        sums[0]->text = text::money(ctx.sum(QStringLiteral("Betrag")));
        sums[1]->text = text::money(ctx.sum(QStringLiteral("Zahlung")));
        sums[2]->text = text::money(ctx.sum(QStringLiteral("Offen")));
    };
    return report::layout(rep);
}

} // namespace openitems
