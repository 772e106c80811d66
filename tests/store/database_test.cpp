/*
 * Tests store::Database against a temporary folder. open() creates or reuses the table files
 * listed by catalogue(), while openTable and openAll open handles by their handle names and select
 * each table's start order. Closing a Database and opening another on the same folder shows what
 * actually reached the files. Further tests cover files laid out by other programs, file names in
 * another case, Transaction rollback and commit, and resolveDataFolder's choice between the
 * option, ORBANTIS_DATA and the program folder. Each test calls open() before using any table, and
 * Environment puts the process-wide directory and variable back after the DataFolder tests.
 */
#include "store/database.h"
#include "support/tempdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace store;

namespace {

// Restores the current directory and ORBANTIS_DATA when a test changed them.
class Environment {
public:
    // Records the variable's bytes and, separately, whether it was set at all, because qgetenv
    // gives an empty array both for an unset variable and for an empty one.
    Environment()
        : cwd_(QDir::currentPath()), data_(qgetenv("ORBANTIS_DATA")),
          hadData_(qEnvironmentVariableIsSet("ORBANTIS_DATA")) {}
    // An unset variable is removed again rather than set to empty, so later tests still take the
    // program-folder path.
    ~Environment() {
        QDir::setCurrent(cwd_);
        if (hadData_)
            qputenv("ORBANTIS_DATA", data_);
        else
            qunsetenv("ORBANTIS_DATA");
    }

private:
    QString cwd_;
    QByteArray data_;
    bool hadData_;
};

// Walks the handle from first to eof in its current order and builds keys "job/title". For
// example, AUF_NR 12 with TIT_NR 2 gives "12/2".
QStringList titleOrder(dbf::Table& t) {
    QStringList keys;
    for (t.first(); !t.eof(); t.next())
        keys << QStringLiteral("%1/%2")
                    .arg(t.integer(QStringLiteral("AUF_NR")))
                    .arg(t.integer(QStringLiteral("TIT_NR")));
    return keys;
}

} // namespace

// The first block opens an empty folder, and the later blocks reopen the same folder to show that
// nothing is created twice.
TEST(Database, OpeningAnEmptyFolderCreatesEveryTableAndTheMasterRecord) {
    testsupport::TempDir dir;
    {
        Database db(dir.path());
        db.open();
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        for (const auto& spec : catalogue()) {
            EXPECT_TRUE(files.contains(spec.fileName)) << spec.fileName.toStdString(); // exact spelling
            // open() creates the files but leaves every handle closed. The exclusive flag of each
            // handle comes from its catalogue entry.
            EXPECT_FALSE(db.table(spec.handle).isOpen()) << spec.handle.toStdString();
            EXPECT_EQ(db.table(spec.handle).exclusive(), spec.exclusive);
        }
        // The title index is a separate file created next to the tables.
        EXPECT_TRUE(files.contains(QStringLiteral("TITNR.NDX")));

        // The master file holds exactly one seeded record: VAT rate 19, both counters "0", and
        // blank text fields.
        dbf::Table& m = db.openTable(QStringLiteral("Dbf5"));
        EXPECT_EQ(m.recordCount(), 1);
        m.first();
        EXPECT_EQ(m.number(QStringLiteral("MWSTSATZ")), 19.0);
        EXPECT_EQ(m.text(QStringLiteral("AUFNR")), QStringLiteral("0"));
        EXPECT_EQ(m.text(QStringLiteral("RECHNR")), QStringLiteral("0"));
        EXPECT_EQ(m.text(QStringLiteral("FIRMA")), QString());
        EXPECT_EQ(m.text(QStringLiteral("MAHN1")), QString());
        EXPECT_EQ(m.number(QStringLiteral("LOHN")), 0.0);

        // openAll opens every catalogue table and sets the start orders checked below.
        db.openAll();
        for (const auto& spec : catalogue())
            EXPECT_TRUE(db.table(spec.handle).isOpen()) << spec.handle.toStdString();
        // Start orders of the main window.
        EXPECT_EQ(db.kunden().orderName(), QStringLiteral("KUNDE"));
        EXPECT_EQ(db.material().orderName(), QStringLiteral("MATNR"));
        EXPECT_EQ(db.position().orderName(), QStringLiteral("POSNR"));
        EXPECT_EQ(db.aufmass().orderName(), QStringLiteral("AUFMASS"));
        EXPECT_EQ(db.titel().orderName(), QStringLiteral("TITNR.NDX"));
        EXPECT_TRUE(db.auftrag().orderNames().contains(QStringLiteral("KW")));
        EXPECT_TRUE(db.text().orderNames().contains(QStringLiteral("TEXTNR")));
        // Names the tables do not hold give record order without an error.
        EXPECT_NO_THROW(db.material().selectOrder(QStringLiteral("MATNR.NDX")));
        EXPECT_NO_THROW(db.position().selectOrder(QStringLiteral("POSTNR")));
        EXPECT_NO_THROW(db.text().selectOrder(QStringLiteral("TEXTSUCH")));
        EXPECT_FALSE(db.material().orderNames().contains(QStringLiteral("MATNR.NDX")));
        EXPECT_FALSE(db.position().orderNames().contains(QStringLiteral("POSTNR")));
        EXPECT_FALSE(db.text().orderNames().contains(QStringLiteral("TEXTSUCH")));
        // A handle that is not in the catalogue throws dbf::Error.
        EXPECT_THROW(db.table(QStringLiteral("Dbf10")), dbf::Error);
    }
    // A second start finds everything in place: no second master record, no data lost.
    {
        // The Database ends with this block, so the third start reads the customer from the file
        // rather than from a live handle.
        Database db(dir.path());
        db.open();
        db.openTable(QStringLiteral("Dbf1"));
        db.kunden().append();
        db.kunden().setText(QStringLiteral("KUNDE"), QStringLiteral("MÜLLER"));
        db.kunden().post();
    }
    {
        Database db(dir.path());
        db.open();
        // Still one master record, so open() does not seed a second one when the first exists.
        EXPECT_EQ(db.openTable(QStringLiteral("Dbf5")).recordCount(), 1);
        dbf::Table& k = db.openTable(QStringLiteral("Dbf1"));
        EXPECT_EQ(k.recordCount(), 1);
        k.first();
        EXPECT_EQ(k.text(QStringLiteral("KUNDE")), QStringLiteral("MÜLLER"));
    }
}

