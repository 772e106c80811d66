/*
 * Checks a parsed received invoice and collects findings of two kinds: missing items, and
 * differences between a recomputed and a stated amount. check builds a Checker over the invoice,
 * and its run calls five passes in fixed order: mandatory fields, lines, document allowances and
 * charges, the chain of totals, and the VAT breakdown. Each pass appends to result_, which run
 * moves out, so a Checker yields one result. Amounts are compared in whole cents through amount.h.
 * A recomputation is skipped when a figure it needs is absent, so that figure is reported as
 * missing and not again as a difference. CheckResult turns the findings into texts and a one-line
 * summary.
 */
#include "incoming/check.h"

#include <map>

namespace incoming {

namespace {

class Checker {
public:
    // Holds a reference to the invoice, which must outlive the Checker; check uses it for one call
    // only.
    explicit Checker(const Invoice& invoice) : inv_(invoice) {}

    // The order of the passes fixes the order of the findings; moving result_ out leaves it empty.
    CheckResult run() {
        mandatoryFields();
        lines();
        documentAllowancesCharges();
        totals();
        vatBreakdown();
        return std::move(result_);
    }

private:
    QString money(Cents c) const { return moneyText(c, inv_.currency); }

    // A finding is recorded only when the figures differ, e.g. "Summe der Positionen 100,00 €,
    // angegeben 99,00 €", both in the invoice's currency.
    void differ(const QString& what, Cents computed, Cents stated) {
        if (computed == stated) return;
        result_.findings.push_back(
            {Finding::Kind::Difference,
             QStringLiteral("%1 %2, angegeben %3").arg(what, money(computed), money(stated))});
    }
    void missing(const QString& what) {
        result_.findings.push_back({Finding::Kind::Missing, QStringLiteral("Es fehlt: %1").arg(what)});
    }
    void missingIn(const QString& where, const QString& what) {
        result_.findings.push_back(
            {Finding::Kind::Missing, QStringLiteral("%1: es fehlt %2").arg(where, what)});
    }

    // A line without an id is numbered from 1 by its position, and its name is cut to 60
    // characters.
    QString lineName(size_t index) const {
        const Line& l = inv_.lines[index];
        const QString id = l.id.isEmpty() ? QString::number(index + 1) : l.id;
        return l.name.isEmpty() ? QStringLiteral("Position %1").arg(id)
                                : QStringLiteral("Position %1 „%2“").arg(id, l.name.left(60));
    }

