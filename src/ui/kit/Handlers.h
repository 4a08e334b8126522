// How the windows connect their handlers. Qt's event loop must never see an exception: one
// thrown through it ends the program at once, with no word to the clerk and the day's work
// unsaved. A dropped share, a table another computer holds or a full disk are ordinary
// trouble, so every handler is connected through connectHandler, which shows its failure in
// the message dialog and lets the program go on.
#pragma once

#include <functional>
#include <type_traits>

#include <QObject>

namespace zarnic {

// Runs `action`; what it throws is shown in the message dialog. True when the action went through.
bool runHandler(const std::function<void()>& action);

// Connects `signal` of `sender` to `handler` of `receiver` (a member function or any callable),
// taking the signal's arguments when the handler takes them and none otherwise.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection connectHandler(Sender* sender, Signal signal, Receiver* receiver, Handler handler) {
    return QObject::connect(sender, signal, receiver, [receiver, handler](const auto&... arguments) {
        runHandler([&] {
            if constexpr (std::is_member_function_pointer_v<Handler>) {
                if constexpr (std::is_invocable_v<Handler, Receiver*, decltype(arguments)...>)
                    std::invoke(handler, receiver, arguments...);
                else
                    std::invoke(handler, receiver);
            } else if constexpr (std::is_invocable_v<Handler, decltype(arguments)...>) {
                std::invoke(handler, arguments...);
            } else {
                std::invoke(handler);
            }
        });
    });
}

}  // namespace zarnic