// The rows go in unsorted. The expected keys put 3 before 12 before 100 and title 1 before 10, so
// the index compares numbers, not text.
TEST(Database, TitleIndexFileOrdersByJobAndTitle) {
    testsupport::TempDir dir;
    Database db(dir.path());
    db.open();
    dbf::Table& t = db.openTable(QStringLiteral("Dbf8"));
    const int rows[][2] = {{12, 2}, {3, 1}, {12, 1}, {100, 1}, {3, 10}};
    for (const auto& r : rows) {
        t.append();
        t.setInteger(QStringLiteral("AUF_NR"), r[0]);
        t.setInteger(QStringLiteral("TIT_NR"), r[1]);
        t.post();
    }
    t.selectOrder(QStringLiteral("TITNR.NDX"));
    EXPECT_EQ(titleOrder(t), QStringList({"3/1", "3/10", "12/1", "12/2", "100/1"}));
    // Closes all handles before the second Database opens the same files.
    db.closeAll();

    // The next start opens the index file by name again.
    Database again(dir.path());
    again.open();
    dbf::Table& t2 = again.openTable(QStringLiteral("Dbf8"));
    // Opening Dbf8 again selects the index file as its start order, and the order survives the
    // restart.
    EXPECT_EQ(t2.orderName(), QStringLiteral("TITNR.NDX"));
    EXPECT_EQ(titleOrder(t2), QStringList({"3/1", "3/10", "12/1", "12/2", "100/1"}));
}

// The master file exists with the right fields but no record, so open() adds the record with VAT
// rate 19.
TEST(Database, MasterFileWithoutRecordGetsOne) {
    testsupport::TempDir dir;
    dbf::Table::create(dir.file(QStringLiteral("RECHN_NR.DBF")), specByHandle(QStringLiteral("Dbf5"))->fields,
                       dbf::TableLevel::DBase3);
    Database db(dir.path());
    db.open();
    dbf::Table& m = db.openTable(QStringLiteral("Dbf5"));
    EXPECT_EQ(m.recordCount(), 1);
    EXPECT_EQ(m.number(QStringLiteral("MWSTSATZ")), 19.0);
}

