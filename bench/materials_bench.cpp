// DATANORM import and material searches on a generated catalogue.
//
// Baselines measured in the same run: reading the article file's bytes plus writing a file of the
// size of the resulting MATERIAL.DBF and .DBT with plain buffered writes (the import's target is
// within 4x of that), and `grep -c` over the memo file for the long-text search (target within 3x).
// Peak memory is measured per import (the peak is reset before each run) for 100,000 and
// 1,000,000 articles, and for price files of both sizes into the same table of 1,000,000. Each
// import and each baseline runs three times and the fastest run of each counts: the machines here
// are shared, and a run that another program slowed down says nothing about either side. Generated files are
// cached in /tmp/orbantis-bench.
#include "materials/datanorm.h"
#include "materials/materialfile.h"
#include "store/database.h"
#include "ui/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <map>

namespace {

const QString cacheDir = QStringLiteral("/tmp/orbantis-bench");
std::map<std::string, double> seconds;
std::map<std::string, double> peakMb;

// Keeps the fastest of the runs of one figure.
void fastest(const std::string& key, double value) {
    const auto it = seconds.find(key);
    seconds[key] = it == seconds.end() ? value : std::min(it->second, value);
}

QString articleFile(int n) {
    const QString path = cacheDir + QStringLiteral("/artikel_%1.001").arg(n);
    if (QFileInfo::exists(path)) return path;
    QDir().mkpath(cacheDir);
    QFile f(path + ".tmp");
    f.open(QIODevice::WriteOnly);
    QByteArray buf;
    buf.reserve(1 << 22);
    buf += "V 010125Gro\xE1handel Beispiel GmbH                  Artikeldaten                                "
           "                     04EUR\r\n";
    for (int i = 0; i < n; ++i) {
        const QByteArray nr = "ART" + QByteArray::number(i).rightJustified(8, '0');
        buf += "A;N;" + nr + ";00;Kabel NYM-J " + QByteArray::number(i % 977) +
               "x1,5 gr\x81n;Mantelleitung f\x81r Innenr\x84ume;1;" + QByteArray::number(i % 3) + ";m;" +
               QByteArray::number(1000 + i % 50000) + ";R" + QByteArray::number(i % 40) + ";HW" +
               QByteArray::number(i % 90) + ";\r\n";
        buf += "B;N;" + nr + ";NYM" + QByteArray::number(i % 5000) + ";\r\n";
        buf +=
            "D;N;" + nr +
            ";1;F;;Installationsleitung zur festen Verlegung;2;F;;in trockenen und feuchten R\x84umen;\r\n";
        buf +=
            "D;N;" + nr + ";3;F;;sowie im Mauerwerk und im Beton, Typ " + QByteArray::number(i) + ";;;;;\r\n";
        if (buf.size() > (1 << 22) - 1024) {
            f.write(buf);
            buf.clear();
        }
    }
    f.write(buf);
    f.close();
    QFile::rename(path + ".tmp", path);
    return path;
}

QString priceFile(int n) {
    const QString path = cacheDir + QStringLiteral("/preise_%1.001").arg(n);
    if (QFileInfo::exists(path)) return path;
    QFile f(path + ".tmp");
    f.open(QIODevice::WriteOnly);
    QByteArray buf;
    buf += "V 010225Gro\xE1handel Beispiel GmbH                  Preispflege                                 "
           "                     04EUR\r\n";
    for (int i = 0; i < n; i += 3) {
        buf += "P;A";
        for (int k = i; k < i + 3; ++k) {
            if (k < n)
                buf += ";ART" + QByteArray::number(k).rightJustified(8, '0') + ";1;" +
                       QByteArray::number(2000 + k % 7000) + ";1;3500;;;;";
            else
                buf += ";;;;;;;;;";
        }
        buf += ";\r\n";
        if (buf.size() > (1 << 22) - 1024) {
            f.write(buf);
            buf.clear();
        }
    }
    f.write(buf);
    f.close();
    QFile::rename(path + ".tmp", path);
    return path;
}

void resetPeak() {
    // Memory the allocator kept from the benchmark before goes back first: the peak of a run
    // is to show what that run needs, not what the process held before it.
    ::malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}
double peakMegabytes() {
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

QString dataDir(int n) {
    return cacheDir + QStringLiteral("/daten_%1").arg(n);
}

qint64 tableBytes(const QString& dir) {
    qint64 total = 0;
    for (const QFileInfo& fi : QDir(dir).entryInfoList({"MATERIAL.*"}, QDir::Files))
        total += fi.size();
    return total;
}

void importArticles(benchmark::State& state) {
    const int n = int(state.range(0));
    const QString file = articleFile(n);
    for (auto _ : state) {
        QDir(dataDir(n)).removeRecursively();
        QDir().mkpath(dataDir(n));
        store::Database db(dataDir(n));
        db.open();
        store::ScriptedPrompter p;
        materials::datanorm::Session session;
        materials::datanorm::Importer im(db, p, session);
        im.setOptionsDialog([](const materials::datanorm::Header&) {
            return materials::datanorm::Options{true, QString(), QStringLiteral("Beispiel")};
        });
        resetPeak();
        QElapsedTimer t;
        t.start();
        const auto s = im.importArticles(file);
        db.closeAll();
        fastest("import_" + std::to_string(n), t.nsecsElapsed() / 1e9);
        peakMb["import_" + std::to_string(n)] =
            std::max(peakMb["import_" + std::to_string(n)], peakMegabytes());
        state.counters["records"] = double(s.added);
        state.counters["skipped"] = double(s.skipped());
    }
}

// Reading the file's bytes plus writing a file of the resulting table's size, buffered.
void baseline(benchmark::State& state) {
    const int n = int(state.range(0));
    const QString file = articleFile(n);
    const qint64 outBytes = tableBytes(dataDir(n));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        std::vector<char> buf(1 << 20);
        qint64 sum = 0;
        for (qint64 r; (r = in.read(buf.data(), qint64(buf.size()))) > 0;)
            sum += buf[size_t(r - 1)];
        benchmark::DoNotOptimize(sum);
        std::FILE* out = std::fopen((cacheDir + "/baseline.dbf").toLocal8Bit().constData(), "wb");
        std::vector<char> rec(300, ' ');
        for (qint64 written = 0; written < outBytes; written += qint64(rec.size()))
            std::fwrite(rec.data(), 1, rec.size(), out);
        std::fclose(out);
        fastest("baseline_" + std::to_string(n), t.nsecsElapsed() / 1e9);
        QFile::remove(cacheDir + "/baseline.dbf");
    }
    state.counters["out_MB"] = double(outBytes) / 1e6;
}

// The price file of n articles into the table of n articles; with a second argument, into the
// table of that many (the same table for files of different sizes: its indexes stay the same,
// so what the memory does then is the file's doing).
void runPrices(benchmark::State& state, int n, int tableSize) {
    const std::string key = tableSize == n
                                ? "prices_" + std::to_string(n)
                                : "prices_" + std::to_string(n) + "_into_" + std::to_string(tableSize);
    const QString file = priceFile(n);
    for (auto _ : state) {
        store::Database db(dataDir(tableSize));
        db.open();
        store::ScriptedPrompter p;
        materials::datanorm::Session session;
        materials::datanorm::Importer im(db, p, session);
        im.setOptionsDialog([](const materials::datanorm::Header&) {
            return materials::datanorm::Options{true, QString(), QString()};
        });
        resetPeak();
        QElapsedTimer t;
        t.start();
        const auto s = im.importPrices(file);
        db.closeAll();
        fastest(key, t.nsecsElapsed() / 1e9);
        peakMb[key] = std::max(peakMb[key], peakMegabytes());
        state.counters["updated"] = double(s.updated);
    }
}

void importPrices(benchmark::State& state) {
    runPrices(state, int(state.range(0)), int(state.range(0)));
}

void importPricesInto(benchmark::State& state) {
    runPrices(state, int(state.range(0)), int(state.range(1)));
}

template <int Which> void searchBench(benchmark::State& state) {
    const int n = int(state.range(0));
    store::Database db(dataDir(n));
    db.open();
    db.openTable("Dbf3");
    const char* names[] = {"prefix", "whole", "shorttext", "longtext"};
    auto once = [&db]() -> int {
        if constexpr (Which == 0)
            return int(materials::search(db, materials::page::numberButton, "ART0050", 999).rows.size());
        if constexpr (Which == 1)
            return int(materials::search(db, materials::page::numberExit, "art00500000", 999).rows.size());
        if constexpr (Which == 2)
            return int(
                materials::search(db, materials::page::shortTextButton, "Kabel NYM-J 97", 999).rows.size());
        return int(materials::searchLongText(db, "MATNR", "Typ 999999", 199).matches);
    };
    // The first search after the table was written builds the order or look-up it needs (or
    // takes it from the file kept beside the table): shown on its own, the searches after it
    // are the figure.
    QElapsedTimer first;
    first.start();
    int rows = once();
    seconds[std::string("first_") + names[Which]] = first.nsecsElapsed() / 1e9;
    QElapsedTimer t;
    t.start();
    int iterations = 0;
    for (auto _ : state) {
        rows = once();
        ++iterations;
    }
    seconds[std::string("search_") + names[Which]] = t.nsecsElapsed() / 1e9 / iterations;
    state.counters["rows"] = rows;
}

void grepBaseline(benchmark::State& state) {
    const int n = int(state.range(0));
    QString memo;
    for (const QFileInfo& fi : QDir(dataDir(n)).entryInfoList({"MATERIAL.*"}, QDir::Files))
        if (fi.suffix().compare("DBT", Qt::CaseInsensitive) == 0) memo = fi.filePath();
    QElapsedTimer t;
    t.start();
    int iterations = 0;
    QByteArray result;
    for (auto _ : state) {
        QProcess grep;
        grep.start("grep", {"-c", "-a", "Typ 999999", memo});
        grep.waitForFinished(-1);
        result = grep.readAllStandardOutput().trimmed();
        ++iterations;
    }
    seconds["grep"] = t.nsecsElapsed() / 1e9 / iterations;
    state.SetLabel(result.toStdString());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (int n : {100000, 1000000}) {
        benchmark::RegisterBenchmark("import_articles", importArticles)
            ->Arg(n)
            ->Iterations(3)
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark("baseline_read_write", baseline)
            ->Arg(n)
            ->Iterations(3)
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark("import_prices", importPrices)
            ->Arg(n)
            ->Iterations(3)
            ->Unit(benchmark::kSecond);
    }
    // The price file of 100,000 into the table of 1,000,000 (the one of 1,000,000 into it ran above).
    benchmark::RegisterBenchmark("import_prices_into_1M", importPricesInto)
        ->Args({100000, 1000000})
        ->Iterations(3)
        ->Unit(benchmark::kSecond);
    const int n = 1000000;
    benchmark::RegisterBenchmark("search_prefix_list", searchBench<0>)->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("search_whole_list", searchBench<1>)->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("search_shorttext_list", searchBench<2>)
        ->Arg(n)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("search_longtext", searchBench<3>)
        ->Arg(n)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("grep_c_memo", grepBaseline)
        ->Arg(n)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto get = [](const std::string& k) { return seconds.count(k) ? seconds[k] : 0.0; };
    std::printf("\nFigures (seconds; ratios against baselines of this run)\n");
    for (int k : {100000, 1000000}) {
        const std::string s = std::to_string(k);
        const double imp = get("import_" + s), base = get("baseline_" + s), pr = get("prices_" + s);
        std::printf("%8d articles: import %.2f s, baseline read+write %.2f s, ratio %.2f (target <= 4)\n", k,
                    imp, base, base > 0 ? imp / base : 0);
        std::printf("%8d articles: price file %.2f s, ratio to article import %.2f\n", k, pr,
                    imp > 0 ? pr / imp : 0);
        std::printf("%8d articles: peak memory import %.1f MB, price file %.1f MB\n", k,
                    peakMb["import_" + s], peakMb["prices_" + s]);
    }
    std::printf("price file into the table of 1,000,000 articles: peak memory %.1f MB with 100,000 price "
                "lines, %.1f MB with 1,000,000 (%.2f s, %.2f s)\n",
                peakMb["prices_100000_into_1000000"], peakMb["prices_1000000"],
                get("prices_100000_into_1000000"), get("prices_1000000"));
    std::printf("searches on 1,000,000: prefix %.4f s, whole %.4f s, short text %.4f s\n",
                get("search_prefix"), get("search_whole"), get("search_shorttext"));
    std::printf("  the first of each after the import: prefix %.3f s, whole %.3f s, short text %.3f s, long "
                "text %.3f s\n",
                get("first_prefix"), get("first_whole"), get("first_shorttext"), get("first_longtext"));
    std::printf("long text %.3f s, grep -c %.3f s, ratio %.2f (target <= 3)\n", get("search_longtext"),
                get("grep"), get("grep") > 0 ? get("search_longtext") / get("grep") : 0);
    return 0;
}
