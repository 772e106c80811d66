/*
 * Claims a data folder for this program through a dbf::FolderLock: the constructor takes the
 * program lock or throws dbf::Error, and the destructor releases it again.
 */
#include "folderclaim.h"

#include "dbf/error.h"
#include "dbf/folderlock.h"

#include <QDir>

namespace store {

FolderClaim::FolderClaim(const QString& folder) : lock_(dbf::FolderLock::forDirectory(folder)) {
    dbf::FolderLock::Holder holder;
    if (lock_->tryLockProgram(&holder)) return;
    QString message = QStringLiteral("Der Datenordner %1 wird bereits von einem anderen Programm benutzt")
                          .arg(QDir::toNativeSeparators(lock_->directory()));
    QStringList who;
    // holder is filled only where the lock was refused, and each part is named only when known:
    // host and pid without a user give " (Rechner X, Prozess 42)".
    if (!holder.host.isEmpty()) who << QStringLiteral("Rechner %1").arg(holder.host);
    if (!holder.user.isEmpty()) who << QStringLiteral("Benutzer %1").arg(holder.user);
    if (holder.pid > 0) who << QStringLiteral("Prozess %1").arg(holder.pid);
    if (!who.isEmpty()) message += QStringLiteral(" (%1)").arg(who.join(QStringLiteral(", ")));
    message += QStringLiteral(". Bitte beenden Sie zuerst das andere Programm; zwei Programme auf denselben "
                              "Daten würden sich gegenseitig Änderungen überschreiben.");
    throw dbf::Error(message);
}

FolderClaim::~FolderClaim() {
    lock_->unlockProgram();
}

} // namespace store
