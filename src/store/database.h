#pragma once

#include "dbf/journal.h"
#include "dbf/table.h"
#include "store/catalogue.h"

#include <QString>
#include <map>
#include <memory>

namespace store {

// The data folder the program works on: the value of "--data DIR" when given, else the environment
// variable ORBANTIS_DATA, else the folder of the program file. The result is absolute, so a later
// change of the current directory does not move it.
QString resolveDataFolder(const QString& argvDataOption = QString());

// How a program uses a data folder. The desktop program, "demo" and the writing sub-commands write:
// they create missing tables and roll back a change a crash left unfinished. The reading
// sub-commands (and the program on a write-protected folder) only read: they open every file for
// reading, create nothing, write nothing beside the tables (no order caches, no lock file), share
// the tables a running program holds exclusively, and a missing table is an error that names it.
enum class Access { ReadWrite, ReadOnly };

// The tables of one data folder, one handle per table under the main window's handle names
// (Dbf1 ... Dbf9j, and "wgruppe" / "rgruppe" for the two DATANORM group tables). Every window of
// the program works through these handles.
class Database {
public:
    explicit Database(const QString& folder, Access access = Access::ReadWrite);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Rolls back a transaction a crash left unfinished, creates missing table files empty (the
    // master-data file with its one record) and the title index, and prepares every handle: its
    // file, exclusive use, named orders, index files and start order. The handles stay closed;
    // open() on a handle, openTable() or openAll() opens them.
    void open();
    // Opens one handle; nothing happens when it is open.
    dbf::Table& openTable(const QString& handle);
    void openAll();
    // Closes every handle and, outside a transaction, lets go of the folder (see dbf::FolderLock).
    void closeAll();

    QString folder() const { return folder_; }
    bool readOnly() const { return access_ == Access::ReadOnly; }
    // Path of a table file of the folder. An existing file whose name differs only in case (data
    // copied from a system that ignores case) is used as it is, so that no empty twin is created.
    QString filePath(const QString& fileName) const;
    // The folder's journal; taken up again after closeAll() let go of it.
    std::shared_ptr<dbf::Journal> journal();

    // Throws dbf::Error for an unknown handle name.
    dbf::Table& table(const QString& handle);
    const TableSpec& spec(const QString& handle) const;

    dbf::Table& kunden() { return table(handles::customers); }
    dbf::Table& auftrag() { return table(handles::jobs); }
    dbf::Table& material() { return table(handles::materials); }
    dbf::Table& position() { return table(handles::positions); }
    dbf::Table& rechnNr() { return table(handles::masterData); }
    dbf::Table& text() { return table(handles::serviceTexts); }
    dbf::Table& op() { return table(handles::openItems); }
    dbf::Table& titel() { return table(handles::titles); }
    dbf::Table& aufmass() { return table(handles::measureLines); }
    dbf::Table& aufmass2() { return table(handles::measureTexts); }
    dbf::Table& rechnung() { return table(handles::invoiceRegister); }
    dbf::Table& text2() { return table(handles::serviceTextMaterials); }
    dbf::Table& personal() { return table(handles::personnel); }
    dbf::Table& maschine() { return table(handles::machines); }
    dbf::Table& rapport() { return table(handles::dailyReports); }
    dbf::Table& kalkula() { return table(handles::postCalculations); }
    dbf::Table& rech01() { return table(handles::invoiceCopies); }
    dbf::Table& rech02() { return table(handles::invoiceCopyLines); }
    dbf::Table& rech03() { return table(handles::invoiceCopyTitles); }
    dbf::Table& wgruppe() { return table(handles::productGroups); }
    dbf::Table& rGruppe() { return table(handles::discountGroups); }

private:
    void createMissing(const TableSpec& spec);
    void ensureMasterRecord();
    void ensureIndexFiles(const TableSpec& spec);

    QString folder_;
    Access access_ = Access::ReadWrite;
    std::shared_ptr<dbf::Journal> journal_;
    std::map<QString, std::unique_ptr<dbf::Table>> tables_;
};

// All-or-nothing scope over every table of the data folder. Destroyed without commit(), it rolls
// back every change made since it began.
class Transaction {
public:
    explicit Transaction(Database& db) : tx_(db.journal()) {}
    // label names the change for the user, should a crash leave it to be undone at the next start
    // ("Die Buchung der Rechnung 322").
    Transaction(Database& db, const QString& label) : tx_(db.journal()) { describe(label); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() { tx_.commit(); }
    void describe(const QString& label) { tx_.journal().describe(label); }
    // A file this transaction creates beside the tables (a printout, an archive copy): undoing the
    // transaction removes it. Call before the file is written.
    void willCreate(const QString& path) { tx_.journal().willCreate(path); }

private:
    dbf::Transaction tx_;
};

} // namespace store
