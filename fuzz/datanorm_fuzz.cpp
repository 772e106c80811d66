// Imports a DATANORM file from arbitrary bytes into a fresh data folder: the article file (with
// matchcodes, long texts and service texts), the price-change file, the product groups and the
// discount groups. The files come from outside (a wholesaler, a download): any fault must end as
// a refused file, skipped lines or a dbf::Error, never as a crash or a hang; afterwards the
// tables must read back.
#include "datanorm_input.h"
#include "dbf/error.h"
#include "dbf/table.h"
#include "materials/datanorm.h"
#include "store/database.h"
#include "ui/prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Questions are answered "Ja", notices are dropped.
class SilentPrompter : public store::Prompter {
public:
    bool ask(const QString&, store::Icon) override { return true; }
    void inform(const QString&, store::Icon, store::Button) override {}
};

void readAll(dbf::Table& t) {
    int seen = 0;
    for (t.first(); !t.eof() && seen < 5000; t.next(), ++seen)
        for (int i = 0; i < int(t.fields().size()); ++i)
            (void)t.field(i).text();
}

// An empty data folder as the program creates it, made once: each input gets a copy of it, which
// is the same fresh folder without creating every table again.
const QString& templateFolder() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/datanorm-fuzz-template-XXXXXX"));
    static const bool made = [] {
        store::Database db(dir.path());
        db.open();
        db.closeAll();
        return true;
    }();
    (void)made;
    static const QString path = dir.path();
    return path;
}

void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files | QDir::Hidden))
        QFile::copy(source.filePath(name), QDir(to).filePath(name));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const DatanormInput input = splitDatanormInput(data, size);
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/datanorm-fuzz-XXXXXX"));
    if (!folder.isValid()) return 0;
    const QString file = folder.filePath(QStringLiteral("DATANORM.001"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) return 0;
        f.write(input.file);
    }
    const QString dataFolder = folder.filePath(QStringLiteral("daten"));
    copyFolder(templateFolder(), dataFolder);
    try {
        store::Database db(dataFolder);
        db.open();
        SilentPrompter prompter;
        materials::datanorm::Session session;
        materials::datanorm::Importer importer(db, prompter, session);
        importer.setOptionsDialog([&](const materials::datanorm::Header&) {
            return materials::datanorm::Options{true, input.prefix, QStringLiteral("Lieferant")};
        });
        // The same file twice: the second run finds the articles and texts of the first.
        for (int run = 0; run < 2; ++run) {
            materials::datanorm::Summary s;
            switch (input.kind) {
            case materials::datanorm::FileKind::Articles:
                s = importer.importArticles(file);
                break;
            case materials::datanorm::FileKind::Prices:
                s = importer.importPrices(file);
                break;
            case materials::datanorm::FileKind::ProductGroups:
                s = importer.importProductGroups(file);
                break;
            case materials::datanorm::FileKind::DiscountGroups:
                s = importer.importDiscountGroups(file, run == 1);
                break;
            }
            (void)s.text();
            importer.showEndMessages(s);
        }
        if (input.kind == materials::datanorm::FileKind::DiscountGroups)
            (void)materials::datanorm::applyDiscounts(db, prompter, false);
        readAll(db.openTable(QStringLiteral("Dbf3")));
        readAll(db.openTable(QStringLiteral("Dbf6")));
        readAll(db.openTable(QStringLiteral("wgruppe")));
        readAll(db.openTable(QStringLiteral("rgruppe")));
        db.closeAll();
    } catch (const dbf::Error&) {
    }
    return 0;
}
