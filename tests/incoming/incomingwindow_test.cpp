// The window "Eingangsrechnung" as a user meets it: the check at the top, the document, the
// attachments saved from the list, "Ablegen", and a file that cannot be read told in a message box.
#include "app/fixture.h"
#include "incoming/incomingwindow.h"
#include "incomingfiles.h"
#include "invoice_input.h"
#include "dbf/table.h"
#include "store/auditlog.h"
#include "store/database.h"
#include "store/prompter.h"
#include "ui/modal.h"
#include "ui/prompter.h"

#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

using namespace incoming;
using namespace incomingtest;

namespace {

// Each test gets a temporary folder and a scripted prompter installed for its lifetime, so that
// messages are recorded in prompter.texts() and not shown.
struct WindowTest : ::testing::Test {
    testsupport::TempDir dir;
    store::ScriptedPrompter prompter;
    // Declared after prompter so that it is built after, and destroyed before, the prompter it
    // installs.
    ui::ScopedPrompter scoped{prompter};

    // The data folder the window files into, opened when first asked for.
    std::unique_ptr<store::Database> db;
    // The data folder and its database are created and opened on the first call only, so tests
    // that never file anything leave no daten folder.
    store::Database& data() {
        if (!db) {
            QDir().mkpath(dir.file("daten"));
            db = std::make_unique<store::Database>(dir.file("daten"));
            db->open();
        }
        return *db;
    }

    // Writes the bytes under the temporary folder and returns the full path; a failed write is
    // recorded as a test failure.
    QString written(const QString& name, const QByteArray& bytes) {
        const QString path = dir.file(name);
        EXPECT_TRUE(writeAll(path, bytes));
        return path;
    }
};

// Finds a descendant of type T by object name and records a test failure when there is none.
template <class T> T* child(QObject& parent, const char* name) {
    T* w = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

TEST_F(WindowTest, ShowsTheCheckedInvoiceSavesItsAttachmentAndFilesIt) {
    const QString path = written("Holz U-12.xml", sampleUbl());
    IncomingWindow w(readInvoiceFile(path), data());
    EXPECT_TRUE(w.windowTitle().contains("Rechnung U-12 von Holzhandel Schwarzwald KG"));
    // The label at the top shows the check's headline.
    EXPECT_EQ(child<QLabel>(w, "LabelPruefung")->text(), w.checkResult().headline());
    EXPECT_TRUE(w.checkResult().addsUp());
    // The findings list is only created when the check finds a difference.
    EXPECT_EQ(w.findChild<QListWidget*>("ListPruefung"), nullptr) << "nothing to list when all adds up";
    EXPECT_NE(w.findChild<QLabel*>("Seite1"), nullptr);

    auto* list = child<QListWidget>(w, "ListAnlagen");
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().startsWith("lieferschein.csv"));
    auto* save = child<QPushButton>(w, "BtnAnlage");
    // Saving stays disabled until a row of the attachment list is selected.
    EXPECT_FALSE(save->isEnabled());
    list->setCurrentRow(0);
    ASSERT_TRUE(save->isEnabled());
    QString offered;
    // askSavePath stands in for the save dialog: it receives a suggested path and returns the
    // chosen one, and an empty result means the dialog was cancelled.
    w.askSavePath = [&](const QString&, const QString& suggested, const QString&) {
        offered = suggested;
        return dir.file("gespeichert.csv");
    };
    save->click();
    // The suggested path ends in the attachment's own file name.
    EXPECT_TRUE(offered.endsWith("/lieferschein.csv")) << offered.toStdString();
    EXPECT_EQ(readAll(dir.file("gespeichert.csv")), "Pos;Menge\n1;10\n");
    // Each completed action shows exactly one message, so the count of prompter texts tracks how
    // many actions have finished.
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith("Die Anlage wurde gespeichert"));

    // The context menu of the list offers the same.
    ASSERT_EQ(list->actions().size(), 1);
    EXPECT_EQ(list->actions()[0]->text(), "Speichern unter…");

    auto* file = child<QPushButton>(w, "BtnAblegen");
    // Filing keeps the original bytes in the year folder of the data folder, reports the SHA-256,
    // and disables the button afterwards.
    file->click();
    const QString kept = dir.file("daten/Eingang/2026/Holz U-12.xml");
    EXPECT_EQ(readAll(kept), sampleUbl());
    ASSERT_EQ(prompter.texts().size(), 2);
    EXPECT_TRUE(prompter.texts()[1].contains("unverändert abgelegt")) << prompter.texts()[1].toStdString();
    EXPECT_TRUE(prompter.texts()[1].contains("SHA-256"));
    EXPECT_FALSE(file->isEnabled());
    // Filed means logged in the archive log with the file's hash, which the check then holds it to.
    dbf::Table& log = data().openTable(store::handles::archiveLog);
    // Filing also writes one archive log record of the received kind, with the path relative to
    // the data folder, and checkArchive then finds the log whole with one file.
    ASSERT_EQ(log.recordCount(), 1);
    log.goTo(1);
    EXPECT_EQ(log.text(store::archiveLog::ART).trimmed(), store::archiveKinds::received);
    EXPECT_EQ(log.text(store::archiveLog::DATEI).trimmed(), "Eingang/2026/Holz U-12.xml");
    const store::ArchiveCheck check = store::checkArchive(data());
    EXPECT_TRUE(check.whole) << check.firstBreak.toStdString();
    EXPECT_EQ(check.files, 1);

