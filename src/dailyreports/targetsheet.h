#pragma once

#include "report/pagemodel.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace store {
class Database;
class Prompter;
} // namespace store

namespace dailyreports {

inline constexpr int sheetPositionLimit = 500;

// Window TForm58 "Tagesrapport erfassen (Soll)": which employees, machines and materials are planned
// for a job on a day. The marks come from the job's report lines of that day and go back into
// them with "Drucken"; then the sheet TForm59 is printed for the site.
class TargetSheet {
public:
    struct Person {
        qint64 number = 0;
        QString name;
        double wage = 0;
        bool marked = false;
    };
    struct Machine {
        qint64 number = 0;
        QString text, plate;
        double rate = 0;
        bool marked = false;
    };
    struct Position {
        int title = 0, position = 0;
        QString text;
        double quantity = 0;
        std::optional<double> planned; // "Übernahme": empty, or the quantity planned for the day
    };

    // job 0 (or a number without a job) gives an empty sheet that refuses to write (valid() false).
    TargetSheet(store::Database& db, qint64 job, const QDate& day);

    bool valid() const { return valid_; }
    qint64 job() const { return job_; }
    QDate day() const { return day_; }
    QString customer() const { return customer_; }
    // Changing the date reads all three lists' marks again for the new day.
    void setDay(const QDate& day);

    const std::vector<Person>& people() const { return people_; }
    const std::vector<Machine>& machines() const { return machines_; }
    const std::vector<Position>& positions() const { return positions_; }

    void togglePerson(int index);
    void toggleMachine(int index);
    // A click on a material row: an empty "Übernahme" takes the position's quantity (returned, for
    // the field "Menge ändern:"); a filled one is emptied (nullopt).
    std::optional<double> clickPosition(int index);
    // Leaving "Menge ändern:"; 0 counts as empty.
    void setPlanned(int index, double quantity);

    // "Drucken", first part: the job's lines of the day follow the marks, in one transaction.
    // A marked employee or machine without a line gets one (quantity 0); an unmarked one loses its
    // lines that carry no hours yet, never lines with reported work. A position with a planned
    // quantity gets a material line (title, position, text) or its line's quantity changed; a
    // position without one loses its material line. False for a sheet without a job.
    bool apply();

private:
    void readMarks();

    store::Database& db_;
    qint64 job_ = 0;
    QDate day_;
    QString customer_;
    bool valid_ = false;
    std::vector<Person> people_;
    std::vector<Machine> machines_;
    std::vector<Position> positions_;
};

// The sheet TForm59 "Tages-Rapport" of a job and day from its report lines as they stand (up to 10
// employees, 10 machines, 15 materials). Empty when there is no such job.
report::PageModel layoutDaySheet(store::Database& db, qint64 job, const QDate& day);

} // namespace dailyreports
