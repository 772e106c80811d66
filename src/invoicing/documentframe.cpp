/*
 * Puts the frame shared by the firm's printed documents onto a report::Report: letterhead, short
 * head of later pages, column header, carry-over footer, and the blocks below the totals.
 * Letterhead::read collects the firm's master data, and addFrame turns a FrameSpec into four
 * bands. The page number, date, introduction, object line and carried amounts are filled in per
 * page by beforePrint callbacks. addPositionLine returns the detail band's elements, which a
 * document refills for each row it supplies. SummaryBlock stacks rows into one summary band by
 * moving a y cursor down and growing the band height to match.
 */
#include "invoicing/documentframe.h"

#include "report/fonts.h"
#include "report/picture.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "text/format.h"

#include <QStringList>
#include <algorithm>

namespace invoicing {

using report::Align;
using report::Font;

namespace {

// The 10-point body font and its bold variant, shared by the header, detail and summary elements.
const Font base = Font::points(10);
const Font bold = base.withBold();

// Rectangle of a column at height y; most cells are one 5 mm text line high.
QRectF at(const Column& c, double y, double height = 5) {
    return {c.x, y, c.width, height};
}

// Each part is trimmed and blank parts are dropped, so no separator is left dangling. For example
// {"", " Berlin"} joined by " " gives "Berlin".
QString joined(const QStringList& parts, const QString& separator) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept << p.trimmed();
    return kept.join(separator);
}

} // namespace

// Every text is trimmed. logoFile is only looked up when LOGO holds something other than blanks;
// otherwise it stays empty and addFrame prints no logo.
Letterhead Letterhead::read(store::Database& db) {
    store::MasterData m(db);
    Letterhead l;
    l.firm = m.firma().trimmed();
    l.street = m.text(store::masterData::STRASSE).trimmed();
    l.town = m.text(store::masterData::ORT).trimmed();
    l.phone = m.text(store::masterData::TEL).trimmed();
    l.fax = m.text(store::masterData::FAX).trimmed();
    l.mail = m.text(store::masterData::MAIL).trimmed();
    l.taxNumber = m.text(store::masterData::STEUER_NR).trimmed();
    l.taxId = m.text(store::masterData::STEUER_ID).trimmed();
    l.bank = m.text(store::masterData::BANK).trimmed();
    l.bankCode = m.text(store::masterData::BLZ).trimmed();
    l.account = m.text(store::masterData::KONTO).trimmed();
    l.paymentTerms = m.zahlung().trimmed();
    if (!m.text(store::masterData::LOGO).trimmed().isEmpty()) l.logoFile = report::findLogo(db.folder());
    return l;
}

// Unlike joined, the parts are not filtered here, so an empty street still leaves its separator
// between firm and town.
QString Letterhead::senderLine() const {
    return QStringList{firm, street, town}.join(QStringLiteral(" • "));
}

// The empty result is the signal that no bank line is printed. Callers test for it, as
// layoutDuplicate does before adding its "Bank" note.
QString Letterhead::bankLine() const {
    if (bank.isEmpty()) return {};
    // A line too long for the page breaks between its parts, never inside a bank code, an account
    // number or an IBAN: the blanks within those parts do not break.
    const auto together = [](QString part) { return part.replace(QLatin1Char(' '), QChar(QChar::Nbsp)); };
    // Only the BLZ and Konto parts get non-breaking blanks; the bank name can still wrap inside
    // itself.
    return QStringLiteral("Bankverbindung: %1 • %2 • %3")
        .arg(bank, together(QStringLiteral("BLZ: ") + bankCode),
             together(QStringLiteral("Konto: ") + account));
}

// Postcode and town are joined first, then joined with name and street. For example name "Meier",
// street "", postcode "12345", town "Ort" gives "Meier, 12345 Ort".
QString Recipient::oneLine() const {
    return joined({name, street, joined({postcode, town}, QStringLiteral(" "))}, QStringLiteral(", "));
}

// "%9.2M" gives the currency form and "%9.2F" the plain fixed form. The width-9 padding is trimmed
// off, so the right-aligned cells place the text themselves.
QString formatAmount(double euros, AmountFormat format) {
    return text::printf(format == AmountFormat::Money ? QStringLiteral("%9.2M") : QStringLiteral("%9.2F"),
                        euros)
        .trimmed();
}

