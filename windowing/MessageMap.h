#pragma once

// A window's message map: a constant table with one line per message, each naming the member
// function that handles it.
//
//     windowing::MessageMap<Button> Button::messageMap() {
//         static constexpr windowing::MessageEntry<Button> entries[] = {
//             {WM_CREATE, &Button::onCreate},
//             {WM_PAINT, &Button::onPaint},
//         };
//         return windowing::MessageMap<Button>(entries);
//     }
//
// A handler receives `handled` set to true; it clears it to let the default processing run
// as if the message were not in the map.

#include <windows.h>

#include <cstddef>

namespace windowing {

template <typename Derived>
using MessageHandler = LRESULT (Derived::*)(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

template <typename Derived>
struct MessageEntry {
    UINT message;
    MessageHandler<Derived> handler;
};

template <typename Derived>
class MessageMap {
public:
    template <std::size_t Count>
    constexpr explicit MessageMap(const MessageEntry<Derived> (&entries)[Count]) : entries_(entries), count_(Count) {}

    // Runs the handler of `message`. False when the map has none or the handler declined.
    bool dispatch(Derived& object, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) const {
        for (std::size_t i = 0; i < count_; ++i) {
            if (entries_[i].message == message) {
                bool handled = true;
                const LRESULT handlerResult = (object.*entries_[i].handler)(message, wParam, lParam, handled);
                if (handled) {
                    result = handlerResult;
                }
                return handled;
            }
        }
        return false;
    }

private:
    const MessageEntry<Derived>* entries_;
    std::size_t count_;
};

}  // namespace windowing
