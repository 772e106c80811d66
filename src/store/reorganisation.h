#pragma once

#include <QString>
#include <functional>

namespace store {

class Database;

// How a reorganisation reports its progress to the progress bar of the "System" page.
struct ReorgProgress {
    std::function<void(int minimum, int maximum, int step)> setRange; // before the first step
    std::function<void()> advance;                                    // one step done
    std::function<void()> reset;                                      // back to the minimum
};

// Rebuilds the orders MATNR, MATSUCH and MATTEXT of the material file. Returns the message the
// page shows afterwards: "Datei MATERIAL reorganisiert...".
QString reorganiseMaterial(Database& db, const ReorgProgress& progress = {});

// Deletes (marks) every position without a job number or without a position number and rebuilds
// the orders POSNR and POSTIT. Records already marked deleted stay in the file. Returns
// "Datei POSITIONEN reorganisiert...".
QString reorganisePositions(Database& db, const ReorgProgress& progress = {});

} // namespace store