QString reverseChargeNote() {
    return QStringLiteral(
        "Die Umsatzsteuer für diese steuerpflichtige Werkleistung schuldet nach §13b UStG der "
        "Auftraggeber!");
}

QString retentionNote() {
    return QStringLiteral(
        "Die Aufbewahrungspflicht von Handwerksrechnungen beträgt bei Privatpersonen zwei Jahre!");
}

// Terms made only of blanks count as none, so the fallback text is used.
QString paymentLine(const QString& terms, const QString& withoutTerms) {
    return QStringLiteral("Zahlbar: ") + (terms.trimmed().isEmpty() ? withoutTerms : terms.trimmed());
}

void addFrame(report::Report& rep, const FrameSpec& spec) {
    // First page: logo over the top, the sender line above the recipient (it shows in the window
    // of an envelope), the firm at the right.
    report::Band& letter = rep.addTitle(66);
    // With no logo file the top 24 mm stay empty, and the rest of the letter keeps its fixed
    // positions.
    if (!spec.firm.logoFile.isEmpty())
        letter.addPicture("Logo", {0, 0, contentWidth, 24}, spec.firm.logoFile);
    // The 7-point sender line at 36 mm sits just above the salutation at 41 mm.
    letter.addText("Absender", {0, 36, 95, 3.5}, spec.firm.senderLine(), Font::points(7));
    const Recipient& to = spec.recipient;
    letter.addText("Anrede", {0, 41, 95, 5}, to.salutation.trimmed(), base);
    letter.addText("Name", {0, 46, 95, 5}, to.name.trimmed(), base);
    letter.addText("Strasse", {0, 51, 95, 5}, to.street.trimmed(), base);
    letter.addText("Ort", {0, 56, 95, 5}, joined({to.postcode, to.town}, QStringLiteral(" ")), base);
    // The firm block takes the right part of the page, from 120 mm to the content width of 190 mm,
    // giving it 70 mm.
    const double firmX = 120, firmWidth = contentWidth - firmX;
    letter.addText("Firma", {firmX, 26, firmWidth, 6}, spec.firm.firm, Font::points(14, true));
    const Font small = Font::points(9);
    // The seven firm lines are 4 mm apart, from 33 mm down to 61 mm, inside the 66 mm title band.
    // An empty value still keeps its slot.
    double y = 33;
    for (const auto& [name, value] : {std::pair{"FirmaStrasse", spec.firm.street},
                                      {"FirmaOrt", spec.firm.town},
                                      {"Tel", spec.firm.phone},
                                      {"Fax", spec.firm.fax},
                                      {"Mail", spec.firm.mail},
                                      {"SteuerNr", spec.firm.taxNumber},
                                      {"SteuerId", spec.firm.taxId}}) {
        letter.addText(name, {firmX, y, firmWidth, 4}, value, small);
        y += 4;
    }

    // Later pages: the firm and the customer, so that a loose sheet can be put back.
    report::Band& head = rep.addPageHeader(15);
    head.addText("KopfFirma", {0, 0, contentWidth, 7}, spec.firm.firm, Font::points(16, true));
    // Without a headerRecipient the short head names the document's own recipient.
    head.addText("KopfKunde", {0, 8, contentWidth, 5},
                 spec.headerCaption + QLatin1Char(' ') + spec.headerRecipient.value_or(to).oneLine(), bold);
    head.addRule("KopfLinie", 0, 14, contentWidth);

    // Every page: heading, number, page, date; the introduction on the first page; the column
    // headings; the object (first page) or the amount carried over (later pages).
    report::Band& columns = rep.addColumnHeader(28);
    const Font headingFont = Font::points(12, true);
    columns.addText("Ueberschrift", {0, 0, 80, 6}, spec.heading, headingFont);
    // In the fixed layout "Nr.:" stands at 60 mm; with numberFollowsHeading it moves to 6 mm past
    // the heading's measured width.
    double numberX = 60;
    if (spec.numberFollowsHeading) {
        report::TextMeasure measure;
        numberX = measure.width(headingFont, spec.heading) + 6;
    }
    // The max keeps the number at least 3 mm clear of a long heading even in the fixed layout. For
    // example, a heading 70 mm wide gives max(60, 73) = 73 when fixed and max(76, 73) = 76 when
    // following.
    numberX = std::max(numberX, report::TextMeasure().width(headingFont, spec.heading) + 3);
    columns.addText("Nummer", {numberX, 1, 40, 5}, QStringLiteral("Nr.: ") + spec.number, base);
    // Left empty here because the page number is only known while printing; beforePrint fills it
    // in.
    auto& pageText = columns.addText("Seite", {numberX + 40, 1, 25, 5}, {}, base);
    if (spec.job)
        columns.addText("Auftrag", {numberX + 65, 1, 45, 5},
                        spec.jobCaption + QLatin1Char(' ') + QString::number(*spec.job), base);
    auto& printed = columns.addText("Datum", {150, 1, 40, 5}, {}, base, Align::Right);
    auto& intro = columns.addMemo("Einleitung", {0, 8, contentWidth, 5}, spec.introduction, base);
    using namespace invoicing::columns;
    // The column headings sit at 15.5 mm inside the 6 mm bar at 15 mm. A document without position
    // columns gets only a rule at 18 mm.
    if (spec.positionColumns) {
        columns.addBar("Balken", {0, 15, contentWidth, 6});
        columns.addText("KopfTit", at(title, 15.5), QStringLiteral("Tit"), bold, Align::Right);
        columns.addText("KopfPos", at(position, 15.5), QStringLiteral("Pos"), bold, Align::Right);
        if (spec.markColumn) columns.addText("KopfE", at(mark, 15.5), QStringLiteral("E"), bold);
        columns.addText("KopfText", at(text, 15.5), QStringLiteral("Text"), bold);
        // The quantity heading spans both the quantity and unit columns, from 110 mm to 140 mm, so
        // it is 30 mm wide.
        columns.addText("KopfMenge", {quantity.x, 15.5, unit.x + unit.width - quantity.x, 5},
                        spec.quantityHeading, bold, Align::Center);
        columns.addText("KopfEPreis", at(unitPrice, 15.5), spec.unitPriceHeading, bold, Align::Right);
        columns.addText("KopfGesamt", at(columns::total, 15.5), spec.totalHeading, bold, Align::Right);
    } else {
        columns.addRule("Linie", 0, 18, contentWidth);
    }
    // The object line and the carry-over line share the height 22.5 mm; beforePrint shows the
    // object only on the first page and the carry-over only on later ones.
    auto& object = columns.addText("Objekt", {0, 22.5, contentWidth, 5}, spec.object, bold);
    auto& carriedCaption = columns.addText("UebertragText", at(text, 22.5), QStringLiteral("Übertrag"), bold);
    auto& carried = columns.addText("Uebertrag", at(columns::total, 22.5), {}, bold, Align::Right);
    // The lambda captures copies of these spec values rather than the spec itself, so the
    // FrameSpec may be gone by the time pages print.
    const QString sum = spec.carriedSum;
    const QString introduction = spec.introduction;
    // The elements live as long as the report; the callbacks keep pointers to them.
    const bool introEveryPage = spec.introductionOnEveryPage;
    const bool fromPage = spec.carriedFromPage;
    const bool dotted = spec.dottedAmounts;
    const QDate bookedDay = spec.bookedDay;
    columns.beforePrint = [page = &pageText, printed = &printed, intro = &intro, object = &object,
                           caption = &carriedCaption, amount = &carried, sum, introduction, introEveryPage,
                           fromPage, dotted, bookedDay](report::Band&, report::Context& ctx) {
        page->text = QStringLiteral("Seite: %1").arg(ctx.page());
        // A valid bookedDay replaces the print time, so a reprint shows the booking day without a
        // time of day.
        printed->text = bookedDay.isValid() ? text::date(bookedDay) : text::dateTime(ctx.printTime());
        const bool first = ctx.isFirstPage();
        const bool showIntro = first || introEveryPage;
        intro->text = showIntro ? introduction : QString();
        intro->visible = showIntro && !introduction.trimmed().isEmpty();
        object->visible = first;
        caption->visible = amount->visible = !first;
        // The previous page's number is used, so page 3 reads "Übertrag von Seite 2".
        caption->text = fromPage ? QStringLiteral("Übertrag von Seite %1").arg(ctx.page() - 1)
                                 : QStringLiteral("Übertrag");
        // The running sum named by carriedSum is read when the header prints, which is the total
        // of the lines on earlier pages. Unlike the footer, the header always uses the Money
        // format.
        amount->text = dotted ? dottedAmount : formatAmount(ctx.sum(sum).euros(), AmountFormat::Money);
    };

    // Omitted on the last page, where the summary block follows. On every other page it shows the
    // running sum at the page's end, which the next page's header repeats.
    report::Band& foot = rep.addPageFooter(8, report::FooterPages::AllButLast);
    foot.addRule("FussLinie", 0, 1, contentWidth);
    foot.addText("FussText", at(text, 2), QStringLiteral("Übertrag:"), bold);
    auto& footAmount = foot.addText("FussBetrag", at(columns::total, 2), {}, bold, Align::Right);
    const AmountFormat format = spec.footerFormat;
    foot.beforePrint = [amount = &footAmount, sum, format, dotted](report::Band&, report::Context& ctx) {
        // Dotted forms print the placeholder instead of any amount; otherwise footerFormat decides
        // the style.
        amount->text = dotted ? dottedAmount : formatAmount(ctx.sum(sum).euros(), format);
    };
}

