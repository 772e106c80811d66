#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <functional>
#include <vector>

namespace store {
class Database;
}
namespace store {
class Prompter;
}

// Reading the wholesalers' DATANORM 4.0 files into the material file, the service texts, the main
// product groups and the discount groups.
namespace materials::datanorm {

// ---- The pieces of a line -------------------------------------------------------------------

// The text of a field from the file. The files come from DOS programs: the German letters of code
// page 437/850 are turned into their Windows letters (0x90 deliberately becomes "ü", as the
// wholesalers' files use it), every other byte is read as Windows-1252. A line that is valid UTF-8
// with at least one multi-byte letter (some newer exports) is read as UTF-8 instead.
QString convert(QByteArrayView bytes);

// The fields of a line as the import takes them: each field is the text up to the next semicolon;
// text after the last semicolon is no field (a last field without its semicolon reads as empty).
class Fields {
public:
    // first: the number the first field after the cut-off part gets.
    Fields(QByteArrayView rest, int first);
    QByteArrayView raw(int number) const; // empty when the line has no such field
    QString text(int number) const { return convert(raw(number)); }
    // The fields the line holds, counted as the numbering goes (first + count - 1 is the last one).
    int last() const { return first_ + int(parts_.size()) - 1; }
    bool has(int number) const { return number <= last(); }

private:
    int first_;
    QVarLengthArray<QByteArrayView, 32> parts_; // no allocation for a DATANORM line
};

// A number of the file: blank gives 0 (ok); digits with "." as the decimal point otherwise.
// ok=false for text that is no number or a value far beyond any price.
double parseNumber(QByteArrayView field, bool* ok);
// A price in cents for the price unit, turned into euros per single unit by the price-unit code.
double priceFromCents(double cents, const QString& priceUnitCode);

// ---- What the windows ask and show -----------------------------------------------------------

enum class FileKind { Articles, Prices, ProductGroups, DiscountGroups };

// The values of a header record, shown in the options window.
struct Header {
    FileKind kind = FileKind::Articles;
    QString dataDate;     // the characters 2 to 8 of the header (a blank and the date)
    QString description;  // the header from its 9th character on
    qint64 recordCount = 0; // "Anz. Datensätze": the file's records (articles, prices, groups)
};

// The answer of the options window ("Einlesen" or "Abbrechen").
struct Options {
    bool go = false;
    QString prefix;   // at most 3 characters
    QString supplier; // article file only; empty keeps the supplier of an earlier header
};

// The state the DATANORM window keeps while it is open: it carries over from one import to the
// next within the window.
struct Session {
    bool go = false;
    QString prefix;
    Header lastHeader;
};

// What one import did; the skipped lines are counted by reason.
struct Summary {
    FileKind kind = FileKind::Articles;
    qint64 lines = 0;             // lines read
    qint64 added = 0;             // records appended (articles, texts, groups)
    qint64 updated = 0;           // records that were there before and changed, each counted once
                                  // (lines for a record the same file appended change none)
    qint64 notFound = 0;          // records naming an article or text that is not in the table
    qint64 ignored = 0;           // lines not read because the options window was cancelled
    qint64 tooShort = 0;          // lines that lack the fields their record needs
    qint64 badNumber = 0;         // lines with a number that does not parse
    qint64 tooLong = 0;           // lines or numbers longer than the file or field can hold
    std::vector<qint64> badLines; // the first skipped lines (line numbers from 1)
    bool cancelled = false;       // the user stopped the import: nothing of the file was kept
    bool refused = false;         // the file is no DATANORM 4.0 file
    QString refusal;              // the message that said so
    QString backupPath;           // where the material file was copied before the import

    qint64 skipped() const { return tooShort + badNumber + tooLong; }
    // German lines for the end of the import and for the sub-command.
    QString skippedText() const;
    QString text() const;
};

// ---- The import ------------------------------------------------------------------------------

// Reads one file at a time, line by line with constant memory; the whole file is one transaction,
// so that a cancel or a crash leaves the tables as they were before the file.
class Importer {
public:
    using OptionsDialog = std::function<Options(const Header&)>;
    // Called a few times a second with the bytes read so far and the file size; returning false
    // cancels the import (checked between records).
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    // Called after each record written, with its handle name ("Dbf3", "Dbf6", ...); for windows
    // that show the records as they come. May be empty.
    using RecordHook = std::function<void()>;

    Importer(store::Database& db, store::Prompter& prompter, Session& session);

    void setOptionsDialog(OptionsDialog dialog) { options_ = std::move(dialog); }
    void setProgress(Progress progress) { progress_ = std::move(progress); }
    // Seconds between two progress calls (default 0.2).
    void setProgressInterval(double seconds) { interval_ = seconds; }

    // "DATANORM": articles, matchcodes, long texts and service texts.
    Summary importArticles(const QString& path);
    // "DATPREIS": price changes of up to three articles a line.
    Summary importPrices(const QString& path);
    // "Warengru.": main product groups into wgruppe.dbf.
    Summary importProductGroups(const QString& path);
    // "Rabattgru.": discount groups into R_GRUPPE.dbf; deleteExisting is the answer to
    // "Vorhandene Rabatt-Gruppen löschen ?", carried out inside the import's transaction.
    Summary importDiscountGroups(const QString& path, bool deleteExisting);
    // "DATASET": reads the file without changing any data.
    Summary readOnly(const QString& path);

    // The end messages of the system, then (when lines were skipped) a notice saying which.
    void showEndMessages(const Summary& summary);

private:
    struct Run;
    Summary run(const QString& path, FileKind kind, bool deleteExisting, bool dryRun);

    store::Database& db_;
    store::Prompter& prompter_;
    Session& session_;
    OptionsDialog options_;
    Progress progress_;
    double interval_ = 0.2;
};

// "Rabatte verarbeiten": purchase price from sales price and the group's discount for every
// material of each discount group with a discount. onlyWithoutPurchasePrice leaves materials that
// already have a purchase price alone. progress(done, total) after each group; false cancels (and
// rolls back). Ends with "Alle Rabatte verarbeitet..." unless cancelled. Returns the materials changed.
qint64 applyDiscounts(store::Database& db, store::Prompter& prompter, bool onlyWithoutPurchasePrice,
                      const std::function<bool(int done, int total)>& progress = {});

// Copies MATERIAL.DBF and its memo file into the folder "Sicherung" of the data folder, under a
// name with the date and time. Returns the path of the copied table; throws dbf::Error on failure.
QString backupMaterialFile(store::Database& db);

// The question before an import that changes the material file.
QString backupQuestion();

} // namespace materials::datanorm
