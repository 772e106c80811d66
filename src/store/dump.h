#pragma once

#include <QString>
#include <QTextStream>

namespace store {

// Writes every record of a dBase file as CSV (RFC 4180 quoting, CR LF line ends, UTF-8): a first
// line with "DELETED" and the field names, then one line per physical record with "*" for a
// record marked deleted (empty otherwise) and each field as the table component reads it as text.
// Throws dbf::Error on a missing or damaged file (after the lines that could be read); the file
// itself is never written.
void dumpCsv(const QString& dbfPath, QTextStream& out);

// One CSV cell, quoted when it holds a comma, a quote or a line break.
QString csvCell(const QString& value);

} // namespace store
