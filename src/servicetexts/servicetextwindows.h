#pragma once

#include "servicetexts/servicetexts.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QProgressBar;

namespace store {
class Database;
}
namespace ui {
class DataGrid;
class DbEdit;
class DbMemo;
class Navigator;
class NumericEdit;
class StringGrid;
} // namespace ui

namespace servicetexts {

// Window TForm38: the number of a copied text.
class TextCopyWindow : public QDialog {
    Q_OBJECT
public:
    explicit TextCopyWindow(store::Database& db, QWidget* parent = nullptr);
    void next();

private:
    store::Database& db_;
    QLineEdit* number_;
    QProgressBar* progress_;
};

// Window TForm68 "Maschinen-Datei": a machine for a material-list line.
class MachinePickWindow : public QDialog {
    Q_OBJECT
public:
    MachinePickWindow(store::Database& db, MaterialList& list, QWidget* parent = nullptr);

private:
    ui::DataGrid* grid_;
};

// Window TForm31 "Material": the material list of the current service text.
class MaterialListWindow : public QDialog {
    Q_OBJECT
public:
    explicit MaterialListWindow(store::Database& db, QWidget* parent = nullptr);
    ~MaterialListWindow() override;
    MaterialList& list() { return *list_; }
    // Totals for the tab after "&Ende", when the text was being changed.
    std::optional<Totals> result() const { return result_; }
    double shownEk() const;
    double shownVk() const;

    void onNew();
    void onEdit();
    void onSave();
    void onDelete();
    void onSearch();
    void onEnd();

private:
    void showSums(const Totals& t);
    void setLineFieldsLocked(bool locked);
    void lineButtons();
    store::Database& db_;
    std::unique_ptr<MaterialList> list_;
    std::optional<Totals> result_;
    std::vector<ui::DbEdit*> lineFields_;
    ui::DbEdit* art_;
    ui::NumericEdit *ek_, *vk_;
    QPushButton *endBtn_, *newBtn_, *editBtn_, *saveBtn_, *deleteBtn_, *searchBtn_;
    ui::DataGrid* grid_;
};

// Window TForm56 "Leistungstexte": the service-text picker of the position entry.
class ServiceTextPickWindow : public QDialog {
    Q_OBJECT
public:
    ServiceTextPickWindow(store::Database& db, QWidget* parent = nullptr,
                          std::function<void(const materials::PositionValues&)> takeOver = {});
    void searchNumber();
    void searchShortText();
    void takeOver();

private:
    store::Database& db_;
    std::function<void(const materials::PositionValues&)> takeOver_;
    QLineEdit *number_, *short_;
    ui::DataGrid* grid_;
    bool found_ = false;
};

// Window TForm53 "Suchen nach...": material search or service-text search for the position entry.
class SearchChooserWindow : public QDialog {
    Q_OBJECT
public:
    explicit SearchChooserWindow(store::Database& db, QWidget* parent = nullptr);
};

// The tab page "Leistungstexte" of the main window.
class ServiceTextPage : public QWidget {
    Q_OBJECT
public:
    ServiceTextPage(store::Database& db, QWidget* parent = nullptr);

    void numberLeft();
    void numberButton();
    void shortTextLeft();
    void selectText();
    void onNew();
    void onEdit();
    void onSave();
    void onDelete();
    void onMaterial();
    void onCopy();
    double ekTotal() const;
    double vkTotal() const;
    // The controls after the page-change question about a text being changed was answered: the
    // fields locked, "&neu" enabled, "&bearbeiten", "&speichern", "&löschen", "&Material" and
    // "&Kopieren" disabled.
    void setControlsAfterPageChange();

private:
    void showTotals(const Totals& t);
    void showCurrentTotals();
    void lockFields(bool locked);
    store::Database& db_;
    QLineEdit *number_, *short_;
    QPushButton *searchBtn_, *shortBtn_, *newBtn_, *editBtn_, *saveBtn_, *deleteBtn_, *materialBtn_,
        *copyBtn_;
    QRadioButton* jumbo_;
    ui::NumericEdit *ekTotal_, *vkTotal_;
    ui::DataGrid* grid_;
    ui::Navigator* navigator_;
    ui::DbMemo* memo_;
    std::vector<ui::DbEdit*> fields_;
    ui::StringGrid* scratch_;
};

} // namespace servicetexts