    void mandatoryFields() {
        if (inv_.number.isEmpty()) missing(QStringLiteral("die Rechnungsnummer (BT-1)"));
        if (!inv_.issueDate.isValid()) missing(QStringLiteral("das Rechnungsdatum (BT-2)"));
        if (inv_.typeCode.isEmpty()) missing(QStringLiteral("die Art der Rechnung (BT-3)"));
        if (inv_.currency.isEmpty()) missing(QStringLiteral("die Währung (BT-5)"));
        if (inv_.seller.name.isEmpty()) missing(QStringLiteral("der Name des Verkäufers (BT-27)"));
        if (inv_.seller.address.country.isEmpty()) missing(QStringLiteral("das Land des Verkäufers (BT-40)"));
        if (inv_.buyer.name.isEmpty()) missing(QStringLiteral("der Name des Käufers (BT-44)"));
        // The profile MINIMUM carries neither the buyer's address nor a VAT breakdown.
        const bool minimum = inv_.guideline.contains(QLatin1String(":minimum"), Qt::CaseInsensitive);
        if (inv_.buyer.address.country.isEmpty() && !minimum)
            missing(QStringLiteral("das Land des Käufers (BT-55)"));
        // The invoice is taxable when any breakdown has a category other than O. Only then is a
        // tax identifier of the seller or of the tax representative required.
        bool taxable = false;
        for (const VatBreakdown& b : inv_.vat)
            if (b.category != QLatin1String("O")) taxable = true;
        if (taxable && inv_.seller.vatId.isEmpty() && inv_.seller.taxNumber.isEmpty() &&
            inv_.taxRepresentative.vatId.isEmpty())
            missing(QStringLiteral("die USt-IdNr. oder Steuernummer des Verkäufers (BT-31, BT-32)"));
        // When withoutLinesByDesign() is true, neither the lines nor their total are required.
        if (inv_.lines.empty() && !inv_.withoutLinesByDesign())
            missing(QStringLiteral("jede Rechnungsposition (BG-25)"));
        if (inv_.vat.empty() && !minimum)
            missing(QStringLiteral("die Aufschlüsselung der Umsatzsteuer (BG-23)"));
        if (!inv_.totals.lines && !inv_.withoutLinesByDesign())
            missing(QStringLiteral("die Summe der Positionen (BT-106)"));
        if (!inv_.totals.taxBasis) missing(QStringLiteral("der Gesamtbetrag ohne Umsatzsteuer (BT-109)"));
        if (!inv_.totals.grand) missing(QStringLiteral("der Gesamtbetrag mit Umsatzsteuer (BT-112)"));
        if (!inv_.totals.due) missing(QStringLiteral("der fällige Betrag (BT-115)"));
        // A due date or payment terms are required only when a positive amount is due.
        if (inv_.totals.due && *inv_.totals.due > 0 && !inv_.dueDate.isValid() && inv_.paymentTerms.isEmpty())
            missing(QStringLiteral("das Fälligkeitsdatum oder die Zahlungsbedingungen (BT-9, BT-20)"));
        for (const PaymentMeans& p : inv_.payments) {
            if (p.code.isEmpty()) missing(QStringLiteral("der Code der Zahlungsart (BT-81)"));
            // Payment codes 30 and 58 also need an IBAN.
            if ((p.code == QLatin1String("30") || p.code == QLatin1String("58")) && p.iban.isEmpty())
                missing(QStringLiteral("die Kontonummer (IBAN) für die Überweisung (BT-84)"));
        }
        if (!inv_.isXRechnung()) return;
        // What XRechnung asks beyond the European norm.
        if (inv_.buyerReference.isEmpty()) missing(QStringLiteral("die Käuferreferenz / Leitweg-ID (BT-10)"));
        if (inv_.seller.electronicAddress.isEmpty())
            missing(QStringLiteral("die elektronische Adresse des Verkäufers (BT-34)"));
        if (inv_.buyer.electronicAddress.isEmpty())
            missing(QStringLiteral("die elektronische Adresse des Käufers (BT-49)"));
        if (inv_.seller.contact.name.isEmpty())
            missing(QStringLiteral("der Ansprechpartner des Verkäufers (BT-41)"));
        if (inv_.seller.contact.phone.isEmpty())
            missing(QStringLiteral("die Telefonnummer des Ansprechpartners des Verkäufers (BT-42)"));
        if (inv_.seller.contact.email.isEmpty())
            missing(QStringLiteral("die E-Mail-Adresse des Ansprechpartners des Verkäufers (BT-43)"));
        if (inv_.seller.address.town.isEmpty()) missing(QStringLiteral("der Ort des Verkäufers (BT-37)"));
        if (inv_.seller.address.postcode.isEmpty())
            missing(QStringLiteral("die Postleitzahl des Verkäufers (BT-38)"));
        if (inv_.buyer.address.town.isEmpty()) missing(QStringLiteral("der Ort des Käufers (BT-52)"));
        if (inv_.buyer.address.postcode.isEmpty())
            missing(QStringLiteral("die Postleitzahl des Käufers (BT-53)"));
        if (inv_.payments.empty()) missing(QStringLiteral("die Zahlungsart (BG-16)"));
    }

