#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace store {
class Database;
}

namespace orders {

// The logic of window TForm2 "Auftrag suchen" and its customer picker TForm3 "Kunde suchen".
class JobSearch {
public:
    static constexpr int jobLimit = 200;
    static constexpr int positionLimit = 500;
    static constexpr int customerLimit = 200;

    explicit JobSearch(store::Database& db);

    // Leaving the search field of TForm2: the jobs of the customer whose key equals the text (any
    // letter case), newest first: "NR", "G-Betrag", "Angebot", "Auftrag", "Rechnung". Empty when the
    // customer file is empty or no key matches.
    std::vector<QStringList> jobsOf(const QString& text);
    // The positions list of a job: "Tit", "Pos", "Zu", "Text", "E-Preis". Without titles in position
    // order; with titles title by title from 1 to the job's highest title in TITEL.DBF, within a
    // title by position number.
    std::vector<QStringList> positionsOf(qint64 jobNumber);

    // TForm3: the customers from the first key that begins with the text (letters as typed): "KUNDE"
    // (the name), "PLZ", "ORT" and, when asked for, "STRASSE". Empty when no key begins with it.
    std::vector<QStringList> customersFrom(const QString& text, bool withStreet);
    // TForm3 "Übernehmen": the key of the last customer (in key order) whose name equals the trimmed
    // name; "" when there is none.
    QString keyOfName(const QString& name);

private:
    store::Database& db_;
};

} // namespace orders
