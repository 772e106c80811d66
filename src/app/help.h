#pragma once

#include "ui/helptopic.h"

#include <QObject>
#include <QWidget>

class QListWidget;
class QSplitter;
class QTextBrowser;

namespace app {

// The program's help: German help pages shipped as resources (":/help/index.html" is the contents
// page, ":/help/topic<N>.html" the page of topic N). A control carries its topic number in the
// dynamic property "helpContext" (any window of any subsystem may set it); a control without one
// uses the topic of the nearest parent that has one, and with none at all F1 shows the contents.
using ui::helpContextProperty;
using ui::setHelpTopic;
// The topic that applies to a control: its own or its nearest parent's, 0 for none.
int helpTopicOf(const QWidget* widget);
// The page of a topic, "" when there is none (the contents page is shown instead).
QString helpPageUrl(int topic);
// Every topic number that has a page.
QList<int> helpTopics();

// The help window: contents list on the left, the page on the right, "&Schließen" below (and
// Escape). One window for the run, shown without blocking the program; opened from a modal window
// it stands beside that window and can be used and closed while the window waits.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    static HelpWindow& instance();

    void showContents();
    void showTopic(int topic);                  // the contents page for an unknown topic
    int currentTopic() const { return topic_; } // 0 for the contents page

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit HelpWindow(QWidget* parent = nullptr);
    void showPage(const QString& url, int topic);
    void presentBeside(QWidget* modal);
    void placeBeside(const QWidget* window);

    QSplitter* splitter_;
    QListWidget* contents_;
    QTextBrowser* browser_;
    int topic_ = 0;
};

// F1 on any control of the program opens the help at the control's topic.
class HelpKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit HelpKeyFilter(QObject* parent = nullptr) : QObject(parent) {}
    static void install(); // once on the application

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace app
