// Writes one transaction over three tables (edits, appends, memos, a deletion) and dies on purpose:
// with a step number it kills itself right after that step, without one it runs to the commit
// and then waits to be killed. The crash test checks what each death leaves behind. With "slow" it
// says "begun" once half of its changes are in the files, waits a while and then commits normally,
// so that another program can try the folder in the middle. With "crash OP N" it dies just before the
// (N+1)-th system call of that kind (see files/syscalls.h); with "count" it runs to the end and prints
// how many calls of each kind the work made.
#include "dbf/journal.h"
#include "dbf/pagedfile.h"
#include "dbf/table.h"
#include "files/syscalls.h"

#include <QDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace dbf;

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const bool slow = argc > 2 && std::strcmp(argv[2], "slow") == 0;
    const bool crash = argc > 4 && std::strcmp(argv[2], "crash") == 0;
    const bool count = argc > 2 && std::strcmp(argv[2], "count") == 0;
    const int dieAfter = argc > 2 && !slow && !crash && !count ? std::atoi(argv[2]) : -1;
    using files::sys::Op;
    const Op ops[] = {Op::Write, Op::SyncData, Op::SyncJournal, Op::MarkJournal, Op::SyncFolder, Op::Unlink, Op::Truncate};
    qint64 start[std::size(ops)];
    for (size_t i = 0; i < std::size(ops); ++i)
        start[i] = files::sys::calls(ops[i]);
    if (crash) files::sys::injectCrash(ops[std::atoi(argv[3])], std::atoi(argv[4]));
    int step = 0;
    auto tick = [&] {
        if (++step == dieAfter) ::raise(SIGKILL);
    };
    PagedFile::setDirtyPageLimit(1); // pages go out early, so every kind of write is interrupted
    try {
        Table jobs(QDir(dir).filePath("AUFTRAG.DBF")), positions(QDir(dir).filePath("POSITION.DBF")),
            texts(QDir(dir).filePath("TEXT.DBF"));
        jobs.open();
        positions.open();
        texts.open();
        Transaction tx(Journal::forDirectory(dir));
        tick();
        for (jobs.first(); !jobs.eof(); jobs.next()) {
            jobs.setNumber("SUMME", jobs.number("SUMME") + 1000);
            jobs.setText("NOTIZ", QString("geändert %1 ").arg(jobs.recNo()).repeated(jobs.recNo() * 40));
            jobs.post();
            tick();
        }
        if (slow) {
            std::printf("begun\n");
            std::fflush(stdout);
            ::usleep(2500 * 1000);
        }
        for (int i = 0; i < 40; ++i) {
            positions.append();
            positions.setInteger("AUF_NR", 100 + i);
            positions.setText("TEXT", QString("Neue Position %1 mit Umlauten äöü €").arg(i).repeated(20));
            positions.post();
            tick();
        }
        positions.first();
        positions.deleteRecord();
        tick();
        texts.emptyTable();
        tick();
        texts.append();
        texts.setText("NR", "NEU");
        texts.post();
        tick();
        tx.commit();
        tick();
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    if (count) {
        for (size_t i = 0; i < std::size(ops); ++i)
            std::printf("%lld ", static_cast<long long>(files::sys::calls(ops[i]) - start[i]));
        std::printf("\n");
        std::fflush(stdout);
        return 0;
    }
    std::printf("committed %d\n", step);
    std::fflush(stdout);
    if (dieAfter >= 0 || slow || crash) return 0;
    for (;;)
        ::pause();
}
