// Books an interim invoice of job 7 in a folder prepared by the interim crash test (quantities to
// deliver entered, advances to settle) and kills itself after the given number of written records;
// without a number it finishes and exits normally.
#include "dbf/pagedfile.h"
#include "invoicing/interim.h"
#include "store/database.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    const int dieAfter = argc > 2 ? std::atoi(argv[2]) : -1;
    dbf::PagedFile::setDirtyPageLimit(1); // pages go out early, so every kind of write is interrupted
    try {
        store::Database db(QString::fromLocal8Bit(argv[1]));
        db.open();
        invoicing::InterimOptions options;
        options.settle = true;
        const invoicing::InterimDocument document = invoicing::collectInterimDocument(db, 7, options);
        int writes = 0;
        invoicing::bookInterim(db, document, QDate(2026, 12, 14), [&] {
            if (++writes == dieAfter) ::raise(SIGKILL);
        });
        std::printf("%d\n", writes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
