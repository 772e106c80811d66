#pragma once

#include <QString>

// The names of the tables that make the books traceable (the archive log, the change log, the
// payments) and of their fields, each written once, in the form of store/fieldnames.h. They are kept
// apart from it so that the many files that include the field names of the firm's tables do not
// depend on them.
namespace store {

namespace handles {
inline const QString archiveLog = QStringLiteral("archiv");          // ARCHIV.DBF
inline const QString changeLog = QStringLiteral("aendlog");          // AENDLOG.DBF
inline const QString payments = QStringLiteral("zahlung");           // ZAHLUNG.DBF
} // namespace handles

// ARCHIV.DBF: the log of the archive, one entry per document kept (file, size, SHA-256) or printed
// again from the copy, each entry chained to the one before by its hash
namespace archiveLog {
inline const QString NR = QStringLiteral("NR");             // invoice number
inline const QString ART = QStringLiteral("ART");           // "Rechnung", "E-Rechnung", "Duplikat gedruckt" …
inline const QString DATUM = QStringLiteral("DATUM");       // date of the entry
inline const QString ZEIT = QStringLiteral("ZEIT");         // time of the entry, hh:mm:ss
inline const QString RECHNER = QStringLiteral("RECHNER");   // computer
inline const QString BENUTZER = QStringLiteral("BENUTZER"); // user
inline const QString DATEI = QStringLiteral("DATEI");       // path inside the data folder, "/" between folders
inline const QString GROESSE = QStringLiteral("GROESSE");   // bytes
inline const QString SHA256 = QStringLiteral("SHA256");     // of the file, hex
inline const QString VORHASH = QStringLiteral("VORHASH");   // HASH of the entry before, empty for the first
inline const QString HASH = QStringLiteral("HASH");         // of this entry's fields and VORHASH
} // namespace archiveLog

// AENDLOG.DBF: the log of every change to booked data, chained like the archive log
namespace changeLog {
inline const QString DATUM = QStringLiteral("DATUM");
inline const QString ZEIT = QStringLiteral("ZEIT");
inline const QString RECHNER = QStringLiteral("RECHNER");
inline const QString BENUTZER = QStringLiteral("BENUTZER");
inline const QString TABELLE = QStringLiteral("TABELLE");       // file name of the table changed
inline const QString SCHLUESSEL = QStringLiteral("SCHLUESSEL"); // its key ("RNR=322")
inline const QString VORGANG = QStringLiteral("VORGANG");       // what was done ("Zahlung", "Korrektur" …)
inline const QString ALT = QStringLiteral("ALT");               // fields before ("ROFFEN=119.00; RZAHL=0.00")
inline const QString NEU = QStringLiteral("NEU");               // fields after
inline const QString VORHASH = QStringLiteral("VORHASH");
inline const QString HASH = QStringLiteral("HASH");
} // namespace changeLog

// ZAHLUNG.DBF: every payment booked on an open item
namespace payments {
inline const QString RNR = QStringLiteral("RNR");
inline const QString DATUM = QStringLiteral("DATUM");
inline const QString KUNDE = QStringLiteral("KUNDE");
inline const QString BETRAG = QStringLiteral("BETRAG");
} // namespace payments

} // namespace store
