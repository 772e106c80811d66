#pragma once

// The official test invoices beside the project (../shared/einvoice/incoming) and small helpers
// the tests of received invoices share.

#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace incomingtest {

inline QString officialFolder() {
    return QDir(testsupport::sourceDir()).absoluteFilePath("../shared/einvoice/incoming");
}

// Every official test invoice (full paths), sorted; empty when the folder is not beside the project.
inline QStringList officialInvoices() {
    const QDir dir(officialFolder());
    QStringList out;
    for (const QString& name : dir.entryList({"*.xml"}, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The text of a PDF as pdftotext gives it, every run of white space made one blank (lines that the
// document wraps read on).
inline QString pdfText(const QString& pdf) {
    QProcess p;
    // In drawing order, so that a name the document wraps over two lines reads on.
    p.start("pdftotext", {"-raw", pdf, "-"});
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The text of the first element of that qualified name ("cbc:ID"), entities of XML undone; what
// the tests compare the reader's output with, found without the reader.
inline QString firstText(const QByteArray& xml, const QString& element, qsizetype from = 0) {
    const QRegularExpression re(
        QStringLiteral("<%1(?:\\s[^>]*)?>([^<]*)</%1>").arg(QRegularExpression::escape(element)));
    const auto m = re.match(QString::fromUtf8(xml), from);
    if (!m.hasMatch()) return {};
    QString t = m.captured(1).trimmed();
    t.replace("&lt;", "<")
        .replace("&gt;", ">")
        .replace("&quot;", "\"")
        .replace("&apos;", "'")
        .replace("&amp;", "&");
    return t;
}

inline QString simplified(const QString& s) {
    return s.simplified();
}

} // namespace incomingtest
