/*
 * Turns a received invoice and its check result into pages. Builder walks the invoice in a fixed
 * order (head, check result, parties, references, notes, positions, totals, payment, attachments).
 * It produces a flat list of typed rows whose cells are already formatted German text, and blank
 * values leave no row. layoutInvoice then declares one detail band holding every element that any
 * row kind may need. For each row it hides them all and shows only those of the row's kind,
 * setting the band height to match, while a page footer repeats the document title and the page
 * number.
 */
#include "incoming/printout.h"

#include "report/layout.h"
#include "text/format.h"

#include <QFileInfo>

namespace incoming {

namespace {

using report::Align;
using report::Font;

// Each kind has its own cell layout. Heading and Block hold one text and Field a label and a
// value. Parties holds a title and a text for a left and for a right column, PositionHeader and
// Position hold the seven table columns, Total a label and an amount, and Rule nothing.
enum class RowKind { Heading, Block, Parties, Field, PositionHeader, Position, Total, Rule };

// One row of the document; the cells depend on its kind.
struct Row {
    RowKind kind;
    QStringList cells;
    // For Heading this picks the title font and height, and for Block and Total the bold elements;
    // the other kinds ignore it.
    bool strong = false;
};

// Each line is trimmed and blank ones are dropped, so {'', ' A ', 'B'} gives 'A\nB'. An all-blank
// list gives an empty string, which field and block then skip.
QString joinLines(const QStringList& lines) {
    QStringList kept;
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty()) kept << l.trimmed();
    return kept.join(QLatin1Char('\n'));
}

QString addressText(const Address& a) {
    QStringList out{a.line1, a.line2, a.line3};
    // Postcode and town share one line; with only one of them the leftover space is trimmed away.
    out << QStringLiteral("%1 %2").arg(a.postcode, a.town).trimmed();
    if (!a.subdivision.isEmpty()) out << a.subdivision;
    // A German address shows no country; any other country code is printed as it is.
    if (!a.country.isEmpty() && a.country != QLatin1String("DE")) out << a.country;
    return joinLines(out);
}

// Only these four schemes get a readable name; any other is shown as its code.
QString schemeText(const QString& scheme) {
    if (scheme == QLatin1String("EM")) return QStringLiteral("E-Mail");
    if (scheme == QLatin1String("0204")) return QStringLiteral("Leitweg-ID");
    if (scheme == QLatin1String("9930")) return QStringLiteral("USt-IdNr.");
    if (scheme == QLatin1String("0088")) return QStringLiteral("GLN");
    return scheme;
}

// Builds the party's lines in a fixed order. joinLines drops the empty ones, such as a missing
// name or an empty address.
QString partyText(const Party& p) {
    QStringList out{p.name};
    if (!p.tradingName.isEmpty()) out << QStringLiteral("(handelt als %1)").arg(p.tradingName);
    out << addressText(p.address);
    if (!p.vatId.isEmpty()) out << QStringLiteral("USt-IdNr.: %1").arg(p.vatId);
    if (!p.taxNumber.isEmpty()) out << QStringLiteral("Steuernummer: %1").arg(p.taxNumber);
    if (!p.legalId.isEmpty()) out << QStringLiteral("Registernummer: %1").arg(p.legalId);
    if (!p.ids.isEmpty()) out << QStringLiteral("Kennung: %1").arg(p.ids.join(QStringLiteral(", ")));
    if (!p.legalInfo.isEmpty()) out << p.legalInfo;
    if (!p.contact.isEmpty()) {
        QStringList c;
        if (!p.contact.name.isEmpty()) c << p.contact.name;
        if (!p.contact.phone.isEmpty()) c << QStringLiteral("Tel. %1").arg(p.contact.phone);
        if (!p.contact.email.isEmpty()) c << p.contact.email;
        // The contact parts share one line, for example 'Kontakt: name, Tel. phone, email', and
        // empty parts are left out.
        out << QStringLiteral("Kontakt: %1").arg(c.join(QStringLiteral(", ")));
    }
    if (!p.electronicAddress.isEmpty())
        out << QStringLiteral("Elektronische Adresse: %1%2")
                   .arg(p.electronicAddress,
                        p.electronicScheme.isEmpty()
                            ? QString()
                            : QStringLiteral(" (%1)").arg(schemeText(p.electronicScheme)));
    return joinLines(out);
}

// Either end may be missing: only a start gives 'ab <date>', only an end gives 'bis <date>', and
// neither gives ''.
QString periodText(const QDate& from, const QDate& to) {
    if (!from.isValid() && !to.isValid()) return {};
    if (!to.isValid()) return QStringLiteral("ab %1").arg(text::date(from));
    if (!from.isValid()) return QStringLiteral("bis %1").arg(text::date(to));
    return QStringLiteral("%1 bis %2").arg(text::date(from), text::date(to));
}

// The rate is printed as a percentage when the category is S or the rate is non-zero, so S with 0
// gives '0 %'. A zero rate in another category, such as Z or E, shows the category code instead.
// With no category, the rate is shown if there is one, and otherwise nothing.
QString rateText(const QString& category, const std::optional<Decimal>& rate) {
    if (rate && (category == QLatin1String("S") || !rate->isZero()))
        return decimalText(*rate) + QStringLiteral(" %");
    if (category.isEmpty()) return rate ? decimalText(*rate) + QStringLiteral(" %") : QString();
    return category;
}

// Collects the rows for one invoice. It holds only references, so the invoice, the check result
// and the source must outlive it.
class Builder {
public:
    Builder(const Invoice& invoice, const CheckResult& check, const Source& source)
        : inv_(invoice), check_(check), source_(source) {}

