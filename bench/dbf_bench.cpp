// The table component on a material file of 1,000,000 records with memo long texts. Every figure is
// printed with its ratio against a baseline measured in the same run:
//   append          vs. writing the same bytes with plain buffered writes
//   full scan       vs. reading the files' bytes
//   build MATNR     vs. std::sort of the same keys already in memory
//   locate          on 1,000,000 records vs. on 1,000 records (a key search must not scan); once
//                   more with a field of the found record read, for information
//   partial locate in record order vs. a plain byte comparison over the keys
//   open + first    on 1,000,000 records vs. on 1,000 records
#include "dbf/journal.h"
#include "dbf/table.h"
#include "store/catalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int Big = 1000000;
constexpr int Small = 1000;

QString benchDir() {
    const QString dir = QDir::tempPath() + "/orbantis-bench-dbf";
    QDir().mkpath(dir);
    return dir;
}

QString articleNumber(int i) {
    return QString("%1-%2").arg(qint64(i) * 7919 % 1000003, 7, 10, QChar('0')).arg(i % 97);
}

const store::TableSpec& materialSpec() {
    return *store::specByFileName("MATERIAL.DBF");
}

// The values of n articles, each with a memo long text of one to four lines; made once, so that
// the time of an append is the component's and not that of making texts.
struct Article {
    QString nr, textS, memo, me, suchwort, rabGr;
    double ek = 0, vk = 0;
};
const std::vector<Article>& articles(int n) {
    static std::vector<Article> made;
    static const char* words[] = {"Kabel", "NYM-J",  "Abzweigdose", "Schalter", "Steckdose", "Rohr",
                                  "Muffe", "Winkel", "Klemme",      "Leuchte",  "Schelle",   "Dübel"};
    for (int i = int(made.size()); i < n; ++i) {
        const QString w = words[i % 12];
        Article a;
        a.nr = articleNumber(i);
        a.textS = QString("%1 %2x%3 mm² Größe %4").arg(w).arg(i % 5 + 1).arg(i % 7 + 1).arg(i % 13);
        for (int l = 0; l <= i % 4; ++l)
            a.memo += QString("%1 für Unterputz, Zeile %2, Länge %3 m\n").arg(w).arg(l).arg(i % 50);
        a.me = i % 3 ? "Stk" : "m";
        a.ek = (i % 1000) / 7.0;
        a.vk = (i % 1000) / 5.0;
        a.suchwort = w.toUpper();
        a.rabGr = QString::number(i % 40);
        made.push_back(std::move(a));
    }
    return made;
}

// Fills a new material table with the first n articles.
void generate(const QString& folder, int n) {
    const std::vector<Article>& values = articles(n);
    QDir().mkpath(folder);
    const QString path = folder + "/MATERIAL.DBF";
    dbf::Table::create(path, materialSpec().fields, materialSpec().level);
    dbf::Table t(path);
    t.setExclusive(true); // as the program opens the material file
    t.open();
    dbf::Transaction tx(dbf::Journal::forDirectory(folder));
    for (int i = 0; i < n; ++i) {
        const Article& a = values[size_t(i)];
        t.append();
        t.setText("MAT_NR", a.nr);
        t.setText("TEXT_S", a.textS);
        t.setText("TEXT_M", a.memo);
        t.setText("ME", a.me);
        t.setNumber("EK_PREIS", a.ek);
        t.setNumber("VK_PREIS", a.vk);
        t.setText("SUCHWORT", a.suchwort);
        t.setText("RAB_GR", a.rabGr);
        t.post();
    }
    tx.commit();
}

QString ensureTable(int n) {
    const QString folder = benchDir() + QString("/material-%1").arg(n);
    const QString marker = folder + "/complete";
    if (!QFile::exists(marker)) {
        QDir(folder).removeRecursively();
        generate(folder, n);
        QFile f(marker);
        f.open(QIODevice::WriteOnly);
    }
    return folder + "/MATERIAL.DBF";
}

QString memoPath(const QString& dbf) {
    return dbf.left(dbf.size() - 3) + "DBT";
}

double seconds(const std::function<void()>& fn) {
    QElapsedTimer timer;
    timer.start();
    fn();
    return timer.nsecsElapsed() / 1e9;
}

void readBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    std::vector<char> buf(1 << 20);
    quint64 sum = 0;
    qint64 n;
    while ((n = f.read(buf.data(), buf.size())) > 0)
        sum += quint8(buf[n - 1]);
    benchmark::DoNotOptimize(sum);
}

