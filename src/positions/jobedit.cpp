#include "positions/jobedit.h"

#include "orders/jobtotals.h"
#include "positions/entry.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "text/cents.h"
#include "text/marks.h"
#include "store/prompter.h"

#include <QLocale>
#include <cmath>

namespace positions {

namespace {

const QString kAufNr = QStringLiteral("AUF_NR");

// Steps 4 to 6 of the repricing with factor f.
RepriceResult reprice(store::Database& db, store::Prompter& prompter, qint64 job, double f) {
    RepriceResult r;
    dbf::Table& jobs = db.openTable(QStringLiteral("Dbf2"));
    if (jobs.editing()) jobs.post();
    if (!jobs.locate(QStringLiteral("NR"), job)) return r;
    const bool titled = text::isYes(jobs.text(QStringLiteral("TITEL")));
    dbf::Table& p = db.openTable(QStringLiteral("Dbf4"));
    if (p.editing()) p.post();
    p.setFilter(dbf::Filter::equals(kAufNr, job));
    p.setFiltered(true);
    std::vector<int> records;
    for (p.first(); !p.eof(); p.next())
        if (!p.isDeleted()) records.push_back(p.recNo());
    double total = 0, cost = 0;
    store::Transaction tx(db);
    for (int rec : records) {
        p.goTo(rec);
        const double menge = p.number(QStringLiteral("MENGE"));
        if (menge == 0) continue;
        p.edit();
        const double ePreis = p.number(QStringLiteral("E_PREIS"));
        if (ePreis > 0) {
            const double rounded = text::roundCentsHalfUp(ePreis * f);
            p.setNumber(QStringLiteral("E_PREIS"), rounded);
            if (rounded * menge != 0) {
                p.setNumber(QStringLiteral("G_PREIS"), rounded * menge);
                total += rounded * menge;
            }
        }
        for (const char* field : {"LOHN_VK", "MAT_VK"}) {
            const double v = p.number(QString::fromLatin1(field));
            if (v > 0) p.setNumber(QString::fromLatin1(field), v * f);
        }
        const double lohnEk = p.number(QStringLiteral("LOHN_EK")), matEk = p.number(QStringLiteral("MAT_EK"));
        if (lohnEk > 0) cost += menge * lohnEk;
        if (matEk > 0) cost += menge * matEk;
        p.post();
    }
    orders::JobTotals totals;
    totals.sum = total;
    totals.cost = cost;
    totals.yield = total - cost;
    orders::writeJobTotals(db, job, totals);
    tx.commit();
    r.done = true;
    r.total = total;
    r.rows = positionRows(db, job, titled);
    if (!titled) prompter.notice(QStringLiteral("Kalkulation geändert!"));
    return r;
}

} // namespace

RepriceResult repriceByPercent(store::Database& db, store::Prompter& prompter, qint64 jobNumber, double markup,
                               double discount) {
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
    const double f = markup > 0 ? 1 + markup / 100 : 1 - discount / 100;
    return reprice(db, prompter, jobNumber, f);
}

RepriceResult repriceToTotal(store::Database& db, store::Prompter& prompter, qint64 jobNumber, double oldTotal,
                             double newTotal) {
    if (newTotal == 0) {
        prompter.notice(
            QStringLiteral("Sie haben keine neue Auftrags-Summe eingegeben, bitte korrigieren..."));
        return {};
    }
    const double oldValue = oldTotal > 0 ? oldTotal : 0;
    const double newValue = newTotal > 0 ? newTotal : 0;
    RepriceResult r;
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
    prompter.inform(QStringLiteral("Kalkulation geändert!"), store::Icon::Confirmation, store::Button::Ok);
    return r;
}

bool deleteJob(store::Database& db, store::Prompter& prompter, orders::JobState& state, qint64 jobNumber) {
    if (!prompter.askToDelete(QStringLiteral("Auftrag %1 löschen ?").arg(jobNumber))) return false;
    dbf::Table& jobs = db.openTable(QStringLiteral("Dbf2"));
    dbf::Table& p = db.openTable(QStringLiteral("Dbf4"));
    if (p.editing()) p.cancel();
    if (jobs.editing()) jobs.post();
    p.setFilter(dbf::Filter::equals(kAufNr, jobNumber));
    p.setFiltered(true);
    std::vector<int> records;
    for (p.first(); !p.eof(); p.next())
        records.push_back(p.recNo());
    {
        store::Transaction tx(db);
        if (jobs.locate(QStringLiteral("NR"), jobNumber)) jobs.deleteRecord();
        for (int rec : records) {
            p.goTo(rec);
            if (!p.isDeleted()) p.deleteRecord();
        }
        tx.commit();
    }
    jobs.first();
    p.first();
    state.jobNumber = 0;
    return true;
}

qint64 copyJob(store::Database& db, store::Prompter& prompter, orders::JobState& state, qint64 source,
               const CopySteps& steps) {
    if (!prompter.ask(QStringLiteral("Auftrag %1 kopieren ?").arg(source))) return 0;
    dbf::Table& jobs = db.openTable(QStringLiteral("Dbf2"));
    dbf::Table& p = db.openTable(QStringLiteral("Dbf4"));
    dbf::Table& titles = db.openTable(QStringLiteral("Dbf8"));
    dbf::Table& lines = db.openTable(QStringLiteral("Dbf9"));
    dbf::Table& lines2 = db.openTable(QStringLiteral("Dbf9a"));
    for (dbf::Table* t : {&jobs, &p, &titles, &lines, &lines2})
        if (t->editing()) t->post();
    if (!jobs.locate(QStringLiteral("NR"), source)) return 0;

    store::Transaction tx(db);
    QString titleMark = jobs.text(QStringLiteral("TITEL"));
    if (titleMark.isEmpty()) titleMark = text::yesNo(false);
    const double gBetrag = jobs.number(QStringLiteral("G_BETRAG")), gEk = jobs.number(QStringLiteral("G_EK"));
    const QStringList headTexts{QStringLiteral("MWST"), QStringLiteral("OBJEKT"), QStringLiteral("LIEF"),
                                QStringLiteral("ZA_BED"), QStringLiteral("ZU_TEXT")};
    QStringList headValues;
    for (const QString& f : headTexts)
        headValues << jobs.text(f);
    const qint64 measured = jobs.integer(QStringLiteral("AUFMASS"));

    store::MasterData master(db);
    const qint64 target = master.takeJobNumber();
    jobs.append();
    jobs.setInteger(QStringLiteral("NR"), target);
    jobs.setText(QStringLiteral("TITEL"), titleMark);
    jobs.setNumber(QStringLiteral("G_BETRAG"), gBetrag);
    jobs.setNumber(QStringLiteral("G_EK"), gEk);
    for (int i = 0; i < headTexts.size(); ++i)
        jobs.setText(headTexts[i], headValues[i]);
    jobs.setInteger(QStringLiteral("AUFMASS"), measured);
    jobs.post();
    const int newRecord = jobs.recNo();
    state.jobNumber = target;

    if (steps.customerStep) steps.customerStep(target);
    if (jobs.editing()) jobs.post();

    // Positions of the source in number order.
    p.selectOrder(QStringLiteral("POSNR"));
    p.setFiltered(false);
    p.setFilter(dbf::Filter::equals(kAufNr, source));
    p.setFiltered(true);
    std::vector<int> records;
    for (p.first(); !p.eof(); p.next())
        if (!p.isDeleted()) records.push_back(p.recNo());
    p.setFiltered(false);
    const bool titled = text::isYes(titleMark);
    const QStringList texts{QStringLiteral("E_POS"), QStringLiteral("TEXT_NR"), QStringLiteral("TEXT"),
                            QStringLiteral("EINHEIT")};
    const QStringList numbers{QStringLiteral("MENGE"),   QStringLiteral("AW"),      QStringLiteral("MAT_EK"),
                              QStringLiteral("MAT_VK"),  QStringLiteral("LOHN_EK"), QStringLiteral("LOHN_VK"),
                              QStringLiteral("E_PREIS"), QStringLiteral("G_PREIS")};
    int copied = 0;
    // The copy's totals are its own positions' (the source's yield is not carried over).
    orders::JobTotalsCounter totals(orders::TotalsVariant::DisplayEveryQuantity);
    for (int rec : records) {
        p.goTo(rec);
        const qint64 title = p.integer(QStringLiteral("TIT_NR")),
                     number = p.integer(QStringLiteral("POSITION"));
        QStringList tv;
        for (const QString& f : texts)
            tv << p.text(f);
        std::vector<double> nv;
        for (const QString& f : numbers)
            nv.push_back(p.number(f));
        p.append();
        p.setInteger(kAufNr, target);
        if (titled) p.setInteger(QStringLiteral("TIT_NR"), title);
        p.setInteger(QStringLiteral("POSITION"), number);
        for (int i = 0; i < texts.size(); ++i)
            p.setText(texts[i], tv[i]);
        for (int i = 0; i < numbers.size(); ++i)
            p.setNumber(numbers[i], nv[size_t(i)]);
        p.setNumber(QStringLiteral("GELIEFERT"), 0);
        p.setNumber(QStringLiteral("REST"), nv[0]);
        p.post();
        totals.add(orders::positionFigures(p));
        ++copied;
        if (steps.positionCopied) steps.positionCopied(copied);
    }

    if (titled) {
        std::vector<std::pair<qint64, QString>> copy;
        for (titles.first(); !titles.eof(); titles.next())
            if (titles.integer(kAufNr) == source && titles.integer(QStringLiteral("TIT_NR")) > 0 &&
                !titles.text(QStringLiteral("TIT_TEXT")).isEmpty())
                copy.emplace_back(titles.integer(QStringLiteral("TIT_NR")),
                                  titles.text(QStringLiteral("TIT_TEXT")));
        for (const auto& [number, text] : copy) {
            titles.append();
            titles.setInteger(kAufNr, target);
            titles.setInteger(QStringLiteral("TIT_NR"), number);
            titles.setText(QStringLiteral("TIT_TEXT"), text);
            titles.post();
        }
    }
    if (totals.totals().sum > 0) {
        jobs.goTo(newRecord);
        orders::writeJobTotals(db, target, totals.totals());
    }

    if (measured == 1) {
        struct LineCopy {
            qint64 title, position;
            QString ePos, text, unit, kind, sign;
            double quantity;
        };
        std::vector<LineCopy> copy;
        lines.setFiltered(false);
        lines.setFilter(dbf::Filter::equals(kAufNr, source));
        lines.setFiltered(true);
        for (lines.first(); !lines.eof(); lines.next())
            if (lines.integer(QStringLiteral("POSITION")) > 0 &&
                !lines.text(QStringLiteral("AUFMASS")).isEmpty())
                copy.push_back(
                    {lines.integer(QStringLiteral("TITEL")), lines.integer(QStringLiteral("POSITION")),
                     lines.text(QStringLiteral("E_POS")), lines.text(QStringLiteral("AUFMASS")),
                     lines.text(QStringLiteral("ME")), lines.text(QStringLiteral("KZ")),
                     lines.text(QStringLiteral("POS_NEG")), lines.number(QStringLiteral("MENGE"))});
        lines.setFiltered(false);
        for (const LineCopy& l : copy) {
            lines.append();
            lines.setInteger(kAufNr, target);
            lines.setInteger(QStringLiteral("TITEL"), l.title);
            lines.setInteger(QStringLiteral("POSITION"), l.position);
            lines.setText(QStringLiteral("E_POS"), l.ePos);
            lines.setText(QStringLiteral("AUFMASS"), l.text);
            lines.setNumber(QStringLiteral("MENGE"), l.quantity);
            lines.setText(QStringLiteral("ME"), l.unit);
            lines.setText(QStringLiteral("KZ"), l.kind);
            // The sign belongs to the line: without it the copied quantities would no longer add up.
            lines.setText(QStringLiteral("POS_NEG"), l.sign);
            lines.post();
        }
        std::vector<std::tuple<qint64, qint64, QString, QString>> copy2;
        for (lines2.first(); !lines2.eof(); lines2.next())
            if (lines2.integer(kAufNr) == source && lines2.integer(QStringLiteral("POSITION")) > 0 &&
                !lines2.text(QStringLiteral("POS_TEXT")).isEmpty())
                copy2.emplace_back(
                    lines2.integer(QStringLiteral("TITEL")), lines2.integer(QStringLiteral("POSITION")),
                    lines2.text(QStringLiteral("E_POS")), lines2.text(QStringLiteral("POS_TEXT")));
        for (const auto& [title, position, ePos, text] : copy2) {
            lines2.append();
            lines2.setInteger(kAufNr, target);
            lines2.setInteger(QStringLiteral("TITEL"), title);
            lines2.setInteger(QStringLiteral("POSITION"), position);
            lines2.setText(QStringLiteral("E_POS"), ePos);
            lines2.setText(QStringLiteral("POS_TEXT"), text);
            lines2.post();
        }
    }
    tx.commit();

    p.setFilter(dbf::Filter::equals(kAufNr, target));
    p.setFiltered(true);
    p.first();
    jobs.goTo(newRecord);
    state.titleMode = titleMark;
    return target;
}

CopyCustomer::CopyCustomer(store::Database& db, store::Prompter& prompter, qint64 newJob)
    : db_(db), prompter_(prompter), job_(newJob) {}

std::vector<QStringList> CopyCustomer::list(const QString& text) {
    dbf::Table& k = db_.openTable(QStringLiteral("Dbf1"));
    std::vector<QStringList> rows;
    if (!k.locate(QStringLiteral("KUNDE"), text.trimmed(), {true, false})) return rows;
    for (; !k.eof() && rows.size() < 50; k.next())
        rows.push_back({k.text(QStringLiteral("KUNDE")), k.text(QStringLiteral("NAME1")),
                        k.text(QStringLiteral("PLZ")), k.text(QStringLiteral("ORT")),
                        QString::number(k.recNo())});
    return rows;
}

bool CopyCustomer::searchLeft(const QString& text) {
    dbf::Table& k = db_.openTable(QStringLiteral("Dbf1"));
    if (text.trimmed().isEmpty() || !k.locate(QStringLiteral("KUNDE"), text.trimmed(), {false, true}))
        return false;
    return offer(text.trimmed());
}

bool CopyCustomer::rowClicked(const QString& key) {
    dbf::Table& k = db_.openTable(QStringLiteral("Dbf1"));
    if (key.trimmed().isEmpty() || !k.locate(QStringLiteral("KUNDE"), key.trimmed(), {false, true}))
        return false;
    return offer(key.trimmed());
}

bool CopyCustomer::offer(const QString& key) {
    if (!prompter_.ask(QStringLiteral("Kunde ") + key + QStringLiteral(" übernehmen ?"))) return false;
    dbf::Table& k = db_.openTable(QStringLiteral("Dbf1"));
    if (k.text(QStringLiteral("KUNDE")).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    dbf::Table& jobs = db_.openTable(QStringLiteral("Dbf2"));
    if (jobs.integer(QStringLiteral("NR")) != job_ && !jobs.locate(QStringLiteral("NR"), job_)) return false;
    store::MasterData master(db_);
    const QString terms = master.zahlung();
    jobs.edit();
    jobs.setText(QStringLiteral("ZA_BED"), terms);
    jobs.setText(QStringLiteral("KUNDE"), k.text(QStringLiteral("KUNDE")));
    jobs.setText(QStringLiteral("ANREDE"), k.text(QStringLiteral("ANREDE")));
    jobs.setText(QStringLiteral("NAME"), k.text(QStringLiteral("NAME1")));
    jobs.setText(QStringLiteral("L_NAME"), k.text(QStringLiteral("NAME1")));
    for (const char* f : {"STRASSE", "PLZ", "ORT"}) {
        const QString v = k.text(QString::fromLatin1(f));
        jobs.setText(QString::fromLatin1(f), v);
        jobs.setText(QStringLiteral("L_") + QString::fromLatin1(f), v);
    }
    jobs.post();
    lines_ = {
        k.text(QStringLiteral("NAME1")).trimmed(), k.text(QStringLiteral("STRASSE")).trimmed(),
        (k.text(QStringLiteral("PLZ")).trimmed() + QLatin1Char(' ') + k.text(QStringLiteral("ORT")).trimmed())
            .trimmed()};
    taken_ = true;
    return true;
}

void CopyCustomer::confirm(bool measured, bool titled, bool noVat) {
    dbf::Table& jobs = db_.openTable(QStringLiteral("Dbf2"));
    if (jobs.integer(QStringLiteral("NR")) != job_ && !jobs.locate(QStringLiteral("NR"), job_)) return;
    jobs.edit();
    jobs.setInteger(QStringLiteral("AUFMASS"), measured ? 1 : 0);
    jobs.setText(QStringLiteral("TITEL"), text::yesNo(titled));
    jobs.setText(QStringLiteral("MWST"), text::yesNo(noVat));
    jobs.post();
}

} // namespace positions
