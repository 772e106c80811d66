/*
 * Checks the static table catalogue. Each expected handle must resolve to a spec with the exact
 * file name, level and exclusive flag, and lookup by file name must ignore case. Field descriptors
 * are checked against dBase width rules, selected fields the program relies on against fixed types
 * and widths, and fields copied between tables against each other's widths. Order keys may name
 * only existing fields; keyFieldNames pulls the identifiers out of each key expression. Finally
 * every spec is created as a real table, read back, given its orders and one empty record, to show
 * each key builds.
 */
#include "store/catalogue.h"
#include "support/tempdir.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

using namespace store;
using dbf::FieldType;

namespace {

// Identifiers must start with a letter or underscore, so numbers and operators are skipped. The
// function names UPPER, STR and DTOS are dropped, so "UPPER(NAME)+DTOS(DAT)" gives NAME and DAT.
QStringList keyFieldNames(const QString& key) {
    static const QRegularExpression identifier(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    QStringList names;
    auto it = identifier.globalMatch(key);
    while (it.hasNext()) {
        const QString n = it.next().captured().toUpper();
        if (n != QLatin1String("UPPER") && n != QLatin1String("STR") && n != QLatin1String("DTOS"))
            names << n;
    }
    return names;
}

} // namespace

TEST(Catalogue, HoldsEveryTableUnderItsHandleFileNameLevelAndUse) {
    struct Expected {
        const char* handle;
        const char* file;
        int level;
        bool exclusive;
    };
    const Expected expected[] = {
        {"Dbf1", "KUNDEN.DBF", 4, false},      {"Dbf2", "AUFTRAG.DBF", 3, false},
        {"Dbf3", "MATERIAL.DBF", 4, true},     {"Dbf4", "POSITION.DBF", 3, true},
        {"Dbf5", "RECHN_NR.DBF", 3, false},    {"Dbf6", "TEXT.DBF", 3, false},
        {"Dbf7", "OP.DBF", 4, false},          {"Dbf8", "TITEL.DBF", 3, false},
        {"Dbf9", "AUFMASS.DBF", 4, false},     {"Dbf9a", "AUFMASS2.dbf", 4, false},
        {"Dbf9b", "RECHNUNG.DBF", 4, false},   {"Dbf9c", "TEXT2.DBF", 4, false},
        {"Dbf9d", "PERSONAL.dbf", 4, false},   {"Dbf9e", "MASCHINE.DBF", 4, false},
        {"Dbf9f", "RAPPORT.DBF", 3, false},    {"Dbf9g", "KALKULA.dbf", 4, false},
        {"Dbf9h", "RECH01.dbf", 4, false},     {"Dbf9i", "RECH02.dbf", 4, false},
        {"Dbf9j", "RECH03.DBF", 4, false},     {"wgruppe", "wgruppe.dbf", 4, false},
        {"rgruppe", "R_GRUPPE.dbf", 4, false}, {"erechnung", "E_RECH.DBF", 4, false},
        {"archiv", "ARCHIV.DBF", 4, false},    {"aendlog", "AENDLOG.DBF", 4, false},
        {"zahlung", "ZAHLUNG.DBF", 4, false},
        {"sicherung", "SICHER.DBF", 4, false},
    };
    // The size check catches any table in the catalogue that the list below would miss.
    ASSERT_EQ(catalogue().size(), std::size(expected));
    QSet<QString> handles, files;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.handle);
        const TableSpec* s = specByHandle(QString::fromLatin1(e.handle));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->fileName, QString::fromLatin1(e.file)); // exact case
        EXPECT_EQ(int(s->level), e.level);
        EXPECT_EQ(s->exclusive, e.exclusive);
        // The lower-cased file name finds the same spec, so lookup by file name ignores case.
        EXPECT_EQ(specByFileName(QString::fromLatin1(e.file).toLower()), s);
        handles.insert(s->handle);
        // File names are upper-cased before insertion, so two names that differ only in case
        // collide. Set sizes equal to the catalogue size then show that handles and file names are
        // unique.
        files.insert(s->fileName.toUpper());
    }
    EXPECT_EQ(handles.size(), int(catalogue().size()));
    EXPECT_EQ(files.size(), int(catalogue().size()));
    // An unknown handle or file name gives nullptr rather than an error.
    EXPECT_EQ(specByHandle(QStringLiteral("Dbf10")), nullptr);
    EXPECT_EQ(specByFileName(QStringLiteral("NIX.DBF")), nullptr);
}

