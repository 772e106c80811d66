// Copies job 42 of the data folder and dies in the middle of the positions, as a crash would.
#include "positions/jobedit.h"
#include "store/database.h"
#include "store/prompter.h"

#include <QCoreApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    store::Database db(QString::fromLocal8Bit(argv[1]));
    db.open();
    store::ScriptedPrompter prompter;
    prompter.answer(true);
    orders::JobState state;
    positions::copyJob(db, prompter, state, 42, {{}, [](int copied) {
                                                     if (copied == 3) std::_Exit(3);
                                                 }});
    return 0;
}
