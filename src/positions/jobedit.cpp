/*
 * Runs job-wide operations on the job, position, title and measurement tables. These reprice all
 * positions of a job by a factor, delete a job with its positions, and copy a job into a new
 * number together with its positions, titles and measurement lines. Each of these posts or cancels
 * any record left in edit mode, collects the record numbers it needs before changing anything, and
 * writes inside a store::Transaction that is committed at the end. CopyCustomer works on one
 * target job number and finds that job again by its number when the jobs table stands elsewhere.
 * It writes the chosen customer and the confirmed flags into that job.
 */
#include "positions/jobedit.h"

#include "orders/jobtotals.h"
#include "positions/entry.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "store/prompter.h"
#include "text/marks.h"
#include "text/money.h"

#include <QLocale>
#include <cmath>

namespace positions {

namespace {

// Steps 4 to 6 of the repricing with factor f.
RepriceResult reprice(store::Database& db, store::Prompter& prompter, qint64 job, double f) {
    // r is returned as constructed when the job is not found, so done is set only on a finished
    // repricing.
    RepriceResult r;
    dbf::Table& jobs = db.openTable(store::handles::jobs);
    // A pending job edit is posted so locate can move the table.
    if (jobs.editing()) jobs.post();
    if (!jobs.locate(store::jobs::NR, job)) return r;
    const bool titled = text::isYes(jobs.text(store::jobs::TITEL));
    dbf::Table& p = db.openTable(store::handles::positions);
    if (p.editing()) p.post();
    p.setFilter(dbf::Filter::equals(store::positions::AUF_NR, job));
    p.setFiltered(true);
    // Record numbers are gathered first, so editing and posting below do not disturb the filtered
    // walk. Deleted records are left out.
    std::vector<int> records;
    for (p.first(); !p.eof(); p.next())
        if (!p.isDeleted()) records.push_back(p.recNo());
    store::Transaction tx(db);
    for (int rec : records) {
        p.goTo(rec);
        const double menge = p.number(store::positions::MENGE);
        // A position with quantity 0 keeps all its prices.
        if (menge == 0) continue;
        p.edit();
        const double ePreis = p.number(store::positions::E_PREIS);
        // Only a positive unit price is repriced. The line total is rewritten only when lineTotal
        // gives a non-zero amount; otherwise G_PREIS keeps its old value.
        if (ePreis > 0) {
            const text::Money repriced = orders::repricedUnitPrice(ePreis, f);
            p.setNumber(store::positions::E_PREIS, repriced.euros());
            const text::Money line = text::lineTotal(menge, repriced);
            if (!line.isZero()) p.setNumber(store::positions::G_PREIS, line.euros());
        }
        for (const QString& field : {store::positions::LOHN_VK, store::positions::MAT_VK}) {
            const double v = p.number(field);
            // Labour and material sale prices are scaled by f without rounding, and only when
            // positive. For example, 40 with f = 1.1 becomes 44. The machine and subcontracting
            // prices are left unchanged.
            if (v > 0) p.setNumber(field, v * f);
        }
        p.post();
    }
    // The job's sums as every saved change of its positions writes them.
    const orders::JobTotals totals = orders::jobTotals(db, job, orders::TotalsVariant::Save);
    tx.commit();
    r.done = true;
    r.total = totals.sum.euros();
    r.rows = positionRows(db, job, titled);
    // Only an untitled job gets this notice.
    if (!titled) prompter.notice(QStringLiteral("Kalkulation geändert!"));
    return r;
}

} // namespace

RepriceResult repriceByPercent(store::Database& db, store::Prompter& prompter, qint64 jobNumber,
                               double markup, double discount) {
    // Giving both a markup and a discount, or neither, is refused with a notice and an empty
    // result.
    if (markup > 0 && discount > 0) {
        prompter.notice(
            QStringLiteral("Sie haben sowohl einen Aufschlag als auch einen Abschlag eingegeben, bitte "
                           "korrigieren..."));
        return {};
    }
    if (markup == 0 && discount == 0) {
        prompter.notice(QStringLiteral(
            "Sie haben weder einen Aufschlag noch einen Abschlag eingegeben, bitte korrigieren..."));
        return {};
    }
    // For example, a markup of 10 gives f = 1.1, a discount of 15 gives f = 0.85, and a discount
    // of 100 gives f = 0.
    const double f = markup > 0 ? 1 + markup / 100 : 1 - discount / 100;
    return reprice(db, prompter, jobNumber, f);
}

RepriceResult repriceToTotal(store::Database& db, store::Prompter& prompter, qint64 jobNumber,
                             double oldTotal, double newTotal) {
    if (newTotal == 0) {
        prompter.notice(
            QStringLiteral("Sie haben keine neue Auftrags-Summe eingegeben, bitte korrigieren..."));
        return {};
    }
    // Negative totals count as 0. For example, an old total of 1000 and a new total of 1200 give f
    // = 1.2.
    const double oldValue = oldTotal > 0 ? oldTotal : 0;
    const double newValue = newTotal > 0 ? newTotal : 0;
    RepriceResult r;
    // Equal totals skip the repricing but still show the confirmation, returning r as constructed.
    if (oldValue != newValue) {
        if (oldValue == 0) {
            // A job without a total has nothing a factor could scale.
            prompter.notice(
                QStringLiteral("Die alte Gesamt-Summe ist 0. Ohne Summe kann nicht auf eine neue "
                               "Gesamt-Summe umgerechnet werden. Bitte die Preise der Positionen eingeben "
                               "oder den Auf-/Abschlag in % verwenden..."));
            return r;
        }
        r = reprice(db, prompter, jobNumber, newValue / oldValue);
    }
    // Shown after any repricing here, in addition to the notice that reprice gives for an untitled
    // job.
    prompter.inform(QStringLiteral("Kalkulation geändert!"), store::Icon::Confirmation, store::Button::Ok);
    return r;
}

bool deleteJob(store::Database& db, store::Prompter& prompter, orders::JobState& state, qint64 jobNumber) {
    if (!prompter.askToDelete(QStringLiteral("Auftrag %1 löschen ?").arg(jobNumber))) return false;
    dbf::Table& jobs = db.openTable(store::handles::jobs);
    dbf::Table& p = db.openTable(store::handles::positions);
    // An unsaved position is dropped, while a pending job edit is posted.
    if (p.editing()) p.cancel();
    if (jobs.editing()) jobs.post();
    p.setFilter(dbf::Filter::equals(store::positions::AUF_NR, jobNumber));
    p.setFiltered(true);
    // All filtered records are collected, including deleted ones; those are skipped at delete
    // time.
    std::vector<int> records;
    for (p.first(); !p.eof(); p.next())
        records.push_back(p.recNo());
    {
        store::Transaction tx(db);
        // The job record is deleted only when it is found, but its positions are deleted either
        // way.
        if (jobs.locate(store::jobs::NR, jobNumber)) jobs.deleteRecord();
        for (int rec : records) {
            p.goTo(rec);
            if (!p.isDeleted()) p.deleteRecord();
        }
        tx.commit();
    }
    // Both tables go back to their first record, and the state no longer holds a job number.
    jobs.first();
    p.first();
    state.jobNumber = 0;
    return true;
}

qint64 copyJob(store::Database& db, store::Prompter& prompter, orders::JobState& state, qint64 source,
               const CopySteps& steps) {
    // Returns 0 when the copy is declined or the source job is missing; otherwise it returns the
    // new job number.
    if (!prompter.ask(QStringLiteral("Auftrag %1 kopieren ?").arg(source))) return 0;
    dbf::Table& jobs = db.openTable(store::handles::jobs);
    dbf::Table& p = db.openTable(store::handles::positions);
    dbf::Table& titles = db.openTable(store::handles::titles);
    dbf::Table& lines = db.openTable(store::handles::measureLines);
    dbf::Table& lines2 = db.openTable(store::handles::measureTexts);
    for (dbf::Table* t : {&jobs, &p, &titles, &lines, &lines2})
        if (t->editing()) t->post();
    if (!jobs.locate(store::jobs::NR, source)) return 0;

    store::Transaction tx(db);
    // An empty title mark is stored as the "no" value, so the copy always carries an explicit
    // mode.
    QString titleMark = jobs.text(store::jobs::TITEL);
    if (titleMark.isEmpty()) titleMark = text::yesNo(false);
    // The source's amounts are carried first. writeJobTotals below replaces them only when the
    // copied positions sum to a positive amount.
    const double gBetrag = jobs.number(store::jobs::G_BETRAG), gEk = jobs.number(store::jobs::G_EK);
    const QStringList headTexts{store::jobs::MWST, store::jobs::OBJEKT, store::jobs::LIEF,
                                store::jobs::ZA_BED, store::jobs::ZU_TEXT};
    QStringList headValues;
    for (const QString& f : headTexts)
        headValues << jobs.text(f);
    const qint64 measured = jobs.integer(store::jobs::AUFMASS);

    store::MasterData master(db);
    const qint64 target = master.takeJobNumber();
    jobs.append();
    jobs.setInteger(store::jobs::NR, target);
    jobs.setText(store::jobs::TITEL, titleMark);
    jobs.setNumber(store::jobs::G_BETRAG, gBetrag);
    jobs.setNumber(store::jobs::G_EK, gEk);
    for (int i = 0; i < headTexts.size(); ++i)
        jobs.setText(headTexts[i], headValues[i]);
    jobs.setInteger(store::jobs::AUFMASS, measured);
    jobs.post();
    // The new record's number is kept so the job can be found again after customerStep and the
    // loops below move the table.
    const int newRecord = jobs.recNo();
    state.jobNumber = target;

    // The callback may open the new job for edit; such a record is posted right after it returns.
    if (steps.customerStep) steps.customerStep(target);
    if (jobs.editing()) jobs.post();

    // Positions of the source in number order.
    p.selectOrder(QStringLiteral("POSNR"));
    p.setFiltered(false);
    p.setFilter(dbf::Filter::equals(store::positions::AUF_NR, source));
    p.setFiltered(true);
    std::vector<int> records;
    for (p.first(); !p.eof(); p.next())
        if (!p.isDeleted()) records.push_back(p.recNo());
    // The filter is switched off before records of the target job are appended, so the appends are
    // not filtered out.
    p.setFiltered(false);
    const bool titled = text::isYes(titleMark);
    const QStringList texts{store::positions::E_POS, store::positions::TEXT_NR, store::positions::TEXT,
                            store::positions::EINHEIT};
    const QStringList numbers{store::positions::MENGE,   store::positions::AW,      store::positions::MAT_EK,
                              store::positions::MAT_VK,  store::positions::LOHN_EK, store::positions::LOHN_VK,
                              store::positions::E_PREIS, store::positions::G_PREIS};
    int copied = 0;
    // The copy's totals are its own positions' (the source's yield is not carried over).
    orders::JobTotalsCounter totals(orders::TotalsVariant::DisplayEveryQuantity);
    for (int rec : records) {
        p.goTo(rec);
        const qint64 title = p.integer(store::positions::TIT_NR),
                     number = p.integer(store::positions::POSITION);
        QStringList tv;
        for (const QString& f : texts)
            tv << p.text(f);
        std::vector<double> nv;
        for (const QString& f : numbers)
            nv.push_back(p.number(f));
        p.append();
        p.setInteger(store::positions::AUF_NR, target);
        // An untitled copy gets title number 0 on every position.
        p.setInteger(store::positions::TIT_NR, titled ? title : 0);
        p.setInteger(store::positions::POSITION, number);
        for (int i = 0; i < texts.size(); ++i)
            p.setText(texts[i], tv[i]);
        for (int i = 0; i < numbers.size(); ++i)
            p.setNumber(numbers[i], nv[size_t(i)]);
        // Delivered is reset to 0, and the rest is set to the copied quantity, since nv[0] is
        // MENGE.
        p.setNumber(store::positions::GELIEFERT, 0);
        p.setNumber(store::positions::REST, nv[0]);
        p.post();
        // The totals are summed from each position as written.
        totals.add(orders::positionFigures(p));
        ++copied;
        // The callback gets the running count: 1 after the first position, 2 after the second, and
        // so on.
        if (steps.positionCopied) steps.positionCopied(copied);
    }

    if (titled) {
        std::vector<std::pair<qint64, QString>> copy;
        // The titles table is scanned unfiltered and matched on the job. Only titles with a number
        // above 0 and a text are copied. The list is gathered before appending, so the new titles
        // never meet the scan.
        for (titles.first(); !titles.eof(); titles.next())
            if (titles.integer(store::titles::AUF_NR) == source &&
                titles.integer(store::titles::TIT_NR) > 0 && !titles.text(store::titles::TIT_TEXT).isEmpty())
                copy.emplace_back(titles.integer(store::titles::TIT_NR),
                                  titles.text(store::titles::TIT_TEXT));
        for (const auto& [number, text] : copy) {
            titles.append();
            titles.setInteger(store::titles::AUF_NR, target);
            titles.setInteger(store::titles::TIT_NR, number);
            titles.setText(store::titles::TIT_TEXT, text);
            titles.post();
        }
    }
    // A sum of 0 or below leaves the carried G_BETRAG and G_EK in the new job.
    if (totals.totals().sum.isPositive()) {
        jobs.goTo(newRecord);
        orders::writeJobTotals(db, target, totals.totals());
    }

    // Measurement lines are copied only when AUFMASS is exactly 1.
    if (measured == 1) {
        struct LineCopy {
            qint64 title, position;
            QString ePos, text, unit, kind, sign;
            double quantity;
        };
        std::vector<LineCopy> copy;
        lines.setFiltered(false);
        lines.setFilter(dbf::Filter::equals(store::measureLines::AUF_NR, source));
        lines.setFiltered(true);
        // Only lines with a position above 0 and a measurement text are copied.
        for (lines.first(); !lines.eof(); lines.next())
            if (lines.integer(store::measureLines::POSITION) > 0 &&
                !lines.text(store::measureLines::AUFMASS).isEmpty())
                copy.push_back(
                    {lines.integer(store::measureLines::TITEL), lines.integer(store::measureLines::POSITION),
                     lines.text(store::measureLines::E_POS), lines.text(store::measureLines::AUFMASS),
                     lines.text(store::measureLines::ME), lines.text(store::measureLines::KZ),
                     lines.text(store::measureLines::POS_NEG), lines.number(store::measureLines::MENGE)});
        lines.setFiltered(false);
        for (const LineCopy& l : copy) {
            lines.append();
            lines.setInteger(store::measureLines::AUF_NR, target);
            lines.setInteger(store::measureLines::TITEL, l.title);
            lines.setInteger(store::measureLines::POSITION, l.position);
            lines.setText(store::measureLines::E_POS, l.ePos);
            lines.setText(store::measureLines::AUFMASS, l.text);
            lines.setNumber(store::measureLines::MENGE, l.quantity);
            lines.setText(store::measureLines::ME, l.unit);
            lines.setText(store::measureLines::KZ, l.kind);
            // The sign belongs to the line: without it the copied quantities would no longer add up.
            lines.setText(store::measureLines::POS_NEG, l.sign);
            lines.post();
        }
        // Measurement texts are scanned unfiltered, matching the source job; the same
        // gather-then-append order keeps the new records out of the scan.
        std::vector<std::tuple<qint64, qint64, QString, QString>> copy2;
        for (lines2.first(); !lines2.eof(); lines2.next())
            if (lines2.integer(store::measureTexts::AUF_NR) == source &&
                lines2.integer(store::measureTexts::POSITION) > 0 &&
                !lines2.text(store::measureTexts::POS_TEXT).isEmpty())
                copy2.emplace_back(
                    lines2.integer(store::measureTexts::TITEL), lines2.integer(store::measureTexts::POSITION),
                    lines2.text(store::measureTexts::E_POS), lines2.text(store::measureTexts::POS_TEXT));
        for (const auto& [title, position, ePos, text] : copy2) {
            lines2.append();
            lines2.setInteger(store::measureTexts::AUF_NR, target);
            lines2.setInteger(store::measureTexts::TITEL, title);
            lines2.setInteger(store::measureTexts::POSITION, position);
            lines2.setText(store::measureTexts::E_POS, ePos);
            lines2.setText(store::measureTexts::POS_TEXT, text);
            lines2.post();
        }
    }
    tx.commit();

    // Afterwards the positions are filtered on the new job, the jobs table stands on the copy, and
    // the state takes its title mode.
    p.setFilter(dbf::Filter::equals(store::positions::AUF_NR, target));
    p.setFiltered(true);
    p.first();
    jobs.goTo(newRecord);
    state.titleMode = titleMark;
    return target;
}

CopyCustomer::CopyCustomer(store::Database& db, store::Prompter& prompter, qint64 newJob)
    : db_(db), prompter_(prompter), job_(newJob) {}

std::vector<QStringList> CopyCustomer::list(const QString& text) {
    dbf::Table& k = db_.openTable(store::handles::customers);
    std::vector<QStringList> rows;
    // If no customer is found, the result is empty. Otherwise rows start at the record locate
    // finds and continue through the following ones, up to 50, with the record number in the last
    // column.
    if (!k.locate(store::customers::KUNDE, text.trimmed(), {true, false})) return rows;
    for (; !k.eof() && rows.size() < 50; k.next())
        rows.push_back({k.text(store::customers::KUNDE), k.text(store::customers::NAME1),
                        k.text(store::customers::PLZ), k.text(store::customers::ORT),
                        QString::number(k.recNo())});
    return rows;
}

bool CopyCustomer::searchLeft(const QString& text) {
    dbf::Table& k = db_.openTable(store::handles::customers);
    // Empty text, or no customer found, returns false without asking.
    if (text.trimmed().isEmpty() || !k.locate(store::customers::KUNDE, text.trimmed(), {false, true}))
        return false;
    return offer(text.trimmed());
}

bool CopyCustomer::rowClicked(const QString& key) {
    dbf::Table& k = db_.openTable(store::handles::customers);
    if (key.trimmed().isEmpty() || !k.locate(store::customers::KUNDE, key.trimmed(), {false, true}))
        return false;
    return offer(key.trimmed());
}

bool CopyCustomer::offer(const QString& key) {
    // After the question, the customers table must still stand on this key, compared
    // case-insensitively after trimming; otherwise nothing is written.
    if (!prompter_.ask(QStringLiteral("Kunde ") + key + QStringLiteral(" übernehmen ?"))) return false;
    dbf::Table& k = db_.openTable(store::handles::customers);
    if (k.text(store::customers::KUNDE).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    dbf::Table& jobs = db_.openTable(store::handles::jobs);
    // The job is located again only when the table stands on another number; if it is not found,
    // nothing is written.
    if (jobs.integer(store::jobs::NR) != job_ && !jobs.locate(store::jobs::NR, job_)) return false;
    store::MasterData master(db_);
    // The payment terms come from the master data, not from the customer.
    const QString terms = master.zahlung();
    jobs.edit();
    jobs.setText(store::jobs::ZA_BED, terms);
    jobs.setText(store::jobs::KUNDE, k.text(store::customers::KUNDE));
    jobs.setText(store::jobs::ANREDE, k.text(store::customers::ANREDE));
    jobs.setText(store::jobs::NAME, k.text(store::customers::NAME1));
    jobs.setText(store::jobs::L_NAME, k.text(store::customers::NAME1));
    // The address goes into the job's own fields and into the delivery address (L_...).
    const QString address[][3] = {{store::customers::STRASSE, store::jobs::STRASSE, store::jobs::L_STRASSE},
                                  {store::customers::PLZ, store::jobs::PLZ, store::jobs::L_PLZ},
                                  {store::customers::ORT, store::jobs::ORT, store::jobs::L_ORT}};
    for (const auto& [from, to, delivery] : address) {
        const QString v = k.text(from);
        jobs.setText(to, v);
        jobs.setText(delivery, v);
    }
    jobs.post();
    // Three display lines: name, street, and postal code with place. Trimming the joined third
    // line drops the space when one part is empty; for example, an empty code and place "X" give
    // "X".
    lines_ = {
        k.text(store::customers::NAME1).trimmed(), k.text(store::customers::STRASSE).trimmed(),
        (k.text(store::customers::PLZ).trimmed() + QLatin1Char(' ') + k.text(store::customers::ORT).trimmed())
            .trimmed()};
    taken_ = true;
    return true;
}

void CopyCustomer::confirm(bool measured, bool titled, bool noVat) {
    dbf::Table& jobs = db_.openTable(store::handles::jobs);
    // Sets AUFMASS to 1 or 0 and writes the two yes/no flags. If the job cannot be found, nothing
    // is changed.
    if (jobs.integer(store::jobs::NR) != job_ && !jobs.locate(store::jobs::NR, job_)) return;
    jobs.edit();
    jobs.setInteger(store::jobs::AUFMASS, measured ? 1 : 0);
    jobs.setText(store::jobs::TITEL, text::yesNo(titled));
    jobs.setText(store::jobs::MWST, text::yesNo(noVat));
    jobs.post();
}

} // namespace positions
