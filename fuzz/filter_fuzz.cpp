// Parses arbitrary filter text and applies it to a small table: malformed text must give
// dbf::Error, never a crash.
#include "dbf/table.h"

#include <QDir>
#include <QTemporaryDir>

namespace {
// Creates the table once per process, on the first call, in a temporary folder kept for the
// process's lifetime, and returns that same open table to every input.
dbf::Table& table() {
    static QTemporaryDir dir(QDir::tempPath() + "/filter-fuzz-XXXXXX");
    static dbf::Table* t = [] {
        const QString path = dir.path() + "/P.DBF";
        dbf::Table::create(path,
                           {dbf::numField("AUF_NR", 8), dbf::charField("KUNDE", 20), dbf::numField("LIEFERN", 12, 3),
                            dbf::dateField("DATUM"), dbf::logicalField("OK")},
                           dbf::TableLevel::DBase3);
        auto* table = new dbf::Table(path);
        table->open();
        for (int i = 0; i < 20; ++i) {
            table->append();
            table->setInteger("AUF_NR", i % 4);
            // Seven of the 20 records (i = 0, 3, …, 18) get the name with an apostrophe. AUF_NR
            // cycles from 0 to 3, and LIEFERN runs from 0 to 9.5 in steps of 0.5.
            table->setText("KUNDE", i % 3 ? "MEIER" : "O'NEIL");
            table->setNumber("LIEFERN", i * 0.5);
            table->post();
        }
        return table;
    }();
    return *t;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    dbf::Table& t = table();
    try {
        t.setFilter(text);
        t.setFiltered(true);
        for (t.first(); !t.eof(); t.next()) {
        }
        t.setFiltered(false);
    } catch (const dbf::Error&) {
        // The filter is switched off on both paths, because the shared table carries its state
        // into the next input.
        t.setFiltered(false);
    }
    return 0;
}
