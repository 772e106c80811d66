#include "mainwindow.h"

#include "app/contentpages.h"
#include "app/evaluationspage.h"
#include "app/help.h"
#include "app/infowindow.h"
#include "backup/backupwindow.h"
#include "backup/generations.h"
#include "customers/customerpage.h"
#include "incoming/incomingwindow.h"
#include "orders/jobpage.h"
#include "store/database.h"
#include "text/clock.h"
#include "text/format.h"
#include "ui/datefield.h"
#include "ui/enterkey.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

struct GridColumn {
    const char* heading; // leading blanks are part of the heading
    int width;
};

struct GridSpec {
    MainPageId page;
    const char* name;
    const char* caption; // label above the grid when the main window places it
    int rows;            // including the heading row
    bool rowSelect;
    std::vector<GridColumn> columns;
    std::vector<int> rightAligned;
    int maxHeight; // when the main window places it; 0: takes the free height
};

// The seven grids of the main window as the program sets them up at creation.
const std::vector<GridSpec>& gridSpecs() {
    static const std::vector<GridSpec> specs = {
        {MainPageId::Jobs,
         names::interimGrid,
         "Zwischen-Rechnungen",
         20,
         false,
         {{"Re-Nr", 60}, {"Datum", 70}, {"          Netto €", 90}},
         {2},
         120},
        {MainPageId::Jobs,
         names::advanceGrid,
         "á-cto-Rechnungen",
         20,
         false,
         {{"Re-Nr", 59}, {"Datum", 69}, {"          Netto €", 84}, {"Verr.", 30}},
         {2, 3},
         120},
        {MainPageId::Jobs,
         names::positionsGrid,
         nullptr,
         100,
         true,
         {{"Tit", 40},
          {"Pos", 40},
          {"A", 20},
          {"Einh", 80},
          {"Text", 460},
          {"          Menge", 100},
          {"         E-Preis", 100},
          {"", 0},
          {"      Geliefert", 100}},
         {5, 6, 8},
         0},
        {MainPageId::Customers,
         names::customerGrid,
         nullptr,
         50,
         false,
         // A key of 20 capitals and a firm's name ("Autohaus Röder GmbH & Co. KG") are shown whole.
         {{"Suchwort", 170}, {"Name", 260}, {"PLZ", 49}, {"Ort", 195}, {"Strasse", 195}, {"", 0}},
         {},
         0},
        {MainPageId::Customers,
         names::customerJobsGrid,
         "Angebote / Aufträge",
         12,
         false,
         {{"Nr", 70},
          {"Angebot", 100},
          {"Auftrag", 100},
          {"Rechnung", 100},
          {"              Betrag €", 120},
          {"         Abschlag €", 120},
          {"Teil-Rechnung.€", 120},
          {"", 0}},
         {4, 5, 6},
         170},
        {MainPageId::Customers,
         names::customerInvoicesGrid,
         "Rechnungen",
         12,
         false,
         {{"Auftr.-Nr", 85},
          {"Datum", 95},
          {"Re-Nr", 85},
          {"                  Netto €", 145},
          {"                   MWSt €", 145},
          {"                 Brutto €", 145},
          {"Art", 30},
          {"", 0}},
         {3, 4, 5},
         170},
        {MainPageId::Materials,
         names::materialGrid,
         nullptr,
         1000,
         false,
         {{"NR", 110},
          {"Kurz-Text", 220},
          {"Bezeichnung", 380},
          {"VK-Preis", 70},
          {"EK-Preis", 70},
          {"Suchwort", 105}},
         {3, 4},
         0},
    };
    return specs;
}

QPixmap topBarPicture() {
    QPixmap pixmap(260, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 260, 0);
    gradient.setColorAt(0, QColor(20, 70, 130));
    gradient.setColorAt(1, QColor(70, 140, 200));
    p.setBrush(gradient);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0.5, 0.5, 259, 39), 6, 6);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(19);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 260, 40), Qt::AlignCenter, QStringLiteral("VESTRANOX ORBANTIS"));
    return pixmap;
}

