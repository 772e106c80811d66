#pragma once

#include <QString>

namespace files {

// What a failed system call means, in German words for the user: "Der Datenträger ist voll" rather
// than "No space left on device". The common cases have texts of their own; others name the
// system's own text and number.
QString osErrorText(int err);

} // namespace files
