#include "store/database.h"

#include "files/datafolder.h"
#include "store/masterdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace store {

QString resolveDataFolder(const QString& argvDataOption) {
    QString folder = argvDataOption;
    if (folder.isEmpty()) folder = qEnvironmentVariable("ORBANTIS_DATA");
    if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath();
    return QDir::cleanPath(QDir(folder).absolutePath());
}

Database::Database(const QString& folder, Access access)
    : folder_(QDir::cleanPath(QDir(folder).absolutePath())), access_(access) {
    for (const auto& spec : catalogue()) {
        auto table = std::make_unique<dbf::Table>();
        table->setObjectName(spec.handle);
        tables_.emplace(spec.handle, std::move(table));
    }
}

Database::~Database() {
    closeAll();
}

QString Database::filePath(const QString& fileName) const {
    const QDir dir(folder_);
    if (dir.exists(fileName)) return dir.filePath(fileName);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const auto& entry : entries)
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return dir.filePath(fileName);
}

void Database::open() {
    if (!QFileInfo(folder_).isDir())
        throw dbf::Error(
            QStringLiteral("Der Datenordner \"%1\" existiert nicht.").arg(QDir::toNativeSeparators(folder_)));
    // Its own files are never the target of a printout or an export.
    files::protectDataFolder(folder_);
    // Taking up the folder's journal rolls back one left by a crash, before any table is read (a
    // reader refuses to read such a folder instead).
    journal_ = dbf::Journal::forDirectory(folder_, readOnly());
    for (const auto& spec : catalogue()) {
        if (!readOnly()) createMissing(spec);
        dbf::Table& t = table(spec.handle);
        t.close();
        t.setPath(filePath(spec.fileName));
        t.setReadOnly(readOnly());
        t.setStrict(holdsBookedData(spec.handle));
        t.setExclusive(spec.exclusive && !readOnly());
        // Orders defined on the closed handle are built when first used after opening; a file of
        // another program that lacks a key field simply has no such order (record order).
        for (const auto& order : spec.orders)
            t.defineOrder(order.name, order.key);
    }
    if (!readOnly()) ensureMasterRecord();
    for (const auto& spec : catalogue()) {
        ensureIndexFiles(spec);
        if (!spec.activeOrder.isEmpty()) table(spec.handle).selectOrder(spec.activeOrder);
    }
}

void Database::createMissing(const TableSpec& spec) {
    const QString path = filePath(spec.fileName);
    if (QFileInfo::exists(path)) return;
    dbf::Table::create(QDir(folder_).filePath(spec.fileName), spec.fields, spec.level);
}

void Database::ensureMasterRecord() {
    dbf::Table& t = rechnNr();
    const bool wasOpen = t.isOpen();
    t.open();
    t.first();
    if (t.eof()) {
        // The program never adds or removes a master-data record; a fresh or emptied file gets
        // the one record it needs, with the defaults a new firm starts from.
        t.append();
        MasterData::writeDefaults(t);
        t.post();
    }
    if (!wasOpen) t.close();
}

void Database::ensureIndexFiles(const TableSpec& spec) {
    if (spec.indexFiles.isEmpty()) return;
    dbf::Table& t = table(spec.handle);
    if (readOnly()) {
        // Nothing is created: an index file that is there names its order, one that is not is
        // an order in memory under the file's name.
        for (const auto& file : spec.indexFiles)
            if (!QFileInfo::exists(filePath(file)) &&
                file.compare(QLatin1String(titleIndexFile), Qt::CaseInsensitive) == 0)
                t.defineOrder(file, titleIndexKey);
        if (!QFileInfo::exists(t.path())) return;
        const bool wasOpen = t.isOpen();
        t.open();
        for (const auto& file : spec.indexFiles)
            if (QFileInfo::exists(filePath(file))) t.openIndexFile(file);
        if (!wasOpen) t.close();
        return;
    }
    for (const auto& file : spec.indexFiles) {
        if (!QFileInfo::exists(filePath(file)))
            t.createIndexFile(file, file.compare(QLatin1String(titleIndexFile), Qt::CaseInsensitive) == 0
                                        ? titleIndexKey
                                        : QString());
    }
    // The handle keeps the orders of its index files from now on, also over close and open.
    const bool wasOpen = t.isOpen();
    t.open();
    for (const auto& file : spec.indexFiles)
        t.openIndexFile(file);
    if (!wasOpen) t.close();
}

dbf::Table& Database::openTable(const QString& handle) {
    dbf::Table& t = table(handle);
    if (!t.isOpen() && readOnly() && !QFileInfo::exists(t.path()))
        throw dbf::Error(QStringLiteral("Die Tabelle %1 fehlt im Datenordner %2.")
                             .arg(spec(handle).fileName, QDir::toNativeSeparators(folder_)));
    t.open();
    return t;
}

void Database::openAll() {
    for (const auto& spec : catalogue())
        openTable(spec.handle);
}

void Database::closeAll() {
    for (auto& [name, table] : tables_)
        table->close();
    // With every table closed the folder is let go of, so that another program may write it; the
    // next table opened or transaction begun takes it up again.
    if (journal_ && !journal_->active()) journal_.reset();
}

std::shared_ptr<dbf::Journal> Database::journal() {
    if (!journal_) journal_ = dbf::Journal::forDirectory(folder_, readOnly());
    return journal_;
}

dbf::Table& Database::table(const QString& handle) {
    const auto it = tables_.find(handle);
    if (it == tables_.end()) throw dbf::Error(QStringLiteral("Unbekannte Tabelle \"%1\".").arg(handle));
    return *it->second;
}

const TableSpec& Database::spec(const QString& handle) const {
    const TableSpec* s = specByHandle(handle);
    if (!s) throw dbf::Error(QStringLiteral("Unbekannte Tabelle \"%1\".").arg(handle));
    return *s;
}

} // namespace store