const struct {
    MainPageId id;
    const char* name;
    const char* caption;
    int helpTopic;
} mainPageTable[] = {
    {MainPageId::Jobs, "TabSheet1", "Angebote / Aufträge", 32},
    {MainPageId::Customers, "TabSheet2", "Kunden", 18},
    {MainPageId::Materials, "TabSheet3", "Material", 19},
    {MainPageId::ServiceTexts, "TabSheet4", "Leistungstexte", 29},
    {MainPageId::OpenItems, "TabSheet5", "O P", 44},
    {MainPageId::Other, "TabSheet6", "Sonstiges", 57},
};

// The help topic 0 of "System" means the page has none of its own: F1 there shows the topic of
// "Sonstiges", the page it lies on.
const struct {
    SubPageId id;
    const char* name;
    const char* caption;
    int helpTopic;
} subPageTable[] = {
    {SubPageId::Evaluations, "TabSheet7", "Auswertungen", 57},
    {SubPageId::MasterData, "TabSheet8", "Stammdaten", 4},
    {SubPageId::StandardTexts, "TabSheet9", "Standard-Texte", 5},
    {SubPageId::ReminderTexts, "TabSheet10", "Texte Mahnung", 6},
    {SubPageId::System, "TabSheet11", "System", 0},
    {SubPageId::Personnel, "TabSheet12", "Personal", 7},
    {SubPageId::Machines, "TabSheet13", "Maschinen", 8},
};

} // namespace

MainWindow::MainWindow(store::Database& db, const MainWindowOptions& options, QWidget* parent)
    : QMainWindow(parent),
      db_(db), context_{db_, job_, hooks_, options.today.isValid() ? options.today : text::today(), {}} {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("VESTRANOX ORBANTIS - Vers. 18.1"));
    // 1. Keyboard preview: the Enter rule and the help key act on every window of the program.
    ui::EnterKeyFilter::install();
    HelpKeyFilter::install();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    buildTopBar(central, layout);
    buildPages();
    layout->addWidget(pages_, 1);
    setCentralWidget(central);
    statusBar();

    // 2. The grids.
    setUpGrids();
    // 3. to 11. The tables.
    start();

    setAcceptDrops(true);
    resize(1024, 768);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(1024 / 2, 768 / 2));

    connectPages();
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) { onPageChanged(index); });
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget* old, QWidget* now) { onFocusChanged(old, now); });
}

MainWindow::~MainWindow() {
    // The pages work on the job state and the hooks, which die with this object: their controls go
    // first, and a field that loses the focus on the way (the job number field reloads its job when
    // left) runs no handler any more.
    disconnect(focusConnection_);
    for (QWidget* w : findChildren<QWidget*>())
        w->blockSignals(true);
    delete takeCentralWidget();
}

void MainWindow::connectPages() {
    auto* jobs = qobject_cast<JobsPage*>(page(MainPageId::Jobs));
    auto* customers = qobject_cast<CustomersPage*>(page(MainPageId::Customers));
    if (!jobs || !customers) return;
    // A click in the customer's job list shows that job on the first page, in the customer page's
    // variant of the job display.
    connect(customers->customerPage(), &customers::CustomerPage::jobRequested, this,
            ui::slot([this, jobs](qint64 number) {
                showPage(MainPageId::Jobs);
                jobs->jobView()->showJob(number, orders::JobEntry::CustomerPage);
            }));
    // A click in the customer's invoice list opens the duplicate of that invoice, through the
    // duplicate field of "Auswertungen" as the program has always done it.
    if (auto* evaluations = findChild<EvaluationsPage*>())
        connect(customers->customerPage(), &customers::CustomerPage::duplicateInvoiceRequested, this,
                ui::slot([evaluations](qint64 number) { evaluations->openDuplicate(number); }));
}

void MainWindow::showPage(MainPageId id) {
    if (MainPage* p = page(id)) pages_->setCurrentWidget(p);
}

