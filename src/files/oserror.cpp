/*
 * Turns an errno value from a failed system call into a short German phrase for the user, with no
 * full stop, so callers can set it after a colon in a sentence of their own, as outputfile.cpp
 * does. Several related codes share one phrase. The switch is the whole mapping and keeps no
 * state.
 */
#include "oserror.h"

#include <cerrno>
#include <cstring>

namespace files {

QString osErrorText(int err) {
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Der Datenträger ist voll");
    case EFBIG:
        return QStringLiteral("Die Datei wird für den Datenträger zu groß");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Berechtigung");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("Die Datei ist in Benutzung");
    case ENOENT:
        return QStringLiteral("Die Datei oder der Ordner ist nicht vorhanden");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfades ist kein Ordner");
    case EISDIR:
        return QStringLiteral("Das Ziel ist ein Ordner");
    case EEXIST:
        return QStringLiteral("Die Datei ist bereits vorhanden");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang");
    case EIO:
        return QStringLiteral("Ein-/Ausgabefehler des Datenträgers");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Zu viele offene Dateien");
    case ENOLCK:
    case ENOSYS:
    case EOPNOTSUPP:
        return QStringLiteral("Der Datenträger unterstützt keine Dateisperren");
    case EAGAIN:
        return QStringLiteral("Die Datei ist von einem anderen Programm gesperrt");
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case ETIMEDOUT:
        return QStringLiteral("Die Netzwerkverbindung zum Datenträger ist unterbrochen");
    default:
        // Any code not listed gets its number and the C library's own text for it, decoded from
        // the local 8-bit encoding, so the user still sees something they can look up.
        return QStringLiteral("Systemfehler %1: %2").arg(err).arg(QString::fromLocal8Bit(std::strerror(err)));
    }
}

} // namespace files
