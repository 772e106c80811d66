#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace dbf {
class Table;
}
namespace store {
class Database;
class Prompter;
} // namespace store

namespace dailyreports {

inline constexpr int dayRowLimit = 500;

// ART of a report line. Kind 4 (subcontracted work) is only evaluated; no window creates it.
enum class LineKind { Material = 1, Personnel = 2, Machine = 3 };

// The time kinds of a personnel line (ART2): Arbeitszeit, Rüstzeit, Wegezeit, Krank, Feiertag, Urlaub.
const QStringList& timeKinds();

// What the buttons and fields of the entry window allow in the entry's state.
struct Controls {
    bool newLine = false; // "&Neu"
    bool edit = false;    // "&Bearbeiten"
    bool save = false;    // "&Speichern"
    bool remove = false;  // "&Löschen"
    bool choices = false; // the two kind choices and the search button of the entry row
    bool fields = false;  // the fields bound to the line (Text, Menge, E-Preis, Tit., Pos.)
    bool head = false;    // the list, the date and the job field
    bool operator==(const Controls&) const = default;
};

// The logic of window TForm43 "Tagesrapport erfassen" on the main handle of RAPPORT.DBF (Dbf9f),
// filtered to the chosen job while the window is open.
//
// The hours of personnel and machine lines are a running balance on PERSONAL.dbf (ZEIT) and
// MASCHINE.DBF (NUTZ_STD): saving a new line adds its quantity, saving a changed line takes the
// quantity it had back from the employee or machine it had and adds the new one, deleting a line
// takes its quantity back. Each save and delete is one transaction over the line and the hours.
class ReportEntry {
public:
    enum class State {
        NoJob,    // no job chosen, or a number without a job
        Browsing, // the day of a job is listed
        Chosen,   // a list row was clicked: its line is current
        Starting, // "&Neu" was pressed, no line taken yet
        New,      // a new line was taken from a number or a picker and is being completed
        Editing,  // "&Bearbeiten" on a chosen line
    };

    ReportEntry(store::Database& db, store::Prompter& prompter, const QDate& today);
    ~ReportEntry();
    ReportEntry(const ReportEntry&) = delete;
    ReportEntry& operator=(const ReportEntry&) = delete;

    State state() const { return state_; }
    Controls controls() const;
    qint64 job() const { return job_; }
    QDate day() const { return day_; }
    QString customer() const { return customer_; }
    // The line the bound fields show: the chosen one or the one being entered; 0 when none.
    int lineRecord() const { return line_; }
    // The main handle of RAPPORT.DBF, for the bound fields.
    dbf::Table& lines();

    // Leaving "Auftrag:" (or the job search): the job and its customer; false when there is no job
    // with this number (the customer and the list are then empty). Refused while a line is entered.
    bool chooseJob(qint64 number);
    // Leaving the date.
    void setDay(const QDate& day);
    // The job's lines of the day, in record order, at most dayRowLimit: "A", "A2",
    // "Mat-Nr / Pers.-Nr", "Text", "Menge", "E-Preis", "Tit", "Pos", record number.
    std::vector<QStringList> rows();

    // "&Neu".
    void startNew();
    // Leaving "Material-/Pers.-Nr." with the kind chosen: takes the material, employee or machine
    // into the line being entered (a new line the first time, the same line after that).
    // Material: the record with exactly this number, or else the first whose number begins with it.
    enum class Taken { Yes, NotFound, Empty, NotEntering };
    Taken numberLeft(LineKind kind, const QString& number);
    // A picker's "Übernahme": the material, employee or machine with this record number.
    Taken takeRecord(LineKind kind, int record);
    // A click on a list row.
    bool chooseRow(int record);
    // "&Bearbeiten".
    void startEdit();
    // "&Speichern" with the kind and time kind chosen now. False (the message was shown) when a
    // personnel or machine line names no employee or machine of that number.
    bool save(LineKind kind, const QString& timeKind);
    // "&Löschen": asks; true when the line was deleted (and its hours taken back).
    bool remove();
    // Closing the window: a line being entered is dropped, the filter goes.
    void close();

    // The kind and number of the current line, for the entry row.
    LineKind lineKind();
    QString lineNumber();
    QString lineTimeKind();

private:
    struct Booked {
        int kind = 0;
        QString number;
        double quantity = 0;
    };
    dbf::Table& filtered();
    void dropPending();
    // Adds hours to the employee or machine of a booked line; false when there is none.
    bool addHours(const Booked& b, double factor);
    bool hasResource(int kind, const QString& number);
    Taken fill(LineKind kind, dbf::Table& source);

    store::Database& db_;
    store::Prompter& prompter_;
    State state_ = State::NoJob;
    qint64 job_ = 0;
    QDate day_;
    QString customer_;
    int line_ = 0;
    Booked before_; // what the line being edited had booked when the edit began
};

} // namespace dailyreports
