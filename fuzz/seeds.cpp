// Writes the seed corpora of the fuzz targets: tables of both levels with memos, and the filter
// expressions the program uses.
#include "dbf/table.h"
#include "fuzz_input.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath("dbf_open_fuzz");
    out.mkpath("filter_fuzz");
    out.mkpath("formula_fuzz");
    QTemporaryDir tmp;
    int n = 0;
    for (auto level : {dbf::TableLevel::DBase3, dbf::TableLevel::DBase4}) {
        for (bool memo : {false, true}) {
            const QString path = tmp.filePath(QString("S%1.DBF").arg(n));
            dbf::FieldList fields{dbf::charField("KUNDE", 12), dbf::numField("BETRAG", 12, 4),
                                  dbf::dateField("D"), dbf::logicalField("L")};
            if (memo) fields.push_back(dbf::memoField("M"));
            dbf::Table::create(path, fields, level);
            dbf::Table t(path);
            t.open();
            for (int i = 0; i < 4; ++i) {
                t.append();
                t.setText("KUNDE", QString("Kunde Ä%1").arg(i));
                t.setNumber("BETRAG", i * 12.25);
                t.setDate("D", QDate(2026, 1, i + 1));
                t.field("L").setBoolean(i % 2);
                if (memo) t.setText("M", QString("Memo € %1\nzweite Zeile").arg(i));
                t.post();
            }
            t.goTo(2);
            t.deleteRecord();
            t.close();
            const QByteArray memoBytes =
                memo ? readFile(tmp.filePath(QString("S%1.DBT").arg(n))) : QByteArray();
            const QByteArray tableBytes = readFile(path);
            writeFile(out.filePath(QString("dbf_open_fuzz/seed%1").arg(n)), joinTableInput(tableBytes, memoBytes));
            if (memo && level == dbf::TableLevel::DBase4) {
                // Damaged memos: a length running far past the file's end, a pointer of NUL bytes.
                QByteArray longMemo = memoBytes;
                longMemo[512 + 4] = char(0x00);
                longMemo[512 + 5] = char(0xF0);
                longMemo[512 + 6] = char(0xFF);
                longMemo[512 + 7] = char(0x7F);
                writeFile(out.filePath(QString("dbf_open_fuzz/seed%1-long-memo").arg(n)),
                          joinTableInput(tableBytes, longMemo));
                QByteArray nulPointer = tableBytes;
                const int headerLength = quint8(tableBytes[8]) | quint8(tableBytes[9]) << 8;
                const int memoOffset = headerLength + 1 + 12 + 12 + 8 + 1;
                nulPointer.replace(memoOffset, 10, QByteArray(10, '\0'));
                writeFile(out.filePath(QString("dbf_open_fuzz/seed%1-nul-pointer").arg(n)),
                          joinTableInput(nulPointer, memoBytes));
            }
            ++n;
        }
    }
    const char* filters[] = {"AUF_NR = 5",
                             "KUNDE = 'MEIER'",
                             "KW >= 3 AND kw <= 9",
                             "(AUF_NR = 5) AND LIEFERN > 0",
                             "LIEFERN <> 0",
                             "RNR = 12",
                             "NOT (KUNDE = 'O''NEIL' OR AUF_NR < 2)",
                             ".NOT. OK = 'T'"};
    int i = 0;
    for (const char* f : filters)
        writeFile(out.filePath(QString("filter_fuzz/seed%1").arg(i++)), f);
    // Formulas of measurement lines as users type them, with groups, signs and the failures.
    const char* formulas[] = {"2,5*4",
                              "2 x 3*4",
                              "1+2*3",
                              "10-4-3",
                              "8/2/2",
                              "-2*3+10",
                              "5/0+1",
                              "(2+3)*4",
                              "(1+2)*(3+4)",
                              "(2*(1+2))+1",
                              "3-(1+1)*2",
                              "(2-5)*4",
                              "()*4",
                              "(2+3",
                              "2*-3",
                              "1,2,3*4",
                              "12,5",
                              "-7",
                              "4,20*2,85-0,9*2,01",
                              ")(1+2"};
    i = 0;
    for (const char* f : formulas)
        writeFile(out.filePath(QString("formula_fuzz/seed%1").arg(i++)), f);
    std::printf("seeds written to %s\n", argv[1]);
    return 0;
}