TEST(Database, TablesWrittenWithOtherWidthsOpenAndWork) {
    testsupport::TempDir dir;
    // A customer file and a position file as another program laid them out: other widths, other
    // field order, a field of its own, and a key field missing from one of them.
    dbf::Table::create(dir.file(QStringLiteral("KUNDEN.DBF")),
                       {dbf::charField("NAME1", 25), dbf::charField("KUNDE", 8),
                        dbf::numField("UMSATZ_DM", 12, 2), dbf::charField("EIGENES", 5),
                        dbf::charField("ORT", 20)},
                       dbf::TableLevel::DBase3);
    dbf::Table::create(dir.file(QStringLiteral("POSITION.DBF")),
                       {dbf::numField("AUF_NR", 5), dbf::numField("POSITION", 3), dbf::charField("TEXT", 200),
                        dbf::numField("MENGE", 10, 3), dbf::numField("E_PREIS", 12, 2)},
                       dbf::TableLevel::DBase3);
    {
        // A plain handle on the file, outside any Database; it closes at the end of the block
        // before the Database opens it.
        dbf::Table k(dir.file(QStringLiteral("KUNDEN.DBF")));
        k.open();
        for (const char* key : {"ZANDER", "ABEL", "MEIER"}) {
            k.append();
            k.setText(QStringLiteral("KUNDE"), QString::fromLatin1(key));
            k.setText(QStringLiteral("NAME1"), QStringLiteral("Firma ") + QString::fromLatin1(key));
            k.setNumber(QStringLiteral("UMSATZ_DM"), 1234.5);
            k.post();
        }
    }
    Database db(dir.path());
    db.open();
    db.openAll();

    dbf::Table& k = db.kunden();
    // Field 1 is KUNDE, and its width is 8 as written in the file.
    EXPECT_EQ(k.fields()[1].width, 8); // the file's own layout is read, never ours
    EXPECT_EQ(k.orderName(), QStringLiteral("KUNDE"));
    QStringList keys;
    for (k.first(); !k.eof(); k.next())
        keys << k.text(QStringLiteral("KUNDE"));
    // Written as ZANDER, ABEL, MEIER but walked in KUNDE order.
    EXPECT_EQ(keys, QStringList({"ABEL", "MEIER", "ZANDER"}));
    // With the option pair {true, true}, the lower-case prefix "mei" finds MEIER.
    ASSERT_TRUE(k.locate(QStringLiteral("KUNDE"), QStringLiteral("mei"), {true, true}));
    EXPECT_EQ(k.text(QStringLiteral("NAME1")), QStringLiteral("Firma MEIER"));
    EXPECT_EQ(k.number(QStringLiteral("UMSATZ_DM")), 1234.5);
    k.edit();
    k.setNumber(QStringLiteral("UMSATZ_DM"), 99.25);
    k.post();
    EXPECT_EQ(k.number(QStringLiteral("UMSATZ_DM")), 99.25);

    // POSITION.DBF lacks TIT_NR: POSTIT cannot exist there, and selecting it gives record order.
    dbf::Table& p = db.position();
    EXPECT_TRUE(p.orderNames().contains(QStringLiteral("POSNR")));
    EXPECT_FALSE(p.orderNames().contains(QStringLiteral("POSTIT")));
    // Position 2 is written before position 1, so record order and POSNR order differ.
    for (const auto& [position, text] : {std::pair{2, "Kabel verlegen"}, std::pair{1, "Dose setzen"}}) {
        p.append();
        p.setInteger(QStringLiteral("AUF_NR"), 7);
        p.setInteger(QStringLiteral("POSITION"), position);
        p.setText(QStringLiteral("TEXT"), QString::fromLatin1(text));
        p.setNumber(QStringLiteral("MENGE"), 12.5);
        p.post();
    }
    auto texts = [&p] {
        QStringList out;
        for (p.first(); !p.eof(); p.next())
            out << p.text(QStringLiteral("TEXT"));
        return out;
    };
    // The filter keeps both job-7 records and stays in force while the order changes below.
    p.setFilter(QStringLiteral("AUF_NR = 7"));
    p.setFiltered(true);
    EXPECT_EQ(texts(), QStringList({"Dose setzen", "Kabel verlegen"})); // POSNR
    p.selectOrder(QStringLiteral("POSTIT"));
    EXPECT_EQ(texts(), QStringList({"Kabel verlegen", "Dose setzen"})); // record order
    p.first();
    EXPECT_EQ(p.number(QStringLiteral("MENGE")), 12.5);
    // A value too wide for the file's narrower field is refused, not cut.
    p.edit();
    // AUF_NR is 5 wide in this file, and 123456 has six digits. cancel() then drops the open edit.
    EXPECT_THROW(p.setInteger(QStringLiteral("AUF_NR"), 123456), dbf::Error);
    p.cancel();
}

// The file exists only in lower case and as DBase4 with one record.
TEST(Database, ExistingFileWithOtherCaseIsUsedInsteadOfAnEmptyTwin) {
    testsupport::TempDir dir;
    dbf::Table::create(dir.file(QStringLiteral("kunden.dbf")), specByHandle(QStringLiteral("Dbf1"))->fields,
                       dbf::TableLevel::DBase4);
    {
        dbf::Table k(dir.file(QStringLiteral("kunden.dbf")));
        k.open();
        k.append();
        k.setText(QStringLiteral("KUNDE"), QStringLiteral("ALT"));
        k.post();
    }
    Database db(dir.path());
    db.open();
    // No upper-case twin is created; the existing lower-case file with its record is used.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("KUNDEN.DBF"))));
    EXPECT_EQ(db.openTable(QStringLiteral("Dbf1")).recordCount(), 1);
}

