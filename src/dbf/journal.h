#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace dbf {

class JournalImpl;

// What the rollback of a transaction that never finished undid, as found when the folder was opened.
struct Recovery {
    bool rolledBack = false; // old bytes were written back
    QString label;           // what the transaction was ("Die Buchung der Rechnung 322"), when it said
    QStringList removedFiles; // files it had created (printouts, archive copies), removed again
    // The sentence for the user: "Die Buchung der Rechnung 322 wurde nicht abgeschlossen und ist
    // zurückgenommen."
    QString message() const;
};

// The rollback journal of one data folder. Inside a transaction, before a byte of a table or memo
// file that existed when the transaction began is overwritten, the old bytes are written to the
// journal file and made durable; the length each file had is recorded as well, and so is every file
// the transaction creates beside the tables. A transaction is committed once its journal is void:
// the tables are on disk, then a void mark stands over the journal's magic and that is on disk too
// (removing the file afterwards is tidying up). A journal with its magic that is still there when the folder is
// next opened belongs to a transaction that never finished: recovery writes the old bytes back, cuts
// each file to its old length and removes the files the transaction created, so the tables show the
// state from before that transaction.
class Journal {
public:
    // The one journal of the folder in this process. A journal file left over from a crash is
    // rolled back here, before any table of the folder is read. With readOnly (the reading
    // sub-commands) nothing is written: a leftover journal is an error instead, and no lock file is
    // created where there is none.
    static std::shared_ptr<Journal> forDirectory(const QString& directory, bool readOnly = false);
    // Rolls back a leftover journal file of the folder, if there is one. Returns whether it did.
    static bool recover(const QString& directory);
    static QString fileName(); // name of the journal file inside the folder

    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Transactions nest: only the outermost commit writes, any rollback undoes the outermost one.
    void begin();
    void commit();
    void rollback();
    bool active() const;
    QString directory() const;
    // Names the running transaction for the user, should it have to be undone after a crash.
    void describe(const QString& label);
    // Announces a file (a path inside the folder) that the running transaction is about to create:
    // undoing the transaction removes it again. Durable when this returns.
    void willCreate(const QString& path);
    // What was undone when the folder was opened in this process (rolledBack false when nothing).
    const Recovery& recovery() const;

    JournalImpl& impl() { return *impl_; }

private:
    Journal(const QString& directory, bool readOnly);
    std::unique_ptr<JournalImpl> impl_;
};

// All-or-nothing scope over every table of one folder. Destroyed without commit(), it rolls back.
class Transaction {
public:
    explicit Transaction(std::shared_ptr<Journal> journal);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    Journal& journal() { return *journal_; }

private:
    std::shared_ptr<Journal> journal_;
    bool done_ = false;
};

} // namespace dbf
