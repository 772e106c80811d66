#pragma once

#include "materials/datanorm.h"
#include "materials/materialfile.h"
#include "materials/takeover.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;
class QProgressBar;
class QPlainTextEdit;
class QRadioButton;
class QLabel;

namespace store {
class Database;
}
namespace ui {
class StringGrid;
class DataGrid;
class DbEdit;
class DbMemo;
class Navigator;
} // namespace ui

namespace materials {

// Window TForm5 "Material-Datei": the material search of the position entry with the take-over.
class MaterialSearchWindow : public QDialog {
    Q_OBJECT
public:
    // takeOver receives the priced values; without one they are written into the current record of
    // the position handle.
    MaterialSearchWindow(store::Database& db, QWidget* parent = nullptr,
                         std::function<void(const PositionValues&)> takeOver = {});

    void searchNumber(bool button);
    void searchWord(bool button);
    void searchShortText(bool button);
    void searchLongText();
    void chooseRow(int row);
    void takeOverSelected();

private:
    void fill(const std::vector<MaterialRow>& rows, bool shortTextAsDescription = false);
    void showMemo();
    bool run(const SearchRule& rule, const QString& text);

    store::Database& db_;
    std::function<void(const PositionValues&)> takeOver_;
    QLineEdit *number_, *word_, *shortText_, *longText_;
    QPushButton *numberButton_, *wordButton_, *shortButton_, *longButton_, *takeButton_;
    QPlainTextEdit* memo_;
    QProgressBar* progress_;
    ui::StringGrid* grid_;
};

// Window TForm32 "Material suchen": picks a material for a service text's material list.
class MaterialPickWindow : public QDialog {
    Q_OBJECT
public:
    MaterialPickWindow(store::Database& db, std::function<void(dbf::Table&)> onOk, QWidget* parent = nullptr);
    void numberLeft();
    void numberButton();
    void wordLeft();
    void wordButton();
    void shortLeft();
    void shortButton();
    void ok();

private:
    bool locate(const QString& order, const QString& field, const QString& text, Match match,
                bool fromFirst = false);
    store::Database& db_;
    std::function<void(dbf::Table&)> onOk_;
    QLineEdit *number_, *word_, *short_;
    QPushButton *numberBtn_, *wordBtn_, *shortBtn_, *okBtn_;
    ui::DataGrid* grid_;
};

// Window TForm36: the new number of a copied material.
class MaterialCopyWindow : public QDialog {
    Q_OBJECT
public:
    explicit MaterialCopyWindow(store::Database& db, QWidget* parent = nullptr);
    void next(); // "Weiter"

private:
    store::Database& db_;
    QLineEdit* number_;
    QProgressBar* progress_;
};

// Options windows TForm42 (article file) and TForm49 (price and discount files).
class DatanormOptionsWindow : public QDialog {
    Q_OBJECT
public:
    DatanormOptionsWindow(const datanorm::Header& header, QWidget* parent = nullptr);
    datanorm::Options options() const { return options_; }

private:
    datanorm::Options options_;
    QLineEdit *supplier_ = nullptr, *prefix_ = nullptr;
};

// Window TForm52 "Rabatte verarbeiten".
class DiscountWindow : public QDialog {
    Q_OBJECT
public:
    explicit DiscountWindow(store::Database& db, QWidget* parent = nullptr);
    void start();

private:
    store::Database& db_;
    QRadioButton* all_;
    QProgressBar* progress_;
};

// Window TForm28 "DATANORM 4.0": the imports with grid, progress and cancel.
class DatanormWindow : public QDialog {
    Q_OBJECT
public:
    explicit DatanormWindow(store::Database& db, QWidget* parent = nullptr);
    ~DatanormWindow() override;

    // The file chooser; tests replace it.
    void setFileChooser(std::function<QString(const QString& title)> chooser) {
        chooser_ = std::move(chooser);
    }
    datanorm::Session& session() { return session_; }
    const datanorm::Summary& lastSummary() const { return last_; }

    void importFile(datanorm::FileKind kind);
    void readDataSet();
    void cancel() { cancelled_ = true; }

private:
    void refreshGrid();
    store::Database& db_;
    datanorm::Session session_;
    datanorm::Summary last_;
    std::function<QString(const QString&)> chooser_;
    ui::DataGrid* grid_;
    QProgressBar* progress_;
    QPushButton* cancelButton_;
    QLabel* status_;
    bool cancelled_ = false;
    bool running_ = false;
};

// The tab page "Material" of the main window.
class MaterialPage : public QWidget {
    Q_OBJECT
public:
    MaterialPage(store::Database& db, QWidget* parent = nullptr);

    void searchNumber(bool button);
    void searchWord(bool button);
    void searchShortText(bool button);
    void searchLongText();
    void chooseRow(int row);
    void onNew();
    void onSave();
    void onDelete();
    void onEdit();
    void onCopy();
    void onImport();
    // TabSheet3Exit: cancels a change in progress.
    void pageExit();
    // The controls after the exit rule cancelled a change: fields and long text locked, "&Speichern"
    // disabled, "&Neu", "&Löschen" and "&Bearbeiten" enabled.
    void setControlsAfterPageExit();
    // The controls after the page-change question about a change was answered: fields locked,
    // "&Neu" enabled, "&Speichern", "&Löschen", "&Bearbeiten" and "&Kopieren" disabled.
    void setControlsAfterPageChange();

private:
    void fill(const std::vector<MaterialRow>& rows, bool clear, int firstRow = 1);
    void lock(bool locked, bool withPe = false);
    void browseButtons();
    store::Database& db_;
    QLineEdit *number_, *word_, *short_, *long_;
    QPushButton *longButton_, *newBtn_, *saveBtn_, *deleteBtn_, *editBtn_, *copyBtn_, *importBtn_;
    QProgressBar* progress_;
    ui::StringGrid* grid_;
    std::vector<ui::DbEdit*> fields_;
    ui::DbEdit* pe_;
    ui::DbMemo* memo_;
    ui::Navigator* navigator_;
};

} // namespace materials
