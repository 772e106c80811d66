#pragma once

#include <QWidget>

class QProgressBar;
class QPushButton;

namespace store {
class Database;
}

namespace app {

// The page "System": the reorganisation of the material file and of the positions, each with its
// "Starten" button and progress bar, and the check of every table with the repair of cut ones.
class SystemPage : public QWidget {
    Q_OBJECT
public:
    explicit SystemPage(store::Database& db, QWidget* parent = nullptr);

    void reorganiseMaterial();
    void reorganisePositions();
    void checkTables();

private:
    store::Database& db_;
    QPushButton* materialButton_;
    QPushButton* positionsButton_;
    QPushButton* checkButton_;
    QProgressBar* materialProgress_;
    QProgressBar* positionsProgress_;
};

} // namespace app
