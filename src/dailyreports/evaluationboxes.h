#pragma once

#include <QDate>
#include <QGroupBox>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class DateField;
}

namespace store {
class Database;
}

namespace dailyreports {

// The box "Tages-Rapport" of the page "Auswertungen": "Erfassen / Bearbeiten" (BitBtn64) opens
// window TForm43.
class ReportEntryBox : public QGroupBox {
    Q_OBJECT
public:
    ReportEntryBox(store::Database& db, const QDate& today, QWidget* parent = nullptr);
    void onOpen();

private:
    store::Database& db_;
    QDate today_;
};

// The box "Tages-Rapport drucken": Edit20 "Auftrag:" with BitBtn65 (job search), Edit21 "Kunde:",
// DateTimePicker5 "von:", DateTimePicker6 "bis", RadioButton5 "mit E-Preis", RadioButton6 "ohne
// E-Preis" and BitBtn66 "Drucken", which shows the printout TForm45 in the preview.
class ReportPrintBox : public QGroupBox {
    Q_OBJECT
public:
    ReportPrintBox(store::Database& db, const QDate& today, QWidget* parent = nullptr);

    void onJobLeft();
    void onJobSearch();
    void onPrint();

private:
    void takeJob(qint64 number);

    store::Database& db_;
    QDate today_;
    qint64 job_ = 0;
    QLineEdit *jobField_, *customer_;
    ui::DateField *from_, *to_;
    QRadioButton *withPrices_, *withoutPrices_;
    QPushButton *search_, *print_;
    bool busy_ = false;
};

} // namespace dailyreports
