// The program: without arguments (or with "--data DIR") the desktop program on its data folder;
// with the name of a sub-command as first argument that command (see commands.h).
#include "app/commands.h"
#include "app/help.h"
#include "app/mainwindow.h"
#include "backup/backupwindow.h"
#include "dbf/folderlock.h"
#include "store/database.h"
#include "store/folderclaim.h"
#include "ui/enterkey.h"
#include "ui/guard.h"
#include "ui/prompter.h"
#include "ui/translations.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace {

const QLocale germanLocale(QLocale::German, QLocale::Germany);

int runCommand(const app::Command& command, int argc, char** argv) {
    // Sub-commands show no window, but printing measures and draws text: they get the window
    // system's fonts without needing a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const app::PrivateRuntimeFolder runtimeFolder;
    QGuiApplication core(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(2);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    const int code = app::runCommand(command, args, out, err);
    out.flush();
    err.flush();
    return code;
}

// Why the program cannot start: on the terminal, and in a message box where somebody can see one
// (under the offscreen platform of a service or a test there is nobody to press its button).
void reportStartFailure(const QString& message) {
    QTextStream err(stderr);
    err.setEncoding(QStringConverter::Utf8);
    err << message << Qt::endl;
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        ui::prompter().error(message);
}

int runDesktop(int argc, char** argv) {
    // The options are read before the window system is set up, so a wrong call is told on any
    // terminal, with or without a display.
    QString dataOption;
    bool dataGiven = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--data") && i + 1 < argc) {
            dataOption = QString::fromLocal8Bit(argv[++i]);
            dataGiven = true;
        } else if (arg.startsWith(QLatin1String("--data="))) {
            dataOption = arg.mid(7);
            dataGiven = true;
        } else {
            QTextStream err(stderr);
            err << "Unbekannter Aufruf: " << arg << Qt::endl;
            app::printUsage(err);
            return app::exitUsage;
        }
    }

    if (dataGiven && dataOption.trimmed().isEmpty()) {
        QTextStream err(stderr);
        app::reportEmptyDataFolder(err);
        return app::exitUsage;
    }
    // Qt warns on the terminal where no runtime folder is set; the program makes its own instead.
    const app::PrivateRuntimeFolder runtimeFolder;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VESTRANOX ORBANTIS"));
    QApplication::setApplicationVersion(QStringLiteral("18.1"));

    ui::installQtTranslations(application);
    ui::EnterKeyFilter::install();
    app::HelpKeyFilter::install();

    const QString folder = store::resolveDataFolder(dataOption);
    // A folder on a write-protected medium or share can only be read: the program then says so and
    // changes nothing.
    const bool readOnly = QFileInfo(folder).isDir() && dbf::FolderLock::folderIsReadOnly(folder);
    // The folder is claimed before any table is opened: a second program on it ends here, with the
    // reason shown, and touches nothing.
    std::unique_ptr<store::FolderClaim> claim;
    store::Database db(folder, readOnly ? store::Access::ReadOnly : store::Access::ReadWrite);
    // Without its folder and tables the program cannot work: the reason is shown and the program ends.
    try {
        if (!readOnly) claim = std::make_unique<store::FolderClaim>(folder);
        db.open();
    } catch (...) {
        reportStartFailure(ui::currentErrorText());
        return app::exitFailure;
    }

    auto window = std::make_unique<app::MainWindow>(db);
    if (readOnly) window->setWindowTitle(window->windowTitle() + QStringLiteral(" – Nur lesen"));
    window->show();
    if (readOnly)
        ui::prompter().information(QStringLiteral("Nur lesen: Der Datenordner %1 ist schreibgeschützt; Änderungen "
                                                  "sind nicht möglich.")
                                       .arg(QDir::toNativeSeparators(folder)));
    // A change a crash left unfinished was undone when the folder was opened: told once.
    else if (const QString undone = db.journal()->recovery().message(); !undone.isEmpty())
        ui::prompter().information(undone);
    const int code = QApplication::exec();
    if (backup::requestedRestore()) {
        // A restore asked for in the program: carried out once every table is closed and the folder
        // is let go, so nothing of this program writes into the old or the restored folder.
        window.reset();
        db.closeAll();
        claim.reset();
        backup::runRequestedRestore();
    }
    return code;
}

} // namespace

int main(int argc, char** argv) {
    // German texts for every number and date, whatever the system's settings are.
    QLocale::setDefault(germanLocale);
    if (argc >= 2) {
        const QString first = QString::fromLocal8Bit(argv[1]);
        if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
            QTextStream out(stdout);
            app::printUsage(out);
            return app::exitOk;
        }
        if (!first.startsWith(QLatin1Char('-'))) {
            const app::Command* command = app::findCommand(first);
            if (!command) {
                QTextStream err(stderr);
                err << "Unbekannter Befehl: " << first << Qt::endl;
                app::printUsage(err);
                return app::exitUsage;
            }
            return runCommand(*command, argc, argv);
        }
    }
    return runDesktop(argc, argv);
}
