/*
 * Tests staff::StaffFile for both staff kinds, each case in a fresh database folder. Folder
 * appends and posts raw records straight into the table. A new StaffFile over the same database is
 * then asked for its proposed number, or made to start, save, edit or remove a record. The number
 * always goes into store::personnel::NR, while the name field depends on the kind. Removal goes
 * through a store::ScriptedPrompter: its preset answer decides the outcome, and the questions it
 * records are compared with the expected text.
 */
#include "../ui/qstring_printer.h"
#include "staff/stafffile.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace {

// Each Folder owns its own temporary directory, so every case starts from an empty database; db
// must be declared after dir because it is built from dir's path.
struct Folder {
    testsupport::TempDir dir;
    store::Database db{dir.path()};
    Folder() { db.open(); }
    // The name goes to personnel NAME or machines TEXT depending on kind. Posting at once makes
    // the record visible to any StaffFile opened later on the same database.
    void add(staff::StaffKind kind, qint64 number, const QString& name) {
        dbf::Table& t = staff::StaffFile(db, kind).table();
        t.append();
        t.setInteger(store::personnel::NR, number);
        t.setText(kind == staff::StaffKind::Personnel ? store::personnel::NAME : store::machines::TEXT, name);
        t.post();
    }
};

TEST(StaffFile, ProposesTheLastEnteredNumberPlusOne) {
    struct Case {
        std::vector<qint64> numbers; // in the order they were entered
        qint64 expected;
    };
    const Case cases[] = {
        {{}, 1},
        {{1, 2, 7}, 8},
        {{7, 1, 2}, 3}, // the record entered last counts, not the highest number
        {{4, 0}, 1},    // a record without a number counts as 0
    };
    // Every case runs once per kind in a new Folder, so numbers entered for one kind never reach
    // the other.
    for (auto kind : {staff::StaffKind::Personnel, staff::StaffKind::Machines}) {
        for (const auto& c : cases) {
            Folder f;
            for (qint64 n : c.numbers)
                f.add(kind, n, QStringLiteral("X"));
            staff::StaffFile file(f.db, kind);
            EXPECT_EQ(file.proposedNumber(), c.expected);
            // startNew returns the same number proposedNumber gave and leaves the table in Insert
            // state. The read of the last record after save shows that this number was already
            // written into the number field.
            EXPECT_EQ(file.startNew(), c.expected);
            EXPECT_EQ(file.table().state(), dbf::State::Insert);
            file.table().setText(file.nameField(), QStringLiteral("Neu"));
            file.save();
            // Save adds exactly one record; for example, three entered numbers give four records.
            EXPECT_EQ(file.table().recordCount(), int(c.numbers.size()) + 1);
            file.table().last();
            EXPECT_EQ(file.table().integer(file.numberField()), c.expected);
        }
    }
}

TEST(StaffFile, DeleteAsksWithTheNameAndDeletesOnlyOnYes) {
    struct Case {
        staff::StaffKind kind;
        const char* name;
    };
    const Case cases[] = {{staff::StaffKind::Personnel, "Brandt, Martin"},
                          {staff::StaffKind::Machines, "Minibagger 1,8 t"}};
    for (const auto& c : cases) {
        Folder f;
        f.add(c.kind, 1, QStringLiteral("Erster"));
        f.add(c.kind, 2, QString::fromUtf8(c.name));
        staff::StaffFile file(f.db, c.kind);
        file.table().last();
        store::ScriptedPrompter no;
        no.answer(false);
        // A false answer makes remove return false and keeps the current record. The single
        // question asked is the record's name followed by " löschen ?".
        EXPECT_FALSE(file.remove(no));
        EXPECT_EQ(no.questions(), QStringList{QString::fromUtf8(c.name) + QStringLiteral(" löschen ?")});
        EXPECT_FALSE(file.table().isDeleted());
        int visible = 0;
        // Walking from first to eof still counts both records, so the refused delete changed
        // nothing visible.
        for (file.table().first(); !file.table().eof(); file.table().next())
            ++visible;
        EXPECT_EQ(visible, 2);

        file.table().last();
        store::ScriptedPrompter yes;
        yes.answer(true);
        EXPECT_TRUE(file.remove(yes));
        visible = 0;
        QStringList left;
        // Only "Erster" is left, so the yes answer deleted the record under the cursor, which
        // last() had moved to the second one.
        for (file.table().first(); !file.table().eof(); file.table().next(), ++visible)
            left << file.table().text(file.nameField());
        EXPECT_EQ(left, QStringList{QStringLiteral("Erster")});
    }
}

TEST(StaffFile, EditAndSaveChangeTheCurrentRecord) {
    Folder f;
    f.add(staff::StaffKind::Personnel, 3, QStringLiteral("Yilmaz"));
    staff::StaffFile file(f.db, staff::StaffKind::Personnel);
    file.table().first();
    // startEdit puts the current record into Edit state, and save returns the table to Browse.
    file.startEdit();
    EXPECT_EQ(file.table().state(), dbf::State::Edit);
    file.table().setNumber(store::personnel::LOHN, 24.5);
    file.save();
    EXPECT_EQ(file.table().state(), dbf::State::Browse);
    // A second Database on the same folder reads LOHN back from the files, so the check holds only
    // if save posted the change.
    store::Database again(f.dir.path());
    again.open();
    dbf::Table& t = again.openTable(store::handles::personnel);
    t.first();
    EXPECT_DOUBLE_EQ(t.number(store::personnel::LOHN), 24.5);
}

} // namespace
