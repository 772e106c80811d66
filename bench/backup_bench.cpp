// Backup and restore of a big data folder: 1,000,000 materials with their long texts (the DATANORM
// import of a generated wholesaler file), the other tables, and an archive of 200 invoice PDFs that
// do not compress.
//
// Baselines measured in the same run on the same files: `zip -1` (the same compression level) and
// `tar` of the backup's file list, and `unzip` of the zip -1 file for the restore. The backup's
// target is within 2x of zip -1 / tar. The restore unpacks, checks every file's SHA-256 and reads
// every table and memo through before it swaps the folder in; the check alone is shown too. Peak
// memory (VmHWM, reset before each run) shows that memory stays flat in the folder's size. Each figure is
// the fastest of its runs: the machines here are shared. The folder is generated once under
// /tmp/orbantis-bench (ORBANTIS_BENCH_DIR overrides it).
#include "backup/archive.h"
#include "materials/datanorm.h"
#include "store/database.h"
#include "store/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>

namespace {

// Used both for the import file's record count and in the folder and file names, so a different
// count gets its own folder and article file.
constexpr int materialCount = 1000000;
// Fastest time in seconds of each step, keyed by the names main reads back ("backup", "zip",
// "tar", "check", "restore", "unzip"); written only through fastest().
std::map<std::string, double> seconds;
// Highest VmHWM seen over a step's iterations, in MB; only this process is measured, so the zip,
// tar and unzip baselines, which run as child processes, have no entry.
std::map<std::string, double> peakMb;

QString root() {
    const QString env = qEnvironmentVariable("ORBANTIS_BENCH_DIR");
    return env.isEmpty() ? QStringLiteral("/tmp/orbantis-bench") : env;
}
QString folder() {
    // The data folder sits one level below a directory named after the material count, so the
    // completion mark in ensureFolder can live beside it and is not deleted when the folder is
    // cleared.
    return root() + QStringLiteral("/sicherung_%1/Daten").arg(materialCount);
}
// Scratch space for the archives and restore targets, outside the data folder, so the files listed
// for backup never include these archives.
QString work() {
    return root() + QStringLiteral("/sicherung_arbeit");
}

// Keeps the minimum per key: with iterations timing 3.1 s and then 2.8 s, the stored value ends at
// 2.8 s.
void fastest(const std::string& key, double value) {
    const auto it = seconds.find(key);
    seconds[key] = it == seconds.end() ? value : std::min(it->second, value);
}

// Returns freed heap to the system, then resets the VmHWM high-water mark through clear_refs; if
// that file cannot be opened, the peak of earlier steps carries over into the next reading.
void resetPeak() {
    ::malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}
double peakMegabytes() {
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    // Parses a line such as "VmHWM:   204800 kB": the text after the 6-character tag, trimmed and
    // cut at the first space, is kilobytes, so dividing by 1024 gives 200 MB; without such a line
    // the result is 0.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

QString articleFile() {
    const QString path = root() + QStringLiteral("/artikel_sicherung_%1.001").arg(materialCount);
    if (QFileInfo::exists(path)) return path;
    QDir().mkpath(root());
    // Written under a .tmp name and renamed only when complete, so an interrupted run never leaves
    // a partial file under the name the exists check accepts.
    QFile f(path + ".tmp");
    f.open(QIODevice::WriteOnly);
    QByteArray buf =
        "V 010125Gro\xE1handel Beispiel GmbH                  Artikeldaten                                "
        "                     04EUR\r\n";
    // Each material gets one A line and two D lines sharing its number, e.g. i = 5 gives
    // ART00000005; the modulo terms vary text, price and group fields while every line keeps the
    // same shape.
    for (int i = 0; i < materialCount; ++i) {
        const QByteArray nr = "ART" + QByteArray::number(i).rightJustified(8, '0');
        buf += "A;N;" + nr + ";00;Kabel NYM-J " + QByteArray::number(i % 977) +
               "x1,5 gr\x81n;Mantelleitung f\x81r Innenr\x84ume;1;" + QByteArray::number(i % 3) + ";m;" +
               QByteArray::number(1000 + i % 50000) + ";R" + QByteArray::number(i % 40) + ";HW" +
               QByteArray::number(i % 90) + ";\r\n";
        buf +=
            "D;N;" + nr +
            ";1;F;;Installationsleitung zur festen Verlegung;2;F;;in trockenen und feuchten R\x84umen;\r\n";
        buf +=
            "D;N;" + nr + ";3;F;;sowie im Mauerwerk und im Beton, Typ " + QByteArray::number(i) + ";;;;;\r\n";
        // Flushes whenever the buffer passes 4 MiB (1 << 22 bytes), so memory stays bounded
        // instead of holding all three million lines.
        if (buf.size() > (1 << 22)) {
            f.write(buf);
            buf.clear();
        }
    }
    // Writes what is left after the last flush.
    f.write(buf);
    f.close();
    QFile::rename(path + ".tmp", path);
    return path;
}

// The folder, generated once: a mark file says it is complete.
void ensureFolder() {
    // The mark sits in the data folder's parent and is written last, so a run that stopped during
    // generation finds no mark and starts over from an empty folder.
    const QString done = folder() + QStringLiteral("/../fertig");
    if (QFileInfo::exists(done)) return;
    QDir(folder()).removeRecursively();
    QDir().mkpath(folder());
    std::printf("generating the folder with %d materials (once) ...\n", materialCount);
    {
        // The database and importer live in their own scope, so the tables are closed and the
        // objects destroyed before the archive files are written.
        store::Database db(folder());
        db.open();
        store::ScriptedPrompter p;
        materials::datanorm::Session session;
        materials::datanorm::Importer im(db, p, session);
        // Answers the import's options dialog with fixed values, so the import runs without user
        // input.
        im.setOptionsDialog([](const materials::datanorm::Header&) {
            return materials::datanorm::Options{true, QString(), QStringLiteral("Beispiel")};
        });
        im.importArticles(articleFile());
        db.closeAll();
    }
    QDir().mkpath(folder() + QStringLiteral("/Archiv/2026"));
    // A fixed seed makes the 200 files identical on every generation; random bytes keep them from
    // compressing.
    QRandomGenerator random(42);
    QByteArray pdf(100 * 1024, '\0');
    for (int i = 0; i < 200; ++i) {
        // Fills the 102,400-byte buffer in 4-byte words; the size is a multiple of 4, so the last
        // memcpy ends exactly at the buffer's end.
        for (qsizetype k = 0; k < pdf.size(); k += 4) {
            const quint32 v = random.generate();
            std::memcpy(pdf.data() + k, &v, 4);
        }
        // Names run from Rechnung 1000.pdf to Rechnung 1199.pdf.
        QFile f(folder() + QStringLiteral("/Archiv/2026/Rechnung %1.pdf").arg(1000 + i));
        f.open(QIODevice::WriteOnly);
        f.write(pdf);
    }
    QFile mark(done);
    mark.open(QIODevice::WriteOnly);
}

// Sums the sizes of exactly the files the backup takes, whose names backupFiles gives relative to
// the folder.
qint64 folderBytes() {
    qint64 total = 0;
    for (const QString& n : backup::backupFiles(folder()))
        total += QFileInfo(QDir(folder()).filePath(n)).size();
    return total;
}

// Runs a tool of the system in a folder, the backup's file list on its standard input; seconds.
double runTool(const QString& program, const QStringList& args, const QString& inFolder,
               const QByteArray& input = {}) {
    // Wall-clock time from before the start to the end, so process start-up counts against the
    // baseline as well.
    QProcess p;
    p.setWorkingDirectory(inFolder);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForStarted();
    if (!input.isEmpty()) p.write(input);
    // Closing the write channel ends the input, which zip -@ and tar -T - need before they stop
    // reading names.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double s = t.nsecsElapsed() / 1e9;
    // A failing tool is only reported; its time is still returned and recorded.
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return s;
}

QByteArray fileList() {
    // The trailing newline ends the last name as well.
    return backup::backupFiles(folder()).join(QLatin1Char('\n')).toUtf8() + '\n';
}

void syncDisk() {
    // Flushes pending writes before each timed run, so data from earlier steps is not written back
    // while the next one is measured.
    QProcess::execute(QStringLiteral("sync"), {});
}

void backupRun(benchmark::State& state) {
    ensureFolder();
    QDir().mkpath(work());
    // checkRun and restoreRun read this file, so this step must run before them.
    const QString zip = work() + QStringLiteral("/sicherung.zip");
    for (auto _ : state) {
        // Removed before each iteration so createBackup always writes a new file.
        QFile::remove(zip);
        syncDisk();
        resetPeak();
        QElapsedTimer t;
        t.start();
        const backup::Outcome o = backup::createBackup(folder(), zip);
        fastest("backup", t.nsecsElapsed() / 1e9);
        // operator[] starts a missing entry at 0, so the first iteration's peak is taken as it is.
        peakMb["backup"] = std::max(peakMb["backup"], peakMegabytes());
        // A failed backup marks the step as errored, but its time is already recorded.
        if (!o.ok) state.SkipWithError(qPrintable(o.error));
        state.counters["MB"] = double(o.bytes) / 1e6;
        state.counters["zip_MB"] = double(QFileInfo(zip).size()) / 1e6;
    }
}

void zipBaseline(benchmark::State& state) {
    ensureFolder();
    // unzipBaseline unpacks this file, so this step must run before it.
    const QString zip = work() + QStringLiteral("/zip1.zip");
    for (auto _ : state) {
        QFile::remove(zip);
        syncDisk();
        // zip -1 reading the names from standard input, as many files as the backup takes; synced as
        // the backup's file is.
        const double s = runTool(QStringLiteral("zip"), {"-1", "-q", zip, "-@"}, folder(), fileList()) +
                         runTool(QStringLiteral("sync"), {zip}, folder());
        fastest("zip", s);
        state.counters["zip_MB"] = double(QFileInfo(zip).size()) / 1e6;
    }
}

void tarBaseline(benchmark::State& state) {
    ensureFolder();
    const QString tar = work() + QStringLiteral("/plain.tar");
    for (auto _ : state) {
        QFile::remove(tar);
        syncDisk();
        // tar writes without compression, giving the cost of reading and writing the listed files;
        // its sync is added as for zip.
        const double s = runTool(QStringLiteral("tar"), {"-cf", tar, "-T", "-"}, folder(), fileList()) +
                         runTool(QStringLiteral("sync"), {tar}, folder());
        fastest("tar", s);
    }
}

void checkRun(benchmark::State& state) {
    // Uses the archive backupRun left; nothing recreates it here, so without that step the check
    // reports an error.
    const QString zip = work() + QStringLiteral("/sicherung.zip");
    for (auto _ : state) {
        resetPeak();
        QElapsedTimer t;
        t.start();
        const backup::Outcome o = backup::checkBackup(zip);
        fastest("check", t.nsecsElapsed() / 1e9);
        peakMb["check"] = std::max(peakMb["check"], peakMegabytes());
        if (!o.ok) state.SkipWithError(qPrintable(o.error));
    }
}

void restoreRun(benchmark::State& state) {
    const QString zip = work() + QStringLiteral("/sicherung.zip");
    const QString target = work() + QStringLiteral("/Wiederhergestellt");
    for (auto _ : state) {
        // Removed before each iteration so every restore starts without an existing target, and
        // again after the loop to free the disk.
        QDir(target).removeRecursively();
        syncDisk();
        resetPeak();
        QElapsedTimer t;
        t.start();
        const backup::Outcome o = backup::restoreBackup(zip, target);
        fastest("restore", t.nsecsElapsed() / 1e9);
        peakMb["restore"] = std::max(peakMb["restore"], peakMegabytes());
        if (!o.ok) state.SkipWithError(qPrintable(o.error));
    }
    QDir(target).removeRecursively();
}

void unzipBaseline(benchmark::State& state) {
    const QString zip = work() + QStringLiteral("/zip1.zip");
    const QString target = work() + QStringLiteral("/Entpackt");
    for (auto _ : state) {
        QDir(target).removeRecursively();
        // unzip gets an existing, empty target; the sync without arguments flushes everything
        // written.
        QDir().mkpath(target);
        syncDisk();
        const double s = runTool(QStringLiteral("unzip"), {"-q", zip, "-d", target}, work()) +
                         runTool(QStringLiteral("sync"), {}, work());
        fastest("unzip", s);
    }
    QDir(target).removeRecursively();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Registered in this order so each archive is written before the steps that read it; each step
    // runs exactly two iterations and reports in seconds.
    for (auto [name, fn] :
         std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>>{{"backup", backupRun},
                                                                                    {"zip_1", zipBaseline},
                                                                                    {"tar", tarBaseline},
                                                                                    {"check", checkRun},
                                                                                    {"restore", restoreRun},
                                                                                    {"unzip", unzipBaseline}})
        benchmark::RegisterBenchmark(name, fn)->Iterations(2)->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // A missing key, e.g. a step left out by a filter, reads as 0 without inserting into seconds.
    auto get = [](const std::string& k) { return seconds.count(k) ? seconds[k] : 0.0; };
    // A ratio of 0 means the baseline has no time, which avoids dividing by zero.
    auto ratio = [&](const std::string& a, const std::string& b) {
        return get(b) > 0 ? get(a) / get(b) : 0.0;
    };
    // Printed after Shutdown from the fastest times kept above, not from the library's report.
    std::printf("\nFolder: %d materials, %.0f MB in %lld files\n", materialCount, double(folderBytes()) / 1e6,
                qint64(backup::backupFiles(folder()).size()));
    std::printf(
        "backup  %.2f s, zip -1 %.2f s, tar %.2f s: ratio to zip -1 %.2f, to tar %.2f (target <= 2)\n",
        get("backup"), get("zip"), get("tar"), ratio("backup", "zip"), ratio("backup", "tar"));
    std::printf("restore %.2f s (check alone %.2f s), unzip %.2f s: ratio %.2f\n", get("restore"),
                get("check"), get("unzip"), ratio("restore", "unzip"));
    std::printf("peak memory: backup %.1f MB, check %.1f MB, restore %.1f MB\n", peakMb["backup"],
                peakMb["check"], peakMb["restore"]);
    return 0;
}
