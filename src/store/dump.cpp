#include "store/dump.h"

#include "dbf/table.h"

#include <QStringConverter>

namespace store {

QString csvCell(const QString& value) {
    static const QString special = QStringLiteral(",\"\r\n");
    bool quote = false;
    for (const QChar c : value)
        if (special.contains(c)) {
            quote = true;
            break;
        }
    if (!quote) return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void dumpCsv(const QString& dbfPath, QTextStream& out) {
    dbf::Table table(dbfPath);
    table.setReadOnly(true); // a dump changes nothing, not even beside the file
    table.open();
    out.setEncoding(QStringConverter::Utf8);
    const dbf::FieldList& fields = table.fields();
    QStringList cells{QStringLiteral("DELETED")};
    for (const auto& f : fields)
        cells << csvCell(f.name);
    out << cells.join(QLatin1Char(',')) << "\r\n";
    // Records are streamed, so a large table is not held in memory; a damaged record further down
    // ends the dump with the component's error after the lines that could be read.
    const int count = table.recordCount();
    for (int recNo = 1; recNo <= count; ++recNo) {
        if (!table.goTo(recNo))
            throw dbf::Error(QStringLiteral("Datensatz %1 der Datei \"%2\" kann nicht gelesen werden.")
                                 .arg(recNo)
                                 .arg(dbfPath));
        cells.clear();
        cells << (table.isDeleted() ? QStringLiteral("*") : QString());
        for (int i = 0; i < int(fields.size()); ++i)
            cells << csvCell(table.field(i).text());
        out << cells.join(QLatin1Char(',')) << "\r\n";
    }
    out.flush();
}

} // namespace store