    // Each line: its mandatory parts, and its amount from quantity, price and its own allowances
    // and charges.
    void lines() {
        for (size_t i = 0; i < inv_.lines.size(); ++i) {
            const Line& l = inv_.lines[i];
            const QString where = lineName(i);
            if (l.id.isEmpty()) missingIn(where, QStringLiteral("die Kennung der Position (BT-126)"));
            if (l.name.isEmpty()) missingIn(where, QStringLiteral("die Bezeichnung (BT-153)"));
            if (!l.quantity) missingIn(where, QStringLiteral("die Menge (BT-129)"));
            if (l.unitCode.isEmpty()) missingIn(where, QStringLiteral("die Einheit (BT-130)"));
            if (!l.netPrice) missingIn(where, QStringLiteral("der Preis (BT-146)"));
            if (l.vatCategory.isEmpty())
                missingIn(where, QStringLiteral("die Umsatzsteuerkategorie (BT-151)"));
            // A line without its net amount has nothing to compare against, so its remaining
            // checks, including its allowances and charges, are skipped.
            if (!l.amount) {
                missingIn(where, QStringLiteral("der Nettobetrag (BT-131)"));
                continue;
            }
            if (!l.quantity || !l.netPrice) continue;
            // A missing or zero base quantity makes the price one for a single unit.
            const Decimal base =
                l.priceBaseQuantity && !l.priceBaseQuantity->isZero() ? *l.priceBaseQuantity : Decimal{1, 0};
            std::optional<Cents> computed = lineAmount(*l.quantity, *l.netPrice, base);
            // complete turns false when the product cannot be counted or when a line allowance or
            // charge lacks its amount. Percentages are still checked, but the line amount is then
            // not compared.
            bool complete = computed.has_value();
            for (const AllowanceCharge& a : l.allowancesCharges) {
                if (!a.amount) {
                    missingIn(where, a.charge ? QStringLiteral("der Betrag eines Zuschlags (BT-141)")
                                              : QStringLiteral("der Betrag eines Abschlags (BT-136)"));
                    complete = false;
                    continue;
                }
                allowanceFromPercent(where, a);
                // Charges add to the computed amount and allowances subtract from it.
                if (computed) *computed += a.charge ? *a.amount : -*a.amount;
            }
            if (!complete) continue;
            // The label shows quantity × price only for a plain line, with "je" and the base
            // quantity added when that differs from 1.
            QString what;
            if (l.allowancesCharges.empty()) {
                what =
                    QStringLiteral("%1: %2 %3 × %4")
                        .arg(where, decimalText(*l.quantity), unitText(l.unitCode), priceText(*l.netPrice));
                if (l.priceBaseQuantity && !l.priceBaseQuantity->sameValue(Decimal{1, 0}))
                    what += QStringLiteral(" je %1").arg(decimalText(base));
                what += QStringLiteral(" =");
            } else {
                what = QStringLiteral("%1: Menge × Preis mit Ab- und Zuschlägen =").arg(where);
            }
            // A price with more decimals than cents is itself rounded: the amount may lie that far off.
            const Cents tolerance = lineAmountTolerance(*l.quantity, *l.netPrice, base);
            // The gap is compared against the tolerance in both directions. With tolerance 1 and a
            // computed 599 cents, a stated 598 passes and 597 is reported.
            const Cents off = *computed - *l.amount;
            if (off > tolerance || -off > tolerance) differ(what, *computed, *l.amount);
        }
    }

    QString priceText(const Decimal& price) const {
        const QString sign = inv_.currency.isEmpty() || inv_.currency == QLatin1String("EUR")
                                 ? QStringLiteral("€")
                                 : inv_.currency;
        return decimalText(price, 2) + QChar(0x00A0) + sign;
    }

    // An allowance or charge given as a percentage of a base: its amount must be that share.
    void allowanceFromPercent(const QString& where, const AllowanceCharge& a) {
        // The check runs only when amount, base and percent are all given; a share that overflows
        // is not compared.
        if (!a.amount || !a.base || !a.percent) return;
        const auto share = percentOf(*a.base, *a.percent);
        if (!share) return;
        differ(QStringLiteral("%1: %2 %3 % von %4 =")
                   .arg(where, a.charge ? QStringLiteral("Zuschlag") : QStringLiteral("Abschlag"),
                        decimalText(*a.percent), money(*a.base)),
               *share, *a.amount);
    }

    void documentAllowancesCharges() {
        Cents allowances = 0, charges = 0;
        bool anyAllowance = false, anyCharge = false, complete = true;
        for (const AllowanceCharge& a : inv_.allowancesCharges) {
            // The item is named by its reason text, or by its reason code when there is no text.
            const QString where =
                a.charge ? QStringLiteral("Zuschlag „%1“").arg(a.reason.isEmpty() ? a.reasonCode : a.reason)
                         : QStringLiteral("Abschlag „%1“").arg(a.reason.isEmpty() ? a.reasonCode : a.reason);
            if (a.vatCategory.isEmpty())
                missingIn(where, QStringLiteral("die Umsatzsteuerkategorie (BT-95, BT-102)"));
            if (!a.amount) {
                missingIn(where, QStringLiteral("der Betrag (BT-92, BT-99)"));
                complete = false;
                continue;
            }
            allowanceFromPercent(where, a);
            (a.charge ? charges : allowances) += *a.amount;
            (a.charge ? anyCharge : anyAllowance) = true;
        }
        // A single allowance or charge without an amount stops the comparison of both sums, so no
        // sum is compared against a partial total.
        if (!complete) return;
        // A stated sum is required when any item of its kind exists, and a stated sum with no
        // items is compared against 0.
        if (anyAllowance && !inv_.totals.allowances)
            missing(QStringLiteral("die Summe der Abschläge (BT-107)"));
        if (anyCharge && !inv_.totals.charges) missing(QStringLiteral("die Summe der Zuschläge (BT-108)"));
        if (inv_.totals.allowances)
            differ(QStringLiteral("Summe der Abschläge"), allowances, *inv_.totals.allowances);
        if (inv_.totals.charges) differ(QStringLiteral("Summe der Zuschläge"), charges, *inv_.totals.charges);
    }

