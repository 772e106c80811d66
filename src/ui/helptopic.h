#pragma once

#include <QWidget>

namespace ui {

// The program's help is opened at the topic a control carries: its number in this dynamic property
// (a control without one uses the topic of its nearest parent that has one). Every window may set
// it; the help window itself lives in the application layer.
inline constexpr const char* helpContextProperty = "helpContext";

inline void setHelpTopic(QWidget* widget, int topic) {
    widget->setProperty(helpContextProperty, topic);
}

// The topics of the windows opened from the pages, each with a section of its own in the help.
namespace helptopic {
inline constexpr int payment = 60;          // TForm15 "Zahlung erfassen"
inline constexpr int customerItems = 61;    // TForm23 "Offene Rechnungen Kunde"
inline constexpr int reminder = 62;         // "Mahnung schreiben"
inline constexpr int supplement = 63;       // TForm47 "Nachtrags-Angebot / -AB erstellen"
inline constexpr int blankForm = 64;        // TForm21 "Blankett schreiben"
inline constexpr int dailyReport = 65;      // TForm43 "Tagesrapport erfassen"
inline constexpr int targetSheet = 66;      // TForm58 "Tagesrapport erfassen (Soll)"
inline constexpr int reportPrintout = 67;   // box "Tages-Rapport drucken"
inline constexpr int duplicate = 68;        // TForm48 "Duplikat-Rechnung"
inline constexpr int einvoiceSettings = 69; // the boxes "E-Rechnung" of the customer and the firm
inline constexpr int backup = 70;           // TFormDatensicherung "Datensicherung"
} // namespace helptopic

} // namespace ui