void MainWindow::buildTopBar(QWidget* parent, QVBoxLayout* layout) {
    auto* bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("Panel1"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);

    auto* picture = new QLabel(bar);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(topBarPicture());
    row->addWidget(picture);
    row->addSpacing(16);

    auto* help = new QToolButton(bar);
    help->setObjectName(QStringLiteral("BitBtnHilfe"));
    help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    help->setIconSize(QSize(24, 24));
    help->setToolTip(QStringLiteral("Hilfe"));
    help->setStatusTip(QStringLiteral("Hilfe"));
    connect(help, &QToolButton::clicked, this, ui::slot([this] { showHelpContents(); }));
    row->addWidget(help);

    auto* info = new QToolButton(bar);
    info->setObjectName(QStringLiteral("BitBtnInfo"));
    info->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    info->setIconSize(QSize(24, 24));
    info->setToolTip(QStringLiteral("Info"));
    info->setStatusTip(QStringLiteral("Info"));
    connect(info, &QToolButton::clicked, this, ui::slot([this] { showInfo(); }));
    row->addWidget(info);
    row->addStretch();

    auto* end =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("&Ende"), bar);
    end->setObjectName(QStringLiteral("BitBtnEnde"));
    end->setToolTip(QStringLiteral("Programm beenden"));
    end->setStatusTip(QStringLiteral("Programm beenden"));
    end->setMinimumWidth(100);
    connect(end, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(end);

    layout->addWidget(bar);
}

void MainWindow::buildPages() {
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QString::fromLatin1(names::pageControl));
    for (const auto& entry : mainPageTable) {
        MainPage* page = createMainPage(entry.id, context_, pages_);
        page->setObjectName(QString::fromLatin1(entry.name));
        setHelpTopic(page, entry.helpTopic);
        mainPages_.push_back(page);
        pages_->addTab(page, QString::fromUtf8(entry.caption));
    }

    otherPages_ = new QTabWidget(page(MainPageId::Other));
    otherPages_->setObjectName(QString::fromLatin1(names::otherPageControl));
    for (const auto& entry : subPageTable) {
        QWidget* sub = createSubPage(entry.id, context_, otherPages_);
        sub->setObjectName(QString::fromLatin1(entry.name));
        if (entry.helpTopic > 0) setHelpTopic(sub, entry.helpTopic);
        otherPages_->addTab(sub, QString::fromUtf8(entry.caption));
    }
    page(MainPageId::Other)->pageLayout()->addWidget(otherPages_);
}

MainPage* MainWindow::page(MainPageId id) const {
    for (MainPage* p : mainPages_)
        if (p->pageId() == id) return p;
    return nullptr;
}

ui::StringGrid* MainWindow::grid(const QString& objectName) const {
    return findChild<ui::StringGrid*>(objectName);
}

void MainWindow::setUpGrids() {
    // Grids a page placed itself are set up where they stand; the others are added to their page,
    // side by side when they carry a caption and stand next to each other in the table above.
    QHBoxLayout* captionRow = nullptr;
    MainPageId captionRowPage = MainPageId::Other;
    std::vector<QHBoxLayout*> rows;
    for (const GridSpec& spec : gridSpecs()) {
        MainPage* owner = page(spec.page);
        auto* g = owner->findChild<ui::StringGrid*>(QString::fromLatin1(spec.name));
        if (!g) {
            g = new ui::StringGrid(owner);
            g->setObjectName(QString::fromLatin1(spec.name));
            if (spec.maxHeight > 0) g->setMaximumHeight(spec.maxHeight);
            if (spec.caption) {
                // Small grids with a caption stand side by side; a taller one starts a row of its own.
                auto* box = new QVBoxLayout;
                box->addWidget(new QLabel(QString::fromUtf8(spec.caption), owner));
                box->addWidget(g);
                if (!captionRow || captionRowPage != spec.page || spec.maxHeight > 150) {
                    captionRow = new QHBoxLayout;
                    captionRowPage = spec.page;
                    rows.push_back(captionRow);
                    owner->pageLayout()->addLayout(captionRow);
                }
                captionRow->addLayout(box);
                int width = 2 * g->frameWidth() + 2;
                for (const auto& c : spec.columns)
                    width += c.width;
                g->setMaximumWidth(width + g->verticalScrollBar()->sizeHint().width());
            } else {
                captionRow = nullptr;
                owner->pageLayout()->addWidget(g, spec.maxHeight > 0 ? 0 : 1);
            }
        }
        g->setColumnCount(int(spec.columns.size()));
        g->setRowCount(spec.rows);
        for (int c = 0; c < int(spec.columns.size()); ++c)
            g->setColumn(c, QString::fromUtf8(spec.columns[size_t(c)].heading),
                         spec.columns[size_t(c)].width);
        for (int c : spec.rightAligned)
            g->setColumnAlignment(c, Qt::AlignRight);
        g->setRowSelect(spec.rowSelect);
        g->setEditable(false);
    }
    for (QHBoxLayout* row : rows)
        row->addStretch();
}