// The folder does not exist, and the error message must name it.
TEST(Database, MissingFolderIsAClearError) {
    testsupport::TempDir dir;
    Database db(dir.file(QStringLiteral("gibt-es-nicht")));
    try {
        db.open();
        FAIL() << "no error";
    } catch (const dbf::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("gibt-es-nicht"))) << e.what();
    }
}

TEST(Database, TransactionUndoesEveryTableWithoutCommit) {
    testsupport::TempDir dir;
    Database db(dir.path());
    db.open();
    db.openAll();
    {
        // The transaction is left without commit, so both the order and the position appended
        // inside it are gone afterwards.
        Transaction tx(db);
        db.auftrag().append();
        db.auftrag().setInteger(QStringLiteral("NR"), 1);
        db.auftrag().post();
        db.position().append();
        db.position().setInteger(QStringLiteral("AUF_NR"), 1);
        db.position().setText(QStringLiteral("TEXT"), QStringLiteral("Steckdose setzen"));
        db.position().post();
    }
    db.auftrag().first();
    EXPECT_TRUE(db.auftrag().eof());
    db.position().first();
    EXPECT_TRUE(db.position().eof());
    {
        // This time commit() keeps the order with NR 2.
        Transaction tx(db);
        db.auftrag().append();
        db.auftrag().setInteger(QStringLiteral("NR"), 2);
        db.auftrag().post();
        tx.commit();
    }
    db.closeAll();
    // A fresh Database shows that only the committed record reached the file.
    Database again(dir.path());
    again.open();
    dbf::Table& a = again.openTable(QStringLiteral("Dbf2"));
    a.first();
    ASSERT_FALSE(a.eof());
    EXPECT_EQ(a.integer(QStringLiteral("NR")), 2);
}

TEST(DataFolder, OptionThenEnvironmentThenProgramFolder) {
    Environment env;
    testsupport::TempDir a, b, elsewhere;
    const QString programFolder = QCoreApplication::applicationDirPath();

    qunsetenv("ORBANTIS_DATA");
    // An explicit argument wins and comes back as an absolute path.
    EXPECT_EQ(resolveDataFolder(a.path()), QDir(a.path()).absolutePath());
    // With no argument and no variable, the cleaned program folder is used.
    EXPECT_EQ(resolveDataFolder(), QDir::cleanPath(programFolder));
    qputenv("ORBANTIS_DATA", b.path().toLocal8Bit());
    EXPECT_EQ(resolveDataFolder(), QDir(b.path()).absolutePath());
    // The argument still wins over the variable.
    EXPECT_EQ(resolveDataFolder(a.path()), QDir(a.path()).absolutePath());

    // Started from another current directory: the program folder, not the current one.
    qunsetenv("ORBANTIS_DATA");
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    // A changed current directory does not move the default away from the program folder.
    EXPECT_EQ(resolveDataFolder(), QDir::cleanPath(programFolder));
    // A relative --data is taken from the directory the program was started in.
    QDir(elsewhere.path()).mkdir(QStringLiteral("daten"));
    // A relative argument is resolved against the current directory, giving elsewhere/daten.
    EXPECT_EQ(resolveDataFolder(QStringLiteral("daten")),
              QDir(elsewhere.path()).absoluteFilePath(QStringLiteral("daten")));
}

// The folder is resolved from "." while the current directory is the data folder. The result is
// absolute, so later changes of directory do not matter.
TEST(DataFolder, TablesAreFoundWhateverTheCurrentDirectory) {
    Environment env;
    testsupport::TempDir data, elsewhere;
    ASSERT_TRUE(QDir::setCurrent(data.path()));
    const QString folder = resolveDataFolder(QStringLiteral("."));
    {
        Database db(folder);
        db.open();
        dbf::Table& k = db.openTable(QStringLiteral("Dbf1"));
        k.append();
        k.setText(QStringLiteral("KUNDE"), QStringLiteral("BRANDT"));
        k.post();
    }
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    Database db(folder);
    db.open();
    dbf::Table& k = db.openTable(QStringLiteral("Dbf1"));
    ASSERT_EQ(k.recordCount(), 1);
    EXPECT_EQ(k.text(QStringLiteral("KUNDE")), QStringLiteral("BRANDT"));
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::Files).isEmpty()); // nothing created here
}
