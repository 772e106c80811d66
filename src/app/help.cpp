#include "help.h"

#include "ui/widgets.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

// The pages are compiled into the static library; register them once before the first use.
static void initHelpResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    (void)done;
}

namespace app {

namespace {

QString pageTitle(const QString& url) {
    QFile file(url);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString html = QString::fromUtf8(file.readAll());
    const auto match = QRegularExpression(QStringLiteral("<title>(.*)</title>")).match(html);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

int helpTopicOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const int topic = w->property(helpContextProperty).toInt();
        if (topic > 0) return topic;
        if (w->isWindow()) break;
    }
    return 0;
}

QString helpPageUrl(int topic) {
    initHelpResources();
    const QString url = QStringLiteral(":/help/topic%1.html").arg(topic);
    return topic > 0 && QFile::exists(url) ? url : QString();
}

QList<int> helpTopics() {
    QList<int> topics;
    for (int t = 1; t < 100; ++t)
        if (!helpPageUrl(t).isEmpty()) topics << t;
    return topics;
}

HelpWindow& HelpWindow::instance() {
    static QPointer<HelpWindow> window;
    if (!window) window = new HelpWindow;
    return *window;
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    initHelpResources();
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("VESTRANOX ORBANTIS – Hilfe"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(820, 560);

    splitter_ = new QSplitter(this);
    QSplitter* splitter = splitter_;
    contents_ = new QListWidget(splitter);
    contents_->setObjectName(QStringLiteral("HelpContents"));
    auto* item = new QListWidgetItem(QStringLiteral("Inhalt"), contents_);
    item->setData(Qt::UserRole, 0);
    for (int topic : helpTopics()) {
        auto* entry = new QListWidgetItem(pageTitle(helpPageUrl(topic)), contents_);
        entry->setData(Qt::UserRole, topic);
    }
    browser_ = new QTextBrowser(splitter);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenLinks(false);
    splitter->addWidget(contents_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 600});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter, 1);
    auto* close = ui::makeButton(this, QStringLiteral("BitBtnSchliessen"), QStringLiteral("&Schließen"));
    layout->addLayout(ui::makeButtonRow({close}));
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    connect(contents_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* it) { showTopic(it->data(Qt::UserRole).toInt()); });
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const auto match = QRegularExpression(QStringLiteral("topic(\\d+)\\.html$")).match(url.toString());
        showTopic(match.hasMatch() ? match.captured(1).toInt() : 0);
    });
    showContents();
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes the help, never the window it was opened from.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HelpWindow::showContents() {
    showPage(QStringLiteral(":/help/index.html"), 0);
}

void HelpWindow::showTopic(int topic) {
    const QString url = helpPageUrl(topic);
    if (url.isEmpty())
        showContents();
    else
        showPage(url, topic);
}

void HelpWindow::showPage(const QString& url, int topic) {
    topic_ = topic;
    browser_->setSource(QUrl(QStringLiteral("qrc") + url));
    for (int i = 0; i < contents_->count(); ++i)
        if (contents_->item(i)->data(Qt::UserRole).toInt() == topic) contents_->setCurrentRow(i);
    presentBeside(QApplication::activeModalWidget());
}

void HelpWindow::presentBeside(QWidget* modal) {
    if (modal == this || (modal && isAncestorOf(modal))) modal = nullptr;
    // A modal window blocks every other window but its own: beside a modal dialog the help becomes
    // a window of that dialog, so that it can be scrolled, clicked and closed while the dialog waits
    // (and goes when the dialog goes). Without one it is a window of its own.
    if (parentWidget() != modal) {
        setParent(modal, Qt::Window);
        setAttribute(Qt::WA_QuitOnClose, false);
        if (modal) placeBeside(modal);
    } else if (modal && !isVisible()) {
        placeBeside(modal);
    }
    show();
    raise();
    activateWindow();
}

void HelpWindow::placeBeside(const QWidget* window) {
    // Beside the window where the screen has room, so that nothing of it is covered; on a small
    // screen on the side with more room, over as little of the window as can be.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    const QRect taken = window->frameGeometry();
    const int gap = 8, narrowest = 360, widest = 820;
    const int right = avail.right() - taken.right() - gap;
    const int left = taken.left() - avail.left() - gap;
    const bool onRight = right >= left;
    const int room = std::max(right, left);
    const int w = std::clamp(room, narrowest, widest);
    const int h = std::min(560, avail.height() - 40);
    int x = onRight ? taken.right() + gap : taken.left() - gap - w;
    x = std::clamp(x, avail.left(), std::max(avail.left(), avail.right() - w));
    const int y = std::clamp(taken.top(), avail.top(), std::max(avail.top(), avail.bottom() - h));
    resize(w, h);
    move(x, y);
    // Narrow beside a window, the page gets the room; the contents stay one link ("Inhalt") away.
    if (w < 640)
        splitter_->setSizes({0, w});
    else
        splitter_->setSizes({220, w - 220});
}

void HelpKeyFilter::install() {
    auto* app = QCoreApplication::instance();
    if (!app || app->findChild<HelpKeyFilter*>(QString(), Qt::FindDirectChildrenOnly)) return;
    app->installEventFilter(new HelpKeyFilter(app));
}

bool HelpKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // A key press not taken by the focused control travels on to its parents; answer it once, at the
    // control that has the focus in its window (or at the window when nothing has).
    if (!widget) return false;
    const QWidget* focused = widget->window()->focusWidget();
    if (focused ? widget != focused : widget != widget->window()) return false;
    const int topic = helpTopicOf(widget);
    if (topic > 0)
        HelpWindow::instance().showTopic(topic);
    else
        HelpWindow::instance().showContents();
    return true;
}

} // namespace app