    // The section order here is the order on paper. The rows are moved out, so one Builder hands
    // out its rows once; layoutInvoice makes a fresh one on each call.
    std::vector<Row> rows() {
        head();
        checkResult();
        parties();
        references();
        notes();
        positions();
        totals();
        payment();
        attachments();
        return std::move(rows_);
    }

private:
    QString money(Cents c) const { return moneyText(c, inv_.currency); }
    // A missing amount prints as a dash, so a total the invoice does not state stays visibly
    // absent instead of reading as zero.
    QString money(const std::optional<Cents>& c) const { return c ? money(*c) : QStringLiteral("—"); }
    // An amount that is taken off: "−12,50 €"; nothing is taken off "0,00 €".
    QString deducted(Cents c) const { return c == 0 ? money(c) : QStringLiteral("−") + money(c); }

    void add(RowKind kind, QStringList cells, bool strong = false) {
        rows_.push_back({kind, std::move(cells), strong});
    }
    // A blank value gives no row, so most invoice fields appear only when the invoice states them.
    void field(const QString& label, const QString& value) {
        if (!value.trimmed().isEmpty()) add(RowKind::Field, {label, value});
    }
    void heading(const QString& text) { add(RowKind::Heading, {text}); }
    void block(const QString& text, bool strong = false) {
        if (!text.trimmed().isEmpty()) add(RowKind::Block, {text}, strong);
    }

    void head() {
        // This is the only strong heading, and it gets the large title font in layoutInvoice.
        add(RowKind::Heading, {QStringLiteral("%1 %2").arg(inv_.kindText(), inv_.number)}, true);
        // For a PDF, both the received file and the embedded XML are named.
        QString from = source_.pdf
                           ? QStringLiteral("Eingangsrechnung aus der PDF-Datei „%1“ (eingebettet: %2)")
                                 .arg(source_.fileName, source_.embeddedName)
                           : QStringLiteral("Eingangsrechnung aus der Datei „%1“").arg(source_.fileName);
        QStringList kind{inv_.syntax == Syntax::Cii ? QStringLiteral("CII") : QStringLiteral("UBL")};
        // profileText is empty for an invoice without a guideline; then only CII or UBL is shown.
        if (!inv_.profileText().isEmpty()) kind << inv_.profileText();
        block(QStringLiteral("%1, %2").arg(from, kind.join(QStringLiteral(", "))));
    }

