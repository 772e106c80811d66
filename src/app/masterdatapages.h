#pragma once

#include <QWidget>
#include <vector>

class QPushButton;

namespace store {
class Database;
}
namespace ui {
class FieldLink;
}

namespace einvoice {
class SellerSettingsBox;
}

namespace app {

// The three pages of the master-data record ("Stammdaten", "Standard-Texte", "Texte Mahnung").
// Each shows bound fields that are read-only at rest; "&Bearbeiten" puts the record into edit state
// and frees them, "&Speichern" posts and locks them again. Some fields are editable at all times:
// typing into them puts the record into edit state, and the next post of the record saves them.
class MasterDataPage : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Firm, StandardTexts, ReminderTexts };
    MasterDataPage(Kind kind, store::Database& db, QWidget* parent = nullptr);

    QPushButton* editButton() const { return edit_; }
    QPushButton* saveButton() const { return save_; }

    void startEditing(); // "&Bearbeiten"
    void save();         // "&Speichern"
    void checkArchive(); // "&Archiv prüfen": store::checkArchive, its result in a message box

private:
    struct Control {
        QWidget* widget;
        bool lockable; // locked at rest, freed by "&Bearbeiten"
    };
    void addControl(QWidget* widget, bool lockable);
    void setLocked(QWidget* widget, bool locked);
    void buildFirm();
    void buildStandardTexts();
    void buildReminderTexts();

    Kind kind_;
    store::Database& db_;
    std::vector<Control> controls_;
    QWidget* firstField_ = nullptr;
    QWidget* logo_ = nullptr; // editable at all times until the first save
    einvoice::SellerSettingsBox* seller_ = nullptr; // the firm's e-invoice settings (page Firm)
    QPushButton* edit_;
    QPushButton* save_;
};

} // namespace app
