// Deletes the customer O'NEIL of a prepared folder and kills itself after the given number of
// deleted records, in the middle of the cascade; without a number it finishes and exits normally.
#include "customers/customerfile.h"
#include "store/database.h"
#include "store/prompter.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    const int dieAfter = argc > 2 ? std::atoi(argv[2]) : -1;
    try {
        store::Database db(QString::fromLocal8Bit(argv[1]));
        db.open();
        db.openAll();
        if (!customers::searchCustomers(db, "O'NEIL", customers::SearchMode::WholeKey).found) return 3;
        store::ScriptedPrompter prompter;
        prompter.answers({true, true});
        int deletions = 0;
        customers::deleteCustomer(db, prompter, nullptr, [&] {
            if (++deletions == dieAfter) ::raise(SIGKILL);
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
