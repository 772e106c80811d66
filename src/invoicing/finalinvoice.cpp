/*
 * Builds a job's final invoice from the job record, its positions and the invoice register, and
 * books it. positionsInPrintOrder fixes the order of the positions, and collectFinalInvoice walks
 * them in that order into copy lines, totals and profit. It then deducts every deductible register
 * entry of the job. bookFinalInvoice puts bookInvoice, the move of each rest quantity into the
 * delivered quantity and the job's stage "4" into one transaction, calling afterEachWrite after
 * each record written.
 */
#include "invoicing/finalinvoice.h"

#include "dbf/error.h"
#include "dbf/filter.h"
#include "dbf/table.h"
#include "orders/jobtotals.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "store/registerkind.h"
#include "store/sidehandle.h"
#include "text/format.h"
#include "text/marks.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace invoicing {

std::vector<PrintedPosition> positionsInPrintOrder(store::Database& db, qint64 job, bool titled,
                                                   std::vector<CopyTitle>* titles) {
    // The positions are read through a handle of their own, so no other window's current record
    // moves.
    store::SideHandle positions(db, store::handles::positions);
    std::vector<PrintedPosition> rows;
    for (int r : positions.matching(store::positions::AUF_NR, job)) {
        positions->goTo(r);
        rows.push_back({int(positions->integer(store::positions::TIT_NR)),
                        int(positions->integer(store::positions::POSITION)), r});
    }
    // The record number as the last key makes the order total: two positions with equal title and
    // position number sort by record instead of landing in an arbitrary order.
    std::sort(rows.begin(), rows.end(), [](const PrintedPosition& a, const PrintedPosition& b) {
        return std::tie(a.title, a.position, a.record) < std::tie(b.title, b.position, b.record);
    });
    if (titled) {
        store::SideHandle titleTable(db, store::handles::titles);
        // emplace keeps the first text read for a number; a later record with the same number is
        // ignored.
        std::map<int, QString> titleTexts; // one per number: a title stored twice prints once
        for (int r : titleTable.matching(store::titles::AUF_NR, job)) {
            titleTable->goTo(r);
            titleTexts.emplace(int(titleTable->integer(store::titles::TIT_NR)),
                               titleTable->text(store::titles::TIT_TEXT));
        }
        // The titles are appended without clearing the vector, in ascending number order because
        // they come from the map.
        if (titles)
            for (const auto& [number, text] : titleTexts)
                titles->push_back({number, text});
        // stable_partition keeps the sorted order inside both groups. With title records 1 and 3
        // and positions under titles 1, 2 and 3, the order becomes 1, 3 and then 2.
        std::stable_partition(rows.begin(), rows.end(),
                              [&](const PrintedPosition& p) { return titleTexts.count(p.title) > 0; });
    }
    return rows;
}

QString deductionText(const Deduction& x) {
    // Only the letter "Z" names an interim invoice; any other letter, such as "J" or "V", gives
    // the advance-payment wording.
    return (x.letter == QLatin1String("Z") ? QStringLiteral("./. Zwischen-Rechnung ")
                                           : QStringLiteral("./. á-cto-Anforderung ")) +
           QString::number(x.number) + QStringLiteral(" (") + text::date(x.date) + QLatin1Char(')');
}

