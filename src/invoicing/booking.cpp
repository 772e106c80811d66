#include "invoicing/booking.h"

#include "dbf/table.h"
#include "store/database.h"
#include "store/sidehandle.h"
#include "store/masterdata.h"
#include "text/marks.h"
#include "text/shorttext.h"

#include <memory>

namespace invoicing {

QString registerLetter(InvoiceKind kind) {
    switch (kind) {
    case InvoiceKind::Advance:
        return QStringLiteral("J");
    case InvoiceKind::Interim:
        return QStringLiteral("Z");
    case InvoiceKind::Final:
        break;
    }
    return QStringLiteral("E");
}

QString copyLetter(InvoiceKind kind) {
    switch (kind) {
    case InvoiceKind::Advance:
        return QStringLiteral("A");
    case InvoiceKind::Interim:
        return QStringLiteral("Z");
    case InvoiceKind::Final:
        break;
    }
    return QStringLiteral("E");
}

Booked bookInvoice(store::Database& db, const Invoice& inv, const QDate& today,
                   const std::function<void()>& afterEachWrite) {
    auto written = [&] {
        if (afterEachWrite) afterEachWrite();
    };
    store::MasterData master(db);
    Booked booked;
    booked.number = master.invoiceNumber();
    const qint64 n = booked.number;
    const Totals& t = inv.totals;

    // The open item. A final invoice settled before in full (gross 0) is nothing to pay; an interim
    // invoice of gross 0 (no VAT) is carried with its net amount.
    Cents open = t.gross;
    if (inv.kind == InvoiceKind::Interim && t.gross == 0) open = t.net;
    if (!(inv.kind == InvoiceKind::Final && t.gross == 0)) {
        store::SideHandle op(db, QStringLiteral("Dbf7"));
        op->append();
        op->setInteger(QStringLiteral("RNR"), n);
        op->setDate(QStringLiteral("RDAT"), today);
        op->setText(QStringLiteral("KUNDE"), inv.customer);
        op->setNumber(QStringLiteral("RBETRAG"), toEuros(open));
        op->setNumber(QStringLiteral("RZAHL"), 0);
        op->setNumber(QStringLiteral("ROFFEN"), toEuros(open));
        op->post();
        written();
        booked.openAdded = open;
    }

    store::SideHandle reg(db, QStringLiteral("Dbf9b"));
    reg->append();
    reg->setInteger(QStringLiteral("RNR"), n);
    reg->setDate(QStringLiteral("DATUM"), today);
    reg->setText(QStringLiteral("KUNDE"), inv.customer);
    reg->setInteger(QStringLiteral("AUFTRAG"), inv.job);
    reg->setNumber(QStringLiteral("NETTO"), t.netEuros());
    reg->setNumber(QStringLiteral("MWST"), t.vatEuros());
    // A final invoice without VAT keeps gross 0 in the register, as the register list expects.
    reg->setNumber(QStringLiteral("BRUTTO"),
                   inv.kind == InvoiceKind::Final && t.vat == 0 ? 0.0 : t.grossEuros());
    if (inv.profit) reg->setNumber(QStringLiteral("ERTRAG"), *inv.profit);
    reg->setText(QStringLiteral("ABSCHLAG"), registerLetter(inv.kind));
    reg->post();
    written();

    store::SideHandle head(db, QStringLiteral("Dbf9h"));
    head->append();
    head->setInteger(QStringLiteral("RNR"), n);
    head->setDate(QStringLiteral("DATUM"), today);
    head->setInteger(QStringLiteral("AUF_NR"), inv.job);
    head->setText(QStringLiteral("KUNDE"), inv.customer);
    head->setText(QStringLiteral("NAME"), inv.name.trimmed());
    head->setText(QStringLiteral("STRASSE"), inv.street.trimmed());
    head->setText(QStringLiteral("PLZ"), inv.postcode.trimmed());
    head->setText(QStringLiteral("ORT"), inv.town.trimmed());
    if (inv.titled) head->setText(QStringLiteral("TIT"), inv.titled->trimmed());
    if (inv.serviceTime) head->setText(QStringLiteral("AUSFUEHR"), inv.serviceTime->trimmed());
    head->setNumber(QStringLiteral("NETTO"), t.netEuros());
    head->setNumber(QStringLiteral("MWST"), t.vatEuros());
    head->setNumber(QStringLiteral("BRUTTO"), t.grossEuros());
    head->setText(QStringLiteral("PAR_13"), text::yesNo(inv.reverseCharge));
    head->setText(QStringLiteral("PRIVAT"), text::yesNo(inv.retention));
    if (inv.labour) head->setText(QStringLiteral("LOHN"), *inv.labour);
    head->setText(QStringLiteral("A_Z"), copyLetter(inv.kind));
    if (inv.ordinal) head->setInteger(QStringLiteral("TOT"), *inv.ordinal);
    if (inv.settledAdvances) head->setText(QStringLiteral("V_ABSCHLAG"), *inv.settledAdvances);
    head->post();
    written();

    if (!inv.titles.empty()) {
        store::SideHandle titles(db, QStringLiteral("Dbf9j"));
        for (const CopyTitle& ct : inv.titles) {
            titles->append();
            titles->setInteger(QStringLiteral("AUF_NR"), n); // the copy's titles are keyed by invoice number
            titles->setInteger(QStringLiteral("TIT_NR"), ct.number);
            titles->setText(QStringLiteral("TIT_TEXT"), ct.text);
            titles->post();
            written();
        }
    }
    store::SideHandle lines(db, QStringLiteral("Dbf9i"));
    for (const CopyLine& l : inv.lines) {
        lines->append();
        lines->setInteger(QStringLiteral("RNR"), n);
        lines->setInteger(QStringLiteral("TIT"), l.title);
        lines->setInteger(QStringLiteral("POS"), l.position);
        lines->setText(QStringLiteral("E_P"), l.mark);
        lines->setText(QStringLiteral("TEXT"), l.text);
        lines->setText(QStringLiteral("TEXT_K"), text::shortText(l.text));
        lines->setText(QStringLiteral("EINH"), l.unit);
        lines->setNumber(QStringLiteral("ME"), l.quantity);
        lines->setNumber(QStringLiteral("E_PREIS"), l.unitPrice);
        lines->setNumber(QStringLiteral("G_PREIS"), l.total);
        lines->setNumber(QStringLiteral("MAT"), l.material);
        lines->setNumber(QStringLiteral("LOHN"), l.labour);
        lines->setText(QStringLiteral("TEXT_NR"), l.number);
        lines->post();
        written();
    }

    // The turnover of the job's own customer, whichever customer the customer page shows. Every kind
    // adds its net: interim and final invoices book their net less the advances they deduct, so the
    // advances count at their own booking.
    {
        store::SideHandle customers(db, QStringLiteral("Dbf1"));
        const std::vector<int> records = customers.matching(QStringLiteral("KUNDE"), inv.customer);
        for (int r : records) {
            customers->goTo(r);
            customers->edit();
            customers->setNumber(QStringLiteral("UMSATZ_DM"),
                                 customers->number(QStringLiteral("UMSATZ_DM")) + t.netEuros());
            customers->setDate(QStringLiteral("LETZTER_UM"), today);
            customers->post();
            written();
        }
    }

    master.advanceInvoiceNumber();
    written();
    return booked;
}

double unpaidTotal(store::Database& db) {
    store::SideHandle op(db, QStringLiteral("Dbf7"));
    Cents sum = 0;
    for (op->first(); !op->eof(); op->next())
        sum += toCents(op->number(QStringLiteral("ROFFEN")));
    return toEuros(sum);
}

} // namespace invoicing
