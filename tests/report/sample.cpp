/*
 * Builds the fixed sample quote used by the report tests. makeLines fabricates position lines with
 * varied memo lengths, amounts with cents and occasional labour. build fills the title, page
 * header, column header, detail with a labour child, summary and footer bands. Data flows through
 * callbacks: onStart resets the document's cursor and totals, and needData feeds one line per call
 * into the detail band, adding its amount to the net and to the "carried" sum. The beforePrint
 * hooks read these values back for the carry-over line, the labour line, the net and the footer,
 * and most callbacks hold the document by reference.
 */
#include "sample.h"

#include "text/format.h"

namespace sample {

using namespace report;

std::vector<Line> makeLines(int count, int maxWords) {
    // The word pool mixes words with umlauts and ß among plain ones, so memos carry non-ASCII
    // text.
    static const QStringList words = {
        QStringLiteral("Wärmedämmung"), QStringLiteral("liefern"),   QStringLiteral("und"),
        QStringLiteral("einbauen"),     QStringLiteral("Größe"),     QStringLiteral("Fußleiste"),
        QStringLiteral("Übergang"),     QStringLiteral("verputzen"), QStringLiteral("Öffnung"),
        QStringLiteral("schließen"),    QStringLiteral("inkl."),     QStringLiteral("Material"),
    };
    std::vector<Line> lines;
    for (int i = 0; i < count; ++i) {
        Line line;
        line.pos = QString::number(i + 1);
        // The word count cycles through 1..maxWords: with maxWords 60, i = 0 gives 1 + 11 = 12
        // words and i = 1 gives 1 + 48 = 49. std::max keeps the modulus at least 1 when maxWords
        // is zero or negative.
        const int n = 1 + (i * 37 + 11) % std::max(1, maxWords);
        QStringList text;
        for (int w = 0; w < n; ++w)
            text << words[(i + w * 5) % words.size()];
        line.text = text.join(QLatin1Char(' '));
        // Amounts always have cents: i = 0 gives 0.05, and i = 1 gives 7919 / 100 + 0.05 = 79.24.
        line.total = ((i * 7919) % 100000) / 100.0 + 0.05;
        // Only every third line gets labour, computed as 12.5 × (i mod 7) + 0.5, so i = 0 gives
        // 0.5 and i = 3 gives 38. All other lines carry 0, which hides their labour child band.
        line.labour = i % 3 == 0 ? 12.5 * (i % 7) + 0.5 : 0.0;
        lines.push_back(line);
    }
    return lines;
}

void build(Document& doc, const Options& options) {
    Report& r = doc.report;
    r.page.margins = QMarginsF(10, 10, 10, 10);
    // A fixed print time keeps the timestamp printed in the column header the same on every run.
    r.printTime = QDateTime(QDate(2026, 3, 5), QTime(14, 7));
    const double width = r.page.contentWidth();

    // With a logo the title band is 55 mm instead of 30, and its texts start 25 mm down, below the
    // 22 mm picture.
    Band& title = r.addTitle(options.logo.isEmpty() ? 30 : 55, options.titlePages);
    double top = 0;
    if (!options.logo.isEmpty()) {
        title.addPicture(QStringLiteral("logo"), QRectF(0, 0, width, 22), options.logo);
        top = 25;
    }
    title.addText(QStringLiteral("sender"), QRectF(0, top, 100, 4),
                  QStringLiteral("Malerei Müller • Hauptstraße 1 • 12345 Köln"), Font::points(7));
    title.addText(QStringLiteral("firm"), QRectF(100, top, 90, 7), QStringLiteral("Malerei Müller"),
                  Font::points(14, true), Align::Right);
    title.addText(QStringLiteral("recipient"), QRectF(0, top + 10, 100, 5),
                  QStringLiteral("Frau Jördis Weiß"));

    Band& header = r.addPageHeader(12);
    header.addText(QStringLiteral("firmHeader"), QRectF(0, 0, width, 7), QStringLiteral("Malerei Müller"),
                   Font::points(16, true));
    header.addText(QStringLiteral("customer"), QRectF(0, 7, width, 4),
                   QStringLiteral("Kunde: Jördis Weiß, Gartenweg 3, 50667 Köln"), Font::points(10, true));
    // The rule sits at 11.5, just under the customer line, which ends at 11.
    header.addRule(QStringLiteral("headerRule"), 0, 11.5, width);

    Band& columns = r.addColumnHeader(24);
    columns.addText(QStringLiteral("heading"), QRectF(0, 0, 60, 6), QStringLiteral("Angebot"),
                    Font::points(12, true));
    columns.addText(QStringLiteral("pageLabel"), QRectF(70, 1, 15, 5), QStringLiteral("Seite:"));
    columns.addText(QStringLiteral("page"), QRectF(85, 1, 10, 5));
    columns.addText(QStringLiteral("printed"), QRectF(130, 1, 60, 5), {}, Font(), Align::Right);
    columns.addBar(QStringLiteral("bar"), QRectF(0, 8, width, 6));
    columns.addText(QStringLiteral("colPos"), QRectF(0, 9, 12, 5), QStringLiteral("Pos"), Font(),
                    Align::Right);
    columns.addText(QStringLiteral("colText"), QRectF(15, 9, 60, 5), QStringLiteral("Text"));
    columns.addText(QStringLiteral("colTotal"), QRectF(140, 9, 50, 5), QStringLiteral("Gesamt"), Font(),
                    Align::Right);
    columns.addText(QStringLiteral("carryLabel"), QRectF(15, 16, 100, 5));
    columns.addText(QStringLiteral("carryAmount"), QRectF(140, 16, 50, 5), {}, Font(), Align::Right);
    // Before the column header prints on each page, this hook fills the page number and print
    // time. It then chooses between the bold object line on the first page and the "Übertrag von
    // Seite n" line with the running "carried" sum on later pages.
    columns.beforePrint = [](Band& band, Context& ctx) {
        band.setText(QStringLiteral("page"), QString::number(ctx.page()));
        band.setText(QStringLiteral("printed"), text::dateTime(ctx.printTime()));
        if (ctx.isFirstPage()) {
            // The font is set in both branches because the band's items keep their state between
            // pages. Without the reset, the bold object-line font would stay on the carry-over
            // text.
            band.text(QStringLiteral("carryLabel")).font = Font::points(10, true);
            band.setText(QStringLiteral("carryLabel"), QStringLiteral("Objekt: Neubau Gartenweg"));
            band.setText(QStringLiteral("carryAmount"), QString());
        } else {
            band.text(QStringLiteral("carryLabel")).font = Font();
            band.setText(QStringLiteral("carryLabel"),
                         QStringLiteral("Übertrag von Seite ") + QString::number(ctx.page() - 1));
            band.setText(QStringLiteral("carryAmount"),
                         text::printf(QStringLiteral("%9.2M"), ctx.sum(QStringLiteral("carried")).euros()));
        }
    };

    Band& detail = r.addDetail(5);
    detail.addText(QStringLiteral("pos"), QRectF(0, 0, 12, 5), {}, Font(), Align::Right);
    detail.addMemo(QStringLiteral("text"), QRectF(15, 0, 120, 5));
    detail.addText(QStringLiteral("total"), QRectF(140, 0, 50, 5), {}, Font(), Align::Right);
    Band& labour = detail.addChild(5);
    labour.addText(QStringLiteral("labour"), QRectF(15, 0, 80, 5), {}, Font::points(9));
    // needData has already moved next past the line it just loaded, so next - 1 is the line being
    // printed. The child is hidden when that line has no labour.
    labour.beforePrint = [&doc](Band& band, Context&) {
        const Line& line = doc.lines[doc.next - 1];
        band.visible = line.labour != 0;
        band.setText(QStringLiteral("labour"), QStringLiteral("Lohn: ") + text::money(line.labour));
    };

    // Resetting the cursor and every accumulator lets a second layout of the same document start
    // from the first line, with empty totals and footer records.
    r.onStart = [&doc](Context&) {
        doc.next = 0;
        doc.net = 0;
        doc.fetchedAtFooter.clear();
        doc.sumAtFooter.clear();
    };
    // Returns false once all lines are used, which ends the detail. Otherwise it loads the next
    // line into the detail band's items and advances next.
    r.needData = [&doc, &detail](Context& ctx) {
        if (doc.next >= doc.lines.size()) return false;
        const Line& line = doc.lines[doc.next++];
        detail.setText(QStringLiteral("pos"), line.pos);
        detail.setText(QStringLiteral("text"), line.text);
        detail.setText(QStringLiteral("total"), text::printf(QStringLiteral("%9.2M"), line.total));
        // The net is summed as plain doubles for the summary, while "carried" is summed as Money
        // rounded half away from zero for the page carry-over amounts.
        doc.net += line.total;
        ctx.add(QStringLiteral("carried"),
                text::Money::fromEuros(line.total, text::Rounding::HalfAwayFromZero));
        return true;
    };

    Band& summary = r.addSummary(options.summaryHeight, options.summaryPlacement);
    summary.addRule(QStringLiteral("summaryRule"), 100, 1, 90);
    summary.addText(QStringLiteral("netLabel"), QRectF(100, 2, 40, 5), QStringLiteral("Netto-Betrag"));
    summary.addText(QStringLiteral("net"), QRectF(140, 2, 50, 5), {}, Font(), Align::Right);
    summary.addDoubleRule(QStringLiteral("summaryDoubleRule"), 100, 8, 90);
    // The closing line sits 6 mm above the summary's bottom, so it follows summaryHeight: with the
    // default 30 mm it starts at 24.
    summary.addText(QStringLiteral("closing"), QRectF(0, options.summaryHeight - 6, width, 5),
                    QStringLiteral("Zahlbar: Netto Kasse sofort"), Font::points(10, true), Align::Center);
    // doc.net is read at print time, after needData has consumed every line.
    summary.beforePrint = [&doc](Band& band, Context&) {
        band.setText(QStringLiteral("net"), text::printf(QStringLiteral("%9.2M"), doc.net));
    };

    Band& footer = r.addPageFooter(8, options.footerPages);
    footer.addRule(QStringLiteral("footerRule"), 0, 0.5, width);
    footer.addText(QStringLiteral("footerLabel"), QRectF(100, 2, 40, 5), QStringLiteral("Übertrag:"));
    footer.addText(QStringLiteral("footerAmount"), QRectF(140, 2, 50, 5), {}, Font(), Align::Right);
    // On each page where the footer prints, this hook appends the fetched and the summed "carried"
    // value to the document's lists. It then prints the running sum as the page's carry-over
    // amount.
    footer.beforePrint = [&doc](Band& band, Context& ctx) {
        doc.fetchedAtFooter.push_back(ctx.fetched(QStringLiteral("carried")).euros());
        doc.sumAtFooter.push_back(ctx.sum(QStringLiteral("carried")).euros());
        band.setText(QStringLiteral("footerAmount"),
                     text::printf(QStringLiteral("%9.2M"), ctx.sum(QStringLiteral("carried")).euros()));
    };
}

} // namespace sample
