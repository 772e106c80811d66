/*
 * Builds the backup dialog and runs its three operations on the GUI thread: backup, check and
 * restore. progress() feeds the bar, pumps events and passes a cancel back to the archive
 * functions. setRunning brackets every run, locking the buttons and resetting cancelled_ before
 * each start and after each end. Settings are read from the database when the window is built and
 * written back only when they differ from settings_. A restore is only recorded here as a
 * process-wide pending request, which runRequestedRestore carries out after every window has
 * closed.
 */
#include "backup/backupwindow.h"

#include "store/database.h"
#include "text/clock.h"
#include "ui/guard.h"
#include "ui/helptopic.h"
#include "ui/prompter.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace backup {

namespace {

// Function-local static that holds the one pending restore for the whole process; empty means none
// was asked for. The four free functions at the end of the file are its only users.
std::optional<RestoreRequest>& pendingRestore() {
    static std::optional<RestoreRequest> r;
    return r;
}

QString germanDate(const QDate& d) {
    return QLocale(QLocale::German, QLocale::Germany).toString(d, QStringLiteral("dd.MM.yyyy"));
}

// SI units with one decimal in German form, e.g. 3400000 bytes gives "3,4 MB".
QString sizeText(qint64 bytes) {
    return QLocale(QLocale::German, QLocale::Germany).formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace

BackupWindow::BackupWindow(store::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
    setObjectName(QStringLiteral("TFormDatensicherung"));
    setWindowTitle(QStringLiteral("Datensicherung"));
    ui::setHelpTopic(this, ui::helptopic::backup);
    // settings_ keeps what was last read or written; the fields start from it, and saveSettings
    // compares against it to skip writes that change nothing.
    settings_ = readSettings(db_);

    auto* v = new QVBoxLayout(this);
    v->addWidget(ui::makeHeading(this, QStringLiteral("Datensicherung")));
    auto* what =
        new QLabel(QStringLiteral("Gesichert wird der ganze Datenordner %1: alle Tabellen, das Archiv, "
                                  "die E-Rechnungen und die eingegangenen Rechnungen.")
                       .arg(QDir::toNativeSeparators(db_.folder())),
                   this);
    what->setWordWrap(true);
    v->addWidget(what);

    auto* box = new QGroupBox(QStringLiteral("Einstellungen"), this);
    auto* form = new QFormLayout(box);
    folder_ = new QLineEdit(settings_.folder, box);
    folder_->setObjectName(QStringLiteral("EditOrdner"));
    folder_->setToolTip(QStringLiteral("Ordner der Sicherungen, am besten auf einem anderen Datenträger "
                                       "(USB-Stick, Netzlaufwerk)"));
    auto* pick = ui::makeButton(box, QStringLiteral("BitBtnOrdner"), QStringLiteral("…"),
                                QStringLiteral("Ordner der Sicherungen wählen"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(pick);
    form->addRow(QStringLiteral("Sicherungsordner"), folderRow);
    keep_ = new QSpinBox(box);
    keep_->setObjectName(QStringLiteral("SpinEditAnzahl"));
    // At least one generation is kept, the same lower bound that readSettings and writeSettings
    // apply.
    keep_->setRange(1, 99);
    keep_->setValue(settings_.keep);
    form->addRow(QStringLiteral("Sicherungen aufbewahren"), keep_);
    days_ = new QSpinBox(box);
    days_->setObjectName(QStringLiteral("SpinEditTage"));
    // 0 is shown as "nie" through the special value text; offerAtEnd never offers a backup for 0.
    days_->setRange(0, 365);
    days_->setValue(settings_.days);
    days_->setSpecialValueText(QStringLiteral("nie"));
    days_->setSuffix(QStringLiteral(" Tage"));
    form->addRow(QStringLiteral("Beim Beenden anbieten nach"), days_);
    last_ = new QLabel(box);
    last_->setObjectName(QStringLiteral("LabelLetzte"));
    form->addRow(QStringLiteral("Letzte Datensicherung"), last_);
    v->addWidget(box);

    auto* progressRow = new QHBoxLayout;
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar counts in per-mille, so progress() maps done/total onto 0..1000 whatever the byte
    // counts are.
    bar_->setRange(0, 1000);
    bar_->setValue(0);
    cancelButton_ = ui::makeCancelButton(this, QStringLiteral("BitBtnAbbrechen"), QStringLiteral("Abbrechen"),
                                         QStringLiteral("Die laufende Sicherung, Prüfung oder "
                                                        "Wiederherstellung abbrechen"));
    cancelButton_->setEnabled(false);
    progressRow->addWidget(bar_, 1);
    progressRow->addWidget(cancelButton_);
    v->addLayout(progressRow);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("LabelStatus"));
    status_->setWordWrap(true);
    // Room for three lines from the start (a backup's path and size): a longer text would otherwise
    // squeeze the settings above it, as the window is sized once when it opens.
    status_->setMinimumHeight(3 * status_->fontMetrics().lineSpacing());
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    v->addWidget(status_);

    backupButton_ = ui::makeButton(this, QStringLiteral("BitBtnSichern"), QStringLiteral("Jetzt sichern"),
                                   QStringLiteral("Den Datenordner jetzt in den Sicherungsordner sichern"));
    checkButton_ = ui::makeButton(this, QStringLiteral("BitBtnPruefen"), QStringLiteral("Sicherung prüfen …"),
                                  QStringLiteral("Eine Sicherung ganz lesen und prüfen"));
    restoreButton_ =
        ui::makeButton(this, QStringLiteral("BitBtnWiederherstellen"), QStringLiteral("Wiederherstellen …"),
                       QStringLiteral("Den Datenordner aus einer Sicherung wiederherstellen"));
    closeButton_ = ui::makeButton(this, QStringLiteral("BitBtnSchliessen"), QStringLiteral("Schließen"));
    // No restore into a read-only database; setRunning keeps this rule when it re-enables the
    // buttons.
    restoreButton_->setEnabled(!db_.readOnly());
    v->addLayout(ui::makeButtonRow({backupButton_, checkButton_, restoreButton_, closeButton_}));
    showLast();

    // Default chooser, which setChooser can replace; both dialogs start in the folder typed in the
    // backup-folder field.
    chooser_ = [this](bool folder, const QString& title) {
        if (folder) return QFileDialog::getExistingDirectory(this, title, folder_->text());
        return QFileDialog::getOpenFileName(this, title, folder_->text(),
                                            QStringLiteral("Datensicherungen (*.zip);;Alle Dateien (*)"));
    };
    connect(pick, &QPushButton::clicked, this, ui::slot([this] {
                const QString chosen = chooser_(true, QStringLiteral("Ordner der Sicherungen"));
                if (!chosen.isEmpty()) folder_->setText(QDir::toNativeSeparators(chosen));
            }));
    connect(backupButton_, &QPushButton::clicked, this, ui::slot([this] { backupNow(); }));
    connect(checkButton_, &QPushButton::clicked, this, ui::slot([this] {
                const QString file = chooser_(false, QStringLiteral("Sicherung prüfen"));
                if (!file.isEmpty()) checkFile(file);
            }));
    connect(restoreButton_, &QPushButton::clicked, this, ui::slot([this] {
                const QString file = chooser_(false, QStringLiteral("Sicherung wiederherstellen"));
                if (!file.isEmpty()) restoreFile(file);
            }));
    // Only sets a flag; the running operation sees it at its next progress call, which then
    // returns false.
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
    connect(closeButton_, &QPushButton::clicked, this, ui::slot([this] {
                // Close saves the settings and then accepts, even when saveSettings refuses on a
                // read-only database.
                if (running_) return;
                saveSettings();
                accept();
            }));
}

void BackupWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The flag is cleared first so a later show does not start a second backup; the zero timer
    // lets the window appear before the backup blocks the GUI thread.
    if (startAtOnce_) {
        startAtOnce_ = false;
        QTimer::singleShot(0, this, [this] { ui::guarded([this] { backupNow(); }); });
    }
}

void BackupWindow::reject() {
    // Escape or the window's close box while work runs cancels the work, not the window.
    if (running_) {
        cancel();
        return;
    }
    QDialog::reject();
}

// Starts from settings_ so the stored last day is kept; the folder is stored trimmed and with "/"
// separators.
Settings BackupWindow::settingsFromFields() const {
    Settings s = settings_;
    s.folder = QDir::fromNativeSeparators(folder_->text().trimmed());
    s.keep = keep_->value();
    s.days = days_->value();
    return s;
}

// Returns false without writing on a read-only database, and true without writing when all four
// values equal settings_.
bool BackupWindow::saveSettings() {
    const Settings s = settingsFromFields();
    if (db_.readOnly()) return false;
    if (s.folder == settings_.folder && s.keep == settings_.keep && s.days == settings_.days &&
        s.last == settings_.last)
        return true;
    writeSettings(db_, s);
    settings_ = s;
    return true;
}

void BackupWindow::showLast() {
    // Reads the folder from the field, so the newest generation file there counts even before the
    // settings are saved.
    const QDate last = lastBackupDay(settingsFromFields());
    last_->setText(last.isValid() ? germanDate(last) : QStringLiteral("noch keine"));
}

Progress BackupWindow::progress() {
    return [this](qint64 done, qint64 total) {
        // done * 1000 is computed in qint64 before dividing, so large byte counts do not overflow:
        // 250 MB done of 1000 MB gives 250. A total of 0 shows 0. processEvents keeps the window
        // live and lets a click on Abbrechen arrive, after which the returned false stops the
        // work.
        bar_->setValue(total > 0 ? int(done * 1000 / total) : 0);
        QCoreApplication::processEvents();
        return !cancelled_;
    };
}

void BackupWindow::setRunning(bool running) {
    running_ = running;
    // cancelled_ is reset at start and at end, so a cancel of one run never stops the next one.
    cancelled_ = false;
    cancelButton_->setEnabled(running);
    backupButton_->setEnabled(!running);
    checkButton_->setEnabled(!running);
    restoreButton_->setEnabled(!running && !db_.readOnly());
    closeButton_->setEnabled(!running);
    if (running) bar_->setValue(0);
}

bool BackupWindow::backupNow() {
    if (running_) return false;
    const Settings s = settingsFromFields();
    if (s.folder.isEmpty()) {
        ui::prompter().error(
            QStringLiteral("Bitte geben Sie zuerst den Ordner für die Sicherungen an, am besten "
                           "auf einem USB-Stick oder einem Netzlaufwerk."));
        folder_->setFocus();
        return false;
    }
    if (!QFileInfo(s.folder).isDir()) {
        ui::prompter().error(QStringLiteral("Der Sicherungsordner %1 ist nicht erreichbar. Ist der USB-Stick "
                                            "angesteckt oder das Netzlaufwerk verbunden?")
                                 .arg(QDir::toNativeSeparators(s.folder)));
        return false;
    }
    // The settings are stored before the backup, so the chosen folder and counts persist even if
    // the backup then fails.
    saveSettings();
    // The name comes from generationFileName for the current moment, so generations() and
    // pruneGenerations recognise and order this file later.
    const QString target = QDir(s.folder).filePath(generationFileName(text::now()));
    status_->setText(QStringLiteral("Sicherung nach %1 …").arg(QDir::toNativeSeparators(target)));
    setRunning(true);
    Outcome o = createBackup(db_.folder(), target, progress());
    setRunning(false);
    if (o.cancelled) {
        status_->setText(
            QStringLiteral("Die Datensicherung wurde abgebrochen; es wurde keine Datei geschrieben."));
        bar_->setValue(0);
        return false;
    }
    if (!o.ok) {
        status_->setText(o.error);
        ui::prompter().error(QStringLiteral("Die Datensicherung wurde nicht geschrieben: %1").arg(o.error));
        return false;
    }
    bar_->setValue(bar_->maximum());
    // The day is noted only when the database is writable; otherwise lastBackupDay still finds it
    // from the new file's name.
    if (!db_.readOnly()) {
        Settings noted = settingsFromFields();
        noted.last = text::today();
        writeSettings(db_, noted);
        settings_ = noted;
    }
    // Pruning only follows a successful backup, so a failed or cancelled one never removes older
    // generations. The new file has the latest time in its name and sorts last, so it is always
    // among those kept.
    const QStringList removed = pruneGenerations(s.folder, s.keep);
    showLast();
    QString text = QStringLiteral("Die Datensicherung %1 ist geschrieben: %2 Dateien (%3).")
                       .arg(QDir::toNativeSeparators(target))
                       .arg(o.files)
                       .arg(sizeText(o.bytes));
    if (!removed.isEmpty())
        text += QStringLiteral(" %1 ältere Sicherung(en) entfernt, die letzten %2 bleiben.")
                    .arg(removed.size())
                    .arg(s.keep);
    status_->setText(text);
    ui::prompter().information(text);
    return true;
}

bool BackupWindow::checkFile(const QString& archive) {
    if (running_) return false;
    status_->setText(QStringLiteral("Prüfung von %1 …").arg(QDir::toNativeSeparators(archive)));
    setRunning(true);
    const Outcome o = checkBackup(archive, progress());
    setRunning(false);
    if (o.cancelled) {
        status_->setText(QStringLiteral("Die Prüfung wurde abgebrochen."));
        return false;
    }
    if (!o.ok) {
        status_->setText(o.error);
        ui::prompter().error(o.error);
        return false;
    }
    const QString text = QStringLiteral("Die Sicherung ist in Ordnung: %1").arg(summaryText(o));
    status_->setText(text);
    ui::prompter().information(text);
    return true;
}

bool BackupWindow::restoreFile(const QString& archive) {
    // The backup is first checked completely while the data stay in use. Cancelling or a damaged
    // backup changes nothing, as only the archive was read.
    if (running_ || db_.readOnly()) return false;
    status_->setText(QStringLiteral("Prüfung von %1 …").arg(QDir::toNativeSeparators(archive)));
    setRunning(true);
    const Outcome o = checkBackup(archive, progress());
    setRunning(false);
    if (o.cancelled) {
        status_->setText(QStringLiteral("Die Prüfung wurde abgebrochen; die Daten sind unverändert."));
        return false;
    }
    if (!o.ok) {
        status_->setText(o.error);
        ui::prompter().error(QStringLiteral("%1 Die Sicherung wird nicht wiederhergestellt; die Daten sind "
                                            "unverändert.")
                                 .arg(o.error));
        return false;
    }
    const QString folder = QDir::toNativeSeparators(db_.folder());
    // The time comes from the backup's manifest; when it is not valid the question says
    // "unbekannter Zeit".
    const QString when =
        o.time.isValid()
            ? QLocale(QLocale::German, QLocale::Germany).toString(o.time, QStringLiteral("dd.MM.yyyy HH:mm"))
            : QStringLiteral("unbekannter Zeit");
    if (!ui::prompter().askToDelete(
            QStringLiteral(
                "Die Daten im Ordner %1 werden durch die Sicherung vom %2 ersetzt. Die bisherigen Daten "
                "bleiben als „%1.vor-Wiederherstellung-…“ erhalten.\n\nDazu wird das Programm beendet; "
                "starten Sie es danach neu. Jetzt wiederherstellen?")
                .arg(folder, when)))
        return false;
    // Only recorded: restoreBackup refuses while a program holds the folder, so it runs after this
    // program has let go of it.
    requestRestore({archive, db_.folder()});
    status_->setText(QStringLiteral("Die Wiederherstellung folgt, sobald das Programm beendet ist."));
    accept();
    // Every window closes once this one's caller is back in the event loop: the program ends, and the
    // restore runs after it (see runRequestedRestore).
    QTimer::singleShot(0, qApp, [] {
        if (requestedRestore()) QApplication::closeAllWindows();
    });
    return true;
}

void requestRestore(const RestoreRequest& request) {
    pendingRestore() = request;
}

void clearRestoreRequest() {
    pendingRestore().reset();
}

std::optional<RestoreRequest> requestedRestore() {
    return pendingRestore();
}

bool runRequestedRestore() {
    // The request is copied and cleared before the work, so it runs at most once, even when the
    // restore fails.
    const std::optional<RestoreRequest> request = pendingRestore();
    if (!request) return false;
    pendingRestore().reset();
    // An empty cancel text gives the dialog no cancel button, and the callback always returns
    // true: a restore once started cannot be cancelled.
    QProgressDialog dialog(QStringLiteral("Die Sicherung wird wiederhergestellt …"), QString(), 0, 1000);
    dialog.setObjectName(QStringLiteral("TFormWiederherstellung"));
    dialog.setWindowTitle(QStringLiteral("Wiederherstellen"));
    dialog.setMinimumDuration(0);
    dialog.setValue(0);
    const Outcome o = restoreBackup(request->archive, request->folder, [&dialog](qint64 done, qint64 total) {
        dialog.setValue(total > 0 ? int(done * 1000 / total) : 0);
        QCoreApplication::processEvents();
        return true;
    });
    dialog.close();
    // Returns true on failure as well, as the result tells whether a restore was requested, not
    // whether it succeeded.
    if (!o.ok) {
        ui::prompter().error(QStringLiteral("%1 Die Daten sind unverändert.").arg(o.error));
        return true;
    }
    QString text = QStringLiteral("Die Sicherung ist im Ordner %1 wiederhergestellt: %2")
                       .arg(QDir::toNativeSeparators(request->folder), summaryText(o));
    // kept is empty when the target folder did not exist before the restore.
    if (!o.kept.isEmpty())
        text += QStringLiteral("\nDie bisherigen Daten liegen in %1.").arg(QDir::toNativeSeparators(o.kept));
    ui::prompter().information(text + QStringLiteral("\nBitte starten Sie das Programm neu."));
    return true;
}

} // namespace backup