// Counters of a figure; the iteration's own time when it differs (a best-of-runs figure).
void report(benchmark::State& state, double ours, double base, const char* baseName, double iteration = -1) {
    state.SetIterationTime(iteration >= 0 ? iteration : ours);
    state.counters["seconds"] = ours;
    state.counters[std::string(baseName) + "_s"] = base;
    state.counters["ratio"] = ours / base;
}

void BM_Append1M(benchmark::State& state) {
    for (auto _ : state) {
        const QString folder = benchDir() + "/append";
        QDir(folder).removeRecursively();
        articles(Big); // the values are made before the clock runs
        const double ours = seconds([&] { generate(folder, Big); });
        // The same bytes written with plain buffered writes.
        QFile dbfFile(folder + "/MATERIAL.DBF"), dbtFile(memoPath(folder + "/MATERIAL.DBF"));
        dbfFile.open(QIODevice::ReadOnly);
        dbtFile.open(QIODevice::ReadOnly);
        const QByteArray a = dbfFile.readAll(), b = dbtFile.readAll();
        const double base = seconds([&] {
            for (const auto& [name, bytes] : {std::pair{"/plain.dbf", &a}, std::pair{"/plain.dbt", &b}}) {
                FILE* f = std::fopen(qPrintable(folder + name), "wb");
                for (qint64 off = 0; off < bytes->size(); off += 4096)
                    std::fwrite(bytes->constData() + off, 1, std::min<qint64>(4096, bytes->size() - off), f);
                std::fclose(f);
            }
        });
        report(state, ours, base, "plain_write");
        QDir(folder).removeRecursively();
    }
}

// Every field of every record: as its value (stored bytes of texts and memos, numbers, dates,
// logical values), which is how scans and searches read, or (argument 1) as the text shown in a
// window, one QString a field.
void BM_FullScan(benchmark::State& state) {
    const QString path = ensureTable(Big);
    const bool asText = state.range(0) == 1;
    // Both sides read from the operating system's cache: the files are read once beforehand.
    readBytes(path);
    readBytes(memoPath(path));
    // The fastest of three runs of each side counts (the machines here are shared).
    double bestBase = 1e9, bestOurs = 1e9;
    for (auto _ : state) {
        const double base = seconds([&] {
            readBytes(path);
            readBytes(memoPath(path));
        });
        const double ours = seconds([&] {
            dbf::Table t(path);
            t.setExclusive(true); // as the program opens the material file
            t.open();
            qint64 sum = 0;
            const dbf::FieldList& fields = t.fields();
            const int n = int(fields.size());
            for (t.first(); !t.eof(); t.next())
                for (int i = 0; i < n; ++i) {
                    const dbf::Field f = t.field(i);
                    if (asText) {
                        sum += f.text().size();
                        continue;
                    }
                    switch (fields[i].type) {
                    case dbf::FieldType::Numeric:
                    case dbf::FieldType::Float:
                        sum += qint64(f.number());
                        break;
                    case dbf::FieldType::Date:
                        sum += f.date().day();
                        break;
                    case dbf::FieldType::Logical:
                        sum += f.boolean();
                        break;
                    default:
                        sum += f.bytes().size();
                    }
                }
            benchmark::DoNotOptimize(sum);
        });
        bestBase = std::min(bestBase, base);
        bestOurs = std::min(bestOurs, ours);
        report(state, bestOurs, bestBase, "read_bytes", ours);
    }
    state.SetLabel(asText ? "every field as text" : "every field as its value");
}

void BM_BuildOrder(benchmark::State& state) {
    const QString path = ensureTable(Big);
    for (auto _ : state) {
        dbf::Table t(path);
        t.setExclusive(true); // as the program opens the material file
        t.open();
        std::vector<std::string> keys;
        keys.reserve(Big);
        for (int i = 0; i < Big; ++i)
            keys.push_back(articleNumber(i).toStdString());
        const double base = seconds([&] { std::sort(keys.begin(), keys.end()); });
        const double ours = seconds([&] { t.addIndex("MATNR", "MAT_NR"); });
        report(state, ours, base, "std_sort");
    }
}

// Mean time of a locate, after the first one has built what it needs.
double locateTime(const QString& path, const QString& order, const QStringList& keys,
                  dbf::LocateOptions options, bool readFound = false) {
    dbf::Table t(path);
    t.setExclusive(true); // as the program opens the material file
    t.defineOrder("MATNR", "MAT_NR");
    t.open();
    t.selectOrder(order);
    if (!t.locate("MAT_NR", keys.first(), options)) throw std::runtime_error("key not found");
    qint64 sum = 0;
    const double total = seconds([&] {
        for (const QString& k : keys) {
            if (!t.locate("MAT_NR", k, options)) throw std::runtime_error("key not found");
            if (readFound) sum += t.field("VK_PREIS").integer();
        }
    });
    benchmark::DoNotOptimize(sum);
    return total / keys.size();
}

