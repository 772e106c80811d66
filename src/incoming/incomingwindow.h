#pragma once

// The window "Eingangsrechnung": a supplier's e-invoice shown as the readable document of
// printout.h, with the check's result at the top, the attached documents (saved with a button or
// the list's context menu), printing, saving as PDF and "Ablegen", which keeps the received file
// unchanged in Eingang/<Jahr>/ of the data folder.

#include "incoming/check.h"
#include "incoming/reader.h"
#include "report/pagemodel.h"

#include <QDialog>
#include <functional>

namespace store {
class Database;
}

class QLabel;
class QListWidget;
class QMimeData;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace incoming {

class IncomingWindow : public QDialog {
    Q_OBJECT
public:
    // `read` must hold an invoice; "Ablegen" keeps it in the data folder of `db` and logs it in the
    // archive log.
    IncomingWindow(ReadResult read, store::Database& db, QWidget* parent = nullptr);

    const Invoice& invoice() const { return *read_.invoice; }
    const CheckResult& checkResult() const { return check_; }
    const report::PageModel& pages() const { return pages_; }

    // Asks where to save a file (the suggested name given); empty: cancelled. A save dialog unless
    // a test replaces it.
    std::function<QString(const QString& title, const QString& suggested, const QString& filter)> askSavePath;

    // "Anlage speichern…": the selected attachment.
    void onSaveAttachment();
    // "Ablegen": files the received file; tells where, or why not.
    void onFile();
    void onSavePdf();
    void onPreview();

private:
    void showPages();

    ReadResult read_;
    store::Database& db_;
    CheckResult check_;
    report::PageModel pages_;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* pagesLayout_ = nullptr;
    QListWidget* attachments_ = nullptr;
    QPushButton* saveAttachment_ = nullptr;
    QPushButton* file_ = nullptr;
};

// Reads the file and opens the window on it; a file that cannot be read is said so in a message
// box. Used by "Eingangsrechnung öffnen" and by a file dropped onto the main window.
void openIncomingInvoice(const QString& path, store::Database& db, QWidget* parent);
// "Eingangsrechnung öffnen": asks for the file first.
void chooseIncomingInvoice(store::Database& db, QWidget* parent);
// Whether a dropped file may be a received e-invoice (.xml or .pdf).
bool isIncomingCandidate(const QString& path);
// The first local file of a drag that may be a received e-invoice; "" when there is none.
QString droppedInvoiceFile(const QMimeData* data);

} // namespace incoming
