/*
 * Shows one received e-invoice in a modal dialog: its check result at the top, its pages rendered
 * as pictures, its attachments in a side list, and buttons to file, print, export as PDF or close.
 * The constructor runs check and layoutInvoice once and keeps both results, and every later action
 * reuses pages_ and read_. Attachment list items carry the attachment's zero-based index, which
 * the save button's enabling and onSaveAttachment look up in read_.invoice->attachments. The free
 * functions at the end decide which files are invoice candidates, read the chosen one, and open
 * the window only when reading succeeded.
 */
#include "incoming/incomingwindow.h"

#include "incoming/filing.h"
#include "incoming/printout.h"
#include "report/preview.h"
#include "report/render.h"
#include "store/auditlog.h"
#include "store/database.h"
#include "text/clock.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/prompter.h"
#include "ui/widgets.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace incoming {

namespace {

// Default for askSavePath; an empty return means the user cancelled, and each caller then does
// nothing.
QString defaultSavePath(const QString& title, const QString& suggested, const QString& filter) {
    return QFileDialog::getSaveFileName(nullptr, title, suggested, filter);
}

} // namespace

IncomingWindow::IncomingWindow(ReadResult read, store::Database& db, QWidget* parent)
    : QDialog(parent), read_(std::move(read)), db_(db) {
    setObjectName(QStringLiteral("TFormEingang"));
    // All save actions in this window ask for a path through askSavePath, which starts as the
    // plain file dialog.
    askSavePath = defaultSavePath;
    // The check has to run before layoutInvoice, which receives it, and before the headline and
    // findings list below use it.
    check_ = check(*read_.invoice);
    // Laid out once with the current time; the page pictures, the print preview and the PDF all
    // use these same pages.
    pages_ = layoutInvoice(*read_.invoice, check_, read_.source, text::now());
    setWindowTitle(QStringLiteral("Eingangsrechnung – %1").arg(documentTitle(*read_.invoice)));

    auto* layout = new QVBoxLayout(this);
    auto* headline = new QLabel(check_.headline(), this);
    headline->setObjectName(QStringLiteral("LabelPruefung"));
    headline->setWordWrap(true);
    // Green when there are no findings, red otherwise.
    headline->setStyleSheet(
        check_.addsUp() ? QStringLiteral("QLabel { background: #d8f0d8; padding: 6px; font-weight: bold; }")
                        : QStringLiteral("QLabel { background: #f8d8d0; padding: 6px; font-weight: bold; }"));
    layout->addWidget(headline);
    QStringList lines = check_.texts();
    // Reader notes follow the findings with the prefix "Hinweis:", so the list appears when either
    // of them has entries.
    for (const QString& n : read_.invoice->readerNotes)
        lines << QStringLiteral("Hinweis: %1").arg(n);
    if (!lines.isEmpty()) {
        auto* findings = new QListWidget(this);
        findings->setObjectName(QStringLiteral("ListPruefung"));
        findings->addItems(lines);
        // 22 pixels per line plus 8, capped at 120: 3 lines give 74, and 6 or more lines give 120
        // and scroll.
        findings->setMaximumHeight(std::min(120, 22 * int(lines.size()) + 8));
        layout->addWidget(findings);
    }

    auto* split = new QSplitter(Qt::Horizontal, this);
    scroll_ = new QScrollArea(split);
    scroll_->setObjectName(QStringLiteral("ScrollSeiten"));
    scroll_->setWidgetResizable(true);
    auto* pagesWidget = new QWidget(scroll_);
    pagesWidget->setStyleSheet(QStringLiteral("background: #808080;"));
    pagesLayout_ = new QVBoxLayout(pagesWidget);
    pagesLayout_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setWidget(pagesWidget);
    split->addWidget(scroll_);

    auto* side = new QWidget(split);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QStringLiteral("Anlagen"), side);
    auto* boxLayout = new QVBoxLayout(box);
    attachments_ = new QListWidget(box);
    attachments_->setObjectName(QStringLiteral("ListAnlagen"));
    attachments_->setWordWrap(true);
    // number counts from 1; each item stores number - 1, its index in attachments.
    int number = 0;
    for (const Attachment& a : read_.invoice->attachments) {
        ++number;
        // Attachments without a file name are listed by their id; reference-only ones are marked
        // as such and show no size.
        QString label = a.fileName.isEmpty() ? a.id : a.fileName;
        if (a.embedded)
            label += QStringLiteral(" (%1)").arg(sizeText(a.content.size()));
        else
            label += QStringLiteral(" – nur Verweis");
        if (!a.description.isEmpty()) label += QStringLiteral("\n") + a.description;
        auto* item = new QListWidgetItem(label, attachments_);
        item->setData(Qt::UserRole, number - 1);
        item->setToolTip(a.uri.isEmpty() ? a.description : a.uri);
    }
    // The placeholder has no UserRole data, so selecting it keeps the save button off and
    // onSaveAttachment ignores it.
    if (read_.invoice->attachments.empty()) attachments_->addItem(QStringLiteral("(keine)"));
    boxLayout->addWidget(attachments_);
    saveAttachment_ = ui::makeButton(box, QStringLiteral("BtnAnlage"), QStringLiteral("Anlage speichern…"),
                                     QStringLiteral("Speichert die gewählte Anlage als Datei"));
    // Stays off until a row holding an embedded attachment is selected.
    saveAttachment_->setEnabled(false);
    boxLayout->addWidget(saveAttachment_);
    sideLayout->addWidget(box);
    sideLayout->addStretch();
    split->addWidget(side);
    // The document takes the room; the list of attachments keeps a column of its own.
    side->setMaximumWidth(320);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({720, 260});
    layout->addWidget(split, 1);

    // The list's context menu offers the same as the button.
    auto* saveAction = new QAction(QStringLiteral("Speichern unter…"), attachments_);
    attachments_->setContextMenuPolicy(Qt::ActionsContextMenu);
    attachments_->addAction(saveAction);
    // The context menu action, the button and item activation all end in onSaveAttachment, each
    // wrapped by ui::slot.
    connect(saveAction, &QAction::triggered, this, ui::slot([this] { onSaveAttachment(); }));
    // Row -1 (no selection) gives a null item, and the placeholder gives invalid data; both
    // disable the button.
    connect(attachments_, &QListWidget::currentRowChanged, this, [this](int row) {
        const QListWidgetItem* item = attachments_->item(row);
        const bool embedded = item && item->data(Qt::UserRole).isValid() &&
                              read_.invoice->attachments[size_t(item->data(Qt::UserRole).toInt())].embedded;
        saveAttachment_->setEnabled(embedded);
    });
    connect(attachments_, &QListWidget::itemActivated, this, ui::slot([this] { onSaveAttachment(); }));
    connect(saveAttachment_, &QPushButton::clicked, this, ui::slot([this] { onSaveAttachment(); }));

    file_ = ui::makeButton(this, QStringLiteral("BtnAblegen"), QStringLiteral("Ablegen"),
                           QStringLiteral("Bewahrt die empfangene Datei unverändert im Ordner Eingang auf"));
    auto* preview = ui::makeButton(this, QStringLiteral("BtnDrucken"), QStringLiteral("Drucken…"));
    auto* pdf = ui::makeButton(this, QStringLiteral("BtnPdf"), QStringLiteral("Als PDF speichern…"));
    auto* close = ui::makeButton(this, QStringLiteral("BtnSchliessen"), QStringLiteral("Schließen"));
    layout->addLayout(ui::makeButtonRow({file_, preview, pdf, close}));
    connect(file_, &QPushButton::clicked, this, ui::slot([this] { onFile(); }));
    connect(preview, &QPushButton::clicked, this, ui::slot([this] { onPreview(); }));
    connect(pdf, &QPushButton::clicked, this, ui::slot([this] { onSavePdf(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    resize(1000, 720);
    // Pages are added last, once scroll_ and pagesLayout_ exist.
    showPages();
}

void IncomingWindow::showPages() {
    // Each page as a picture a little smaller than the sheet on a 96-dpi screen, so that it fits
    // beside the list of attachments without scrolling sideways.
    for (size_t i = 0; i < pages_.pages.size(); ++i) {
        auto* label = new QLabel(scroll_->widget());
        label->setObjectName(QStringLiteral("Seite%1").arg(i + 1));
        // Each label is parented to the scroll area's widget, and pagesLayout_ places the labels
        // top-centred in order.
        label->setPixmap(QPixmap::fromImage(report::renderPage(pages_, int(i), 82)));
        pagesLayout_->addWidget(label);
    }
}

void IncomingWindow::onSaveAttachment() {
    const QListWidgetItem* item = attachments_->currentItem();
    // No selection or the "(keine)" placeholder: nothing to do.
    if (!item || !item->data(Qt::UserRole).isValid()) return;
    const int index = item->data(Qt::UserRole).toInt();
    const Attachment& a = read_.invoice->attachments[size_t(index)];
    // The context menu and item activation reach this even while the button is off, so
    // reference-only attachments are caught here.
    if (!a.embedded) {
        ui::prompter().information(
            QStringLiteral("Die Anlage ist nicht in der Rechnung enthalten; sie verweist nur auf „%1“.")
                .arg(a.uri));
        return;
    }
    // Suggested in the home folder under the same number as in the list, e.g. "Anlage_1.pdf" for a
    // first PDF without a name; no filter is set.
    const QString path = askSavePath(QStringLiteral("Anlage speichern"),
                                     QDir::home().filePath(attachmentFileName(a, index + 1)), QString());
    if (path.isEmpty()) return;
    QString error;
    if (!writeAttachment(a, path, &error)) {
        ui::prompter().error(error);
        return;
    }
    ui::prompter().information(
        QStringLiteral("Die Anlage wurde gespeichert:\n%1").arg(QDir::toNativeSeparators(path)));
}

void IncomingWindow::onFile() {
    const Invoice& inv = *read_.invoice;
    // The year folder comes from the issue date, or from today's date when that is invalid.
    const int year = inv.issueDate.isValid() ? inv.issueDate.year() : text::now().date().year();
    const Filed filed = fileReceivedInvoice(db_.folder(), read_.source.fileName, read_.source.bytes, year);
    if (!filed.ok) {
        ui::prompter().error(filed.error);
        return;
    }
    // Kept unchanged means logged with its hash, as the archive's own files are.
    if (!filed.alreadyFiled) store::logArchivedFile(db_, store::archiveKinds::received, 0, filed.path);
    // Disabled after any successful result, newly filed or already there, so this window does not
    // file the invoice again.
    file_->setEnabled(false);
    ui::prompter().information(
        filed.alreadyFiled
            ? QStringLiteral("Diese Rechnung ist bereits abgelegt:\n%1")
                  .arg(QDir::toNativeSeparators(filed.path))
            : QStringLiteral("Die Rechnung wurde unverändert abgelegt:\n%1\nSHA-256: %2")
                  .arg(QDir::toNativeSeparators(filed.path), QString::fromLatin1(filed.sha256)));
}

void IncomingWindow::onSavePdf() {
    // Suggests the received file's base name with ".pdf" in the home folder: "RE-17.xml" gives
    // "RE-17.pdf".
    const QString suggested = QDir::home().filePath(
        safeFileName(QFileInfo(read_.source.fileName).completeBaseName() + QStringLiteral(".pdf"),
                     QStringLiteral("Eingangsrechnung.pdf")));
    const QString path =
        askSavePath(QStringLiteral("Als PDF speichern"), suggested, QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty()) return;
    QString error;
    // Writes the already laid-out pages, titled like the window.
    if (!report::writePdf(pages_, path, &error, documentTitle(*read_.invoice))) {
        ui::prompter().error(error);
        return;
    }
    ui::prompter().information(QStringLiteral("Gespeichert:\n%1").arg(QDir::toNativeSeparators(path)));
}

void IncomingWindow::onPreview() {
    report::showPreview(pages_, documentTitle(*read_.invoice), this);
}

// Decides by extension alone, ignoring case: "a.XML" and "b.Pdf" qualify, and the content is not
// looked at here.
bool isIncomingCandidate(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("xml") || suffix == QLatin1String("pdf");
}

// Returns the first dropped local file that passes isIncomingCandidate, or an empty string when
// the data is null, has no URLs or none qualifies.
QString droppedInvoiceFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && isIncomingCandidate(url.toLocalFile())) return url.toLocalFile();
    return {};
}

void openIncomingInvoice(const QString& path, store::Database& db, QWidget* parent) {
    // A read failure is reported with the file name and the reader's error, and no window opens.
    ReadResult r = readInvoiceFile(path);
    if (!r.ok()) {
        ui::prompter().error(QStringLiteral("Die Rechnung „%1“ kann nicht gelesen werden.\n%2")
                                 .arg(QFileInfo(path).fileName(), r.error));
        return;
    }
    // The window is a local object, so it ends with this function.
    IncomingWindow window(std::move(r), db, parent);
    ui::runModal(window);
}

void chooseIncomingInvoice(store::Database& db, QWidget* parent) {
    const QString path =
        QFileDialog::getOpenFileName(parent, QStringLiteral("Eingangsrechnung öffnen"), QString(),
                                     QStringLiteral("E-Rechnungen (*.xml *.pdf);;Alle Dateien (*)"));
    // A cancelled dialog returns an empty path, and nothing is opened.
    if (!path.isEmpty()) openIncomingInvoice(path, db, parent);
}

} // namespace incoming