    // The chain of totals, each recomputed from the stated amounts it is made of, so that one wrong
    // figure is named where it is wrong.
    void totals() {
        const Totals& t = inv_.totals;
        bool linesComplete = true;
        Cents sum = 0;
        for (const Line& l : inv_.lines) {
            // Only lines marked counted enter the sum.
            if (!l.counted) continue;
            if (!l.amount)
                linesComplete = false;
            else
                sum += *l.amount;
        }
        // If a counted line lacks its amount, the sum is not compared, since that line is already
        // reported missing.
        if (t.lines && linesComplete && !inv_.lines.empty())
            differ(QStringLiteral("Summe der Positionen"), sum, *t.lines);
        // Without lines (MINIMUM, BASIC WL) there is nothing to add up the net total from.
        const std::optional<Cents> lineTotal =
            t.lines ? t.lines
                    : (linesComplete && !inv_.lines.empty() ? std::optional<Cents>(sum) : std::nullopt);
        // The net total starts from the stated line sum. When none is stated, it starts from the
        // computed sum, provided every counted line has an amount.
        if (t.taxBasis && lineTotal)
            differ(QStringLiteral("Gesamtbetrag ohne Umsatzsteuer (Positionen − Abschläge + Zuschläge)"),
                   *lineTotal - t.allowances.value_or(0) + t.charges.value_or(0), *t.taxBasis);
        if (t.grand && t.taxBasis)
            differ(QStringLiteral("Gesamtbetrag mit Umsatzsteuer (ohne Umsatzsteuer + Umsatzsteuer)"),
                   *t.taxBasis + t.vat.value_or(0), *t.grand);
        if (t.due && t.grand)
            differ(QStringLiteral("Fälliger Betrag (Gesamtbetrag − Vorauszahlung + Rundung)"),
                   *t.grand - t.prepaid.value_or(0) + t.rounding.value_or(0), *t.due);
    }

    // For these categories the stated tax is compared against 0, and the category is named by its
    // code rather than a rate.
    static bool zeroRated(const QString& category) {
        return category == QLatin1String("Z") || category == QLatin1String("E") ||
               category == QLatin1String("AE") || category == QLatin1String("K") ||
               category == QLatin1String("G") || category == QLatin1String("O");
    }

    QString categoryName(const QString& category, const std::optional<Decimal>& rate) const {
        if (zeroRated(category) || !rate)
            return QStringLiteral("Umsatzsteuer %1 (%2)").arg(category, vatCategoryText(category));
        return QStringLiteral("Umsatzsteuer %1 %").arg(decimalText(*rate));
    }

