/*
 * Turns the exception currently being handled into error-box text by rethrowing it and catching it
 * by type.
 */
#include "guard.h"

#include "dbf/error.h"

#include <new>

namespace ui {

QString currentErrorText() {
    try {
        // Rethrows the active exception; outside a catch block this calls std::terminate.
        throw;
    } catch (const dbf::Error& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Nicht genügend Arbeitsspeicher.");
    } catch (const std::exception& e) {
        const QString what = QString::fromUtf8(e.what());
        return what.isEmpty() ? QStringLiteral("Unerwarteter Fehler.") : what;
    } catch (...) {
        return QStringLiteral("Unerwarteter Fehler.");
    }
}

} // namespace ui
