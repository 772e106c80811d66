#pragma once

#include <QString>
#include <memory>

namespace dbf {

class JournalImpl;

// The rollback journal of one data folder. Inside a transaction, before a byte of a table or memo
// file that existed when the transaction began is overwritten, the old bytes are written to the
// journal file and made durable; the length each file had is recorded as well. Commit flushes the
// tables and removes the journal. A journal that is still there when the folder is next opened
// belongs to a transaction that never finished: recovery writes the old bytes back and cuts each
// file to its old length, so the tables show the state from before that transaction.
class Journal {
public:
    // The one journal of the folder in this process. A journal file left over from a crash is
    // rolled back here, before any table of the folder is read.
    static std::shared_ptr<Journal> forDirectory(const QString& directory);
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

    JournalImpl& impl() { return *impl_; }

private:
    explicit Journal(const QString& directory);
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

private:
    std::shared_ptr<Journal> journal_;
    bool done_ = false;
};

} // namespace dbf