    // The check's headline comes first in bold, then each finding and each reader note as a block
    // of its own. A rule closes the section, so the result stands apart from the invoice itself.
    void checkResult() {
        block(check_.headline(), true);
        for (const Finding& f : check_.findings)
            block(QStringLiteral("• %1").arg(f.text));
        for (const QString& n : inv_.readerNotes)
            block(QStringLiteral("Hinweis: %1").arg(n));
        add(RowKind::Rule, {});
    }

    void parties() {
        add(RowKind::Parties, {QStringLiteral("Verkäufer"), partyText(inv_.seller), QStringLiteral("Käufer"),
                               partyText(inv_.buyer)});
        // The second Parties row appears only when there is something to put in it. A side without
        // text also gets no title, so a row with only a payee has a blank left column.
        if (!inv_.payee.isEmpty() || !inv_.taxRepresentative.isEmpty() || !inv_.deliveryName.isEmpty() ||
            !inv_.deliveryAddress.isEmpty()) {
            QString delivery = joinLines({inv_.deliveryName, addressText(inv_.deliveryAddress)});
            QString other;
            if (!inv_.payee.isEmpty()) other = QStringLiteral("Zahlungsempfänger:\n") + partyText(inv_.payee);
            // When there is a payee as well, both go into the one right-hand text, with the payee
            // first.
            if (!inv_.taxRepresentative.isEmpty())
                other =
                    joinLines({other, QStringLiteral("Steuervertreter:"), partyText(inv_.taxRepresentative)});
            add(RowKind::Parties,
                {delivery.isEmpty() ? QString() : QStringLiteral("Lieferanschrift"), delivery,
                 other.isEmpty() ? QString() : QStringLiteral("Weitere Beteiligte"), other});
        }
    }

    void references() {
        heading(QStringLiteral("Angaben zur Rechnung"));
        field(QStringLiteral("Rechnungsnummer"), inv_.number);
        field(QStringLiteral("Rechnungsdatum"), text::date(inv_.issueDate));
        // kindText is never empty, so this row always appears; the raw type code follows in
        // brackets.
        field(QStringLiteral("Art"), QStringLiteral("%1 (%2)").arg(inv_.kindText(), inv_.typeCode));
        field(QStringLiteral("Fällig am"), text::date(inv_.dueDate));
        field(QStringLiteral("Leistungsdatum"), text::date(inv_.deliveryDate));
        field(QStringLiteral("Leistungszeitraum"), periodText(inv_.periodStart, inv_.periodEnd));
        field(QStringLiteral("Steuerdatum"), text::date(inv_.taxPointDate));
        field(QStringLiteral("Käuferreferenz"), inv_.buyerReference);
        field(QStringLiteral("Bestellnummer"), inv_.orderReference);
        field(QStringLiteral("Auftragsnummer"), inv_.salesOrderReference);
        field(QStringLiteral("Vertrag"), inv_.contractReference);
        field(QStringLiteral("Projekt"), inv_.projectReference);
        field(QStringLiteral("Vergabe / Los"), inv_.tenderReference);
        field(QStringLiteral("Lieferschein"), inv_.despatchAdvice);
        field(QStringLiteral("Wareneingang"), inv_.receivingAdvice);
        field(QStringLiteral("Buchungskonto"), inv_.accountingReference);
        QStringList preceding;
        for (const Reference& r : inv_.precedingInvoices)
            preceding << (r.date.isValid() ? QStringLiteral("%1 vom %2").arg(r.id, text::date(r.date))
                                           : r.id);
        field(QStringLiteral("Bezug auf Rechnung"), preceding.join(QStringLiteral(", ")));
        // The currency is shown only when it is not EUR, and the VAT currency only when it differs
        // from the invoice currency.
        if (!inv_.currency.isEmpty() && inv_.currency != QLatin1String("EUR"))
            field(QStringLiteral("Währung"), inv_.currency);
        if (!inv_.vatCurrency.isEmpty() && inv_.vatCurrency != inv_.currency)
            field(QStringLiteral("Steuerwährung"), inv_.vatCurrency);
    }

