#pragma once

#include <QString>

namespace files {

// The data folders this process works on. Their own files (tables, memos, index and order files,
// the journal, the lock file) are never the target of an output: a file dialog pointed at the data
// folder or a typing error on the command line must not turn the invoice register into a PDF.
void protectDataFolder(const QString& folder);

// Whether a file name is of a kind the data folder keeps: a table (.DBF), memo (.DBT, .FPT), index
// (.NDX, .MDX, .CDX, .IDX), order cache (.order), the journal or the lock file. Any letter case.
bool isDataFileName(const QString& fileName);

// Why an output may not be written to path (a German sentence), or an empty text when it may.
// Compared by canonical paths, so a link that points into a data folder is caught as well.
QString dataFolderRefusal(const QString& path);

} // namespace files