PositionLine addPositionLine(report::Report& rep) {
    using namespace invoicing::columns;
    // Cells start 0.5 mm down inside the 5.5 mm detail band, giving a small gap between rows.
    auto cell = [](const Column& c) { return QRectF(c.x, 0.5, c.width, 5); };
    report::Band& detail = rep.addDetail(5.5);
    PositionLine l;
    l.band = &detail;
    l.title = &detail.addText("Tit", cell(title), {}, base, Align::Right);
    l.position = &detail.addText("Pos", cell(position), {}, base, Align::Right);
    l.mark = &detail.addText("E", cell(mark), {}, base);
    l.text = &detail.addMemo("Text", cell(text), {}, base);
    l.quantity = &detail.addText("Menge", cell(quantity), {}, base, Align::Right);
    l.unit = &detail.addText("Einheit", cell(unit), {}, base);
    l.unitPrice = &detail.addText("EPreis", cell(unitPrice), {}, base, Align::Right);
    l.total = &detail.addText("Gesamt", cell(columns::total), {}, base, Align::Right);
    // The subtotal rule covers the amount area from 90 mm to the right edge and is hidden unless a
    // document turns it on for a row.
    l.subtotalRule = &detail.addRule("ZwischenLinie", 90, 0.2, contentWidth - 90);
    // The labour text is a 5 mm child band under the detail line, placed in the text column;
    // documents toggle its visibility per row.
    l.labourLine = &detail.addChild(5);
    l.labour = &l.labourLine->addText("Lohn", {text.x, 0, text.width, 5}, {}, base);
    return l;
}

