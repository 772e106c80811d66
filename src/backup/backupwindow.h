#pragma once

#include "backup/archive.h"
#include "backup/generations.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace store {
class Database;
}

namespace backup {

// The window "Datensicherung" (TFormDatensicherung), opened from the master-data page, the DATANORM
// window and the page "System", and offered at the program's end when the last backup is too old:
// the settings (backup folder, generations kept, days after which a backup is offered), "Jetzt
// sichern", "Sicherung prüfen …" and "Wiederherstellen …", with progress and "Abbrechen".
class BackupWindow : public QDialog {
    Q_OBJECT
public:
    explicit BackupWindow(store::Database& db, QWidget* parent = nullptr);

    // Choosers for a folder (folder true) or a backup file; tests replace them.
    void setChooser(std::function<QString(bool folder, const QString& title)> chooser) {
        chooser_ = std::move(chooser);
    }
    // Makes the backup as soon as the window is shown (the offer at the program's end).
    void setStartAtOnce(bool startAtOnce) { startAtOnce_ = startAtOnce; }

    // "Jetzt sichern": a new generation in the backup folder, the oldest beyond the number kept
    // removed, the day noted. True when the backup was written.
    bool backupNow();
    // "Sicherung prüfen …" on a file. True when the backup is whole.
    bool checkFile(const QString& archive);
    // "Wiederherstellen …" of a file: checked, then, after the question, the restore is carried out
    // once the program has let go of its folder (the program ends for it). True when it was asked for.
    bool restoreFile(const QString& archive);
    void cancel() { cancelled_ = true; }
    bool running() const { return running_; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    Settings settingsFromFields() const;
    bool saveSettings();
    void showLast();
    Progress progress();
    void setRunning(bool running);

    store::Database& db_;
    Settings settings_;
    std::function<QString(bool, const QString&)> chooser_;
    QLineEdit* folder_;
    QSpinBox* keep_;
    QSpinBox* days_;
    QLabel* last_;
    QProgressBar* bar_;
    QLabel* status_;
    QPushButton* backupButton_;
    QPushButton* checkButton_;
    QPushButton* restoreButton_;
    QPushButton* cancelButton_;
    QPushButton* closeButton_;
    bool cancelled_ = false;
    bool running_ = false;
    bool startAtOnce_ = false;
};

// A restore asked for in the program waits until the program has closed its tables and let go of
// its folder; the start-up code then carries it out with a progress window and tells the result.
struct RestoreRequest {
    QString archive;
    QString folder;
};
void requestRestore(const RestoreRequest& request);
void clearRestoreRequest();
std::optional<RestoreRequest> requestedRestore();
// Carries out the requested restore (if any) and tells the user how it went. Returns whether one
// was requested.
bool runRequestedRestore();

} // namespace backup
