#pragma once

#include <QString>

namespace dbf {
class Table;
}
namespace store {
class Database;
}
namespace store {
class Prompter;
}

namespace staff {

// The two small files of the firm's resources: employees (PERSONAL.dbf, handle Dbf9d) and
// machines (MASCHINE.DBF, handle Dbf9e). Both are kept the same way on their tab pages.
enum class StaffKind { Personnel, Machines };

// The handler logic of the pages "Personal" and "Maschinen", without any window.
class StaffFile {
public:
    StaffFile(store::Database& db, StaffKind kind);

    // The handle, opened when needed.
    dbf::Table& table();
    StaffKind kind() const { return kind_; }
    // The field whose text names a record in the delete question: NAME, or TEXT for a machine.
    QString nameField() const;
    // The number field, NR in both files.
    QString numberField() const;

    // The number proposed for a new record: the last record's NR + 1, 1 for an empty file. The
    // handle is left on the last record.
    qint64 proposedNumber();
    // "&Neu": appends a record in insert state with the proposed number and returns the number.
    qint64 startNew();
    // "&Bearbeiten": the current record goes into edit state.
    void startEdit();
    // "&Speichern".
    void save();
    // The question "&Löschen" asks: the record's name followed by " löschen ?".
    QString deleteQuestion();
    // "&Löschen": asks, and deletes the current record on "Ja". Returns whether it deleted.
    bool remove(store::Prompter& prompter);

private:
    store::Database& db_;
    StaffKind kind_;
};

} // namespace staff
