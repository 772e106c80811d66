/*
 * Builds the "System" page with three groups: a data backup, the reorganisation of the material
 * file and of the positions, and a check with repair of every table. Each button runs its work
 * within its click handler. The button stays disabled for that time and is enabled again by a
 * scope guard, also when the work throws. The result is then shown as a message. Progress reaches
 * the bars through callbacks made by progressOf. The reset of the positions bar waits in a flag
 * until the message has been confirmed.
 */
#include "systempage.h"

#include "backup/backupwindow.h"
#include "store/database.h"
#include "store/reorganisation.h"
#include "store/repairtables.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/prompter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The third value passed to setRange is ignored. Advance moves the bar by one step and repaints it
// at once, so the bar updates while the reorganisation call is still running.
store::ReorgProgress progressOf(QProgressBar* bar, bool* resetWanted = nullptr) {
    store::ReorgProgress p;
    p.setRange = [bar](int minimum, int maximum, int) {
        bar->setRange(minimum, maximum);
        bar->setValue(minimum);
    };
    p.advance = [bar] {
        bar->setValue(bar->value() + 1);
        bar->repaint();
    };
    // The bar goes back to its minimum only after the message has been confirmed.
    if (resetWanted) p.reset = [resetWanted] { *resetWanted = true; };
    return p;
}

// Re-enables a button when the reorganisation stops, also when it stops with an error.
struct EnableAgain {
    QPushButton* button;
    ~EnableAgain() { button->setEnabled(true); }
};

} // namespace

// All widgets are parented to their group box or to the page. The object names stay fixed
// identifiers for the buttons and bars.
SystemPage::SystemPage(store::Database& db, QWidget* parent) : QWidget(parent), db_(db) {
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    auto* material = new QLabel(QStringLiteral("Material-Datei"), box);
    auto* reorg = new QLabel(QStringLiteral("Reorganisation"), box);
    auto* positions = new QLabel(QStringLiteral("POSITIONEN"), box);
    QFont bold = material->font();
    bold.setBold(true);
    material->setFont(bold);
    positions->setFont(bold);
    materialButton_ = new QPushButton(QStringLiteral("Starten"), box);
    materialButton_->setObjectName(QStringLiteral("BitBtnMaterialReorganisation"));
    positionsButton_ = new QPushButton(QStringLiteral("Starten"), box);
    positionsButton_->setObjectName(QStringLiteral("BitBtnPositionenReorganisation"));
    materialProgress_ = new QProgressBar(box);
    materialProgress_->setObjectName(QStringLiteral("ProgressBar1"));
    positionsProgress_ = new QProgressBar(box);
    positionsProgress_->setObjectName(QStringLiteral("ProgressBar2"));
    // Both bars show an empty 0–100 range until a reorganisation sets its own range through the
    // progress callback.
    for (auto* bar : {materialProgress_, positionsProgress_}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setMinimumWidth(300);
    }
    grid->addWidget(material, 0, 0);
    grid->addWidget(reorg, 1, 0);
    grid->addWidget(materialButton_, 2, 0);
    grid->addWidget(materialProgress_, 2, 1);
    // An empty row separates the material block from the positions block.
    grid->addItem(new QSpacerItem(10, 24), 3, 0);
    grid->addWidget(positions, 4, 0);
    grid->addWidget(positionsButton_, 5, 0);
    grid->addWidget(positionsProgress_, 5, 1);
    // The empty third column takes all extra width, so the buttons and bars keep their own size at
    // the left.
    grid->setColumnStretch(2, 1);

    // A table cut short (a broken copy, a full disk) is refused when it is opened; its repair is
    // this separate step, which keeps a copy of the damaged file first.
    auto* check = new QGroupBox(QStringLiteral("Tabellen prüfen"), this);
    auto* checkLayout = new QHBoxLayout(check);
    checkButton_ = new QPushButton(QStringLiteral("Prüfen und reparieren"), check);
    checkButton_->setObjectName(QStringLiteral("BitBtnTabellenPruefen"));
    auto* checkText = new QLabel(QStringLiteral("Prüft jede Tabelle und repariert gekürzte; eine Kopie der "
                                                "beschädigten Datei kommt vorher in den Ordner „Sicherung“."),
                                 check);
    checkText->setWordWrap(true);
    checkLayout->addWidget(checkButton_);
    checkLayout->addWidget(checkText, 1);

    // A reorganisation rewrites whole tables: the backup of the folder is offered beside it.
    auto* backupBox = new QGroupBox(QStringLiteral("Datensicherung"), this);
    auto* backupLayout = new QHBoxLayout(backupBox);
    auto* backupButton = new QPushButton(QStringLiteral("Datensicherung"), backupBox);
    backupButton->setObjectName(QStringLiteral("BitBtnSystemDatensicherung"));
    auto* backupText = new QLabel(QStringLiteral("Sichert den ganzen Datenordner; am besten vor jeder "
                                                 "Reorganisation und vor dem Einlesen von DATANORM-Daten."),
                                  backupBox);
    backupText->setWordWrap(true);
    backupLayout->addWidget(backupButton);
    backupLayout->addWidget(backupText, 1);

    // The groups are stacked as backup, reorganisation, check; the stretch keeps them at the top.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(backupBox);
    layout->addWidget(box);
    layout->addWidget(check);
    layout->addStretch();
    // The backup window lives on the stack and is destroyed as soon as the modal run returns.
    connect(backupButton, &QPushButton::clicked, this, ui::slot([this] {
                backup::BackupWindow w(db_, this);
                ui::runModal(w);
            }));

    connect(materialButton_, &QPushButton::clicked, this, ui::slot([this] { reorganiseMaterial(); }));
    connect(positionsButton_, &QPushButton::clicked, this, ui::slot([this] { reorganisePositions(); }));
    connect(checkButton_, &QPushButton::clicked, this, ui::slot([this] { checkTables(); }));
}

// The message returned by the store is shown only after the block has ended and the button is
// enabled again.
void SystemPage::reorganiseMaterial() {
    QString message;
    {
        materialButton_->setEnabled(false);
        EnableAgain again{materialButton_};
        message = store::reorganiseMaterial(db_, progressOf(materialProgress_));
    }
    ui::prompter().notice(message);
}

// The reset callback only sets the flag while the work runs. The bar falls back to its minimum
// after the notice, so the final state stays visible until the user confirms it.
void SystemPage::reorganisePositions() {
    bool reset = false;
    QString message;
    {
        positionsButton_->setEnabled(false);
        EnableAgain again{positionsButton_};
        message = store::reorganisePositions(db_, progressOf(positionsProgress_, &reset));
    }
    ui::prompter().notice(message);
    if (reset) positionsProgress_->setValue(positionsProgress_->minimum());
}

// Only tables reported as Repaired or Damaged are listed. Each one is formatted on its own through
// a one-element report and separated by a blank line. If no table is listed, a single all-good
// text is shown.
void SystemPage::checkTables() {
    std::vector<store::TableRepair> repairs;
    {
        checkButton_->setEnabled(false);
        EnableAgain again{checkButton_};
        repairs = store::repairTables(db_.folder());
    }
    QStringList notWhole;
    for (const store::TableRepair& r : repairs)
        if (r.state == store::TableRepair::State::Repaired || r.state == store::TableRepair::State::Damaged)
            notWhole << store::repairReport({r});
    ui::prompter().information(notWhole.isEmpty() ? QStringLiteral("Alle Tabellen sind in Ordnung.")
                                                   : notWhole.join(QStringLiteral("\n\n")));
}

} // namespace app