    // Cancelling the save dialog writes nothing.
    w.askSavePath = [](const QString&, const QString&, const QString&) { return QString(); };
    // Cancelling the dialog for the PDF shows no message, so the count of texts stays at two.
    child<QPushButton>(w, "BtnPdf")->click();
    EXPECT_EQ(prompter.texts().size(), 2);
    w.askSavePath = [&](const QString&, const QString&, const QString&) { return dir.file("druck.pdf"); };
    child<QPushButton>(w, "BtnPdf")->click();
    // With a path chosen, the printout is written there as a PDF.
    EXPECT_TRUE(pdfText(dir.file("druck.pdf")).contains("Holzhandel Schwarzwald KG"));
}

TEST_F(WindowTest, NamesEveryDifferenceAtTheTop) {
    QByteArray xml = sampleCii();
    // Stating 221.15 as due instead of 220.15 gives exactly one difference, which is listed
    // together with the stated value.
    xml.replace("<ram:DuePayableAmount>220.15<", "<ram:DuePayableAmount>221.15<");
    IncomingWindow w(readInvoice(xml, "r.xml"), data());
    EXPECT_EQ(child<QLabel>(w, "LabelPruefung")->text(), "Geprüft: 1 Abweichung.");
    auto* findings = child<QListWidget>(w, "ListPruefung");
    ASSERT_EQ(findings->count(), 1);
    EXPECT_TRUE(findings->item(0)->text().contains("angegeben 221,15"));
    // An invoice without attachments shows one placeholder row.
    EXPECT_EQ(child<QListWidget>(w, "ListAnlagen")->item(0)->text(), "(keine)");
}

TEST_F(WindowTest, AFileThatCannotBeReadIsToldAndOpensNothing) {
    // The scripted runner records the object name of each modal dialog instead of running it.
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scopedRunner(runner);
    // An unreadable file opens no dialog; one message gives the file name and the reason.
    openIncomingInvoice(written("kaputt.xml", "<rsm:CrossIndustryInvoice"), data(), nullptr);
    EXPECT_TRUE(runner.opened().isEmpty());
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith("Die Rechnung „kaputt.xml“ kann nicht gelesen werden."));
    EXPECT_TRUE(prompter.texts()[0].contains("kein gültiges XML"));

    // then() registers a check that runs on the next dialog opened.
    runner.then([](QDialog& d) { EXPECT_EQ(d.objectName(), "TFormEingang"); });
    openIncomingInvoice(written("gut.xml", sampleCii()), data(), nullptr);
    EXPECT_EQ(runner.opened(), QStringList{"TFormEingang"});
}

TEST(IncomingDrop, TakesTheFirstLocalXmlOrPdf) {
    QMimeData data;
    data.setUrls({QUrl("https://example.org/r.xml"), QUrl::fromLocalFile("/tmp/notiz.txt"),
                  QUrl::fromLocalFile("/tmp/Rechnung.PDF"), QUrl::fromLocalFile("/tmp/b.xml")});
    // Remote URLs and other extensions are passed over, and the extension test ignores case, so
    // Rechnung.PDF is taken before the later b.xml.
    EXPECT_EQ(droppedInvoiceFile(&data), "/tmp/Rechnung.PDF");
    QMimeData text;
    text.setText("/tmp/a.xml");
    // Plain text that only looks like a path does not count as a dropped file, and null mime data
    // also gives an empty path.
    EXPECT_EQ(droppedInvoiceFile(&text), "");
    EXPECT_EQ(droppedInvoiceFile(nullptr), "");
}

TEST(IncomingDrop, AFileDroppedOntoTheMainWindowOpensTheWindowOnIt) {
    apptest::Folder folder;
    apptest::Window main(folder.db);
    const QString path = folder.dir.file("Rechnung R-77.xml");
    ASSERT_TRUE(writeAll(path, sampleCii()));
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scopedRunner(runner);
    QString shown;
    runner.then([&](QDialog& d) { shown = d.findChild<QLabel*>("LabelPruefung")->text(); });

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at(400, 300);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main.window.get(), &enter);
    // Only an accepted drag enter lets the drop follow.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main.window.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    QApplication::processEvents(); // the window opens once the drop is over
    // The dialog opens through the event loop after the drop has returned, so it appears only
    // after processEvents.
    EXPECT_EQ(runner.opened(), QStringList{"TFormEingang"});
    EXPECT_TRUE(shown.startsWith("Geprüft: Alle Beträge stimmen")) << shown.toStdString();

    // Anything else dropped is not taken.
    QMimeData other;
    other.setUrls({QUrl::fromLocalFile(folder.dir.file("brief.docx"))});
    QDragEnterEvent refused(at, Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    // The flag is cleared first, so the check only passes if the main window leaves the event
    // refused, whatever the event's default state would be.
    refused.setAccepted(false);
    QApplication::sendEvent(main.window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}