TEST(Catalogue, FieldDescriptorsAreValidDBaseFields) {
    for (const auto& spec : catalogue()) {
        SCOPED_TRACE(spec.fileName.toStdString());
        QSet<QString> names;
        for (const auto& f : spec.fields) {
            SCOPED_TRACE(f.name.toStdString());
            // A name is upper case, starts with a letter and has at most ten characters in all.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z][A-Z0-9_]{0,9}$")).match(f.name).hasMatch());
            EXPECT_FALSE(names.contains(f.name));
            names.insert(f.name);
            switch (f.type) {
            case FieldType::Character:
                EXPECT_GE(f.width, 1);
                EXPECT_LE(f.width, 254);
                break;
            case FieldType::Numeric:
                EXPECT_LE(f.width, 20);
                // Amounts and quantities keep at least six decimals; integers none.
                EXPECT_TRUE(f.decimals == 0 || (f.decimals >= 6 && f.width - f.decimals >= 10)) << f.width;
                break;
            case FieldType::Date:
                EXPECT_EQ(f.width, 8);
                break;
            case FieldType::Logical:
                EXPECT_EQ(f.width, 1);
                break;
            case FieldType::Memo:
                EXPECT_EQ(f.width, 10);
                break;
            case FieldType::Float:
                // Float is a valid FieldType, but reaching this case fails the test.
                ADD_FAILURE() << "no float fields in the catalogue";
                break;
            }
        }
    }
}

TEST(Catalogue, FieldsTheProgramReliesOn) {
    struct Expected {
        const char* file;
        const char* field;
        FieldType type;
        int width; // 0: any
        int decimals;
    };
    const Expected expected[] = {
        {"TITEL.DBF", "TIT_NR", FieldType::Numeric, 2, 0},
        {"TITEL.DBF", "TIT_TEXT", FieldType::Character, 40, 0},
        {"RECH03.DBF", "TIT_TEXT", FieldType::Character, 40, 0},
        {"RECH02.dbf", "TEXT_K", FieldType::Character, 40, 0},
        {"POSITION.DBF", "TEXT", FieldType::Memo, 10, 0},
        {"MATERIAL.DBF", "TEXT_M", FieldType::Memo, 10, 0},
        {"TEXT.DBF", "TEXT2", FieldType::Memo, 10, 0},
        {"RECH02.dbf", "TEXT", FieldType::Memo, 10, 0},
        {"RECHN_NR.DBF", "MAHN1", FieldType::Memo, 10, 0},
        {"RECHN_NR.DBF", "BB", FieldType::Logical, 1, 0},
        {"RECHN_NR.DBF", "MWSTSATZ", FieldType::Numeric, 0, 6},
        {"POSITION.DBF", "MENGE", FieldType::Numeric, 0, 6},
        {"POSITION.DBF", "E_PREIS", FieldType::Numeric, 0, 6},
        {"AUFTRAG.DBF", "G_BETRAG", FieldType::Numeric, 0, 6},
        {"AUFTRAG.DBF", "AUFMASS", FieldType::Numeric, 0, 0},
        {"AUFTRAG.DBF", "RE_DAT", FieldType::Date, 8, 0},
        {"OP.DBF", "LMAHN", FieldType::Date, 8, 0},
        {"KUNDEN.DBF", "LETZTER_UM", FieldType::Date, 8, 0},
        {"RAPPORT.DBF", "ART", FieldType::Numeric, 0, 0},
        {"RAPPORT.DBF", "ART2", FieldType::Character, 1, 0},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(std::string(e.file) + " " + e.field);
        const TableSpec* s = specByFileName(QString::fromLatin1(e.file));
        ASSERT_NE(s, nullptr);
        const dbf::FieldDef* f = s->field(QString::fromLatin1(e.field));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, e.type);
        // An expected width of 0 skips the width check and pins only the decimals; MWSTSATZ, for
        // example, must have six.
        if (e.width) {
            EXPECT_EQ(f->width, e.width);
        }
        EXPECT_EQ(f->decimals, e.decimals);
    }
    // Values copied from one table into another fit: job numbers, customer keys, article numbers.
    auto width = [](const char* file, const char* field) {
        return specByFileName(QString::fromLatin1(file))->field(QString::fromLatin1(field))->width;
    };
    // Job numbers and customer keys must match in width exactly. The LE checks further down only
    // require the second field to be at least as wide as the first.
    EXPECT_EQ(width("AUFTRAG.DBF", "NR"), width("POSITION.DBF", "AUF_NR"));
    EXPECT_EQ(width("AUFTRAG.DBF", "NR"), width("RECHNUNG.DBF", "AUFTRAG"));
    EXPECT_EQ(width("RECHN_NR.DBF", "AUFNR"), width("AUFTRAG.DBF", "NR"));
    EXPECT_EQ(width("RECHN_NR.DBF", "RECHNR"), width("RECH03.DBF", "AUF_NR"));
    EXPECT_EQ(width("KUNDEN.DBF", "KUNDE"), width("OP.DBF", "KUNDE"));
    EXPECT_LE(width("MATERIAL.DBF", "MAT_NR"), width("POSITION.DBF", "TEXT_NR"));
    EXPECT_LE(width("TEXT.DBF", "TEXT_NR"), width("POSITION.DBF", "TEXT_NR"));
    EXPECT_LE(width("RECHN_NR.DBF", "ZAHLUNG"), width("AUFTRAG.DBF", "ZA_BED"));
    EXPECT_LE(width("AUFTRAG.DBF", "AUSFUEHR"), width("RECH01.dbf", "AUSFUEHR"));
    EXPECT_LE(width("AUFTRAG.DBF", "L_NAME"), width("RECH01.dbf", "NAME"));
}