FinalInvoice collectFinalInvoice(store::Database& db, qint64 job, const FinalOptions& options) {
    FinalInvoice fi;
    Invoice& inv = fi.invoice;
    inv.kind = InvoiceKind::Final;
    inv.job = job;

    store::SideHandle jobs(db, store::handles::jobs);
    const std::vector<int> jobRecords = jobs.matching(store::jobs::NR, job);
    // Nothing is read or filled before this check, and when several records carry the number only
    // the first is used.
    if (jobRecords.empty()) throw dbf::Error(QStringLiteral("Den Auftrag %1 gibt es nicht.").arg(job));
    jobs->goTo(jobRecords.front());
    inv.customer = jobs->text(store::jobs::KUNDE).trimmed();
    inv.name = jobs->text(store::jobs::L_NAME);
    inv.street = jobs->text(store::jobs::L_STRASSE);
    inv.postcode = jobs->text(store::jobs::L_PLZ);
    inv.town = jobs->text(store::jobs::L_ORT);
    // The trimmed mark is stored as it is, while the flag derived from it decides how the
    // positions are ordered.
    const QString titledMark = jobs->text(store::jobs::TITEL).trimmed();
    const bool titled = text::isYes(titledMark);
    inv.titled = titledMark;
    inv.serviceTime = jobs->text(store::jobs::AUSFUEHR);
    inv.reverseCharge = options.reverseCharge;
    inv.retention = options.retention;
    inv.labour = text::yesNo(options.labour);

    // The titles go straight into the invoice, and only when the job is titled.
    const std::vector<PrintedPosition> rows = positionsInPrintOrder(db, job, titled, &inv.titles);
    store::SideHandle positions(db, store::handles::positions);

    fi.percent = vatPercent(store::MasterData(db).vatPercent());
    TotalsBuilder totals;
    orders::JobTotalsCounter profit(orders::TotalsVariant::Profit); // ERTRAG, as the job's totals count
    for (const PrintedPosition& row : rows) {
        positions->goTo(row.record);
        CopyLine l;
        l.title = row.title;
        l.position = row.position;
        l.mark = positions->text(store::positions::E_POS).trimmed();
        l.text = positions->text(store::positions::TEXT);
        l.unit = positions->text(store::positions::EINHEIT);
        l.quantity = positions->number(store::positions::MENGE);
        // The price in cents and the line by the rule, as the job's sum counts them (a stored G_PREIS
        // of older data may hold fractions of a cent or disagree).
        const Money price = text::storedPrice(positions->number(store::positions::E_PREIS));
        const Money total = text::lineTotal(l.quantity, price);
        l.unitPrice = price.euros();
        l.total = total.euros();
        l.material = positions->number(store::positions::MAT_VK);
        l.labour = positions->number(store::positions::LOHN_VK);
        l.number = positions->text(store::positions::TEXT_NR);
        // An alternative position is printed, never summed.
        if (l.mark != QLatin1String("A")) {
            // An alternative still becomes a copy line and still counts towards profit below; only
            // the line totals leave it out.
            totals.addLine(total);
        }
        // Every position goes into the profit, alternatives included, because this call does not
        // depend on the mark.
        profit.add(orders::positionFigures(*positions));
        inv.lines.push_back(std::move(l));
    }
    fi.subtotal = totals.lines();
    inv.profit = profit.totals().yield.euros();

    // Every advance-payment and interim invoice of the job, in register order; an earlier final
    // invoice of the same job is not deducted again.
    store::SideHandle reg(db, store::handles::invoiceRegister);
    for (int r : reg.matching(store::invoiceRegister::AUFTRAG, job)) {
        reg->goTo(r);
        const store::RegisterKind kind = store::registerKind(*reg);
        // Entries the register kind marks as not deductible, such as an earlier final invoice, are
        // skipped without a line.
        if (!store::isDeductible(kind)) continue;
        Deduction d{store::registerLetter(kind), reg->integer(store::invoiceRegister::RNR),
                    reg->date(store::invoiceRegister::DATUM),
                    Money::fromEuros(reg->number(store::invoiceRegister::NETTO), Rounding::HalfAwayFromZero)};
        // Each deduction lowers the builder's running total, and fi.subtotal was taken before the
        // first one, so it stays the sum of the lines.
        totals.deduct(d.net);
        fi.deductions.push_back(d);
    }
    // finish runs once, after all lines and deductions, with the master's VAT percent and the
    // reverse-charge choice.
    inv.totals = totals.finish(fi.percent, options.reverseCharge);
    return fi;
}

Booked bookFinalInvoice(store::Database& db, const FinalInvoice& fi, const QDate& today,
                        const std::function<void()>& afterEachWrite) {
    auto written = [&] {
        if (afterEachWrite) afterEachWrite();
    };
    // The invoice booking and all position and job writes below share this transaction; it is
    // committed only at the end.
    store::Transaction tx(db);
    const Booked booked = bookInvoice(db, fi.invoice, today, afterEachWrite);

    // What was still to deliver is delivered now.
    store::SideHandle positions(db, store::handles::positions);
    for (int r : positions.matching(store::positions::AUF_NR, fi.invoice.job)) {
        positions->goTo(r);
        const double rest = positions->number(store::positions::REST);
        // A position with a rest of exactly 0 is not written. With MENGE 10, GELIEFERT 6 and REST
        // 4, GELIEFERT becomes 10 and REST 0.
        if (rest == 0) continue;
        positions->edit();
        positions->setNumber(store::positions::GELIEFERT,
                             positions->number(store::positions::GELIEFERT) + rest);
        positions->setNumber(store::positions::REST, 0);
        positions->post();
        written();
    }

    store::SideHandle jobs(db, store::handles::jobs);
    for (int r : jobs.matching(store::jobs::NR, fi.invoice.job)) {
        jobs->goTo(r);
        // A job record already at stage "4" is left alone, so its earlier RE_DAT is kept.
        if (jobs->text(store::jobs::ART).trimmed() == QLatin1String("4")) continue;
        jobs->edit();
        jobs->setText(store::jobs::ART, QStringLiteral("4"));
        jobs->setDate(store::jobs::RE_DAT, today);
        jobs->post();
        written();
    }
    tx.commit();
    return booked;
}

} // namespace invoicing