void MainWindow::start() {
    // Each opening of a handle sets the display formats of its numeric fields.
    installDisplayFormatHandlers(db_);
    ui::guarded([this] { start_ = openTablesAtStart(db_, context_.today); });
    if (!start_.registerStart.isValid()) start_.registerStart = context_.today;
    if (auto* from = findChild<ui::DateField*>(QString::fromLatin1(names::registerFrom)))
        from->setDate(start_.registerStart);
    for (int i = 2; i <= 6; ++i)
        if (auto* d = findChild<ui::DateField*>(QStringLiteral("DateTimePicker%1").arg(i)))
            d->setDate(context_.today);
    if (auto* total = findChild<ui::NumericEdit*>(QString::fromLatin1(names::unpaidTotal)))
        total->setValue(start_.unpaidTotal);
}

void MainWindow::onPageChanged(int index) {
    auto* shown = qobject_cast<MainPage*>(pages_->widget(index));
    if (!shown) return;
    ui::guarded([&] { confirmPendingChanges(db_, ui::prompter(), shown->pageId(), hooks_); });
}

void MainWindow::onFocusChanged(QWidget* old, QWidget* now) {
    // A page is left when the focus goes from one of its controls to another control of this
    // window; a message box or dialog taking the focus leaves nothing, and the focus coming back
    // from it to the same page leaves nothing either. Hiding a page clears the focus before its
    // successor gets it, so the comparison is with the last control of this window that had it.
    if (!now || now->window() != this) return;
    QWidget* before = lastFocus_ ? lastFocus_.data() : (old && old->window() == this ? old : nullptr);
    lastFocus_ = now;
    if (!before || before == now) return;
    for (MainPage* p : mainPages_) {
        if (p->isAncestorOf(before) && !p->isAncestorOf(now)) {
            const MainPageId id = p->pageId();
            ui::guarded([&] { discardOnPageExit(db_, ui::prompter(), id, hooks_); });
        }
    }
}

void MainWindow::showHelpContents() {
    HelpWindow::instance().showContents();
}

void MainWindow::showInfo() {
    InfoWindow info(this);
    ui::runModal(info);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (incoming::droppedInvoiceFile(event->mimeData()).isEmpty()) return QMainWindow::dragEnterEvent(event);
    event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = incoming::droppedInvoiceFile(event->mimeData());
    if (path.isEmpty()) return QMainWindow::dropEvent(event);
    event->acceptProposedAction();
    // Opened once the drop is over, so the program the file came from is not kept waiting.
    QTimer::singleShot(0, this,
                       ui::slot([this, path] { incoming::openIncomingInvoice(path, db_, this); }));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    ui::guarded([this] {
        // Offered once a backup folder is set; never on a folder that can only be read, nor when the
        // program ends for a restore.
        if (db_.readOnly() || backup::requestedRestore()) return;
        const backup::Settings settings = backup::readSettings(db_);
        if (settings.folder.isEmpty()) return;
        const std::optional<QString> question = backup::offerAtEnd(settings, text::today());
        if (!question || !ui::prompter().ask(*question)) return;
        backup::BackupWindow w(db_, this);
        w.setStartAtOnce(true);
        ui::runModal(w);
    });
    QMainWindow::closeEvent(event);
}

} // namespace app
