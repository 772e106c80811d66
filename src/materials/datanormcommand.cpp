/*
 * Parses the arguments of the datanorm-import sub-command and imports one DATANORM file. Wrong or
 * incomplete arguments, a missing file name, an unknown kind or a prefix over three characters end
 * with the usage text or a message on err and exit code 2. After that come the data folder and
 * folder claim, the database, the options answer from the arguments, the optional backup of the
 * material file and the importer for the kind. The summary goes to out (0); a refused file or an
 * error goes to err (1).
 */
#include "materials/datanormcommand.h"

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
    // Every question is written out and answered with no.
    bool ask(const QString& text, store::Icon) override {
        out_ << text << '\n';
        return false;
    }
    void inform(const QString& text, store::Icon, store::Button) override { out_ << text << '\n'; }

private:
    QTextStream& out_;
};

QString usage() {
    return QStringLiteral(
        "Aufruf: orbantis datanorm-import --data ORDNER DATEI [--kind artikel|preise|warengruppen|"
        "rabattgruppen] [--prefix P] [--supplier S] [--backup] [--delete-groups]");
}

} // namespace

int datanormImportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    QString data, file, kind = QStringLiteral("artikel"), prefix, supplier;
    bool backup = false, deleteGroups = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the argument after the option and advances i past it, so the value is not parsed
        // as an argument itself. If the option is the last argument, it fails: for the single
        // argument "--data", 0 + 1 >= 1 ends with code 2.
        auto value = [&](QString& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--data"))
            ok = value(data);
        else if (a == QLatin1String("--kind"))
            ok = value(kind);
        else if (a == QLatin1String("--prefix"))
            ok = value(prefix);
        else if (a == QLatin1String("--supplier"))
            ok = value(supplier);
        else if (a == QLatin1String("--backup"))
            backup = true;
        else if (a == QLatin1String("--delete-groups"))
            deleteGroups = true;
        else if (a.startsWith(QLatin1String("--")) || !file.isEmpty())
            ok = false;
        else
            file = a;
        if (!ok) {
            err << QStringLiteral("Unbekanntes oder unvollständiges Argument: %1").arg(a) << '\n'
                << usage() << '\n';
            return 2;
        }
    }
    static const QStringList kinds{"artikel", "preise", "warengruppen", "rabattgruppen"};
    // The kind must be one of the four lower-case names; a missing file name also prints the
    // usage.
    if (file.isEmpty() || !kinds.contains(kind)) {
        err << usage() << '\n';
        return 2;
    }
    if (prefix.size() > 3) {
        err << QStringLiteral("Der Vorsatz vor der Material-Nummer hat höchstens 3 Zeichen.") << '\n';
        return 2;
    }
    // Unlike the argument errors, a missing file counts as failed work and returns 1.
    if (!QFileInfo(file).isFile()) {
        err << QStringLiteral("Die Datei %1 gibt es nicht.").arg(QDir::toNativeSeparators(file)) << '\n';
        return 1;
    }
    try {
        const QString folder = store::resolveDataFolder(data);
        // The claim lives until the function leaves this block, covering the whole import.
        const store::FolderClaim claim(folder); // the import writes: not beside a running program
        store::Database db(folder);
        db.open();
        StreamPrompter prompter(out);
        datanorm::Session session;
        datanorm::Importer importer(db, prompter, session);
        importer.setOptionsDialog([&](const datanorm::Header&) {
            // Every header gets "Einlesen" with the prefix and supplier from the arguments.
            return datanorm::Options{true, prefix, supplier};
        });
        QString backupPath;
        // Only article and price imports write the material file, so only they get a backup; it is
        // made before the import, and if it throws, nothing is imported.
        if (backup && (kind == QLatin1String("artikel") || kind == QLatin1String("preise")))
            backupPath = datanorm::backupMaterialFile(db);
        datanorm::Summary s;
        if (kind == QLatin1String("artikel"))
            s = importer.importArticles(file);
        else if (kind == QLatin1String("preise"))
            s = importer.importPrices(file);
        else if (kind == QLatin1String("warengruppen"))
            s = importer.importProductGroups(file);
        else
            s = importer.importDiscountGroups(file, deleteGroups);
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
