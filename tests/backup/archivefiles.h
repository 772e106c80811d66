#pragma once

// A demo firm with files beside its tables, written once per test program, and what the backup
// tests compare: every table's dump and every other file's bytes.
#include "backup/archive.h"
#include "demo/demo.h"
#include "store/dump.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace backuptest {

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The demo firm with the archive of its booked invoices, an e-invoice, a received invoice, and the files a
// backup leaves out (an order cache, the lock file, a temporary file of an output being written).
inline const QString& demoFolder() {
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QString f = dir.filePath(QStringLiteral("Daten"));
        demo::writeDemo(f);
        writeBytes(f + QStringLiteral("/E-Rechnungen/2026/Rechnung 322.xml"),
                   "<?xml version=\"1.0\"?><rsm:CrossIndustryInvoice>Müller</rsm:CrossIndustryInvoice>");
        writeBytes(f + QStringLiteral("/Eingang/2026/Lieferant.xml"), "<Invoice>Großhandel</Invoice>");
        writeBytes(f + QStringLiteral("/Eingang/leer.txt"), QByteArray());
        writeBytes(f + QStringLiteral("/MATERIAL.DBF.MAT_NR.order"), "cache");
        writeBytes(f + QStringLiteral("/orbantis.lock"), "");
        writeBytes(f + QStringLiteral("/Archiv/.Rechnung 323.pdf.0badcafe.tmp"), "half");
        return f;
    }();
    return folder;
}

// What a folder holds, as compared after a restore: tables by their dump, everything else by bytes;
// order caches, the lock file and temporary files left out.
inline QMap<QString, QByteArray> contents(const QString& folder) {
    QMap<QString, QByteArray> m;
    for (const QString& name : backup::backupFiles(folder)) {
        const QString path = QDir(folder).filePath(name);
        if (name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive)) {
            QByteArray csv;
            {
                QTextStream out(&csv);
                store::dumpCsv(path, out);
            }
            m.insert(name + QStringLiteral(" (Auszug)"), csv);
        }
        m.insert(name, readBytes(path));
    }
    return m;
}

// Copies a backup entry by entry through a change: edit gets each entry's name and bytes and
// returns false to leave the entry out.
inline void rewriteArchive(const QString& from, const QString& to,
                           const std::function<bool(const QString&, QByteArray&)>& edit,
                           const QMap<QString, QByteArray>& added = {}) {
    std::unique_ptr<archive, decltype(&archive_read_free)> in(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(in.get());
    ASSERT_EQ(archive_read_open_filename(in.get(), QFile::encodeName(from).constData(), 1 << 16), ARCHIVE_OK);
    std::unique_ptr<archive, decltype(&archive_write_free)> out(archive_write_new(), archive_write_free);
    archive_write_set_format_zip(out.get());
    ASSERT_EQ(archive_write_open_filename(out.get(), QFile::encodeName(to).constData()), ARCHIVE_OK);
    archive_entry* e = nullptr;
    std::vector<std::pair<QString, QByteArray>> all;
    while (archive_read_next_header(in.get(), &e) == ARCHIVE_OK) {
        const QString name = QString::fromUtf8(archive_entry_pathname_utf8(e));
        QByteArray bytes;
        char buf[65536];
        for (la_ssize_t n; (n = archive_read_data(in.get(), buf, sizeof buf)) > 0;)
            bytes.append(buf, qsizetype(n));
        if (edit(name, bytes)) all.emplace_back(name, bytes);
    }
    for (auto it = added.begin(); it != added.end(); ++it)
        all.emplace_back(it.key(), it.value());
    for (const auto& [name, bytes] : all) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> o(archive_entry_new(),
                                                                        archive_entry_free);
        archive_entry_set_pathname_utf8(o.get(), name.toUtf8().constData());
        archive_entry_set_size(o.get(), bytes.size());
        archive_entry_set_filetype(o.get(), AE_IFREG);
        archive_entry_set_perm(o.get(), 0644);
        ASSERT_EQ(archive_write_header(out.get(), o.get()), ARCHIVE_OK);
        ASSERT_EQ(archive_write_data(out.get(), bytes.constData(), size_t(bytes.size())),
                  la_ssize_t(bytes.size()));
    }
    ASSERT_EQ(archive_write_close(out.get()), ARCHIVE_OK);
}

// The names of the entries of a backup.
inline QStringList entries(const QString& file) {
    QStringList names;
    std::unique_ptr<archive, decltype(&archive_read_free)> in(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(in.get());
    if (archive_read_open_filename(in.get(), QFile::encodeName(file).constData(), 1 << 16) != ARCHIVE_OK)
        return {};
    archive_entry* e = nullptr;
    while (archive_read_next_header(in.get(), &e) == ARCHIVE_OK)
        names << QString::fromUtf8(archive_entry_pathname_utf8(e));
    return names;
}

// The folders beside a folder whose names begin with its name (a restore's new or kept folder).
inline QStringList siblings(const QString& folder) {
    const QFileInfo info(folder);
    QStringList names =
        info.dir().entryList({info.fileName() + QStringLiteral(".*")}, QDir::Dirs | QDir::Hidden);
    return names;
}

} // namespace backuptest
