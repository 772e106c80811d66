#pragma once

#include "prompter.h"

#include <exception>
#include <type_traits>
#include <utility>

namespace ui {

// The text the standard error box shows for the exception being handled (call inside a catch block):
// the German message of a table error, or of any other exception a German notice with its text.
QString currentErrorText();

// The boundary of every event handler: runs the handler; an error of the table component or any
// other exception is shown in the standard error box and the handler stops where it stands. Returns
// false when the handler was stopped by an error.
template <class Handler> bool guarded(store::Prompter& prompter, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        prompter.error(currentErrorText());
    }
    return false;
}

// The same with the installed prompter.
template <class Handler> bool guarded(Handler&& handler) {
    return guarded(prompter(), std::forward<Handler>(handler));
}

// Wraps a handler for connect(): connect(button, &QPushButton::clicked, this, ui::slot([this] {...})).
// The handler takes the signal's arguments, or none.
template <class Handler> auto slot(Handler handler) {
    return [handler = std::move(handler)](auto&&... args) mutable {
        guarded([&] {
            if constexpr (std::is_invocable_v<Handler&, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        });
    };
}

} // namespace ui