QStringList sampleKeys(int n, bool lower, int prefix) {
    QStringList keys;
    for (int i = 0; i < 2000; ++i) {
        QString k = articleNumber((i * 7877) % n);
        if (prefix > 0) k = k.left(prefix);
        keys << (lower ? k.toLower() : k);
    }
    return keys;
}

void BM_Locate(benchmark::State& state) {
    const QString big = ensureTable(Big), small = ensureTable(Small);
    const int variant = int(state.range(0));
    const QString order = variant == 0 ? QString() : QString("MATNR");
    const dbf::LocateOptions options =
        variant == 2 ? dbf::LocateOptions{true, false} : dbf::LocateOptions{false, true};
    const int prefix = variant == 2 ? 9 : 0;
    for (auto _ : state) {
        // The fastest of three runs of each side: a single run swings with the machine's load.
        double base = 1e9, ours = 1e9;
        for (int run = 0; run < 3; ++run) {
            base = std::min(base, locateTime(small, order, sampleKeys(Small, variant != 2, prefix), options));
            ours = std::min(ours, locateTime(big, order, sampleKeys(Big, variant != 2, prefix), options));
        }
        report(state, ours, base, "on_1000");
    }
    state.SetLabel(variant == 0   ? "whole key, any case, record order"
                   : variant == 1 ? "whole key, any case, order MATNR"
                                  : "partial key, order MATNR");
}

// The same whole-key locate followed by reading a field of the found record: the record itself
// is then read from the file (shown for information; the target is on the search).
void BM_LocateAndRead(benchmark::State& state) {
    const QString big = ensureTable(Big), small = ensureTable(Small);
    for (auto _ : state) {
        double base = 1e9, ours = 1e9;
        for (int run = 0; run < 3; ++run) {
            base = std::min(base, locateTime(small, {}, sampleKeys(Small, true, 0), {false, true}, true));
            ours = std::min(ours, locateTime(big, {}, sampleKeys(Big, true, 0), {false, true}, true));
        }
        report(state, ours, base, "on_1000");
    }
    state.SetLabel("whole key, any case, record order, a field of the found record read");
}

void BM_PartialLocateRecordOrder(benchmark::State& state) {
    const QString path = ensureTable(Big);
    // A prefix that only the last records carry: the worst case of a first-match search.
    const QString prefix = articleNumber(Big - 1).left(10);
    for (auto _ : state) {
        std::vector<std::string> keys;
        {
            dbf::Table t(path);
            t.setExclusive(true); // as the program opens the material file
            t.open();
            for (int i = 0; i < Big; ++i)
                keys.push_back(articleNumber(i).toStdString());
        }
        const std::string p = prefix.toStdString();
        const double base = seconds([&] {
            int found = -1;
            for (size_t i = 0; i < keys.size(); ++i)
                if (std::memcmp(keys[i].data(), p.data(), std::min(keys[i].size(), p.size())) == 0 &&
                    keys[i].size() >= p.size()) {
                    found = int(i);
                    break;
                }
            benchmark::DoNotOptimize(found);
        });
        dbf::Table t(path);
        t.setExclusive(true); // as the program opens the material file
        t.open();
        t.locate("MAT_NR", prefix, {true, false}); // builds the look-up
        const double ours = seconds([&] {
            benchmark::DoNotOptimize(t.locate("MAT_NR", prefix, {true, false}));
        });
        report(state, ours, base, "byte_compare");
    }
}

void BM_OpenFirst(benchmark::State& state) {
    const QString big = ensureTable(Big), small = ensureTable(Small);
    auto openFirst = [](const QString& path) {
        return seconds([&] {
            for (int i = 0; i < 50; ++i) {
                dbf::Table t(path);
                t.setExclusive(true); // as the program opens the material file
                t.open();
                t.first();
                benchmark::DoNotOptimize(t.text("MAT_NR"));
            }
        });
    };
    for (auto _ : state) {
        const double base = openFirst(small);
        const double ours = openFirst(big);
        report(state, ours, base, "on_1000");
    }
}

BENCHMARK(BM_Append1M)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullScan)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildOrder)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateAndRead)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartialLocateRecordOrder)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFirst)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
