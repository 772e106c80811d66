/*
 * Tests the title logic of one job without widgets. Titles is opened for a job number and lists
 * only that job's titles, sorted by number. It removes titles by the number text after a yes/no
 * question, and it refuses to save a title numbered below one. The fixture seeds job 100 unsorted,
 * with a duplicate number 3, and job 200 with its own title 2, so sorting, duplicates and the
 * limit to one job can be checked.
 */
#include "customers/fixture.h"
#include "orders/titles.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "ui/qstring_printer.h"

#include <gtest/gtest.h>

using namespace orders;
using fixture::Folder;

namespace {

// Renders each row as "number text" so whole lists compare in one expectation.
QStringList listed(const std::vector<Titles::Row>& rows) {
    QStringList out;
    for (const auto& r : rows)
        out << QString("%1 %2").arg(r.number).arg(r.text);
    return out;
}

// Insertion order is not the listing order. The two titles numbered 3 keep their insertion order,
// "Bad" before "Bad doppelt".
struct TitledJobs : Folder {
    TitledJobs() {
        title(100, 3, "Bad");
        title(200, 2, "Fremd");
        title(100, 1, "Küche");
        title(100, 3, "Bad doppelt");
        title(100, 2, "Flur");
    }
};

} // namespace

TEST(Titles, ListsTheJobsTitlesByNumberAndDeletesOnlyThatNumberOfThatJob) {
    TitledJobs f;
    store::ScriptedPrompter p;
    Titles t(f.db, p, 100);
    EXPECT_EQ(listed(t.open()), QStringList({"1 Küche", "2 Flur", "3 Bad", "3 Bad doppelt"}));

    p.answer(true);
    // One question removes every title of this job numbered 3, here both rows.
    EXPECT_TRUE(t.remove("3"));
    EXPECT_EQ(p.questions(), QStringList({"Titel 3 löschen ?"}));
    EXPECT_EQ(listed(t.rows()), QStringList({"1 Küche", "2 Flur"}));
    p.answer(true);
    // The leading space is accepted: " 2" is read as number 2.
    EXPECT_TRUE(t.remove(" 2"));
    EXPECT_EQ(listed(t.rows()), QStringList({"1 Küche"}));
    EXPECT_EQ(listed(Titles(f.db, p, 200).rows()), QStringList({"2 Fremd"})); // another job keeps its title 2

    p.answer(false);
    EXPECT_FALSE(t.remove("1"));
    EXPECT_EQ(listed(t.rows()), QStringList({"1 Küche"}));

    // A row without a number: the conversion error, nothing deleted, no question.
    p.clear();
    // An empty number fails conversion: one error-icon entry, no question asked, nothing removed.
    EXPECT_FALSE(t.remove(""));
    ASSERT_EQ(p.entries().size(), 1u);
    EXPECT_EQ(p.entries()[0].icon, store::Icon::Error);
    EXPECT_EQ(listed(t.rows()), QStringList({"1 Küche"}));
}

TEST(Titles, SavingRefusesANumberBelowOneAndKeepsTheRecordOpen) {
    TitledJobs f;
    store::ScriptedPrompter p;
    // Job 300 has no titles, so edit() has nothing to change and returns false.
    Titles t(f.db, p, 300);
    t.open();
    EXPECT_FALSE(t.edit()); // no title of this job to change
    t.newTitle();
    dbf::Table& titel = f.db.titel();
    titel.setText(store::titles::TIT_TEXT, "Ohne Nummer");
    EXPECT_FALSE(t.save());
    EXPECT_EQ(p.notices(), QStringList({"Eingebe der Titel-Nr zwingend erforderlich. Geben Sie die Titel-Nr "
                                        "bitte ein..."}));
    // The refused save leaves the record in Insert state, so the number can still be typed and the
    // same record saved.
    EXPECT_EQ(titel.state(), dbf::State::Insert);
    titel.setInteger(store::titles::TIT_NR, 4);
    EXPECT_TRUE(t.save());
    EXPECT_EQ(titel.state(), dbf::State::Browse);
    EXPECT_EQ(listed(t.rows()), QStringList({"4 Ohne Nummer"}));

    // "&bearbeiten" changes the saved title.
    EXPECT_TRUE(t.edit());
    titel.setText(store::titles::TIT_TEXT, "Keller");
    EXPECT_TRUE(t.save());
    EXPECT_EQ(listed(t.rows()), QStringList({"4 Keller"}));
}
