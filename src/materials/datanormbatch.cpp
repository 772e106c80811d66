/*
 * Runs a DATANORM import without a window. It checks the file, claims the data folder, opens the
 * database and answers the options window with the batch's prefix and supplier. For article and
 * price files it can back up the material file first. It then writes the import's summary to out,
 * or the refusal or error to err.
 */
#include "materials/datanormbatch.h"

#include "dbf/error.h"
#include "materials/datanorm.h"
#include "store/database.h"
#include "store/folderclaim.h"
#include "store/prompter.h"

#include <QDir>
#include <QFileInfo>

namespace materials {

namespace {

// The messages of the import as lines of text; questions are answered as the flags say.
class StreamPrompter : public store::Prompter {
public:
    explicit StreamPrompter(QTextStream& out) : out_(out) {}
    bool ask(const QString& text, store::Icon) override {
        out_ << text << '\n';
        // Every question is written out and answered with no.
        return false;
    }
    void inform(const QString& text, store::Icon, store::Button) override { out_ << text << '\n'; }

private:
    QTextStream& out_;
};

} // namespace

bool isDatanormKind(const QString& kind) {
    static const QStringList kinds{"artikel", "preise", "warengruppen", "rabattgruppen"};
    // The match is exact and case-sensitive.
    return kinds.contains(kind);
}

int runDatanormBatch(const DatanormBatch& batch, QTextStream& out, QTextStream& err) {
    const QString& kind = batch.kind;
    // A missing file fails with 1 before the folder is claimed or the database opened.
    if (!QFileInfo(batch.file).isFile()) {
        err << QStringLiteral("Die Datei %1 gibt es nicht.").arg(QDir::toNativeSeparators(batch.file)) << '\n';
        return 1;
    }
    try {
        // The claim lives until the function leaves this block, covering the whole import.
        const store::FolderClaim claim(batch.folder); // the import writes: not beside a running program
        store::Database db(batch.folder);
        db.open();
        StreamPrompter prompter(out);
        datanorm::Session session;
        datanorm::Importer importer(db, prompter, session);
        importer.setOptionsDialog([&](const datanorm::Header&) {
            // Every header gets "Einlesen" with the batch's prefix and supplier.
            return datanorm::Options{true, batch.prefix, batch.supplier};
        });
        QString backupPath;
        if (batch.backup && (kind == QLatin1String("artikel") || kind == QLatin1String("preise")))
            backupPath = datanorm::backupMaterialFile(db);
        datanorm::Summary s;
        if (kind == QLatin1String("artikel"))
            s = importer.importArticles(batch.file);
        else if (kind == QLatin1String("preise"))
            s = importer.importPrices(batch.file);
        else if (kind == QLatin1String("warengruppen"))
            s = importer.importProductGroups(batch.file);
        else
            s = importer.importDiscountGroups(batch.file, batch.deleteGroups);
        s.backupPath = backupPath;
        // A refused file ends with 1 and the refusal on err instead of the summary.
        if (s.refused) {
            err << s.refusal << '\n';
            return 1;
        }
        out << s.text() << '\n';
        db.closeAll();
        return 0;
    } catch (const dbf::Error& e) {
        err << e.message() << '\n';
    } catch (const std::exception& e) {
        err << QString::fromLocal8Bit(e.what()) << '\n';
    }
    return 1;
}

} // namespace materials
