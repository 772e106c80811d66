#pragma once

class QCoreApplication;

namespace ui {

// Qt's own dialogs (print, file, colour dialogs and the standard buttons) speak German like the
// rest of the program: Qt's German translations are installed on the application. False when
// they are not on this machine; the dialogs then stay in English.
bool installQtTranslations(QCoreApplication& application);

} // namespace ui