    void notes() {
        QStringList texts;
        for (const Note& n : inv_.notes)
            texts << n.text;
        // The test runs on the joined texts, so notes that are all blank add no heading.
        if (joinLines(texts).isEmpty()) return;
        heading(QStringLiteral("Bemerkungen"));
        for (const QString& t : texts)
            block(t);
    }

    // A line's identifier fits the narrow column when it is short ("1", "2.3"); a longer one is
    // printed under the name and the column shows the line's number.
    static bool shortId(const QString& id) { return !id.isEmpty() && id.size() <= 6; }

    // Everything about a line except its numbers goes into the one Text cell. That covers the
    // name, a different description, a long identifier, the note, the item and order references,
    // the period, the attributes, a different list price, and the line's allowances and charges.
    QString lineText(const Line& l) const {
        QStringList out{l.name};
        if (!l.description.isEmpty() && l.description != l.name) out << l.description;
        if (!shortId(l.id) && !l.id.isEmpty()) out << QStringLiteral("Positionskennung: %1").arg(l.id);
        if (!l.note.isEmpty()) out << l.note;
        QStringList ids;
        if (!l.sellerItemId.isEmpty()) ids << QStringLiteral("Art.-Nr. %1").arg(l.sellerItemId);
        if (!l.buyerItemId.isEmpty()) ids << QStringLiteral("Ihre Nr. %1").arg(l.buyerItemId);
        if (!l.standardItemId.isEmpty()) ids << QStringLiteral("GTIN %1").arg(l.standardItemId);
        if (!l.orderLineReference.isEmpty())
            ids << QStringLiteral("Bestellposition %1").arg(l.orderLineReference);
        if (!ids.isEmpty()) out << ids.join(QStringLiteral(", "));
        const QString period = periodText(l.periodStart, l.periodEnd);
        if (!period.isEmpty()) out << QStringLiteral("Zeitraum: %1").arg(period);
        for (const auto& [name, value] : l.attributes)
            out << QStringLiteral("%1: %2").arg(name, value);
        // The list price is shown only when both prices are given and differ in value.
        if (l.grossPrice && l.netPrice && !l.grossPrice->sameValue(*l.netPrice))
            out << QStringLiteral("Listenpreis %1").arg(decimalText(*l.grossPrice, 2));
        for (const AllowanceCharge& a : l.allowancesCharges) {
            const QString reason = a.reason.isEmpty() ? a.reasonCode : a.reason;
            QString s = QStringLiteral("%1 %2").arg(
                a.charge ? QStringLiteral("Zuschlag") : QStringLiteral("Abschlag"),
                reason.isEmpty() ? QString() : QStringLiteral("„%1“").arg(reason));
            if (a.percent) s += QStringLiteral(" %1 %").arg(decimalText(*a.percent));
            // A charge gets '+', an allowance goes through deducted, and a missing amount prints
            // the dash.
            s += QStringLiteral(": %1").arg(!a.amount  ? money(a.amount)
                                            : a.charge ? QStringLiteral("+") + money(*a.amount)
                                                       : deducted(*a.amount));
            // simplified closes the gap left by an empty reason, so 'Abschlag  10 %: …' becomes
            // 'Abschlag 10 %: …'.
            out << s.simplified();
        }
        // Lines that are not counted are still printed in full, with this note added.
        if (!l.counted) out << QStringLiteral("(nur zur Information, nicht in der Summe)");
        return joinLines(out);
    }

