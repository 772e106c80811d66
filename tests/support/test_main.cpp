/*
 * Entry point of the test binaries: it builds a QApplication when ORBANTIS_GUI is defined and a
 * QGuiApplication otherwise, then hands control to googletest.
 */
#include <QLocale>
#include <gtest/gtest.h>

#ifdef ORBANTIS_GUI
#include <QApplication>
using App = QApplication;
#else
#include <QGuiApplication>
using App = QGuiApplication;
#endif

int main(int argc, char** argv) {
    // Uses the offscreen platform unless one is already set, so tests run without a display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Sets German as the default QLocale, which matches the decimal commas and dd.MM.yyyy dates
    // expected in the tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The application object exists before any test runs, as QCoreApplication::applicationDirPath
    // in the data-folder tests needs it.
    App app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
