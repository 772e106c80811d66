// Index files beside a table (.NDX, TITNR.NDX): the program keeps its orders in memory and reads
// from such a file only the key expression, under which the order is then known by the file name.

#include "table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace dbf {

namespace {
// The first line of an index file this program writes; the key expression follows as "KEY=...".
constexpr char IndexFileMarker[] = "ORBANTIS-ORDER\n";
} // namespace

void Table::createIndexFile(const QString& fileName, const QString& keyExpression) {
    const QString path = QFileInfo(path_).absoluteDir().filePath(fileName);
    QFile f(path);
    const QByteArray content = QByteArray(IndexFileMarker) + "KEY=" + keyExpression.toLatin1() + "\n";
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        throw Error(QStringLiteral("Die Indexdatei %1 kann nicht angelegt werden.").arg(path));
}

void Table::openIndexFile(const QString& fileName) {
    requireOpen();
    const QDir dir = QFileInfo(path_).absoluteDir();
    QString path = dir.filePath(fileName);
    if (!QFileInfo::exists(path)) {
        for (const QString& name : dir.entryList(QDir::Files))
            if (name.compare(fileName, Qt::CaseInsensitive) == 0) path = dir.filePath(name);
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Die Indexdatei %1 ist nicht vorhanden.").arg(path));
    const QByteArray head = f.read(512);
    QString key;
    if (head.startsWith(IndexFileMarker)) {
        const int at = head.indexOf("KEY=");
        if (at >= 0) key = QString::fromLatin1(head.mid(at + 4, head.indexOf('\n', at) - at - 4)).trimmed();
    } else if (head.size() > 24) {
        // An index file of another program: its key expression stands at byte 24.
        const QByteArray expr = head.mid(24, 220);
        key = QString::fromLatin1(expr.left(expr.indexOf('\0') < 0 ? expr.size() : expr.indexOf('\0')))
                  .trimmed();
    }
    try {
        defineOrder(fileName, key);
    } catch (const Error&) {
        // A key this program cannot follow: the name then gives record order, as an unknown name does.
        orderDefs_.erase(std::remove_if(orderDefs_.begin(), orderDefs_.end(),
                                        [&](const auto& d) { return d.first == fileName; }),
                         orderDefs_.end());
    }
}

} // namespace dbf