    // number counts every line from 1, whether or not the line's own identifier is used, so the
    // fallback matches the line's place in the list.
    void positions() {
        if (inv_.lines.empty()) return;
        heading(QStringLiteral("Positionen"));
        add(RowKind::PositionHeader,
            {QStringLiteral("Pos."), QStringLiteral("Bezeichnung"), QStringLiteral("Menge"),
             QStringLiteral("Einheit"), QStringLiteral("Einzelpreis"), QStringLiteral("USt."),
             QStringLiteral("Betrag")});
        int number = 0;
        for (const Line& l : inv_.lines) {
            ++number;
            QString price;
            if (l.netPrice) {
                price = decimalText(*l.netPrice, 2);
                // A price given for a base quantity whose value differs from Decimal{1, 0} is
                // shown as '<price> / <quantity>'.
                if (l.priceBaseQuantity && !l.priceBaseQuantity->sameValue(Decimal{1, 0}))
                    price += QStringLiteral(" / %1").arg(decimalText(*l.priceBaseQuantity));
            }
            // The cells follow the header's order. A missing line amount reads 'fehlt', and a
            // missing quantity stays blank.
            add(RowKind::Position,
                {shortId(l.id) ? l.id : QString::number(number), lineText(l),
                 l.quantity ? decimalText(*l.quantity) : QString(), unitText(l.unitCode), price,
                 rateText(l.vatCategory, l.vatRate), l.amount ? money(*l.amount) : QStringLiteral("fehlt")});
        }
    }

    void total(const QString& label, const QString& amount, bool strong = false) {
        add(RowKind::Total, {label, amount}, strong);
    }

    void totals() {
        add(RowKind::Rule, {});
        const Totals& t = inv_.totals;
        // The main totals print even when missing, as a dash. The allowance and charge sums, the
        // prepaid amount and the rounding appear only when the invoice gives them.
        total(QStringLiteral("Summe der Positionen"), money(t.lines));
        for (const AllowanceCharge& a : inv_.allowancesCharges) {
            const QString reason = a.reason.isEmpty() ? a.reasonCode : a.reason;
            QString label = a.charge ? QStringLiteral("Zuschlag") : QStringLiteral("Abschlag");
            if (!reason.isEmpty()) label += QStringLiteral(" „%1“").arg(reason);
            if (a.percent && a.base)
                label += QStringLiteral(" (%1 % von %2)").arg(decimalText(*a.percent), money(*a.base));
            // Each document-level allowance or charge names its VAT rate or category through
            // rateText.
            label += QStringLiteral(", USt. %1").arg(rateText(a.vatCategory, a.vatRate));
            // An allowance or charge without an amount reads 'fehlt'. An allowance goes through
            // deducted, and a charge prints plainly.
            total(label, !a.amount  ? QStringLiteral("fehlt")
                         : a.charge ? money(*a.amount)
                                    : deducted(*a.amount));
        }
        if (t.allowances) total(QStringLiteral("Summe der Abschläge"), deducted(*t.allowances));
        if (t.charges) total(QStringLiteral("Summe der Zuschläge"), money(*t.charges));
        total(QStringLiteral("Gesamtbetrag ohne Umsatzsteuer"), money(t.taxBasis), true);
        for (const VatBreakdown& b : inv_.vat) {
            QString label =
                QStringLiteral("Umsatzsteuer %1 auf %2").arg(rateText(b.category, b.rate), money(b.basis));
            // The standard category S needs no words; any other category adds its German name, so
            // E adds 'steuerbefreit'.
            if (b.category != QLatin1String("S"))
                label += QStringLiteral(" (%1)").arg(vatCategoryText(b.category));
            total(label, money(b.amount));
            // The exemption reason and code are joined with a comma into one row whose amount cell
            // stays empty.
            QString reason = joinLines({b.exemptionReason, b.exemptionCode});
            reason.replace(QLatin1Char('\n'), QStringLiteral(", "));
            if (!reason.isEmpty())
                total(QStringLiteral("Grund der Steuerbefreiung: %1").arg(reason), QString());
        }
        total(QStringLiteral("Summe der Umsatzsteuer"), money(t.vat));
        total(QStringLiteral("Gesamtbetrag mit Umsatzsteuer"), money(t.grand), true);
        if (t.prepaid) total(QStringLiteral("Bereits gezahlt"), deducted(*t.prepaid));
        if (t.rounding) total(QStringLiteral("Rundung"), money(*t.rounding));
        // The last total is the amount due, labelled as a credit amount when isCreditNote holds.
        total(inv_.isCreditNote() ? QStringLiteral("Gutschriftsbetrag") : QStringLiteral("Zu zahlen"),
              money(t.due), true);
        add(RowKind::Rule, {});
    }

