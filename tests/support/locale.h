#pragma once

#include <clocale>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace testsupport {

// Puts the C library's number formats under a German locale for as long as it lives, as a
// program started on a German desktop has them (the application object takes the locale from the
// environment). active() is false where no German locale is installed.
class GermanNumericLocale {
public:
    GermanNumericLocale() : old_(std::setlocale(LC_NUMERIC, nullptr)) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale(LC_NUMERIC, name)) {
                active_ = true;
                break;
            }
    }
    ~GermanNumericLocale() { std::setlocale(LC_NUMERIC, old_.c_str()); }
    GermanNumericLocale(const GermanNumericLocale&) = delete;
    GermanNumericLocale& operator=(const GermanNumericLocale&) = delete;
    bool active() const { return active_; }

private:
    std::string old_;
    bool active_ = false;
};

// Runs body as the tests start, then once more under a German numeric locale where one is installed.
inline void inBothLocales(const std::function<void()>& body) {
    body();
    GermanNumericLocale german;
    if (!german.active()) return;
    SCOPED_TRACE("under a German locale");
    body();
}

} // namespace testsupport