// The band starts 2 mm high; every row added afterwards sets its height to the cursor.
SummaryBlock::SummaryBlock(report::Report& report, report::SummaryPlacement placement)
    : band_(report.addSummary(2, placement)) {}

// The caption runs from 90 mm to 2 mm short of the total column (163 − 92 = 71 mm wide). The
// amount is right-aligned in the total column, and the cursor moves down 5 mm.
void SummaryBlock::amountRow(const QString& name, const QString& caption, Money amount, bool isBold) {
    const Font f = isBold ? bold : base;
    band_.addText(name + QStringLiteral("Text"), {90, y_, columns::total.x - 92, 5}, caption, f);
    band_.addText(name, at(columns::total, y_), money(amount), f, Align::Right);
    y_ += 5;
    band_.height = y_;
}

// The gap is added above the rule, and 1 mm is reserved below it before the next row.
void SummaryBlock::rule(const QString& name, double gapBefore) {
    y_ += gapBefore;
    band_.addRule(name, 90, y_, contentWidth - 90);
    y_ += 1;
    band_.height = y_;
}

// The cursor always moves down by 5 mm, one text line, whatever the length of the text.
void SummaryBlock::note(const QString& name, const QString& value, bool isBold, Align align) {
    band_.addMemo(name, {0, y_, contentWidth, 5}, value, isBold ? bold : base, align);
    y_ += 5;
    band_.height = y_;
}

void SummaryBlock::space(double mm) {
    y_ += mm;
    band_.height = y_;
}

// An empty or blank-only closing text adds neither the note nor the 4 mm gap after it.
void SummaryBlock::closingText(const QString& text) {
    if (text.trimmed().isEmpty()) return;
    note(QStringLiteral("Schlusstext"), text, false);
    space(4);
}

} // namespace invoicing