    void payment() {
        heading(QStringLiteral("Zahlung"));
        field(QStringLiteral("Zahlungsbedingungen"), inv_.paymentTerms);
        field(QStringLiteral("Fällig am"), text::date(inv_.dueDate));
        field(QStringLiteral("Verwendungszweck"), inv_.paymentReference);
        for (const PaymentMeans& p : inv_.payments) {
            QStringList lines{paymentMeansText(p.code)};
            // The means' own text is added in brackets only when it says something other than the
            // German name of the code.
            if (!p.text.isEmpty() && p.text != lines.front())
                lines.front() += QStringLiteral(" (%1)").arg(p.text);
            if (!p.iban.isEmpty()) lines << QStringLiteral("IBAN %1").arg(ibanText(p.iban));
            if (!p.bic.isEmpty()) lines << QStringLiteral("BIC %1").arg(p.bic);
            if (!p.accountName.isEmpty()) lines << QStringLiteral("Kontoinhaber %1").arg(p.accountName);
            if (!p.cardNumber.isEmpty())
                lines << QStringLiteral("Karte %1 %2").arg(p.cardNumber, p.cardHolder).trimmed();
            if (!p.mandate.isEmpty()) lines << QStringLiteral("Mandat %1").arg(p.mandate);
            if (!p.debitedAccount.isEmpty())
                lines << QStringLiteral("belastetes Konto %1").arg(ibanText(p.debitedAccount));
            // Each payment means becomes its own 'Zahlungsart' field, so several means give
            // several such rows.
            field(QStringLiteral("Zahlungsart"), joinLines(lines));
        }
    }

    void attachments() {
        if (inv_.attachments.empty()) return;
        heading(QStringLiteral("Anlagen"));
        int n = 0;
        for (const Attachment& a : inv_.attachments) {
            // Attachments are numbered from 1 in the invoice's order; one without a file name is
            // named by its id.
            QString s = QStringLiteral("%1. %2").arg(++n).arg(a.fileName.isEmpty() ? a.id : a.fileName);
            if (!a.description.isEmpty()) s += QStringLiteral(" – %1").arg(a.description);
            // Only embedded attachments show a size, taken from the decoded bytes; a URI reference
            // is added separately below.
            if (a.embedded)
                s += QStringLiteral(" (%1%2)").arg(a.mimeType.isEmpty() ? QString()
                                                                        : a.mimeType + QStringLiteral(", "),
                                                   sizeText(a.content.size()));
            if (!a.uri.isEmpty()) s += QStringLiteral(" – Verweis: %1").arg(a.uri);
            // The id is added only when it is not already the name shown at the start.
            if (!a.fileName.isEmpty() && !a.id.isEmpty() && a.id != a.fileName)
                s += QStringLiteral(" – Kennung %1").arg(a.id);
            block(s);
        }
    }

    const Invoice& inv_;
    const CheckResult& check_;
    const Source& source_;
    std::vector<Row> rows_;
};

} // namespace

// Spaces are removed and the rest is split into groups of four, so 'ABCD12345678' gives 'ABCD 1234
// 5678'; the last group may be shorter.
QString ibanText(const QString& iban) {
    QString compact = iban;
    compact.remove(QLatin1Char(' '));
    QStringList groups;
    for (qsizetype i = 0; i < compact.size(); i += 4)
        groups << compact.mid(i, 4);
    return groups.join(QLatin1Char(' '));
}

// The thresholds are 1024 and 1024 × 1024, so 1536 bytes gives text::fixed(1.5, 1) followed by '
// KB'.
QString sizeText(qsizetype bytes) {
    if (bytes < 1024) return QStringLiteral("%1 Bytes").arg(bytes);
    if (bytes < 1024 * 1024) return QStringLiteral("%1 KB").arg(text::fixed(double(bytes) / 1024.0, 1));
    return QStringLiteral("%1 MB").arg(text::fixed(double(bytes) / (1024.0 * 1024.0), 1));
}