    void vatBreakdown() {
        // The lines and the document's allowances and charges of each category and rate.
        struct Group {
            Cents basis = 0;
            bool complete = true;
            bool seen = false;
        };
        auto key = [](const QString& category, const std::optional<Decimal>& rate) {
            // Rates compare by value ("19" = "19.00"); categories without a rate count as 0 %.
            const Decimal r = rate.value_or(Decimal{});
            // Category S at rate 19.00 gives the key "S/19"; category E without a rate gives
            // "E/0".
            return category + QLatin1Char('/') + decimalText(r);
        };
        // Each group sums the basis of its counted lines plus the charges and minus the allowances
        // of its key. seen marks a group that has contributions not yet matched by a breakdown
        // entry.
        std::map<QString, Group> groups;
        for (const Line& l : inv_.lines) {
            if (!l.counted) continue;
            Group& g = groups[key(l.vatCategory, l.vatRate)];
            g.seen = true;
            if (!l.amount)
                g.complete = false;
            else
                g.basis += *l.amount;
        }
        for (const AllowanceCharge& a : inv_.allowancesCharges) {
            Group& g = groups[key(a.vatCategory, a.vatRate)];
            g.seen = true;
            if (!a.amount)
                g.complete = false;
            else
                g.basis += a.charge ? *a.amount : -*a.amount;
        }
        Cents vatSum = 0;
        bool vatComplete = true;
        for (const VatBreakdown& b : inv_.vat) {
            const QString name = categoryName(b.category, b.rate);
            if (b.category.isEmpty())
                missingIn(QStringLiteral("Umsatzsteuer-Aufschlüsselung"),
                          QStringLiteral("die Kategorie (BT-118)"));
            if (!b.basis) missingIn(name, QStringLiteral("die Bemessungsgrundlage (BT-116)"));
            if (!b.amount) {
                missingIn(name, QStringLiteral("der Steuerbetrag (BT-117)"));
                vatComplete = false;
            } else {
                vatSum += *b.amount;
            }
            // A breakdown finds its group by the same key, and clearing seen marks the group as
            // matched. The basis is compared only when all contributions had amounts and the
            // invoice has lines.
            const auto it = groups.find(key(b.category, b.rate));
            if (it != groups.end()) {
                it->second.seen = false; // accounted for
                if (b.basis && it->second.complete && !inv_.lines.empty())
                    differ(QStringLiteral("%1: Bemessungsgrundlage aus Positionen, Ab- und Zuschlägen")
                               .arg(name),
                           it->second.basis, *b.basis);
            }
            if (!b.basis || !b.amount) continue;
            // Zero-rated categories need no rate; their stated tax must be 0.
            if (zeroRated(b.category)) {
                differ(QStringLiteral("%1: Steuerbetrag").arg(name), 0, *b.amount);
                continue;
            }
            if (!b.rate) {
                missingIn(name, QStringLiteral("der Steuersatz (BT-119)"));
                continue;
            }
            // Otherwise the tax is basis × rate ÷ 100 to the cent: 19 % of 100000 cents is 19000.
            if (const auto vat = percentOf(*b.basis, *b.rate))
                differ(QStringLiteral("%1 von %2 =").arg(name, money(*b.basis)), *vat, *b.amount);
        }
        // Groups still marked seen have no breakdown entry, and the key is split back into
        // category and rate for the text. This is reported only when the invoice has some
        // breakdown.
        if (!inv_.vat.empty()) {
            for (const auto& [k, g] : groups)
                if (g.seen)
                    result_.findings.push_back(
                        {Finding::Kind::Missing,
                         QStringLiteral(
                             "Es fehlt: die Umsatzsteuer-Aufschlüsselung für Kategorie und Satz %1 %2")
                             .arg(k.section(QLatin1Char('/'), 0, 0),
                                  k.section(QLatin1Char('/'), 1) + QStringLiteral(" %"))});
        }
        // The VAT sum is compared only when every breakdown has its amount. A nonzero sum without
        // a stated total is reported missing.
        if (vatComplete && inv_.totals.vat && !inv_.vat.empty())
            differ(QStringLiteral("Summe der Umsatzsteuer"), vatSum, *inv_.totals.vat);
        if (vatComplete && !inv_.totals.vat && vatSum != 0)
            missing(QStringLiteral("die Summe der Umsatzsteuer (BT-110)"));
    }

    const Invoice& inv_;
    CheckResult result_;
};

} // namespace

QStringList CheckResult::texts() const {
    QStringList out;
    for (const Finding& f : findings)
        out << f.text;
    return out;
}

// Two differences and one missing item, for example, give "Geprüft: 2 Abweichungen, 1 fehlende
// Angabe."
QString CheckResult::headline() const {
    if (findings.empty())
        return QStringLiteral("Geprüft: Alle Beträge stimmen auf den Cent, keine Pflichtangabe fehlt.");
    int differences = 0, missing = 0;
    for (const Finding& f : findings)
        (f.kind == Finding::Kind::Difference ? differences : missing) += 1;
    QStringList parts;
    if (differences > 0)
        parts << (differences == 1 ? QStringLiteral("1 Abweichung")
                                   : QStringLiteral("%1 Abweichungen").arg(differences));
    if (missing > 0)
        parts << (missing == 1 ? QStringLiteral("1 fehlende Angabe")
                               : QStringLiteral("%1 fehlende Angaben").arg(missing));
    return QStringLiteral("Geprüft: %1.").arg(parts.join(QStringLiteral(", ")));
}

CheckResult check(const Invoice& invoice) {
    return Checker(invoice).run();
}

} // namespace incoming
