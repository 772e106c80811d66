#include "datafolder.h"

#include <QDir>
#include <QFileInfo>
#include <mutex>
#include <set>

namespace files {

namespace {

std::mutex foldersMutex;
std::set<QString>& folders() {
    static std::set<QString> f;
    return f;
}

QString canonicalOrAbsolute(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

void protectDataFolder(const QString& folder) {
    const QString dir = canonicalOrAbsolute(folder);
    std::lock_guard lock(foldersMutex);
    folders().insert(dir);
}

bool isDataFileName(const QString& fileName) {
    static const char* const suffixes[] = {".dbf", ".dbt", ".fpt", ".ndx", ".mdx", ".cdx", ".idx", ".order"};
    for (const char* s : suffixes)
        if (fileName.endsWith(QLatin1String(s), Qt::CaseInsensitive)) return true;
    return fileName.compare(QLatin1String("orbantis.journal"), Qt::CaseInsensitive) == 0 ||
           fileName.compare(QLatin1String("orbantis.lock"), Qt::CaseInsensitive) == 0;
}

QString dataFolderRefusal(const QString& path) {
    // The file itself when it is there (a link is followed to what it names), else its folder.
    const QFileInfo info(path);
    QString target = info.exists() ? info.canonicalFilePath() : QString();
    if (target.isEmpty()) {
        const QString dir = canonicalOrAbsolute(info.absolutePath());
        target = QDir(dir).filePath(info.fileName());
    }
    const QFileInfo resolved(target);
    const QString dir = resolved.absolutePath();
    std::lock_guard lock(foldersMutex);
    const bool inDataFolder = folders().count(dir) > 0;
    // Names of the data folder's kinds are refused there, and a link that leads to one of them too.
    if (inDataFolder && (isDataFileName(resolved.fileName()) || isDataFileName(info.fileName())))
        return QStringLiteral("„%1“ ist eine Datei des Datenordners %2 und wird nicht überschrieben. "
                              "Bitte wählen Sie einen anderen Namen oder Ordner.")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(dir));
    return {};
}

} // namespace files
