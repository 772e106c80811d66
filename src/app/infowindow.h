#pragma once

#include <QDialog>

class QLabel;

namespace app {

// What the info window tells about the machine.
struct SystemInfo {
    QString operatingSystem; // the system's own name, e.g. "Debian GNU/Linux 12 (bookworm)"
    QString processor;       // the processor architecture, e.g. "x86_64"
    qint64 totalMb = 0;      // physical memory, whole megabytes (bytes / 1048576, rounded down)
    qint64 availableMb = 0;
};
SystemInfo readSystemInfo();
// Reads "MemTotal" and "MemAvailable" (in kB) of a /proc/meminfo text; -1 for a missing value.
std::pair<qint64, qint64> parseMeminfo(const QString& text);

inline constexpr const char* makerWebsite = "https://www.vestranox.example/";
inline constexpr const char* makerServiceMail = "service@vestranox.example";

// The info window "Info": product, operating system, processor, memory and the maker's links.
class InfoWindow : public QDialog {
    Q_OBJECT
public:
    explicit InfoWindow(QWidget* parent = nullptr);

    // Reads the memory figures again and shows them.
    void refresh();

protected:
    bool event(QEvent* event) override;

private:
    QLabel* os_;
    QLabel* cpu_;
    QLabel* total_;
    QLabel* available_;
};

} // namespace app