TEST(Catalogue, OrdersNameExistingFieldsAndRecordOrderNamesAreNotDefined) {
    for (const auto& spec : catalogue()) {
        for (const auto& order : spec.orders) {
            SCOPED_TRACE((spec.fileName + " " + order.name).toStdString());
            // Each key must name at least one field, and each field it names must exist in that
            // spec.
            const QStringList names = keyFieldNames(order.key);
            EXPECT_FALSE(names.isEmpty());
            for (const auto& n : names)
                EXPECT_NE(spec.field(n), nullptr) << n.toStdString();
        }
    }
    auto orderNames = [](const char* file) {
        QStringList names;
        for (const auto& o : specByFileName(QString::fromLatin1(file))->orders)
            names << o.name;
        return names;
    };
    EXPECT_EQ(orderNames("KUNDEN.DBF"), QStringList({"KUNDE"}));
    EXPECT_EQ(orderNames("AUFTRAG.DBF"), QStringList({"AUFTR_NR", "KW", "AUFDAT"}));
    EXPECT_EQ(orderNames("MATERIAL.DBF"), QStringList({"MATNR", "MATSUCH", "MATTEXT", "SUCHWORT", "MAT_NR"}));
    // Order names are compared in sequence, including one that contains a semicolon.
    EXPECT_EQ(orderNames("POSITION.DBF"), QStringList({"POSNR", "POSTIT", "TIT_NR", "TIT_NR;POS"}));
    EXPECT_EQ(orderNames("TEXT.DBF"), QStringList({"TEXTNR", "SUCHTEXT"}));
    EXPECT_EQ(orderNames("OP.DBF"), QStringList({"OP"}));
    EXPECT_TRUE(orderNames("TEXT2.DBF").isEmpty());
    EXPECT_TRUE(orderNames("RECHN_NR.DBF").isEmpty());
    // TITEL.DBF lists exactly one index file by name.
    EXPECT_EQ(specByFileName(QStringLiteral("TITEL.DBF"))->indexFiles, QStringList({"TITNR.NDX"}));
}

TEST(Catalogue, EveryTableIsCreatedAndReadBackWithItsFieldsAndOrders) {
    testsupport::TempDir dir;
    for (const auto& spec : catalogue()) {
        SCOPED_TRACE(spec.fileName.toStdString());
        const QString path = dir.file(spec.fileName);
        // The entry-list check shows the file is created under the spec's name with its exact
        // case.
        dbf::Table::create(path, spec.fields, spec.level);
        ASSERT_TRUE(QDir(dir.path()).entryList().contains(spec.fileName));
        dbf::Table t(path);
        t.open();
        // Without a memo both levels write version byte 0x03, which reads as level 3.
        const bool memo = std::any_of(spec.fields.begin(), spec.fields.end(),
                                      [](const dbf::FieldDef& f) { return f.type == FieldType::Memo; });
        EXPECT_EQ(t.level(), memo ? spec.level : dbf::TableLevel::DBase3);
        EXPECT_EQ(t.recordCount(), 0);
        // Field count, then each field's name, type, width and decimals in order, must survive the
        // round trip through the file.
        ASSERT_EQ(t.fields().size(), spec.fields.size());
        for (size_t i = 0; i < spec.fields.size(); ++i) {
            EXPECT_EQ(t.fields()[i].name, spec.fields[i].name);
            EXPECT_EQ(t.fields()[i].type, spec.fields[i].type);
            EXPECT_EQ(t.fields()[i].width, spec.fields[i].width);
            EXPECT_EQ(t.fields()[i].decimals, spec.fields[i].decimals);
        }
        for (const auto& order : spec.orders)
            t.defineOrder(order.name, order.key);
        // One record through every order: the keys build on every field type they use.
        t.append();
        t.post();
        for (const auto& order : spec.orders) {
            t.selectOrder(order.name);
            // Selecting each order must make it current and still find the single record as record
            // 1.
            EXPECT_EQ(t.orderName(), order.name);
            t.first();
            EXPECT_EQ(t.recNo(), 1);
        }
        t.close();
    }
}
