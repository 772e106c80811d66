/*
 * Gathers the operating system's name, the processor architecture and the physical and available
 * memory, and shows them in a dialog next to the product, its version and the maker's web and mail
 * links. readSystemInfo reads memory from /proc/meminfo through parseMeminfo and falls back to
 * sysconf page counts for each figure it did not find there. The dialog's refresh writes the
 * result into four labels. It runs at the end of the constructor and again on every window
 * activation, so the figures are read anew each time the dialog comes to the front.
 */
#include "infowindow.h"

#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QVBoxLayout>
#include <unistd.h>

namespace app {

std::pair<qint64, qint64> parseMeminfo(const QString& text) {
    qint64 total = -1, available = -1;
    // With the multiline option "^" matches at each line start. Only a MemTotal or MemAvailable
    // line with a kB count matches; a later duplicate line overwrites an earlier one, and a
    // missing line leaves its value at -1. Example: "MemTotal:       16384000 kB" sets total to
    // 16384000.
    static const QRegularExpression line(QStringLiteral("^(MemTotal|MemAvailable):\\s*(\\d+)\\s*kB"),
                                         QRegularExpression::MultilineOption);
    auto it = line.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const qint64 kb = m.captured(2).toLongLong();
        (m.captured(1) == QLatin1String("MemTotal") ? total : available) = kb;
    }
    return {total, available};
}

SystemInfo readSystemInfo() {
    SystemInfo info;
    // The system's own name and architecture: the program runs on Linux, where a table of Windows
    // version numbers would name the wrong system.
    info.operatingSystem = QSysInfo::prettyProductName();
    info.processor = QSysInfo::currentCpuArchitecture();
    QFile file(QStringLiteral("/proc/meminfo"));
    qint64 totalKb = -1, availableKb = -1;
    if (file.open(QIODevice::ReadOnly))
        std::tie(totalKb, availableKb) = parseMeminfo(QString::fromLatin1(file.readAll()));
    // Each figure falls back on its own, including when the file could not be opened. A sysconf
    // result of -1 or 0 leaves the figure at -1, which shows as 0 MB. Example: 4000000 pages of
    // 4096 bytes give 16000000 kB.
    if (totalKb < 0) {
        const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
        if (pages > 0 && size > 0) totalKb = qint64(pages) * size / 1024;
    }
    if (availableKb < 0) {
        const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
        if (pages > 0 && size > 0) availableKb = qint64(pages) * size / 1024;
    }
    // Bytes / 1048576 rounded down is the same as kB / 1024 rounded down.
    info.totalMb = totalKb < 0 ? 0 : totalKb / 1024;
    info.availableMb = availableKb < 0 ? 0 : availableKb / 1024;
    return info;
}

InfoWindow::InfoWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_Info"));
    setWindowTitle(QStringLiteral("Info"));

    auto* product = new QLabel(QStringLiteral("VESTRANOX ORBANTIS"), this);
    product->setObjectName(QStringLiteral("LabelProdukt"));
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    product->setFont(big);
    auto* version = new QLabel(QStringLiteral("Vers. 18.1"), this);

    os_ = new QLabel(this);
    os_->setObjectName(QStringLiteral("LabelBetriebssystem"));
    cpu_ = new QLabel(this);
    cpu_->setObjectName(QStringLiteral("LabelProzessor"));
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("LabelSpeicherGesamt"));
    available_ = new QLabel(this);
    available_->setObjectName(QStringLiteral("LabelSpeicherVerfuegbar"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Betriebssystem:"), this), 0, 0);
    grid->addWidget(os_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Prozessor:"), this), 1, 0);
    grid->addWidget(cpu_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Speicher gesamt:"), this), 2, 0);
    grid->addWidget(total_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Speicher verfügbar:"), this), 3, 0);
    grid->addWidget(available_, 3, 1);
    grid->setColumnStretch(1, 1);

    const QString site = QString::fromLatin1(makerWebsite);
    auto* web =
        new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(site, QString(site).remove(QStringLiteral("https://")).remove(QLatin1Char('/'))),
                   this);
    web->setObjectName(QStringLiteral("LabelWeb"));
    web->setOpenExternalLinks(true); // the label shows the hand pointer over the link
    auto* mail = new QLabel(QStringLiteral("<a href=\"mailto:%1\">e-mail senden...</a>")
                                .arg(QString::fromLatin1(makerServiceMail)),
                            this);
    mail->setObjectName(QStringLiteral("LabelMail"));
    mail->setOpenExternalLinks(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtnOK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addWidget(version);
    layout->addSpacing(10);
    layout->addLayout(grid);
    layout->addSpacing(10);
    layout->addWidget(web);
    layout->addWidget(mail);
    layout->addSpacing(10);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    layout->addLayout(row);
    setMinimumWidth(420);
    // refresh writes into the four labels created above, so it must come after them.
    refresh();
}

// The operating system and processor are read again too, not only the memory figures.
void InfoWindow::refresh() {
    const SystemInfo info = readSystemInfo();
    os_->setText(info.operatingSystem);
    cpu_->setText(info.processor);
    total_->setText(QString::number(info.totalMb) + QStringLiteral(" MB"));
    available_->setText(QString::number(info.availableMb) + QStringLiteral(" MB"));
}

bool InfoWindow::event(QEvent* event) {
    // The memory figures are read again each time the window becomes active.
    if (event->type() == QEvent::WindowActivate) refresh();
    // Every event, the activation included, is passed on so QDialog keeps its own handling.
    return QDialog::event(event);
}

} // namespace app
