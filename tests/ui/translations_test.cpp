/*
 * Checks that ui::installQtTranslations makes Qt's own print and file dialogs show German button
 * and label texts. The dialogs are built but not shown, and their child widgets are searched
 * directly. Afterwards every translator that is a child of the application is uninstalled and
 * deleted, so later tests in the same process see Qt untranslated.
 */
#include "qstring_printer.h"
#include "ui/translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

QStringList buttonTexts(QWidget& w) {
    QStringList out;
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        if (!b->text().isEmpty()) out << b->text().remove(QLatin1Char('&'));
    return out;
}

QStringList labelTexts(QWidget& w) {
    QStringList out;
    for (QLabel* l : w.findChildren<QLabel*>())
        out << l->text();
    return out;
}

} // namespace

// Qt's own print and file dialogs show German texts once the translations are installed.
TEST(QtTranslations, PrintAndFileDialogsSpeakGerman) {
    ASSERT_TRUE(ui::installQtTranslations(*QCoreApplication::instance()));
    {
        QPrinter printer;
        QPrintDialog dialog(&printer);
        const QStringList buttons = buttonTexts(dialog);
        EXPECT_TRUE(buttons.contains(QStringLiteral("Abbrechen"))) << buttons.join('|').toStdString();
        EXPECT_FALSE(buttons.contains(QStringLiteral("Cancel")));
        EXPECT_TRUE(buttons.contains(QStringLiteral("Drucken"))) << buttons.join('|').toStdString();
        EXPECT_FALSE(labelTexts(dialog).contains(QStringLiteral("Printer")));
    }
    {
        QFileDialog dialog;
        // Without this, a platform dialog may be used that has no Qt labels to search.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const QStringList labels = labelTexts(dialog);
        EXPECT_TRUE(labels.contains(QStringLiteral("Suchen in:"))) << labels.join('|').toStdString();
        EXPECT_FALSE(labels.contains(QStringLiteral("Look in:")));
    }
    // Installed translators are found as children of the application object; each is uninstalled
    // before it is deleted.
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}
