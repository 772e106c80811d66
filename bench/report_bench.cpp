// Lays out and writes a document of 3,000 detail lines (memo texts of 1 to 5 lines, about 100
// pages) to PDF, against the baseline of drawing the same texts with QPainter onto a QPdfWriter
// without any layout. Prints both times, their ratio (target: within 3x) and the peak memory.

#include "report/fonts.h"
#include "report/layout.h"
#include "report/render.h"
#include "text/format.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sys/resource.h>

namespace {

struct Line {
    QString pos;
    QStringList memo; // 1 to 5 lines, each fits the text column
    QString total;
    double amount;
};

// Memo line counts 1..5 with an average of 2, so that 3,000 lines fill about 100 pages.
std::vector<Line> makeData() {
    static const int counts[] = {1, 1, 2, 1, 3, 1, 2, 5, 1, 3};
    static const QStringList words = {"Wärmedämmung", "liefern",  "und",       "einbauen",
                                      "Fußleiste",    "Übergang", "verputzen", "Öffnung",
                                      "schließen",    "inkl.",    "Material",  "Größe"};
    std::vector<Line> data;
    for (int i = 0; i < 3000; ++i) {
        Line line;
        line.pos = QString::number(i + 1);
        for (int m = 0; m < counts[i % 10]; ++m) {
            QStringList text;
            for (int w = 0; w < 6; ++w)
                text << words[(i * 7 + m * 3 + w * 5) % words.size()];
            line.memo << text.join(' ');
        }
        line.amount = ((i * 7919) % 100000) / 100.0;
        line.total = text::printf("%9.2M", line.amount);
        data.push_back(line);
    }
    return data;
}

const std::vector<Line>& data() {
    static const std::vector<Line> d = makeData();
    return d;
}

QString outputFile(const char* name) {
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(name));
}

int lastPages = 0;

// The document: column header with page number and carry-over, detail with memo, footer.
report::PageModel layOut() {
    using namespace report;
    {
        Report r;
        const double width = r.page.contentWidth();
        Band& columns = r.addColumnHeader(14);
        columns.addText("heading", QRectF(0, 0, 60, 6), "Angebot", Font::points(12, true));
        columns.addText("page", QRectF(150, 0, 40, 5), {}, Font(), Align::Right);
        columns.addBar("bar", QRectF(0, 7, width, 6));
        columns.addText("carry", QRectF(140, 8, 50, 5), {}, Font(), Align::Right);
        columns.beforePrint = [](Band& band, Context& ctx) {
            band.setText("page", "Seite: " + QString::number(ctx.page()));
            band.setText("carry",
                         ctx.page() > 1 ? text::printf("%9.2M", ctx.sum("carried").euros()) : QString());
        };
        Band& detail = r.addDetail(5);
        detail.addText("pos", QRectF(0, 0, 12, 5), {}, Font(), Align::Right);
        detail.addMemo("text", QRectF(15, 0, 120, 5));
        detail.addText("total", QRectF(140, 0, 50, 5), {}, Font(), Align::Right);
        std::size_t next = 0;
        r.needData = [&](Context& ctx) {
            if (next >= data().size()) return false;
            const Line& line = data()[next++];
            detail.setText("pos", line.pos);
            detail.setText("text", line.memo.join('\n'));
            detail.setText("total", line.total);
            ctx.add("carried", text::Money::fromEuros(line.amount, text::Rounding::HalfAwayFromZero));
            return true;
        };
        Band& footer = r.addPageFooter(8, FooterPages::AllButLast);
        footer.addRule("rule", 0, 0.5, width);
        footer.addText("carry", QRectF(140, 2, 50, 5), {}, Font(), Align::Right);
        footer.beforePrint = [](Band& band, Context& ctx) {
            band.setText("carry", text::printf("%9.2M", ctx.sum("carried").euros()));
        };
        return layout(r);
    }
}

// The engine: bands, need-data, memo wrapping, carry-over sums, layout, PDF.
void BM_ReportToPdf(benchmark::State& state) {
    for (auto _ : state) {
        const report::PageModel model = layOut();
        lastPages = int(model.pages.size());
        if (!report::writePdf(model, outputFile("report.pdf"))) state.SkipWithError("PDF not written");
    }
    state.counters["pages"] = lastPages;
}

// The layout alone (for the record: which part of the time the page model takes).
void BM_ReportLayoutOnly(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(layOut().pages.size());
}

// The baseline: the same texts drawn where a fixed grid puts them, no measuring, no layout.
void BM_PlainQPainterToPdf(benchmark::State& state) {
    for (auto _ : state) {
        QPdfWriter writer(outputFile("plain.pdf"));
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        const double dpm = 1200 / 25.4;
        QFont font("Liberation Sans");
        font.setPointSizeF(10);
        painter.setFont(font);
        const double lineHeight = 4.06 * dpm;
        const double bottom = 279 * dpm;
        double y = 24 * dpm;
        int pages = 1;
        for (const Line& line : data()) {
            if (y + line.memo.size() * lineHeight > bottom) {
                writer.newPage();
                ++pages;
                y = 24 * dpm;
            }
            painter.drawText(QPointF(10 * dpm, y), line.pos);
            painter.drawText(QPointF(180 * dpm, y), line.total);
            for (const QString& m : line.memo) {
                painter.drawText(QPointF(25 * dpm, y), m);
                y += lineHeight;
            }
        }
        painter.end();
        state.counters["pages"] = pages;
    }
}

BENCHMARK(BM_PlainQPainterToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReportLayoutOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps the mean real time of each benchmark to print the ratio after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    report::ensureFonts();
    data();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double plain = reporter.times["BM_PlainQPainterToPdf/iterations:3"];
    const double engine = reporter.times["BM_ReportToPdf/iterations:3"];
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (plain > 0 && engine > 0)
        std::printf("\nreport engine %.1f ms, plain QPainter %.1f ms, ratio %.2fx (target <= 3x), %d pages\n",
                    engine, plain, engine / plain, lastPages);
    std::printf("peak memory (ru_maxrss): %.1f MB\n", usage.ru_maxrss / 1024.0);
    benchmark::Shutdown();
    return 0;
}