// Also used in the page footer, cut there to 90 characters.
QString documentTitle(const Invoice& invoice) {
    QString t = QStringLiteral("%1 %2").arg(invoice.kindText(), invoice.number);
    if (!invoice.seller.name.isEmpty()) t += QStringLiteral(" von %1").arg(invoice.seller.name);
    return t;
}

report::PageModel layoutInvoice(const Invoice& invoice, const CheckResult& check, const Source& source,
                                const QDateTime& printTime) {
    // All rows are built before the layout starts; the callbacks below only index into this
    // vector.
    const std::vector<Row> rows = Builder(invoice, check, source).rows();

    report::Report rep;
    rep.printTime = printTime;
    rep.page.margins = QMarginsF(18, 12, 12, 12);
    const double width = rep.page.contentWidth(); // 180 mm
    const Font base = Font::points(9);
    const Font bold = base.withBold();
    const Font small = Font::points(7.5);

    // A single detail band carries every element that any row kind uses, each placed once, and
    // needData decides per row which ones are visible. A new row kind therefore needs its elements
    // declared here and a case in the switch below.
    report::Band& d = rep.addDetail(5);
    auto& headingText = d.addText("Ueberschrift", {0, 1.5, width, 6}, {}, Font::points(11, true));
    auto& titleText = d.addMemo("Titel", {0, 0, width, 8}, {}, Font::points(15, true));
    auto& blockMemo = d.addMemo("Block", {0, 0.5, width, 4.5}, {}, base);
    auto& strongMemo = d.addMemo("BlockFett", {0, 0.5, width, 4.5}, {}, bold);
    auto& leftTitle = d.addText("LinksTitel", {0, 1, 86, 4.5}, {}, bold);
    auto& leftMemo = d.addMemo("Links", {0, 5.5, 86, 4.5}, {}, base);
    auto& rightTitle = d.addText("RechtsTitel", {94, 1, 86, 4.5}, {}, bold);
    auto& rightMemo = d.addMemo("Rechts", {94, 5.5, 86, 4.5}, {}, base);
    auto& label = d.addText("Feld", {0, 0.5, 40, 4.5}, {}, base);
    auto& value = d.addMemo("Wert", {42, 0.5, width - 42, 4.5}, {}, base);
    struct Col {
        const char* name;
        double x, w;
        Align align;
    };
    // Positions and widths are in millimetres of the content width; the last column ends at 159 +
    // 21 = 180, the full width.
    const Col cols[] = {{"Pos", 0, 11, Align::Left},      {"Text", 12, 70, Align::Left},
                        {"Menge", 83, 17, Align::Right},  {"Einheit", 102, 22, Align::Left},
                        {"Preis", 125, 20, Align::Right}, {"USt", 146, 12, Align::Right},
                        {"Betrag", 159, 21, Align::Right}};
    std::vector<report::TextElement*> cells, headCells;
    for (const Col& c : cols) {
        const QString name = QString::fromLatin1(c.name);
        // Text, Pos and Einheit get memo elements, as the other multi-line contents here do; the
        // numeric columns are plain texts.
        if (name == QLatin1String("Text") || name == QLatin1String("Pos") || name == QLatin1String("Einheit"))
            cells.push_back(&d.addMemo(name, {c.x, 0.8, c.w, 4.5}, {}, base, c.align));
        else
            cells.push_back(&d.addText(name, {c.x, 0.8, c.w, 4.5}, {}, base, c.align));
        headCells.push_back(&d.addText(QStringLiteral("Kopf") + name, {c.x, 1, c.w, 4.5}, {}, bold, c.align));
    }
    auto& headRule = d.addRule("KopfLinie", 0, 5.8, width, 0.3);
    // The total labels end at 156, right-aligned next to the amount, which ends at the 180 edge.
    auto& totalLabel = d.addMemo("SummeText", {40, 0.5, 116, 4.5}, {}, base, Align::Right);
    auto& totalStrong = d.addMemo("SummeTextFett", {40, 0.5, 116, 4.5}, {}, bold, Align::Right);
    auto& totalAmount = d.addText("SummeBetrag", {157, 0.5, 23, 4.5}, {}, base, Align::Right);
    auto& totalAmountStrong = d.addText("SummeBetragFett", {157, 0.5, 23, 4.5}, {}, bold, Align::Right);
    auto& rule = d.addRule("Linie", 0, 2, width, 0.3);

    size_t next = 0;
    // Resets the row index, so each run of the report starts again from the first row.
    rep.onStart = [&](report::Context&) { next = 0; };
    // Called for each detail band, and returns false after the last row to end the report. Each
    // call starts from a band with everything hidden, the texts cleared and height 5, so nothing
    // of the previous row shows through.
    rep.needData = [&](report::Context&) {
        if (next >= rows.size()) return false;
        const Row& r = rows[next++];
        for (const auto& e : d.elements())
            e->visible = false;
        d.clearTexts();
        d.height = 5;
        auto show = [](report::TextElement& t, const QString& s) {
            t.visible = true;
            t.text = s;
        };
        switch (r.kind) {
        case RowKind::Heading:
            if (r.strong) {
                show(titleText, r.cells.value(0));
                // The title gets a taller band than an ordinary heading, 9 against 8.
                d.height = 9;
            } else {
                show(headingText, r.cells.value(0));
                d.height = 8;
            }
            break;
        case RowKind::Block:
            show(r.strong ? strongMemo : blockMemo, r.cells.value(0));
            break;
        case RowKind::Parties:
            show(leftTitle, r.cells.value(0));
            show(leftMemo, r.cells.value(1));
            show(rightTitle, r.cells.value(2));
            show(rightMemo, r.cells.value(3));
            d.height = 12;
            break;
        case RowKind::Field:
            // The colon is added here, so the labels from Builder carry none.
            show(label, r.cells.value(0) + QLatin1Char(':'));
            show(value, r.cells.value(1));
            break;
        case RowKind::PositionHeader:
            for (size_t i = 0; i < headCells.size(); ++i)
                show(*headCells[i], r.cells.value(qsizetype(i)));
            // The rule under the column titles shows only on the header row.
            headRule.visible = true;
            d.height = 6.5;
            break;
        case RowKind::Position:
            for (size_t i = 0; i < cells.size(); ++i)
                show(*cells[i], r.cells.value(qsizetype(i)));
            d.height = 6;
            break;
        case RowKind::Total:
            show(r.strong ? totalStrong : totalLabel, r.cells.value(0));
            show(r.strong ? totalAmountStrong : totalAmount, r.cells.value(1));
            break;
        case RowKind::Rule:
            rule.visible = true;
            d.height = 4;
            break;
        }
        return true;
    };

    // The footer is printed on each page, and beforePrint fills in that page's number from the
    // context.
    report::Band& foot = rep.addPageFooter(7);
    foot.addRule("FussLinie", 0, 0.5, width, 0.2);
    auto& footText = foot.addText("FussText", {0, 1.5, width - 25, 4}, {}, small);
    auto& pageText = foot.addText("Seite", {width - 25, 1.5, 25, 4}, {}, small, Align::Right);
    // Built once, with the title cut to 90 characters.
    const QString footer = QStringLiteral("%1 – Eingangsrechnung, gelesen am %2")
                               .arg(documentTitle(invoice).left(90), text::dateTime(printTime));
    // These callbacks, like those of the detail band, capture local elements, rows and footer by
    // reference. They stay valid only while report::layout runs inside this function, so the
    // report must not outlive the return.
    foot.beforePrint = [&](report::Band&, report::Context& ctx) {
        footText.text = footer;
        pageText.text = QStringLiteral("Seite %1").arg(ctx.page());
    };
    return report::layout(rep);
}

} // namespace incoming
