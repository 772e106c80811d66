#pragma once

#include "app/mainwindow.h"
#include "invoicing/printwindows.h"
#include "report/pagemodel.h"
#include "store/database.h"
#include "support/tempdir.h"
#include "ui/modal.h"
#include "ui/prompter.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace apptest {

inline const QDate today(2026, 3, 5);

// A fresh data folder with every table, opened as the program opens it.
struct Folder {
    testsupport::TempDir dir;
    store::Database db{dir.path()};
    Folder() { db.open(); }

    // Appends one record and posts it; the handle is opened when needed.
    template <class Fill> void add(const QString& handle, Fill fill) {
        dbf::Table& t = db.openTable(handle);
        t.append();
        fill(t);
        t.post();
    }
};

// The main window on a folder, shown and active, with a scripted prompter.
struct Window {
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scope{prompter};
    std::unique_ptr<app::MainWindow> window;

    explicit Window(store::Database& db, bool show = true) {
        app::MainWindowOptions options;
        options.today = today;
        window = std::make_unique<app::MainWindow>(db, options);
        if (show) {
            window->show();
            QApplication::setActiveWindow(window.get());
            QApplication::processEvents();
        }
    }
    template <class T = QWidget> T* find(const QString& name) const {
        T* w = window->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
};

// Dialogs run by scripts, and documents kept instead of printed (with the kind each was printed as).
struct Printing {
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scope{runner};
    std::vector<report::PageModel> printed;
    QStringList kinds;
    Printing() {
        invoicing::setDocumentOutputForTests([this](const report::PageModel& model, const QString& kind) {
            printed.push_back(model);
            kinds << kind;
            return true;
        });
    }
    ~Printing() { invoicing::setDocumentOutputForTests({}); }
};

inline void focus(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

} // namespace apptest
