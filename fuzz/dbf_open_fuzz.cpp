// Opens a table (with its memo file) from arbitrary bytes and reads every field of every record, also
// strictly, walks an order and a filter; checks the file and repairs it where it was cut, then reads
// the repaired table: any fault must come as dbf::Error, never as a crash or a hang.
#include "dbf/repair.h"
#include "dbf/table.h"
#include "fuzz_input.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
QString folder() {
    static QTemporaryDir dir(QDir::tempPath() + "/dbf-fuzz-XXXXXX");
    return dir.path();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}
} // namespace

void readAll(const QString& dbfPath, bool strict) {
    dbf::Table t(dbfPath);
    t.setStrict(strict);
    t.open();
    int seen = 0;
    for (t.first(); !t.eof() && seen < 2000; t.next(), ++seen)
        for (int i = 0; i < int(t.fields().size()); ++i) {
            (void)t.field(i).text();
            (void)t.field(i).isDamaged();
            (void)t.field(i).number();
            (void)t.field(i).date();
        }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray table, memo;
    splitTableInput(data, size, table, memo);
    const QString dbfPath = folder() + "/F.DBF";
    write(dbfPath, table);
    write(folder() + "/F.DBT", memo);
    try {
        readAll(dbfPath, true);
    } catch (const dbf::Error&) {
    }
    try {
        const dbf::TableCheck check = dbf::checkTableFile(dbfPath);
        if (check.cut) {
            QFile::remove(folder() + "/F-kopie.DBF");
            dbf::repairCutTable(dbfPath, folder() + "/F-kopie.DBF");
            readAll(dbfPath, false);
        }
    } catch (const dbf::Error&) {
    }
    try {
        dbf::Table t(dbfPath);
        t.open();
        int seen = 0;
        for (t.first(); !t.eof() && seen < 2000; t.next(), ++seen)
            for (int i = 0; i < int(t.fields().size()); ++i) {
                (void)t.field(i).text();
                (void)t.field(i).number();
            }
        if (!t.fields().empty()) {
            const QString name = t.fields()[0].name;
            if (t.fields()[0].type != dbf::FieldType::Memo) {
                t.addIndex("X", name);
                t.selectOrder("X");
                for (t.last(); !t.bof() && seen < 4000; t.prior(), ++seen) {
                }
                (void)t.locate(name, QStringLiteral("A"), {true, true});
                t.setFilter(dbf::Filter::equals(name, QStringLiteral("A")));
                t.setFiltered(true);
                for (t.first(); !t.eof() && seen < 6000; t.next(), ++seen) {
                }
            }
        }
    } catch (const dbf::Error&) {
    }
    return 0;
}
