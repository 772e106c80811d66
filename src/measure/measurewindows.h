#pragma once

#include "measure/sheet.h"

#include <QDate>
#include <QDialog>
#include <memory>

class QLineEdit;
class QPushButton;

namespace store {
class Database;
}
namespace ui {
class DbEdit;
class NumericEdit;
class StringGrid;
} // namespace ui

namespace measure {

// Window TForm9 "Aufmass-Berechnung" on the measurement lines of one job. Controls by objectName:
// Edit1 "Auftrag", Edit2 "Kunde", StringAlignGrid1 the lines, DBEdit1 "Tit", DBEdit2 "Pos",
// DBEdit3 "E", DBEdit4 "T/B", DBEdit5 "Text / Berechnung", DBEdit6 "= (Ergebnis)", DBEdit7 "Einh.",
// DBEdit8 "+ / -", BitBtn1 "&Ende", BitBtn2 "&neu", BitBtn3 "&bearbeiten", BitBtn4 "&speichern",
// BitBtn5 "&löschen", BitBtn6 "&Mengen Aufmass in Angebot übernehmen", BitBtn7 "&Übernahme",
// BitBtn8 "&Drucken".
class MeasureWindow : public QDialog {
    Q_OBJECT
public:
    MeasureWindow(store::Database& db, qint64 jobNumber, QWidget* parent = nullptr);
    ~MeasureWindow() override;
    MeasureSheet& sheet() { return *sheet_; }

    void onNew();
    void onEdit();
    void onSave();
    void onDelete();
    void onEnd();
    void onRow(int row);
    void onKindLeft();
    void onFormulaLeft();
    void onQuantitiesIntoPositions();
    void onTakeOver();
    void onPrint();
    // The date the printout shows (today unless a test sets it).
    void setToday(const QDate& d) { today_ = d; }

signals:
    // The measured quantities were carried into the job's positions: the job's sums changed.
    void positionsChanged();

protected:
    void reject() override; // closing the window is "&Ende"
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();
    void setEntryLocked(bool locked);
    void refreshFields();

    store::Database& db_;
    std::unique_ptr<MeasureSheet> sheet_;
    QDate today_;
    bool formulaPending_ = false; // leaving the formula is evaluated after the focus change
    ui::StringGrid* grid_;
    std::vector<ui::DbEdit*> fields_; // Tit, Pos, E, T/B, Text, Ergebnis, Einh., +/-
    QPushButton *end_, *new_, *edit_, *save_, *delete_, *quantities_, *takeOver_, *print_;
};

// Window TForm11 "Position für Übernahme Aufmass auswählen". Controls: StringAlignGrid1 the pairs,
// FnpNumericEdit1 "Neuer Titel:", FnpNumericEdit2 "Neue Position:", Edit1 "+ / - :", BitBtn1
// "Übernehmen", BitBtn2 "Abbrechen".
class TakeOverWindow : public QDialog {
    Q_OBJECT
public:
    TakeOverWindow(store::Database& db, qint64 jobNumber, QWidget* parent = nullptr);
    void onPair(int row);
    void onTake();

private:
    store::Database& db_;
    qint64 job_;
    int sourceTitle_ = 0, sourcePosition_ = 0;
    ui::StringGrid* grid_;
    ui::NumericEdit *title_, *position_;
    QLineEdit* sign_;
    QPushButton *take_, *cancel_;
};

// Window TForm30: the measurement printout in the preview, from which it can be printed.
void previewMeasurement(store::Database& db, qint64 jobNumber, const QDate& today, QWidget* parent = nullptr);

} // namespace measure
